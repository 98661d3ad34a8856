// The sample workshop "Demo_B" of data/ played on the test host with the real scene interface,
// a base task list and the board's sublocation handler, on a headless game application over a
// copy of data/: the 15-bit generator seeded, the injectable clock stepped in 10 ms ticks, a
// script of mouse input (hover and the idle highlight, the two finds, a run of wrong clicks,
// the gear dragged off its area and onto it, both close-ups opened through their gates and
// closed), while the screen above the window plays the sample clip on the real video player.
// The engine's worker threads are waited for after every tick (at most 5 s each), so each
// frame shows the picture due for the layer's clock, as a frame of the game would once the
// threads have caught up. The presented frames at fixed ticks are the same on a second run in
// the process, two of them match reviewed pictures in tests/data/hidden_object
// (QUENDAL_UPDATE_REFERENCES writes them instead), and the sound record and the level's flags
// follow the script.

#include "tests/hidden_object/test_host.h"
#include "tests/render/reference_picture.h"

#include "base/mersenne_twister.h"
#include "boards/small_hint_shower.h"
#include "game/xml_document.h"
#include "hidden_object/faders.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/sublocation_handler.h"
#include "media/ambient_sounds.h"
#include "media/video_player.h"
#include "media/video_settings.h"
#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "scene/embedded_ispy.h"
#include "scene/highlight_effect.h"
#include "scene/highlight_registry.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_fader.h"
#include "scene/video_layer.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using hidden_object_test::TestHostBoard;
using Interface = ispy::Interface;

// What one play of the script leaves behind.
struct Playthrough {
    // The frame hash at each fixed tick, by the tick.
    std::map<int, std::uint64_t> hashes;
    // The key frames kept whole, by name.
    std::map<std::string, std::vector<std::uint32_t>> pictures;
    // Every line of the sound record, in order.
    std::vector<std::string> sounds;
};

std::uint64_t hashPixels(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint32_t pixel : pixels)
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (pixel >> shift) & 0xFFu;
            hash *= 1099511628211ull;
        }
    return hash;
}

class WholeScene : public board_test::BoardTest {
protected:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    void SetUp() override {
        BoardTest::SetUp();
        ispy::registerSceneKeys();
        mSavedCreators = ispy::getSublocationFaderCreators();
        ispy::registerSublocationFaders();
        // The folders of data/globals.xml, as the game's start-up stores them.
        Ambients::setAmbientFolders("environmentals/", "ambients/");
        // The highlight profiles, as the game's late data loads them.
        ispy::getHighlightRegistry().loadProfiles(XmlDocument("interface/highlights.xml").child("Profiles"));
        // Video layers play on the media layer's player, as the game's wiring sets it.
        movie::registerVideoPlayers();
        // The pause of data/cfg.xml's "Video" element, as the game's start-up sets it: without
        // it the decoder yields in a loop while the picture ring is full.
        movie::setVideoSettings(0, 0, 5);
    }
    void TearDown() override {
        movie::setVideoSettings(0, 0, 0);
        mApp->setCurrentWidget(nullptr);
        deleteQueued();
        host = nullptr;
        Ambients::setAmbientFolders("", "");
        ispy::deleteHighlightRegistry();
        ispy::setSublocationFaderCreators(mSavedCreators);
        ispy::setVideoPlayerCreator(nullptr);
        BoardTest::TearDown();
    }

    // The workshop on a new host, the app's current board: its ambient set and those of its
    // close-ups, the interface's configuration with short idle highlights, both generators
    // seeded.
    void startScene() {
        mApp->setCurrentWidget(nullptr);
        deleteQueued();
        platform::SRand(29);
        Kit::SeedRand(29);
        auto level = std::make_unique<ispy::Level>();
        XmlDocument meta;
        level->load("levels/demo_b.xml", meta, true);
        auto board = std::make_unique<TestHostBoard>(mApp.get(), &mHandler);
        board->Resize(0, 0, kScreenWidth, kScreenHeight);
        board->loadAmbients("demo_b");
        level->loadSublocationAmbients(*board->ambients(), "");
        XmlDocument config;
        ASSERT_TRUE(
            config.loadFromText(R"(<AutoHighlights idle_delay="1.5" play_delay="1"/>)", "config.xml"));
        board->setLevel(std::move(level), config, meta);
        // The message band with its font, so the frames show the texts.
        board->sceneInterface().getMessageShower()->load(element("<SmallHint/>", "SmallHint"));
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
        host->startGameplay();
        mTick = 0;
        (void)mApp->takeSounds();
    }

    Interface& ui() { return host->sceneInterface(); }
    ispy::Level& scene() { return *host->getLevel(); }
    ispy::ISpyTaskShower& tasks() { return *host->taskList(); }
    bool flag(const std::string& name) { return scene().getFlags().hasFlag(name); }
    ispy::Layer* layer(const std::string& name) { return scene().findLayer(name); }
    Vec2f centre(const std::string& name) { return layer(name)->getGraphic()->getAbsoluteCenter(); }
    bool listed(const std::string& task) {
        return tasks().findTask(task, nullptr) != tasks().getTasks().end();
    }
    std::string shownText() {
        ispy::SmallHintShower* shower = ui().getMessageShower();
        return shower != nullptr ? shower->getText() : std::string();
    }

    // One tick of 10 ms as the game runs it: the clock, the board's update and its fractional
    // update of one whole step.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            kit_test::AdvanceClock(10);
            host->Update();
            host->UpdateF(1.0f);
            ++mTick;
            waitForTheScreen();
        }
    }
    // The screen's engine has shown the picture due for its clock, or has ended.
    void waitForTheScreen() {
        auto* screen = dynamic_cast<ispy::VideoLayer*>(host->getLevel()->findLayer("screen"));
        auto* video =
            screen != nullptr ? dynamic_cast<movie::VideoLayerPlayer*>(screen->getPlayer()) : nullptr;
        if (video == nullptr) return;
        VideoPlayer& player = video->player();
        for (int i = 0; i < 5000 && !player.isFinished() && player.engine()->frontTime() < player.getTime();
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void seconds(float s) { tick(static_cast<int>(s * 100.0f + 0.5f)); }

    // The frame the application presents now (opaque), its hash kept under the tick.
    std::vector<std::uint32_t> present(Playthrough& run) {
        // Every frame starts on a black screen: the workshop's background leaves the screen's
        // last row as it was, and what an earlier frame left there must not reach this one.
        {
            Kit::Graphics g(mApp->mDDInterface->GetScreenImage());
            g.SetColor(Kit::Color(0, 0, 0));
            g.FillRect(0, 0, kScreenWidth, kScreenHeight);
        }
        mApp->mForceRedraw = true;
        mApp->DrawDirty();
        const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
        EXPECT_EQ(frame.width, kScreenWidth);
        EXPECT_EQ(frame.height, kScreenHeight);
        std::vector<std::uint32_t> pixels = frame.pixels;
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
        run.hashes[mTick] = hashPixels(pixels);
        return pixels;
    }

    void move(int x, int y) { host->MouseMove(x, y); }
    void click(int x, int y) {
        host->MouseMove(x, y);
        host->MouseDown(x, y, 1);
        host->MouseUp(x, y, 1);
    }
    // Press, drag in ten moves with a tick between them, release.
    void drag(int x0, int y0, int x1, int y1) {
        host->MouseMove(x0, y0);
        host->MouseDown(x0, y0, 1);
        tick();
        for (int i = 1; i <= 10; ++i) {
            host->MouseDrag(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
            tick();
        }
        host->MouseUp(x1, y1, 1);
    }

    // The whole script; the checks along the way.
    Playthrough play();

    ispy::BoardSublocationHandler mHandler;
    TestHostBoard* host = nullptr;
    int mTick = 0;

private:
    ispy::SublocationFaderCreators mSavedCreators;
};

Playthrough WholeScene::play() {
    Playthrough run;
    startScene();
    ispy::Object* clock = scene().findObject("clock");
    ispy::Object* gear = scene().findObject("gear");
    EXPECT_TRUE(clock != nullptr && gear != nullptr);
    if (clock == nullptr || gear == nullptr) return run;
    EXPECT_TRUE(flag("scene_started"));
    EXPECT_TRUE(flag("[horseshoe_activated]"));
    EXPECT_TRUE(flag("[hammer_activated]"));
    ispy::AutoHighlights* idle = ui().getAutoHighlights();
    EXPECT_NE(idle, nullptr);
    if (idle == nullptr) return run;
    EXPECT_EQ(idle->getCandidates(), std::vector<ispy::Object*>{clock});
    auto* screen = dynamic_cast<ispy::VideoLayer*>(layer("screen"));
    EXPECT_TRUE(screen != nullptr && dynamic_cast<movie::VideoLayerPlayer*>(screen->getPlayer()) != nullptr);
    tick(10);
    present(run);

    // Hover the clock: its glow and its hover text.
    move(404, 186);
    EXPECT_EQ(ui().getHoveredObject(), clock);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), clock->currentHighlight());
    EXPECT_EQ(shownText(), mApp->resolveText("DEMO_B_CLOCK_HOVER"));
    EXPECT_NE(shownText(), "DEMO_B_CLOCK_HOVER");
    tick(20);
    present(run);

    // Away from it the player idles: 1.5 s after the hover began the clock lights up on its
    // own.
    move(30, 450);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), nullptr);
    seconds(1.2f);
    EXPECT_EQ(idle->getCurrent(), nullptr);
    seconds(0.2f);
    EXPECT_EQ(idle->getCurrent(), clock);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), clock->currentHighlight());
    EXPECT_FALSE(ui().getHoverHighlight().isWithCursor());
    present(run);
    seconds(1.0f); // the play delay: dark again
    EXPECT_EQ(idle->getCurrent(), nullptr);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), nullptr);

    // The horseshoe leaves the wall for the task list and is reported once it gets there.
    click(548, 198);
    EXPECT_TRUE(flag("horseshoe_found"));
    EXPECT_EQ(ui().getFoundFlights().size(), 1u);
    EXPECT_FALSE(layer("horseshoe")->Visible);
    seconds(0.9f);
    EXPECT_TRUE(listed("horseshoe"));
    present(run);
    for (int i = 0; i < 500 && !ui().getFoundFlights().empty(); ++i)
        tick();
    EXPECT_TRUE(ui().getFoundFlights().empty());
    EXPECT_FALSE(listed("horseshoe"));
    EXPECT_TRUE(flag("[horseshoe_completed]"));
    EXPECT_FALSE(layer("horseshoe")->Visible);

    // The hammer flies to the task list's point; its count goes down when it gets there.
    click(685, 712);
    EXPECT_TRUE(flag("hammer_found"));
    EXPECT_FALSE(layer("hammer")->Visible);
    seconds(1.75f); // on its way, turning, its particles circling
    run.pictures["whole_scene_flight"] = present(run);
    seconds(0.05f);
    EXPECT_TRUE(listed("hammer"));
    EXPECT_FALSE(flag("[hammer_completed]"));

    // Three quick wrong clicks while it flies: one penalty mark, the run starts again.
    std::vector<int> runCounts;
    for (const auto& [x, y] : {std::pair{960, 400}, std::pair{30, 450}, std::pair{960, 400}}) {
        click(x, y);
        runCounts.push_back(ui().getWrongClicks());
        seconds(0.15f);
    }
    EXPECT_EQ(runCounts, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(ui().getPenaltyCount(), 1);
    EXPECT_EQ(ui().getPenaltyMarks().size(), 1u);
    // The hammer has arrived by now.
    EXPECT_TRUE(ui().getFoundFlights().empty());
    EXPECT_FALSE(listed("hammer"));
    EXPECT_TRUE(flag("[hammer_completed]"));
    EXPECT_NEAR(centre("hammer").x, 0.0f, 0.01f);
    EXPECT_NEAR(centre("hammer").y, 0.0f, 0.01f);
    present(run);
    seconds(2.0f);

    // The gear dropped beside the pegboard goes back to the floor; the ring over the peg
    // blinks only while it is dragged.
    const std::vector<std::string> layersBefore = [&] {
        std::vector<std::string> names;
        for (const auto& l : scene().getLayers())
            names.push_back(l->getName());
        return names;
    }();
    host->MouseMove(712, 648);
    host->MouseDown(712, 648, 1);
    tick();
    host->MouseDrag(700, 400);
    tick(30);
    EXPECT_TRUE(layer("gear_slot")->Visible);
    EXPECT_EQ(mApp->mCursors.back(), Interface::kCursorDragging);
    present(run);
    host->MouseDrag(500, 300);
    host->MouseUp(500, 300, 1);
    tick(2);
    EXPECT_EQ(ui().getDrag().object, nullptr);
    EXPECT_FALSE(layer("gear_slot")->Visible);
    EXPECT_NEAR(centre("gear").x, 712.0f, 0.01f);
    EXPECT_NEAR(centre("gear").y, 648.0f, 0.01f);
    EXPECT_FALSE(gear->drag->Completed);
    EXPECT_FALSE(flag("gear_fitted"));
    EXPECT_EQ(ui().getWrongClicks(), 0);

    // Onto the peg: it lands on the destination, in front of the pegboard, and the drop runs.
    drag(712, 648, 800, 110);
    tick(5);
    EXPECT_EQ(ui().getDrag().object, nullptr);
    EXPECT_TRUE(gear->drag->Completed);
    EXPECT_TRUE(flag("gear_fitted"));
    EXPECT_TRUE(layer("gear")->Visible);
    EXPECT_NEAR(centre("gear").x, 810.0f, 0.01f);
    EXPECT_NEAR(centre("gear").y, 120.0f, 0.01f);
    std::vector<std::string> layersAfter;
    for (const auto& l : scene().getLayers())
        layersAfter.push_back(l->getName());
    const auto pegboard = std::find(layersAfter.begin(), layersAfter.end(), "pegboard");
    EXPECT_TRUE(pegboard != layersAfter.end() && pegboard + 1 != layersAfter.end() &&
                *(pegboard + 1) == "gear");
    EXPECT_EQ(layersAfter.size(), layersBefore.size());
    EXPECT_EQ(ui().getWrongClicks(), 0);
    move(30, 450);
    tick(20);
    present(run);

    // The toolbox's close-up: through its gate, the workshop darkened behind it.
    auto* toolbox = dynamic_cast<ispy::EmbeddedISpy*>(scene().findSublocation("toolbox"));
    auto* window = dynamic_cast<ispy::EmbeddedISpy*>(scene().findSublocation("window"));
    EXPECT_TRUE(toolbox != nullptr && window != nullptr);
    if (toolbox == nullptr || window == nullptr) return run;
    ispy::Level* workshop = host->getLevel();
    click(175, 670);
    EXPECT_EQ(ui().getCurrentLevel(), toolbox);
    EXPECT_EQ(ui().currentSublocation(), "toolbox");
    // The flag is set where the interface looks now: in the close-up's level, whose flags the
    // workshop takes back when it closes.
    EXPECT_TRUE(toolbox->getFlags().hasFlag("[sublocation_toolbox]"));
    seconds(0.2f);
    present(run); // half way
    seconds(0.3f);
    EXPECT_TRUE(toolbox->isOpen());
    click(496, 382);
    EXPECT_TRUE(toolbox->getFlags().hasFlag("screws_seen"));
    tick(20);
    present(run);
    click(20, 20);
    EXPECT_EQ(ui().getWrongClicks(), 0);
    seconds(0.6f);
    EXPECT_FALSE(toolbox->isOpen());
    EXPECT_EQ(ui().getCurrentLevel(), workshop);
    EXPECT_EQ(ui().currentSublocation(), "");
    EXPECT_FALSE(workshop->getFlags().hasFlag("[sublocation_toolbox]"));
    EXPECT_TRUE(workshop->getFlags().hasFlag("screws_seen"));

    // The window's close-up grows out of the window over the blurred workshop.
    click(230, 260);
    EXPECT_EQ(ui().getCurrentLevel(), window);
    EXPECT_TRUE(window->getFlags().hasFlag("[sublocation_window]"));
    seconds(0.25f);
    present(run); // growing
    seconds(0.35f);
    EXPECT_TRUE(window->isOpen());
    tick(20);
    run.pictures["whole_scene_window"] = present(run);
    click(20, 20);
    seconds(0.7f);
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(ui().getCurrentLevel(), workshop);
    EXPECT_FALSE(workshop->getFlags().hasFlag("[sublocation_window]"));
    EXPECT_TRUE(workshop->getFlags().hasFlag("window_looked"));
    EXPECT_EQ(ui().getWrongClicks(), 0);
    EXPECT_EQ(ui().getPenaltyCount(), 1);
    tick(20);
    present(run);

    run.sounds = mApp->takeSounds();
    return run;
}

// The picture tests/data/hidden_object/<name>.png, or, with QUENDAL_UPDATE_REFERENCES, written.
void compareWithReference(const std::vector<std::uint32_t>& pixels, const std::string& name) {
    ASSERT_EQ(pixels.size(), 1024u * 768u);
    render_test::CompareWithReferenceFile(pixels.data(), 1024, 768, "hidden_object/" + name + ".png");
}

TEST_F(WholeScene, ScriptedPlayGivesTheSameFramesSoundsAndFlagsEveryRun) {
    // The reviewed pictures show the screen's clip.
    if (!std::filesystem::exists("movies/workshop.avi"))
        GTEST_SKIP() << "movies/workshop.avi not generated (Debian's ffmpeg program is missing)";
    const Playthrough first = play();
    ASSERT_FALSE(HasFatalFailure());
    const Playthrough second = play();
    ASSERT_GE(first.hashes.size(), 10u);
    EXPECT_EQ(first.hashes, second.hashes);
    // The frames differ where the script changed the scene.
    std::vector<std::uint64_t> distinct;
    for (const auto& [tickNumber, hash] : first.hashes)
        if (std::find(distinct.begin(), distinct.end(), hash) == distinct.end()) distinct.push_back(hash);
    EXPECT_GE(distinct.size(), first.hashes.size() - 1);
    for (const auto& [name, pixels] : first.pictures)
        compareWithReference(pixels, name);

    // The sounds of the script, in order; the ambient sets by the sounds they start.
    const std::map<std::string, std::string> ambientSet = {{"play ambients/wind", "[demo_b]"},
                                                           {"play ambients/tick", "[demo_b_toolbox]"},
                                                           {"play ambients/leaves", "[demo_b_window]"}};
    std::vector<std::string> story;
    for (const std::string& line : first.sounds) {
        if (const auto set = ambientSet.find(line); set != ambientSet.end()) {
            story.push_back(set->second);
            continue;
        }
        for (const char* id : {"object_found", "wrong_click", "gear_pickup", "gear_drop", "toolbox_open",
                               "toolbox_close", "window_open", "window_close"})
            if (line == std::string("play ") + id) story.push_back(id);
    }
    EXPECT_EQ(story, (std::vector<std::string>{"[demo_b]", "object_found", "object_found", "wrong_click",
                                               "wrong_click", "wrong_click", "gear_pickup", "gear_drop",
                                               "gear_pickup", "gear_drop", "toolbox_open", "[demo_b_toolbox]",
                                               "toolbox_close", "[demo_b]", "window_open", "[demo_b_window]",
                                               "window_close", "[demo_b]"}));
    EXPECT_EQ(first.sounds, second.sounds);
}

} // namespace
