// A hidden-object level left in the middle keeps its finds, on data/ with the executable's
// wiring: a new player presses Play, finds the fruit market's pear and grapes by clicking them
// (the panel's counter reads "2 / 4"), and the run ends as a player ends it (the close box, the
// exit screen's video run out) or as the desktop ends it (the quit request a signal makes). The
// next run of the game on the same profiles folder goes on into the market at Play: the counter
// reads "2 / 4" at once, the pear and the grapes are not there to be clicked, the state file
// stays on disk while the level plays (a crash then loses nothing), and finding the rest wins
// the level as usual, which removes it.

#include "tests/app/scripted_run.h"

#include "boards/game_menu_seam.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/task_entries.h"
#include "hidden_object/task_shower.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/pre_exit_window.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"
#include "scene/level.h"
#include "scene/object.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using tbapp_test::GameRunTest;

const std::string kMarket = "(01)_Tollamberine_01_Fruits";
// A find's flight to the panel lasts about 2 s (its landing counts it).
constexpr float kFlightSeconds = 2.0f;
constexpr int kPlayButton = 100;

enum class End { CloseBox, Signal };

class LevelStateRun : public GameRunTest {
protected:
    static C2ISpyBoard* market(TbApp& app) {
        return app.currentLevelName == kMarket ? dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget()) : nullptr;
    }
    static std::string counter(C2ISpyBoard& board) {
        tb_ispy::TaskShower* panel = board.taskPanel();
        return panel != nullptr && panel->tasksLeft ? panel->tasksLeft->getText() : std::string();
    }
    // The market's level file kept for the player, under the profiles folder.
    std::string stateFile() const { return userFolder() + "profiles/Ann/levels/tollamberine_01_fruits.xml"; }

    // Play pressed on the main menu as a player presses it: the story goes on in the market.
    C2ISpyBoard* playIntoTheMarket(TbApp& app) {
        untilButtonsReady(app);
        EXPECT_EQ(menu(app)->playerNameDialog(), nullptr);
        ISpyButton* play = menu(app)->findButton(kPlayButton);
        EXPECT_NE(play, nullptr);
        if (play == nullptr || play->shownLayer() == nullptr) return nullptr;
        const Kit::Rect r = play->shownLayer()->getBounds();
        hoverAt(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        click(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        EXPECT_TRUE(stepUntilShown(app, kMarket));
        return market(app);
    }
    // The opening line and the tutorial clicked through as a player does: the board playable.
    void passTheOpening(TbApp& app, C2ISpyBoard& board) {
        (void)clickThroughDialog(app, [&] { return board.gameplayStartDone(); });
        ASSERT_TRUE(board.gameplayStartDone());
        auto* tutorial = dynamic_cast<TutorialSequence*>(board.tutorial());
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(waitUntil(app, [&] { return tutorial->isRunning(); }));
        ASSERT_TRUE(clickThroughSequence(app, tutorial, 600));
        ASSERT_TRUE(waitUntil(app, [&] { return board.isPlayable(); }));
    }
    // A click on the object where it can be clicked; its find counted on the panel.
    void find(TbApp& app, C2ISpyBoard& board, const char* name, const std::string& count) {
        ispy::Object* object = board.getLevel()->findObject(name);
        ASSERT_NE(object, nullptr) << name;
        const std::optional<Kit::Point> at = story_run::freePointOn(app, board, board.getInterface(), object);
        ASSERT_TRUE(at.has_value()) << name;
        click(app, *at);
        EXPECT_TRUE(object->Found) << name;
        ASSERT_TRUE(waitUntil(app, [&] { return counter(board) == count; }))
            << name << ": " << counter(board);
    }

    // The apples' line on the panel as the player reads it, its drawn text ("" when the panel
    // has none).
    static std::string applesLine(C2ISpyBoard& board) {
        tb_ispy::TaskShower* panel = board.taskPanel();
        if (panel == nullptr) return {};
        for (const auto& view : panel->views)
            if (auto* line = dynamic_cast<tb_ispy::NameTaskView*>(view.get());
                line != nullptr && line->task != nullptr && line->name == "market_apples")
                return line->getGraphic() != nullptr ? line->getGraphic()->getText() : std::string();
        return {};
    }

    // A new player's first run: the pear and the grapes found, then the run ended by END; with
    // `appleFlight` at 0 or more, an apple clicked first and the run ended that many seconds
    // into its flight to the panel. The apples' line once that apple has landed is kept in
    // `mApplesAfterOne`.
    void findTwoThenEnd(End end, float appleFlight = -1.0f) {
        auto app = startActiveAtTheMainMenu();
        app->nextLevelPreload = false;
        answerPrompt(*app, "Ann");
        C2ISpyBoard* board = playIntoTheMarket(*app);
        ASSERT_NE(board, nullptr);
        ASSERT_NO_FATAL_FAILURE(passTheOpening(*app, *board));
        EXPECT_EQ(counter(*board), "0 / 4");
        ASSERT_NO_FATAL_FAILURE(find(*app, *board, "pear", "1 / 4"));
        ASSERT_NO_FATAL_FAILURE(find(*app, *board, "grapes", "2 / 4"));
        // The finds have landed: the scene is at rest.
        seconds(*app, 1.0f);
        if (appleFlight >= 0.0f) {
            const std::string three = applesLine(*board);
            ASSERT_NE(three.find(": 3"), std::string::npos) << three;
            mApplesAfterOne = three.substr(0, three.find(": 3")) + ": 2";
            ispy::Object* apple = board->getLevel()->findObject("apple_1");
            ASSERT_NE(apple, nullptr);
            const std::optional<Kit::Point> at =
                story_run::freePointOn(*app, *board, board->getInterface(), apple);
            ASSERT_TRUE(at.has_value());
            click(*app, *at);
            ASSERT_TRUE(apple->Found);
            seconds(*app, appleFlight);
            // Still flying, its task has not counted it yet; or landed and counted.
            ASSERT_EQ(applesLine(*board), appleFlight < kFlightSeconds ? three : mApplesAfterOne);
        }
        if (end == End::CloseBox) {
            windows().InjectCloseRequest(app->mMainWindow);
            pump(*app);
            ASSERT_TRUE(waitUntil(
                *app, [&] { return dynamic_cast<PreExitWindow*>(app->getCurrentWidget()) != nullptr; }));
            // The exit screen's video runs out and ends the run.
            ASSERT_TRUE(waitUntil(*app, [&] { return app->mShutdown.load(); }));
        } else {
            std::thread watcher([&] { app->requestQuit(); });
            watcher.join();
            ASSERT_TRUE(waitUntil(*app, [&] { return app->mShutdown.load(); }));
        }
        app.reset();
        EXPECT_TRUE(std::filesystem::exists(stateFile()));
    }

    // The next run goes on in the market with its two finds: 2 / 4 at once, neither find there
    // to be clicked; the state file stays on disk while the level plays.
    // A later run of the game on the same profiles folder, at the main menu, its window active.
    std::unique_ptr<TbApp> startAgain() {
        auto app = startAtTheMainMenu();
        // The executable's loop shows its window once the game is up; the fixture's first run
        // found one shown already.
        if (!app->WindowSys().IsWindowVisible(app->mMainWindow))
            app->WindowSys().ShowWindow(app->mMainWindow, platform::SW_SHOW);
        windows().InjectActivation(true);
        pump(*app);
        EXPECT_TRUE(app->mActive);
        app->nextLevelPreload = false;
        return app;
    }

    C2ISpyBoard* continueIntoTheMarket(std::unique_ptr<TbApp>& app) {
        app = startAgain();
        C2ISpyBoard* board = playIntoTheMarket(*app);
        EXPECT_NE(board, nullptr);
        if (board == nullptr) return nullptr;
        EXPECT_EQ(counter(*board), "2 / 4");
        for (const char* name : {"pear", "grapes"}) {
            ispy::Object* object = board->getLevel()->findObject(name);
            EXPECT_TRUE(object != nullptr && object->Found) << name;
            if (object != nullptr) {
                EXPECT_FALSE(story_run::freePointOn(*app, *board, board->getInterface(), object).has_value())
                    << name << " is still there to be clicked";
            }
        }
        EXPECT_TRUE(std::filesystem::exists(stateFile()));
        return board;
    }

    // The profiles folder (the profiles and the level states) as a run ended by kill -9 (or a
    // power cut) at this moment leaves it: what is on disk now.
    void copyProfilesTo(const std::string& copy) {
        std::filesystem::remove_all(copy);
        std::filesystem::copy(userFolder() + "profiles", copy, std::filesystem::copy_options::recursive);
    }
    void putProfilesBackFrom(const std::string& copy) {
        std::filesystem::remove_all(userFolder() + "profiles");
        std::filesystem::copy(copy, userFolder() + "profiles", std::filesystem::copy_options::recursive);
    }

    std::string mApplesAfterOne;
};

TEST_F(LevelStateRun, TheMarketsFindsOutliveTheCloseBoxAndTheRestWinsTheLevel) {
    ASSERT_NO_FATAL_FAILURE(findTwoThenEnd(End::CloseBox));
    std::unique_ptr<TbApp> app;
    C2ISpyBoard* board = continueIntoTheMarket(app);
    ASSERT_NE(board, nullptr);
    ASSERT_NO_FATAL_FAILURE(passTheOpening(*app, *board));
    EXPECT_EQ(counter(*board), "2 / 4");
    // The apples and the basket that shows once the fruit is found: each a click, no more.
    // A click the scene did not take (the basket still fading in) is tried again later.
    std::set<const ispy::Object*> clicked;
    std::set<std::string> names;
    int updates = 0;
    ASSERT_TRUE(waitUntil(*app, [&] {
        if (market(*app) != board || board->isFinished()) return true;
        if (++updates % 50 == 0)
            std::erase_if(clicked, [](const ispy::Object* object) { return !object->Found; });
        if (!board->isPlayable()) return false;
        if (const std::optional<Kit::Point> at = nextTaskClick(*app, *board, clicked)) click(*app, *at);
        for (const ispy::Object* object : clicked)
            names.insert(object->getName());
        return false;
    }));
    EXPECT_TRUE(board->isFinished());
    EXPECT_EQ(names, (std::set<std::string>{"apple_1", "apple_2", "apple_3", "basket"}));
    // The market ends as it always does: its continue button, then the next level.
    ASSERT_NO_FATAL_FAILURE(continueToTheNextLevel(*app, continueShown(*app, *board), kMarket));
    EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

TEST_F(LevelStateRun, TheMarketsFindsOutliveTheQuitASignalMakes) {
    ASSERT_NO_FATAL_FAILURE(findTwoThenEnd(End::Signal));
    std::unique_ptr<TbApp> app;
    ASSERT_NE(continueIntoTheMarket(app), nullptr);
}

// The market restored at 2 / 4 plays on for 20 s; the run then ends with no end save at all
// (kill -9, a power cut, the out-of-memory killer): what is on disk at that moment is all the
// next run has. The two finds come back.
TEST_F(LevelStateRun, TheFindsARestoreBroughtOutliveACrashWhileTheLevelPlays) {
    ASSERT_NO_FATAL_FAILURE(findTwoThenEnd(End::Signal));
    const std::string crashed = settingsRoot() + "/as_a_crash_left_it";
    {
        std::unique_ptr<TbApp> app;
        C2ISpyBoard* board = continueIntoTheMarket(app);
        ASSERT_NE(board, nullptr);
        ASSERT_NO_FATAL_FAILURE(passTheOpening(*app, *board));
        seconds(*app, 20.0f);
        ASSERT_EQ(market(*app), board);
        copyProfilesTo(crashed);
    }
    putProfilesBackFrom(crashed);
    std::unique_ptr<TbApp> app;
    ASSERT_NE(continueIntoTheMarket(app), nullptr);
}

// A state kept for a player reaches no other player: the profile set aside as damaged, a new
// player of the same name starts the market afresh.
TEST_F(LevelStateRun, AnotherPlayerOfTheSameNameStartsTheMarketAfresh) {
    ASSERT_NO_FATAL_FAILURE(findTwoThenEnd(End::Signal));
    ASSERT_TRUE(std::filesystem::exists(stateFile()));
    const std::string profile = userFolder() + "profiles/0.profile";
    ASSERT_TRUE(std::filesystem::exists(profile));
    writeFile(profile, "<PlayerName value=\"Ann\"");
    auto app = startAgain();
    answerPrompt(*app, "Ann");
    C2ISpyBoard* board = playIntoTheMarket(*app);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(counter(*board), "0 / 4");
    for (const char* name : {"pear", "grapes"}) {
        ispy::Object* object = board->getLevel()->findObject(name);
        EXPECT_TRUE(object != nullptr && !object->Found) << name;
    }
}

// A level the player has completed starts afresh, also with a state of it on disk: the state
// is removed, not loaded.
TEST_F(LevelStateRun, ACompletedLevelStartsAfreshOverAStateOfIt) {
    ASSERT_NO_FATAL_FAILURE(findTwoThenEnd(End::Signal));
    auto app = startAgain();
    GameProfile* ann = app->profiles ? app->profiles->getActive() : nullptr;
    ASSERT_NE(ann, nullptr);
    ann->setLevelCompleted(kMarket, true);
    enterLevelAlone(*app, kMarket);
    C2ISpyBoard* board = market(*app);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(counter(*board), "0 / 4");
    EXPECT_FALSE(board->getLevel()->findObject("pear")->Found);
    EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

// An apple clicked, and the run ended (the quit a signal makes) at moments all through its
// flight to the panel, or just after it landed: the next run's panel counts it once, from the
// first frame, the opening line included: "apples : 2", the counter at 2 / 4.
class LevelStateFlightRun : public LevelStateRun, public ::testing::WithParamInterface<float> {};

TEST_P(LevelStateFlightRun, AFindInFlightIsCountedOnceOnThePanel) {
    ASSERT_NO_FATAL_FAILURE(findTwoThenEnd(End::Signal, GetParam()));
    std::unique_ptr<TbApp> app;
    C2ISpyBoard* board = continueIntoTheMarket(app);
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->gameplayStartDone()) << "the opening line is over";
    EXPECT_EQ(applesLine(*board), mApplesAfterOne);
    ispy::Object* apple = board->getLevel()->findObject("apple_1");
    EXPECT_TRUE(apple != nullptr && apple->Found);
    ASSERT_NO_FATAL_FAILURE(passTheOpening(*app, *board));
    EXPECT_EQ(applesLine(*board), mApplesAfterOne);
    EXPECT_EQ(counter(*board), "2 / 4");
}

// The flight's start, middle and late part, and a moment after its landing.
INSTANTIATE_TEST_SUITE_P(Moments, LevelStateFlightRun, ::testing::Values(0.1f, 0.6f, 1.2f, 1.6f, 3.0f));

// The question before leaving the market through the pause menu tells the truth: the market's
// finds are kept, and Play brings them back.
TEST_F(LevelStateRun, TheLeaveQuestionSaysTheMarketsFindsAreKept) {
    auto app = startActiveAtTheMainMenu();
    app->nextLevelPreload = false;
    answerPrompt(*app, "Ann");
    C2ISpyBoard* board = playIntoTheMarket(*app);
    ASSERT_NE(board, nullptr);
    ASSERT_NO_FATAL_FAILURE(passTheOpening(*app, *board));
    ASSERT_NO_FATAL_FAILURE(find(*app, *board, "pear", "1 / 4"));
    seconds(*app, 1.0f);
    windows().InjectKeyPress(platform::VK_ESCAPE);
    pump(*app);
    auto* menu = dynamic_cast<GameMenuBoard*>(openGameMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(slidIn(*app, *menu));
    click(*app, centreOf(*menu->button(GameMenuBoard::kMainMenu)));
    ConfirmDialog* box = topmost<ConfirmDialog>(*app);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(slidIn(*app, *box));
    const std::string question = box->question().text;
    EXPECT_NE(question.find("still found"), std::string::npos) << question;
    EXPECT_EQ(question.find("starts again"), std::string::npos) << question;
    click(*app, centreOf(*box->okButton()));
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    board = playIntoTheMarket(*app);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(counter(*board), "1 / 4");
}

} // namespace
