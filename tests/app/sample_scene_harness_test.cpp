// The second sample scene "Demo_B" of data/ (the Extras' workshop) entered from the main menu
// on the game's hidden-object board and its scene interface, headless, once the guide's opening
// line has been clicked through, with the mouse moved and
// clicked through the window system's input queue: the object under the mouse gets its current
// highlight started and finished again when the mouse leaves it, the layer that wants the
// mouse (the bell push) gets the moves and presses over it, and the close-ups (the cabinet's,
// the toolbox's and the window's) open through their gates, take the scene interface's input
// and updates while open, and close on a press outside. The screen above the window plays its
// video in a loop on the game's clock, and a press on it pauses and resumes it. The workshop is
// played to its end: the gear dragged onto its peg, the box opened, the two finds made, continue
// and the guide's closing line. Run on the game's own start-up path, so the highlight profiles
// are the late data's.

#include "tests/app/scripted_run.h"

#include "effects/four_state_button.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_base_board.h"
#include "scene/embedded_ispy.h"
#include "scene/highlight_effect.h"
#include "scene/layer.h"
#include "scene/layer_button.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/rope_layer.h"
#include "scene/sublocation_base.h"
#include "scene/video_layer.h"

#include "effects/image_graphics.h"
#include "effects/rope.h"
#include "game/tb_app.h"
#include "media/video_player.h"
#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// On data/ as it is: its level list, texts, highlight profiles and the sample scenes. A move
// is followed by one update (hoverAt), as the highlights react in the update.
class SampleSceneHarness : public tbapp_test::GameRunTest {
protected:
    // The time of the picture the engine shows once it has caught up with the player's clock
    // (the first picture at or after it): the worker threads may lag behind the updates.
    static double shownTime(VideoPlayer& player) {
        waitForVideo(player);
        return player.engine()->frontTime();
    }
    // The workshop shown, the guide's opening line clicked through: its board.
    ISpyBaseBoard* enterTheWorkshop(TbApp& app) {
        app.goToLevel("Demo_B", 0);
        EXPECT_TRUE(stepUntilShown(app, "Demo_B"));
        EXPECT_TRUE(stepUntilJournalGone(app)); // the book closes over the shown scene
        auto* board = dynamic_cast<ISpyBaseBoard*>(app.getCurrentWidget());
        EXPECT_NE(board, nullptr);
        if (board == nullptr) return nullptr;
        (void)clickThroughDialog(app, [&] { return board->isGameplayStarted(); });
        EXPECT_TRUE(board->isGameplayStarted());
        return board;
    }
};

TEST_F(SampleSceneHarness, HighlightsButtonAndSublocationWorkOnTheGamesBoard) {
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    ISpyBaseBoard* board = enterTheWorkshop(app);
    ASSERT_NE(board, nullptr);
    ispy::Interface* ui = board->getInterface();
    ispy::Level& level = *board->getLevel();
    ASSERT_TRUE(level.getFlags().checkCondition("scene_started"));
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
            tbapp_test::stepGame(app, 0);
    };
    steps(1);

    // The bell push's label sits on it; the cabinet has none (it shows what it is); the rope
    // hangs between the posts' tops.
    EXPECT_EQ(level.findTextEffect("cabinet"), nullptr);
    ASSERT_NE(level.findTextEffect("bell_normal"), nullptr);
    auto* rope = dynamic_cast<ispy::RopeLayer*>(level.findLayer("rope"));
    ASSERT_NE(rope, nullptr);
    steps(20);
    const std::vector<Vec2f> bodies = rope->getRope()->bodyPositions();
    ASSERT_EQ(bodies.size(), 20u);
    const auto near = [](const Vec2f& a, float x, float y) { return std::hypot(a.x - x, a.y - y) < 5.0f; };
    // The posts (40 × 170) stand at 450, 290 and 640, 290; the ends sit 73 above their centres.
    EXPECT_TRUE(near(bodies.front(), 470, 302));
    EXPECT_TRUE(near(bodies.back(), 660, 302));

    // Hover: the vase's "glow" (a colorize without additive) tints it, leaving gives its
    // colour back; the cabinet's "outline" is additive and never changes the colour.
    ispy::Object* vase = level.findObject("vase");
    ASSERT_NE(vase, nullptr);
    ASSERT_TRUE(vase->hasHighlight());
    EXPECT_EQ(vase->currentHighlightType(), "glow");
    graphic::Graphic* vaseLook = level.findLayer("vase")->getGraphic();
    const Kit::Color own = vaseLook->mColor;
    hoverAt(app, 365, 560);
    ASSERT_EQ(ui->getHoveredObject(), vase);
    EXPECT_TRUE(vase->currentHighlight()->isActive());
    EXPECT_EQ(vaseLook->mColor, Kit::Color(0xFF, 0xE0, 0xA0, 0xFF));
    steps(5);
    hoverAt(app, 10, 10);
    EXPECT_EQ(ui->getHoveredObject(), nullptr);
    steps(60);
    EXPECT_FALSE(vase->currentHighlight()->isActive());
    EXPECT_EQ(vaseLook->mColor, own);
    ispy::Object* cabinet = level.findObject("cabinet");
    graphic::Graphic* cabinetLook = level.findLayer("cabinet")->getGraphic();
    const Kit::Color cabinetOwn = cabinetLook->mColor;
    hoverAt(app, 180, 450);
    ASSERT_EQ(ui->getHoveredObject(), cabinet);
    EXPECT_TRUE(cabinet->currentHighlight()->isActive());
    EXPECT_EQ(cabinetLook->mColor, cabinetOwn);
    hoverAt(app, 10, 10);

    // The bell push: the button layer takes the mouse and runs its object's click.
    auto* bell = dynamic_cast<ispy::LayerButton*>(level.findLayer("bell"));
    ASSERT_NE(bell, nullptr);
    hoverAt(app, 540, 675);
    EXPECT_EQ(bell->getShownLayer(), level.findLayer("bell_hover"));
    EXPECT_FALSE(level.getFlags().checkCondition("bell_rung"));
    click(app, 540, 675);
    EXPECT_TRUE(level.getFlags().checkCondition("bell_rung"));
    hoverAt(app, 10, 10);
    EXPECT_EQ(bell->getShownLayer(), level.findLayer("bell_normal"));

    // The cabinet's close-up opens through its gate; the coin inside was exported to the scene.
    auto* closeUp = dynamic_cast<ispy::EmbeddedISpy*>(level.findSublocation("cabinet"));
    ASSERT_NE(closeUp, nullptr);
    EXPECT_EQ(closeUp->getGate(), cabinet);
    EXPECT_NE(level.findObject("brass_coin"), nullptr);
    click(app, 180, 450);
    EXPECT_EQ(ui->getCurrentLevel(), closeUp);
    EXPECT_EQ(ui->currentSublocation(), "cabinet");
    steps(60);
    EXPECT_TRUE(closeUp->isOpen());
    EXPECT_EQ(ui->topSublocation(), closeUp);
    // The box (moved by the offset 212, 170 to 462, 396) sets its flag inside only.
    click(app, 462 + 45, 396 + 40);
    EXPECT_TRUE(closeUp->getFlags().checkCondition("box_opened"));
    EXPECT_FALSE(level.getFlags().checkCondition("box_opened"));
    // A press outside closes it; once the fade has ended the flag is the scene's too.
    click(app, 20, 20);
    steps(60);
    EXPECT_EQ(ui->topSublocation(), nullptr);
    EXPECT_FALSE(closeUp->isOpen());
    EXPECT_EQ(ui->getCurrentLevel(), &level);
    EXPECT_TRUE(level.getFlags().checkCondition("box_opened"));
    EXPECT_TRUE(level.getFlags().checkCondition("bell_rung"));

    // The toolbox's and the window's close-ups open through their gates the same way; what is
    // set inside reaches the scene once they have closed.
    struct CloseUp {
        const char* name;
        int gateX, gateY;     // a point of the gate
        int insideX, insideY; // a point to press inside, or -1
        const char* flag;
    };
    for (const CloseUp& c : {CloseUp{"toolbox", 175, 670, 496, 382, "screws_seen"},
                             CloseUp{"window", 230, 260, -1, -1, "window_looked"}}) {
        SCOPED_TRACE(c.name);
        auto* sublocation = dynamic_cast<ispy::EmbeddedISpy*>(level.findSublocation(c.name));
        ASSERT_NE(sublocation, nullptr);
        click(app, c.gateX, c.gateY);
        EXPECT_EQ(ui->getCurrentLevel(), sublocation);
        steps(60);
        EXPECT_TRUE(sublocation->isOpen());
        if (c.insideX >= 0) click(app, c.insideX, c.insideY);
        click(app, 20, 20);
        steps(60);
        EXPECT_FALSE(sublocation->isOpen());
        EXPECT_EQ(ui->getCurrentLevel(), &level);
        EXPECT_TRUE(level.getFlags().checkCondition(c.flag));
    }
}

// The workshop played to its end as a player does, through the input queue: the gear taken at
// its middle (its hole, where a hand grips it) and dragged onto the peg, the box in the
// cabinet opened (its lid comes up), the horseshoe and the hammer found; then the level ends,
// continue brings the guide's closing line and the game goes on to the main menu.
TEST_F(SampleSceneHarness, TheWorkshopIsPlayedToItsEnd) {
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    ISpyBaseBoard* board = enterTheWorkshop(app);
    ASSERT_NE(board, nullptr);
    ispy::Interface* ui = board->getInterface();
    ispy::Level& level = *board->getLevel();
    const ispy::Flags& flags = level.getFlags();

    // The gear (64 x 64 at 680, 616) from its middle, slowly, onto the peg's drop area.
    ispy::Layer* gear = level.findLayer("gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(level.objectAt(712, 648), level.findObject("gear"));
    drag(app, {712, 648}, {810, 120}, 12);
    EXPECT_TRUE(stepUntil(
        app, [&] { return flags.checkCondition("gear_fitted"); }, 300));
    EXPECT_NEAR(gear->getGraphic()->getAbsoluteCenter().x, 810.0f, 1.0f);

    // The cabinet's close-up: the box's press shows it opened; the flag reaches the workshop
    // once the close-up has closed.
    click(app, 180, 450);
    auto* closeUp = dynamic_cast<ispy::EmbeddedISpy*>(level.findSublocation("cabinet"));
    ASSERT_NE(closeUp, nullptr);
    ASSERT_TRUE(stepUntil(
        app, [&] { return closeUp->isOpen(); }, 200));
    seconds(app, 0.6f); // its fade-in
    ispy::Layer* shut = closeUp->findLayer("box");
    ispy::Layer* opened = closeUp->findLayer("box_open");
    ASSERT_NE(shut, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->Visible);
    EXPECT_TRUE(shut->Visible);
    click(app, 462 + 45, 396 + 40);
    ispy::Object* box = closeUp->findObject("box");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(stepUntil(
        app, [&] { return box->currentLayer() == opened && opened->Visible; }, 200));
    // A second press leaves it open.
    click(app, 462 + 45, 396 + 40);
    seconds(app, 0.4f);
    EXPECT_EQ(box->currentLayer(), opened);
    click(app, 20, 20);
    ASSERT_TRUE(stepUntil(
        app, [&] { return ui->getCurrentLevel() == &level && !closeUp->isOpen(); }, 200));
    EXPECT_TRUE(flags.checkCondition("box_opened"));
    EXPECT_FALSE(app.profiles->getActive()->isLevelCompleted("Demo_B"));

    // The two finds; then the level ends as soon as the workshop is at rest.
    // The horseshoe is taken by its open middle, where a player aims at it; found, it leaves
    // the wall for the task list.
    ispy::Object* horseshoe = level.findObject("horseshoe");
    ASSERT_NE(horseshoe, nullptr);
    EXPECT_EQ(level.objectAt(540 + 28, 170 + 26), horseshoe);
    click(app, 540 + 28, 170 + 26);
    EXPECT_TRUE(flags.checkCondition("horseshoe_found"));
    seconds(app, 1.6f);
    EXPECT_FALSE(horseshoe->currentLayer()->Visible);
    click(app, pointOn(level.findObject("hammer")));
    EXPECT_TRUE(flags.checkCondition("horseshoe_found & hammer_found"));
    // Every task done, the level ends: continue, the guide's closing line, the main menu.
    auto* game = dynamic_cast<C2ISpyBoard*>(board);
    ASSERT_NE(game, nullptr);
    FourStateButton* cont = continueShown(app, *game);
    ASSERT_NE(cont, nullptr);
    EXPECT_FALSE(app.profiles->getActive()->isLevelCompleted("Demo_B"));
    click(app, screenCentre(*cont));
    (void)clickThroughDialog(app, [&] { return app.currentLevelName != "Demo_B"; });
    EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted("Demo_B"));
    EXPECT_TRUE(stepUntilShown(app, "Main Menu"));
}

TEST_F(SampleSceneHarness, TheScreensVideoPlaysOnTheGameClockAndAPressPausesAndResumesIt) {
    if (!std::filesystem::exists("movies/workshop.avi"))
        GTEST_SKIP() << "movies/workshop.avi not generated (Debian's ffmpeg program is missing)";
    TbApp app("", mWiring);
    app.Init();
    app.LoadingThreadCompleted();
    ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
    // The scene, and its clock, runs once the guide's opening line is done.
    ISpyBaseBoard* board = enterTheWorkshop(app);
    ASSERT_NE(board, nullptr);
    ispy::Level& level = *board->getLevel();
    auto* screen = dynamic_cast<ispy::VideoLayer*>(level.findLayer("screen"));
    ASSERT_NE(screen, nullptr);
    // The level loader opened the clip through the wiring's player slot.
    auto* video = dynamic_cast<movie::VideoLayerPlayer*>(screen->getPlayer());
    ASSERT_NE(video, nullptr);
    VideoPlayer& player = video->player();
    EXPECT_EQ(player.getSize(), (std::pair<int, int>(320, 240)));
    // Drawn at half size: hit over (160, 8)–(320, 128) only.
    EXPECT_FLOAT_EQ(screen->getGraphic()->mXScale, 0.5f);
    EXPECT_FLOAT_EQ(screen->getGraphic()->mYScale, 0.5f);
    EXPECT_EQ(level.objectAt(165, 12), level.findObject("screen"));
    EXPECT_EQ(level.objectAt(315, 124), level.findObject("screen"));
    EXPECT_NE(level.objectAt(330, 12), level.findObject("screen"));

    // A second of play shows the pictures of that second, drawn at half size on the screen:
    // the test picture's many colours, where the placeholder showed the wall.
    secondsWithVideo(app, player, 1.0f);
    EXPECT_GE(player.getTime(), 1.0 - 1e-4); // a hundred float steps of 0.01
    EXPECT_LT(player.getTime(), 1.2);
    EXPECT_GE(shownTime(player), player.getTime());
    const platform::Frame& frame = drawFrame(app);
    auto* shown = dynamic_cast<graphic::SharedImageGraphic*>(screen->getGraphic());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->mImage.get(), static_cast<Kit::Image*>(player.getImageRef().get()));
    std::set<std::uint32_t> colours;
    for (int y = 12; y < 124; y += 4)
        for (int x = 164; x < 316; x += 4)
            colours.insert(frame.pixels[static_cast<std::size_t>(y) * frame.width + x] | 0xFF000000u);
    EXPECT_GE(colours.size(), 6u);

    // A press pauses it: the clock stops, so however long the game runs no newer picture comes.
    click(app, pointOn(level.findObject("screen")));
    EXPECT_TRUE(level.getFlags().checkCondition("screen_paused"));
    EXPECT_TRUE(screen->stopped);
    const double clock = player.getTime();
    const double paused = shownTime(player);
    secondsWithVideo(app, player, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(player.getTime(), clock);
    EXPECT_EQ(player.engine()->frontTime(), paused);
    EXPECT_FALSE(player.isFinished());

    // The next press plays it on from there.
    click(app, pointOn(level.findObject("screen")));
    EXPECT_FALSE(level.getFlags().checkCondition("screen_paused"));
    EXPECT_FALSE(screen->stopped);
    secondsWithVideo(app, player, 1.0f);
    EXPECT_NEAR(player.getTime(), clock + 1.0, 0.025);
    EXPECT_GE(shownTime(player), player.getTime());

    // The 4 s clip plays over and over: past its end it runs on from the start, so one press
    // always pauses what plays and the next one plays it on.
    const double before = player.getTime(); // about 2 s
    secondsWithVideo(app, player, 2.5f);
    EXPECT_FALSE(screen->stopped);
    EXPECT_LT(player.getTime(), before);
    click(app, pointOn(level.findObject("screen")));
    EXPECT_TRUE(screen->stopped);
    click(app, pointOn(level.findObject("screen")));
    EXPECT_FALSE(screen->stopped);
    const double resumed = player.getTime();
    secondsWithVideo(app, player, 0.5f);
    EXPECT_NEAR(player.getTime(), resumed + 0.5, 0.025);
}

} // namespace
