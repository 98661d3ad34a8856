#pragma once

// The fixture of the whole-game tests: the game's application object on its real start-up
// path, headless, with the executable's wiring, in a sandbox holding a copy of data/ and a
// small level list of its own.

#include "app/wiring.h"
#include "boards/base_board.h"
#include "boards/movie_board_ex.h"
#include "game/app_wiring.h"
#include "game/board_interface.h"
#include "game/level_loader.h"
#include "game/level_record.h"
#include "game/tb_app.h"
#include "hidden_object/minigame_board.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/loading_board.h"
#include "menus/pre_exit_window.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/app/test_board.h"
#include "tests/framework/app_test_support.h"

#include "story/journal/tb_journal.h"

#include "base/color.h"
#include "framework/widgets/widget_manager.h"
#include "platform/data_folder.h"
#include "platform/shell.h"
#include "render/graphics/graphics.h"
#include "tests/support/game_data.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tbapp_test {

namespace fs = std::filesystem;

// Whether stepping waits for the loading thread (see `waitForLoader`). A test that holds a build
// on the loading thread itself (a gate the test opens later) switches it off while the gate
// can be closed.
inline bool& waitsForLoader() {
    static bool waits = true;
    return waits;
}
struct LoaderWaitsOff {
    LoaderWaitsOff() { waitsForLoader() = false; }
    ~LoaderWaitsOff() { waitsForLoader() = true; }
    LoaderWaitsOff(const LoaderWaitsOff&) = delete;
    LoaderWaitsOff& operator=(const LoaderWaitsOff&) = delete;
};

// The loading thread is at rest: no load, a finished one, or its thread asleep on the game's
// clock in its start delay (the fixture makes the test's thread the clock's stepper, so only the
// test's steps wake it). At rest it touches nothing the test reads.
inline bool loaderAtRest(TbApp& app) {
    return !app.levelLoader || app.levelLoader->isFinished() ||
           kit_test::ActiveManualClock()->HasWaitingSleeper();
}

// The loading thread builds a board in real time while a test steps the game's clock by hand.
// A player's game keeps running meanwhile; a test waits for the build instead, so that what the
// game does in its time (a pet's call, a tutorial's start, an animation's frame) does not depend
// on how fast a loaded machine builds. A load in its start delay waits for the game's time to
// pass, as it would for a player. Only a hang reaches the bound.
inline void waitForLoader(TbApp& app) {
    if (!waitsForLoader()) return;
    const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!loaderAtRest(app) && std::chrono::steady_clock::now() < hang)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One update of the game on the stepped clock, as the loop runs it (the update, then the
// fractional update of a whole tick), once the loading thread has built what it was building.
inline void stepGame(TbApp& app, int index, std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    // The loading thread woken by the step has looked (and built, when its delay is over)
    // before the update sees it.
    kit_test::AdvanceClock(10);
    waitForLoader(app);
    app.UpdateFrames();
    app.DeleteQueuedWidgets();
    app.DoUpdateFramesF(1.0f); // the loop's fractional update: a whole tick
    app.DeleteQueuedWidgets();
    if (index >= 20) std::this_thread::sleep_for(pause);
}

// How long a wait on the game goes on in real time before it counts as a hang. The threads a
// test does not wait for (a video's decoder, the audio feeder) run in real time, and a heavily
// loaded machine (sanitizers, many jobs at once) can starve them for long; only a hang should
// reach this.
inline constexpr std::chrono::minutes kHangBound{3};

// Steps the game until `done`: `bound` updates at least (the game's own time: the loading
// thread's builds take none of it), then on with pauses until the hang bound of real time has
// passed since the start, for the threads a test does not wait for. Whether `done` held.
inline bool stepGameUntil(TbApp& app, const std::function<bool()>& done, int bound = 2000) {
    const auto hang = std::chrono::steady_clock::now() + kHangBound;
    for (int i = 0; !done(); ++i) {
        const bool late = i >= bound;
        if (late && std::chrono::steady_clock::now() > hang) return done();
        stepGame(app, i, late ? std::chrono::milliseconds(4) : std::chrono::milliseconds(0));
    }
    return true;
}

// Steps the game until `done`, bounded only by the hang bound of real time: the wait for what a
// thread does (the loader, a decoder) or what the game's clock brings, however loaded the machine
// is. Whether `done` held.
inline bool stepGameUntilHang(TbApp& app, const std::function<bool()>& done) {
    const auto hang = std::chrono::steady_clock::now() + kHangBound;
    for (int i = 0; !done(); ++i) {
        if (i % 64 == 0 && std::chrono::steady_clock::now() > hang) return done();
        stepGame(app, i);
    }
    return true;
}

// Up to `count` updates, fewer when `stop` holds first: a stretch of the game's own time (a
// player's pause between clicks), not a wait. Nothing real-time is waited for, so nothing
// runs on when `stop` never holds.
inline void stepUpdatesUnless(TbApp& app, int count, const std::function<bool()>& stop) {
    for (int i = 0; i < count && !stop(); ++i)
        stepGame(app, i);
}

// A plain board that knows its level's name: what tests put where a level's own board does not
// matter (a slot whose build they hold up or watch). It redraws every update, as a real board
// does, so what moves over it (the cursor) leaves no trail.
class PlainBoard : public WidgetBoard {
public:
    void setLevelDescription(const LevelRecord& record) override { title = record.name; }
    void Draw(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(24, 28, 40));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    void Update() override {
        WidgetBoard::Update();
        MarkDirty();
    }

    std::string title;
};

// Levels of the flow: the main menu, one board, the exit screen.
constexpr const char* kLevels = R"(<Level name="Level One" type="TestBoard" level_after="Level Two" />
<Level name="Level Two" type="TestBoard" />
<Level name="Main Menu" type="MainMenu" />
<Level name="PreExitScreen" type="PreExitScreen" xml_cfg_path="levels/pre_exit.xml" />
)";
constexpr const char* kTexts = R"(<text id="UNSUPPORTED_VIDEO_MODE_XY" value="Needs %dx%d" />
<text id="DEFAULT_PLAYER" value="Player" />
<text id="TITLE_NAME" value="Moor Test" />
)";

// The game on its own data: the working folder holds a copy of data/ (so nothing is written
// into the tree) and the wiring is the executable's.
class GameDataTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        kit_test::HeadlessAppTest::SetUp();
        // The game's time moves with the test's steps only: the loading thread's start delay
        // waits for them instead of moving the game's clock on its own.
        kit_test::ActiveManualClock()->MakeStepper();
        useGameData();
        // Every test is a fresh run of the game: the main menu's run flags start cleared.
        C2MainMenu::resetRunFlags();
        quendal::registerGameFeatures();
        // The tests' own board for their "TestBoard" levels; the game has none.
        registerTestBoard();
        quendal::fillAppWiring(mWiring);
    }

    // Copies data/ into the working folder, over whatever a fixture wrote there: the game's own
    // level list, texts and configuration. The copy's pet is switched off: the runs written
    // before the pet existed play as they always did; a run that wants the pet switches it on.
    static void useGameData() {
        test_support::CopyGameData(PROJECT_DATA_DIR, fs::current_path());
        setPetFeature(false);
    }

    // The pet switch of the run: the copy's "./globals.xml" "Tama" "featureOn", the rest of
    // the file as data/ has it.
    static void setPetFeature(bool on) {
        std::string globals = readFile("globals.xml");
        const std::string wanted = on ? R"(<Tama featureOn="1")" : R"(<Tama featureOn="0")";
        const std::size_t at = globals.find("<Tama featureOn=\"");
        if (at == std::string::npos) return;
        const std::size_t end = globals.find('"', at + 17);
        if (end == std::string::npos) return;
        globals.replace(at, end + 1 - at, wanted);
        writeFile("globals.xml", globals);
    }

    AppWiring mWiring;
};

class TbAppTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        writeFile("levels.xml", kLevels);
        writeFile("cfg.xml", R"(<Texts path="texts.xml" />
<Journal xml="interface/journal/journal.xml" path="interface/journal/layout.xml" />)");
        writeFile("texts.xml", kTexts);
        writeFile("globals.xml", R"(<Tama featureOn="0" /><WindowAnimation time="0.005" />)");
        platform::GetRecordingShell().Reset();
    }

    void TearDown() override {
        platform::GetRecordingShell().Reset();
        kit_test::HeadlessAppTest::TearDown();
    }

    // The fixture's globals with the pet feature on (off by default, as in data/).
    void switchPetOn() {
        writeFile("globals.xml", R"(<Tama featureOn="1" /><WindowAnimation time="0.005" />)");
    }

    // The per-user folder of the game's settings and profiles.
    std::string userFolder() const { return settingsRoot() + "/Harrowpitcher/Moorglimse/"; }
    std::string settingsRoot() const { return platform::UserDataRoot(); }
    void writeSettings(const std::string& lines) {
        fs::create_directories(userFolder());
        writeFile(userFolder() + "settings.ini", "[settings]\n" + lines);
    }
    std::string settings() { return readFile(userFolder() + "settings.ini"); }
    int storedPlayTime() {
        const std::string text = settings();
        const std::size_t at = text.find("tpt=dw:");
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + 7));
    }

    // The product log's lines of this run.
    static std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        std::istringstream in(readFile("quendal.log"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("QD: ", 0) == 0 || line == "SplashScreen started loading" ||
                line == "Dialog characters loaded")
                lines.push_back(line);
        return lines;
    }

    // Delivers what the window system queued, as the loop's pump does.
    void pump(TbApp& app) {
        app.WindowSys().PumpMessages();
        while (app.DispatchQueuedMessage()) {
        }
    }
    // A left click at a point of the client area through the input queue, delivered at once.
    void injectClick(TbApp& app, int x, int y) {
        windows().InjectClick(app.WindowSys().ClientToScreen(app.mMainWindow, {x, y}));
        pump(app);
    }

    // Clicks a running tutorial or help sequence through, one click and one update at a time, as
    // a player clicks to continue: on the shade away from the spot, whose last step gives the
    // board what it shows; in the spot for frames that want a spot click or that are an offer
    // (a pet's invitation); the first click on a typing frame completing its text. The spot's
    // opening after the last group is waited out without clicks, up to the update in which the
    // player leaves the board. Whether it ended within the bound.
    bool clickThroughSequence(TbApp& app, const TutorialSequenceInterface* sequence, int bound = 300) {
        const auto* player = dynamic_cast<const TutorialSequence*>(sequence);
        const auto showing = [player] {
            return player != nullptr && (player->isRunning() || player->mParent != nullptr);
        };
        for (int i = 0; i < bound && showing(); ++i) {
            const auto& groups = player->groups(player->currentSequence());
            const int group = player->currentGroup();
            if (group >= 0 && group < static_cast<int>(groups.size())) {
                const ToolTipFrames& shown = *groups[static_cast<std::size_t>(group)];
                const int frame = player->currentFrame();
                const ToolTipFrameDesc* desc = frame >= 0 && frame < static_cast<int>(shown.frames.size())
                                                   ? shown.frames[static_cast<std::size_t>(frame)].get()
                                                   : nullptr;
                const Kit::Rect& spot = shown.spot;
                Kit::Point at(spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
                if (desc != nullptr && !desc->needSpotClick && !desc->letThrough)
                    if (const std::optional<Kit::Point> shade = onTheShade(app, *player)) at = *shade;
                injectClick(app, at.mX, at.mY);
            }
            stepGame(app, i);
        }
        return !showing();
    }
    // A point of the screen that the sequence's shade takes, off its spot.
    static std::optional<Kit::Point> onTheShade(TbApp& app, const TutorialSequence& player) {
        for (int y = 16; y < app.mHeight; y += 32)
            for (int x = 16; x < app.mWidth; x += 32) {
                int wx = 0;
                int wy = 0;
                if (app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) == player.shadow())
                    return Kit::Point(x, y);
            }
        return std::nullopt;
    }

    // Runs updates (10 ms each) until `done`. Once `bound` updates have passed, stepping goes
    // on more slowly up to the hang bound of real time (`stepGameUntil`), so a loaded machine
    // does not fail the wait.
    static void runUpdates(TbApp& app, const std::function<bool()>& done, int bound = 2000) {
        (void)stepGameUntil(app, done, bound);
    }
    // Exactly `count` updates, whatever happens meanwhile.
    static void stepUpdates(TbApp& app, int count) {
        for (int i = 0; i < count; ++i)
            stepGame(app, i);
    }

    static std::string shownTitle(TbApp& app) {
        if (auto* board = dynamic_cast<PlainBoard*>(app.getCurrentWidget())) return board->title;
        if (auto* board = dynamic_cast<TestBoard*>(app.getCurrentWidget())) return board->title;
        // The main menu is known by its level record.
        if (auto* menu = dynamic_cast<C2MainMenu*>(app.getCurrentWidget())) return menu->record().name;
        // Cut-scenes and scene boards are known by their level name.
        if (auto* movie = dynamic_cast<MovieBoardEx*>(app.getCurrentWidget())) return movie->levelName();
        // A mini-game board without a scene level (the move puzzle) is known by its level name.
        auto* minigame = dynamic_cast<C2MinigameBoard*>(app.getCurrentWidget());
        if (minigame != nullptr && minigame->getLevel() == nullptr) return minigame->levelName();
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        return board != nullptr && board->getLevel() != nullptr ? board->levelName() : std::string();
    }

    // The one way whole-game tests wait for a level: steps the game until the level's board is
    // shown with nothing of a level change left over it (transition, loading screen, journal).
    // A waiting screen that asks the player for a step before it hands over (the journal's
    // close button) is stepped through here. True when the level is shown within the bound.
    static bool stepUntilShown(TbApp& app, const std::string& level, int bound = 3000) {
        return stepUntilShown(
            app, level, [&] { return shownTitle(app) == level; }, bound);
    }
    // The same where the test knows the level's board by its own sign (`board`: a board without a
    // scene title, a board other than the one shown before).
    static bool stepUntilShown(TbApp& app, const std::string& level, const std::function<bool()>& board,
                               int bound = 3000) {
        const auto shown = [&] {
            return app.currentLevelName == level && board() && app.loadingScreen == nullptr &&
                   !loadingScreenOnTree(app) && !app.journalShown && !app.transition;
        };
        runUpdates(
            app,
            [&] {
                closeWaitingJournal(app);
                return shown();
            },
            bound);
        return shown();
    }
    // A loading screen still in the widget tree: after its hand-over it has left the
    // application's slot and slides out over the shown board until it is gone.
    static bool loadingScreenOnTree(TbApp& app) {
        Kit::WidgetManager* tree = app.GetWidgetManager();
        if (tree == nullptr) return false;
        for (Kit::Widget* widget : tree->mWidgets)
            if (dynamic_cast<LoadingBoard*>(widget) != nullptr) return true;
        return false;
    }
    // Steps the game until the journal that covered a level load has closed over the shown
    // board (its closing animation plays while the board already runs), and no load runs.
    static bool stepUntilJournalGone(TbApp& app, int bound = 1500) {
        const auto gone = [&] {
            return (!app.levelLoader || app.levelLoader->isFinished()) && !journalOnScreen(app);
        };
        runUpdates(app, gone, bound);
        return gone();
    }
    // Plays the current board's character dialogs through as a player does: per line, a click
    // on its "next" (or "yes") button once it is placed, otherwise on its bubble (a click on a
    // line still typing only ends the typing; one during a walk-in ends the walk), a click every
    // few updates, until `done` (say, the board's handler has run) or `bound` updates have
    // passed. The board is looked up at every update, so a level change on the way is safe.
    // Returns the texts of the lines in the order they were shown.
    std::vector<std::string> clickThroughDialog(TbApp& app, const std::function<bool()>& done,
                                                int bound = 4000) {
        std::vector<std::string> shown;
        for (int i = 0; i < bound && !done(); ++i) {
            stepGame(app, i);
            auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
            auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
            if (player == nullptr || !player->isShowing() || player->bubbles().empty()) continue;
            const DialogLine* line = player->currentLine();
            if (line != nullptr && (shown.empty() || shown.back() != line->mText))
                shown.push_back(line->mText);
            if (i % 15 != 0) continue;
            Kit::Widget* target = player->bubbles().back().get();
            for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
                FourStateButton* button = player->lineButton(id);
                if (button != nullptr && button->mParent != nullptr && button->mVisible) target = button;
            }
            const Kit::Point at = target->GetAbsPos();
            injectClick(app, at.mX + target->mWidth / 2, at.mY + target->mHeight / 2);
        }
        return shown;
    }

    // The application's journal, read only while the loader is at rest: the loading thread
    // makes it with the late data, and the loader's lock orders that before this read.
    static tb::TbJournal* journalOf(TbApp& app) {
        if (!loaderAtRest(app)) return nullptr;
        return dynamic_cast<tb::TbJournal*>(app.journal.get());
    }
    // The journal is in the widget tree (open, or closing over the level it handed over).
    static bool journalOnScreen(TbApp& app) {
        tb::TbJournal* journal = journalOf(app);
        return journal != nullptr && journal->isShown();
    }
    // The journal that covers a level load, once its close button works: a click on it through
    // the widget tree, as the player's. True when it was pressed.
    static bool closeWaitingJournal(TbApp& app) {
        tb::TbJournal* journal = journalOf(app);
        if (journal == nullptr || !journal->isShown() || !journal->isLoadingMode() || !journal->canClose() ||
            journal->appearState() != C2Journal::kOpen)
            return false;
        const Kit::Point at = journal->buttonCentre(C2Journal::kClose);
        Kit::WidgetManager* tree = app.GetWidgetManager();
        tree->MouseMove(at.mX, at.mY);
        tree->MouseDown(at.mX, at.mY, 1);
        tree->MouseUp(at.mX, at.mY, 1);
        return true;
    }
    // The game started with "-nologo" on the fixture's files, showing the main menu.
    std::unique_ptr<TbApp> startAtTheMainMenu() {
        auto app = std::make_unique<TbApp>("-nologo", mWiring);
        app->Init();
        app->LoadingThreadCompleted();
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
        return app;
    }
};

} // namespace tbapp_test
