// "Sample Parking" of data/ played headless on the executable's wiring, through the input queue:
// built by the factory's "MovePuzzle" creator, solved by two drags whose points are read from
// the loaded puzzle (the green car two bays right, then the van three bays down), the red car's
// drive to the gate, the guide's closing line over the car at the gate, the next level; then
// again, skipped: the level ends once although both of its roads reach the end.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"

#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameMovePuzzle::MovePuzzle;
using tbapp_test::GameRunTest;

constexpr const char* kParkingLevel = "Sample Parking";

class ParkingRun : public GameRunTest {
protected:
    std::unique_ptr<TbApp> startSample() {
        auto app = startActiveAtTheMainMenu();
        enterSample(*app);
        return app;
    }
    void enterSample(TbApp& app) { enterLevelAlone(app, kParkingLevel); }
    static MovePuzzle* board(TbApp& app) { return dynamic_cast<MovePuzzle*>(app.getCurrentWidget()); }
    static Kit::Point anchor(const TrafficJam::Car& car) { return {car.px, car.py}; }
    static int count(const std::vector<std::string>& plays, const std::string& sound) {
        return static_cast<int>(std::count_if(plays.begin(), plays.end(), [&](const std::string& p) {
            return p.find(sound) != std::string::npos;
        }));
    }
    // The guide's closing line, the text `closing` (a skipped puzzle's does not praise), clicked
    // through; the chain goes on to the next level.
    void leaveByTheClosingLine(TbApp& app, const std::string& closing) {
        const std::vector<std::string> lines = clickThroughDialog(app, [&] {
            closeWaitingJournal(app);
            return app.currentLevelName != kParkingLevel;
        });
        EXPECT_EQ(lines, std::vector<std::string>{app.texts->getText(closing)});
        leaveForTheNextLevel(app, kParkingLevel);
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

TEST_F(ParkingRun, TwoDragsSolveTheSampleThenTheSkipEndsItOnce) {
    auto app = startSample();
    // --- 1. the factory's board: three cars, the red one the target, leaves already drifting ---
    MovePuzzle* b = board(*app);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->interfacePath(), "./interface/iface_xmls/iface_minigame_default.xml");
    ASSERT_TRUE(b->isLoaded());
    ASSERT_EQ(b->cars().size(), 3u);
    ASSERT_EQ(b->targetCar(), b->cars()[0].get());
    ASSERT_NE(b->particlesUnderCars(), nullptr);
    // The goal, from the level's story file (the default interface has no objectives for the
    // level file's own), written above the car park, clear of it.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(b->goalText(), "Clear the way and drive the red car out of the car park.");
    EXPECT_LE(b->goalRect().mY + b->goalRect().mHeight, 128);
    // And on the screen: the interface's layer, drawn over the board, leaves it standing.
    {
        const platform::Frame& frame = drawFrame(*app);
        const Kit::Rect& r = b->goalRect();
        int light = 0;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                if ((frame.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                                  static_cast<std::size_t>(x)] >>
                         16 &
                     0xFFu) > 150u)
                    ++light;
        EXPECT_GT(light, 100);
    }
    compareFrame(*app, "parking_start");
    // The puzzle has no hint to show: the interface's hint button is not offered, and a press
    // where it would stand spends no hint.
    expectNoHintOffered(*app, *b);

    const TrafficJam::Car& van = *b->cars()[1];
    const TrafficJam::Car& green = *b->cars()[2];
    const int cell = b->cellSize();
    // Over a car the cursor offers it.
    hoverAt(*app, green.px, green.py);
    EXPECT_EQ(cursorNumber(*app), TrafficJam::kCursorOverCar);

    // --- 2. the van cannot leave the exit row while the green car blocks it ---
    (void)takePlays(*app);
    const Kit::Point vanFrom = anchor(van);
    drag(*app, vanFrom, {vanFrom.mX, vanFrom.mY + 3 * cell});
    EXPECT_EQ(van.py, vanFrom.mY + cell); // one bay down, still across row 2
    EXPECT_FALSE(b->isSolved());
    drag(*app, anchor(van), vanFrom);
    EXPECT_EQ(anchor(van), vanFrom);
    (void)takePlays(*app);

    // --- 3. the green car two bays right, seen mid-drag; then the van three bays down ---
    const Kit::Point greenFrom = anchor(green);
    moveTo(*app, greenFrom.mX, greenFrom.mY);
    windows().InjectMouseButton(platform::MouseButton::Left, true);
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(b->heldCar(), &green);
    for (int step = 1; step <= 5; ++step) {
        moveTo(*app, greenFrom.mX + step * cell / 4, greenFrom.mY);
        tbapp_test::stepGame(*app, step);
    }
    EXPECT_EQ(green.px, greenFrom.mX + 5 * cell / 4);
    EXPECT_EQ(cursorNumber(*app), TrafficJam::kCursorDragging);
    compareFrame(*app, "parking_mid_drag");
    moveTo(*app, greenFrom.mX + 2 * cell, greenFrom.mY);
    windows().InjectMouseButton(platform::MouseButton::Left, false);
    pump(*app);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(green.px, greenFrom.mX + 2 * cell);
    drag(*app, anchor(van), {vanFrom.mX, vanFrom.mY + 3 * cell});
    EXPECT_EQ(van.py, vanFrom.mY + 3 * cell);
    const std::vector<std::string> plays = takePlays(*app);
    EXPECT_EQ(count(plays, "car_remove"), 2);
    EXPECT_EQ(count(plays, "car_move"), 2);

    // --- 4. solved: the red car drives to the gate, the level completes, the next one loads ---
    ASSERT_TRUE(b->isSolved());
    const float start = b->targetCar()->getAbsoluteCenter().x;
    seconds(*app, 0.5f);
    EXPECT_LT(b->targetCar()->getAbsoluteCenter().x, start);
    EXPECT_FALSE(b->isCompletionStarted());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->isCompletionStarted(); }, 100));
    EXPECT_NEAR(b->targetCar()->getAbsoluteCenter().x, start - 3.0f * static_cast<float>(cell), 0.1f);
    compareFrame(*app, "parking_solved");
    // The win shows no banner, so the level does not cut away as the car arrives: "level_win"
    // plays and the guide's closing line stands over the lower rows, the red car at the gate in
    // view under it, until it is clicked through.
    EXPECT_TRUE(played(takePlays(*app), "level_win"));
    seconds(*app, 1.0f);
    ASSERT_EQ(app->currentLevelName, kParkingLevel);
    ASSERT_NE(b->dialogs(), nullptr);
    ASSERT_TRUE(b->dialogs()->isShowing());
    compareFrame(*app, "parking_closing_line");
    leaveByTheClosingLine(*app, "SAMPLE_PARKING_DIALOG_END");
    EXPECT_EQ(count(readFile("quendal.log"), "QD: level finished"), 1);

    // --- 5. again, skipped once the skip has recharged: the level ends once by both roads ---
    enterSample(*app);
    b = board(*app);
    ASSERT_NE(b, nullptr);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled; }, 2300));
    (void)takePlays(*app);
    const Vec2f target = b->targetCar()->getAbsoluteCenter();
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    EXPECT_TRUE(b->wasSkipped());
    tbapp_test::stepGame(*app, 0);
    // The frame update completed the level without a drive; the skip path slides continue in.
    EXPECT_TRUE(b->isCompletionStarted());
    EXPECT_TRUE(b->isFinishAfterSkipStarted());
    EXPECT_TRUE(b->targetCar()->mEffectors.empty());
    EXPECT_FLOAT_EQ(b->targetCar()->getAbsoluteCenter().x, target.x);
    FourStateButton* cont = b->continueButton();
    ASSERT_NE(cont, nullptr);
    EXPECT_TRUE(b->continueFlag);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return cont->mVisible && b->animator().findSlide(cont) == nullptr; }, 300));
    click(*app, screenCentre(*cont));
    leaveByTheClosingLine(*app, "SAMPLE_PARKING_DIALOG_SKIPPED");
    EXPECT_EQ(count(readFile("quendal.log"), "QD: level finished"), 2);
    app->Shutdown();
}

} // namespace
