// The statistics file over whole runs of the game: one "LevelEnd" line for each level the player
// played, whichever way the level was left (its Continue, the pause menu's way to the main menu,
// the window closed, a quit asked for from another thread as the signal watcher asks), while the
// next level of the chain was built ahead and is dropped unplayed.

#include "tests/app/scripted_run.h"

#include "boards/game_menu_seam.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "hidden_object/interface.h"
#include "hidden_object/minigame_board.h"
#include "hidden_object/minigame_board_creator.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "platform/window_messages.h"
#include "scene/level.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kStatsMini = "Mini Test";
const std::string kStatsSecond = "Level Two";

// A mini-game without a scene: a plain play area; its skip is ready after a second.
class StatsMiniBoard : public C2MinigameBoard {
public:
    using C2MinigameBoard::C2MinigameBoard;
    void drawBoard(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(24, 28, 40));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// The "LevelEnd" lines of a statistics file under the name of the level whose start line they
// follow, and how often each level started.
struct LevelLines {
    std::map<std::string, std::vector<std::string>> ends;
    std::map<std::string, std::size_t> starts;
};
LevelLines endLinesByLevel(const std::string& text) {
    LevelLines lines;
    std::string level;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<LevelStart ", 0) == 0) {
            const std::size_t at = line.find("name=\"") + 6;
            level = line.substr(at, line.find('"', at) - at);
            lines.ends[level];
            ++lines.starts[level];
        } else if (line.rfind("<LevelEnd ", 0) == 0) {
            lines.ends[level].push_back(line);
        }
    }
    return lines;
}

class StatisticsRun : public tbapp_test::ScriptedRunTest {
protected:
    void SetUp() override {
        ScriptedRunTest::SetUp();
        useGameData();
        // Every level has a successor, so the one after the played level is built ahead.
        writeFile(
            "levels.xml",
            R"(<Level name="Mini Test" type="Maze" xml_cfg_path="mini_stats_level.xml" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" level_after="Level Three" />
<Level name="Level Three" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
<Level name="PreExitScreen" type="PreExitScreen" xml_cfg_path="levels/pre_exit_still.xml" />
)");
        writeFile("mini_stats_level.xml", R"(<Goal id="HARBOUR_GOAL"/><Recharge skip="1" continue="1"/>)");
        // An exit screen without its clip: it stays until the run is ended.
        writeFile("levels/pre_exit_still.xml",
                  R"(<Layer name="backdrop" path="images/splash/exit_screen.png" x="0" y="0"/>)");
        mSaved = getBoardCreators().get(BoardSlot::Maze);
        getBoardCreators().set(BoardSlot::Maze, createMinigameBoard<StatsMiniBoard>);
    }
    void TearDown() override {
        getBoardCreators().set(BoardSlot::Maze, mSaved);
        ScriptedRunTest::TearDown();
    }

    static StatsMiniBoard* mini(TbApp& app) { return dynamic_cast<StatsMiniBoard*>(app.getCurrentWidget()); }
    // The loader holds the level built ahead, finished.
    static bool builtAhead(TbApp& app, const std::string& level) {
        return app.levelLoader && app.levelLoader->isFinished() && app.levelLoader->getLevelName() == level &&
               app.levelLoader->getResult() != nullptr;
    }
    void clickOn(TbApp& app, Kit::Widget& widget) {
        const Kit::Point at = widget.GetAbsPos();
        click(app, at.mX + widget.mWidth / 2, at.mY + widget.mHeight / 2);
    }
    // Steps until the run has ended.
    static bool stepUntilEnded(TbApp& app) {
        return stepUntil(
            app, [&] { return app.mShutdown.load(); }, 3000);
    }

    // The mini-game skipped once its skip button is ready, then Continue pressed once it has
    // slid in: the level is won.
    void skipAndContinue(TbApp& app, StatsMiniBoard& board) {
        RechargeSkipButton* skip = board.skipButton();
        ASSERT_NE(skip, nullptr);
        ASSERT_TRUE(waitUntil(app, [&] { return skip->isReady(); }));
        clickOn(app, *skip);
        FourStateButton* cont = board.continueButton();
        ASSERT_NE(cont, nullptr);
        ASSERT_TRUE(waitUntil(app, [&] { return cont->mVisible; }));
        seconds(app, 1.2f); // its slide in
        clickOn(app, *cont);
    }

    enum class Leave { Continue, PauseMenu, WindowClose, QuitFromAnotherThread, WonThenQuit };
    // The played level's one end line holds `result`.
    void playAndLeave(Leave leave, const char* result);

    BoardCreator mSaved;
};

// One run of the game (one application per test: the window system's input goes to the first
// window made): the mini-game played, the next level built ahead, the mini-game left as `leave`
// says, the run ended; then the statistics lines of the run.
void StatisticsRun::playAndLeave(Leave leave, const char* result) {
    auto app = startAtTheMainMenu();
    // The player's window is the active one: the interface's buttons move only there.
    windows().InjectActivation(true);
    pump(*app);
    const std::string statisticsFile = app->profiles->getFolder() + "statistics.xml";
    app->goToLevel(kStatsMini, 0);
    ASSERT_TRUE(stepUntilShown(*app, kStatsMini));
    StatsMiniBoard* board = mini(*app);
    ASSERT_NE(board, nullptr);
    // The next level is built ahead while the mini-game is played.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return builtAhead(*app, kStatsSecond); }, 2000));

    switch (leave) {
    case Leave::Continue: {
        ASSERT_NO_FATAL_FAILURE(skipAndContinue(*app, *board));
        ASSERT_TRUE(stepUntilShown(*app, kStatsSecond));
        // The level after it is built ahead too, and dropped unplayed when the run ends.
        ASSERT_TRUE(stepUntil(
            *app, [&] { return builtAhead(*app, "Level Three"); }, 2000));
        app->quitNow();
        break;
    }
    case Leave::PauseMenu: {
        windows().InjectKeyPress(platform::VK_ESCAPE);
        pump(*app);
        tbapp_test::stepGame(*app, 0);
        auto* menu = dynamic_cast<GameMenuBoard*>(openGameMenu());
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(stepUntil(
            *app, [&] { return !menu->isAppearing(); }, 200));
        clickOn(*app, *menu->button(GameMenuBoard::kMainMenu));
        auto* box = topmost<ConfirmDialog>(*app);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(stepUntil(
            *app, [&] { return !box->isAppearing(); }, 200));
        clickOn(*app, *box->okButton());
        ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
        app->quitNow();
        break;
    }
    case Leave::WindowClose: {
        // The exit screen, when it can be built, is shown and its end ends the run; without it
        // the close ends the run at once.
        windows().InjectCloseRequest(app->mMainWindow);
        pump(*app);
        const auto exitScreen = [&] {
            return dynamic_cast<PreExitWindow*>(app->getCurrentWidget()) != nullptr;
        };
        ASSERT_TRUE(stepUntil(
            *app, [&] { return app->mShutdown || exitScreen(); }, 300));
        if (!app->mShutdown) app->quitNow();
        break;
    }
    case Leave::WonThenQuit: {
        // Skipped and continued: the level is won, and the run ends during its closing line (the
        // skipped one), before the level is left.
        ASSERT_NO_FATAL_FAILURE(skipAndContinue(*app, *board));
        ASSERT_TRUE(waitUntil(*app, [&] {
            return readFile("quendal.log").find("dialog \"Sample Maze_SKIPPED\" shows its first line") !=
                   std::string::npos;
        }));
        ASSERT_TRUE(board->isCompletionStarted());
        ASSERT_EQ(mini(*app), board) << "the level is not left yet";
        std::thread watcher([&] { app->requestQuit(); });
        watcher.join();
        ASSERT_TRUE(stepUntilEnded(*app));
        break;
    }
    case Leave::QuitFromAnotherThread: {
        std::thread watcher([&] { app->requestQuit(); });
        watcher.join();
        ASSERT_TRUE(stepUntilEnded(*app));
        break;
    }
    }
    ASSERT_TRUE(app->mShutdown);
    app.reset();

    // The lines of this run come after what the earlier runs left.
    const std::string file = readFile(statisticsFile);
    const std::size_t runStart = file.rfind("<GameStart ");
    ASSERT_NE(runStart, std::string::npos) << file;
    const std::string text = file.substr(runStart);
    const LevelLines lines = endLinesByLevel(text);
    const auto& ends = lines.ends;
    ASSERT_EQ(ends.count(kStatsMini), 1u) << text;
    ASSERT_EQ(ends.at(kStatsMini).size(), 1u) << text;
    EXPECT_NE(ends.at(kStatsMini)[0].find(result), std::string::npos) << text;
    if (leave == Leave::Continue) {
        ASSERT_EQ(ends.count(kStatsSecond), 1u) << text;
        EXPECT_EQ(ends.at(kStatsSecond).size(), 1u) << text;
    }
    // No line for a level never shown, none before the first start; every level started ended
    // once, the menu too (it keeps no counters: its end line has none).
    EXPECT_EQ(ends.count("Level Three"), 0u) << text;
    EXPECT_TRUE(ends.count("") == 0 || ends.at("").empty()) << text;
    ASSERT_EQ(lines.starts.count("Main Menu"), 1u) << text;
    for (const auto& [level, count] : lines.starts) {
        SCOPED_TRACE(level);
        EXPECT_EQ(ends.at(level).size(), count) << text;
    }
    for (const std::string& end : ends.at("Main Menu"))
        EXPECT_EQ(end.find("result="), std::string::npos) << text;
    EXPECT_NE(text.find("<GameEnd "), std::string::npos) << text;
}

TEST_F(StatisticsRun, ALevelLeftByItsContinueWritesOneEndLine) {
    playAndLeave(Leave::Continue, "result=\"1\"");
}

TEST_F(StatisticsRun, ALevelLeftThroughThePauseMenuWritesOneEndLine) {
    playAndLeave(Leave::PauseMenu, "result=\"4\"");
}

TEST_F(StatisticsRun, ALevelEndedByClosingTheWindowWritesOneEndLine) {
    playAndLeave(Leave::WindowClose, "result=\"0\"");
}

TEST_F(StatisticsRun, ALevelEndedByAQuitFromAnotherThreadWritesOneEndLine) {
    playAndLeave(Leave::QuitFromAnotherThread, "result=\"0\"");
}

// Won, the level counts as won in the statistics as in the profile, also when the run ends before
// the level is left (while its closing line is on the screen).
TEST_F(StatisticsRun, ALevelWonAndEndedDuringItsClosingLineIsRecordedAsWon) {
    // The mini-game with the maze's story file: the guide's closing line once it is won.
    std::string levels = readFile("levels.xml");
    const std::string config = R"(xml_cfg_path="mini_stats_level.xml")";
    levels.replace(levels.find(config), config.size(),
                   config + R"( story_path="minigames/maze/sample_maze_story.xml")");
    writeFile("levels.xml", levels);
    playAndLeave(Leave::WonThenQuit, "result=\"1\"");
}

// A close-up's record stands in its own level's block: "Sample Rooms" played on data/ with its
// garage opened and solved by the HUD skip; the level ends and the chain goes on (nothing built
// ahead: the next level is loaded then). The rooms
// board is deleted only after the next level's start line, but the garage's line comes before
// it, ahead of the rooms' own end line.
class CloseUpStatisticsRun : public tbapp_test::GameRunTest {};

TEST_F(CloseUpStatisticsRun, AClosedUpPuzzlesLineStandsInItsLevelsBlock) {
    const std::string rooms = "Sample Rooms";
    auto app = startActiveAtTheMainMenu();
    const std::string statisticsFile = app->profiles->getFolder() + "statistics.xml";
    const std::size_t earlier = readFile(statisticsFile).size();
    enterLevelAlone(*app, rooms);
    auto* board = dynamic_cast<C2ISpySokobanRooms*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    ispy::Level* level = board->getInterface()->getCurrentLevel();
    ispy::SubLocationBase* garage = level->findSublocation("garage");
    ASSERT_NE(garage, nullptr);
    RechargeSkipButton* skip = board->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 800));
    click(*app, pointOn(level->findObject("garage_door")));
    ASSERT_EQ(board->getInterface()->topSublocation(), garage);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return garage->mFader->isIdle(); }, 200));
    // The skip, offered again with the garage's own recharge.
    ASSERT_TRUE(stepUntil(
        *app,
        [&] { return skip->isReady() && !skip->mDisabled && board->animator().findSlide(skip) == nullptr; },
        800));
    click(*app, screenCentre(*skip));
    runUpdates(*app, [&] { return app->profiles->getActive()->isLevelCompleted(rooms); });
    ASSERT_TRUE(app->profiles->getActive()->isLevelCompleted(rooms));
    (void)clickThroughDialog(*app, [&] {
        closeWaitingJournal(*app);
        return app->currentLevelName != rooms;
    });
    const std::string next = app->currentLevelName;
    ASSERT_NE(next, rooms);
    // The rooms board goes after the update that showed the next level.
    stepUpdates(*app, 10);
    app->quitNow();
    app.reset();

    // The lines of the run, by the level whose start line they follow.
    const std::string text = readFile(statisticsFile).substr(earlier);
    std::map<std::string, std::vector<std::string>> blocks;
    std::string block;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<LevelStart ", 0) == 0) {
            const std::size_t at = line.find("name=\"") + 6;
            block = line.substr(at, line.find('"', at) - at);
        }
        blocks[block].push_back(line);
    }
    const auto garageLines = [&](const std::string& name) {
        int count = 0;
        for (const std::string& line : blocks[name])
            count += line.rfind("<Subloc name=\"garage\" ", 0) == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(garageLines(rooms), 1) << text;
    EXPECT_EQ(garageLines(next), 0) << text;
    // Its line first, then the rooms' end line.
    ASSERT_GE(blocks[rooms].size(), 3u) << text;
    EXPECT_EQ(blocks[rooms][blocks[rooms].size() - 2].rfind("<Subloc name=\"garage\"", 0), 0u) << text;
    EXPECT_EQ(blocks[rooms].back().rfind("<LevelEnd ", 0), 0u) << text;
}

} // namespace
