// The move-puzzle board on the headless game application with the board base's recording
// players: loading the particles and the character, the character's exit, the two roads that end
// a skipped board, the solve-at-once of scenes and the named objects' animation. Time is the
// board's own: UpdateF(1) is one tick of 0.01 s.

#include "minigames/puzzles/movepuzzle/move_puzzle.h"

#include "boards/recharge_skip_button.h"
#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/level_factory.h"
#include "scene/layer.h"
#include "scene/object.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using GameMovePuzzle::MovePuzzle;

// Grid at (100, 100), six 40-pixel cells a side; the exit at the left end of row 2.
constexpr int kCell = 40;
int cx(int column) {
    return 100 + column * kCell + kCell / 2;
}
int cy(int row) {
    return 100 + row * kCell + kCell / 2;
}

// The target (columns 3-4 of the exit row) behind a vertical car in column 1 (rows 2-3), a third
// car in row 0.
std::string parking(const std::string& extra = "", const std::string& cars = "") {
    return R"(<Parking size="6" x="100" y="100" w="240" h="240" exit_x="0" exit_y="2" exit="tj/car1.png" exit_dx="0" path="tj/bg.png">
  <Car path="tj/car2.png" ox="20" oy="20" angle="0" length="2" x="3" y="2" target="1" sndMove="car_move"/>
  <Car path="tj/car2.png" ox="20" oy="20" angle="1" length="2" x="1" y="3"/>
  <Car path="tj/car2.png" ox="20" oy="20" angle="0" length="2" x="0" y="0"/>
)" + cars + extra +
           "</Parking>";
}

constexpr const char* kCharacter = R"(<CharAnim path="tj/char.png" cols="2" count="2" fps="10" once="0"/>)";

constexpr const char* kInterface = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
</SkipButton>
<ContinueButton id="121" x="804" y="674">
    <path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/>
</ContinueButton>
)";

// The board with the ends of the level recorded: the end dialog, and the application's notice
// (kept from the application, which would change the level under the test's board).
class TestPuzzle : public MovePuzzle {
public:
    using MovePuzzle::MovePuzzle;
    void startEndDialog() override {
        ++endDialogs;
        MovePuzzle::startEndDialog();
    }
    void onLoadingStartEffectsDone() override { ++notices; }
    int endDialogs = 0;
    int notices = 0;
};

class MovePuzzleTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        for (int length = 1; length <= 2; ++length)
            interface_test::writePng(
                "tj/car" + std::to_string(length) + ".png", length * kCell, kCell,
                std::vector<std::uint32_t>(static_cast<std::size_t>(length) * kCell * kCell, 0xFF2040C0u));
        interface_test::writePng("tj/bg.png", 8, 8, std::vector<std::uint32_t>(64, 0xFF000000u));
        interface_test::writePng("tj/char.png", 40, 20, std::vector<std::uint32_t>(800, 0xFFC04020u));
    }
    void TearDown() override {
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
        BoardTest::TearDown();
    }
    TestPuzzle& load(const std::string& levelXml) {
        writeFile("tj/level.xml", levelXml);
        writeFile("tj/iface.xml", kInterface);
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        board = std::make_unique<TestPuzzle>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("tj/level.xml", "tj/iface.xml", "minigame");
        mApp->currentWidget = board.get();
        mApp->GetWidgetManager()->AddWidget(board.get());
        (void)mApp->takeSounds();
        return *board;
    }
    // Ticks of 0.01 s: the base's update, then the frame update.
    void play(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            board->Update();
            board->UpdateF(1.0f);
        }
    }
    // The vertical car leaves the exit row: two rows down.
    void solveByPlay() {
        board->MouseDown(cx(1), cy(3), 1);
        board->MouseDrag(cx(1), cy(5));
        board->MouseUp(cx(1), cy(5), 1);
    }

    std::unique_ptr<TestPuzzle> board;
};

TEST_F(MovePuzzleTest, LoadsParticlesObjectNamesAndTheCharacterOnTheTarget) {
    TestPuzzle& b = load(parking(
        std::string(R"(<ParticlesUnderCars path="ps/fountain.ps" pos="300, 200" objNames="lamp, key"/>)") +
        kCharacter));
    ASSERT_TRUE(b.isLoaded());
    ASSERT_NE(b.particlesUnderCars(), nullptr);
    // Spread over 5 s before the first draw.
    EXPECT_NEAR(b.particlesUnderCars()->getElapsed(), 5.0f, 0.01f);
    EXPECT_EQ(b.objectNames(), "lamp, key");
    ASSERT_NE(b.characterAnimation(), nullptr);
    const Vec2f target = b.targetCar()->getAbsoluteCenter();
    const Vec2f character = b.characterAnimation()->getAbsoluteCenter();
    EXPECT_FLOAT_EQ(character.x, target.x);
    EXPECT_FLOAT_EQ(character.y, target.y);

    // Without a target the character has nowhere to stand; objNames alone keeps no particles.
    TestPuzzle& noTarget = load(R"(<Parking size="6" x="100" y="100" w="240" h="240">
  <Car path="tj/car2.png" ox="20" oy="20" length="2" x="3" y="2"/>
  <ParticlesUnderCars objNames="lamp"/>)" +
                                std::string(kCharacter) + "</Parking>");
    EXPECT_EQ(noTarget.characterAnimation(), nullptr);
    EXPECT_EQ(noTarget.particlesUnderCars(), nullptr);
    EXPECT_EQ(noTarget.objectNames(), "lamp");
}

TEST_F(MovePuzzleTest, TheCharacterDrivesOffInsteadOfTheTarget) {
    TestPuzzle& b = load(parking(kCharacter));
    graphic::AnimatedImageGraphic* character = b.characterAnimation();
    ASSERT_NE(character, nullptr);
    play(1);
    // No effectors yet: stopped at its first update.
    EXPECT_TRUE(character->isStopped());
    const Vec2f target = b.targetCar()->getAbsoluteCenter();
    const float start = character->getAbsoluteCenter().x;

    solveByPlay();
    ASSERT_TRUE(b.isSolved());
    EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"play car_remove"}));
    EXPECT_FLOAT_EQ(b.characterDelay(), 0.0f);
    play(50);
    EXPECT_FALSE(character->isStopped());
    EXPECT_LT(character->getAbsoluteCenter().x, start);
    EXPECT_FALSE(b.isCompletionStarted());
    play(51);
    // Three cells left (the target's first column), the target where it was.
    EXPECT_NEAR(character->getAbsoluteCenter().x, start - 3.0f * kCell, 0.01f);
    EXPECT_FLOAT_EQ(b.targetCar()->getAbsoluteCenter().x, target.x);
    // Arrived (the 1 s window closes within a tick of float time): stopped, and the level
    // completes in the same frame.
    play(2);
    EXPECT_TRUE(character->isStopped());
    EXPECT_TRUE(b.isCompletionStarted());
}

TEST_F(MovePuzzleTest, WithoutACharacterTheTargetDrivesOffAndTheLevelCompletes) {
    TestPuzzle& b = load(parking());
    const float start = b.targetCar()->getAbsoluteCenter().x;
    solveByPlay();
    play(50);
    EXPECT_FALSE(b.isCompletionStarted());
    play(51);
    EXPECT_FLOAT_EQ(b.targetCar()->getAbsoluteCenter().x, start - 3.0f * kCell);
    EXPECT_TRUE(b.isCompletionStarted());
}

TEST_F(MovePuzzleTest, ASkippedBoardEndsOnceByBothRoads) {
    struct Case {
        const char* what;
        bool nextPart;
        bool continueFlag;
        bool character;
    };
    const Case cases[] = {
        {"last part", false, false, false},
        {"next part", true, false, false},
        {"next part with a character", true, false, true},
        {"continue clicked during the finish", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(
            "levels_test.xml",
            R"(<Level name="Park" type="MovePuzzle" next_part="Park 2"/><Level name="Solo" type="MovePuzzle"/>)");
        mApp->levelFactory = std::make_unique<LevelFactory>(nullptr, "levels_test.xml");
        mApp->currentLevelName = c.nextPart ? "Park" : "Solo";
        TestPuzzle& b =
            load(parking(c.character ? kCharacter : "") +
                 (c.continueFlag ? R"(<Recharge continue="1"/>)" : R"(<Recharge continue="0"/>)"));
        play(1);
        const Vec2f target = b.targetCar()->getAbsoluteCenter();
        b.ButtonDepress(C2MinigameBoard::kButtonSkip);
        EXPECT_EQ(mApp->takeSounds(), (std::vector<std::string>{"play skip_puzzle"}));
        play(1);
        // The next frame completes the level, without a drive.
        EXPECT_TRUE(b.isCompletionStarted());
        EXPECT_TRUE(b.targetCar()->mEffectors.empty());
        if (c.continueFlag) b.ButtonDepress(C2MinigameBoard::kButtonContinue);
        play(1000);
        b.onLevelFinishedEffectDone();
        if (c.continueFlag) b.ButtonDepress(C2MinigameBoard::kButtonContinue);
        EXPECT_EQ(b.endDialogs, 1);
        EXPECT_EQ(b.notices, 1);
        EXPECT_FLOAT_EQ(b.targetCar()->getAbsoluteCenter().x, target.x);
    }
}

TEST_F(MovePuzzleTest, SolveAtOnceIgnoresInputFadesTheOthersAndCountsFiveSeconds) {
    // A fourth car stands in the exit row in front of the target.
    TestPuzzle& b =
        load(parking("", R"(<Car path="tj/car1.png" ox="20" oy="20" angle="0" length="1" x="2" y="2"/>)"));
    TrafficJam::Car* target = b.targetCar();
    TrafficJam::Car* other = b.cars()[1].get();
    const float start = target->getAbsoluteCenter().x;
    b.skipPuzzleAtOnce();
    EXPECT_TRUE(b.isInputBlocked());
    EXPECT_EQ(b.skipState(), MovePuzzle::kSkipCounting);
    EXPECT_TRUE(b.isSolved());
    // The exit row is cleared in front of the target.
    EXPECT_EQ(b.carAt(1, 2), nullptr);
    EXPECT_EQ(b.carAt(2, 2), nullptr);
    EXPECT_EQ(b.carAt(3, 2), target);
    EXPECT_FALSE(other->needCursorChange);

    b.MouseDown(cx(0), cy(0), 1);
    b.MouseDrag(cx(4), cy(0));
    b.MouseUp(cx(4), cy(0), 1);
    EXPECT_EQ(b.heldCar(), nullptr);
    EXPECT_EQ(b.dragButton(), 0);

    auto step = [&](int ticks) {
        for (int i = 0; i < ticks; ++i)
            b.update(0.01f);
    };
    step(50);
    EXPECT_GT(other->mColor.mAlpha, 0);
    EXPECT_LT(other->mColor.mAlpha, 255);
    EXPECT_FLOAT_EQ(other->mXScale, 1.0f);
    step(49);
    EXPECT_FLOAT_EQ(target->getAbsoluteCenter().x, start); // 0.99 s: its drive has not begun
    step(2);
    EXPECT_EQ(other->mColor.mAlpha, 0);
    EXPECT_FLOAT_EQ(other->mXScale, 0.0f);
    step(20);
    EXPECT_LT(target->getAbsoluteCenter().x, start);
    step(80);
    // 2.01 s: the target has gone by the last exit-row column it covered (4), so that its
    // rightmost cell reaches column 0.
    EXPECT_NEAR(target->getAbsoluteCenter().x, start - 4.0f * kCell, 0.01f);
    EXPECT_TRUE(b.isExitFinished());
    step(298);
    EXPECT_EQ(b.skipState(), MovePuzzle::kSkipCounting);
    step(2);
    EXPECT_EQ(b.skipState(), MovePuzzle::kSkipOver);

    // With a character, its walk starts after 1 s, and the exit never reads finished after a
    // solve-at-once.
    TestPuzzle& withCharacter = load(parking(kCharacter));
    withCharacter.skipPuzzleAtOnce();
    for (int i = 0; i < 99; ++i)
        withCharacter.update(0.01f);
    EXPECT_TRUE(withCharacter.characterAnimation()->mEffectors.empty());
    for (int i = 0; i < 600; ++i)
        withCharacter.update(0.01f);
    EXPECT_TRUE(withCharacter.characterAnimation()->isStopped());
    EXPECT_EQ(withCharacter.skipState(), MovePuzzle::kSkipOver);
    EXPECT_FALSE(withCharacter.isExitFinished());
}

// A release lost before it reached the game (let go outside the window) leaves the manager holding
// the board as the pressed widget: the next press comes to the board, which must take it, so the
// player's second try at the same drag moves the car.
TEST_F(MovePuzzleTest, TheDragAfterAReleaseThatNeverCameMovesTheCar) {
    TestPuzzle& b = load(parking());
    TrafficJam::Car* third = b.cars()[2].get();
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    ASSERT_EQ(manager->GetWidgetAt(cx(5), cy(5), nullptr, nullptr), &b);
    // A press on an empty bay, its release lost; then the drag on the car.
    manager->MouseDown(cx(5), cy(5), 1);
    manager->MouseDown(cx(0), cy(0), 1);
    manager->MouseDrag(cx(2), cy(0));
    manager->MouseUp(cx(2), cy(0), 1);
    EXPECT_EQ(third->px, cx(2)) << "the drag was lost";
    EXPECT_EQ(b.carAt(2, 0), third);
    EXPECT_EQ(b.carAt(0, 0), nullptr);
    EXPECT_EQ(b.dragButton(), 0);
    EXPECT_EQ(manager->GetDownButtons(), 0);
}

TEST_F(MovePuzzleTest, NamedObjectsAnimateAtTwiceTheFrameStepAndHide) {
    TestPuzzle& b = load(parking());
    // The level owns an object's layers; here the test does.
    auto owned = std::make_unique<ispy::Layer>();
    ispy::Layer* layer = owned.get();
    ispy::Object object;
    layer->Graphic = graphic::GraphicPtr(new graphic::EmptyGraphic());
    // One pixel per second to the right.
    layer->Graphic->addEffector(
        graphic::EffectorPtr(new graphic::MoveEffector(0.0f, 100.0f, false, Vec2f(0, 0), Vec2f(100, 0))));
    object.addLayer(layer);
    b.setNamedObjects({&object});
    play(10);
    EXPECT_NEAR(layer->Graphic->mCenter.x, 0.2f, 0.001f);
    b.hideNamedObjects();
    EXPECT_FALSE(layer->Visible);
    b.setNamedObjects({});
}

} // namespace
