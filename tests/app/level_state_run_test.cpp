// A hidden-object level left in the middle keeps its finds, on data/ with the executable's
// wiring: a new player presses Play, finds the fruit market's pear and grapes by clicking them
// (the panel's counter reads "2 / 4"), and the run ends as a player ends it (the close box, the
// exit screen's video run out) or as the desktop ends it (the quit request a signal makes). The
// next run of the game on the same profiles folder goes on into the market at Play: the counter
// reads "2 / 4" at once, the pear and the grapes are not there to be clicked, the state file is
// consumed, and finding the rest wins the level as usual.

#include "tests/app/scripted_run.h"

#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/task_shower.h"
#include "menus/c2_main_menu.h"
#include "menus/pre_exit_window.h"
#include "platform/headless_window_system.h"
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

    // A new player's first run: the pear and the grapes found, then the run ended by END.
    void findTwoThenEnd(End end) {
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
    // to be clicked, the state file consumed.
    C2ISpyBoard* continueIntoTheMarket(std::unique_ptr<TbApp>& app) {
        app = startAtTheMainMenu();
        // The executable's loop shows its window once the game is up; the fixture's first run
        // found one shown already.
        if (!app->WindowSys().IsWindowVisible(app->mMainWindow))
            app->WindowSys().ShowWindow(app->mMainWindow, platform::SW_SHOW);
        windows().InjectActivation(true);
        pump(*app);
        EXPECT_TRUE(app->mActive);
        app->nextLevelPreload = false;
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
        EXPECT_FALSE(std::filesystem::exists(stateFile()));
        return board;
    }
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

} // namespace
