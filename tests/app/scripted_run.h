#pragma once

// The helpers of scripted runs of the whole game (a level, a mini-game or a menu played through
// the input queue, headless, on the stepped clock): clicks and mouse moves, bounded waits, the
// sounds played, points on objects and widgets, and the frame drawn now. One set, so every run
// clicks, waits and compares the same way.

#include "tests/app/story_players.h"
#include "tests/app/tb_app_fixture.h"
#include "tests/render/reference_picture.h"

#include "boards/base_board.h"
#include "boards/common_menu_widget.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/task_entries.h"
#include "hidden_object/task_shower.h"
#include "hidden_object/tb_interfaces.h"
#include "media/player_impl2.h"
#include "media/video_player.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/player_name_dialog.h"
#include "platform/audio_mixer.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"
#include "render/images/image_lib.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tbapp_test {

// The tests' own board's market (type "TestBoard", tests/app/test_board.h; its level file
// "levels/test_market.xml" with the tutorial file beside it): the level on which the runs of the board and
// level-change machinery play a simple board at the start of the story, where the story's first level is a
// hidden-object level.
inline const std::string kTestMarket = "Test Market";

// A level list with the story's first level, "(01)_Tollamberine_01_Fruits", swapped for the test
// market, which leads on to the harbour, the story's third level. The list is returned unchanged
// when it has no such line.
[[nodiscard]] inline std::string withTestMarketFirst(std::string levels) {
    const std::size_t at = levels.find(R"(<Level name="(01)_Tollamberine_01_Fruits")");
    if (at == std::string::npos) return levels;
    const std::size_t end = levels.find('\n', at);
    levels.replace(at, end == std::string::npos ? std::string::npos : end - at,
                   R"(<Level name="Test Market" type="TestBoard" xml_cfg_path="levels/test_market.xml" )"
                   R"(music="music/level_a.ogg" level_after="(02)_Tollamberine_02_Harbour"/>)");
    return levels;
}

// Runs on the small level list of TbAppTest; GameRunTest below runs on the game's own data.
// The frame kept as an opaque PNG file, for a look at what a player saw (the frame's alpha is
// not what the window shows).
inline void WriteOpaqueFrame(const platform::Frame& shown, const std::string& path) {
    ImageLib::Image frame(shown.width, shown.height);
    std::copy(shown.pixels.begin(), shown.pixels.begin() + static_cast<std::ptrdiff_t>(frame.mBits.size()),
              frame.mBits.begin());
    for (std::uint32_t& pixel : frame.mBits)
        pixel |= 0xFF000000u;
    static_cast<void>(ImageLib::WritePNGImage(path, frame));
}

class ScriptedRunTest : public TbAppTest {
protected:
    // A left click at a point of the client area through the input queue, then one update.
    void click(TbApp& app, int x, int y) {
        injectClick(app, x, y);
        stepGame(app, 0);
    }
    void click(TbApp& app, Kit::Point p) { click(app, p.mX, p.mY); }
    // The pointer moved to a point of the client area, delivered without an update.
    void moveTo(TbApp& app, int x, int y) {
        windows().InjectMouseMove(app.WindowSys().ClientToScreen(app.mMainWindow, {x, y}));
        pump(app);
    }
    // The pointer moved there, then one update (what a hover reacts to in the update).
    void hoverAt(TbApp& app, int x, int y) {
        moveTo(app, x, y);
        stepGame(app, 0);
    }
    // A drag with the left button through the input queue: the pointer moved to `from` and
    // pressed, moved to `to` in `steps` equal moves with one update after each, then released,
    // then one update. Puzzle runs read both points from the loaded puzzle, never fixed pixels.
    void drag(TbApp& app, Kit::Point from, Kit::Point to, int steps = 8) {
        moveTo(app, from.mX, from.mY);
        windows().InjectMouseButton(platform::MouseButton::Left, true);
        pump(app);
        stepGame(app, 0);
        for (int i = 1; i <= steps; ++i) {
            moveTo(app, from.mX + (to.mX - from.mX) * i / steps, from.mY + (to.mY - from.mY) * i / steps);
            stepGame(app, i);
        }
        windows().InjectMouseButton(platform::MouseButton::Left, false);
        pump(app);
        stepGame(app, 0);
    }
    // The cursor number the game last asked for (0 normal, 1 over something to take, 2
    // dragging, 14 grabbing).
    static int cursorNumber(TbApp& app) { return app.GetCursor(); }
    // Steps until `done`; whether it held. `bound` updates (10 ms each) are the game time the
    // wait should take; past them stepping goes on in real time up to the hang bound
    // (`stepGameUntil`), for what a thread does meanwhile on a loaded machine. A stretch of a
    // fixed count is `stepUpdates`, `seconds` or `stepUpdatesUnless`.
    static bool stepUntil(TbApp& app, const std::function<bool()>& done, int bound) {
        return stepGameUntil(app, done, bound);
    }
    // Steps until `done`, bounded only by the hang bound of real time (`stepGameUntilHang`).
    static bool waitUntil(TbApp& app, const std::function<bool()>& done) {
        return stepGameUntilHang(app, done);
    }
    // The topmost widget of a kind on the manager's top level, or null.
    template <class Box> static Box* topmost(TbApp& app) {
        Box* found = nullptr;
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (auto* box = dynamic_cast<Box*>(widget)) found = box;
        return found;
    }
    // Steps until the menu box has slid in (bounded).
    static bool slidIn(TbApp& app, CommonMenuWidget& box) {
        return stepUntil(
            app, [&] { return !box.isAppearing(); }, 200);
    }
    // Whether `done` holds within `count` updates: for what the game does alone in its own time
    // (no thread takes part), where how soon it comes is what the test checks.
    static bool holdsWithin(TbApp& app, const std::function<bool()>& done, int count) {
        stepUpdatesUnless(app, count, done);
        return done();
    }
    // `count` seconds of game time, in updates of 10 ms.
    static void seconds(TbApp& app, float count) {
        stepUpdates(app, static_cast<int>(count * 100.0f + 0.5f));
    }

    // A video on the game's clock is decoded by the engine's threads in real time while a test
    // steps the clock by hand. Waits until the engine shows the picture due at the clock (the
    // first at or after it), or, past the last picture, until it has finished once the clock
    // reaches the clip's end (a clip whose clock has not moved yet is not waited for), so the
    // clip ends at its time on the game's clock however slow the machine; only a hang reaches
    // the bound.
    static void waitForVideo(VideoPlayer& player) {
        movie::PlayerImpl2* engine = player.engine();
        if (engine == nullptr) return;
        const auto caughtUp = [&] {
            // Before its clock moves, the clip shows its first picture when the engine has one.
            if (player.getTime() <= 0.0) return true;
            if (player.isFinished() || engine->frontTime() >= player.getTime()) return true;
            return engine->decodingDone() && player.getTime() < engine->getDuration();
        };
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!caughtUp() && std::chrono::steady_clock::now() < hang)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Steps until `done` as `stepUntil` does, each update once the video `video()` names (if
    // any is playing) has caught up with the clock.
    static bool stepWithVideoUntil(TbApp& app, const std::function<VideoPlayer*()>& video,
                                   const std::function<bool()>& done, int bound) {
        return stepGameUntil(
            app,
            [&] {
                if (done()) return true;
                if (VideoPlayer* player = video()) waitForVideo(*player);
                return false;
            },
            bound);
    }
    // `count` seconds of game time with the video caught up before each update.
    static void secondsWithVideo(TbApp& app, VideoPlayer& player, float count) {
        const int updates = static_cast<int>(count * 100.0f + 0.5f);
        for (int i = 0; i < updates; ++i) {
            waitForVideo(player);
            stepGame(app, i);
        }
    }

    // The game log of the profiles folder (each line is flushed as it is written).
    static std::string gameLog(TbApp& app) { return readFile(app.profiles->getFolder() + "game.log"); }

    // The sound sink's plays since the last call, by file label.
    static std::vector<std::string> takePlays(TbApp& app) {
        std::vector<std::string> plays;
        auto* manager = dynamic_cast<Kit::DSoundManager*>(app.mSoundManager.get());
        if (manager == nullptr || manager->Mixer() == nullptr) return plays;
        for (const platform::AudioRecord& record : manager->Mixer()->Records())
            if (record.kind == platform::AudioRecord::Kind::VoicePlay) plays.push_back(record.name);
        manager->Mixer()->ClearRecords();
        return plays;
    }
    // Whether a play's label holds `sound`.
    static bool played(const std::vector<std::string>& plays, const std::string& sound) {
        for (const std::string& label : plays)
            if (label.find(sound) != std::string::npos) return true;
        return false;
    }

    // A point of the object that its level's hit test gives to it: the centre of its current
    // layer's bounds when that is opaque, else the nearest such point on squares around it.
    // Each square's inside was tried at the smaller ones, so only its edge is; waits ask this of
    // a hidden object at every update, and a loaded machine feels the cost.
    static std::optional<Kit::Point> findPointOn(ispy::Object* object) {
        ispy::Level* level = object->getLevel();
        const Kit::Rect r = object->currentLayer()->getBounds();
        const int cx = r.mX + r.mWidth / 2;
        const int cy = r.mY + r.mHeight / 2;
        for (int radius = 0; radius < std::max(r.mWidth, r.mHeight); radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2) {
                const bool edgeRow = dy == -radius || dy == radius;
                for (int dx = -radius; dx <= radius; dx += edgeRow ? 2 : 2 * radius)
                    if (level->objectAt(cx + dx, cy + dy) == object) return Kit::Point(cx + dx, cy + dy);
            }
        return std::nullopt;
    }
    // The same, a test failure when there is none.
    static Kit::Point pointOn(ispy::Object* object) {
        const std::optional<Kit::Point> point = findPointOn(object);
        if (!point) ADD_FAILURE() << "no point of " << object->getName();
        return point.value_or(Kit::Point(0, 0));
    }

    // The task-clicking player of a hidden-object level: a point on an object of a task the board's
    // panel lists, one that is there to be found now (in the scene shown, where that scene's hit
    // test gives it and no interface widget covers it), leaving out the objects in `clicked`, to
    // which it is added (a second click on an object whose find is still flying would be a wrong
    // click). None when no task has such an object.
    static std::optional<Kit::Point> nextTaskClick(TbApp& app, C2ISpyBoard& board,
                                                   std::set<const ispy::Object*>& clicked) {
        tb_ispy::TaskShower* panel = board.taskPanel();
        ispy::Interface* scene = board.getInterface();
        if (panel == nullptr || scene == nullptr) return std::nullopt;
        for (const ispy::ISpyTaskShower::TaskData* task : panel->getTasks())
            for (ispy::Object* object : task->objects) {
                ispy::Level* level = object != nullptr ? object->getLevel() : nullptr;
                if (level == nullptr || clicked.count(object) != 0 || level != scene->getCurrentLevel())
                    continue;
                if (const std::optional<Kit::Point> best =
                        story_run::freePointOn(app, board, scene, object)) {
                    clicked.insert(object);
                    return best;
                }
            }
        return std::nullopt;
    }

    // The centre of a task panel entry on screen (entries are placed in the panel's own
    // coordinates).
    static Kit::Point onEntry(const tb_ispy::TaskShower& panel, const tb_ispy::BaseTaskView* entry) {
        const Kit::Rect r = entry->getHitRect();
        return {panel.mX + r.mX + r.mWidth / 2, panel.mY + r.mY + r.mHeight / 2};
    }
    // The centre of a widget on screen, through its parents.
    static Kit::Point screenCentre(const Kit::Widget& w) {
        int x = w.mX + w.mWidth / 2;
        int y = w.mY + w.mHeight / 2;
        for (auto* parent = dynamic_cast<const Kit::Widget*>(w.mParent); parent != nullptr;
             parent = dynamic_cast<const Kit::Widget*>(parent->mParent)) {
            x += parent->mX;
            y += parent->mY;
        }
        return {x, y};
    }
    // A puzzle with no hint to show: the interface's hint button is not offered, and a press where
    // it would stand spends no hint and plays no hint sound.
    template <class Board> void expectNoHintOffered(TbApp& app, Board& board) {
        auto* hint = board.findButtonById(Board::kButtonHint);
        ASSERT_NE(hint, nullptr);
        EXPECT_FALSE(hint->mVisible);
        EXPECT_FALSE(hint->mActive);
        (void)takePlays(app);
        click(app, screenCentre(*hint));
        EXPECT_EQ(board.stats().get(BaseBoard::kStatHintsUsed), 0);
        const std::vector<std::string> plays = takePlays(app);
        EXPECT_EQ(std::count_if(
                      plays.begin(), plays.end(),
                      [](const std::string& p) { return p.find("use_hint_minigame") != std::string::npos; }),
                  0);
    }
    // The centre of a widget in its parent's coordinates (the screen's for a top-level one).
    static Kit::Point centreOf(const Kit::Widget& w) { return {w.mX + w.mWidth / 2, w.mY + w.mHeight / 2}; }
    // A point of the scene's play area that no object and no interface widget covers: the
    // first on a coarse grid over the scene's background layer.
    static Kit::Point emptySpot(TbApp& app, ispy::Level* level) {
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        if (board == nullptr) {
            ADD_FAILURE() << "no hidden-object board shown";
            return {0, 0};
        }
        const Kit::Rect r = level->getLayers().front()->getBounds();
        for (int y = r.mY + 40; y < r.mY + r.mHeight; y += 40)
            for (int x = r.mX + 40; x < r.mX + r.mWidth; x += 40) {
                int wx = 0;
                int wy = 0;
                if (level->objectAt(x, y) == nullptr && board->getInterface()->isInPlayArea(x, y) &&
                    app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) == board)
                    return {x, y};
            }
        ADD_FAILURE() << "no empty spot";
        return {0, 0};
    }

    // The frame drawn now (the whole screen, redrawn).
    static const platform::Frame& drawFrame(TbApp& app) {
        app.mForceRedraw = true;
        app.DrawDirty();
        return platform::GetHeadlessFrameSink().LastFrame();
    }
    // The frame drawn now against the reviewed picture tests/data/app/<name>.png.
    static void compareFrame(TbApp& app, const std::string& name) {
        const platform::Frame& frame = drawFrame(app);
        render_test::CompareWithReferenceFile(frame.pixels.data(), frame.width, frame.height,
                                              "app/" + name + ".png");
    }
    // The same with a video's rectangle blacked out in both: which of the clip's frames is shown
    // depends on the decoding thread's pace.
    static void compareFrameOutside(TbApp& app, const std::string& name, const Kit::Rect& video) {
        platform::Frame frame = drawFrame(app);
        for (int y = std::max(0, video.mY); y < std::min(frame.height, video.mY + video.mHeight); ++y)
            for (int x = std::max(0, video.mX); x < std::min(frame.width, video.mX + video.mWidth); ++x)
                frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                             static_cast<std::size_t>(x)] = 0xFF000000u;
        render_test::CompareWithReferenceFile(frame.pixels.data(), frame.width, frame.height,
                                              "app/" + name + ".png");
    }
};

// A scripted run on data/ as it is: its level list, texts and every level of the game.
class GameRunTest : public ScriptedRunTest {
protected:
    void SetUp() override {
        ScriptedRunTest::SetUp();
        useGameData();
    }

    // The game at the main menu, its window active.
    std::unique_ptr<TbApp> startActiveAtTheMainMenu() {
        auto app = startAtTheMainMenu();
        windows().InjectActivation(true);
        pump(*app);
        return app;
    }
    // `level` entered by name and shown, the journal over it closed. The next level on the chain
    // is not built ahead: its board's load would draw from the shared generators on the loading
    // thread while a run plays from its seeds.
    void enterLevelAlone(TbApp& app, const std::string& level) {
        app.nextLevelPreload = false;
        app.goToLevel(level, 0);
        EXPECT_TRUE(stepUntilShown(app, level));
        EXPECT_TRUE(stepUntilJournalGone(app));
    }

    // The main menu when it is the screen shown, else null.
    static C2MainMenu* menu(TbApp& app) { return dynamic_cast<C2MainMenu*>(app.getCurrentWidget()); }
    // The menu shown with its first group of buttons live.
    void untilButtonsReady(TbApp& app) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return menu(app) != nullptr && menu(app)->buttonsReady(); }, 300));
    }
    // The first start's question for the player's name, answered as a player does once it has
    // appeared: the name typed over the selected suggestion, then Enter.
    void answerPrompt(TbApp& app, const std::string& name) {
        untilButtonsReady(app);
        PlayerNameDialog* prompt = menu(app)->playerNameDialog();
        ASSERT_NE(prompt, nullptr);
        ASSERT_TRUE(stepUntil(
            app, [&] { return !prompt->isAppearing(); }, 300));
        windows().InjectText(name);
        pump(app);
        windows().InjectKeyPress(platform::VK_RETURN);
        pump(app);
        ASSERT_TRUE(stepUntil(
            app, [&] { return menu(app)->playerNameDialog() == nullptr; }, 500));
        app.DeleteQueuedWidgets();
    }

    // A mini-game's continue button once it has slid in (null, with a failure, when it never
    // does).
    FourStateButton* continueShown(TbApp& app, C2InterfaceElements& ui) {
        FourStateButton* cont = ui.continueButton();
        EXPECT_NE(cont, nullptr);
        if (cont == nullptr) return nullptr;
        const bool shown = stepUntil(
            app, [&] { return cont->mVisible && ui.animator().findSlide(cont) == nullptr; }, 300);
        EXPECT_TRUE(shown);
        return shown ? cont : nullptr;
    }
    // A click on it plays "level_win"; the chain goes on to the next level, whose load the
    // journal covers until it is closed, and `level` is completed.
    void continueToTheNextLevel(TbApp& app, FourStateButton* cont, const std::string& level) {
        ASSERT_NE(cont, nullptr);
        (void)takePlays(app);
        click(app, screenCentre(*cont));
        EXPECT_TRUE(played(takePlays(app), "level_win"));
        leaveForTheNextLevel(app, level);
    }
    // The chain goes on from `level` to the next level, whose load the journal covers until it is
    // closed, and `level` is completed; the guide's closing line, for a level that ends with one,
    // is clicked through on the way, as a player does.
    void leaveForTheNextLevel(TbApp& app, const std::string& level) {
        (void)clickThroughDialog(
            app,
            [&] {
                closeWaitingJournal(app);
                return app.currentLevelName != level;
            },
            3000);
        ASSERT_NE(app.currentLevelName, level);
        EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(level));
    }
};

} // namespace tbapp_test
