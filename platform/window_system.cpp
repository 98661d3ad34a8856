// Windows, classes, geometry, display modes, cursors and the clipboard. The message side of the
// window system (pump, timers, translation of native input) is in event_pump.cpp.
#include "platform/window_system.h"

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "platform/window_messages.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace platform {
namespace {

// A position moved by an offset, held within int: a point far off the desktop (a script's, a
// caller's) stays far off instead of wrapping round to the other side.
int SaturatedSum(int value, long long offset) {
    // The sum is formed in long long, so the largest int plus 10 is clamped to the largest int.
    return static_cast<int>(std::clamp<long long>(value + offset, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// A cursor file larger than this is not a cursor.
constexpr std::size_t kMaxCursorFileBytes = 1 << 20;

// The modes offered besides the desktop's own: every one that fits the desktop.
constexpr Size kStandardModes[] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
                                   {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},
                                   {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080},
                                   {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160}};

// Right and bottom come out exclusive: {10, 20} with 640x480 gives {10, 20, 650, 500}.
Rect OffsetRect(Point at, Size size) {
    return {at.x, at.y, at.x + size.width, at.y + size.height};
}

} // namespace

// An empty tick source falls back to the platform clock. The arrow's system id serves directly as
// its cursor handle.
WindowSystem::WindowSystem(TickSource ticks)
    : mTicks(ticks ? std::move(ticks) : TickSource([] { return GetClock().TickCount(); })),
      mCurrentCursor(static_cast<CursorHandle>(IDC_ARROW)) {
    // Before any input the user counts as idle since the window system started, not since the
    // clock's zero.
    mLastInput = mTicks();
}

WindowSystem::~WindowSystem() = default;

// --- Loss of the display -------------------------------------------------------------------------

void WindowSystem::SetDisplayLostHandler(DisplayLostHandler handler) {
    // The handler is called with this mutex held, so it must not call SetDisplayLostHandler
    // itself.
    std::lock_guard<std::mutex> hold(mDisplayLostLock);
    mDisplayLostHandler = std::move(handler);
    // A loss before anyone listened (during start-up) ends the run all the same.
    if (mDisplayLost.load() && !mDisplayLossHandled && mDisplayLostHandler) {
        // Marks the loss as delivered, so that a handler installed later is not told of it again.
        mDisplayLossHandled = true;
        mDisplayLostHandler();
    }
}

void WindowSystem::ReportDisplayLost() {
    // Once: every later call on the broken connection reports the loss again.
    if (mDisplayLost.exchange(true)) return;
    std::lock_guard<std::mutex> hold(mDisplayLostLock);
    // With nobody listening yet, mDisplayLost stays set and SetDisplayLostHandler delivers the
    // loss when a handler arrives.
    if (!mDisplayLostHandler) return;
    mDisplayLossHandled = true;
    mDisplayLostHandler();
}

// --- Classes -----------------------------------------------------------------------------------

bool WindowSystem::RegisterClass(const WindowClass& windowClass) {
    if (!windowClass.proc || windowClass.name.empty()) return false;
    std::lock_guard lock(mLock);
    // The lower-cased name is the key, and emplace never overwrites: registering "Main" after
    // "MAIN" returns false and keeps the first class.
    return mClasses.emplace(ToLowerAscii(windowClass.name), windowClass).second;
}

bool WindowSystem::UnregisterClass(std::string_view name) {
    std::lock_guard lock(mLock);
    // Existing windows are unaffected, because CreateWindow copied the class's procedure and style
    // into each window's state.
    return mClasses.erase(ToLowerAscii(name)) != 0;
}

// --- Windows -----------------------------------------------------------------------------------

WindowSystem::WindowState* WindowSystem::FindLocked(WindowHandle window) {
    // Callers must hold mLock, and may use the returned pointer only while they do: DestroyWindow
    // erases the state it points to.
    auto it = mWindows.find(static_cast<std::uint32_t>(window));
    return it == mWindows.end() ? nullptr : it->second.get();
}

const WindowSystem::WindowState* WindowSystem::FindLocked(WindowHandle window) const {
    auto it = mWindows.find(static_cast<std::uint32_t>(window));
    return it == mWindows.end() ? nullptr : it->second.get();
}

// The state is built privately, handed to the back end without the lock, and entered in mWindows
// only once that succeeds. A failed creation therefore leaves no entry to undo, only a used-up
// handle number.
WindowHandle WindowSystem::CreateWindow(const WindowDesc& desc) {
    auto state = std::make_unique<WindowState>();
    WindowHandle handle;
    {
        std::lock_guard lock(mLock);
        auto cls = mClasses.find(ToLowerAscii(desc.className));
        if (cls == mClasses.end()) return WindowHandle::None;
        // Refreshes the cached desktop, whose frame widths the size computed below, and later
        // ApplyOuterLocked and ClientOriginLocked, rely on.
        mDesktop = QueryDesktop();
        state->kind = desc.kind;
        state->className = cls->second.name;
        state->classStyle = cls->second.style;
        state->proc = cls->second.proc;
        state->caption = desc.caption;
        state->maximizeBox = desc.maximizeBox;
        state->client = desc.clientSize;
        switch (desc.kind) {
        case WindowKind::Windowed: {
            // The description gives the client size, while the window is placed by its outer
            // rectangle. With a frame of 4 left, right and bottom and 24 at the top, 800x600
            // becomes 808x628 outside.
            const Rect& f = mDesktop.frame;
            state->outer = OffsetRect(desc.position, {desc.clientSize.width + f.left + f.right,
                                                      desc.clientSize.height + f.top + f.bottom});
            break;
        }
        case WindowKind::FullScreen:
            state->outer = OffsetRect({0, 0}, desc.clientSize);
            break;
        case WindowKind::MessageOnly:
            state->client = {};
            break;
        }
        state->normal = state->outer;
        handle = static_cast<WindowHandle>(mNextWindow++);
    }
    if (!BackendCreateWindow(handle, *state)) return WindowHandle::None;
    {
        std::lock_guard lock(mLock);
        mWindows.emplace(static_cast<std::uint32_t>(handle), std::move(state));
        // The front of the list is the top of the z-order, so a new window starts above the
        // others. Message-only windows stay out, and hit testing, which walks this list, never
        // finds them.
        if (desc.kind != WindowKind::MessageOnly) mZOrder.insert(mZOrder.begin(), handle);
    }
    // Must follow the insertion, because ShowWindow looks the handle up in mWindows.
    if (desc.visible) ShowWindow(handle, SW_SHOW);
    return handle;
}

bool WindowSystem::DestroyWindow(WindowHandle window) {
    if (!IsWindow(window)) return false;
    // Sent while the window is still registered and without the lock, so the procedure can still
    // use the handle and call back into the window system.
    SendMessage(window, WM_DESTROY, 0, 0);
    bool hadCapture = false;
    {
        std::lock_guard lock(mLock);
        // Another call may have removed the window while WM_DESTROY was being handled; only the
        // call that erases it does the remaining cleanup.
        if (!mWindows.erase(static_cast<std::uint32_t>(window))) return false;
        std::erase(mZOrder, window);
        // Whatever still names the handle goes with the window: queued messages, pending closes,
        // timers, capture, focus and the remembered click.
        std::erase_if(mQueue, [window](const Message& m) { return m.window == window; });
        mQueuedCloses.erase(window);
        std::erase_if(mTimers, [window](const auto& t) { return t.first.first == window; });
        if (mCapture == window) {
            mCapture = WindowHandle::None;
            hadCapture = true;
        }
        if (mFocus == window) mFocus = WindowHandle::None;
        if (mLastClick.window == window) mLastClick.valid = false;
        // Has to come after the capture check: deactivating clears mCapture, and hadCapture would
        // then stay false.
        if (mActive == window) SetActiveLocked(WindowHandle::None);
    }
    if (hadCapture) BackendSetCapture(WindowHandle::None);
    BackendDestroyWindow(window);
    return true;
}

bool WindowSystem::IsWindow(WindowHandle window) const {
    std::lock_guard lock(mLock);
    return FindLocked(window) != nullptr;
}

bool WindowSystem::SetUserData(WindowHandle window, void* data) {
    std::lock_guard lock(mLock);
    WindowState* w = FindLocked(window);
    if (!w) return false;
    // Only the pointer is stored and handed back; what it points to remains the caller's to
    // manage.
    w->userData = data;
    return true;
}

void* WindowSystem::GetUserData(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    return w ? w->userData : nullptr;
}

bool WindowSystem::SetWindowText(WindowHandle window, std::string_view caption) {
    std::optional<WindowState> copy;
    {
        std::lock_guard lock(mLock);
        WindowState* w = FindLocked(window);
        if (!w) return false;
        w->caption = caption;
        // The back end gets a copy, so it can be called after the lock is released and still see
        // one consistent state.
        copy = *w;
    }
    BackendSetCaption(window, *copy);
    return true;
}

std::string WindowSystem::GetWindowText(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    return w ? w->caption : std::string();
}

std::optional<WindowSystem::WindowState> WindowSystem::GetWindowState(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    if (!w) return std::nullopt;
    // A snapshot: changing the returned state does not change the window.
    return *w;
}

std::vector<WindowHandle> WindowSystem::WindowsInZOrder() const {
    std::lock_guard lock(mLock);
    return mZOrder;
}

// Changes the show state and visibility; the messages that report the change are posted.
void WindowSystem::ApplyShowStateLocked(WindowHandle handle, WindowState& w, ShowState state, bool visible) {
    // Taken before anything changes, so the repaint request below is made only when the window
    // goes from not showing to showing.
    const bool wasShowing = w.visible && w.show != ShowState::Minimized;
    const ShowState before = w.show;
    w.visible = visible;
    if (state != before) {
        // Must be set before ApplyOuterLocked runs, which overwrites w.normal only while the state
        // is Normal. Otherwise maximising would lose the rectangle to restore.
        w.show = state;
        if (state == ShowState::Maximized && w.kind == WindowKind::Windowed) {
            // Coming from Minimized the saved rectangle is kept, because outer may still be the
            // maximised one.
            if (before == ShowState::Normal) w.normal = w.outer;
            // Under a changed display mode a maximised window fills the whole mode area, otherwise
            // the desktop's work area. The final false suppresses WM_SIZE here, since the switch
            // below posts it once.
            ApplyOuterLocked(handle, w,
                             mChangedMode ? OffsetRect({0, 0}, {mChangedMode->width, mChangedMode->height})
                                          : mDesktop.workArea,
                             false);
        } else if (state == ShowState::Normal && before == ShowState::Maximized) {
            ApplyOuterLocked(handle, w, w.normal, false);
        }
        switch (state) {
        case ShowState::Minimized:
            PostLocked(handle, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case ShowState::Normal:
            // Width goes in the low word and height in the high word: 800x600 is packed as
            // 0x02580320.
            PostLocked(handle, WM_SIZE, SIZE_RESTORED, MakeLParam(w.client.width, w.client.height));
            break;
        case ShowState::Maximized:
            PostLocked(handle, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w.client.width, w.client.height));
            break;
        }
    }
    if (!wasShowing && w.visible && w.show != ShowState::Minimized) w.needsPaint = true;
    // A hidden or minimised window cannot stay active. Activation is not handed to another window;
    // the application as a whole becomes inactive.
    if ((!w.visible || w.show == ShowState::Minimized) && mActive == handle)
        SetActiveLocked(WindowHandle::None);
}

// Sets the outer rectangle and derives the client size from it, the reverse of CreateWindow:
// 808x628 with frame widths 4, 4, 24 and 4 gives 800x600. A windowed rectangle smaller than its
// frame yields a client size of 0, not a negative one.
void WindowSystem::ApplyOuterLocked(WindowHandle handle, WindowState& w, const Rect& outer, bool postSize) {
    const Rect old = w.outer;
    w.outer = outer;
    if (w.kind == WindowKind::Windowed) {
        const Rect& f = mDesktop.frame;
        w.client = {std::max(0, outer.Width() - f.left - f.right),
                    std::max(0, outer.Height() - f.top - f.bottom)};
    } else if (w.kind == WindowKind::FullScreen) {
        w.client = {outer.Width(), outer.Height()};
    }
    // Maximised and minimised rectangles are not recorded, so w.normal remains the one to go back
    // to.
    if (w.show == ShowState::Normal) w.normal = outer;
    if (old.left != outer.left || old.top != outer.top) {
        // WM_MOVE reports the top-left corner of the client area, not that of the outer rectangle.
        const Point origin = ClientOriginLocked(w);
        PostLocked(handle, WM_MOVE, 0, MakeLParam(origin.x, origin.y));
    }
    // A pure move posts no WM_SIZE, and a minimised window posts none either, whatever its new
    // size.
    if (postSize && (old.Width() != outer.Width() || old.Height() != outer.Height()) &&
        w.show != ShowState::Minimized) {
        const std::uintptr_t kind = w.show == ShowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        PostLocked(handle, WM_SIZE, kind, MakeLParam(w.client.width, w.client.height));
        if (w.visible) w.needsPaint = true;
    }
}

// The result is the earlier visibility, not success: false can mean that the window was hidden, is
// unknown or is message-only.
bool WindowSystem::ShowWindow(WindowHandle window, int showCommand) {
    std::optional<WindowState> copy;
    bool wasVisible = false;
    bool activate = false;
    {
        std::lock_guard lock(mLock);
        WindowState* w = FindLocked(window);
        if (!w || w->kind == WindowKind::MessageOnly) return false;
        wasVisible = w->visible;
        switch (showCommand) {
        case SW_HIDE:
            // Hiding keeps the show state, so a later SW_SHOW brings a maximised window back
            // maximised.
            ApplyShowStateLocked(window, *w, w->show, false);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            ApplyShowStateLocked(window, *w, ShowState::Normal, true);
            activate = true;
            break;
        case SW_SHOWNOACTIVATE:
            // A minimised window is restored, a maximised one stays as it is, and neither is
            // activated.
            ApplyShowStateLocked(window, *w, w->show == ShowState::Minimized ? ShowState::Normal : w->show,
                                 true);
            break;
        case SW_SHOWNA:
            ApplyShowStateLocked(window, *w, w->show, true);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // All three commands act alike here: none activates, and ApplyShowStateLocked takes
            // activation away if this window had it.
            ApplyShowStateLocked(window, *w, ShowState::Minimized, true);
            break;
        case SW_SHOWMAXIMIZED:
            ApplyShowStateLocked(window, *w, ShowState::Maximized, true);
            activate = true;
            break;
        default: // SW_SHOW and anything else
            ApplyShowStateLocked(window, *w, w->show, true);
            // SW_SHOW leaves a minimised window minimised, and then it must not become active.
            activate = w->show != ShowState::Minimized;
            break;
        }
        if (activate) SetActiveLocked(window);
        // Copied after activation, so the back end receives the state with every change applied.
        copy = *w;
    }
    BackendShowWindow(window, *copy, activate);
    return wasVisible;
}

bool WindowSystem::SetForegroundWindow(WindowHandle window) {
    {
        std::lock_guard lock(mLock);
        WindowState* w = FindLocked(window);
        // A window the user cannot see is refused; it has to be shown or restored first.
        if (!w || !w->visible || w->show == ShowState::Minimized) return false;
        SetActiveLocked(window);
        // Erasing before inserting moves the handle to the front without listing it twice.
        std::erase(mZOrder, window);
        mZOrder.insert(mZOrder.begin(), window);
    }
    BackendRaiseWindow(window);
    return true;
}

bool WindowSystem::BringWindowToTop(WindowHandle window) {
    {
        std::lock_guard lock(mLock);
        WindowState* w = FindLocked(window);
        if (!w || w->kind == WindowKind::MessageOnly) return false;
        std::erase(mZOrder, window);
        mZOrder.insert(mZOrder.begin(), window);
        // Activation follows only if one of our windows is already active. Raising a window while
        // the application is inactive changes the z-order alone.
        if (mActive != WindowHandle::None && w->visible && w->show != ShowState::Minimized)
            SetActiveLocked(window);
    }
    BackendRaiseWindow(window);
    return true;
}

WindowHandle WindowSystem::SetFocus(WindowHandle window) {
    bool raise = false;
    WindowHandle previous;
    {
        std::lock_guard lock(mLock);
        // Read first, because SetActiveLocked below overwrites mFocus. An unknown handle changes
        // nothing and merely returns the present focus.
        previous = mFocus;
        WindowState* w = FindLocked(window);
        if (!w) return previous;
        if (mActive == WindowHandle::None && w->visible && w->show != ShowState::Minimized) {
            SetActiveLocked(window);
            raise = true;
        }
        mFocus = window;
    }
    if (raise) BackendRaiseWindow(window);
    return previous;
}

WindowHandle WindowSystem::GetFocus() const {
    std::lock_guard lock(mLock);
    // mFocus survives deactivation, so it is masked here: while no window is active, none is
    // reported as having the focus.
    return mActive == WindowHandle::None ? WindowHandle::None : mFocus;
}

WindowHandle WindowSystem::GetActiveWindow() const {
    std::lock_guard lock(mLock);
    return mActive;
}

// Activation of the application as a whole is what WM_ACTIVATEAPP tells every window.
void WindowSystem::SetActiveLocked(WindowHandle window) {
    const bool wasActive = mActive != WindowHandle::None;
    mActive = window;
    if (window != WindowHandle::None) mFocus = window;
    const bool active = window != WindowHandle::None;
    // Switching between two of our own windows ends here. Only gaining the first active window or
    // losing the last one is announced and resets input.
    if (wasActive == active) return;
    BroadcastLocked(WM_ACTIVATEAPP, active ? 1 : 0, 0);
    if (!active) {
        // Keys held when another application took over are released there; a later key must
        // not read as Alt-modified or as an auto-repeat.
        mPhysicalKeysDown.clear();
        mVirtualKeysDown.clear();
        // Capture and held buttons are dropped for the same reason, so a button pressed before the
        // switch does not still count as held afterwards.
        mCapture = WindowHandle::None;
        mButtons = 0;
    }
}

bool WindowSystem::MoveWindow(WindowHandle window, const Rect& outer, bool repaint) {
    std::optional<WindowState> copy;
    {
        std::lock_guard lock(mLock);
        WindowState* w = FindLocked(window);
        if (!w || w->kind == WindowKind::MessageOnly) return false;
        if (w->show != ShowState::Normal) {
            // Only the restore rectangle changes; ApplyShowStateLocked applies it when a maximised
            // window returns to normal.
            w->normal = outer; // takes effect when restored
        } else {
            ApplyOuterLocked(window, *w, outer);
        }
        if (repaint && w->visible) w->needsPaint = true;
        copy = *w;
    }
    BackendMoveWindow(window, *copy);
    return true;
}

bool WindowSystem::GetWindowPlacement(WindowHandle window, WindowPlacement& placement) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    if (!w) return false;
    // Hidden takes precedence: a window hidden while maximised reports SW_HIDE. For an unknown
    // handle the caller's record is left untouched.
    if (!w->visible)
        placement.showCommand = SW_HIDE;
    else if (w->show == ShowState::Minimized)
        placement.showCommand = SW_SHOWMINIMIZED;
    else if (w->show == ShowState::Maximized)
        placement.showCommand = SW_SHOWMAXIMIZED;
    else
        placement.showCommand = SW_SHOWNORMAL;
    // The restore rectangle, not the current one, so a maximised window reports where it will
    // return to.
    placement.normalPosition = w->normal;
    return true;
}

bool WindowSystem::IsIconic(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    // Visibility is not considered, so a window hidden while minimised still counts as iconic.
    return w && w->show == ShowState::Minimized;
}

bool WindowSystem::IsZoomed(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    return w && w->show == ShowState::Maximized;
}

bool WindowSystem::IsWindowVisible(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    return w && w->visible;
}

Rect WindowSystem::GetWindowRect(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    return w ? w->outer : Rect{};
}

Rect WindowSystem::GetClientRect(WindowHandle window) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    return w ? Rect{0, 0, w->client.width, w->client.height} : Rect{};
}

Point WindowSystem::ClientOriginLocked(const WindowState& w) const {
    // Only windowed windows have a frame, so for the others the client area starts at the outer
    // corner. With a frame of 4 left and 24 at the top, a windowed window at {100, 50} has its
    // origin at {104, 74}.
    if (w.kind != WindowKind::Windowed) return {w.outer.left, w.outer.top};
    return {w.outer.left + mDesktop.frame.left, w.outer.top + mDesktop.frame.top};
}

Point WindowSystem::ClientToScreen(WindowHandle window, Point p) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    // For an unknown window the point comes back unconverted, here and in ScreenToClient.
    if (!w) return p;
    const Point origin = ClientOriginLocked(*w);
    return {SaturatedSum(p.x, origin.x), SaturatedSum(p.y, origin.y)};
}

Point WindowSystem::ScreenToClient(WindowHandle window, Point p) const {
    std::lock_guard lock(mLock);
    const WindowState* w = FindLocked(window);
    if (!w) return p;
    const Point origin = ClientOriginLocked(*w);
    // Widened before negation, because the smallest int has no positive counterpart in int.
    return {SaturatedSum(p.x, -static_cast<long long>(origin.x)),
            SaturatedSum(p.y, -static_cast<long long>(origin.y))};
}

Size WindowSystem::OuterSizeForClient(Size client, bool) const {
    // Asks for the current frame instead of the cached mDesktop, so no lock is needed. The unnamed
    // flag does not influence the result.
    const DesktopInfo desktop = QueryDesktop();
    return {client.width + desktop.frame.left + desktop.frame.right,
            client.height + desktop.frame.top + desktop.frame.bottom};
}

// --- Desktop and display modes ---------------------------------------------------------------

Rect WindowSystem::GetWorkArea() const {
    const DesktopInfo desktop = QueryDesktop();
    std::lock_guard lock(mLock);
    // A changed mode is treated as a screen of its own: all of it, from {0, 0}, is work area.
    if (mChangedMode) return OffsetRect({0, 0}, {mChangedMode->width, mChangedMode->height});
    return desktop.workArea;
}

DisplayMode WindowSystem::GetCurrentDisplayMode() const {
    const DesktopInfo desktop = QueryDesktop();
    std::lock_guard lock(mLock);
    if (mChangedMode) return *mChangedMode;
    return {desktop.size.width, desktop.size.height, 32, desktop.refreshRate};
}

// Offers the standard sizes that fit the desktop, plus the desktop's own. A 1366x768 desktop gives
// 640x480, 800x600, 1024x768, 1280x720, 1360x768 and 1366x768.
std::vector<DisplayMode> WindowSystem::EnumDisplayModes() const {
    const DesktopInfo desktop = QueryDesktop();
    std::vector<DisplayMode> modes;
    for (Size s : kStandardModes)
        if (s.width <= desktop.size.width && s.height <= desktop.size.height)
            modes.push_back({s.width, s.height, 32, desktop.refreshRate});
    const DisplayMode own{desktop.size.width, desktop.size.height, 32, desktop.refreshRate};
    // Depth and refresh rate are identical in all entries, so this comparison comes down to size
    // and avoids listing the desktop's mode twice.
    if (std::find(modes.begin(), modes.end(), own) == modes.end()) modes.push_back(own);
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return modes;
}

bool WindowSystem::ChangeDisplayMode(int width, int height) {
    const std::vector<DisplayMode> modes = EnumDisplayModes();
    auto it = std::find_if(modes.begin(), modes.end(),
                           [&](const DisplayMode& m) { return m.width == width && m.height == height; });
    // Only sizes that EnumDisplayModes lists are accepted, so nothing larger than the desktop can
    // be set.
    if (it == modes.end()) return false;
    {
        std::lock_guard lock(mLock);
        // Setting the mode already in force posts no WM_DISPLAYCHANGE, though the back end is
        // still told.
        const bool same = mChangedMode && *mChangedMode == *it;
        mChangedMode = *it;
        if (!same) BroadcastLocked(WM_DISPLAYCHANGE, 32, MakeLParam(width, height));
    }
    BackendDisplayModeChanged();
    return true;
}

void WindowSystem::RestoreDisplayMode() {
    const DesktopInfo desktop = QueryDesktop();
    {
        std::lock_guard lock(mLock);
        // Without a changed mode there is nothing to undo: no message is posted and the back end
        // is not called.
        if (!mChangedMode) return;
        mChangedMode.reset();
        BroadcastLocked(WM_DISPLAYCHANGE, 32, MakeLParam(desktop.size.width, desktop.size.height));
    }
    BackendDisplayModeChanged();
}

bool WindowSystem::IsDisplayModeChanged() const {
    std::lock_guard lock(mLock);
    return mChangedMode.has_value();
}

int WindowSystem::GetSystemMetrics(int index) const {
    const DisplayMode mode = GetCurrentDisplayMode();
    const Rect work = GetWorkArea();
    const DesktopInfo desktop = QueryDesktop();
    switch (index) {
    case SM_CXSCREEN:
        return mode.width;
    case SM_CYSCREEN:
        return mode.height;
    case SM_CYCAPTION:
        return desktop.captionHeight;
    case SM_CXFULLSCREEN:
        return work.Width();
    case SM_CYFULLSCREEN:
        // Height left for the client area below a caption: a work area 1040 high with a 24-pixel
        // caption gives 1016.
        return work.Height() - desktop.captionHeight;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return kDoubleClickSize;
    default:
        return 0;
    }
}

// --- Mouse -------------------------------------------------------------------------------------

WindowHandle WindowSystem::SetCapture(WindowHandle window) {
    WindowHandle previous;
    {
        std::lock_guard lock(mLock);
        previous = mCapture;
        // An unknown handle leaves the present capture in place; ReleaseCapture is the way to give
        // it up.
        if (!FindLocked(window)) return previous;
        mCapture = window;
    }
    BackendSetCapture(window);
    return previous;
}

bool WindowSystem::ReleaseCapture() {
    {
        std::lock_guard lock(mLock);
        mCapture = WindowHandle::None;
    }
    BackendSetCapture(WindowHandle::None);
    return true;
}

WindowHandle WindowSystem::GetCapture() const {
    std::lock_guard lock(mLock);
    return mCapture;
}

Point WindowSystem::GetCursorPos() const {
    std::lock_guard lock(mLock);
    return mCursorPos;
}

bool WindowSystem::SetCursorPos(Point screen) {
    // A warp to where the cursor is moves nothing, and no mouse move follows: a handler that
    // pins the cursor on every mouse message (the board's cursor throw) would otherwise feed
    // itself one move after another and hold the pump for ever.
    if (GetCursorPos() == screen) return true;
    BackendWarpCursor(screen);
    return true;
}

WindowHandle WindowSystem::WindowFromPointLocked(Point screen) const {
    // Full-screen windows are topmost; among the rest the z-order decides.
    for (const bool topmostPass : {true, false}) {
        for (WindowHandle h : mZOrder) {
            const WindowState* w = FindLocked(h);
            // Windows that are not on screen cannot be hit, so the search goes on to those behind
            // them.
            if (!w || !w->visible || w->show == ShowState::Minimized) continue;
            if ((w->kind == WindowKind::FullScreen) != topmostPass) continue;
            if (w->outer.Contains(screen)) return h;
        }
    }
    return WindowHandle::None;
}

WindowHandle WindowSystem::WindowFromPoint(Point screen) const {
    // When the back end says the pointer is not over our windows, the answer is none, even if the
    // point lies inside one of our rectangles.
    if (!BackendPointerOverUs()) return WindowHandle::None;
    std::lock_guard lock(mLock);
    return WindowFromPointLocked(screen);
}

std::uint32_t WindowSystem::GetLastInputTime() const {
    std::lock_guard lock(mLock);
    return mLastInput;
}

// --- Cursors -----------------------------------------------------------------------------------

CursorHandle WindowSystem::LoadSystemCursor(int id) {
    // The canonical id itself becomes the handle and nothing is added to mCursors, so a system
    // cursor needs no destroying.
    return static_cast<CursorHandle>(CanonicalSystemCursor(id));
}

CursorHandle WindowSystem::CreateCursor(const CursorShape& shape) {
    // The pixel count must match exactly, 1024 for a 32x32 cursor. Widening both factors first
    // keeps the product from overflowing int.
    if (shape.width < 1 || shape.height < 1 ||
        shape.pixels.size() != static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height))
        return CursorHandle::None;
    std::lock_guard lock(mLock);
    const std::uint32_t id = mNextCursor++;
    mCursors.emplace(id, shape);
    return static_cast<CursorHandle>(id);
}

CursorHandle WindowSystem::CreateMaskCursor(int width, int height, Point hotSpot,
                                            std::span<const std::uint8_t> andMask,
                                            std::span<const std::uint8_t> xorMask) {
    CursorShape shape;
    if (!MakeMaskCursorShape(width, height, hotSpot, andMask, xorMask, shape)) return CursorHandle::None;
    return CreateCursor(shape);
}

CursorHandle WindowSystem::LoadCursorFromFile(const std::string& path) {
    // OpenFile takes regular files only, so a FIFO or device cannot hang or flood the read.
    std::vector<std::uint8_t> bytes;
    if (std::FILE* in = OpenFile(path.c_str(), "rb")) {
        // A failed seek gives -1, which the size check below rejects along with empty and
        // oversized files.
        const long size = std::fseek(in, 0, SEEK_END) == 0 ? std::ftell(in) : -1;
        if (size > 0 && static_cast<std::size_t>(size) <= kMaxCursorFileBytes &&
            std::fseek(in, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<std::size_t>(size));
            // After a short read the buffer is discarded, so the decoder is not given a tail of
            // zero bytes that were never read.
            if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) bytes.clear();
        }
        std::fclose(in);
    }
    CursorShape shape;
    // Failure yields the arrow instead of None, so callers always have a cursor to show unless
    // CreateCursor refuses the decoded shape.
    if (bytes.empty() || !DecodeCursorFile(bytes, shape)) return LoadSystemCursor(IDC_ARROW);
    return CreateCursor(shape);
}

bool WindowSystem::DestroyCursor(CursorHandle cursor) {
    bool wasCurrent = false;
    {
        std::lock_guard lock(mLock);
        // Handles without an entry in mCursors, such as system cursors, are refused here.
        if (!mCursors.erase(static_cast<std::uint32_t>(cursor))) return false;
        wasCurrent = mCurrentCursor == cursor;
    }
    // The arrow replaces the cursor before the back end lets go of it, so a destroyed cursor is
    // not left as the current one.
    if (wasCurrent) SetCursor(LoadSystemCursor(IDC_ARROW));
    BackendDestroyCursor(cursor);
    return true;
}

CursorHandle WindowSystem::SetCursor(CursorHandle cursor) {
    CursorHandle previous;
    {
        std::lock_guard lock(mLock);
        previous = mCurrentCursor;
        mCurrentCursor = cursor;
        // Setting the same cursor again costs no back-end call, which matters when it is set on
        // every mouse move.
        if (previous == cursor) return previous;
    }
    ApplyCursorToBackend();
    return previous;
}

// Tells the back end what to show now.
void WindowSystem::ApplyCursorToBackend() {
    CursorHandle cursor;
    std::optional<CursorShape> shape;
    bool shown;
    {
        std::lock_guard lock(mLock);
        cursor = mCurrentCursor;
        auto it = mCursors.find(static_cast<std::uint32_t>(cursor));
        // Copied so that the pointer passed below stays valid even if the cursor is destroyed once
        // the lock is released.
        if (it != mCursors.end()) shape = it->second;
        shown = mCursorCount >= 0;
    }
    // A null shape means that the handle has no stored pixels, as with system cursors; the back
    // end then has only the handle to go by.
    BackendApplyCursor(cursor, shape ? &*shape : nullptr, shown);
}

CursorHandle WindowSystem::GetCursor() const {
    std::lock_guard lock(mLock);
    return mCurrentCursor;
}

int WindowSystem::ShowCursor(bool show) {
    int count;
    {
        std::lock_guard lock(mLock);
        // A counter, not a flag: the cursor shows at 0 and above. From 0, two hides give -2, and a
        // single show brings it only to -1, still hidden.
        count = mCursorCount += show ? 1 : -1;
    }
    ApplyCursorToBackend();
    return count;
}

bool WindowSystem::IsCursorShown() const {
    std::lock_guard lock(mLock);
    return mCursorCount >= 0;
}

const CursorShape* WindowSystem::GetCursorShape(CursorHandle cursor) const {
    std::lock_guard lock(mLock);
    auto it = mCursors.find(static_cast<std::uint32_t>(cursor));
    // Points at the stored shape, not a copy, so it must not be used after DestroyCursor has
    // erased that cursor.
    return it == mCursors.end() ? nullptr : &it->second;
}

// --- Clipboard ---------------------------------------------------------------------------------

bool WindowSystem::EmptyClipboard() {
    std::lock_guard lock(mLock);
    mClipboard.clear();
    return true;
}

bool WindowSystem::SetClipboardText(std::string_view text) {
    std::lock_guard lock(mLock);
    // Replaces the text held in mClipboard; the back end is not called.
    mClipboard = text;
    return true;
}

std::string WindowSystem::GetClipboardText() {
    std::lock_guard lock(mLock);
    return mClipboard;
}

void WindowSystem::WatchSingleInstance(SingleInstance* instance, std::uint32_t message) {
    std::lock_guard lock(mLock);
    // Only the pointer is kept, so the instance must stay alive for as long as it is watched.
    mInstance = instance;
    mInstanceMessage = message;
    // Forgets the previous poll time, so a newly watched instance is not held to the timing of the
    // one before.
    mLastInstancePoll.reset();
}

} // namespace platform
