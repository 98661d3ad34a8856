// The pet's first cut-scene in the whole game, headless, on data/ with the pet switched on and
// outside developer mode, on the executable's wiring: the fruit market "(01)_Tollamberine_01_Fruits"
// played by its task clicks until its script asks for the cut-scene (the fruit found), while the
// next level of the story is preloaded behind it; the phone rings once the caller's wait is over,
// the answer connects the call, the phone grows over the frozen level with the video inside its
// screen, the game fades to black, and the level that the loader built meanwhile is shown with
// the focus, the market completed. The market's tutorial shows one tip at a time beside its
// spotlight; the guide's line on the fruit (not the closing line, which says the basket is found)
// plays as soon as the fruit is found, before the phone rings. The
// call's end found the basket and gave the journal its market page; the movie's phrase sounded.
//
// The loading thread builds the next level while the cut-scene asks whether the load is done,
// and the cut-scene takes the finished board from it: the run is also a ThreadSanitizer check.

#include "tests/app/screen_check.h"
#include "tests/app/scripted_run.h"

#include "boards/cell_phone.h"
#include "boards/movie_board_ex.h"
#include "effects/four_state_button.h"
#include "effects/graphic.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/level_record.h"
#include "game/texts.h"
#include "hidden_object/c2_ispy_board.h"
#include "media/video_player.h"
#include "pet/first_cutscene_effect.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/journal/tb_journal.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using TamagotchiStuff::FirstTamaCutsceneEffect;
using tbapp_test::GameRunTest;

const std::string kFruits = "(01)_Tollamberine_01_Fruits";

class FirstCutsceneRun : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }
    // What playing the market up to the call leaves: its board (null after a failure), the level
    // after it in the story, the task objects clicked and how many clicks that took.
    struct MarketPlay {
        C2ISpyBoard* board = nullptr;
        std::string next;
        std::set<const ispy::Object*> clicked;
        int clicks = 0;
        // The lines of the dialog that came with the request, clicked through.
        std::vector<std::string> fruitDialog;
        bool rangDuringTheDialog = false;
    };
    // The market's tutorial clicked through as a player does (on the spot), drawing each frame:
    // one tip at a time, and none of them over the spotlight's rectangle.
    void clickThroughTheMarketTutorial(TbApp& app, const TutorialSequenceInterface* sequence) {
        const auto* player = dynamic_cast<const TutorialSequence*>(sequence);
        ASSERT_NE(player, nullptr);
        std::set<std::pair<int, int>> seen; // (group, frame)
        for (int i = 0; i < 300 && (player->isRunning() || player->mParent != nullptr); ++i) {
            const auto& groups = player->groups(player->currentSequence());
            const int group = player->currentGroup();
            if (group >= 0 && group < static_cast<int>(groups.size())) {
                const Kit::Rect& spot = groups[static_cast<std::size_t>(group)]->spot;
                const auto& tips = const_cast<TutorialSequence*>(player)->holder().tips();
                EXPECT_LE(tips.size(), 1u) << "frame " << player->currentFrame();
                for (const ToolTipRequest& tip : tips) {
                    for (const Kit::Widget* part : {tip.frame, tip.arrow}) {
                        if (part == nullptr) continue;
                        const Kit::Rect r(part->mX, part->mY, part->mWidth, part->mHeight);
                        const bool apart = r.mX + r.mWidth <= spot.mX || spot.mX + spot.mWidth <= r.mX ||
                                           r.mY + r.mHeight <= spot.mY || spot.mY + spot.mHeight <= r.mY;
                        EXPECT_TRUE(apart) << "a tip over the spotlight at frame " << player->currentFrame();
                    }
                }
                seen.insert({group, player->currentFrame()});
                injectClick(app, spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
            }
            tbapp_test::stepGame(app, i);
        }
        EXPECT_FALSE(player->isRunning());
        EXPECT_EQ(seen.size(), 2u);
    }
    // The market entered, its start dialog and tutorial clicked through, then every object of
    // the listed tasks that is there to find clicked once until the script has asked for the
    // cut-scene. The basket shows only then: it is not clicked. The guide's line on the fruit,
    // asked for with the cut-scene (which goes straight on to the next level, past the level's
    // end), is clicked through. The next level is preloaded meanwhile.
    MarketPlay playTheMarketUntilTheCallIsAskedFor(TbApp& app) {
        MarketPlay play;
        const LevelRecord* record = app.levelFactory->findLevel(kFruits);
        if (record == nullptr) {
            ADD_FAILURE() << "no level record of the market";
            return play;
        }
        play.next = record->level_after;
        const std::string& next = play.next;
        app.goToLevel(kFruits, 0);
        if (!stepUntilShown(app, kFruits)) {
            ADD_FAILURE() << "the market is not shown";
            return play;
        }
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        ispy::Level* level = board != nullptr ? board->getLevel() : nullptr;
        if (level == nullptr || level->findObject("tama_cutscene_finished") == nullptr ||
            level->findObject("basket") == nullptr) {
            ADD_FAILURE() << "no market level with its basket and cut-scene object";
            return play;
        }
        (void)clickThroughDialog(app, [&] { return board->isGameplayStarted(); });
        EXPECT_TRUE(board->isGameplayStarted());
        // The next level is preloaded 10 s after the start (the market is no movie).
        EXPECT_EQ(app.levelLoader->getLevelName(), next);
        EXPECT_FLOAT_EQ(app.levelLoader->getDelaySeconds(), 10.0f);
        // The tutorial comes once the level has started; it is clicked through.
        EXPECT_TRUE(stepUntil(
            app, [&] { return board->tutorial() != nullptr && board->tutorial()->isRunning(); }, 300));
        clickThroughTheMarketTutorial(app, board->tutorial());
        for (int i = 0; i < 40 && board->firstPetCutscene == nullptr; ++i) {
            if (board->isPlayable()) {
                if (const std::optional<Kit::Point> at = nextTaskClick(app, *board, play.clicked)) {
                    click(app, *at);
                    ++play.clicks;
                }
            }
            // One update at a time: the update that makes the cut-scene is the one the call's
            // wait is counted from.
            tbapp_test::stepUpdatesUnless(app, 20, [&] { return board->firstPetCutscene != nullptr; });
        }
        if (board->firstPetCutscene == nullptr) {
            ADD_FAILURE() << "the cut-scene was not asked for";
            return play;
        }
        // The guide's line on the fruit shows at once; the call waits for it.
        auto* dialogs = dynamic_cast<DialogSequence*>(board->dialogs());
        if (dialogs == nullptr) {
            ADD_FAILURE() << "the market has no dialogs";
            return play;
        }
        EXPECT_TRUE(dialogs->isShowing());
        EXPECT_EQ(dialogs->dialogName(dialogs->currentDialog()), kFruits + "_FRUIT");
        CellPhone* phone = board->cellPhone();
        play.fruitDialog = clickThroughDialog(app, [&] {
            play.rangDuringTheDialog |= phone != nullptr && phone->callState() == CellPhone::kRinging;
            return !dialogs->isShowing();
        });
        play.board = board;
        return play;
    }
    // The cut-scene once it has joined the widget manager (stages 2 to 7), else null.
    static FirstTamaCutsceneEffect* shownCutscene(TbApp& app) {
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (auto* effect = dynamic_cast<FirstTamaCutsceneEffect*>(widget)) return effect;
        return nullptr;
    }
};

// The market's tutorial shade dims the whole screen but its spot: the phone and the task
// panel's tabs, which the interface draws above the board, are dimmed under the stall's spot
// (picture tests/data/app/fruit_market_tutorial_shade.png) and shine again once it is over.
TEST_F(FirstCutsceneRun, TheMarketTutorialsShadeDimsThePhoneAndTheTabsOutsideItsSpot) {
    auto app = startActiveAtTheMainMenu();
    app->goToLevel(kFruits, 0);
    ASSERT_TRUE(stepUntilShown(*app, kFruits));
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->isGameplayStarted(); });
    const auto tutorialRuns = [&] { return board->tutorial() != nullptr && board->tutorial()->isRunning(); };
    tbapp_test::stepGameUntil(*app, tutorialRuns, 300);
    ASSERT_TRUE(tutorialRuns());
    auto* player = dynamic_cast<TutorialSequence*>(board->tutorial());
    ASSERT_NE(player, nullptr);
    const auto atRest = [&] {
        return player->currentGroup() >= 0 && player->shadow()->mElapsed >= player->shadow()->animTime() &&
               !player->holder().isTyping();
    };
    tbapp_test::stepGameUntil(*app, atRest, 300);
    ASSERT_TRUE(atRest());
    ASSERT_EQ(player->currentGroup(), 0);
    const Kit::Rect first = player->groups(player->currentSequence())[0]->spot;
    injectClick(*app, first.mX + first.mWidth / 2, first.mY + first.mHeight / 2);
    const auto secondAtRest = [&] { return player->currentGroup() == 1 && atRest(); };
    tbapp_test::stepGameUntil(*app, secondAtRest, 300);
    ASSERT_TRUE(secondAtRest());

    // A bright pixel of each: the phone's screen frame and the tasks tab's face.
    const Kit::Point phone(901, 640);
    const Kit::Point tab(880, 247);
    const auto brightness = [](const platform::Frame& frame, Kit::Point p) {
        const std::uint32_t pixel = frame.At(p.mX, p.mY);
        return static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF));
    };
    compareFrame(*app, "fruit_market_tutorial_shade");
    const platform::Frame shaded = drawFrame(*app);

    const Kit::Rect second = player->groups(player->currentSequence())[1]->spot;
    // The second spot clicked whenever its text stands, until the tutorial has gone.
    tbapp_test::stepGameUntil(
        *app,
        [&] {
            if (player->mParent == nullptr) return true;
            if (player->currentGroup() == 1 && !player->holder().isTyping())
                injectClick(*app, second.mX + second.mWidth / 2, second.mY + second.mHeight / 2);
            return false;
        },
        300);
    ASSERT_EQ(player->mParent, nullptr);
    const platform::Frame after = drawFrame(*app);
    for (const Kit::Point& p : {phone, tab}) {
        SCOPED_TRACE(testing::Message() << p.mX << ", " << p.mY);
        EXPECT_LT(brightness(shaded, p) * 10, brightness(after, p) * 7);
    }
}

TEST_F(FirstCutsceneRun, TheFruitMarketsScriptStartsTheCutsceneWhichGoesOnToThePreloadedLevel) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(app->isPetFeatureOn());
    ASSERT_FALSE(app->isDeveloperMode());
    ASSERT_TRUE(app->nextLevelPreload);
    (void)takePlays(*app);

    // --- 1. the market: its start dialog and tutorial, then its fruit found by task clicks ---
    const MarketPlay play = playTheMarketUntilTheCallIsAskedFor(*app);
    const std::string& next = play.next;
    ASSERT_NE(app->levelFactory->findLevel(next), nullptr) << next;
    C2ISpyBoard* board = play.board;
    ASSERT_NE(board, nullptr);
    ispy::Level* level = board->getLevel();
    ispy::Object* basket = level->findObject("basket");
    EXPECT_EQ(play.clicks, 5); // three apples, the pear, the grapes
    ASSERT_NE(board->firstPetCutscene, nullptr);
    EXPECT_EQ(play.clicked.count(basket), 0u);
    EXPECT_TRUE(level->getFlags().checkCondition(
        "[market_apples_completed] * [market_pear_completed] * [market_grapes_completed]"));
    EXPECT_FALSE(level->getFlags().checkCondition("[prize_basket_completed]"));
    auto* effect = dynamic_cast<FirstTamaCutsceneEffect*>(board->firstPetCutscene);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->stage(), 1);
    EXPECT_EQ(effect->callObject, "basket");
    EXPECT_EQ(effect->level, level);
    EXPECT_EQ(shownCutscene(*app), nullptr);
    // The level cannot end by itself: the basket's task is still to do.
    EXPECT_FALSE(board->isCompletionStarted());
    // The guide spoke of the fruit and the basket that shows, not the closing line: the basket is
    // still a task, and the cut-scene goes on past the level's end.
    EXPECT_EQ(play.fruitDialog, std::vector<std::string>{app->texts->getText("FRUIT_MARKET_DIALOG_FRUIT")});
    EXPECT_EQ(std::count(play.fruitDialog.begin(), play.fruitDialog.end(),
                         app->texts->getText("FRUIT_MARKET_DIALOG_END")),
              0);
    EXPECT_FALSE(play.rangDuringTheDialog);
    EXPECT_FLOAT_EQ(app->profiles->getActive()->journalValue, 0.0f);

    // --- 2. the phone rings after the caller's wait; the answer connects the call ---
    CellPhone* phone = board->cellPhone();
    ASSERT_NE(phone, nullptr);
    int waited = 0;
    // The caller's tooltip, at rest while the phone waits to ring, stays on the screen and
    // points at the phone.
    tbapp_test::ScreenCheck check;
    std::vector<std::string> faults;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            for (std::string& fault : check.look(*app))
                faults.push_back(std::move(fault));
            if (phone->callState() == CellPhone::kRinging) return true;
            ++waited;
            return false;
        },
        600));
    EXPECT_TRUE(effect->tooltipShown);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_GE(waited, static_cast<int>(effect->callPrewait * 100.0f) - 2);
    EXPECT_LE(waited, static_cast<int>(effect->callPrewait * 100.0f) + 100);
    EXPECT_EQ(effect->stage(), 1);
    ASSERT_NE(phone->answerButton(), nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return phone->answerButton()->mVisible; }, 300));
    // The stepped updates draw nothing: the frame the game loop would have drawn last, which the
    // answer freezes behind the phone.
    (void)drawFrame(*app);
    click(*app, screenCentre(*phone->answerButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownCutscene(*app) != nullptr; }, 600));
    ASSERT_EQ(shownCutscene(*app), effect);
    EXPECT_GE(effect->stage(), 2);
    EXPECT_EQ(phone->callState(), CellPhone::kConnected);
    // The level freezes behind the effect, which has the focus.
    EXPECT_FALSE(board->mVisible);
    EXPECT_TRUE(board->mUpdatesPaused);
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, effect);

    // --- 3. the phone grows from the interface's phone to the whole screen, the video inside ---
    ASSERT_TRUE(effect->phonePicture);
    ASSERT_TRUE(effect->movie);
    auto* video = dynamic_cast<VideoPlayer*>(effect->movie->player());
    ASSERT_NE(video, nullptr);
    float width = 0.0f;
    int grows = 0;
    bool halfGrown = false;
    while (effect->stage() == 2) {
        tbapp_test::stepGame(*app, 0);
        const float now =
            effect->phonePicture->mXScale * static_cast<float>(effect->phonePicture->getWidth());
        if (effect->stage() == 2) {
            if (now > width) ++grows;
            width = now;
            // The video's rectangle inside the phone picture's screen.
            const Kit::Rect r = video->getRect();
            const Kit::Rect phoneRect = effect->phonePicture->getScreenRect();
            EXPECT_GE(r.mX, phoneRect.mX - 1);
            EXPECT_GE(r.mY, phoneRect.mY - 1);
            EXPECT_LE(r.mX + r.mWidth, phoneRect.mX + phoneRect.mWidth + 1);
            EXPECT_LE(r.mY + r.mHeight, phoneRect.mY + phoneRect.mHeight + 1);
            // Half grown: the phone over the frozen, darkened market, the video's rectangle
            // blacked out; the pointer rests on the video, so that the
            // answer's click point does not show.
            if (!halfGrown && effect->growTime >= effect->durationStart / 2.0f) {
                halfGrown = true;
                moveTo(*app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
                compareFrameOutside(*app, "first_cutscene_phone", r);
            }
        }
        ASSERT_LT(grows, 1000);
    }
    EXPECT_TRUE(halfGrown);
    EXPECT_GE(grows, static_cast<int>(effect->durationStart * 100.0f) - 2);
    EXPECT_GT(width, static_cast<float>(effect->rectSrc[2]) * 4.0f);
    // The movie plays in the grown phone.
    ASSERT_EQ(effect->stage(), 3);
    const double movieStart = video->getTime();
    seconds(*app, 1.0f);
    EXPECT_EQ(effect->stage(), 3);
    EXPECT_GT(video->getTime(), movieStart);

    // --- 4. the end: black, then the next level, loaded meanwhile, shown with the focus ---
    BoardInterface* preloaded = nullptr;
    bool black = false;
    bool fadedOut = false; // the first update of the fade from black seen
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            FirstTamaCutsceneEffect* shown = shownCutscene(*app);
            // The loader's board up to the stage that takes it.
            if (shown != nullptr && shown->stage() <= 4 && app->levelLoader->isFinished())
                preloaded = app->levelLoader->getResult();
            if (shown != nullptr && shown->stage() == 6 && !fadedOut) {
                fadedOut = true;
                // Fully dark: the dimmer over the whole screen (only the pointer shows).
                const platform::Frame& frame = drawFrame(*app);
                long lit = 0;
                for (const std::uint32_t pixel : frame.pixels)
                    lit += (pixel & 0xFFFFFFu) != 0u ? 1 : 0;
                black = lit < static_cast<long>(frame.pixels.size()) / 200;
            }
            return shown == nullptr;
        },
        3000));
    EXPECT_TRUE(black);
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kFruits));
    EXPECT_EQ(app->currentLevelName, next);
    ASSERT_NE(preloaded, nullptr);
    EXPECT_EQ(dynamic_cast<Kit::Widget*>(preloaded), app->getCurrentWidget()) << shownTitle(*app);
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, app->getCurrentWidget());
    // The movie's phrase sounded through the game's sound sink.
    EXPECT_TRUE(played(takePlays(*app), "orvelaine_phrase_3"));
    // The call's end gave the journal the market's page, to be shown when it next opens.
    EXPECT_FLOAT_EQ(app->profiles->getActive()->journalValue, 1.0f);
    EXPECT_FLOAT_EQ(app->profiles->getActive()->journalShowValue, 1.0f);
    // The market, left won through the call, reads as won in the statistics: its end line, just
    // before the next level's start line, holds result 1, as a level left by its end dialog.
    const std::string stats = readFile(app->profiles->getFolder() + "statistics.xml");
    const std::size_t nextStart = stats.rfind("<LevelStart time=");
    ASSERT_NE(nextStart, std::string::npos) << stats;
    EXPECT_NE(stats.find("name=\"" + next + "\"", nextStart), std::string::npos) << stats;
    const std::size_t marketEnd = stats.rfind("<LevelEnd ", nextStart);
    ASSERT_NE(marketEnd, std::string::npos) << stats;
    EXPECT_GT(marketEnd, stats.rfind("name=\"" + std::string(kFruits) + "\"")) << stats;
    const std::string endLine = stats.substr(marketEnd, stats.find('\n', marketEnd) - marketEnd);
    EXPECT_NE(endLine.find("result=\"1\""), std::string::npos) << stats;
}

// A player who finds the basket before answering the call does not skip the cut-scene: the scene
// cannot finish while the phone has a call, so the market waits, its tasks done, until the call
// is answered; then the cut-scene plays and goes on to the level loaded meanwhile, as when the
// call's end finds the basket.
TEST_F(FirstCutsceneRun, TheBasketFoundBeforeTheAnswerLeavesTheMarketWaitingForTheCall) {
    auto app = startActiveAtTheMainMenu();
    MarketPlay play = playTheMarketUntilTheCallIsAskedFor(*app);
    const std::string& next = play.next;
    std::set<const ispy::Object*>& clicked = play.clicked;
    C2ISpyBoard* board = play.board;
    ASSERT_NE(board, nullptr);
    ispy::Level* level = board->getLevel();
    ispy::Object* basket = level->findObject("basket");
    auto* effect = dynamic_cast<FirstTamaCutsceneEffect*>(board->firstPetCutscene);
    ASSERT_NE(effect, nullptr);
    CellPhone* phone = board->cellPhone();
    ASSERT_NE(phone, nullptr);

    // The basket fades in beside the caller's tooltip and is clicked as soon as it can be,
    // before the phone rings.
    std::optional<Kit::Point> at;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            if (!at) at = nextTaskClick(*app, *board, clicked);
            return at.has_value();
        },
        300));
    EXPECT_EQ(clicked.count(basket), 1u);
    EXPECT_NE(phone->callState(), CellPhone::kRinging);
    click(*app, *at);

    // Every task done, the level waits: the phone rings and nothing ends the market.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return phone->callState() == CellPhone::kRinging; }, 600));
    seconds(*app, 3.0f);
    EXPECT_TRUE(level->getFlags().checkCondition("[prize_basket_completed]"));
    EXPECT_EQ(app->getCurrentWidget(), board);
    EXPECT_FALSE(board->isCompletionStarted());
    EXPECT_EQ(effect->stage(), 1);
    EXPECT_EQ(shownCutscene(*app), nullptr);

    // The answer: the cut-scene plays, then the next level is shown, the market completed.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return phone->answerButton() != nullptr && phone->answerButton()->mVisible; }, 300));
    click(*app, screenCentre(*phone->answerButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownCutscene(*app) != nullptr; }, 600));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownCutscene(*app) == nullptr; }, 3000));
    EXPECT_EQ(app->currentLevelName, next);
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kFruits));
    EXPECT_TRUE(stepUntilShown(*app, next));
}

// The cut-scene goes on to the verandah past the market's end; the story goes on from there as
// from any level: the verandah's end plays the transition and the book covers the harbour's
// load, open on the verandah's page, with the market's page (given by the call's end) before it.
TEST_F(FirstCutsceneRun, AfterTheCutsceneTheVerandahsEndShowsTheBookWithBothPages) {
    auto app = startActiveAtTheMainMenu();
    MarketPlay play = playTheMarketUntilTheCallIsAskedFor(*app);
    ASSERT_NE(play.board, nullptr);
    CellPhone* phone = play.board->cellPhone();
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return phone->answerButton() != nullptr && phone->answerButton()->mVisible; }, 900));
    click(*app, screenCentre(*phone->answerButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownCutscene(*app) != nullptr; }, 600));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownCutscene(*app) == nullptr; }, 3000));
    ASSERT_TRUE(stepUntilShown(*app, play.next));
    EXPECT_FLOAT_EQ(app->profiles->getActive()->journalValue, 1.0f);

    // The verandah: its start line, its finds, continue, its end line.
    auto* verandah = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(verandah, nullptr);
    (void)clickThroughDialog(*app, [&] { return verandah->gameplayStartDone(); });
    std::set<const ispy::Object*> clicked;
    for (int i = 0; i < 40 && !verandah->isFinished(); ++i) {
        if (verandah->isPlayable()) {
            if (const std::optional<Kit::Point> at = nextTaskClick(*app, *verandah, clicked))
                click(*app, *at);
        }
        tbapp_test::stepUpdatesUnless(*app, 60, [&] { return verandah->isFinished(); });
    }
    ASSERT_TRUE(verandah->isFinished());
    FourStateButton* cont = continueShown(*app, *verandah);
    ASSERT_NE(cont, nullptr);
    click(*app, screenCentre(*cont));
    tb::TbJournal* journal = journalOf(*app);
    ASSERT_NE(journal, nullptr);
    (void)clickThroughDialog(*app, [&] { return journal->isShown(); });
    ASSERT_TRUE(journal->isShown()) << "the book covers the harbour's load";
    runUpdates(
        *app, [&] { return journal->appearState() == C2Journal::kOpen; }, 600);
    EXPECT_TRUE(journal->isLoadingMode());
    EXPECT_FLOAT_EQ(journal->shownValue(), 2.0f);
    const auto& spreads = journal->spreads();
    ASSERT_GE(journal->currentSpread(), 0);
    ASSERT_LT(journal->currentSpread(), static_cast<int>(spreads.size()));
    const auto holds = [&](int spread, float level) {
        for (const C2Journal::Block& block : spreads[static_cast<std::size_t>(spread)].blocks)
            if (block.level == level) return true;
        return false;
    };
    EXPECT_TRUE(holds(journal->currentSpread(), 2.0f));
    bool marketBefore = false;
    for (int spread = 0; spread <= journal->currentSpread(); ++spread)
        marketBefore |= holds(spread, 1.0f);
    EXPECT_TRUE(marketBefore);
    const LevelRecord* record = app->levelFactory->findLevel(play.next);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(stepUntilShown(*app, record->level_after));
}

} // namespace
