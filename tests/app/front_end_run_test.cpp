// The game's front end from the splash to the exit, headless on data/ with its real level list
// and the executable's wiring: the splash sequence into the main menu, a new player and a new
// game along the whole story chain (its dialogs, the first level's tutorial, any help a board opens
// and the journal between levels), the final movie at its end (the credits fading in over the
// looping video, the final song fading out once they have run, back to the main menu), then
// Exit → "yes" → the exit screen, whose video ends the game. A second run shows the exit
// screen to a player with more play time, who ends it by its skip button.
//
// The story runs under the game's cheat word: its levels are played as their own runs end them
// (the first three hidden-object levels, the fruit market, the verandah and the harbour, by
// their task clicks, "Sample Rooms" by its skip and continue), and the levels that
// offer no quick ending (the hidden-object hall, the match-3 boards, the other mini-games) by the
// cheat key, so the chain stays quick however many levels it holds. The pet is off: the fruit
// market's call for the pet's cut-scene does nothing, and the market ends by itself.

#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "game/level_record.h"
#include "game/xml_document.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "media/video_player.h"
#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/final_movie.h"
#include "menus/menu_widget_opener.h"
#include "menus/pre_exit_window.h"
#include "menus/splash_screen.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/app/scripted_run.h"

#include "platform/audio_mixer.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using tbapp_test::GameRunTest;

constexpr int kPlayButton = 100;
constexpr int kExitButton = 102;
// The game's cheat word on the command line.
constexpr const char* kCheatWord = "-llmgzzz";
// The story's first levels, played by clicking their tasks' objects.
const std::set<std::string> kPlayedByTasks = {"(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                                              "(02)_Tollamberine_02_Harbour"};

class FrontEndRun : public GameRunTest {
protected:
    static ConfirmDialog* shownQuestion(TbApp& app) {
        ConfirmDialog* question = nullptr;
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (auto* box = dynamic_cast<ConfirmDialog*>(widget)) question = box;
        return question;
    }
    static bool openerRunning(TbApp& app) {
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (dynamic_cast<tb::MenuWidgetOpener*>(widget) != nullptr) return true;
        return false;
    }
    void pressSceneButton(TbApp& app, ISpyButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->shownLayer(), nullptr);
        const Kit::Rect r = button->shownLayer()->getBounds();
        hoverAt(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        click(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    }
    static std::size_t at(const std::string& log, const std::string& line) { return log.find(line); }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t found = text.find(what); found != std::string::npos;
             found = text.find(what, found + 1))
            ++n;
        return n;
    }
    // A widget that is on screen and not moving: it takes a click where it is drawn.
    static bool standing(C2InterfaceElements& board, const Kit::Widget* widget) {
        return widget != nullptr && widget->mParent != nullptr && widget->mVisible &&
               board.animator().findSlide(widget) == nullptr;
    }

    // The level is shown with nothing of the level change left over it: the fixture's wait, which
    // also knows the boards without a scene (the match-3 boards) by their level's name.
    static bool isShown(TbApp& app, const std::string& name) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        const bool named = shownTitle(app) == name || (board != nullptr && board->levelName() == name);
        return named && app.currentLevelName == name && app.loadingScreen == nullptr &&
               !loadingScreenOnTree(app) && !app.journalShown && !app.transition;
    }
    // Waits for it, closing the journal that covers its load.
    bool waitUntilShown(TbApp& app, const std::string& name) {
        runUpdates(
            app,
            [&] {
                closeJournal(app);
                return isShown(app, name);
            },
            3000);
        return isShown(app, name);
    }

    // The journal that covers a level's load closed by its button, counted.
    void closeJournal(TbApp& app) {
        if (closeWaitingJournal(app)) ++mJournalCloses;
    }
    int mJournalCloses = 0;

    // Exit → "yes" on the main menu, once its buttons take presses.
    void exitYes(TbApp& app) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return menu(app) != nullptr && menu(app)->buttonsReady(); }, 600));
        pressSceneButton(app, menu(app)->findButton(kExitButton));
        ConfirmDialog* question = shownQuestion(app);
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(stepUntil(
            app, [&] { return !question->isAppearing(); }, 300));
        ASSERT_NE(question->okButton(), nullptr);
        const Kit::Point yes = centreOf(*question->okButton());
        hoverAt(app, yes.mX, yes.mY);
        click(app, yes);
    }

    // What a story level showed on its way, as the chain walk saw it.
    struct LevelPlay {
        std::string name;
        bool dialog = false;   // a line of a character dialog was shown
        bool tutorial = false; // a tutorial or help sequence ran
        bool skipped = false;  // ended by its skip button
        bool cheated = false;  // ended by the cheat key
        int taskClicks = 0;    // clicks on its tasks' objects
    };

    // Plays the story level shown as a player does, until the chain has left it: a click every
    // few updates on what asks for one (a dialog's button or bubble, the spot of a running
    // tutorial or help, a continue button, the journal's close button while it covers a load),
    // and once the level can be played, its ending: the task objects of a level played by its
    // tasks, one click each, until it ends by itself, the goal of a test level, the skip of a
    // level whose skip recharges within a few seconds, the cheat key otherwise. False when the
    // level is still shown after the bound.
    bool playStoryLevel(TbApp& app, LevelPlay& play, int bound = 6000) {
        bool ended = false;
        std::set<const ispy::Object*> clicked;
        for (int i = 0; i < bound && app.currentLevelName == play.name; ++i) {
            tbapp_test::stepGame(app, i);
            closeJournal(app);
            auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
            if (board == nullptr || !isShown(app, play.name) || i % 15 != 0) continue;
            const TutorialSequence* running = nullptr;
            for (TutorialSequenceInterface* sequence : {board->tutorial(), board->help()})
                if (auto* player = dynamic_cast<const TutorialSequence*>(sequence);
                    player != nullptr && player->isRunning())
                    running = player;
            if (running != nullptr) {
                play.tutorial = true;
                const auto& groups = running->groups(running->currentSequence());
                const int group = running->currentGroup();
                if (group >= 0 && group < static_cast<int>(groups.size())) {
                    const Kit::Rect& spot = groups[static_cast<std::size_t>(group)]->spot;
                    injectClick(app, spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
                }
                continue;
            }
            auto* dialogs = dynamic_cast<DialogSequence*>(board->dialogs());
            if (dialogs != nullptr && dialogs->isShowing() && !dialogs->bubbles().empty()) {
                play.dialog = true;
                Kit::Widget* target = dialogs->bubbles().back().get();
                for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
                    FourStateButton* button = dialogs->lineButton(id);
                    if (button != nullptr && button->mParent != nullptr && button->mVisible) target = button;
                }
                const Kit::Point p = target->GetAbsPos();
                injectClick(app, p.mX + target->mWidth / 2, p.mY + target->mHeight / 2);
                continue;
            }
            auto* hud = dynamic_cast<C2InterfaceElements*>(board);
            if (hud != nullptr && standing(*hud, hud->continueButton())) {
                injectClick(app, screenCentre(*hud->continueButton()).mX,
                            screenCentre(*hud->continueButton()).mY);
                continue;
            }
            // After the win, what waits for a click anywhere (the match-3 boards' end pictures).
            if (ended && board->isCompletionStarted() && i % 60 == 0) {
                injectClick(app, app.mWidth / 2, app.mHeight / 2);
                continue;
            }
            if (ended || !board->isGameplayStarted() || !board->isPlayable() || board->isCompletionStarted())
                continue;
            if (kPlayedByTasks.count(play.name) != 0) {
                auto* hidden = dynamic_cast<C2ISpyBoard*>(board);
                if (hidden == nullptr) continue;
                if (const std::optional<Kit::Point> point = nextTaskClick(app, *hidden, clicked)) {
                    injectClick(app, point->mX, point->mY);
                    ++play.taskClicks;
                }
            } else if (auto* rooms = dynamic_cast<C2ISpySokobanRooms*>(board)) {
                RechargeSkipButton* skip = rooms->skipButton();
                if (!standing(*rooms, skip) || !skip->isReady()) continue;
                injectClick(app, screenCentre(*skip).mX, screenCentre(*skip).mY);
                play.skipped = ended = true;
            } else {
                windows().InjectKeyPress(platform::VK_TAB);
                pump(app);
                play.cheated = ended = true;
            }
        }
        // Still there: what the board was doing, for the failure.
        if (auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
            board != nullptr && app.currentLevelName == play.name) {
            auto* dialogs = dynamic_cast<DialogSequence*>(board->dialogs());
            ADD_FAILURE() << play.name << ": ended " << ended << ", started " << board->isGameplayStarted()
                          << ", playable " << board->isPlayable() << ", completing "
                          << board->isCompletionStarted() << ", dialog "
                          << (dialogs != nullptr && dialogs->isShowing()) << ", shown "
                          << isShown(app, play.name);
        }
        return app.currentLevelName != play.name;
    }
};

TEST_F(FrontEndRun, FromTheSplashAlongTheStoryToTheFinalMovieAndTheExit) {
    TbApp app(kCheatWord, mWiring);
    app.Init();
    ASSERT_TRUE(app.mInitialized);
    app.LoadingThreadCompleted();
    windows().InjectActivation(true);
    pump(app);

    // --- 1. the splashes, then the main menu ---
    auto* splash = dynamic_cast<SplashScreen*>(app.getCurrentWidget());
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->splashCount(), 3u);
    (void)takePlays(app);
    // The sponsor's splash fully faded in (the studio's gave way at 2 s without a fade).
    ASSERT_TRUE(stepUntil(
        app, [&] { return splash->index == 1; }, 300));
    seconds(app, 1.6f);
    compareFrame(app, "front_end_splash");
    // The title screen: the logo spins in, the title pulses, the bar runs while the menu loads.
    ASSERT_TRUE(stepUntil(
        app, [&] { return splash->index == 2; }, 400));
    ASSERT_TRUE(stepUntil(
        app, [&] { return splash->animStage >= 2; }, 600));
    // The title's pulses sound.
    EXPECT_TRUE(played(takePlays(app), "puzzlematch"));
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    std::string log = readFile("quendal.log");
    ASSERT_NE(at(log, "SplashScreen started loading"), std::string::npos);
    ASSERT_NE(at(log, "SplashScreen complete"), std::string::npos);
    EXPECT_LT(at(log, "SplashScreen started loading"), at(log, "SplashScreen complete"));
    EXPECT_LT(at(log, "SplashScreen complete"), at(log, "QD: Main menu started"));

    // --- 2. a new player, a new game, and the story chain to its end ---
    answerPrompt(app, "Finn");
    pressSceneButton(app, menu(app)->findButton(kPlayButton));

    // Level after level along the chain, each as the level list links it, until the final movie.
    const std::vector<LevelRecord> records = readLevelRecords("./levels.xml");
    const auto after = [&](const std::string& name) {
        for (const LevelRecord& record : records)
            if (record.name == name) return record.next_part.empty() ? record.level_after : record.next_part;
        return std::string();
    };
    std::vector<LevelPlay> plays;
    std::string next = records.front().name;
    while (!next.empty() && next != "FinalMovie") {
        SCOPED_TRACE(next);
        // A pet level ("Tamagochi_Animal" from the sixth character) is passed over while the pet
        // is off (this run pins it off): counted as completed, the chain goes on past it.
        if (next.size() > 5 && next.compare(5, 16, "Tamagochi_Animal") == 0) {
            EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(next));
            next = after(next);
            continue;
        }
        ASSERT_TRUE(waitUntilShown(app, next));
        plays.push_back({next});
        ASSERT_TRUE(playStoryLevel(app, plays.back()));
        EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(next));
        next = after(next);
    }
    ASSERT_EQ(next, "FinalMovie");
    std::vector<std::string> names;
    for (const LevelPlay& play : plays)
        names.push_back(play.name);
    ASSERT_GE(plays.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                                        "(02)_Tollamberine_02_Harbour", "Sample Hall", "Sample Rooms"}));
    // The story's dialogs and the first level's tutorial; the fruit market (its three apples,
    // the pear, the grapes, then the basket), the verandah and the harbour (its four finds, then
    // the keeper's key) ended by their task clicks; the rooms skipped, the hall cheated.
    EXPECT_TRUE(plays[0].dialog && plays[0].tutorial && !plays[0].cheated);
    EXPECT_EQ(plays[0].taskClicks, 6);
    EXPECT_TRUE(plays[1].taskClicks > 0 && !plays[1].cheated);
    EXPECT_TRUE(plays[2].dialog && !plays[2].cheated);
    EXPECT_EQ(plays[2].taskClicks, 5);
    EXPECT_TRUE(plays[3].dialog && plays[3].cheated);
    EXPECT_TRUE(plays[4].skipped);
    // The journal between the levels: it covers the load of every level of the story and of the
    // final movie, and is closed by its button.
    EXPECT_EQ(mJournalCloses, static_cast<int>(plays.size()) + 1);

    // --- 3. the end of the story: the final movie ---
    ASSERT_TRUE(stepUntilShown(app, "FinalMovie"));
    auto* movie = dynamic_cast<tb::FinalMovie*>(app.getCurrentWidget());
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->player(), nullptr);
    EXPECT_FLOAT_EQ(movie->loopTimeStart(), 3.0f);
    EXPECT_FLOAT_EQ(movie->loopTimeEnd(), 5.0f);
    EXPECT_FALSE(movie->creditsShown());
    // At loopTimeStart the credits begin to fade in through their opener.
    // Each update once the clip has caught up with the clock, however slow its decoding.
    ASSERT_TRUE(stepWithVideoUntil(
        app, [&] { return movie->player(); }, [&] { return movie->creditsShown(); }, 500))
        << "video at " << movie->player()->getTime() << " s, movie at " << movie->movieTime() << " s";
    EXPECT_GE(movie->player()->getTime(), 3.0);
    EXPECT_TRUE(openerRunning(app));
    Credits* credits = movie->credits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->mParent, nullptr);
    ASSERT_TRUE(stepUntil(
        app, [&] { return credits->mParent == movie && !openerRunning(app); }, 200));
    // The forced final song plays under the credits.
    EXPECT_TRUE(credits->songPlaying);
    // The video loops between the two times under them.
    for (int i = 0; i < 300; ++i) {
        tbapp_test::stepGame(app, i);
        ASSERT_LE(movie->player()->getTime(), 5.0 + 0.011);
    }
    EXPECT_GE(movie->player()->getTime(), 3.0 - 1e-6);
    // The credits over the looping picture (the picture's place from the movie's description).
    {
        XmlDocument description;
        ASSERT_TRUE(description.load("movies/final_movie.xml"));
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(description.child("Movie").getString("rect"), "%d %d %d %d", &x, &y, &w, &h),
                  4);
        // The pointer rests where the chain's last click left it: moved over the blacked-out
        // clip, so the frame does not follow which level clicked last.
        moveTo(app, x + w / 2, y + h / 2);
        compareFrameOutside(app, "front_end_final_movie_credits", Kit::Rect(x, y, w, h));
    }
    // Once the column has run up the screen the song fades out for 5 s while the picture fades to
    // black with it, then the credits close and the level finishes: back at the main menu at once
    // (built while the credits ran), with no loading screen over the ended picture.
    auto* sounds = dynamic_cast<Kit::DSoundManager*>(app.mSoundManager.get());
    ASSERT_TRUE(sounds != nullptr && sounds->Mixer() != nullptr);
    platform::AudioMixer& mixer = *sounds->Mixer();
    ASSERT_TRUE(stepUntil(
        app, [&] { return credits->isEnd(); }, 3000));
    mixer.ClearRecords();
    float fadeBeforeTheClose = 0.0f;
    ASSERT_TRUE(stepUntil(
        app,
        [&] {
            // The close shows the main menu at once, and the movie and its credits go with it.
            if (app.getCurrentWidget() != movie) return true;
            fadeBeforeTheClose = movie->pictureFade();
            return false;
        },
        700));
    EXPECT_GT(fadeBeforeTheClose, 0.95f);
    EXPECT_EQ(app.currentLevelName, "Main Menu");
    EXPECT_FALSE(loadingScreenOnTree(app));
    std::vector<platform::AudioRecord> fade;
    // The main menu's music starts as the credits close: only the song's fade before it counts.
    for (const platform::AudioRecord& record : mixer.Records()) {
        if (record.kind != platform::AudioRecord::Kind::StreamVolume) continue;
        if (!fade.empty() && record.value > fade.back().value) break;
        fade.push_back(record);
    }
    ASSERT_GE(fade.size(), 2u);
    EXPECT_TRUE(std::is_sorted(
        fade.begin(), fade.end(),
        [](const platform::AudioRecord& a, const platform::AudioRecord& b) { return a.value > b.value; }));
    EXPECT_GT(fade.front().value, 50);
    EXPECT_EQ(fade.back().value, 0);
    EXPECT_NEAR(static_cast<double>(fade.back().tick - fade.front().tick), 5000.0, 300.0);
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted("FinalMovie"));

    // --- 4. Exit → "yes": the exit screen, whose video ends the game ---
    exitYes(app);
    EXPECT_LT(app.getTotalPlayTime(), 3600);
    auto* exitScreen = dynamic_cast<PreExitWindow*>(app.getCurrentWidget());
    ASSERT_NE(exitScreen, nullptr);
    EXPECT_EQ(exitScreen->skipButton(), nullptr);
    EXPECT_FALSE(app.mShutdown);
    seconds(app, 1.0f);
    ASSERT_NE(exitScreen->getLevel(), nullptr);
    ispy::Layer* video = exitScreen->getLevel()->findLayer("video");
    ASSERT_NE(video, nullptr);
    compareFrameOutside(app, "front_end_exit_screen", video->getBounds());
    runUpdates(
        app, [&] { return app.mShutdown.load(); }, 800);
    EXPECT_TRUE(app.mShutdown);

    // The log: the story's levels each finished, the final movie last.
    log = readFile("quendal.log");
    EXPECT_GE(count(log, "QD: level finished"), static_cast<int>(plays.size()) + 1);
    // The statistics: every level of the story started and ended, won.
    const std::string statistics = readFile(app.profiles->getFolder() + "statistics.xml");
    for (const LevelPlay& play : plays) {
        SCOPED_TRACE(play.name);
        const std::size_t start = statistics.find("name=\"" + play.name + "\"");
        ASSERT_NE(start, std::string::npos) << statistics;
        const std::size_t end = statistics.find("<LevelEnd ", start);
        ASSERT_NE(end, std::string::npos) << statistics;
        EXPECT_NE(statistics.substr(end, statistics.find('\n', end) - end).find("result=\"1\""),
                  std::string::npos)
            << statistics;
    }
}

TEST_F(FrontEndRun, APlayerWithMorePlayTimeEndsTheExitScreenByItsSkipButton) {
    // A quarter of an hour played before: the exit screen offers its skip.
    writeSettings("tpt=dw:950\n");
    auto app = startAtTheMainMenu();
    windows().InjectActivation(true);
    pump(*app);
    EXPECT_GT(app->getTotalPlayTime(), 899);
    answerPrompt(*app, "Finn");
    exitYes(*app);
    auto* exitScreen = dynamic_cast<PreExitWindow*>(app->getCurrentWidget());
    ASSERT_NE(exitScreen, nullptr);
    FourStateButton* skip = exitScreen->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_EQ(skip->mParent, exitScreen);
    // The click goes to the middle of the place the loaded meta file gives it, the size of its
    // picture.
    XmlDocument meta;
    ASSERT_TRUE(meta.load("levels/pre_exit_meta.xml"));
    const XmlNode place = meta.child("skip_button");
    ASSERT_TRUE(place.isValid());
    ASSERT_NE(exitScreen->skipButtonDesc(), nullptr);
    ASSERT_NE(exitScreen->skipButtonDesc()->normalImage, nullptr);
    const Kit::Point on(
        exitScreen->mX + place.getInt("x") + exitScreen->skipButtonDesc()->normalImage->GetWidth() / 2,
        exitScreen->mY + place.getInt("y") + exitScreen->skipButtonDesc()->normalImage->GetHeight() / 2);
    EXPECT_EQ(on, screenCentre(*skip));
    EXPECT_FALSE(app->mShutdown);
    hoverAt(*app, on.mX, on.mY);
    click(*app, on);
    EXPECT_TRUE(app->mShutdown);
}

} // namespace
