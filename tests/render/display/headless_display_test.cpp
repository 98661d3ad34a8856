// The display on the headless window system, as the application runs it in tests and CI: the
// desktop size, the window and the cursor come from the window system.

#include "tests/render/display/display_fixture.h"

#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

namespace {

// The stand-in application, reading the desktop and the cursor from a headless window system.
class HeadlessApp : public display_test::TestApp {
public:
    explicit HeadlessApp(platform::HeadlessWindowSystem& ws) : mWs(ws) {}
    int GetDesktopWidth() const override { return mWs.GetSystemMetrics(platform::SM_CXSCREEN); }
    int GetDesktopHeight() const override { return mWs.GetSystemMetrics(platform::SM_CYSCREEN); }
    bool GetCursorClientPos(int& x, int& y) const override {
        const platform::Point p = mWs.ScreenToClient(window, mWs.GetCursorPos());
        x = p.x;
        y = p.y;
        return true;
    }
    platform::WindowHandle window = platform::WindowHandle::None;

private:
    platform::HeadlessWindowSystem& mWs;
};

TEST(HeadlessDisplay, WindowedAndFullScreenOnTheHeadlessDesktop) {
    platform::HeadlessWindowSystem ws;
    ASSERT_TRUE(ws.RegisterClass(
        {"MainWindow", 0, [&ws](const platform::Message& m) { return ws.DefWindowProc(m); }}));
    HeadlessApp app(ws);
    // The headless desktop has a real size, so its aspect is defined.
    ASSERT_GT(app.GetDesktopWidth(), 0);
    ASSERT_GT(app.GetDesktopHeight(), 0);
    Kit::DDInterface display(&app, &app);
    app.display = &display;

    app.window = ws.CreateWindow(
        {"MainWindow", "Display", platform::WindowKind::Windowed, {100, 50}, {1024, 768}, false, true});
    ASSERT_NE(app.window, platform::WindowHandle::None);
    ASSERT_EQ(display.Init(app.window, true), Kit::RESULT_OK);
    EXPECT_EQ(display.GetPresentationRect(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_TRUE(display.Redraw());
    EXPECT_EQ(platform::GetHeadlessFrameSink().LastFrame().width, 1024);

    // Full screen with 3D and widescreen on the 1920 × 1080 desktop.
    ws.DestroyWindow(app.window);
    app.window = ws.CreateWindow(
        {"MainWindow", "Display", platform::WindowKind::FullScreen, {}, {1920, 1080}, false, true});
    display.Set3D(true);
    ASSERT_EQ(display.Init(app.window, false), Kit::RESULT_OK);
    EXPECT_EQ(display.GetPresentationRect(), Kit::Rect(240, 0, 1440, 1080));
    EXPECT_TRUE(display.IsWidescreenTargetInUse());

    // The software cursor follows the headless mouse, mapped into the logical screen.
    boost::intrusive_ptr<Kit::Image> cursor(new Kit::DDImage(&display));
    const std::vector<std::uint32_t> white(2 * 2, 0xFFFFFFFFu);
    static_cast<Kit::DDImage*>(cursor.get())->SetBits(white.data(), 2, 2, true);
    display.SetCursorImage(cursor);
    ws.InjectMouseMove({240 + 720, 540}); // the middle of the picture: logical (512, 384)
    display.GetDevice()->SelectWidescreenRenderTarget();
    ASSERT_TRUE(display.Redraw());
    const platform::Frame& f = platform::GetHeadlessFrameSink().LastFrame();
    ASSERT_EQ(f.width, 1920);
    // The 2 × 2 cursor at logical (511, 383) appears about 1.4 times larger around (959, 539).
    EXPECT_EQ(f.At(959, 539), 0xFFFFFFFFu);
    EXPECT_EQ(f.At(100, 100), 0xFF000000u); // letterbox
    EXPECT_EQ(f.At(500, 100), 0xFF000000u); // the cleared picture
    display.SetCursorImage(nullptr);
    cursor.reset();
    app.display = nullptr;
}

} // namespace
