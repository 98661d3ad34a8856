// The wrong-click penalties: the black screen's darkness, drawing and input rule; the slow
// cursor on the headless window system (injected cursor and focus) with the application's
// cursor set, and the cursor wrapper it bends.

#include "hidden_object/penalties.h"

#include "boards/app_cursor_service.h"
#include "framework/widgets/widget_manager.h"
#include "platform/win_cur_wrapper.h"
#include "render/graphics/graphics.h"
#include "scene/game_interface_hooks.h"
#include "scene/level.h"
#include "tests/boards/board_test_support.h"
#include "tests/scene/recording_scene_interface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using interface_test::makeImage;
using interface_test::pixelAt;
using tb_ispy::PenaltyBlackScreen;
using tb_ispy::PenaltySlowCursor;

namespace {

// --- the black screen -------------------------------------------------------------------------

TEST(PenaltyBlackScreen, StartsWithTheBoardsValues) {
    // At these values three added steps (60) pass both thresholds of 50, five reach the maximum of
    // 100, and a fully dark screen takes 20 s to fade.
    const PenaltyBlackScreen black;
    EXPECT_EQ(black.mDarkness, 0);
    EXPECT_EQ(black.mMaxDarkness, 100);
    EXPECT_EQ(black.mFadeRate, 5);
    EXPECT_EQ(black.mDrawThreshold, 50);
    EXPECT_EQ(black.mBlockThreshold, 50);
    EXPECT_EQ(black.mStep, 20);
    EXPECT_FALSE(black.isActive());
    EXPECT_EQ(black.getProgress(), 0);
}

TEST(PenaltyBlackScreen, DarknessGrowsByStepsUpToTheMaximumAndFades) {
    PenaltyBlackScreen black;
    black.addDarkness();
    EXPECT_FLOAT_EQ(black.mDarkness, 20);
    EXPECT_FALSE(black.blocksInput());
    black.addDarkness();
    black.addDarkness(); // 60
    EXPECT_TRUE(black.blocksInput());
    // Set by hand because steps from 60 would land on 100 exactly; from 90 the next step would
    // give 110, so the cap has to act.
    black.mDarkness = 90;
    black.addDarkness();
    EXPECT_FLOAT_EQ(black.mDarkness, 100); // capped
    black.addDarkness();
    EXPECT_FLOAT_EQ(black.mDarkness, 100);

    struct Step {
        float dt;
        float darkness;
        bool blocks;
    };
    // 5 per second, down to 0 and not below; blocking from 50 on.
    const Step steps[] = {
        {1.0f, 95, true}, {9.0f, 50, true}, {0.02f, 49.9f, false}, {20.0f, 0, false}, {1.0f, 0, false}};
    // One object runs through all the rows, so each row starts from the darkness the last one
    // left: 100 − 5 = 95, − 45 = 50, − 0.1 = 49.9, and then − 100 stops at 0. Reordering the rows
    // breaks the expected values.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.darkness);
        black.update(s.dt);
        EXPECT_NEAR(black.mDarkness, s.darkness, 1e-4);
        // Progress here is the share of darkness left, so it falls as the penalty wears off; the
        // slow cursor's progress rises with the time spent.
        EXPECT_NEAR(black.getProgress(), s.darkness / 100, 1e-6);
        EXPECT_EQ(black.blocksInput(), s.blocks);
    }
}

TEST(PenaltyBlackScreen, DrawsBlackFromItsThresholdWithGrowingAlpha) {
    struct Case {
        float darkness;
        std::uint32_t pixel; // on white
    };
    // alpha = (darkness − 50) × 255 / 50: 0 at 50, 127 at 75, 255 at 100.
    const Case cases[] = {{0, 0xFFFFFFFFu}, {49.9f, 0xFFFFFFFFu}, {50, 0xFFFFFFFFu}, {100, 0xFF000000u}};
    // White is expected at 49.9 and at 50 for different reasons: below the threshold nothing is
    // drawn, at it black is drawn with alpha 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.darkness);
        PenaltyBlackScreen black;
        black.mDarkness = c.darkness;
        auto canvas = makeImage(16, 16, 0xFFFFFFFFu);
        Kit::Graphics g(canvas.get());
        black.draw(&g);
        // Two opposite corners and a point inside stand for the whole canvas, so a fill that
        // misses an edge is noticed.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 15}, std::pair{7, 3}})
            EXPECT_EQ(pixelAt(*canvas, x, y), c.pixel);
    }
    // Half way: a grey between, the same everywhere.
    PenaltyBlackScreen black;
    black.mDarkness = 75;
    auto canvas = makeImage(16, 16, 0xFFFFFFFFu);
    Kit::Graphics g(canvas.get());
    black.draw(&g);
    const std::uint32_t grey = pixelAt(*canvas, 0, 0);
    // 25 × 255 / 50 is 127.5, and black at alpha 127 over white leaves about 128 in the lowest
    // colour byte. The tolerance of 2 leaves room for rounding in the blend.
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 255 - 127, 2);
    EXPECT_EQ(pixelAt(*canvas, 15, 15), grey);
}

// --- the slow cursor ----------------------------------------------------------------------------

// The game's scene interface as the slow cursor reads it: the play area is everything left of
// x = 800; choosing the cursor again is counted.
class PlayAreaScene : public ispy::RecordingSceneInterface, public PointerHost {
public:
    [[nodiscard]] std::pair<int, int> getLastPointerPosition() const override { return {0, 0}; }
    [[nodiscard]] bool isInPlayArea(int x, int) const override { return x < 800; }
    // Counting the calls lets the tests see that each end of a penalty asks for the cursor once
    // and that a repeated stop does not ask again.
    void updateCursor() override { ++cursorUpdates; }
    int cursorUpdates = 0;
};

// A hidden-object board: a board with a scene level.
class SceneBoard : public board_test::TestBoard {
public:
    // The level is borrowed, not owned: the fixture holds it and must keep it alive longer than
    // the board.
    SceneBoard(BaseApp* app, ispy::Level* level) : TestBoard(app, "", ""), mSceneLevel(level) {}
    [[nodiscard]] ispy::Level* getLevel() override { return mSceneLevel; }
    ispy::Level* mSceneLevel;
};

class SlowCursorTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        // The real cursor service has to be wired in before the base SetUp, because the cursor set
        // is fetched from the application straight after it.
        mWiring.createCursors = [](BaseApp& app) { return Cursors::createAppCursorService(app); };
        BoardTest::SetUp();
        mSet = Cursors::getAppCursorContainer(*mApp);
        ASSERT_NE(mSet, nullptr);
        mPointer = mSet->idOf("pointer");
        mPenaltyCursor = mSet->idOf("pointer_penalty");
        // idOf gives −1 for an unknown name, so this stops the fixture early instead of letting
        // the later checks compare against −1.
        ASSERT_NE(mPenaltyCursor, -1);
        // A known starting cursor is needed because substitutionOff accepts only the pointer as
        // the current one.
        mSet->setCursor(mPointer, false);

        mLevel.setSceneInterface(&mScene);
        mBoard = std::make_unique<SceneBoard>(mApp.get(), &mLevel);
        // The penalty picks up its board from the current widget when it starts, so this must be
        // set before a test calls start.
        mApp->currentWidget = mBoard.get();

        // Without an active window the penalty only counts time, and none of the lagging would
        // happen.
        windows().InjectActivation(true);
        // The screen position of client point (0, 0). mouseAt adds it and the reading helpers
        // subtract it, so the tests' tables hold client coordinates wherever the window lies.
        mOrigin = windows().ClientToScreen(mApp->mMainWindow, {0, 0});
        Kit::WidgetManager* manager = mApp->GetWidgetManager();
        ASSERT_NE(manager, nullptr);
        // Client and logical coordinates are the same here.
        int x = 123;
        int y = 45;
        // The call changes its arguments in place. Uneven values are used so that a scale or an
        // offset between the two systems would show.
        manager->WindowToLogical(x, y);
        ASSERT_EQ(x, 123);
        ASSERT_EQ(y, 45);
        (void)mApp->takeSounds();
    }
    void TearDown() override {
        // The penalty goes first: if it is still running, its destruction puts the cursor set and
        // the wrapper back, which needs both the board and the application alive. The current
        // widget is then cleared before the board it points to is destroyed.
        mPenalty.reset();
        mApp->currentWidget = nullptr;
        mBoard.reset();
        BoardTest::TearDown();
    }

    // Puts the mouse at the client point.
    void mouseAt(int x, int y) { ASSERT_TRUE(windows().SetCursorPos({mOrigin.x + x, mOrigin.y + y})); }
    // Where the system cursor is, in client coordinates.
    [[nodiscard]] platform::Point systemCursor() {
        const platform::Point p = windows().GetCursorPos();
        return {p.x - mOrigin.x, p.y - mOrigin.y};
    }
    // What the game reads through the wrapper, in client coordinates.
    [[nodiscard]] platform::Point gameCursor() {
        platform::Point p{};
        EXPECT_TRUE(WinCurWrapper::instance().getCursorPos(p));
        return {p.x - mOrigin.x, p.y - mOrigin.y};
    }
    [[nodiscard]] bool substitutionOn() const {
        return mSet->mFrozen && mSet->aliasOf(mPointer) == mPenaltyCursor &&
               mSet->mCurrentId == mPenaltyCursor;
    }
    // This is the full opposite state, not the negation of substitutionOn: a set that is unfrozen
    // but still aliased, or restored only in part, fails both checks.
    [[nodiscard]] bool substitutionOff() const {
        return !mSet->mFrozen && mSet->aliasOf(mPointer) == mPointer && mSet->mCurrentId == mPointer;
    }
    PenaltySlowCursor& penalty() {
        // Created on first use, so a test decides when the penalty exists. After mPenalty.reset()
        // the next call makes a new one, and references handed out earlier are dead.
        if (!mPenalty) mPenalty = std::make_unique<PenaltySlowCursor>();
        return *mPenalty;
    }

    Cursors::CursorContainer* mSet = nullptr;
    int mPointer = -1;
    int mPenaltyCursor = -1;
    ispy::Level mLevel;
    PlayAreaScene mScene;
    std::unique_ptr<SceneBoard> mBoard;
    std::unique_ptr<PenaltySlowCursor> mPenalty;
    platform::Point mOrigin{};
};

TEST_F(SlowCursorTest, StartShowsThePenaltyCursorFreezesTheSetInstallsTheModifierAndPlaysItsSound) {
    PenaltySlowCursor& slow = penalty();
    // The constructed duration of 8 s never applies to a running penalty here: start sets it to 3
    // s, as checked below.
    EXPECT_FLOAT_EQ(slow.mDuration, 8.0f);
    EXPECT_FALSE(WinCurWrapper::instance().isInstalled(&slow));
    // Starting outside shows that the substitution comes with start itself and does not wait for
    // the mouse to enter the play area.
    mouseAt(900, 100); // outside the play area
    slow.start();
    EXPECT_TRUE(slow.isActive());
    EXPECT_FLOAT_EQ(slow.mDuration, 3.0f);
    EXPECT_EQ(slow.mBoard, mBoard.get());
    EXPECT_TRUE(substitutionOn());
    EXPECT_TRUE(WinCurWrapper::instance().isInstalled(&slow));
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play penalty_freezer"});

    // Hover and button cursors are ignored while the set is frozen.
    mApp->cursors->setCursor(Cursors::kHand, false);
    mSet->setCursor(Cursors::kClickUp, false);
    EXPECT_EQ(mSet->mCurrentId, mPenaltyCursor);
}

TEST_F(SlowCursorTest, TheLaggingPointFollowsTheMouseInsideThePlayArea) {
    PenaltySlowCursor& slow = penalty();
    mouseAt(900, 100);
    slow.start();
    struct Step {
        const char* name;
        platform::Point mouse; // where the player puts the mouse before the update
        bool inside;
        bool substituted;
        float vx, vy;           // velocity after the update
        float x, y;             // lagging point after it (client coordinates)
        platform::Point system; // the system cursor after it
    };
    // The rows form one continuous run. With the mouse at (700, 500) and the point at (100, 100)
    // the distance is (600, 400), so the velocity becomes (30, 20) and the point moves by (0.75,
    // 0.5). Two pulls later the velocity would be (89.85, 59.9), about 108 long, and is scaled to
    // length 100: (83.205, 55.47). The penalty cursor stays on while the mouse has not yet been
    // inside; only leaving after having been inside takes it off.
    const Step steps[] = {
        {"outside: nothing lags", {900, 100}, false, true, 0, 0, -1, -1, {900, 100}},
        {"entering: the point starts where the mouse is", {100, 100}, true, true, 0, 0, 100, 100, {100, 100}},
        {"no distance: no pull", {100, 100}, true, true, 0, 0, 100, 100, {100, 100}},
        {"pulled by 0.05 × d, moved by 0.025 × v",
         {700, 500},
         true,
         true,
         30,
         20,
         100.75f,
         100.5f,
         {100, 100}},
        {"the pull adds up", {700, 500}, true, true, 59.9625f, 39.975f, 102.2491f, 101.4994f, {102, 101}},
        {"the speed is capped at 100",
         {700, 500},
         true,
         true,
         83.205f,
         55.47f,
         104.3292f,
         102.8861f,
         {104, 102}},
        {"at the cap it stays", {700, 500}, true, true, 83.205f, 55.47f, 106.4093f, 104.2729f, {106, 104}},
        {"leaving: the normal cursor, no move",
         {850, 300},
         false,
         false,
         83.205f,
         55.47f,
         106.4093f,
         104.2729f,
         {850, 300}},
        {"entering again starts afresh", {200, 200}, true, true, 0, 0, 200, 200, {200, 200}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // The mouse has to be placed again before each update, because an update inside the play
        // area moves the system cursor onto the lagging point.
        mouseAt(s.mouse.x, s.mouse.y);
        slow.update(0.01f);
        EXPECT_EQ(slow.mInside, s.inside);
        EXPECT_EQ(s.substituted ? substitutionOn() : substitutionOff(), true);
        EXPECT_NEAR(slow.mVelocity.x, s.vx, 1e-3);
        EXPECT_NEAR(slow.mVelocity.y, s.vy, 1e-3);
        // A negative x marks the row in which the lagging point has not started yet, so there is
        // no position to compare.
        if (s.x >= 0) {
            EXPECT_NEAR(slow.mVirtualPos.x - static_cast<float>(mOrigin.x), s.x, 1e-3);
            EXPECT_NEAR(slow.mVirtualPos.y - static_cast<float>(mOrigin.y), s.y, 1e-3);
        }
        EXPECT_EQ(systemCursor().x, s.system.x);
        EXPECT_EQ(systemCursor().y, s.system.y);
        // The game reads the lagging point inside, the system's outside.
        const platform::Point read = gameCursor();
        // The float position is cut to whole pixels, not rounded: 102.2491 is read as 102,
        // matching the system cursor.
        EXPECT_EQ(read.x, s.inside ? static_cast<int>(slow.mVirtualPos.x) - mOrigin.x : s.system.x);
        EXPECT_EQ(read.y, s.inside ? static_cast<int>(slow.mVirtualPos.y) - mOrigin.y : s.system.y);
    }
    EXPECT_TRUE(slow.isActive());
}

TEST_F(SlowCursorTest, ClampedToTheScreenOnlyInFullScreen) {
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    const Kit::Rect screen = manager->mWindowRect;
    struct Case {
        const char* name;
        bool windowed;
        float startX, vx;
        float x;
    };
    // The right bound is the rectangle's x plus its width, and the clamped point is expected to
    // rest on that very value.
    const float right = static_cast<float>(screen.mX + screen.mWidth);
    const float left = static_cast<float>(screen.mX);
    const Case cases[] = {
        {"full screen, past the right edge", false, right - 1, 100, right},
        {"full screen, past the left edge", false, left + 1, -100, left},
        {"full screen, inside", false, left + 10, 100, left + 12.5f},
        {"windowed, past the right edge", true, right - 1, 100, right + 1.5f},
        {"windowed, past the left edge", true, left + 1, -100, left - 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mPenalty.reset();
        PenaltySlowCursor& slow = penalty();
        mouseAt(300, 300);
        slow.start();
        // This update must come before the values are set by hand: the entering update places the
        // point at the mouse and zeroes the velocity, which would wipe them out.
        slow.update(0.01f); // inside
        ASSERT_TRUE(slow.mInside);
        mApp->mWindowedMode = c.windowed;
        mouseAt(300, 300); // where the penalty last read it: the target stays
        slow.mVirtualPos = Vec2f(c.startX, 50);
        // With the target on the point there is no pull, so the velocity stays as set and the move
        // is 100 × 0.025 = 2.5. From right − 1 that gives right + 1.5, which full screen cuts back
        // to right.
        slow.mTargetPos = slow.mVirtualPos;
        slow.mVelocity = Vec2f(c.vx, 0);
        slow.update(0.01f);
        EXPECT_NEAR(slow.mVirtualPos.x, c.x, 1e-3);
    }
    mApp->mWindowedMode = true;
}

TEST_F(SlowCursorTest, WithoutTheFocusOnlyTheTimeRuns) {
    PenaltySlowCursor& slow = penalty();
    // Both mouse positions in this test lie in the play area, so only the missing focus can keep
    // mInside false.
    mouseAt(100, 100);
    slow.start();
    windows().InjectActivation(false);
    mouseAt(300, 300);
    slow.update(1.0f);
    EXPECT_FALSE(slow.mInside);
    EXPECT_EQ(systemCursor().x, 300);
    // Time is counted although nothing lags: 1 s of the 3 s duration has passed.
    EXPECT_FLOAT_EQ(slow.getProgress(), 1.0f / 3.0f);
    windows().InjectActivation(true);
    // The focus is given back first, so this second tests the minimised window and not the earlier
    // loss of focus.
    windows().InjectMinimize(mApp->mMainWindow);
    slow.update(1.0f);
    EXPECT_FALSE(slow.mInside);
    slow.update(1.0f); // 3 s: over on time
    EXPECT_FALSE(slow.isActive());
    EXPECT_TRUE(substitutionOff());
}

TEST_F(SlowCursorTest, EndsAfterThreeSecondsAtStopAndAtDeletion) {
    const auto running = [this](PenaltySlowCursor& slow) {
        mouseAt(200, 200);
        slow.start();
        slow.update(0.01f);
        // A failed ASSERT inside a lambda leaves only the lambda; the test body carries on after
        // the call.
        ASSERT_TRUE(slow.mInside);
        ASSERT_TRUE(substitutionOn());
    };
    // Takes a pointer so that the deleted penalty can be checked too: null skips the check on the
    // object itself and leaves those on the cursor set and the wrapper.
    const auto over = [this](PenaltySlowCursor* slow) {
        EXPECT_TRUE(substitutionOff());
        EXPECT_FALSE(WinCurWrapper::instance().hasModifier());
        if (slow != nullptr) {
            EXPECT_FALSE(slow->isActive());
        }
    };

    // Three seconds.
    PenaltySlowCursor& slow = penalty();
    running(slow);
    // Together with the 0.01 s spent in running this makes 2.99 s, just short of the end; the next
    // 0.02 s passes 3 s.
    slow.update(2.98f);
    EXPECT_TRUE(slow.isActive());
    slow.update(0.02f);
    over(&slow);
    EXPECT_EQ(mScene.cursorUpdates, 1); // the scene chose its cursor again
    const platform::Point left = systemCursor();
    mouseAt(left.x + 40, left.y);
    EXPECT_EQ(gameCursor().x, left.x + 40); // reads are the system's again

    // stop; a second stop does nothing.
    running(slow);
    slow.stop();
    over(&slow);
    EXPECT_EQ(mScene.cursorUpdates, 2);
    slow.stop();
    EXPECT_EQ(mScene.cursorUpdates, 2);

    // Deleted while running.
    running(slow);
    // The destructor has to do the work of stop, otherwise the wrapper would keep a modifier that
    // no longer exists and the set would stay frozen.
    mPenalty.reset();
    over(nullptr);
}

TEST_F(SlowCursorTest, AMissingPenaltyCursorStillRuns) {
    mSet->clear();
    // The set is rebuilt with a pointer but no penalty cursor. mPointer was read before the
    // clearing and is used again below, so the test counts on the pointer having the same id.
    mSet->registerBuiltInNames();
    XmlDocument document;
    ASSERT_TRUE(document.loadFromText(R"(<Cursors><Cursor name="pointer"/></Cursors>)", "cursors.xml"));
    mSet->loadFromXml(document.child("Cursors"));
    ASSERT_EQ(mSet->idOf("pointer_penalty"), -1);
    mSet->setCursor(mPointer, false);

    PenaltySlowCursor& slow = penalty();
    mouseAt(200, 200);
    slow.start();
    EXPECT_TRUE(slow.isActive());
    EXPECT_TRUE(mSet->mFrozen);
    EXPECT_EQ(mSet->mCurrentId, mPointer); // the request for −1 showed nothing else
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play penalty_freezer"});
    slow.update(0.01f);
    mouseAt(400, 200);
    // The first update placed the point at x = 200; the mouse now lies 200 to the right, which
    // pulls the velocity to about 0.05 × 200 = 10.
    slow.update(0.01f);
    EXPECT_GT(slow.mVelocity.x, 0);
    slow.update(3.0f);
    EXPECT_FALSE(slow.isActive());
    EXPECT_FALSE(mSet->mFrozen);
    EXPECT_EQ(mSet->aliasOf(mPointer), mPointer);
}

TEST_F(SlowCursorTest, OnABoardWithoutASceneReadsAreNotBent) {
    // With no current widget the penalty finds no board, and so no scene to ask for a play area.
    mApp->currentWidget = nullptr;
    PenaltySlowCursor& slow = penalty();
    mouseAt(200, 200);
    slow.start();
    EXPECT_EQ(slow.mBoard, nullptr);
    slow.update(0.01f);
    EXPECT_TRUE(slow.mInside); // the whole screen counts
    mouseAt(600, 200);
    slow.update(0.01f);
    // Read after the update, which may have moved the system cursor, so the game's reading is
    // compared with where it is now and not with 600.
    const platform::Point system = systemCursor();
    EXPECT_EQ(gameCursor().x, system.x);
    slow.stop();
}

} // namespace
