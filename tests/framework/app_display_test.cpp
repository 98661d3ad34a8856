// The application object with its display on the software device: initialisation and its
// results, the presentation rectangle and scaled area, the widescreen frame with its letterbox,
// redraw recovery and the lost-device check.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "platform/device3d.h"
#include "platform/frame_sink.h"
#include "platform/thread.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window_messages.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kit_test::DisplayApp;

class AppDisplayTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        platform::GetHeadlessFrameSink().Reset();
    }
    void TearDown() override {
        platform::Device3D::ClearInjectedFailures();
        platform::Device3D::SimulateCooperativeLevel(platform::kDeviceOk);
        HeadlessAppTest::TearDown();
    }
    static const platform::Frame& Frame() { return platform::GetHeadlessFrameSink().LastFrame(); }
};

TEST_F(AppDisplayTest, WindowedStartPresentsTheLogicalScreen) {
    DisplayApp app(false);
    app.Init();
    ASSERT_TRUE(app.mDDInterface->IsInitialized());
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_EQ(app.mPresentationWidth, 1024);
    EXPECT_EQ(app.mTree->window, Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(app.mTree->logical, Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(app.mRefreshRate, 60);
    app.mTree->MarkAllDirty();
    EXPECT_TRUE(app.DrawDirty());
    EXPECT_EQ(Frame().width, 1024);
}

TEST_F(AppDisplayTest, FittedFullScreenMapsTheLogicalScreenAndDrawsTheLetterbox) {
    DisplayApp app(true);
    app.mWindowedMode = false;
    app.Init();
    Kit::DDInterface& display = *app.mDDInterface;
    ASSERT_TRUE(display.IsInitialized());
    ASSERT_TRUE(display.IsAspectFitted());
    EXPECT_EQ(display.GetPresentationRect(), Kit::Rect(240, 0, 1440, 1080));
    // The widget tree maps display pixels from the presentation rectangle onto the logical screen.
    EXPECT_EQ(app.mTree->window, Kit::Rect(240, 0, 1440, 1080));
    EXPECT_EQ(app.mTree->logical, Kit::Rect(0, 0, 1024, 768));
    int x = 960, y = 540;
    app.mTree->WindowToLogical(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    x = 240, y = 0;
    app.mTree->WindowToLogical(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // A frame: the red logical screen stretched into the pillar box, black bars beside it.
    app.mTree->MarkAllDirty();
    ASSERT_TRUE(app.DrawDirty());
    const platform::Frame& f = Frame();
    ASSERT_EQ(f.width, 1920);
    ASSERT_EQ(f.height, 1080);
    EXPECT_EQ(f.At(0, 500), 0xFF000000u);
    EXPECT_EQ(f.At(239, 500), 0xFF000000u);
    EXPECT_EQ(f.At(240, 500), 0xFFFF0000u);
    EXPECT_EQ(f.At(1679, 1079), 0xFFFF0000u);
    EXPECT_EQ(f.At(1680, 0), 0xFF000000u);
}

// The fitted display presents a desktop-sized frame, so the full-screen window takes the
// desktop's size: the window system shows it unscaled, and a mouse position maps through the
// presentation rectangle once. Without the fit the window has the logical size again.
TEST_F(AppDisplayTest, FullScreenWindowTakesTheDisplaySize) {
    DisplayApp app(true);
    app.mWindowedMode = false;
    app.Init();
    ASSERT_TRUE(app.mDDInterface->IsAspectFitted());
    const auto clientSize = [&] {
        const platform::Rect r = app.WindowSys().GetClientRect(app.mMainWindow);
        return std::pair<int, int>(r.Width(), r.Height());
    };
    EXPECT_EQ(clientSize(), std::make_pair(1920, 1080));
    app.WindowSys().ShowWindow(app.mMainWindow, platform::SW_SHOWNORMAL);

    struct Case {
        platform::Point screen;
        const char* event;
    };
    const auto moves = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.event);
            app.mTree->events.clear();
            windows().InjectMouseMove(c.screen);
            app.WindowSys().PumpMessages();
            while (app.DispatchQueuedMessage()) {
            }
            EXPECT_EQ(app.mTree->events, std::vector<std::string>{c.event});
        }
    };
    // Corners and centre of the pillar box, and a point right of the logical 1024 x 768 that a
    // window of the logical size would not even receive.
    moves({{{240, 0}, "move 0,0"},
           {{960, 540}, "move 512,384"},
           {{1679, 1079}, "move 1023,767"},
           {{1500, 900}, "move 896,640"}});
    // The software cursor is drawn where the mouse is: the display reads the same position.
    int x = 0, y = 0;
    ASSERT_TRUE(app.GetCursorClientPos(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1500, 900));

    // Without 3D the display does not fit: the window goes back to the logical size, which the
    // window system scales like a switched display mode.
    app.Set3DMode(false, true);
    EXPECT_EQ(clientSize(), std::make_pair(1024, 768));
    EXPECT_EQ(app.mTree->window, Kit::Rect(0, 0, 1024, 768));
    moves({{{512, 384}, "move 512,384"}});
    app.Set3DMode(true, true);
    EXPECT_EQ(clientSize(), std::make_pair(1920, 1080));

    // A window is never resized for the display.
    app.SwitchScreenMode(true);
    EXPECT_EQ(clientSize(), std::make_pair(1024, 768));
}

TEST_F(AppDisplayTest, ThreeDThatCannotStartFallsBackToSoftware) {
    DisplayApp app(true);
    platform::Device3D::InjectFailure(platform::DeviceCall::QueryDevice);
    app.Init();
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_TRUE(app.m3DChanged);
    EXPECT_TRUE(app.mDDInterface->IsInitialized());
    app.mTree->MarkAllDirty();
    EXPECT_TRUE(app.DrawDirty());
}

TEST_F(AppDisplayTest, RuntimeErrorSwitchesThreeDOffAndRecovers) {
    DisplayApp app(true);
    app.Init();
    ASSERT_TRUE(app.Is3DAccelerated());
    app.mTree->MarkAllDirty();
    ASSERT_TRUE(app.DrawDirty());
    EXPECT_EQ(Frame().At(10, 10), 0xFFFF0000u);

    platform::Device3D::InjectFailure(platform::DeviceCall::SetTexture);
    app.mTree->fill = Kit::Color(0, 0, 255); // drawn, not put back from the last frame
    app.mTree->MarkAllDirty();
    app.DrawDirty(); // the frame is dropped and the display comes back without 3D
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_TRUE(app.mRedrawFailed);
    EXPECT_TRUE(app.mDDInterface->IsInitialized());
    // The next draw presents again.
    app.DrawDirty();
    EXPECT_FALSE(app.mRedrawFailed);
}

TEST_F(AppDisplayTest, LostDeviceIsReportedOnceUntilReset) {
    DisplayApp app(true);
    app.Init();
    const int inits = app.mDDInterface->GetInitCount();
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceLost);
    app.mTree->MarkAllDirty();
    EXPECT_FALSE(app.DrawDirty());
    EXPECT_FALSE(app.DrawDirty());
    EXPECT_EQ(app.mLostReports, 1);
    EXPECT_TRUE(app.m3DTrouble);
    // Ready to be reset: the display is initialised again and drawing resumes.
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceNotReset);
    EXPECT_TRUE(app.DrawDirty());
    EXPECT_EQ(app.mResets, 1);
    EXPECT_EQ(app.mDDInterface->GetInitCount(), inits + 1);
    EXPECT_FALSE(app.mDeviceLost);
    // Lost again later: reported again.
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceLost);
    EXPECT_FALSE(app.DrawDirty());
    EXPECT_EQ(app.mLostReports, 2);
}

TEST_F(AppDisplayTest, DisplayFailureWithoutThreeDIsFatal) {
    DisplayApp app(false);
    platform::Device3D::InjectFailure(platform::DeviceCall::AttachWindow);
    EXPECT_EQ(kit_test::ExitCodeOf([&] { app.Init(); }), 1);
    const auto boxes = kit_test::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text,
              "Failed to initialize DirectDraw: RESULT_FAIL CreateClipper Windowed: DSERR_GENERIC");
}

TEST_F(AppDisplayTest, ScreenImageIsHandedToTheTreeAtEachDisplayStart) {
    DisplayApp app(true);
    app.Init();
    std::vector<Kit::MemoryImage*>& given = app.mTree->destImages;
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], app.mDDInterface->GetScreenImage());
    ASSERT_NE(given[0], nullptr);

    // A new main window: taken away first, the new display's screen image afterwards.
    given.clear();
    app.SwitchScreenMode(false);
    ASSERT_GE(given.size(), 2u);
    EXPECT_EQ(given.front(), nullptr);
    EXPECT_EQ(given.back(), app.mDDInterface->GetScreenImage());

    // A device ready for reset hands it over again.
    given.clear();
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceNotReset);
    EXPECT_TRUE(app.CheckDevice());
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], app.mDDInterface->GetScreenImage());
}

TEST_F(AppDisplayTest, ThreeDSupportFollowsTheDisplaysReport) {
    DisplayApp app(true);
    EXPECT_FALSE(app.Is3DSupported()); // no display yet
    app.Init();
    EXPECT_TRUE(app.Is3DSupported());
    EXPECT_TRUE(app.Is3DRecommended());
    app.mDDInterface->GetD3DInterface()->SetRecommendation(true, false);
    EXPECT_TRUE(app.Is3DSupported());
    EXPECT_FALSE(app.Is3DRecommended());
    app.mDDInterface->GetD3DInterface()->SetRecommendation(false, true);
    EXPECT_FALSE(app.Is3DSupported());
    EXPECT_FALSE(app.Is3DRecommended());
}

// A modifier that doubles what the game sees of the cursor.
class DoubleModifier final : public WinCurWrapper::BaseCoordsModifier {
public:
    void toScreen(int& x, int& y) override {
        x /= 2;
        y /= 2;
    }
    void modify(int& x, int& y) override {
        x *= 2;
        y *= 2;
    }
};

TEST_F(AppDisplayTest, CursorThreadMovesAtOnceOnlyWhenNoPresentIsDue) {
    DisplayApp app(false);
    app.Init();
    const platform::Point origin = app.WindowSys().ClientToScreen(app.mMainWindow, {0, 0});
    const std::uint32_t period = 1000 / 60; // the headless desktop's 60 Hz
    EXPECT_EQ(app.mCursorRefreshPeriod.load(), period);

    // Just after a present the move is only stored: the next present draws it.
    app.mLastPresentTick = platform::GetTickCount();
    app.WindowSys().SetCursorPos({origin.x + 100, origin.y + 50});
    platform::Point last{0, 0};
    kit_test::AdvanceClock(period + 5);
    EXPECT_FALSE(app.PollCursorOnce(last));
    EXPECT_EQ(app.mDDInterface->GetNextCursorPos(), Kit::Point(100, 50));
    EXPECT_EQ(last.x, 0); // not remembered
    EXPECT_FALSE(app.mCursorMoveRequested);

    // More than a refresh period + 5 ms since it: moved at once, and a present is asked for.
    kit_test::AdvanceClock(1);
    EXPECT_TRUE(app.PollCursorOnce(last));
    EXPECT_EQ(last.x, 100);
    EXPECT_EQ(last.y, 50);
    EXPECT_TRUE(app.mCursorMoveRequested);
    EXPECT_FALSE(app.PollCursorOnce(last)); // no change since

    // A clean screen is presented for the cursor alone, which then counts as drawn there.
    app.mTree->dirty = false;
    const std::uint32_t presented = app.mLastPresentTick;
    EXPECT_TRUE(app.DrawDirty());
    EXPECT_NE(app.mLastPresentTick.load(), presented);
    EXPECT_FALSE(app.mCursorMoveRequested);
    EXPECT_EQ(app.mDDInterface->GetCurrentCursorPos(), Kit::Point(100, 50));

    // The position goes through the cursor wrapper: an installed modifier applies.
    DoubleModifier doubled;
    WinCurWrapper::instance().installModifier(&doubled);
    app.WindowSys().SetCursorPos({origin.x / 2 + 30, origin.y / 2 + 20});
    platform::Point p{};
    ASSERT_TRUE(WinCurWrapper::instance().getCursorPos(p));
    kit_test::AdvanceClock(period + 6);
    EXPECT_TRUE(app.PollCursorOnce(last));
    EXPECT_EQ(app.mDDInterface->GetNextCursorPos(), Kit::Point(p.x - origin.x, p.y - origin.y));
    int x = 0, y = 0;
    ASSERT_TRUE(app.GetCursorClientPos(x, y)); // the display's software cursor reads it too
    EXPECT_EQ(x, p.x - origin.x);
    WinCurWrapper::instance().removeModifier(&doubled);
}

TEST_F(AppDisplayTest, CursorThreadRunsAboveNormalPriority) {
    DisplayApp app(false);
    app.Init();
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
    app.LaunchCursorPoller();
    EXPECT_TRUE(app.mCursorPollerRunning);
    EXPECT_EQ(platform::CurrentThreadPriority(), platform::ThreadPriority::AboveNormal);
    app.Shutdown();
    EXPECT_FALSE(app.mCursorPollerRunning);
    platform::SetCurrentThreadPriority(platform::ThreadPriority::Normal);
}

} // namespace
