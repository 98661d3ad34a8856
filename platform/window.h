#pragma once

// The records the window system and its callers exchange: handles, points, rectangles, the
// message record handed to a window procedure, window classes and window descriptions.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Windows are named by handles that are never reused during a run, so a stale handle is
// harmless: every operation on it fails or answers "no window". None is the null handle.
enum class WindowHandle : std::uint32_t { None = 0 };

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Left, top inclusive; right, bottom exclusive (the system's rectangle convention).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    [[nodiscard]] bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The whole message record: the window, the code and its two parameters, and the tick count
// and cursor position (screen pixels) at the time the message was made.
struct Message {
    WindowHandle window = WindowHandle::None;
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::uint32_t time = 0;
    Point point{};
};

// A window procedure returns the message's result; anything it does not handle it passes to
// WindowSystem::DefWindowProc.
using WindowProc = std::function<std::intptr_t(const Message&)>;

struct WindowClass {
    std::string name;
    std::uint32_t style = 0; // only CS_DBLCLKS has an effect
    WindowProc proc;
};

enum class WindowKind {
    Windowed,    // caption, system menu, minimise box, optional maximise box
    FullScreen,  // borderless, topmost, covering the screen at the size asked (the mode size)
    MessageOnly, // never shown; receives posted and sent messages only
};

struct WindowDesc {
    std::string className;
    std::string caption; // Windows-1252
    WindowKind kind = WindowKind::Windowed;
    Point position{}; // outer top-left corner in screen pixels (windowed windows)
    Size clientSize{};
    bool maximizeBox = false;
    bool visible = false; // shown (and activated) at creation
};

// Where a window is and how it is shown: the show command (SW_SHOWNORMAL, SW_SHOWMINIMIZED,
// SW_SHOWMAXIMIZED, or SW_HIDE while hidden) and the outer rectangle it has when restored.
struct WindowPlacement {
    int showCommand = 0;
    Rect normalPosition{};
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int refreshRate = 60;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

} // namespace platform
