#include "platform/sdl/sdl_window_system.h"

#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/x11_display_loss.h"
#include "platform/sdl/x11_screen_saver.h"
#include "platform/shell.h"
#include "platform/window_messages.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace platform {

void SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

namespace {

SDL_SystemCursor SystemCursorFor(int id) {
    switch (CanonicalSystemCursor(id)) {
    case IDC_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

} // namespace

void SdlWindowSystem::CursorDeleter::operator()(SDL_Cursor* cursor) const {
    SDL_FreeCursor(cursor);
}

static bool IsRealVideoDriver(const char* driver) {
    // SDL falls back to these when no display can be opened: windows made there are shown
    // to nobody.
    return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::Create(TickSource ticks) {
    // The game decides what closing its last window means, and it captures the mouse itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Frames are made on the processor and shown through the window system's own surface:
    // no 3D context, for which SDL would replace the window and open a probing one.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    if (!IsRealVideoDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<SdlWindowSystem> system(new SdlWindowSystem(std::move(ticks)));
    system->RefreshDesktop();
    system->OpenXConnection();
    SDL_StartTextInput();
    system->mMessageBoxes = std::make_unique<SdlMessageBoxSink>();
    SetMessageBoxSink(system->mMessageBoxes.get());
    system->mShell = std::make_unique<SpawnShell>();
    SetShell(system->mShell.get());
    return system;
}

SdlWindowSystem::SdlWindowSystem(TickSource ticks) : WindowSystem(std::move(ticks)) {}

void SdlWindowSystem::OpenXConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    mOnX11 = true;
    // The X server going away ends the run with its end save (the application's display-loss
    // handler), not the process from inside Xlib.
    ReportX11DisplayLossTo(this);
    mX = X11ScreenSaver::Open();
}

int SdlWindowSystem::GetScreenSaverTimeout() const {
    return mX && !IsDisplayLost() ? mX->TimeoutSeconds() : WindowSystem::GetScreenSaverTimeout();
}

bool SdlWindowSystem::IsScreenSaverActive() const {
    // The X server's saver is on whenever it has a time-out.
    return mX && !IsDisplayLost() ? mX->TimeoutSeconds() > 0 : WindowSystem::IsScreenSaverActive();
}

bool SdlWindowSystem::IsScreenSaverRunning() const {
    return mX && !IsDisplayLost() ? mX->Running() : WindowSystem::IsScreenSaverRunning();
}

std::uint32_t SdlWindowSystem::GetLastInputTime() const {
    // The server's idle time also counts input outside our windows.
    if (mX && !IsDisplayLost()) {
        if (const std::optional<std::uint32_t> idle = mX->IdleMilliseconds()) return GetTickCount() - *idle;
    }
    return WindowSystem::GetLastInputTime();
}

SdlWindowSystem::~SdlWindowSystem() {
    if (mOnX11) ReportX11DisplayLossTo(nullptr);
    mX.reset();
    SetMessageBoxSink(nullptr);
    SetShell(nullptr);
    if (IsDisplayLost()) {
        // SDL's window teardown waits for the server's answer to hiding the window, which never
        // comes: the windows, cursors and SDL's video part are left to the process's end.
        for (auto& entry : mCursorCache)
            (void)entry.second.release();
        mCursorCache.clear();
        mNative.clear();
        return;
    }
    mCursorCache.clear();
    for (auto& [handle, native] : mNative)
        if (native.window) SDL_DestroyWindow(native.window);
    mNative.clear();
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindowSystem::RefreshDesktop() {
    DesktopInfo info;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        info.size = {mode.w, mode.h};
        if (mode.refresh_rate > 0) info.refreshRate = mode.refresh_rate;
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        info.workArea = {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    else
        info.workArea = {0, 0, info.size.width, info.size.height};
    // The frame of a window the window manager has decorated, once there is one.
    for (const auto& [handle, native] : mNative) {
        int top = 0, left = 0, bottom = 0, right = 0;
        if (native.window && native.kind == WindowKind::Windowed &&
            SDL_GetWindowBordersSize(native.window, &top, &left, &bottom, &right) == 0 && top > 0) {
            info.frame = {left, top, right, bottom};
            info.captionHeight = std::max(0, top - bottom);
            break;
        }
    }
    mDesktopInfo = info;
}

WindowSystem::DesktopInfo SdlWindowSystem::QueryDesktop() const {
    return mDesktopInfo;
}

SDL_Window* SdlWindowSystem::NativeWindow(WindowHandle window) const {
    // Once the display is gone nothing is asked of the native windows (which the callers skip
    // when there is none): the server never answers.
    if (IsDisplayLost()) return nullptr;
    auto it = mNative.find(window);
    return it == mNative.end() ? nullptr : it->second.window;
}

WindowHandle SdlWindowSystem::FromNativeId(std::uint32_t id) const {
    for (const auto& [handle, native] : mNative)
        if (native.window && SDL_GetWindowID(native.window) == id) return handle;
    return WindowHandle::None;
}

// The client area fitted into a native size, keeping its shape: scale = the smaller of the two
// ratios, the rest split evenly on both sides.
static Rect FitInto(Size client, int width, int height) {
    if (client.width <= 0 || client.height <= 0 || width <= 0 || height <= 0) return {0, 0, width, height};
    const double scale =
        std::min(static_cast<double>(width) / client.width, static_cast<double>(height) / client.height);
    const int w = static_cast<int>(std::lround(client.width * scale));
    const int h = static_cast<int>(std::lround(client.height * scale));
    const int x = (width - w) / 2;
    const int y = (height - h) / 2;
    return {x, y, x + w, y + h};
}

Rect SdlWindowSystem::ViewportPoints(const Native& n) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(n.window, &w, &h);
    return FitInto(n.client, w, h);
}

Rect SdlWindowSystem::Viewport(WindowHandle window) const {
    auto it = mNative.find(window);
    if (it == mNative.end() || !it->second.window) return {};
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(it->second.window, &w, &h);
    return FitInto(it->second.client, w, h);
}

// Mouse positions come in the native window's points; the client area may be scaled in it.
Point SdlWindowSystem::NativeToClient(WindowHandle window, int x, int y) const {
    auto it = mNative.find(window);
    if (it == mNative.end() || !it->second.window) return {x, y};
    const Rect v = ViewportPoints(it->second);
    if (v.Width() <= 0 || v.Height() <= 0) return {x, y};
    const double sx = static_cast<double>(it->second.client.width) / v.Width();
    const double sy = static_cast<double>(it->second.client.height) / v.Height();
    return {static_cast<int>(std::floor((x - v.left) * sx)), static_cast<int>(std::floor((y - v.top) * sy))};
}

bool SdlWindowSystem::BackendCreateWindow(WindowHandle window, const WindowState& state) {
    Native native;
    native.kind = state.kind;
    native.client = state.client;
    if (state.kind == WindowKind::MessageOnly) {
        mNative.emplace(window, native);
        return true;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = 0, y = 0;
    int width = std::max(1, state.client.width);
    int height = std::max(1, state.client.height);
    if (state.kind == WindowKind::FullScreen) {
        // Made at the desktop's size, so that it covers the screen even where no window
        // manager carries out the full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_BORDERLESS;
        width = mDesktopInfo.size.width;
        height = mDesktopInfo.size.height;
    } else {
        // SDL places the client area; our rectangle is the outer one.
        x = state.outer.left + mDesktopInfo.frame.left;
        y = state.outer.top + mDesktopInfo.frame.top;
        // A maximise box needs a resizable window; the client area then scales into whatever
        // size the window is given.
        if (state.maximizeBox) flags |= SDL_WINDOW_RESIZABLE;
    }
    native.window = SDL_CreateWindow(NarrowToUtf8(state.caption).c_str(), x, y, width, height, flags);
    if (!native.window) return false;
    // SDL's own connection to the server survives the server going away (a window is where SDL
    // tells which connection it is).
    if (mOnX11) SurviveX11DisplayLossOf(native.window);
    if (state.maximizeBox) SDL_SetWindowMinimumSize(native.window, state.client.width, state.client.height);
    mNative.emplace(window, native);
    return true;
}

void SdlWindowSystem::BackendDestroyWindow(WindowHandle window) {
    auto it = mNative.find(window);
    if (it == mNative.end()) return;
    if (it->second.window && !IsDisplayLost()) SDL_DestroyWindow(it->second.window);
    mNative.erase(it);
}

void SdlWindowSystem::BackendShowWindow(WindowHandle window, const WindowState& state, bool activate) {
    SDL_Window* w = NativeWindow(window);
    if (!w) return;
    const Uint32 flags = SDL_GetWindowFlags(w);
    if (!state.visible) {
        if (flags & SDL_WINDOW_SHOWN) SDL_HideWindow(w);
        return;
    }
    if (!(flags & SDL_WINDOW_SHOWN)) SDL_ShowWindow(w);
    switch (state.show) {
    case ShowState::Minimized:
        if (!(flags & SDL_WINDOW_MINIMIZED)) SDL_MinimizeWindow(w);
        return;
    case ShowState::Maximized:
        if (!(flags & SDL_WINDOW_MAXIMIZED)) SDL_MaximizeWindow(w);
        break;
    case ShowState::Normal:
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) SDL_RestoreWindow(w);
        break;
    }
    if (activate) SDL_RaiseWindow(w);
    RefreshDesktop();
}

void SdlWindowSystem::BackendMoveWindow(WindowHandle window, const WindowState& state) {
    auto it = mNative.find(window);
    if (it == mNative.end() || !it->second.window || IsDisplayLost()) return;
    if (state.kind == WindowKind::FullScreen) {
        // The native window keeps covering the desktop; only the client area it shows changes.
        // A client of the desktop's own size is shown unscaled.
        if (state.client.width > 0 && state.client.height > 0) it->second.client = state.client;
        return;
    }
    if (state.kind != WindowKind::Windowed) return;
    SDL_SetWindowPosition(it->second.window, state.outer.left + mDesktopInfo.frame.left,
                          state.outer.top + mDesktopInfo.frame.top);
    if (state.client != it->second.client && state.client.width > 0 && state.client.height > 0) {
        it->second.client = state.client;
        SDL_SetWindowSize(it->second.window, state.client.width, state.client.height);
    }
}

void SdlWindowSystem::BackendSetCaption(WindowHandle window, const WindowState& state) {
    if (SDL_Window* w = NativeWindow(window)) SDL_SetWindowTitle(w, NarrowToUtf8(state.caption).c_str());
}

void SdlWindowSystem::BackendRaiseWindow(WindowHandle window) {
    if (SDL_Window* w = NativeWindow(window)) SDL_RaiseWindow(w);
}

void SdlWindowSystem::BackendSetCapture(WindowHandle window) {
    if (IsDisplayLost()) return;
    SDL_CaptureMouse(window != WindowHandle::None ? SDL_TRUE : SDL_FALSE);
}

void SdlWindowSystem::BackendWarpCursor(Point screen) {
    if (IsDisplayLost()) return;
    // Over a full-screen window the screen is that window's (scaled) client area.
    for (const auto& [handle, native] : mNative) {
        if (native.window && native.kind == WindowKind::FullScreen && IsWindowVisible(handle)) {
            const Rect v = ViewportPoints(native);
            const int x = v.left + static_cast<int>(std::lround(screen.x * static_cast<double>(v.Width()) /
                                                                native.client.width));
            const int y = v.top + static_cast<int>(std::lround(screen.y * static_cast<double>(v.Height()) /
                                                               native.client.height));
            SDL_WarpMouseInWindow(native.window, x, y);
            return;
        }
    }
    SDL_WarpMouseGlobal(screen.x, screen.y);
}

SDL_Cursor* SdlWindowSystem::CursorFor(CursorHandle cursor, const CursorShape* shape) {
    auto it = mCursorCache.find(cursor);
    if (it != mCursorCache.end()) return it->second.get();
    SDL_Cursor* made = nullptr;
    if (!shape) {
        made = SDL_CreateSystemCursor(SystemCursorFor(static_cast<int>(cursor)));
    } else if (!shape->andMask.empty() && shape->width % 8 == 0) {
        // SDL's one-bit form keeps "invert": data = AND equals XOR, mask = not AND.
        const std::size_t rowIn = MaskRowBytes(shape->width);
        const std::size_t rowOut = static_cast<std::size_t>(shape->width) / 8;
        std::vector<Uint8> data(rowOut * static_cast<std::size_t>(shape->height));
        std::vector<Uint8> mask(data.size());
        for (int y = 0; y < shape->height; ++y) {
            for (std::size_t b = 0; b < rowOut; ++b) {
                const Uint8 a = shape->andMask[static_cast<std::size_t>(y) * rowIn + b];
                const Uint8 x = shape->xorMask[static_cast<std::size_t>(y) * rowIn + b];
                data[static_cast<std::size_t>(y) * rowOut + b] = static_cast<Uint8>(~(a ^ x));
                mask[static_cast<std::size_t>(y) * rowOut + b] = static_cast<Uint8>(~a);
            }
        }
        made = SDL_CreateCursor(data.data(), mask.data(), shape->width, shape->height, shape->hotSpot.x,
                                shape->hotSpot.y);
    } else {
        std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(shape->pixels.data()), shape->width, shape->height, 32,
            shape->width * 4, SDL_PIXELFORMAT_ARGB8888));
        if (surface) made = SDL_CreateColorCursor(surface.get(), shape->hotSpot.x, shape->hotSpot.y);
    }
    if (!made) return nullptr;
    return mCursorCache.emplace(cursor, CursorPtr(made)).first->second.get();
}

void SdlWindowSystem::BackendApplyCursor(CursorHandle cursor, const CursorShape* shape, bool shown) {
    if (IsDisplayLost()) return;
    SDL_ShowCursor(shown && cursor != CursorHandle::None ? SDL_ENABLE : SDL_DISABLE);
    if (cursor == CursorHandle::None) return;
    if (SDL_Cursor* c = CursorFor(cursor, shape)) SDL_SetCursor(c);
}

void SdlWindowSystem::BackendDestroyCursor(CursorHandle cursor) {
    auto it = mCursorCache.find(cursor);
    if (it == mCursorCache.end() || IsDisplayLost()) return;
    if (SDL_GetCursor() == it->second.get())
        SDL_SetCursor(CursorFor(static_cast<CursorHandle>(IDC_ARROW), nullptr));
    mCursorCache.erase(it);
}

bool SdlWindowSystem::BackendPointerOverUs() const {
    return mPointerOverUs.load() || GetCapture() != WindowHandle::None;
}

void SdlWindowSystem::TranslateKey(WindowHandle window, int scancode, int keycode, unsigned modifiers,
                                   bool down) {
    // AltGr is Control and Alt together, as the callers' system reports it: its characters
    // are then ordinary characters, not Alt shortcuts.
    if (scancode == SDL_SCANCODE_RALT && keycode == SDLK_MODE) {
        NativeKey(window, VK_CONTROL, 0x1000 + SDL_SCANCODE_RALT, 0, false, down);
        NativeKey(window, VK_MENU, SDL_SCANCODE_RALT, 0, true, down);
        return;
    }
    const VirtualKey key = SdlKeyToVirtualKey(scancode, keycode, (modifiers & KMOD_NUM) != 0);
    if (key.vk == 0) return;
    NativeKey(window, key.vk, scancode, 0, key.extended, down);
}

void SdlWindowSystem::BackendPollEvents() {
    // Once the display is gone no event can come, and the run is ending.
    if (IsDisplayLost()) return;
    // The loop peeks several times a frame; a pump of SDL's X11 events costs several calls into
    // the X connection. Pumped at most every 4 ms, input waits no longer than that (a quarter of
    // a frame at 60 Hz), and a frame with its draw and present pumps once. The queue SDL keeps
    // is drained at every peek.
    const auto now = std::chrono::steady_clock::now();
    if (now - mLastPump >= std::chrono::milliseconds(4)) {
        SDL_PumpEvents();
        mLastPump = now;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(FromNativeId(e.key.windowID), e.key.keysym.scancode, e.key.keysym.sym,
                         e.key.keysym.mod, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            NativeText(FromNativeId(e.text.windowID), e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const WindowHandle w = FromNativeId(e.motion.windowID);
            if (w != WindowHandle::None) NativeMouseMove(w, NativeToClient(w, e.motion.x, e.motion.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const WindowHandle w = FromNativeId(e.button.windowID);
            if (w == WindowHandle::None || e.button.which == SDL_TOUCH_MOUSEID) break;
            MouseButton button;
            if (e.button.button == SDL_BUTTON_LEFT)
                button = MouseButton::Left;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                button = MouseButton::Right;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                button = MouseButton::Middle;
            else
                break;
            NativeMouseButton(w, NativeToClient(w, e.button.x, e.button.y), button,
                              e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            double notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) NativeWheel(FromNativeId(e.wheel.windowID), notches);
            break;
        }
        case SDL_WINDOWEVENT: {
            const WindowHandle w = FromNativeId(e.window.windowID);
            if (w == WindowHandle::None) break;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                ++mExposes;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MOVED:
                RefreshDesktop();
                NativeMoved(
                    w, {e.window.data1 - mDesktopInfo.frame.left, e.window.data2 - mDesktopInfo.frame.top});
                break;
            // Unmapped by someone else (a window manager that hides minimised windows, or
            // none at all) is minimised for the game: nothing it draws can be seen.
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                NativeShowState(w, ShowState::Minimized);
                break;
            case SDL_WINDOWEVENT_SHOWN:
                if (IsIconic(w)) NativeShowState(w, ShowState::Normal);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                NativeShowState(w, ShowState::Maximized);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                NativeShowState(w, ShowState::Normal);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                NativeCloseRequest(w);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                NativeActivation(w, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                NativeActivation(WindowHandle::None, false);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                NativeExposed(w);
                break;
            default:
                break;
            }
            break;
        }
        case SDL_DISPLAYEVENT:
            RefreshDesktop();
            NativeDisplayChanged();
            break;
        case SDL_QUIT:
            NativeEndSession();
            break;
        default:
            break;
        }
    }
    // Outside our windows no motion events come; keep the position fresh for the callers that
    // poll it (the mouse-in-window check, the cursor thread).
    mPointerOverUs = SDL_GetMouseFocus() != nullptr;
    // Asking the X server costs a round trip per pump: not while no window of ours is seen.
    const bool shown = std::any_of(mNative.begin(), mNative.end(), [this](const auto& entry) {
        return entry.second.window && IsWindowVisible(entry.first) && !IsIconic(entry.first);
    });
    if (!mPointerOverUs && shown && GetCapture() == WindowHandle::None) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        NativeCursorPosition({x, y});
    }
}

void SdlWindowSystem::BackendWaitEvents(std::uint32_t milliseconds) {
    if (IsDisplayLost()) {
        // No event can come any more; the wait is a plain one.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(milliseconds, 100)));
        return;
    }
    // Leaves the event queued for the pump.
    (void)SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF)));
    // The wait pumped: whatever came is in SDL's queue for the next peek.
    mLastPump = std::chrono::steady_clock::now();
}

// --- Clipboard: the system's, as Windows-1252 text ------------------------------------------

bool SdlWindowSystem::EmptyClipboard() {
    return !IsDisplayLost() && SDL_SetClipboardText("") == 0;
}

bool SdlWindowSystem::SetClipboardText(std::string_view text) {
    return !IsDisplayLost() && SDL_SetClipboardText(WideToUtf8(Cp1252ToWide(text)).c_str()) == 0;
}

std::string SdlWindowSystem::GetClipboardText() {
    if (IsDisplayLost() || !SDL_HasClipboardText()) return {};
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return {};
    std::string text = WideToCp1252(Utf8ToWide(utf8));
    SDL_free(utf8);
    return text;
}

} // namespace platform
