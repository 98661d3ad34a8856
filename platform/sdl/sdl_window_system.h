#pragma once

// The real window system over SDL2: windows, keyboard and mouse, cursors, the system clipboard.
// Only app/ links it.
//
// Every window keeps the client size it was asked for. When the native window is bigger (a
// full-screen window covers the whole desktop, a windowed one may be maximised or dragged
// larger) the client area is shown scaled to fit, centred, with black bars, and mouse positions
// are scaled back; so a full-screen window of 1024×768 behaves like a screen switched to that
// mode, without touching the desktop's real mode. A full-screen window whose client is given
// the desktop's size (MoveWindow; the display does so when it fits the picture itself) is shown
// and read unscaled. The presenter draws into Viewport().

#include "platform/window_system.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Surface;

namespace platform {

class SdlMessageBoxSink;
class X11ScreenSaver;
class SpawnShell;

class SdlWindowSystem final : public WindowSystem {
public:
    // Null when SDL's video part cannot start or finds no display (SDL's "offscreen" and
    // "dummy" drivers count as none: nobody sees their windows). While it lives, message boxes are
    // SDL's and the real shell (platform/shell.h) opens addresses and starts programs.
    [[nodiscard]] static std::unique_ptr<SdlWindowSystem> Create(TickSource ticks = {});
    ~SdlWindowSystem() override;

    // The native window of one of ours; null for message-only windows and stale handles.
    [[nodiscard]] SDL_Window* NativeWindow(WindowHandle window) const;
    // Where the client area lies in the native window's drawable, in pixels.
    [[nodiscard]] Rect Viewport(WindowHandle window) const;
    // Counts the events after which a window's content must be sent again (exposed, resized,
    // shown, restored). Main thread.
    [[nodiscard]] std::uint64_t ExposeCount() const { return mExposes; }

    // The X server's screen saver where it offers the screen-saver extension; otherwise the
    // base's answers ("not active", input seen by our windows).
    [[nodiscard]] int GetScreenSaverTimeout() const override;
    [[nodiscard]] bool IsScreenSaverActive() const override;
    [[nodiscard]] bool IsScreenSaverRunning() const override;
    [[nodiscard]] std::uint32_t GetLastInputTime() const override;

    bool EmptyClipboard() override;
    bool SetClipboardText(std::string_view text) override;
    [[nodiscard]] std::string GetClipboardText() override;

protected:
    [[nodiscard]] DesktopInfo QueryDesktop() const override;
    bool BackendCreateWindow(WindowHandle window, const WindowState& state) override;
    void BackendDestroyWindow(WindowHandle window) override;
    void BackendShowWindow(WindowHandle window, const WindowState& state, bool activate) override;
    void BackendMoveWindow(WindowHandle window, const WindowState& state) override;
    void BackendSetCaption(WindowHandle window, const WindowState& state) override;
    void BackendRaiseWindow(WindowHandle window) override;
    void BackendSetCapture(WindowHandle window) override;
    void BackendWarpCursor(Point screen) override;
    void BackendApplyCursor(CursorHandle cursor, const CursorShape* shape, bool shown) override;
    void BackendDestroyCursor(CursorHandle cursor) override;
    void BackendPollEvents() override;
    void BackendWaitEvents(std::uint32_t milliseconds) override;
    [[nodiscard]] bool BackendPointerOverUs() const override;

private:
    struct Native {
        SDL_Window* window = nullptr;
        WindowKind kind = WindowKind::Windowed;
        Size client{};
    };
    struct CursorDeleter {
        void operator()(SDL_Cursor* cursor) const;
    };
    using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

    explicit SdlWindowSystem(TickSource ticks);
    void RefreshDesktop();
    void OpenXConnection();
    [[nodiscard]] WindowHandle FromNativeId(std::uint32_t id) const;
    [[nodiscard]] Rect ViewportPoints(const Native& n) const;
    [[nodiscard]] Point NativeToClient(WindowHandle window, int x, int y) const;
    void TranslateKey(WindowHandle window, int scancode, int keycode, unsigned modifiers, bool down);
    SDL_Cursor* CursorFor(CursorHandle cursor, const CursorShape* shape);

    std::map<WindowHandle, Native> mNative;
    std::map<CursorHandle, CursorPtr> mCursorCache;
    DesktopInfo mDesktopInfo;
    // Whether SDL last saw the pointer over one of our windows; read by other threads.
    std::atomic<bool> mPointerOverUs{false};
    // The X server's screen saver; null on other video drivers or without the extension.
    std::unique_ptr<X11ScreenSaver> mX;
    // SDL's driver is X11: the loss of the X server is reported (x11_display_loss.h).
    bool mOnX11 = false;
    std::unique_ptr<SdlMessageBoxSink> mMessageBoxes;
    std::unique_ptr<SpawnShell> mShell;
    std::uint64_t mExposes = 0;
    // When SDL's events were last pumped (BackendPollEvents pumps at most once a millisecond).
    std::chrono::steady_clock::time_point mLastPump{};
};

// Frees an SDL surface: std::unique_ptr<SDL_Surface, SurfaceDeleter>.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};

} // namespace platform
