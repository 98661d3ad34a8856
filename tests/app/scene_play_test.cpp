// The sample scene of data/ played on the game's own start-up path, headless: the level
// "Demo_A" (the Extras' locked room) entered from the main menu is built by the factory as the
// game's hidden-object board, loaded once; after the guide's opening line, clicks injected
// through the window system's input queue run the scene's scripts from its "[start]" list on
// (the door, the lamp's fades and light group, its timer, the copied coin, the window's zoom),
// the key's find and the door's opening end its two tasks, the level's flags end as stored in
// tests/data/app/demo_a_flags.txt, and the level hands over once, through continue and the
// guide's closing line, to the level after it.

#include "tests/app/scripted_run.h"

#include "effects/four_state_button.h"
#include "game/finishable_board.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/zoom_action.h"

#include "effects/animated_image_graphic.h"

#include "game/xml_document.h"
#include "platform/frame_sink.h"
#include "platform/window_system.h"
#include "render/images/image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// On data/ as it is: its level list, texts and the sample scene.
class ScenePlay : public tbapp_test::GameRunTest {
protected:
    // The product log's lines of the level loader.
    static std::vector<std::string> sceneLines() {
        std::vector<std::string> lines;
        std::istringstream in(readFile("quendal.log"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("load levels/", 0) == 0) lines.push_back(line);
        return lines;
    }
};

TEST_F(ScenePlay, TheSampleSceneIsPlayedByClicksOnTheGamesBoardToItsEnd) {
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    app.goToLevel("Demo_A", 0);
    ASSERT_TRUE(stepUntilShown(app, "Demo_A"));
    ASSERT_TRUE(stepUntilJournalGone(app)); // the book closes over the shown scene
    auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->levelName(), "Demo_A");
    // "FinishLevel" reaches the board through the kept board.
    EXPECT_EQ(dynamic_cast<FinishableBoard*>(app.getKeptBoard()), static_cast<FinishableBoard*>(board));
    // The guide's opening line first; the scene starts after it.
    (void)clickThroughDialog(app, [&] { return board->isGameplayStarted(); });
    ASSERT_TRUE(board->isGameplayStarted());
    ispy::Level* level = board->getLevel();
    ASSERT_NE(level, nullptr);
    ispy::Interface* scene = board->getInterface();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getCurrentLevel(), level);
    EXPECT_EQ(level->getSceneInterface(), scene);
    // Loaded once.
    EXPECT_EQ(sceneLines(), (std::vector<std::string>{"load levels/demo_a.xml, levels/demo_a_meta.xml"}));
    // The layers with effectors or particles still running, by name (a failure shows which).
    const auto busyLayers = [&] {
        std::vector<std::string> busy;
        for (const auto& layer : level->getLayers())
            if (!layer->isIdle()) busy.push_back(layer->getName());
        return busy;
    };
    // Loaded and started: the nine layers of the layout file, the lamp's light group and
    // "[top]"; the four objects and "[top]"; the door's task record (the key's task is its
    // clicker's); the start list's flag.
    ASSERT_EQ(level->getLayers().size(), 11u);
    EXPECT_EQ(level->getObjects().size(), 5u);
    EXPECT_EQ(level->getTasks().size(), 1u);
    EXPECT_TRUE(level->getFlags().checkCondition("scene_started"));
    ispy::Layer* glow = level->findLayer("lamp_glow");
    ispy::Layer* pool = level->findLayer("lamp_pool");
    auto* light = dynamic_cast<ispy::LayerGroup*>(level->findLayer("lamp_light"));
    ASSERT_TRUE(glow && pool && light);
    EXPECT_EQ(light->getMembers(), (std::vector<ispy::Layer*>{glow, pool}));
    // The lamp is the generated strip, playing the flame's four frames of its five.
    auto* flame = dynamic_cast<graphic::AnimatedImageGraphic*>(level->findLayer("lamp")->getGraphic());
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->getAnimation().mFrames.size(), 5u);
    EXPECT_EQ(flame->getAnimation().mSequence, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(flame->isStopped());
    // The window's zoom loaded with its handler (its click spot and the two actions after it).
    ispy::Object* window = level->findObject("window");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->getClickActions().size(), 1u);
    auto* zoom = dynamic_cast<ispy::ZoomAction*>(window->getClickActions()[0]);
    ASSERT_NE(zoom, nullptr);
    EXPECT_NE(zoom->mHandler, nullptr);

    // The scene is drawn: the room's wall and the closed door in its casing, as their pictures
    // hold them.
    app.mForceRedraw = true;
    app.DrawDirty();
    const platform::Frame& shown = platform::GetHeadlessFrameSink().LastFrame();
    ASSERT_EQ(shown.width, 1024);
    const auto room = ImageLib::ReadPNG("levels/demo_a/room.png");
    const auto doorPicture = ImageLib::ReadPNG("levels/demo_a/door_closed.png");
    ASSERT_TRUE(room && doorPicture);
    // The display's blit may round a channel by a step.
    const auto near = [&](int x, int y, std::uint32_t want) {
        const std::uint32_t got = shown.pixels[static_cast<std::size_t>(y) * shown.width + x];
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)) >
                2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(500, 100, room->mBits[100 * 1024 + 500]));
    const int doorWidth = doorPicture->GetWidth();
    EXPECT_TRUE(near(600, 300, doorPicture->mBits[(300 - 216) * doorWidth + (600 - 540)]));
    EXPECT_FALSE(near(600, 300, room->mBits[300 * 1024 + 600]));

    const ispy::Flags& flags = level->getFlags();
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
            tbapp_test::stepGame(app, 0);
    };
    const auto layerIndex = [&](const std::string& name) {
        const auto& layers = level->getLayers();
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i]->getName() == name) return static_cast<int>(i);
        return -1;
    };

    // The lamp goes out: its light fades as one group, the animation stops on the put-out
    // frame, the cursor hides, and the first time its function copies the coin in and tucks
    // it under the lamp. The function's local parameter is gone after the call; its global
    // one and the clone's variable stay.
    click(app, 494, 595);
    EXPECT_TRUE(flags.checkCondition("lamp_out"));
    EXPECT_TRUE(flame->isStopped());
    EXPECT_EQ(flame->getAnimation().mSequence, (std::vector<int>{4}));
    EXPECT_TRUE(app.cursors->isLocked());
    EXPECT_TRUE(glow->Visible && pool->Visible);
    EXPECT_FALSE(busyLayers().empty());
    ispy::Object* coin = level->findObject("coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(layerIndex("coin") + 1, layerIndex("lamp"));
    EXPECT_EQ(flags.getVariable("dropped_coin"), "coin");
    EXPECT_EQ(flags.getVariable("coins_dropped"), "1");
    EXPECT_EQ(flags.Variables.count("coin_name"), 0u);
    // A second press while the lamp ignores presses changes nothing.
    click(app, 494, 595);
    EXPECT_TRUE(flags.checkCondition("lamp_out"));
    // Once the fade is over the members are hidden, and the timer has shown the cursor again.
    steps(70);
    EXPECT_FALSE(glow->Visible || pool->Visible);
    EXPECT_FALSE(app.cursors->isLocked());
    // Only the key may still be switching looks: its glint timer runs on its own phase.
    auto stillBusy = busyLayers();
    std::erase_if(stillBusy, [](const std::string& name) { return name == "key" || name == "key_glint"; });
    EXPECT_EQ(stillBusy, std::vector<std::string>{});

    // Lit again: the light fades back in and the flame plays; no second coin.
    click(app, 494, 595);
    EXPECT_FALSE(flags.checkCondition("lamp_out"));
    EXPECT_FALSE(flame->isStopped());
    EXPECT_EQ(flame->getAnimation().mSequence, (std::vector<int>{0, 1, 2, 3}));
    steps(70);
    EXPECT_TRUE(glow->Visible && pool->Visible);
    EXPECT_EQ(level->getObjects().size(), 6u);

    // The coin is picked up. The window zooms into the night sky and waits there for a press
    // on the star; then it zooms back and the star is remembered.
    click(app, pointOn(coin));
    EXPECT_TRUE(flags.checkCondition("coin_found"));
    click(app, 230, 200);
    EXPECT_NE(board->zoom(), nullptr);
    steps(150);
    EXPECT_NE(board->zoom(), nullptr);
    EXPECT_FALSE(flags.checkCondition("star_seen"));
    click(app, 510, 290);
    steps(100);
    EXPECT_EQ(board->zoom(), nullptr);
    EXPECT_TRUE(flags.checkCondition("star_seen"));

    // The wall, then the door without the key, the key (on its ring), the door again.
    ispy::Object* door = level->findObject("door");
    ispy::Object* key = level->findObject("key");
    ASSERT_TRUE(door != nullptr && key != nullptr);
    const Kit::Point onDoor = pointOn(door);
    click(app, 500, 100);
    click(app, onDoor);
    EXPECT_TRUE(flags.checkCondition("door_tried"));
    EXPECT_FALSE(flags.checkCondition("door_unlocked"));
    // The key's look alternates on its glint timer, whose phase depends on when the scene was
    // shown: a player who misses clicks again a moment later.
    for (int i = 0; i < 12 && !flags.checkCondition("has_key"); ++i) {
        click(app, pointOn(key));
        if (!flags.checkCondition("has_key")) steps(20);
    }
    EXPECT_TRUE(flags.checkCondition("has_key"));
    // The key's words are up for a while: the first click on the door closes them.
    for (int i = 0; i < 3 && !flags.checkCondition("door_unlocked"); ++i)
        click(app, onDoor);
    EXPECT_TRUE(flags.checkCondition("door_unlocked"));
    // The watcher opens the door in the flag pass of the next update, which is its task done.
    tbapp_test::stepGame(app, 0);
    EXPECT_TRUE(flags.checkCondition("door_open"));
    EXPECT_TRUE(flags.checkCondition("[open_door_completed]"));
    // The door's opening moves the journal half a chapter on.
    GameProfile* active = app.profiles ? app.profiles->getActive() : nullptr;
    ASSERT_NE(active, nullptr);
    EXPECT_FLOAT_EQ(active->journalValue, 0.5f);

    // Both tasks done, the scene is finished: its finish list runs at once, and the board hands
    // over only once nothing in the scene moves any more (the key's flight, the door's fade),
    // through continue.
    ASSERT_TRUE(stepUntil(
        app, [&] { return board->isFinished(); }, 300));
    EXPECT_TRUE(flags.checkCondition("scene_finished"));
    EXPECT_FALSE(board->hasHandedOver());
    FourStateButton* cont = continueShown(app, *board);
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(busyLayers(), std::vector<std::string>{});
    EXPECT_TRUE(scene->getFoundFlights().empty());
    EXPECT_TRUE(scene->canFinish());
    EXPECT_EQ(flags.describe(), readFile(std::string(TEST_DATA_DIR) + "/app/demo_a_flags.txt"));
    EXPECT_EQ(sceneLines(), (std::vector<std::string>{"load levels/demo_a.xml, levels/demo_a_meta.xml"}));
    EXPECT_FALSE(app.cursors->isLocked());
    click(app, screenCentre(*cont));
    EXPECT_TRUE(board->hasHandedOver());
    EXPECT_TRUE(board->isCompletionStarted());
    // A "FinishLevel" after the hand-over does nothing.
    board->tryFinishLevel();

    // The guide's closing line, then the level ends and its "level_after" is shown: the main
    // menu.
    const std::vector<std::string> closing =
        clickThroughDialog(app, [&] { return app.currentLevelName != "Demo_A"; });
    EXPECT_EQ(closing, std::vector<std::string>{app.resolveText("DEMO_A_DIALOG_END")});
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    const std::string log = readFile("quendal.log");
    EXPECT_NE(log.find("QD: level finished"), std::string::npos);
    EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted("Demo_A"));
}

} // namespace
