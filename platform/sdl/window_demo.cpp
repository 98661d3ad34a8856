// Opens a real window through the SDL back end and prints every message its window procedure
// receives, one line each, for a given time. Clicks paint a square where they land; Escape
// closes. For checking the back end by hand (for example under Xvfb with xdotool).
//
//   window_demo [--seconds N] [--fullscreen WxH] [--cursor] [--no-clipboard]

#include "platform/sdl/sdl_window_system.h"
#include "platform/window_messages.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace platform;

// Null for a message outside this list, and Proc then prints no line for it but still handles it.
// A message that should show up in the log needs a case here.
const char* Name(std::uint32_t m) {
    switch (m) {
    case WM_MOVE:
        return "WM_MOVE";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_ACTIVATEAPP:
        return "WM_ACTIVATEAPP";
    case WM_ENDSESSION:
        return "WM_ENDSESSION";
    case WM_DISPLAYCHANGE:
        return "WM_DISPLAYCHANGE";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    case WM_SYSCHAR:
        return "WM_SYSCHAR";
    case WM_SYSCOMMAND:
        return "WM_SYSCOMMAND";
    case WM_TIMER:
        return "WM_TIMER";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
        return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
        return "WM_RBUTTONUP";
    case WM_RBUTTONDBLCLK:
        return "WM_RBUTTONDBLCLK";
    case WM_MBUTTONDOWN:
        return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP:
        return "WM_MBUTTONUP";
    case WM_MOUSEWHEEL:
        return "WM_MOUSEWHEEL";
    default:
        return nullptr;
    }
}

// Shared by the window procedure and main: Proc writes the clicks, the closed flag and the timer
// count, and main reads the last two. The window system is borrowed, not owned. The window handle
// stays None until CreateWindow has returned.
struct Demo {
    SdlWindowSystem* ws = nullptr;
    WindowHandle window = WindowHandle::None;
    // In client coordinates, so the marks stay in place when the window is scaled. Nothing removes
    // them, and every Paint draws them all again.
    std::vector<Point> clicks;
    bool closed = false;
    int timers = 0;

    // Paints the client area (grey, with a white square per click) into the window surface,
    // scaled into the viewport the window system reports.
    void Paint() {
        // The surface is fetched at each paint because SDL invalidates it when the window is
        // resized.
        SDL_Window* native = ws->NativeWindow(window);
        SDL_Surface* surface = native ? SDL_GetWindowSurface(native) : nullptr;
        if (!surface) return;
        // The line below is printed at the first paint and then only when the surface changes
        // size.
        static int lastW = 0, lastH = 0;
        if (surface->w != lastW || surface->h != lastH) {
            lastW = surface->w;
            lastH = surface->h;
            const Rect v = ws->Viewport(window);
            std::printf("surface %dx%d, viewport %d,%d %dx%d\n", lastW, lastH, v.left, v.top, v.Width(),
                        v.Height());
        }
        // The whole surface is blacked first, which gives the bars around the viewport and wipes
        // what squares near the edge left there.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        const Rect v = ws->Viewport(window);
        SDL_Rect client{v.left, v.top, v.Width(), v.Height()};
        SDL_FillRect(surface, &client, SDL_MapRGB(surface->format, 60, 90, 140));
        const Rect c = ws->GetClientRect(window);
        for (Point p : clicks) {
            // Scales from client units to viewport pixels, multiplying first so the integer
            // division loses less. With a 640×480 client shown at 1280×960 from 0,0, a click at
            // 100,50 lands on 200,100; less 5, the square starts at 195,95 and its 11 pixels
            // centre on the click.
            SDL_Rect r{v.left + p.x * v.Width() / c.Width() - 5, v.top + p.y * v.Height() / c.Height() - 5,
                       11, 11};
            SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, 255, 255, 255));
        }
        // Nothing drawn above is seen until the surface is copied to the window here.
        SDL_UpdateWindowSurface(native);
    }

    // Logs the message first, then acts on it. 0 means handled here; what the switch does not know
    // goes to DefWindowProc.
    std::intptr_t Proc(const Message& m) {
        // Timer messages are only counted, as a line for each would drown the rest of the log.
        if (m.message == WM_TIMER) {
            ++timers;
            return 0;
        }
        if (const char* name = Name(m.message)) {
            std::printf("%-17s wParam=%#llx lParam=%#llx time=%u point=(%d,%d)", name,
                        static_cast<unsigned long long>(m.wParam), static_cast<unsigned long long>(m.lParam),
                        m.time, m.point.x, m.point.y);
            // Relies on the mouse message numbers being contiguous. The wheel lies beyond this
            // range, since its lParam holds screen and not client coordinates. The words are
            // signed because a captured mouse can be left of or above the client: 0x0032FFFB reads
            // as -5,50.
            if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK)
                std::printf("  client=(%d,%d)", SignedLowWord(static_cast<std::uintptr_t>(m.lParam)),
                            SignedHighWord(static_cast<std::uintptr_t>(m.lParam)));
            // The turn is the signed high word of wParam: 0xFF880000 gives -120, one notch towards
            // the user.
            if (m.message == WM_MOUSEWHEEL) std::printf("  delta=%d", SignedHighWord(m.wParam));
            if (m.message == WM_CHAR || m.message == WM_SYSCHAR)
                std::printf("  char=%u", static_cast<unsigned>(m.wParam));
            std::printf("\n");
            // Into a pipe or file stdout is fully buffered; flushing lets a script see each line
            // as it happens.
            std::fflush(stdout);
        }
        switch (m.message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second press of a quick pair arrives as a double click instead of a
        // button-down, so both must be handled for each press to leave a square.
        case WM_LBUTTONDBLCLK:
            // Keeps mouse messages coming while the button is dragged outside the window, until
            // the button-up releases the capture.
            ws->SetCapture(m.window);
            clicks.push_back({SignedLowWord(static_cast<std::uintptr_t>(m.lParam)),
                              SignedHighWord(static_cast<std::uintptr_t>(m.lParam))});
            Paint();
            return 0;
        case WM_LBUTTONUP:
            ws->ReleaseCapture();
            return 0;
        case WM_KEYDOWN:
            // Posted rather than closed on the spot, so Escape takes the same WM_CLOSE path as any
            // other request to close.
            if (m.wParam == static_cast<std::uintptr_t>(VK_ESCAPE)) ws->PostMessage(m.window, WM_CLOSE, 0, 0);
            return 0;
        case WM_CLOSE:
            // Ends main's loop once the current pump returns.
            closed = true;
            return ws->DefWindowProc(m);
        default:
            return ws->DefWindowProc(m);
        }
    }
};

} // namespace

// The order matters: the window class needs the Demo, the window needs the class, and the timer
// needs the window. Returns 1 when there is no display or no window, otherwise 0.
int main(int argc, char** argv) {
    double seconds = 10;
    // Both stay 0 unless --fullscreen brings numbers; a width above 0 selects the full-screen
    // branch below.
    int fullWidth = 0, fullHeight = 0;
    bool customCursor = false;
    bool clipboard = true;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value is ignored when it comes last, and unknown options are
        // skipped without a message.
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--fullscreen") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &fullWidth, &fullHeight);
        else if (!std::strcmp(argv[i], "--cursor"))
            customCursor = true;
        else if (!std::strcmp(argv[i], "--no-clipboard"))
            clipboard = false;
    }
    std::unique_ptr<SdlWindowSystem> ws = SdlWindowSystem::Create();
    if (!ws) {
        std::fprintf(stderr, "no display: %s\n", SDL_GetError());
        return 1;
    }
    Demo demo;
    // Set before any window exists, because Proc uses it for whatever message comes first.
    demo.ws = ws.get();
    // The procedure holds demo by reference, so demo must stay alive while messages are delivered.
    // The class name must match the one given to CreateWindow.
    ws->RegisterClass({"MainWindow", CS_DBLCLKS, [&demo](const Message& m) { return demo.Proc(m); }});

    const DisplayMode mode = ws->GetCurrentDisplayMode();
    const Rect work = ws->GetWorkArea();
    std::printf("desktop %dx%d@%d depth %d, work area %d,%d-%d,%d\n", mode.width, mode.height,
                mode.refreshRate, mode.bitsPerPixel, work.left, work.top, work.right, work.bottom);
    if (fullWidth > 0) {
        // The outcome is only printed: the window is created with the requested client size either
        // way.
        const bool changed = ws->ChangeDisplayMode(fullWidth, fullHeight);
        std::printf("display mode %dx%d: %s\n", fullWidth, fullHeight,
                    changed ? "switched" : "not available");
        demo.window = ws->CreateWindow({"MainWindow",
                                        "Window demo \xA1\xE9!",
                                        WindowKind::FullScreen,
                                        {},
                                        {fullWidth, fullHeight},
                                        false,
                                        true});
    } else {
        const Size client{640, 480};
        // Placement goes by the outer size, so that the frame is counted in when the window is
        // centred.
        const Size outer = ws->OuterSizeForClient(client, true);
        // Centred across, and above the middle in height. In a 1920×1080 work area at 0,0 an outer
        // size of 650×510 gives x = 1270 / 2 = 635 and y = 570 * 0.382 = 217.
        const Point at{work.left + (work.Width() - outer.width) / 2,
                       work.top + static_cast<int>((work.Height() - outer.height) * 0.382)};
        demo.window = ws->CreateWindow(
            {"MainWindow", "Window demo \xA1\xE9!", WindowKind::Windowed, at, client, true, false});
        ws->ShowWindow(demo.window, SW_SHOW);
        ws->SetFocus(demo.window);
    }
    if (demo.window == WindowHandle::None) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 1;
    }
    ws->SetTimer(demo.window, 100, 10);
    if (customCursor) {
        // A 32×32 black-outlined white square, hot spot in its middle.
        std::vector<std::uint8_t> andMask(MaskRowBytes(32) * 32, 0xFF), xorMask(MaskRowBytes(32) * 32, 0);
        // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is, so the cursor starts
        // fully transparent. The loop makes only the 16×16 block from 8 to 23 opaque.
        for (int y = 8; y < 24; ++y) {
            for (int x = 8; x < 24; ++x) {
                // A row is 32 / 8 = 4 bytes, its leftmost pixel in the highest bit. For x = 10, y
                // = 9 that is byte 37 and bit 0x20.
                const std::size_t byte = static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(x) / 8;
                const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
                andMask[byte] &= static_cast<std::uint8_t>(~bit);
                // The outermost ring keeps both bits 0 and shows black; the 14×14 inside gets XOR
                // 1 and shows white.
                if (x > 8 && x < 23 && y > 8 && y < 23) xorMask[byte] |= bit;
            }
        }
        ws->SetCursor(ws->CreateMaskCursor(32, 32, {16, 16}, andMask, xorMask));
    }
    // This replaces whatever the user had on the clipboard; --no-clipboard leaves it alone.
    if (clipboard) {
        ws->SetClipboardText("demo clipboard \xE9");
        std::printf("clipboard round trip: %s\n",
                    ws->GetClipboardText() == "demo clipboard \xE9" ? "ok" : "different");
    }

    // The steady clock keeps the run's length independent of changes to the system time, and the
    // double duration allows fractions such as 0.5.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!demo.closed && std::chrono::steady_clock::now() < end) {
        ws->PumpMessages();
        // Keeps the loop from using a whole core, at the price of messages waiting about 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("timer messages: %d in %.1f s; window %s\n", demo.timers, seconds,
                ws->IsWindow(demo.window) ? "still open" : "closed");
    return 0;
}
