// The message side of the window system: the pending queue, timers and paint requests,
// delivery to window procedures, default processing, and the translation of native input into
// the messages the window procedure expects.
#include "platform/window_system.h"

#include "platform/clock.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "platform/window_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {
namespace {

bool IsMouseMessage(std::uint32_t m) {
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}

bool IsInputMessage(std::uint32_t m) {
    return (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || IsMouseMessage(m) || m == WM_SETCURSOR;
}

// How often the single-instance requests are read while the loop peeks.
constexpr std::uint32_t kInstancePollMs = 100;

// The largest whole number of notches one WM_MOUSEWHEEL can carry in its signed 16-bit word.
constexpr int kMaxNotchesPerMessage = 32767 / WHEEL_DELTA;

} // namespace

// --- Queue and delivery ------------------------------------------------------------------------

std::uint32_t WindowSystem::RegisterWindowMessage(std::string_view name) {
    std::lock_guard lock(mLock);
    const std::string key = ToLowerAscii(name);
    auto it = mRegisteredMessages.find(key);
    if (it != mRegisteredMessages.end()) return it->second;
    const auto code = static_cast<std::uint32_t>(WM_REGISTERED_FIRST + mRegisteredMessages.size());
    mRegisteredMessages.emplace(key, code);
    return code;
}

void WindowSystem::PostLocked(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    // Input behind a close request of its window belongs to nothing: the close ends it.
    if (IsInputMessage(message) && CloseIsPendingLocked(window)) return;
    mQueue.push_back(Message{window, message, wParam, lParam, mTicks(), mCursorPos});
    if (message == WM_CLOSE) ++mQueuedCloses[window];
}

void WindowSystem::BroadcastLocked(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    for (const auto& [id, state] : mWindows)
        PostLocked(static_cast<WindowHandle>(id), message, wParam, lParam);
}

bool WindowSystem::CloseIsPendingLocked(WindowHandle window) const {
    return mQueuedCloses.contains(window);
}

std::optional<Message> WindowSystem::TakeQueuedLocked() {
    if (mQueue.empty()) return std::nullopt;
    Message m = mQueue.front();
    mQueue.pop_front();
    if (m.message == WM_CLOSE) {
        const auto closes = mQueuedCloses.find(m.window);
        if (closes != mQueuedCloses.end() && --closes->second == 0) mQueuedCloses.erase(closes);
    }
    return m;
}

// With nothing queued: one paint request, else one due timer.
bool WindowSystem::NextGeneratedLocked(Message& out) {
    for (WindowHandle h : mZOrder) {
        WindowState* w = FindLocked(h);
        if (w && w->needsPaint && w->visible && w->show != ShowState::Minimized) {
            w->needsPaint = false;
            out = Message{h, WM_PAINT, 0, 0, mTicks(), mCursorPos};
            return true;
        }
    }
    const std::uint32_t now = mTicks();
    for (auto& [key, timer] : mTimers) {
        // Unsigned difference: correct across the wrap of the tick count.
        if (static_cast<std::uint32_t>(now - timer.last) >= timer.period) {
            timer.last = now;
            out = Message{key.first, WM_TIMER, key.second, 0, now, mCursorPos};
            return true;
        }
    }
    return false;
}

bool WindowSystem::PeekMessage(Message& out) {
    BackendPollEvents();
    SingleInstance* instance = nullptr;
    std::uint32_t instanceMessage;
    {
        // Another start's request to come forward is read a few times a second, not at every
        // peek: the loop peeks hundreds of times a second, and each read is a system call.
        std::lock_guard lock(mLock);
        const std::uint32_t now = mTicks();
        if (mInstance && (!mLastInstancePoll || now - *mLastInstancePoll >= kInstancePollMs)) {
            instance = mInstance;
            mLastInstancePoll = now;
        }
        instanceMessage = mInstanceMessage;
    }
    if (instance && instance->PollNotification()) BroadcastMessage(instanceMessage, 0, 0);

    std::unique_lock lock(mLock);
    for (;;) {
        std::optional<Message> m = TakeQueuedLocked();
        if (!m) return NextGeneratedLocked(out);
        if (IsMouseMessage(m->message) && mMouseFilter) {
            MouseFilter filter = mMouseFilter;
            lock.unlock();
            const bool swallowed = filter(*m);
            lock.lock();
            if (swallowed) continue;
        }
        out = *m;
        return true;
    }
}

std::intptr_t WindowSystem::DispatchMessage(const Message& msg) {
    WindowProc proc;
    {
        std::lock_guard lock(mLock);
        const WindowState* w = FindLocked(msg.window);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc(msg);
}

std::size_t WindowSystem::PumpMessages(const std::function<bool()>& stop) {
    std::size_t count = 0;
    Message msg;
    while (PeekMessage(msg)) {
        DispatchMessage(msg);
        ++count;
        if (stop && stop()) break;
    }
    return count;
}

std::size_t WindowSystem::QueuedMessageCount() const {
    std::lock_guard lock(mLock);
    return mQueue.size();
}

std::intptr_t WindowSystem::SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
    Message msg;
    {
        std::lock_guard lock(mLock);
        msg = Message{window, message, wParam, lParam, mTicks(), mCursorPos};
    }
    return DispatchMessage(msg);
}

bool WindowSystem::PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
    std::lock_guard lock(mLock);
    if (!FindLocked(window)) return false;
    PostLocked(window, message, wParam, lParam);
    return true;
}

void WindowSystem::BroadcastMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::lock_guard lock(mLock);
    BroadcastLocked(message, wParam, lParam);
}

std::intptr_t WindowSystem::DefWindowProc(const Message& msg) {
    switch (msg.message) {
    case WM_CLOSE:
        DestroyWindow(msg.window);
        return 0;
    case WM_SYSKEYDOWN:
        if (msg.wParam == static_cast<std::uintptr_t>(VK_F4) && (msg.lParam & KF_ALTDOWN_BIT) != 0)
            SendMessage(msg.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (msg.wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(msg.window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(msg.window, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(msg.window, SW_SHOWMAXIMIZED);
            break;
        case SC_RESTORE:
            ShowWindow(msg.window, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

bool WindowSystem::SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs) {
    std::lock_guard lock(mLock);
    if (!FindLocked(window)) return false;
    mTimers[{window, id}] = PendingTimer{std::max<std::uint32_t>(periodMs, 1), mTicks()};
    return true;
}

bool WindowSystem::KillTimer(WindowHandle window, std::uintptr_t id) {
    std::lock_guard lock(mLock);
    return mTimers.erase({window, id}) != 0;
}

void WindowSystem::SetMouseFilter(MouseFilter filter) {
    std::lock_guard lock(mLock);
    mMouseFilter = std::move(filter);
}

// --- Translation of native input ---------------------------------------------------------------

bool WindowSystem::IsKeyDownLocked(int vk) const {
    auto it = mVirtualKeysDown.find(vk);
    return it != mVirtualKeysDown.end() && it->second > 0;
}

bool WindowSystem::IsKeyDown(int vk) const {
    std::lock_guard lock(mLock);
    return IsKeyDownLocked(vk);
}

std::uintptr_t WindowSystem::MouseKeyFlagsLocked() const {
    std::uintptr_t flags = mButtons;
    if (IsKeyDownLocked(VK_SHIFT)) flags |= MK_SHIFT;
    if (IsKeyDownLocked(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Keyboard input goes to the window the native layer names, else to the focus window while
// this application is the active one.
WindowHandle WindowSystem::KeyboardTargetLocked(WindowHandle reported) const {
    if (FindLocked(reported)) return reported;
    if (mActive != WindowHandle::None && FindLocked(mFocus)) return mFocus;
    return WindowHandle::None;
}

void WindowSystem::NativeKey(WindowHandle window, int vk, int physicalKey, int scanCode, bool extended,
                             bool down) {
    std::lock_guard lock(mLock);
    mLastInput = mTicks();
    const bool altBefore = IsKeyDownLocked(VK_MENU);
    const bool ctrlBefore = IsKeyDownLocked(VK_CONTROL);
    const bool wasDown = mPhysicalKeysDown.contains(physicalKey);
    if (down && !wasDown) {
        mPhysicalKeysDown.insert(physicalKey);
        ++mVirtualKeysDown[vk];
    } else if (!down && wasDown) {
        mPhysicalKeysDown.erase(physicalKey);
        if (--mVirtualKeysDown[vk] <= 0) mVirtualKeysDown.erase(vk);
    }
    const WindowHandle target = KeyboardTargetLocked(window);
    if (target == WindowHandle::None) return;

    // A key pressed while Alt is held (Control not) is a system key, and so is F10; a release
    // counts by the state before it, so releasing Alt itself is a system key-up.
    const bool alt = down ? IsKeyDownLocked(VK_MENU) : altBefore;
    const bool ctrl = down ? IsKeyDownLocked(VK_CONTROL) : ctrlBefore;
    const bool system = (alt && !ctrl) || (vk == VK_F10 && !ctrl);
    std::intptr_t lParam = 1 | (static_cast<std::intptr_t>(scanCode & 0xFF) << 16);
    if (extended) lParam |= KF_EXTENDED_BIT;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    if (down) {
        if (wasDown) lParam |= KF_REPEAT_BIT;
    } else {
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    }
    const std::uint32_t message =
        down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    PostLocked(target, message, static_cast<std::uintptr_t>(vk), lParam);
    if (!down) return;
    mLastKeyLParam = lParam;

    // The control characters are made here from the key, once per press (and per repeat): the
    // native text of these keys, if any arrives, is dropped in NativeText.
    const bool ctrlOnly = ctrl && !alt;
    int ch = -1;
    switch (vk) {
    case VK_BACK:
        ch = ctrlOnly ? 0x7F : 8;
        break;
    case VK_TAB:
        ch = 9;
        break;
    case VK_RETURN:
        ch = ctrlOnly ? 10 : 13;
        break;
    case VK_ESCAPE:
        ch = 27;
        break;
    default:
        if (ctrlOnly && vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 1;
        break;
    }
    if (ch >= 0)
        PostLocked(target, alt && !ctrl ? WM_SYSCHAR : WM_CHAR, static_cast<std::uintptr_t>(ch), lParam);
}

void WindowSystem::NativeText(WindowHandle window, std::string_view utf8) {
    std::lock_guard lock(mLock);
    mLastInput = mTicks();
    const WindowHandle target = KeyboardTargetLocked(window);
    if (target == WindowHandle::None) return;
    const bool alt = IsKeyDownLocked(VK_MENU);
    const bool ctrl = IsKeyDownLocked(VK_CONTROL);
    // With Control alone held only the characters made from the key count (Ctrl+letter);
    // Control with Alt is AltGr, whose characters are ordinary ones.
    if (ctrl && !alt) return;
    const std::uint32_t message = alt && !ctrl ? WM_SYSCHAR : WM_CHAR;
    for (wchar_t c : Utf8ToWide(utf8)) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue; // control characters come from keys
        unsigned char byte = 0;
        if (!WideToCp1252(c, byte)) continue; // not typeable in the game's code page
        PostLocked(target, message, byte, mLastKeyLParam);
    }
}

bool WindowSystem::MouseTargetLocked(WindowHandle reported, Point screen, WindowHandle& target,
                                     Point& client) const {
    if (mCapture != WindowHandle::None)
        target = mCapture;
    else if (FindLocked(reported))
        target = reported;
    else
        target = WindowFromPointLocked(screen);
    const WindowState* w = FindLocked(target);
    if (!w) return false;
    const Point origin = ClientOriginLocked(*w);
    client = {screen.x - origin.x, screen.y - origin.y};
    // Without the capture only the client area reports mouse messages (not the frame).
    return mCapture != WindowHandle::None || Rect{0, 0, w->client.width, w->client.height}.Contains(client);
}

// A mouse event counts as input and moves the cursor: its position in screen pixels.
Point WindowSystem::NoteMouseInputLocked(WindowHandle window, Point p, std::uint32_t now) {
    mLastInput = now;
    Point screen = p;
    if (const WindowState* w = FindLocked(window)) {
        const Point origin = ClientOriginLocked(*w);
        screen = {p.x + origin.x, p.y + origin.y};
    }
    mCursorPos = screen;
    return screen;
}

void WindowSystem::NativeMouseMove(WindowHandle window, Point p) {
    std::lock_guard lock(mLock);
    const std::uint32_t now = mTicks();
    const Point screen = NoteMouseInputLocked(window, p, now);
    WindowHandle target;
    Point client;
    if (!MouseTargetLocked(window, screen, target, client)) return;
    const std::uintptr_t flags = MouseKeyFlagsLocked();
    // Moves collapse: a move still waiting at the end of the queue takes the new position.
    if (!mQueue.empty()) {
        Message& last = mQueue.back();
        if (last.message == WM_MOUSEMOVE && last.window == target && last.wParam == flags) {
            last.lParam = MakeLParam(client.x, client.y);
            last.time = now;
            last.point = screen;
            return;
        }
    }
    if (mCapture == WindowHandle::None)
        PostLocked(target, WM_SETCURSOR, static_cast<std::uintptr_t>(target),
                   MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    PostLocked(target, WM_MOUSEMOVE, flags, MakeLParam(client.x, client.y));
}

void WindowSystem::NativeMouseButton(WindowHandle window, Point p, MouseButton button, bool down) {
    std::lock_guard lock(mLock);
    const std::uint32_t now = mTicks();
    const Point screen = NoteMouseInputLocked(window, p, now);
    const unsigned bit = button == MouseButton::Left    ? MK_LBUTTON
                         : button == MouseButton::Right ? MK_RBUTTON
                                                        : MK_MBUTTON;
    if (down)
        mButtons |= bit;
    else
        mButtons &= ~bit;
    WindowHandle target;
    Point client;
    if (!MouseTargetLocked(window, screen, target, client)) {
        if (down) mLastClick.valid = false;
        return;
    }
    static constexpr std::uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr std::uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr std::uint32_t kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    const auto index = static_cast<std::size_t>(button);
    std::uint32_t message = kUp[index];
    if (down) {
        // A second press of the same button on the same window, soon and close to the first,
        // is a double click when the window's class asks for them; a third press starts over.
        const WindowState* w = FindLocked(target);
        const bool isDouble = (w->classStyle & CS_DBLCLKS) != 0 && mLastClick.valid &&
                              mLastClick.button == button && mLastClick.window == target &&
                              static_cast<std::uint32_t>(now - mLastClick.time) <= kDoubleClickTime &&
                              std::abs(screen.x - mLastClick.point.x) <= kDoubleClickSize / 2 &&
                              std::abs(screen.y - mLastClick.point.y) <= kDoubleClickSize / 2;
        if (isDouble) {
            message = kDouble[index];
            mLastClick.valid = false;
        } else {
            message = kDown[index];
            mLastClick = ClickRecord{button, target, now, screen, true};
        }
    }
    if (mCapture == WindowHandle::None)
        PostLocked(target, WM_SETCURSOR, static_cast<std::uintptr_t>(target),
                   MakeLParam(HTCLIENT, static_cast<int>(message)));
    PostLocked(target, message, MouseKeyFlagsLocked(), MakeLParam(client.x, client.y));
}

void WindowSystem::NativeWheel(WindowHandle window, double notches) {
    std::lock_guard lock(mLock);
    mLastInput = mTicks();
    // The wheel goes to the focus window, as keys do.
    const WindowHandle target = mActive != WindowHandle::None && FindLocked(mFocus) ? mFocus : window;
    if (!FindLocked(target)) return;
    // Fractional scrolling (touch pads, free-spinning wheels) adds up to whole notches; a turn
    // the other way forgets what was left over. One message carries at most
    // kMaxNotchesPerMessage notches: a larger turn is held to that, and only the fraction of a
    // notch is kept for the next turn, so no turn, however large, can overflow the sum.
    constexpr double kLargestTurn = kMaxNotchesPerMessage + 1;
    const double turn = std::isnan(notches) ? 0.0 : std::clamp(notches, -kLargestTurn, kLargestTurn);
    const int units = static_cast<int>(std::lround(turn * WHEEL_DELTA));
    if ((units > 0 && mWheelRemainder < 0) || (units < 0 && mWheelRemainder > 0)) mWheelRemainder = 0;
    mWheelRemainder += units;
    const int whole =
        std::clamp(mWheelRemainder / WHEEL_DELTA, -kMaxNotchesPerMessage, kMaxNotchesPerMessage);
    mWheelRemainder %= WHEEL_DELTA;
    if (whole == 0) return;
    PostLocked(target, WM_MOUSEWHEEL,
               MakeWParam(static_cast<int>(MouseKeyFlagsLocked()), whole * WHEEL_DELTA),
               MakeLParam(mCursorPos.x, mCursorPos.y));
}

void WindowSystem::NativeMoved(WindowHandle window, Point outerTopLeft) {
    std::lock_guard lock(mLock);
    WindowState* w = FindLocked(window);
    if (!w || w->kind != WindowKind::Windowed) return;
    ApplyOuterLocked(window, *w,
                     {outerTopLeft.x, outerTopLeft.y, outerTopLeft.x + w->outer.Width(),
                      outerTopLeft.y + w->outer.Height()});
}

void WindowSystem::NativeResized(WindowHandle window, Size client) {
    std::lock_guard lock(mLock);
    WindowState* w = FindLocked(window);
    if (!w || w->kind != WindowKind::Windowed) return;
    const Rect& f = mDesktop.frame;
    ApplyOuterLocked(window, *w,
                     {w->outer.left, w->outer.top, w->outer.left + client.width + f.left + f.right,
                      w->outer.top + client.height + f.top + f.bottom});
}

void WindowSystem::NativeShowState(WindowHandle window, ShowState state) {
    std::lock_guard lock(mLock);
    WindowState* w = FindLocked(window);
    if (!w || !w->visible) return;
    ApplyShowStateLocked(window, *w, state, true);
}

void WindowSystem::NativeCloseRequest(WindowHandle window) {
    std::lock_guard lock(mLock);
    if (FindLocked(window)) PostLocked(window, WM_CLOSE, 0, 0);
}

void WindowSystem::NativeActivation(WindowHandle window, bool active) {
    std::lock_guard lock(mLock);
    if (!active) {
        SetActiveLocked(WindowHandle::None);
        return;
    }
    const WindowState* w = FindLocked(window);
    if (w && w->visible && w->show != ShowState::Minimized) SetActiveLocked(window);
}

void WindowSystem::WaitForEvents(std::uint32_t milliseconds) {
    {
        std::lock_guard lock(mLock);
        if (!mQueue.empty()) return;
    }
    BackendWaitEvents(milliseconds);
}

void WindowSystem::BackendWaitEvents(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

void WindowSystem::NativeExposed(WindowHandle window) {
    std::lock_guard lock(mLock);
    if (WindowState* w = FindLocked(window)) w->needsPaint = w->visible;
}

void WindowSystem::NativeEndSession() {
    std::lock_guard lock(mLock);
    BroadcastLocked(WM_ENDSESSION, 1, 0);
}

void WindowSystem::NativeDisplayChanged() {
    const DesktopInfo desktop = QueryDesktop();
    std::lock_guard lock(mLock);
    mDesktop = desktop;
    if (!mChangedMode)
        BroadcastLocked(WM_DISPLAYCHANGE, 32, MakeLParam(desktop.size.width, desktop.size.height));
}

void WindowSystem::NativeCursorPosition(Point screen) {
    std::lock_guard lock(mLock);
    mCursorPos = screen;
}

} // namespace platform
