#include "platform/clock.h"
#include "platform/headless_window_system.h"
#include "platform/win_cur_wrapper.h"
#include "platform/window_messages.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Seen {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// A desktop with a main window (class that asks for double clicks) at a known place, active,
// and a recording window procedure that leaves everything else to the default processing.
class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const WindowProc record = [this](const Message& m) -> std::intptr_t {
            seen.push_back({m.window, m.message, m.wParam, m.lParam});
            return ws.DefWindowProc(m);
        };
        ASSERT_TRUE(ws.RegisterClass({"MainWindow", CS_DBLCLKS, record}));
        ASSERT_TRUE(ws.RegisterClass({"InvisWindow", 0, record}));
        main = ws.CreateWindow(
            {"MainWindow", "Test", WindowKind::Windowed, {100, 100}, {640, 480}, false, true});
        ASSERT_NE(main, WindowHandle::None);
        Drain();
    }

    // Pumps and returns what the procedures saw, without the messages a test did not ask for.
    std::vector<Seen> Drain(const std::set<std::uint32_t>& skip = {WM_SETCURSOR, WM_PAINT, WM_ACTIVATEAPP}) {
        seen.clear();
        ws.PumpMessages();
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (!skip.contains(s.message)) out.push_back(s);
        return out;
    }

    // Screen position of a client point of the main window.
    Point At(int x, int y) const { return ws.ClientToScreen(main, {x, y}); }

    std::uint32_t tick = 1000;
    HeadlessWindowSystem ws{[this] { return tick; }};
    WindowHandle main = WindowHandle::None;
    std::vector<Seen> seen;
};

std::vector<std::uint32_t> Codes(const std::vector<Seen>& s) {
    std::vector<std::uint32_t> codes;
    for (const Seen& m : s)
        codes.push_back(m.message);
    return codes;
}

constexpr std::intptr_t kUp = KF_REPEAT_BIT | KF_UP_BIT;

TEST_F(WindowSystemTest, KeyMessagesCarryCodesAndLParamBits) {
    struct Step {
        int vk;
        bool down;
        bool extended;
    };
    struct Expect {
        std::uint32_t message;
        int vk;
        std::intptr_t lParam;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Expect> expected;
    };
    const Case cases[] = {
        {"plain press",
         {{'A', true, false}, {'A', false, false}},
         {{WM_KEYDOWN, 'A', 1}, {WM_KEYUP, 'A', 1 | kUp}}},
        {"auto-repeat is a repeated down",
         {{'A', true, false}, {'A', true, false}, {'A', false, false}},
         {{WM_KEYDOWN, 'A', 1}, {WM_KEYDOWN, 'A', 1 | KF_REPEAT_BIT}, {WM_KEYUP, 'A', 1 | kUp}}},
        {"Alt makes system keys",
         {{VK_MENU, true, false}, {'X', true, false}, {'X', false, false}, {VK_MENU, false, false}},
         {{WM_SYSKEYDOWN, VK_MENU, 1 | KF_ALTDOWN_BIT},
          {WM_SYSKEYDOWN, 'X', 1 | KF_ALTDOWN_BIT},
          {WM_SYSKEYUP, 'X', 1 | KF_ALTDOWN_BIT | kUp},
          {WM_SYSKEYUP, VK_MENU, 1 | KF_ALTDOWN_BIT | kUp}}},
        {"F10 alone is a system key",
         {{VK_F10, true, false}, {VK_F10, false, false}},
         {{WM_SYSKEYDOWN, VK_F10, 1}, {WM_SYSKEYUP, VK_F10, 1 | kUp}}},
        {"Control with Alt is not a system key",
         {{VK_CONTROL, true, false}, {VK_MENU, true, false}, {'D', true, false}},
         {{WM_KEYDOWN, VK_CONTROL, 1},
          {WM_KEYDOWN, VK_MENU, 1 | KF_ALTDOWN_BIT},
          {WM_KEYDOWN, 'D', 1 | KF_ALTDOWN_BIT}}},
        {"right Control is extended",
         {{VK_CONTROL, true, true}},
         {{WM_KEYDOWN, VK_CONTROL, 1 | KF_EXTENDED_BIT}}},
        {"left and right Shift are two keys",
         {{VK_SHIFT, true, false}, {VK_SHIFT, true, true}},
         {{WM_KEYDOWN, VK_SHIFT, 1}, {WM_KEYDOWN, VK_SHIFT, 1 | KF_EXTENDED_BIT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            if (s.down)
                ws.InjectKeyDown(s.vk, s.extended);
            else
                ws.InjectKeyUp(s.vk, s.extended);
        }
        const std::vector<Seen> got = Drain({WM_SETCURSOR, WM_PAINT, WM_ACTIVATEAPP, WM_CHAR, WM_SYSCHAR});
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].window, main);
            EXPECT_EQ(got[i].message, c.expected[i].message);
            EXPECT_EQ(got[i].wParam, static_cast<std::uintptr_t>(c.expected[i].vk));
            EXPECT_EQ(got[i].lParam, c.expected[i].lParam);
        }
        // Release whatever the case left down, so the next case starts clean.
        for (int vk : {VK_MENU, VK_CONTROL, VK_SHIFT, int{'A'}, int{'D'}}) {
            ws.InjectKeyUp(vk, false);
            ws.InjectKeyUp(vk, true);
        }
        Drain();
    }
}

TEST_F(WindowSystemTest, CharactersAreWindows1252BytesAndControlCharactersComeOnce) {
    struct Case {
        const char* name;
        std::vector<int> modifiers; // held while the key is pressed
        int vk;                     // 0: no key, only text
        const char* text;           // native text after the key-down (may duplicate the key)
        std::vector<std::pair<std::uint32_t, int>> expected;
    };
    const Case cases[] = {
        {"Enter", {}, VK_RETURN, "\r", {{WM_CHAR, 13}}},
        {"Escape", {}, VK_ESCAPE, "\x1b", {{WM_CHAR, 27}}},
        {"Backspace", {}, VK_BACK, "", {{WM_CHAR, 8}}},
        {"Tab", {}, VK_TAB, "\t", {{WM_CHAR, 9}}},
        {"Shift+Tab", {VK_SHIFT}, VK_TAB, "", {{WM_CHAR, 9}}},
        {"Ctrl+A", {VK_CONTROL}, 'A', "a", {{WM_CHAR, 1}}},
        {"Ctrl+V", {VK_CONTROL}, 'V', "", {{WM_CHAR, 22}}},
        {"Ctrl+Z", {VK_CONTROL}, 'Z', "z", {{WM_CHAR, 26}}},
        {"Alt+Enter", {VK_MENU}, VK_RETURN, "", {{WM_SYSCHAR, 13}}},
        {"Alt+R", {VK_MENU}, 'R', "r", {{WM_SYSCHAR, 'r'}}},
        {"letter", {}, 'Q', "q", {{WM_CHAR, 'q'}}},
        {"shifted letter", {VK_SHIFT}, 'Q', "Q", {{WM_CHAR, 'Q'}}},
        {"AltGr character", {VK_CONTROL, VK_MENU}, 'Q', "@", {{WM_CHAR, '@'}}},
        {"Latin-1 letter", {}, 0, "\xC3\xA9", {{WM_CHAR, 0xE9}}},
        {"euro sign", {}, 0, "\xE2\x82\xAC", {{WM_CHAR, 0x80}}},
        {"two characters", {}, 0, "ok", {{WM_CHAR, 'o'}, {WM_CHAR, 'k'}}},
        {"outside the code page", {}, 0, "\xE4\xB8\xAD", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int m : c.modifiers)
            ws.InjectKeyDown(m);
        if (c.vk) ws.InjectKeyDown(c.vk);
        ws.InjectText(c.text);
        if (c.vk) ws.InjectKeyUp(c.vk);
        for (int m : c.modifiers)
            ws.InjectKeyUp(m);
        std::vector<std::pair<std::uint32_t, int>> chars;
        for (const Seen& s : Drain())
            if (s.message == WM_CHAR || s.message == WM_SYSCHAR)
                chars.emplace_back(s.message, static_cast<int>(s.wParam));
        EXPECT_EQ(chars, c.expected);
    }
}

TEST_F(WindowSystemTest, RepeatedEnterRepeatsItsCharacter) {
    ws.InjectKeyDown(VK_RETURN);
    ws.InjectKeyDown(VK_RETURN);
    ws.InjectKeyUp(VK_RETURN);
    EXPECT_EQ(Codes(Drain()),
              (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST(WindowSystemWheel, WholeNotchesAndKeptFractions) {
    struct Case {
        const char* name;
        std::vector<double> moves;
        std::vector<int> deltas; // signed high words delivered
    };
    const Case cases[] = {
        {"one notch up", {1}, {120}},
        {"one notch down", {-1}, {-120}},
        {"quarters add up", {0.25, 0.25, 0.25, 0.25}, {120}},
        {"the rest waits for more", {0.75, 0.5, 0.5, 0.25}, {120, 120}},
        {"two and a half at once", {2.5, 0.5}, {240, 120}},
        {"a turn back forgets the rest", {0.5, -0.25, -0.75}, {-120}},
        {"fractions that never make a notch", {0.1, -0.1, 0.1}, {}},
        // One message carries at most 273 notches; the excess of a larger turn is not kept,
        // so no run of large turns overflows the sum.
        {"a turn past what a message carries", {300, 0.5, 0.5}, {32760, 120}},
        {"huge turns, each held", {17895697, 17895697, -1e300}, {32760, 32760, -32760}},
        {"no number is no turn", {std::numeric_limits<double>::quiet_NaN(), 1}, {120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessWindowSystem ws([] { return 0u; });
        std::vector<int> deltas;
        ASSERT_TRUE(ws.RegisterClass({"MainWindow", 0, [&deltas](const Message& m) -> std::intptr_t {
                                          if (m.message == WM_MOUSEWHEEL)
                                              deltas.push_back(SignedHighWord(m.wParam));
                                          return 0;
                                      }}));
        const WindowHandle w =
            ws.CreateWindow({"MainWindow", "", WindowKind::Windowed, {0, 0}, {100, 100}, false, true});
        ws.InjectMouseMove(ws.ClientToScreen(w, {10, 10}));
        for (double m : c.moves)
            ws.InjectWheel(m);
        ws.PumpMessages();
        EXPECT_EQ(deltas, c.deltas);
    }
}

TEST_F(WindowSystemTest, DoubleClicksOnlyForClassesThatAskAndOnlyWhenCloseInTimeAndPlace) {
    const WindowHandle plain =
        ws.CreateWindow({"InvisWindow", "Plain", WindowKind::Windowed, {900, 100}, {200, 200}, false, true});
    ASSERT_NE(plain, WindowHandle::None);
    Drain();
    struct Case {
        const char* name;
        WindowHandle window;
        MouseButton button;
        std::uint32_t gap;
        int dx;
        std::vector<std::uint32_t> downs;
    };
    const Case cases[] = {
        {"left double", main, MouseButton::Left, 200, 0, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"right double", main, MouseButton::Right, 200, 0, {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}},
        {"middle double", main, MouseButton::Middle, 200, 0, {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK}},
        {"just in time and place", main, MouseButton::Left, 500, 2, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
        {"too slow", main, MouseButton::Left, 501, 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"too far", main, MouseButton::Left, 100, 3, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
        {"class without the style", plain, MouseButton::Left, 100, 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick += 10000; // far from any earlier click
        const Point p = ws.ClientToScreen(c.window, {50, 50});
        ws.InjectClick(p, c.button);
        tick += c.gap;
        ws.InjectClick({p.x + c.dx, p.y}, c.button);
        std::vector<std::uint32_t> downs;
        for (const Seen& s : Drain()) {
            if (s.message == WM_MOUSEMOVE || s.message == WM_LBUTTONUP || s.message == WM_RBUTTONUP ||
                s.message == WM_MBUTTONUP)
                continue;
            EXPECT_EQ(s.window, c.window);
            downs.push_back(s.message);
        }
        EXPECT_EQ(downs, c.downs);
    }
}

TEST_F(WindowSystemTest, ThirdClickStartsOverAndButtonFlagsFollowThePress) {
    const Point p = At(20, 30);
    for (int i = 0; i < 3; ++i) {
        ws.InjectClick(p);
        tick += 100;
    }
    std::vector<Seen> got;
    for (const Seen& s : Drain())
        if (s.message != WM_MOUSEMOVE) got.push_back(s);
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                      WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(got[0].wParam, MK_LBUTTON);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(SignedLowWord(static_cast<std::uintptr_t>(got[0].lParam)), 20);
    EXPECT_EQ(SignedHighWord(static_cast<std::uintptr_t>(got[0].lParam)), 30);
}

TEST_F(WindowSystemTest, TimerMessagesCollapseAndNeverCatchUp) {
    ASSERT_TRUE(ws.SetTimer(main, 100, 10));
    tick += 55; // five periods and a half pass without a pump
    std::vector<Seen> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_TIMER);
    EXPECT_EQ(got[0].wParam, 100u);
    EXPECT_TRUE(Drain().empty()) << "not due again at the same time";
    tick += 9;
    EXPECT_TRUE(Drain().empty());
    tick += 1;
    EXPECT_EQ(Drain().size(), 1u);
    // Waiting input comes first; the timer only when nothing else waits.
    tick += 10;
    ws.InjectKeyPress('K');
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_TIMER}));
    ASSERT_TRUE(ws.KillTimer(main, 100));
    tick += 100;
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowSystemTest, NothingIsDeliveredAfterACloseRequest) {
    // Input behind a waiting close is dropped; the close itself, left to the default
    // processing, destroys the window.
    ws.InjectCloseRequest(main);
    ws.InjectKeyPress('A');
    ws.InjectClick(At(5, 5));
    EXPECT_EQ(Codes(Drain({})), (std::vector<std::uint32_t>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(ws.IsWindow(main));
    // Nothing reaches a destroyed window: not input, not posts, not its timers.
    ws.InjectKeyPress('B');
    ws.InjectClick({120, 140});
    EXPECT_FALSE(ws.PostMessage(main, WM_USER, 0, 0));
    EXPECT_FALSE(ws.SetTimer(main, 1, 10));
    EXPECT_TRUE(Drain({}).empty());
}

TEST_F(WindowSystemTest, MessagesWaitingForAWindowDieWithIt) {
    ASSERT_TRUE(ws.SetTimer(main, 7, 10));
    ASSERT_TRUE(ws.PostMessage(main, WM_USER, 1, 2));
    ws.InjectKeyPress('A');
    ASSERT_TRUE(ws.DestroyWindow(main));
    tick += 50;
    EXPECT_TRUE(Drain({}).empty());
}

TEST_F(WindowSystemTest, AltF4ClosesThroughTheDefaultProcessing) {
    ws.InjectKeyDown(VK_MENU);
    ws.InjectKeyDown(VK_F4);
    const std::vector<Seen> got = Drain({WM_SETCURSOR, WM_PAINT, WM_ACTIVATEAPP});
    EXPECT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE,
                                                      WM_DESTROY}));
    EXPECT_FALSE(ws.IsWindow(main));
}

TEST_F(WindowSystemTest, CaptureTakesTheMouseOutsideTheWindow) {
    const Point outside = At(-30, 700); // below and left of the client area
    ws.InjectMouseMove(outside);
    ws.InjectMouseMove(At(-1, 5)); // on the frame: not the client area
    EXPECT_TRUE(Drain().empty());

    EXPECT_EQ(ws.SetCapture(main), WindowHandle::None);
    EXPECT_EQ(ws.GetCapture(), main);
    ws.InjectMouseMove(outside);
    ws.InjectMouseButton(MouseButton::Left, false);
    std::vector<Seen> got = Drain({});
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_LBUTTONUP}))
        << "no WM_SETCURSOR while captured";
    EXPECT_EQ(SignedLowWord(static_cast<std::uintptr_t>(got[0].lParam)), -30);
    EXPECT_EQ(SignedHighWord(static_cast<std::uintptr_t>(got[0].lParam)), 700);

    ASSERT_TRUE(ws.ReleaseCapture());
    ws.InjectMouseMove(At(-40, 710));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowSystemTest, MouseMovesCollapseAndAskForTheCursorFirst) {
    ws.InjectMouseMove(At(1, 1));
    ws.InjectMouseMove(At(2, 2));
    ws.InjectMouseMove(At(3, 4));
    const std::vector<Seen> got = Drain({});
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_SETCURSOR, WM_MOUSEMOVE}));
    EXPECT_EQ(got[0].wParam, static_cast<std::uintptr_t>(main));
    EXPECT_EQ(got[0].lParam, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(got[1].lParam, MakeLParam(3, 4));
    EXPECT_EQ(ws.GetCursorPos(), At(3, 4));
}

TEST_F(WindowSystemTest, MouseFilterSwallowsMouseMessagesOnly) {
    bool locked = true;
    ws.SetMouseFilter([&locked](const Message&) { return locked; });
    ws.InjectClick(At(10, 10));
    ws.InjectWheel(1);
    ws.InjectKeyPress('A');
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_KEYUP}));
    locked = false;
    tick += 1000;
    ws.InjectClick(At(11, 10));
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WindowSystemTest, MinimiseAndRestoreReportSizeAndActivation) {
    EXPECT_EQ(ws.GetActiveWindow(), main);
    EXPECT_TRUE(ws.ShowWindow(main, SW_MINIMIZE));
    EXPECT_TRUE(ws.IsIconic(main));
    std::vector<Seen> got = Drain({WM_SETCURSOR});
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_SIZE, WM_ACTIVATEAPP}));
    EXPECT_EQ(got[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(got[1].wParam, 0u);
    EXPECT_EQ(ws.GetActiveWindow(), WindowHandle::None);
    WindowPlacement placement;
    ASSERT_TRUE(ws.GetWindowPlacement(main, placement));
    EXPECT_EQ(placement.showCommand, SW_SHOWMINIMIZED);
    EXPECT_EQ(placement.normalPosition, ws.GetWindowRect(main));

    // Keys go nowhere while another application is active.
    ws.InjectKeyPress('A');
    EXPECT_TRUE(Drain().empty());

    ws.ShowWindow(main, SW_RESTORE);
    ws.SetForegroundWindow(main);
    got = Drain({WM_SETCURSOR});
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_SIZE, WM_ACTIVATEAPP, WM_PAINT}));
    EXPECT_EQ(got[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(got[0].lParam, MakeLParam(640, 480));
    EXPECT_EQ(got[1].wParam, 1u);
    EXPECT_FALSE(ws.IsIconic(main));
}

TEST_F(WindowSystemTest, MaximiseFillsTheWorkAreaAndRestoreReturns) {
    const Rect before = ws.GetWindowRect(main);
    ws.SendMessage(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(ws.IsZoomed(main));
    EXPECT_EQ(ws.GetWindowRect(main), ws.GetWorkArea());
    std::vector<Seen> got = Drain();
    std::vector<Seen> sizes;
    for (const Seen& s : got)
        if (s.message == WM_SIZE) sizes.push_back(s);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MAXIMIZED);
    const Size outer = ws.OuterSizeForClient({0, 0}, false);
    EXPECT_EQ(sizes[0].lParam, MakeLParam(1920 - outer.width, 1040 - outer.height));
    ws.ShowWindow(main, SW_RESTORE);
    EXPECT_EQ(ws.GetWindowRect(main), before);
}

TEST_F(WindowSystemTest, ActivationIsToldToEveryWindow) {
    const WindowHandle invisible =
        ws.CreateWindow({"InvisWindow", "Test", WindowKind::MessageOnly, {}, {}, false, false});
    ws.InjectActivation(false);
    std::set<WindowHandle> told;
    for (const Seen& s : Drain({}))
        if (s.message == WM_ACTIVATEAPP && s.wParam == 0) told.insert(s.window);
    EXPECT_EQ(told, (std::set<WindowHandle>{main, invisible}));
    ws.InjectActivation(true);
    EXPECT_EQ(ws.GetActiveWindow(), main);
    EXPECT_EQ(ws.GetFocus(), main);
}

TEST_F(WindowSystemTest, PaintComesOnceAfterShowingAndAfterExposure) {
    const WindowHandle other =
        ws.CreateWindow({"InvisWindow", "Other", WindowKind::Windowed, {0, 0}, {100, 100}, false, false});
    EXPECT_TRUE(Drain({}).empty()) << "a hidden window is not painted";
    ws.ShowWindow(other, SW_SHOWNOACTIVATE);
    std::vector<Seen> got = Drain({});
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_PAINT}));
    EXPECT_EQ(got[0].window, other);
    ws.InjectExpose(main);
    got = Drain({});
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_PAINT}));
    EXPECT_EQ(got[0].window, main);
}

TEST_F(WindowSystemTest, GeometryOfWindowedAndFullScreenWindows) {
    const Size outer = ws.OuterSizeForClient({640, 480}, true);
    EXPECT_EQ(ws.GetWindowRect(main), (Rect{100, 100, 100 + outer.width, 100 + outer.height}));
    EXPECT_EQ(ws.GetClientRect(main), (Rect{0, 0, 640, 480}));
    const Point origin = ws.ClientToScreen(main, {0, 0});
    EXPECT_GT(origin.x, 100);
    EXPECT_GT(origin.y, 100);
    EXPECT_EQ(ws.ScreenToClient(main, {origin.x + 7, origin.y + 9}), (Point{7, 9}));
    EXPECT_EQ(ws.WindowFromPoint(origin), main);
    EXPECT_EQ(ws.WindowFromPoint({1900, 1000}), WindowHandle::None);

    // A full-screen window is topmost and its client area is the screen.
    const WindowHandle full =
        ws.CreateWindow({"MainWindow", "Full", WindowKind::FullScreen, {}, {1024, 768}, false, true});
    EXPECT_EQ(ws.GetWindowRect(full), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(ws.ClientToScreen(full, {5, 6}), (Point{5, 6}));
    ws.BringWindowToTop(main);
    EXPECT_EQ(ws.WindowFromPoint(origin), full);

    EXPECT_TRUE(ws.MoveWindow(main, {200, 50, 200 + outer.width, 50 + outer.height}, false));
    EXPECT_EQ(ws.ClientToScreen(main, {0, 0}), (Point{origin.x + 100, origin.y - 50}));
    WindowPlacement placement;
    ASSERT_TRUE(ws.GetWindowPlacement(main, placement));
    EXPECT_EQ(placement.showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(placement.normalPosition.left, 200);
    EXPECT_EQ(placement.normalPosition.top, 50);
}

TEST_F(WindowSystemTest, DesktopAndDisplayModes) {
    EXPECT_EQ(ws.GetWorkArea(), (Rect{0, 0, 1920, 1040}));
    EXPECT_EQ(ws.GetCurrentDisplayMode(), (DisplayMode{1920, 1080, 32, 60}));
    EXPECT_EQ(ws.GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(ws.GetSystemMetrics(SM_CYFULLSCREEN), 1040 - ws.GetSystemMetrics(SM_CYCAPTION));
    EXPECT_FALSE(ws.IsScreenSaverActive());

    const std::vector<DisplayMode> modes = ws.EnumDisplayModes();
    EXPECT_NE(std::find(modes.begin(), modes.end(), DisplayMode{1024, 768, 32, 60}), modes.end());
    for (const DisplayMode& m : modes)
        EXPECT_TRUE(m.width <= 1920 && m.height <= 1080);

    EXPECT_FALSE(ws.ChangeDisplayMode(1000, 700));
    EXPECT_FALSE(ws.ChangeDisplayMode(2560, 1440)) << "larger than the desktop";
    ASSERT_TRUE(ws.ChangeDisplayMode(1024, 768));
    EXPECT_EQ(ws.GetCurrentDisplayMode().width, 1024);
    EXPECT_EQ(ws.GetSystemMetrics(SM_CYSCREEN), 768);
    std::vector<Seen> got = Drain();
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_DISPLAYCHANGE}));
    EXPECT_EQ(got[0].lParam, MakeLParam(1024, 768));
    ws.RestoreDisplayMode();
    EXPECT_FALSE(ws.IsDisplayModeChanged());
    EXPECT_EQ(ws.GetCurrentDisplayMode().width, 1920);
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_DISPLAYCHANGE}));
}

TEST_F(WindowSystemTest, RegisteredMessagesAndBroadcasts) {
    const std::uint32_t notify = ws.RegisterWindowMessage("QuendalNotify");
    EXPECT_GE(notify, WM_REGISTERED_FIRST);
    EXPECT_EQ(ws.RegisterWindowMessage("quendalnotify"), notify);
    EXPECT_NE(ws.RegisterWindowMessage("Other"), notify);
    ws.BroadcastMessage(notify, 0, 0);
    const std::vector<Seen> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, notify);
}

TEST_F(WindowSystemTest, CursorsAndClipboard) {
    EXPECT_EQ(ws.GetCursor(), ws.LoadSystemCursor(IDC_ARROW));
    EXPECT_EQ(ws.LoadSystemCursor(IDC_UPARROW), ws.LoadSystemCursor(IDC_ARROW));
    EXPECT_EQ(ws.LoadSystemCursor(IDC_HAND), static_cast<CursorHandle>(IDC_HAND));
    EXPECT_EQ(ws.LoadCursorFromFile("/nonexistent/x.cur"), ws.LoadSystemCursor(IDC_ARROW));

    // A 32×32 cursor: an opaque white square with a black border at the top-left.
    std::vector<std::uint8_t> andMask(MaskRowBytes(32) * 32, 0xFF), xorMask(MaskRowBytes(32) * 32, 0);
    for (int y = 0; y < 4; ++y) {
        andMask[static_cast<std::size_t>(y) * 4] = 0x0F;                        // x 0..3 opaque
        xorMask[static_cast<std::size_t>(y) * 4] = y == 0 || y == 3 ? 0 : 0x60; // x 1, 2 white inside
    }
    const CursorHandle hand = ws.CreateMaskCursor(32, 32, {11, 4}, andMask, xorMask);
    ASSERT_NE(hand, CursorHandle::None);
    const CursorShape* shape = ws.GetCursorShape(hand);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->hotSpot, (Point{11, 4}));
    EXPECT_EQ(shape->pixels[0], 0xFF000000u);
    EXPECT_EQ(shape->pixels[32 + 1], 0xFFFFFFFFu);
    EXPECT_EQ(shape->pixels[32 + 3], 0xFF000000u);
    EXPECT_EQ(shape->pixels[4], 0u);
    EXPECT_EQ(ws.CreateMaskCursor(32, 32, {}, std::span(andMask).first(10), xorMask), CursorHandle::None);

    EXPECT_EQ(ws.SetCursor(hand), ws.LoadSystemCursor(IDC_ARROW));
    EXPECT_EQ(ws.GetCursor(), hand);
    EXPECT_EQ(ws.ShowCursor(false), -1);
    EXPECT_FALSE(ws.IsCursorShown());
    EXPECT_EQ(ws.ShowCursor(true), 0);
    EXPECT_TRUE(ws.IsCursorShown());
    EXPECT_TRUE(ws.DestroyCursor(hand));
    EXPECT_EQ(ws.GetCursor(), ws.LoadSystemCursor(IDC_ARROW)) << "the destroyed cursor is no longer shown";

    EXPECT_EQ(ws.GetClipboardText(), "");
    ASSERT_TRUE(ws.SetClipboardText("10, 20, 30, 40\x80"));
    EXPECT_EQ(ws.GetClipboardText(), "10, 20, 30, 40\x80");
    ASSERT_TRUE(ws.EmptyClipboard());
    EXPECT_EQ(ws.GetClipboardText(), "");
}

TEST_F(WindowSystemTest, WarpedCursorMovesAndIsLastInput) {
    tick = 5000;
    ASSERT_TRUE(ws.SetCursorPos(At(30, 40)));
    EXPECT_EQ(ws.GetCursorPos(), At(30, 40));
    EXPECT_EQ(ws.GetLastInputTime(), 5000u);
    const std::vector<Seen> got = Drain();
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_MOUSEMOVE}));
    EXPECT_EQ(got[0].lParam, MakeLParam(30, 40));
}

// A warp to where the cursor already is posts nothing: a window that warps the cursor back on
// every mouse move it gets does not make moves for ever.
TEST_F(WindowSystemTest, WarpToTheCursorsOwnPlacePostsNothing) {
    ASSERT_TRUE(ws.SetCursorPos(At(30, 40)));
    (void)Drain();
    tick = 6000;
    ASSERT_TRUE(ws.SetCursorPos(At(30, 40)));
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(ws.GetCursorPos(), At(30, 40));
    ASSERT_TRUE(ws.SetCursorPos(At(31, 40)));
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_MOUSEMOVE}));
}

// The cursor-polling thread reads the position and converts it while the main thread pumps.
TEST_F(WindowSystemTest, CursorQueriesAreSafeFromAnotherThread) {
    std::atomic<bool> done{false};
    std::thread poller([&] {
        while (!done) {
            const Point p = ws.ScreenToClient(main, ws.GetCursorPos());
            EXPECT_GE(p.x, -1000);
            (void)ws.WindowFromPoint(p);
        }
    });
    for (int i = 0; i < 200; ++i) {
        ws.InjectMouseMove(At(i % 50, i % 40));
        ws.PumpMessages();
    }
    done = true;
    poller.join();
}

TEST(BackendChoice, HeadlessWhenTheEnvironmentAsks) {
    const char* before = std::getenv("QUENDAL_HEADLESS");
    const std::string saved = before ? before : "";
    for (const char* value : {"1", "yes"}) {
        ::setenv("QUENDAL_HEADLESS", value, 1);
        EXPECT_TRUE(HeadlessRequested()) << value;
    }
    for (const char* value : {"", "0"}) {
        ::setenv("QUENDAL_HEADLESS", value, 1);
        EXPECT_FALSE(HeadlessRequested()) << value;
    }
    ::unsetenv("QUENDAL_HEADLESS");
    EXPECT_FALSE(HeadlessRequested());
    if (before) ::setenv("QUENDAL_HEADLESS", saved.c_str(), 1);
}

// A modifier that shifts what the game sees by (dx, dy) and takes it back for moves.
class ShiftModifier final : public WinCurWrapper::BaseCoordsModifier {
public:
    ShiftModifier(int dx, int dy, int* deleted = nullptr) : mDx(dx), mDy(dy), mDeleted(deleted) {}
    ~ShiftModifier() override {
        if (mDeleted) ++*mDeleted;
    }
    void toScreen(int& x, int& y) override {
        x -= mDx;
        y -= mDy;
    }
    void modify(int& x, int& y) override {
        x += mDx;
        y += mDy;
    }

private:
    int mDx, mDy;
    int* mDeleted;
};

TEST(WinCurWrapper, FirstInstalledModifierBendsEveryRead) {
    HeadlessWindowSystem windows;
    WinCurWrapper& wrapper = WinCurWrapper::instance();
    EXPECT_EQ(&wrapper, &WinCurWrapper::instance());
    wrapper.setWindowSystem(&windows);
    windows.SetCursorPos({300, 200});

    // No modifier: exactly the system's position.
    Point p{};
    ASSERT_TRUE(wrapper.getCursorPos(p));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);

    int deleted = 0;
    ShiftModifier first(10, -5, &deleted);
    wrapper.installModifier(&first);
    ASSERT_TRUE(wrapper.getCursorPos(p));
    EXPECT_EQ(p.x, 310);
    EXPECT_EQ(p.y, 195);
    // Moving goes back through the modifier: the game's (50, 50) is the screen's (40, 55).
    EXPECT_TRUE(wrapper.setCursorPos(50, 50));
    EXPECT_EQ(windows.GetCursorPos().x, 40);
    EXPECT_EQ(windows.GetCursorPos().y, 55);

    // Installing empties the list (nothing is deleted: the installer owns its modifier); only
    // the new one bends. Removing erases it, again without deleting.
    ShiftModifier second(1, 1, &deleted);
    wrapper.installModifier(&second);
    EXPECT_FALSE(wrapper.isInstalled(&first));
    EXPECT_TRUE(wrapper.isInstalled(&second));
    ASSERT_TRUE(wrapper.getCursorPos(p));
    EXPECT_EQ(p.x, 41);
    EXPECT_EQ(p.y, 56);
    EXPECT_FALSE(wrapper.removeModifier(&first));
    EXPECT_TRUE(wrapper.removeModifier(&second));
    EXPECT_FALSE(wrapper.hasModifier());
    EXPECT_FALSE(wrapper.removeModifier(&second));
    EXPECT_EQ(deleted, 0);
    ASSERT_TRUE(wrapper.getCursorPos(p));
    EXPECT_EQ(p.x, 40); // exactly the system's again
    wrapper.installModifier(nullptr);
    EXPECT_FALSE(wrapper.hasModifier());

    // A modifier whose toScreen is the base's moves the cursor exactly where asked.
    WinCurWrapper::BaseCoordsModifier plain;
    wrapper.installModifier(&plain);
    EXPECT_TRUE(wrapper.setCursorPos(12, 34));
    EXPECT_EQ(windows.GetCursorPos().x, 12);
    EXPECT_EQ(windows.GetCursorPos().y, 34);
    EXPECT_TRUE(wrapper.removeModifier(&plain));

    // Without a window system nothing can be read, and the point is left alone.
    wrapper.setWindowSystem(nullptr);
    p = {7, 7};
    EXPECT_FALSE(wrapper.getCursorPos(p));
    EXPECT_EQ(p.x, 7);
    EXPECT_FALSE(wrapper.setCursorPos(1, 1));
}

// Says so on standard error when it is deleted.
class LoudModifier final : public WinCurWrapper::BaseCoordsModifier {
public:
    ~LoudModifier() override { std::fputs("leftover modifier deleted\n", stderr); }
};

TEST(WinCurWrapperDeathTest, ModifiersLeftAtExitAreDeletedWithTheWrapper) {
    EXPECT_EXIT(
        {
            WinCurWrapper::instance().installModifier(new LoudModifier());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "leftover modifier deleted");
}

} // namespace
} // namespace platform

namespace platform {
namespace {

// The loss of the display (the SDL back end reports the X server's end) runs the handler once,
// from the thread that reported it, however often the broken connection reports it again; a loss
// before the handler is set runs it as it is set; a cleared handler is not run.
TEST_F(WindowSystemTest, TheDisplaysLossRunsItsHandlerOnce) {
    int calls = 0;
    ws.SetDisplayLostHandler([&] { ++calls; });
    EXPECT_FALSE(ws.IsDisplayLost());
    std::thread([&] {
        ws.ReportDisplayLost();
        ws.ReportDisplayLost();
    }).join();
    ws.ReportDisplayLost();
    EXPECT_TRUE(ws.IsDisplayLost());
    EXPECT_EQ(calls, 1);
    ws.SetDisplayLostHandler([&] { calls += 10; });
    EXPECT_EQ(calls, 1) << "a loss handled is not handled again";

    HeadlessWindowSystem early{[this] { return tick; }};
    early.ReportDisplayLost();
    int lateCalls = 0;
    early.SetDisplayLostHandler([&] { ++lateCalls; });
    EXPECT_EQ(lateCalls, 1) << "a loss during start-up ends the run once someone listens";

    HeadlessWindowSystem cleared{[this] { return tick; }};
    int clearedCalls = 0;
    cleared.SetDisplayLostHandler([&] { ++clearedCalls; });
    cleared.SetDisplayLostHandler(nullptr);
    cleared.ReportDisplayLost();
    EXPECT_EQ(clearedCalls, 0);
}

// Waiting for events: headless it is a sleep on the clock; a message already queued ends it at
// once, so a minimised loop never sleeps through its restore.
TEST_F(WindowSystemTest, WaitForEventsSleepsUnlessSomethingIsQueued) {
    ManualClock clock(5000);
    ScopedClock active(clock);
    ws.WaitForEvents(40);
    EXPECT_EQ(clock.SleptMilliseconds(), 40u);
    EXPECT_EQ(ws.WaitCount(), 1);
    ASSERT_TRUE(ws.PostMessage(main, WM_USER, 0, 0));
    ws.WaitForEvents(40);
    EXPECT_EQ(clock.SleptMilliseconds(), 40u) << "a queued message ends the wait";
    EXPECT_EQ(ws.WaitCount(), 1);
    EXPECT_EQ(Codes(Drain()), std::vector<std::uint32_t>{WM_USER});
}

// The input script of a headless run (QUENDAL_HEADLESS_INPUT): lines read as they are appended,
// positions in the frontmost window's client pixels, keys by virtual-key number, waits on the tick
// clock, and a line whose end has not come yet left for later.
TEST_F(WindowSystemTest, InputScriptLinesBecomeInputAsTheyComeAndAfterTheirWaits) {
    platform_test::TempFolder folder;
    const std::string script = folder.Write("input", "# a comment\nclick 10 20\nwait 50\nkey 27\n");
    ASSERT_TRUE(ws.ReadInputScript(script));
    EXPECT_FALSE(ws.ReadInputScript(folder / "missing"));
    ASSERT_TRUE(ws.ReadInputScript(script));
    std::vector<Seen> got = Drain();
    ASSERT_EQ(Codes(got), (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(got[1].window, main);
    EXPECT_EQ(got[1].lParam, (20 << 16) | 10);
    tick += 49;
    EXPECT_TRUE(Drain().empty()) << "the key waits for its 50 ms";
    tick += 1;
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));

    // Appended later, and a line in two writes: acted on once it is whole.
    std::FILE* file = std::fopen(script.c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fputs("rclick 5 6\nkey", file);
    std::fflush(file);
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}));
    std::fputs("down 65\nbogus line\nclose\n", file);
    std::fclose(file);
    // "keydown 65", the unknown line skipped, and the close box (the default processing destroys
    // the window).
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CLOSE, WM_DESTROY}));
}

// A wait lasts its whole length whatever it is: 2^31 ms and more (which a compare by signed tick
// difference took for a time already passed), past the tick count's wrap, past 2^32 ms (counted
// over polls), and a number past any range as the longest wait, said. A wait of 0 is none; one
// that is no whole number of milliseconds, or less than 0, is refused with a line and is none
// either (a stream read took "1e9" as 1 ms and "0x7fffffff" or "abc" as 0, without a word).
TEST_F(WindowSystemTest, InputScriptWaitsOfAnyLengthLastTheirLength) {
    constexpr std::uint64_t k2p31 = 1ull << 31;
    const std::string refused =
        "headless input: wait refused (not a whole number of milliseconds, 0 or more): wait ";
    struct Case {
        const char* name;
        std::uint32_t start;
        std::string wait;
        std::vector<std::uint64_t> stepsBefore; // ticks passing without the key, poll by poll
        std::string said;
    };
    const Case kCases[] = {
        {"2^31 ms", 1000, "2147483648", {k2p31 - 1}, ""},
        {"2^31 ms over the wrap", 0xFFFFFF00u, "2147483648", {200, k2p31 - 201}, ""},
        {"3e9 ms", 1000, "3000000000", {k2p31, 3000000000ull - k2p31 - 1}, ""},
        {"2^32 + 5 ms", 1000, "4294967301", {k2p31, k2p31, 4}, ""},
        {"signed", 1000, "+20", {19}, ""},
        {"past any range",
         1000,
         "99999999999999999999999",
         {k2p31, k2p31, k2p31, k2p31},
         "headless input: wait held at the longest, 9223372036854775807 ms: wait 99999999999999999999999\n"},
        {"none", 1000, "0", {}, ""},
        {"negative", 1000, "-20", {}, refused + "-20\n"},
        {"negative past any range",
         1000,
         "-99999999999999999999999",
         {},
         refused + "-99999999999999999999999\n"},
        {"exponent", 1000, "1e9", {}, refused + "1e9\n"},
        {"hexadecimal", 1000, "0x7fffffff", {}, refused + "0x7fffffff\n"},
        {"letters", 1000, "abc", {}, refused + "abc\n"},
        {"trailing letters", 1000, "12abc", {}, refused + "12abc\n"},
        {"fraction", 1000, "1.5", {}, refused + "1.5\n"},
        {"missing",
         1000,
         "",
         {},
         "headless input: wait refused (not a whole number of milliseconds, 0 or more): wait\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        platform_test::TempFolder folder;
        tick = c.start;
        // A new script replaces the one before, its wait included.
        const std::string waitLine = c.wait.empty() ? "wait" : "wait " + c.wait;
        ASSERT_TRUE(ws.ReadInputScript(folder.Write("input", waitLine + "\nkey 27\n")));
        const auto keys = [&] {
            int count = 0;
            for (const Seen& m : Drain())
                count += m.message == WM_KEYDOWN ? 1 : 0;
            return count;
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(keys(), c.stepsBefore.empty() ? 1 : 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        for (std::uint64_t step : c.stepsBefore) {
            tick += static_cast<std::uint32_t>(step);
            EXPECT_EQ(keys(), 0) << "the key waits";
        }
        if (c.stepsBefore.empty() || std::string(c.name) == "past any range") continue;
        tick += 1;
        EXPECT_EQ(keys(), 1) << "and comes once the wait is over";
    }
}

// The other numbers of a line are whole decimal words too: a line with another is not
// understood, said, and does nothing. A position past any range is held at the edge.
TEST_F(WindowSystemTest, InputScriptNumbersAreWholeDecimalWords) {
    const struct {
        const char* line;
        bool understood;
    } cases[] = {
        {"key 0x41", false},       {"key 65abc", false},
        {"key 1e2", false},        {"key 4294967361", false},
        {"wheel abc", false},      {"activate 1.0", false},
        {"click 10 20abc", false}, {"click 10abc 20", false},
        {"key +65", true},         {"click 99999999999999999999999 5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        platform_test::TempFolder folder;
        ASSERT_TRUE(ws.ReadInputScript(folder.Write("input", std::string(c.line) + "\n")));
        testing::internal::CaptureStderr();
        const std::vector<Seen> got = Drain();
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.understood) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(said, std::string("headless input: line not understood: ") + c.line + "\n");
        }
    }
    // The far click moved the cursor to the edge (outside the window, so no message came).
    EXPECT_EQ(ws.ScreenToClient(main, ws.GetCursorPos()).x, 32767);
}

// What is not a script is refused with a line naming it: a directory (it reads nothing) and a
// device without end. A FIFO is a script, written to while the game runs.
TEST_F(WindowSystemTest, InputScriptIsARegularFileOrAFifo) {
    platform_test::TempFolder folder;
    for (const std::string& path : {folder.Path(), std::string("/dev/zero")}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ws.ReadInputScript(path)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "headless input: " + path + " is not a regular file or a FIFO\n");
    }
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(ws.ReadInputScript(fifo));
    std::FILE* writer = std::fopen(fifo.c_str(), "w"); // the script's end is open: no wait
    ASSERT_NE(writer, nullptr);
    std::fputs("key 27\n", writer);
    std::fflush(writer);
    EXPECT_EQ(Codes(Drain()), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    std::fclose(writer);
}

// A script far ahead of the game (a long one, a writer that never stops) is read a slice a poll,
// and not further while its lines wait: what it holds stays bounded. Its lines are acted on a
// few a millisecond, so a pump ends soon (the pump polls after every message it hands on), and
// every line comes in turn.
TEST_F(WindowSystemTest, InputScriptIsReadASliceAtATime) {
    platform_test::TempFolder folder;
    constexpr int kLines = 20000; // 140 kB
    std::string text = "wait 10\n";
    for (int i = 0; i < kLines; ++i)
        text += "key 27\n";
    ASSERT_TRUE(ws.ReadInputScript(folder.Write("input", text)));
    constexpr std::size_t kBound = 80 * 1024;
    EXPECT_TRUE(Drain().empty());
    EXPECT_LE(ws.InputScriptHeldBytes(), kBound);
    EXPECT_TRUE(Drain().empty()) << "the wait holds the lines";
    EXPECT_LE(ws.InputScriptHeldBytes(), kBound) << "and nothing more is read meanwhile";
    int keys = 0;
    for (int got = -1; got != 0;) {
        tick += 10;
        got = 0;
        for (const Seen& s : Drain())
            got += s.message == WM_KEYDOWN ? 1 : 0;
        EXPECT_LE(got, HeadlessWindowSystem::kInputScriptLinesPerTick) << "a pump ends soon";
        EXPECT_LE(ws.InputScriptHeldBytes(), kBound);
        keys += got;
    }
    EXPECT_EQ(keys, kLines);
}

// Text lines queue a message a character: a script of them far ahead of the game (an endless
// writer) waits while the game is behind, so the queue holds at most the limit and one line, and
// every character still comes, in order.
TEST_F(WindowSystemTest, InputScriptTextWaitsWhileTheQueueIsFull) {
    platform_test::TempFolder folder;
    constexpr int kLines = 40;
    constexpr std::size_t kLine = 4000;
    std::string text;
    for (int i = 0; i < kLines; ++i)
        text += "text " + std::string(kLine - 1, 'a') + static_cast<char>('A' + i % 26) + "\n";
    ASSERT_TRUE(ws.ReadInputScript(folder.Write("input", text)));
    std::size_t most = 0;
    std::string typed;
    Message m;
    // The game takes one message a millisecond, far slower than the script comes.
    for (int taken = 0; taken < 2000 && ws.PeekMessage(m); ++taken) {
        ++tick;
        most = std::max(most, ws.QueuedMessageCount());
        if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
    }
    EXPECT_LE(most, HeadlessWindowSystem::kInputScriptQueueLimit + kLine);
    while (ws.PeekMessage(m)) {
        ++tick;
        if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
    }
    ASSERT_EQ(typed.size(), kLines * kLine);
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(typed[(i + 1) * kLine - 1], static_cast<char>('A' + i % 26)) << "line " << i;
}

// A line longer than any command (a binary file, a runaway writer) is dropped, said on standard
// error once, also while its end has not come: the script never holds more of it than the limit.
TEST_F(WindowSystemTest, InputScriptDropsALineTooLong) {
    platform_test::TempFolder folder;
    const std::string script =
        folder.Write("input", "# " + std::string(1000000, 'x') + "\nkey 27\n" + std::string(1000000, 'y'));
    ASSERT_TRUE(ws.ReadInputScript(script));
    testing::internal::CaptureStderr();
    std::vector<std::uint32_t> codes;
    for (int poll = 0; poll < 100; ++poll) {
        for (const Seen& s : Drain())
            codes.push_back(s.message);
        EXPECT_LE(ws.InputScriptHeldBytes(), HeadlessWindowSystem::kInputScriptLineLimit);
    }
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    const std::string dropped = "headless input: a line longer than 4096 bytes dropped\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), dropped + dropped);

    // The end of the second line comes: the line after it is read again. A text line longer
    // than the limit queues no character.
    std::FILE* file = std::fopen(script.c_str(), "a");
    ASSERT_NE(file, nullptr);
    std::fputs(("y\ntext " + std::string(100000, 'z') + "\nkey 27\n").c_str(), file);
    std::fclose(file);
    testing::internal::CaptureStderr();
    codes.clear();
    for (int poll = 0; poll < 10; ++poll)
        for (const Seen& s : Drain())
            codes.push_back(s.message);
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), dropped);
}

// Positions beyond what a mouse message carries are held at its edge: far off the window, with no
// overflow on the way (a sanitized run stops on one).
TEST_F(WindowSystemTest, InputScriptPositionsAreClamped) {
    platform_test::TempFolder folder;
    const struct {
        const char* line;
        Point client;
    } cases[] = {
        {"click 2147483647 2147483647", {32767, 32767}},
        {"rclick 5 2147483647", {5, 32767}},
        {"move -2147483648 99999999999", {-32768, 32767}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ws.ReadInputScript(folder.Write("input", std::string(c.line) + "\n")));
        Drain();
        const Point at = ws.ScreenToClient(main, ws.GetCursorPos());
        EXPECT_EQ(at.x, c.client.x) << c.line;
        EXPECT_EQ(at.y, c.client.y) << c.line;
    }
    // The window system's own mapping saturates too (the window's origin is right of and below
    // the desktop's).
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(ws.ClientToScreen(main, {kMax, 0}).x, kMax);
    EXPECT_EQ(ws.ScreenToClient(main, {0, kMin}).y, kMin);
}

} // namespace
} // namespace platform
