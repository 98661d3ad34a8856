// The sample scene of data/ played on the game's own start-up path, headless: the level
// "Demo_A" entered from the main menu is shown by the stand-in scene board, presses injected
// through the window system's input queue run the scene's click path, and the level's flags
// end as stored in tests/data/app/demo_a_flags.txt.

#include "tests/app/tb_app_fixture.h"

#include "app/stand_in_scene_board.h"
#include "game/tb_app.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/rect_layer.h"
#include "scene/scene_keys.h"

#include "game/xml_document.h"
#include "platform/frame_sink.h"
#include "platform/window_system.h"
#include "render/images/image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ScenePlay : public tbapp_test::TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/ as it is: its level list, texts and the sample scene.
        fs::copy(PROJECT_DATA_DIR, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // A left click at a point of the window's client area, through the input queue, then one
    // update of the game.
    void click(TbApp& app, int x, int y) {
        windows().InjectClick(app.WindowSys().ClientToScreen(app.mMainWindow, {x, y}));
        app.WindowSys().PumpMessages();
        while (app.DispatchQueuedMessage()) {
        }
        tbapp_test::stepGame(app, 0);
    }

    // The product log's lines of the scene interface.
    static std::vector<std::string> sceneLines() {
        std::vector<std::string> lines;
        std::istringstream in(readFile("quendal.log"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("scene: ", 0) == 0 || line.rfind("load levels/", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(ScenePlay, TheSampleSceneIsPlayedByPressesOnTheStandInBoard) {
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.goToLevel("Demo_A", 0);
    ASSERT_TRUE(stepUntilShown(app, "Demo_A"));
    auto* board = dynamic_cast<quendal::StandInSceneBoard*>(app.getCurrentWidget());
    ASSERT_NE(board, nullptr);
    tbapp_test::stepGame(app, 0);
    ispy::Level* level = board->getLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(board->sceneInterface().getCurrentLevel(), level);
    // Loaded and started: the four layers of the layout file under "[top]", the two objects
    // and "[top]", the two tasks, and the start list's flag.
    ASSERT_EQ(level->getLayers().size(), 6u);
    EXPECT_EQ(level->getObjects().size(), 3u);
    EXPECT_EQ(level->getTasks().size(), 2u);
    EXPECT_TRUE(level->getFlags().checkCondition("scene_started"));

    // The scene is drawn: the room's wall and the closed door, as their pictures hold them.
    app.mForceRedraw = true;
    app.DrawDirty();
    const platform::Frame& shown = platform::GetHeadlessFrameSink().LastFrame();
    ASSERT_EQ(shown.width, 1024);
    const auto room = ImageLib::ReadPNG("levels/demo_a/room.png");
    const auto door = ImageLib::ReadPNG("levels/demo_a/door_closed.png");
    ASSERT_TRUE(room && door);
    // The display's blit may round a channel by a step.
    const auto near = [&](int x, int y, std::uint32_t want) {
        const std::uint32_t got = shown.pixels[static_cast<std::size_t>(y) * shown.width + x];
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(500, 100, room->mBits[100 * 1024 + 500]));
    EXPECT_TRUE(near(760, 300, door->mBits[(300 - 230) * 200 + (760 - 700)]));
    EXPECT_FALSE(near(760, 300, room->mBits[300 * 1024 + 760]));

    // The wall, then the door without the key, the key (on its ring), the door again.
    click(app, 500, 100);
    click(app, 800, 400);
    EXPECT_FALSE(level->getFlags().checkCondition("door_unlocked"));
    click(app, 250, 660);
    EXPECT_TRUE(level->getFlags().checkCondition("has_key"));
    click(app, 800, 400);
    // The watcher opens the door in the flag pass of the next update.
    tbapp_test::stepGame(app, 0);
    EXPECT_TRUE(level->getFlags().checkCondition("door_open"));

    EXPECT_EQ(level->getFlags().describe(), readFile(std::string(TEST_DATA_DIR) + "/app/demo_a_flags.txt"));
    EXPECT_EQ(sceneLines(), (std::vector<std::string>{"load levels/demo_a.xml, levels/demo_a_meta.xml",
                                                      "scene: message door DEMO_A_DOOR_LOCKED",
                                                      "scene: message key DEMO_A_KEY_TAKEN",
                                                      "scene: message door DEMO_A_DOOR_OPENS"}));
}

// The stand-in's press in short: only a clickable object under the point that is not cooling
// down runs its click actions, and then its click message is shown.
TEST(StandInScenePress, OnlyAClickableObjectNotCoolingDownRunsItsClick) {
    ispy::registerSceneKeys();
    XmlDocument box;
    ASSERT_TRUE(box.loadFromText(R"(<Object name="box">
  <Click><Action name="changeflag" set="clicked"/></Click>
  <Messages><Click message="BOX"/></Messages>
</Object>)", "box.xml"));
    struct Case {
        const char* name;
        int x;
        std::function<void(ispy::Object&)> prepare;
        bool runs;
        const char* message;
    };
    const Case cases[] = {
        {"beside the box", 20, [](ispy::Object&) {}, false, ""},
        {"disabled", 5, [](ispy::Object& o) { o.Enabled = false; }, false, ""},
        {"inactive", 5, [](ispy::Object& o) { o.Active = false; }, false, ""},
        {"cooling down", 5, [](ispy::Object& o) { o.setCoolDown(2.0f); }, false, ""},
        {"clicked", 5, [](ispy::Object&) {}, true, "BOX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ispy::Level level;
        quendal::StandInSceneInterface scene;
        level.setSceneInterface(&scene);
        scene.setCurrentLevel(&level);
        auto layer = std::make_unique<ispy::RectLayer>("box");
        layer->mRect = Kit::Rect(0, 0, 10, 10);
        level.addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>();
        object->load(&level, box.child("Object"));
        ispy::Object* added = level.addObject(std::move(object));
        c.prepare(*added);

        EXPECT_EQ(scene.press(c.x, 5), c.runs);
        EXPECT_EQ(level.getFlags().hasFlag("clicked"), c.runs);
        EXPECT_EQ(scene.lastMessage(), c.message);
    }
}

} // namespace
