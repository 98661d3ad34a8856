// The photo robot on small fixture scenes written by the tests: a projector button with four
// looks, two parts of three 40 × 40 slides (the second slide of part 0 and the third of part 1
// are right), stocks (part 0's with a shadow), remote images, hint layers, four remote buttons,
// a slot area, and slide, projector and face-found effects that fade "prev", "next" and a
// screen layer. The photo robot's interface of data/ gives the "ShowObject" hint button.

#include "minigames/puzzles/photorobot/photo_robot_board.h"

#include "boards/board_app.h"
#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_message_shower.h"
#include "effects/effectors.h"
#include "platform/crt_random.h"
#include "scene/flags.h"
#include "scene/game_interface_hooks.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GamePhotoRobot::C2PhotoRobotBoard;
using GamePhotoRobot::PhotoRobotPart;

const std::string kInterface = "./interface/iface_xmls/iface_photorobot.xml";

// Every request the board hands to the message shower.
class RecordingShower : public tb::TbMessageShower {
public:
    void showRequest(const SmallHintRequest& request) override { requests.push_back(request); }
    std::vector<SmallHintRequest> requests;
};

struct Scene {
    bool projector = true;
    // Replaces the parts' elements when set.
    std::string parts;
    std::string slideEffects =
        R"(<Effect name="alpha" target_layer="next" src="0" dst="255" start="0" end="0.2"/>)"
        R"(<Effect name="alpha" target_layer="prev" src="255" dst="0" start="0" end="0.2"/>)";
    std::string slideDrop = R"(<SlideDrop x="280" y="280" w="100" h="120"/>)";
};

class PhotoRobotTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        platform::SRand(11);
        ispy::registerSceneKeys();
    }

    static void image(const std::string& name, std::uint32_t colour) {
        interface_test::writePng("robot/" + name + ".png", 40, 40,
                                 std::vector<std::uint32_t>(40 * 40, colour));
    }

    static std::string layer(const std::string& name, int x, int y, const std::string& extra = "") {
        return "<Layer name=\"" + name + "\" path=\"robot/" + name + ".png\" x=\"" + std::to_string(x) +
               "\" y=\"" + std::to_string(y) + "\" " + extra + "/>\n";
    }

    static std::string defaultParts() {
        return R"(<Part stock="stock0" rcImage="rc0" hintLayer="hint0">
                    <Slide layer="p0s0"/><Slide layer="p0s1" correct="1"/><Slide layer="p0s2"/></Part>
                  <Part stock="stock1" rcImage="rc1" hintLayer="hint1">
                    <Slide layer="p1s0"/><Slide layer="p1s1"/><Slide layer="p1s2" correct="1"/></Part>)";
    }

    std::unique_ptr<C2PhotoRobotBoard> makeBoard(const Scene& scene = Scene()) {
        std::ostringstream layout;
        layout << layer("screen", 280, 280, "alpha=\"0\"");
        for (const char* look : {"proj", "proj_hover", "proj_pressed", "proj_off"}) {
            image(look, 0xFF808080u);
            layout << layer(look, 500, 100);
        }
        image("screen", 0xFF202020u);
        for (int p = 0; p < 2; ++p) {
            for (int s = 0; s < 3; ++s) {
                const std::string name = "p" + std::to_string(p) + "s" + std::to_string(s);
                image(name, 0xFF000000u | static_cast<std::uint32_t>(0x304050 * (3 * p + s + 1)));
                layout << layer(name, 300, 300 + 40 * p, "alpha=\"0\"");
            }
            const std::string n = std::to_string(p);
            for (const char* kind : {"stock", "stock_shadow", "rc", "hint"})
                image(std::string(kind) == "stock_shadow" ? "stock" + n + "_shadow" : kind + n, 0xFFC0A080u);
            if (p == 0) layout << layer("stock0_shadow", 104, 504);
            layout << layer("stock" + n, 100 + 100 * p, 500) << layer("rc" + n, 700, 500 + 50 * p)
                   << layer("hint" + n, 400, 300 + 40 * p, "visible=\"0\"");
        }
        for (int b = 201; b <= 204; ++b) {
            image("b" + std::to_string(b), 0xFF406080u);
            layout << layer("b" + std::to_string(b), 800 + 50 * ((b - 201) % 2), 500 + 50 * ((b - 201) / 2));
        }
        layout << "<PhotoRobot dx=\"10\">\n" << scene.slideDrop << "\n";
        if (scene.projector)
            layout
                << R"(<Button id="200" layer="proj" hover="proj_hover" pressed="proj_pressed" disabled="proj_off"/>)";
        layout << R"(<RemoteControl clrActiveImage="FFFFFFFF" clrInactiveImg="60606080">)";
        for (int b = 201; b <= 204; ++b)
            layout << "<Button id=\"" << b << "\" layer=\"b" << b << "\"/>";
        layout
            << "</RemoteControl>\n"
            << (scene.parts.empty() ? defaultParts() : scene.parts) << "\n<SlideEffects>"
            << scene.slideEffects << "</SlideEffects>\n"
            << R"(<ProjectorButtonEffects><Effect name="alpha" target_layer="screen" src="0" dst="255" start="0" end="0.3"/></ProjectorButtonEffects>)"
            << R"(<FaceFoundEffects><Effect name="alpha" target_layer="screen" src="255" dst="128" start="0" end="0.5"/></FaceFoundEffects>)"
            << "\n</PhotoRobot>\n";
        writeFile("robot.xml", layout.str());
        writeFile("robot_meta.xml", "");
        auto board = std::make_unique<C2PhotoRobotBoard>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("robot.xml", kInterface, "minigame");
        (void)mApp->takeSounds();
        return board;
    }

    std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const std::string& call : mApp->takeSounds())
            if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
        return out;
    }
    static void frames(C2PhotoRobotBoard& board, int count) {
        for (int i = 0; i < count; ++i) {
            board.updateBoard(0.01f);
            board.Update();
        }
    }
    static const PhotoRobotPart& part(const C2PhotoRobotBoard& board, std::size_t i) {
        return *board.parts().at(i);
    }
    static Vec2f centreOf(ispy::Layer* layer) { return layer->getGraphic()->getAbsoluteCenter(); }
    // A press and release on the scene button's layer, as the window system gives them.
    static void pressButton(C2PhotoRobotBoard& board, int id) {
        const ISpyButton* button = board.findButton(id);
        ASSERT_NE(button, nullptr);
        const Vec2f at = centreOf(button->shownLayer());
        board.MouseMove(static_cast<int>(at.x), static_cast<int>(at.y));
        board.MouseDown(static_cast<int>(at.x), static_cast<int>(at.y), 1);
        board.MouseUp(static_cast<int>(at.x), static_cast<int>(at.y), 1);
    }
    // Takes the part's stock at its centre and lets go at (x, y).
    static void drop(C2PhotoRobotBoard& board, std::size_t index, int x, int y) {
        const Vec2f from = centreOf(part(board, index).stock);
        board.MouseDown(static_cast<int>(from.x), static_cast<int>(from.y), 1);
        board.MouseDrag(x, y);
        board.MouseUp(x, y, 1);
    }
    static void insert(C2PhotoRobotBoard& board, std::size_t index) { drop(board, index, 330, 330); }
    // Presses a remote button and lets its slide effects end.
    void turn(C2PhotoRobotBoard& board, int id) {
        board.ButtonPress(id);
        frames(board, 25);
    }
};

TEST_F(PhotoRobotTest, LoadingReadsThePartsAndTheRemoteControl) {
    auto board = makeBoard();
    ASSERT_EQ(board->parts().size(), 2u);
    EXPECT_EQ(part(*board, 0).correct, 1);
    EXPECT_EQ(part(*board, 1).correct, 2);
    for (std::size_t p = 0; p < 2; ++p) {
        const PhotoRobotPart& robot = part(*board, p);
        EXPECT_EQ(robot.current, -1);
        ASSERT_EQ(robot.slides.size(), 3u);
        // "dx" moves every slide.
        EXPECT_FLOAT_EQ(robot.slides[0]->getGraphic()->mLeftTop.x, 310.0f);
        EXPECT_FLOAT_EQ(robot.stockPosition.x, 100.0f + 100.0f * static_cast<float>(p));
        EXPECT_EQ(robot.remoteImage->getGraphic()->mColor, Kit::Color(255, 255, 255, 0));
        EXPECT_FALSE(robot.hintLayer->Visible);
    }
    EXPECT_NE(part(*board, 0).stockShadow, nullptr);
    EXPECT_EQ(part(*board, 1).stockShadow, nullptr);
    ASSERT_EQ(board->remoteButtons().size(), 4u);
    for (const ISpyButton* button : board->remoteButtons())
        EXPECT_TRUE(button->isDisabled());
    EXPECT_EQ(board->inactiveColour(), Kit::Color(0x60, 0x60, 0x60, 0x80));
    EXPECT_EQ(board->slideDropArea(), Kit::Rect(280, 280, 100, 120));
    EXPECT_EQ(board->slideEffects().size(), 2u);
    EXPECT_EQ(board->getLevel(), board->scene());
    // "prev" and "next" stand for the placeholder while no slide changes; "[start]" is not run.
    EXPECT_EQ(board->scene()->findLayer("prev"), &board->placeholderLayer());
    EXPECT_EQ(board->scene()->findLayer("next"), &board->placeholderLayer());
    EXPECT_EQ(board->scene()->findLayer("Next"), nullptr);
    EXPECT_TRUE(board->scene()->getFlags().checkCondition("ispybtn_200"));
    EXPECT_FALSE(board->isProjectorOn());
}

TEST_F(PhotoRobotTest, AStockDroppedWithTheProjectorOffGoesBack) {
    auto board = makeBoard();
    const PhotoRobotPart& robot = part(*board, 0);
    graphic::Graphic* stock = robot.stock->getGraphic();
    graphic::Graphic* shadow = robot.stockShadow->getGraphic();
    // Far from its place (in the slot, but the projector is off): it glides back. While it is
    // carried its shadow fades out; it comes back at the end of the glide.
    const Vec2f from = centreOf(robot.stock);
    board->MouseDown(static_cast<int>(from.x), static_cast<int>(from.y), 1);
    EXPECT_TRUE(board->isDragging());
    EXPECT_EQ(mApp->mCursors.back(), 2);
    frames(*board, 15);
    EXPECT_EQ(shadow->mColor.mAlpha, 0);
    board->MouseDrag(330, 330);
    board->MouseUp(330, 330, 1);
    EXPECT_FALSE(board->isDragging());
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(mApp->mCursors.back(), 0);
    ASSERT_EQ(stock->mEffectors.size(), 1u);
    EXPECT_NE(dynamic_cast<graphic::MoveEffector*>(stock->mEffectors.front().get()), nullptr);
    frames(*board, 15);
    EXPECT_EQ(shadow->mColor.mAlpha, 0);
    frames(*board, 15);
    EXPECT_EQ(shadow->mColor.mAlpha, 255);
    EXPECT_FLOAT_EQ(stock->mLeftTop.x, 100.0f);
    EXPECT_FLOAT_EQ(stock->mLeftTop.y, 500.0f);
    // A few pixels away: it jumps home, no glide.
    drop(*board, 0, 125, 125 + 400);
    EXPECT_TRUE(stock->mEffectors.empty());
    EXPECT_FLOAT_EQ(stock->mLeftTop.x, 100.0f);
    EXPECT_EQ(robot.current, -1);
    EXPECT_TRUE(board->remoteButtons()[0]->isDisabled());
}

TEST_F(PhotoRobotTest, InsertedPartsTurnWithWrapAroundAndShowTheirHintWhenRight) {
    auto board = makeBoard();
    pressButton(*board, 200);
    EXPECT_TRUE(board->isProjectorOn());
    EXPECT_TRUE(board->findButton(200)->isDisabled());
    EXPECT_FALSE(board->scene()->getFlags().checkCondition("ispybtn_200"));
    EXPECT_FALSE(board->projectorEffects().front()->isFinished());
    (void)played();
    // A turn before insertion does nothing: the part's buttons are disabled.
    pressButton(*board, 202);
    EXPECT_EQ(part(*board, 0).current, -1);

    insert(*board, 0);
    EXPECT_EQ(played(), std::vector<std::string>{"slide_inserted"});
    EXPECT_FALSE(board->remoteButtons()[0]->isDisabled());
    EXPECT_FALSE(board->remoteButtons()[1]->isDisabled());
    EXPECT_TRUE(board->remoteButtons()[2]->isDisabled());
    EXPECT_FALSE(part(*board, 0).stock->Visible);
    EXPECT_FALSE(board->areAllInserted());
    frames(*board, 25);
    EXPECT_EQ(part(*board, 0).remoteImage->getGraphic()->mColor.mAlpha, 255);

    // The first forward turn shows the first slide: right is the second, so no hint yet.
    board->ButtonPress(202);
    EXPECT_EQ(played(), std::vector<std::string>{"slide_turn"});
    EXPECT_EQ(part(*board, 0).current, 0);
    EXPECT_EQ(board->scene()->findLayer("next"), part(*board, 0).slides[0]);
    EXPECT_EQ(board->scene()->findLayer("prev"), &board->placeholderLayer());
    EXPECT_TRUE(board->areSlideEffectsRunning());
    frames(*board, 25);
    EXPECT_FALSE(board->areSlideEffectsRunning());
    EXPECT_EQ(part(*board, 0).slides[0]->getGraphic()->mColor.mAlpha, 255);
    EXPECT_FALSE(part(*board, 0).hintLayer->Visible);
    // Forward again: slide 1 comes in, slide 0 goes out; the part is right and its hint fades in.
    board->ButtonPress(202);
    EXPECT_EQ(board->scene()->findLayer("prev"), part(*board, 0).slides[0]);
    EXPECT_EQ(board->scene()->findLayer("next"), part(*board, 0).slides[1]);
    frames(*board, 25);
    EXPECT_EQ(part(*board, 0).slides[0]->getGraphic()->mColor.mAlpha, 0);
    EXPECT_TRUE(part(*board, 0).hintLayer->Visible);
    // Back, then back again wraps to the last slide.
    turn(*board, 201);
    turn(*board, 201);
    EXPECT_EQ(part(*board, 0).current, 2);
    // A turn while the effects of the last one still run completes them first.
    board->ButtonPress(202);
    board->ButtonPress(202);
    EXPECT_EQ(part(*board, 0).current, 1);
    EXPECT_EQ(board->scene()->findLayer("prev"), part(*board, 0).slides[0]);
    EXPECT_EQ(part(*board, 0).slides[2]->getGraphic()->mColor.mAlpha, 0);

    // The second part's first backward turn shows its last slide, which is right; both right:
    // the face is found.
    insert(*board, 1);
    EXPECT_TRUE(board->areAllInserted());
    (void)played();
    board->ButtonPress(203);
    EXPECT_EQ(part(*board, 1).current, 2);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStatePlaying);
    frames(*board, 25);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStateFound);
    EXPECT_EQ(played(), (std::vector<std::string>{"slide_turn", "puzzle_win"}));
    for (const ISpyButton* button : board->remoteButtons())
        EXPECT_TRUE(button->isDisabled());
    EXPECT_EQ(part(*board, 1).remoteImage->getGraphic()->mColor, board->inactiveColour());
    // Nothing turns now.
    board->ButtonPress(204);
    EXPECT_EQ(part(*board, 1).current, 2);
    EXPECT_FALSE(board->wasSkipped());
    frames(*board, 60);
    EXPECT_TRUE(board->wasSkipped());
}

TEST_F(PhotoRobotTest, APartWhoseFirstSlideIsRightIsNotRightBeforeItsFirstTurn) {
    Scene scene;
    scene.parts =
        R"(<Part stock="stock0" rcImage="rc0" hintLayer="hint0"><Slide layer="p0s0" correct="1"/><Slide layer="p0s1"/></Part>)";
    auto board = makeBoard(scene);
    frames(*board, 5);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStatePlaying);
    EXPECT_FALSE(part(*board, 0).showsCorrect());
    board->turnProjectorOn();
    insert(*board, 0);
    turn(*board, 202);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStateFound);
}

TEST_F(PhotoRobotTest, TheHintAnswersByHowFarThePlayerGot) {
    auto board = makeBoard();
    RecordingShower shower;
    ispy::SmallHintShower* own = board->mShower;
    board->mShower = &shower;
    (void)played();
    // Projector off: at the projector button's centre.
    board->useHint("ShowObject");
    ASSERT_EQ(shower.requests.size(), 1u);
    EXPECT_EQ(shower.requests[0].text, boards::textFor("HINT_PHOTOROBOT_TURN_PROJECTOR_ON"));
    EXPECT_EQ(shower.requests[0].flags, SmallHintRequest::kPosition | SmallHintRequest::kTime);
    EXPECT_FLOAT_EQ(shower.requests[0].time, 4.0f);
    EXPECT_EQ(shower.requests[0].x, 520);
    EXPECT_EQ(shower.requests[0].y, 120);
    EXPECT_EQ(played(), std::vector<std::string>{"hint_minigame"});
    // On, one part inserted: insert them all, at (380, 550).
    board->turnProjectorOn();
    insert(*board, 0);
    board->useHint("ShowObject");
    ASSERT_EQ(shower.requests.size(), 2u);
    EXPECT_EQ(shower.requests[1].text, boards::textFor("HINT_PHOTOROBOT_INSERT_ALL_SLIDES"));
    EXPECT_EQ(shower.requests[1].x, 380);
    EXPECT_EQ(shower.requests[1].y, 550);
    // All inserted: one wrong part is set right and its buttons go grey; then the other.
    insert(*board, 1);
    (void)played();
    board->useHint("ShowObject");
    EXPECT_EQ(shower.requests.size(), 2u);
    const std::size_t first = part(*board, 0).showsCorrect() ? 0 : 1;
    EXPECT_TRUE(part(*board, first).showsCorrect());
    EXPECT_FALSE(part(*board, 1 - first).showsCorrect());
    EXPECT_TRUE(part(*board, first).hintLayer->Visible);
    EXPECT_TRUE(board->remoteButtons()[2 * first]->isDisabled());
    EXPECT_FALSE(board->remoteButtons()[2 * (1 - first)]->isDisabled());
    EXPECT_EQ(part(*board, first).remoteImage->getGraphic()->mColor, board->inactiveColour());
    EXPECT_EQ(played(), std::vector<std::string>{"hint_minigame"});
    board->useHint("ShowObject");
    EXPECT_TRUE(part(*board, 1 - first).showsCorrect());
    EXPECT_EQ(played(), std::vector<std::string>{"hint_minigame"});
    // Every part right while the effects still run: nothing to show, so no part changes and the
    // hint is not spent (no sound, not counted).
    const int used = board->stats().get(BaseBoard::kStatHintsUsed);
    board->useHint("ShowObject");
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), used);
    frames(*board, 2);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStateFound);
    board->mShower = own;
}

TEST_F(PhotoRobotTest, TheSkipCorrectsTheWrongPartsOneAfterTheOther) {
    auto board = makeBoard();
    board->skipPuzzle();
    EXPECT_EQ(played(), std::vector<std::string>{"skip_puzzle"});
    EXPECT_TRUE(board->isProjectorOn());
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStateSolving);
    // Never inserted, still greyed: the inactive colour with its alpha.
    for (std::size_t p = 0; p < 2; ++p)
        EXPECT_EQ(part(*board, p).remoteImage->getGraphic()->mColor, board->inactiveColour());
    ASSERT_NE(board->skipButton(), nullptr);
    EXPECT_TRUE(board->skipButton()->mDisabled);
    ASSERT_NE(board->findButtonByName("ShowObject"), nullptr);
    EXPECT_TRUE(board->findButtonByName("ShowObject")->mDisabled);
    EXPECT_FALSE(board->wasSkipped());
    // Drops and turns do nothing while the board solves.
    insert(*board, 0);
    EXPECT_TRUE(part(*board, 0).stock->Visible);
    frames(*board, 1);
    EXPECT_EQ(part(*board, 0).current, 1);
    EXPECT_EQ(part(*board, 1).current, -1);
    EXPECT_TRUE(part(*board, 0).hintLayer->Visible);
    // The second waits for the first change's effects.
    frames(*board, 15);
    EXPECT_EQ(part(*board, 1).current, -1);
    frames(*board, 10);
    EXPECT_EQ(part(*board, 1).current, 2);
    frames(*board, 25);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStateFound);
    EXPECT_EQ(played(), std::vector<std::string>{"puzzle_win"});
    frames(*board, 60);
    EXPECT_TRUE(board->wasSkipped());
    // A second skip after the face is found starts nothing again.
    board->skipPuzzle();
    frames(*board, 5);
    EXPECT_EQ(played(), std::vector<std::string>{"skip_puzzle"});
}

// Data the scene does not back: such parts and buttons are left out or skipped, and the puzzle
// still ends.
TEST_F(PhotoRobotTest, MissingLayersAndPartsWithoutSlidesAreSkipped) {
    Scene scene;
    scene.projector = false;
    scene.slideDrop = R"(<SlideDrop x="280" y="280" w="100" h="120" layer="no_such_slot"/>)";
    scene.parts =
        R"(<Part stock="no_stock" rcImage="no_rc" hintLayer="no_hint"><Slide layer="no_slide"/><Slide layer="p0s0"/></Part>
                     <Part stock="stock1" rcImage="rc1" hintLayer="hint1"/>
                     <Part stock="stock0" rcImage="rc0"><Slide layer="p1s0"/><Slide layer="p1s1" correct="1"/></Part>)";
    auto board = makeBoard(scene);
    ASSERT_EQ(board->parts().size(), 3u);
    EXPECT_EQ(part(*board, 0).stock, nullptr);
    EXPECT_EQ(part(*board, 0).slides.size(), 1u);
    EXPECT_EQ(board->slideDropLayer(), nullptr);
    // The part without slides counts as right and never turns; ids beyond the parts do nothing.
    EXPECT_TRUE(part(*board, 1).showsCorrect());
    RecordingShower shower;
    ispy::SmallHintShower* own = board->mShower;
    board->mShower = &shower;
    // No projector button: the hint goes on to the next answer.
    board->useHint("ShowObject");
    ASSERT_EQ(shower.requests.size(), 1u);
    EXPECT_EQ(shower.requests[0].x, 380);
    board->mShower = own;
    board->turnProjectorOn();
    board->ButtonPress(210);
    board->ButtonPress(203);
    EXPECT_EQ(part(*board, 1).current, -1);
    // The stock-less part cannot be taken; the last one (no hint layer) goes in by the area.
    board->MouseDown(300, 300, 1);
    EXPECT_FALSE(board->isDragging());
    // Its remote buttons would be the fifth and sixth, which the list lacks.
    insert(*board, 2);
    EXPECT_FALSE(part(*board, 2).stock->Visible);
    EXPECT_FALSE(board->areAllInserted());
    board->skipPuzzle();
    frames(*board, 100);
    EXPECT_EQ(board->getState(), C2PhotoRobotBoard::kStateFound);
    EXPECT_TRUE(part(*board, 0).showsCorrect());
    EXPECT_TRUE(part(*board, 2).showsCorrect());
    frames(*board, 60);
    EXPECT_TRUE(board->wasSkipped());
}

// Slide effects that never report finished would hold every turn: they are stopped after a
// bound.
TEST_F(PhotoRobotTest, SlideEffectsThatNeverEndAreStoppedWhenCompleted) {
    Scene scene;
    scene.slideEffects =
        R"(<Effect name="alpha" target_layer="next" src="0" dst="255" start="0" end="100000"/>)";
    auto board = makeBoard(scene);
    board->turnProjectorOn();
    insert(*board, 0);
    board->ButtonPress(202);
    EXPECT_TRUE(board->areSlideEffectsRunning());
    board->ButtonPress(202);
    EXPECT_EQ(part(*board, 0).current, 1);
    EXPECT_EQ(board->scene()->findLayer("prev"), part(*board, 0).slides[0]);
    board->completeSlideEffects();
    EXPECT_FALSE(board->areSlideEffectsRunning());
    EXPECT_EQ(board->scene()->findLayer("next"), &board->placeholderLayer());
}

} // namespace
