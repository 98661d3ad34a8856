// The board's screen effects: the cursor throw along its spiral with the input lock, and the
// zoom's rectangles, states and snapshot.

#include "tests/boards/board_test_support.h"

#include "framework/widgets/widget_manager.h"
#include "platform/crt_random.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window_system.h"
#include "render/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace board_test {
namespace {

platform::Point cursor() {
    platform::Point p{};
    EXPECT_TRUE(WinCurWrapper::instance().getCursorPos(p));
    return p;
}

TEST_F(BoardTest, CursorThrowSpiralsFromTheCursorToTheTargetUnderTheInputLock) {
    auto board = makeBoard("", "");
    const platform::Point start = mApp->WindowSys().ClientToScreen(mApp->mMainWindow, {100, 80});
    ASSERT_TRUE(WinCurWrapper::instance().setCursorPos(start.x, start.y));
    platform::SRand(7);
    const int lockBefore = mApp->GetInputLockCount();
    board->startCursorThrow();
    const CursorThrow& thrown = board->cursorThrow();
    ASSERT_TRUE(thrown.isRunning());
    EXPECT_EQ(mApp->GetInputLockCount(), lockBefore + 1);
    EXPECT_EQ(thrown.startPoint, start);
    // The target lies within 100 pixels of the screen centre, in screen coordinates.
    const platform::Point centre = mApp->WindowSys().ClientToScreen(mApp->mMainWindow, {512, 384});
    EXPECT_LE(std::abs(thrown.targetPoint.x - centre.x), 100);
    EXPECT_LE(std::abs(thrown.targetPoint.y - centre.y), 100);
    EXPECT_GE(thrown.amplitude, 50.0f);
    EXPECT_LT(thrown.amplitude, 100.0f);
    EXPECT_GE(thrown.spiralAngle, 2.0f * 6.2831855f);
    EXPECT_LT(thrown.spiralAngle, 4.0f * 6.2831855f);
    // The radius is 0 at both ends and the amplitude half-way.
    EXPECT_EQ(thrown.pointAt(0.0f), start);
    const platform::Point end = thrown.pointAt(1.0f);
    EXPECT_LE(std::abs(end.x - thrown.targetPoint.x), 1);
    EXPECT_LE(std::abs(end.y - thrown.targetPoint.y), 1);
    const platform::Point middle = thrown.pointAt(0.5f);
    const float mx = (start.x + thrown.targetPoint.x) * 0.5f;
    const float my = (start.y + thrown.targetPoint.y) * 0.5f;
    EXPECT_NEAR(std::hypot(middle.x - mx, middle.y - my), thrown.amplitude, 1.5f);
    // A second throw while one runs changes nothing.
    const CursorThrow before = thrown;
    board->startCursorThrow();
    EXPECT_EQ(mApp->GetInputLockCount(), lockBefore + 1);
    EXPECT_EQ(thrown.targetPoint, before.targetPoint);
    // Each update moves the system cursor along the spiral.
    updates(*board, 75);
    EXPECT_EQ(cursor(), thrown.currentPoint);
    EXPECT_NEAR(std::hypot(thrown.currentPoint.x - mx, thrown.currentPoint.y - my), thrown.amplitude, 3.0f);
    // The window hook keeps the cursor there while the player moves the mouse.
    ASSERT_TRUE(WinCurWrapper::instance().setCursorPos(start.x, start.y));
    board->applyCursorThrow();
    EXPECT_EQ(cursor(), thrown.currentPoint);
    // At the end the lock is given back and the end point reaches the widgets as a mouse move.
    updates(*board, 80);
    EXPECT_FALSE(thrown.isRunning());
    EXPECT_EQ(mApp->GetInputLockCount(), lockBefore);
    const platform::Point client = mApp->WindowSys().ScreenToClient(mApp->mMainWindow, thrown.currentPoint);
    EXPECT_EQ(mApp->GetWidgetManager()->mLastMouseX, client.x);
    EXPECT_EQ(mApp->GetWidgetManager()->mLastMouseY, client.y);
}

// Records the protocol: every state entered and every step's state.
class ProtocolHandler : public ZoomHandler {
public:
    int onState(int state) override {
        entered.push_back(state);
        if (state == kHolding && waitForClick) return kWaiting;
        return state;
    }
    int update(int state, float) override {
        ++steps;
        if (state == kZoomingIn && jumpToZoomOut) return kZoomingOut;
        if (state == kWaiting && steps >= clickAt) return kZoomingOut;
        return state;
    }
    void draw(Kit::Graphics*) override { ++draws; }
    [[nodiscard]] bool locksInput() override { return locks; }

    std::vector<int> entered;
    int steps = 0;
    int draws = 0;
    int clickAt = 0;
    bool waitForClick = false;
    bool jumpToZoomOut = false;
    bool locks = true;
};

int runZoom(BaseBoard& board, int bound = 2000) {
    int count = 0;
    while (board.zoom() != nullptr && count < bound) {
        board.Update();
        ++count;
    }
    return count;
}

TEST_F(BoardTest, ZoomRunsTheHandlersProtocolWaitingStateIncluded) {
    auto board = makeBoard("", "");
    ProtocolHandler handler;
    handler.waitForClick = true;
    handler.clickAt = 40;
    const int lockBefore = mApp->GetInputLockCount();
    board->startZoom(Kit::Rect(100, 100, 200, 100), Kit::Rect(0, 0, 400, 300), 0.1f, 0.5f, &handler);
    // A second zoom while one exists is ignored.
    board->startZoom(Kit::Rect(0, 0, 1, 1), Kit::Rect(0, 0, 1, 1), 1.0f, 1.0f, nullptr);
    ASSERT_NE(board->zoom(), nullptr);
    // kx = 400 ÷ 200 = 2, ky = 300 ÷ 100 = 3; source centre (200, 150).
    EXPECT_EQ(board->zoom()->to, Kit::Rect(200 - 200 * 2, 150 - 3 * 150, 1024 * 2, 768 * 3));
    EXPECT_EQ(board->zoom()->from, Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(board->drawn, 1); // the snapshot
    board->Update();
    EXPECT_EQ(mApp->GetInputLockCount(), lockBefore + 1);
    runZoom(*board);
    EXPECT_EQ(board->zoom(), nullptr);
    EXPECT_EQ(handler.entered, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_GE(handler.steps, 40); // it waited for the click, not for the hold
    EXPECT_EQ(mApp->GetInputLockCount(), lockBefore);
}

TEST_F(BoardTest, ZoomHandlerAnsweringZoomOutDuringZoomInSkipsTheHold) {
    auto board = makeBoard("", "");
    ProtocolHandler handler;
    handler.locks = false;
    board->startZoom(Kit::Rect(0, 0, 100, 100), Kit::Rect(0, 0, 100, 100), 0.5f, 10.0f, &handler);
    board->Update();
    handler.jumpToZoomOut = true;
    const int updatesRun = runZoom(*board);
    EXPECT_EQ(handler.entered, (std::vector<int>{1, 3, 4}));
    EXPECT_LT(updatesRun, 100); // far shorter than the 10 s hold
    // A board is drawn through the zoom while it exists: the play area is not drawn again.
    board->startZoom(Kit::Rect(0, 0, 100, 100), Kit::Rect(0, 0, 100, 100), 0.5f, 0.0f, &handler);
    const int drawnBefore = board->drawn;
    Kit::MemoryImage screen;
    screen.Create(1024, 768);
    Kit::Graphics g(&screen);
    board->Draw(&g);
    EXPECT_EQ(board->drawn, drawnBefore);
    EXPECT_EQ(handler.draws, 1);
}

TEST_F(BoardTest, TheBoardIsNotDrawnUnderADialogBackgroundThatHidesIt) {
    struct Case {
        const char* name;
        bool dialogRunning;
        bool backgroundHides;
        bool boardDrawn;
    };
    const Case cases[] = {
        {"no dialog", false, false, true},
        {"a dialog over a dim or a fading capture", true, false, true},
        {"a dialog over its opaque capture", true, true, false},
        {"a finished dialog's capture", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = makeBoard("<Characters/>", "");
        ASSERT_NE(lastDialogs, nullptr);
        lastDialogs->names = {"talk"};
        lastDialogs->current = 0;
        lastDialogs->running = c.dialogRunning;
        lastDialogs->hides = c.backgroundHides;
        Kit::MemoryImage screen;
        screen.Create(1024, 768);
        Kit::Graphics g(&screen);
        const int drawnBefore = board->drawn;
        board->Draw(&g);
        EXPECT_EQ(board->drawn - drawnBefore, c.boardDrawn ? 1 : 0);
    }
}

TEST_F(BoardTest, ZoomRectanglesFromTheSourceAndTargetSizes) {
    struct Case {
        const char* name;
        Kit::Rect source;
        Kit::Rect target;
        Kit::Rect to;
    };
    const Case kCases[] = {
        // Narrower target: kx = 0 (integer quotient), so the picture has no width at full zoom.
        {"narrower target",
         {0, 0, 200, 100},
         {50, 50, 100, 200},
         {50 + 50 - 100 * 0, 50 + 100 - 2 * 50, 0, 768 * 2}},
        // A zoom without "source" (all 0) keeps the picture full size instead of dividing by 0.
        {"no source", {0, 0, 0, 0}, {10, 20, 300, 200}, {10 + 150, 20 + 100, 1024, 768}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BoardZoom zoom(1024, 768, c.source, c.target, 0.5f, 0.0f, nullptr);
        EXPECT_EQ(zoom.to, c.to);
    }
}

TEST_F(BoardTest, ZoomWithoutATimeIsFullyZoomedFromTheStart) {
    BoardZoom zoom(1024, 768, Kit::Rect(0, 0, 512, 384), Kit::Rect(0, 0, 1024, 768), 0.0f, 0.0f, nullptr);
    EXPECT_EQ(zoom.currentRect(), zoom.to);
    BoardZoom timed(1024, 768, Kit::Rect(0, 0, 512, 384), Kit::Rect(0, 0, 1024, 768), 1.0f, 0.0f, nullptr);
    EXPECT_EQ(timed.currentRect(), timed.from);
}

} // namespace
} // namespace board_test
