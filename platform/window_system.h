#pragma once

// The window system: window classes and windows, the message pump that calls window
// procedures, mouse capture and cursor position, cursors, display modes and the clipboard.
//
// This base class decides everything both back ends must do alike: which messages a native
// event becomes (key codes and their lParam bits, characters as Windows-1252 bytes with the
// control characters made once, auto-repeat, double clicks for classes that ask, wheel
// notches), the order and collapsing of the pending messages, timers, paint requests, window
// state changes and activation. A back end (headless, SDL2) only reports native events through
// the Native* calls and carries out the Backend* requests on its real windows.
//
// Threads: everything runs on the thread that pumps, except GetCursorPos, ScreenToClient,
// ClientToScreen, WindowFromPoint, GetClientRect, GetWindowRect, IsIconic and PostMessage,
// which any thread may call (the cursor-polling thread does). Window procedures are called
// without any lock held, so they may call back into the window system.

#include "platform/cursor.h"
#include "platform/window.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SingleInstance;

enum class MouseButton { Left, Right, Middle };

class WindowSystem {
public:
    // Milliseconds, wrapping at 2^32; message times and timers read it. Empty: the active
    // clock's tick count (platform/clock.h).
    using TickSource = std::function<std::uint32_t()>;
    // Returns true to swallow a mouse message before any window procedure sees it.
    using MouseFilter = std::function<bool(const Message&)>;

    // Double clicks: the second press of the same button within this time and within ±2 pixels.
    static constexpr std::uint32_t kDoubleClickTime = 500;
    static constexpr int kDoubleClickSize = 4;

    explicit WindowSystem(TickSource ticks = {});
    virtual ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    [[nodiscard]] std::uint32_t GetTickCount() const { return mTicks(); }

    // --- Window classes --------------------------------------------------------------------
    // False when a class of that name (compared without case) exists or the class has no
    // procedure.
    bool RegisterClass(const WindowClass& windowClass);
    bool UnregisterClass(std::string_view name);

    // --- Windows -----------------------------------------------------------------------------
    // None when the class is unknown or the back end cannot make the window. No message is
    // sent during creation; a window created visible is shown and activated as by ShowWindow.
    [[nodiscard]] WindowHandle CreateWindow(const WindowDesc& desc);
    // Sends WM_DESTROY, then forgets the window, its timers and its pending messages.
    bool DestroyWindow(WindowHandle window);
    [[nodiscard]] bool IsWindow(WindowHandle window) const;
    bool SetUserData(WindowHandle window, void* data);
    [[nodiscard]] void* GetUserData(WindowHandle window) const;
    bool SetWindowText(WindowHandle window, std::string_view caption);
    [[nodiscard]] std::string GetWindowText(WindowHandle window) const;

    // Returns whether the window was visible before. SW_HIDE, SW_SHOWNORMAL / SW_RESTORE
    // (restored and activated), SW_SHOW (activated), SW_SHOWNOACTIVATE / SW_SHOWNA,
    // SW_MINIMIZE / SW_SHOWMINIMIZED / SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED. The resulting
    // WM_SIZE, WM_MOVE, WM_ACTIVATEAPP and WM_PAINT arrive through the pump.
    bool ShowWindow(WindowHandle window, int showCommand);
    bool SetForegroundWindow(WindowHandle window);
    bool BringWindowToTop(WindowHandle window);
    // Gives the window the keyboard focus (activating the application when it is not active);
    // returns the window that had it.
    WindowHandle SetFocus(WindowHandle window);
    [[nodiscard]] WindowHandle GetFocus() const;
    // Our active window, or None while another application is active.
    [[nodiscard]] WindowHandle GetActiveWindow() const;

    // The outer rectangle in screen pixels; the client size follows from the frame (a
    // full-screen window has none: its client is the whole rectangle).
    bool MoveWindow(WindowHandle window, const Rect& outer, bool repaint);
    bool GetWindowPlacement(WindowHandle window, WindowPlacement& placement) const;
    [[nodiscard]] bool IsIconic(WindowHandle window) const;
    [[nodiscard]] bool IsZoomed(WindowHandle window) const;
    [[nodiscard]] bool IsWindowVisible(WindowHandle window) const;
    [[nodiscard]] Rect GetWindowRect(WindowHandle window) const;
    [[nodiscard]] Rect GetClientRect(WindowHandle window) const;
    [[nodiscard]] Point ClientToScreen(WindowHandle window, Point p) const;
    [[nodiscard]] Point ScreenToClient(WindowHandle window, Point p) const;
    // The outer size of a windowed window with this client size (frame and caption added).
    [[nodiscard]] Size OuterSizeForClient(Size client, bool maximizeBox) const;

    // --- Desktop and display modes -----------------------------------------------------------
    // A mode switched to is emulated: full-screen windows are shown at that size and scaled to
    // the real screen by the back end, so the desktop's own mode never changes.
    [[nodiscard]] Rect GetWorkArea() const;
    [[nodiscard]] DisplayMode GetCurrentDisplayMode() const;
    [[nodiscard]] std::vector<DisplayMode> EnumDisplayModes() const;
    // True when W×H is one of EnumDisplayModes (32 bits per pixel).
    bool ChangeDisplayMode(int width, int height);
    void RestoreDisplayMode();
    [[nodiscard]] bool IsDisplayModeChanged() const;
    // SM_CXSCREEN, SM_CYSCREEN, SM_CYCAPTION, SM_CXFULLSCREEN, SM_CYFULLSCREEN,
    // SM_CXDOUBLECLK, SM_CYDOUBLECLK; 0 for any other index.
    [[nodiscard]] int GetSystemMetrics(int index) const;
    // The system screen saver, as the back end knows it: its time-out in seconds (0 when none
    // is set), whether it is switched on at all, and whether it is showing now. The base knows
    // of none ("not active"); the headless back end answers from a script, the SDL back end
    // asks the X server where it offers the screen-saver extension.
    [[nodiscard]] virtual int GetScreenSaverTimeout() const { return 0; }
    [[nodiscard]] virtual bool IsScreenSaverActive() const { return false; }
    [[nodiscard]] virtual bool IsScreenSaverRunning() const { return false; }
    // Whether windows this system makes can be seen by anyone. False for the headless back end
    // that stands in for a missing display: what such a run learns about windows (positions,
    // the screen mode it fell back to) says nothing about the user's real desktop.
    [[nodiscard]] virtual bool CanShowWindows() const { return true; }

    // --- Messages ----------------------------------------------------------------------------
    // The same name (compared without case) gives the same code, from WM_REGISTERED_FIRST up.
    std::uint32_t RegisterWindowMessage(std::string_view name);
    // Takes the next message: native events are read first; posted and input messages come in
    // order, then one WM_PAINT for a window that needs painting, then one due WM_TIMER.
    // Mouse messages the mouse filter swallows are dropped here. False when none is waiting.
    bool PeekMessage(Message& out);
    // Calls the window's procedure; 0 when the window no longer exists.
    std::intptr_t DispatchMessage(const Message& msg);
    // Peeks and dispatches until nothing is waiting or stop() says so; returns the count.
    std::size_t PumpMessages(const std::function<bool()>& stop = {});
    // Messages posted (input included) and not taken by a peek yet.
    [[nodiscard]] std::size_t QueuedMessageCount() const;
    // Blocks until the back end has native events or the milliseconds have passed, whichever
    // comes first; returns at once when messages are queued. A hidden window's loop waits here
    // instead of sleeping, so it neither polls nor misses its restore. The headless back end
    // sleeps on the clock.
    void WaitForEvents(std::uint32_t milliseconds);
    std::intptr_t SendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam);
    bool PostMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Posts the message to every window.
    void BroadcastMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // The default processing: WM_CLOSE destroys the window, Alt+F4 (a WM_SYSKEYDOWN of F4)
    // becomes SC_CLOSE, SC_CLOSE sends WM_CLOSE, SC_MINIMIZE / SC_MAXIMIZE / SC_RESTORE change
    // the window; everything else returns 0.
    std::intptr_t DefWindowProc(const Message& msg);
    // A WM_TIMER with wParam id every periodMs milliseconds; never more than one is waiting,
    // and a late timer does not catch up. Setting an existing id restarts it.
    bool SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs);
    bool KillTimer(WindowHandle window, std::uintptr_t id);
    void SetMouseFilter(MouseFilter filter);

    // --- Mouse -------------------------------------------------------------------------------
    // While a window holds the capture it receives every mouse message, also from outside it.
    WindowHandle SetCapture(WindowHandle window);
    bool ReleaseCapture();
    [[nodiscard]] WindowHandle GetCapture() const;
    [[nodiscard]] Point GetCursorPos() const;
    // Moves the cursor (screen pixels); the mouse move arrives through the pump.
    bool SetCursorPos(Point screen);
    // Our visible window at the point (the topmost), or None when it is over something else.
    [[nodiscard]] WindowHandle WindowFromPoint(Point screen) const;
    // Tick count of the last keyboard or mouse input: the last native input event here; a
    // back end that can ask the system (which also sees input outside our windows) does so.
    [[nodiscard]] virtual std::uint32_t GetLastInputTime() const;

    // --- Cursors -----------------------------------------------------------------------------
    // System cursors by id (IDC_ARROW ...); an unknown id gives the arrow.
    CursorHandle LoadSystemCursor(int id);
    CursorHandle CreateCursor(const CursorShape& shape);
    // One-bit masks of 32 (or any 1..256) pixels a side, rows padded to 16 bits; None when
    // the masks are unusable.
    CursorHandle CreateMaskCursor(int width, int height, Point hotSpot, std::span<const std::uint8_t> andMask,
                                  std::span<const std::uint8_t> xorMask);
    // A ".cur" file (a data path, through the resolver); the arrow when it cannot be read.
    CursorHandle LoadCursorFromFile(const std::string& path);
    bool DestroyCursor(CursorHandle cursor);
    // Returns the previous cursor.
    CursorHandle SetCursor(CursorHandle cursor);
    [[nodiscard]] CursorHandle GetCursor() const;
    // The display counter: +1 or −1; the cursor shows while it is 0 or more. Returns it.
    int ShowCursor(bool show);
    [[nodiscard]] bool IsCursorShown() const;
    // The picture of a cursor made by CreateCursor / CreateMaskCursor / a file; null for
    // system cursors and unknown handles.
    [[nodiscard]] const CursorShape* GetCursorShape(CursorHandle cursor) const;

    // --- Clipboard (Windows-1252 text) -------------------------------------------------------
    // The base keeps the text in the process; the SDL back end uses the system clipboard.
    virtual bool EmptyClipboard();
    virtual bool SetClipboardText(std::string_view text);
    // Empty when the clipboard holds no text.
    [[nodiscard]] virtual std::string GetClipboardText();

    // --- Single instance ---------------------------------------------------------------------
    // While set, every pump checks the instance for a notification from a second start and
    // broadcasts `message` (wParam 0, lParam 0) when one came. Null stops watching.
    void WatchSingleInstance(SingleInstance* instance, std::uint32_t message);

    // --- Loss of the display -----------------------------------------------------------------
    // The display the windows are shown on went away (the X server ended, its connection
    // broke): the back end reports it, from whichever thread noticed it, and the handler runs
    // once, on that thread (or in SetDisplayLostHandler, for a loss before it was set), so it
    // must only ask for the end of the run: it runs inside the native layer's error path. Any
    // thread; the handler is cleared before what it refers to goes. Null clears it.
    using DisplayLostHandler = std::function<void()>;
    void SetDisplayLostHandler(DisplayLostHandler handler);
    void ReportDisplayLost();
    [[nodiscard]] bool IsDisplayLost() const { return mDisplayLost.load(); }

protected:
    // What the back end reports about the screen.
    struct DesktopInfo {
        Size size{1920, 1080};
        Rect workArea{0, 0, 1920, 1040};
        int refreshRate = 60;
        // Frame of a windowed window: left, caption and top border, right, bottom.
        Rect frame{3, 26, 3, 3};
        int captionHeight = 23;
    };

    enum class ShowState { Normal, Minimized, Maximized };

    struct WindowState {
        WindowKind kind = WindowKind::Windowed;
        std::string className;
        std::uint32_t classStyle = 0;
        WindowProc proc;
        std::string caption;
        bool maximizeBox = false;
        bool visible = false;
        ShowState show = ShowState::Normal;
        Rect outer{};  // current outer rectangle, screen pixels
        Rect normal{}; // outer rectangle when restored
        Size client{};
        void* userData = nullptr;
        bool needsPaint = false;
    };

    // --- Native events, reported by the back end on the pumping thread ---
    // physicalKey names the key itself (so left and right Shift are two keys); a down of a key
    // that is already down is an auto-repeat. scanCode is the set-1 scan code, 0 if unknown.
    void NativeKey(WindowHandle window, int vk, int physicalKey, int scanCode, bool extended, bool down);
    // Typed text (UTF-8) as the native layer composed it.
    void NativeText(WindowHandle window, std::string_view utf8);
    // Positions in the client coordinates of `window`, or in screen coordinates when window is
    // None (the pointer is over no window of ours).
    void NativeMouseMove(WindowHandle window, Point p);
    void NativeMouseButton(WindowHandle window, Point p, MouseButton button, bool down);
    // Wheel movement in notches (fractions allowed), positive away from the user.
    void NativeWheel(WindowHandle window, double notches);
    void NativeMoved(WindowHandle window, Point outerTopLeft);
    void NativeResized(WindowHandle window, Size client);
    void NativeShowState(WindowHandle window, ShowState state);
    void NativeCloseRequest(WindowHandle window);
    // The user switched to this application (window = the one activated) or away from it.
    void NativeActivation(WindowHandle window, bool active);
    void NativeExposed(WindowHandle window);
    void NativeEndSession();
    void NativeDisplayChanged();
    // Where the pointer is (screen pixels) while it is over no window of ours: only the cursor
    // position is kept, no message is made.
    void NativeCursorPosition(Point screen);

    // --- Requests to the back end, made on the pumping thread without the lock held ---
    [[nodiscard]] virtual DesktopInfo QueryDesktop() const = 0;
    virtual bool BackendCreateWindow(WindowHandle, const WindowState&) { return true; }
    virtual void BackendDestroyWindow(WindowHandle) {}
    virtual void BackendShowWindow(WindowHandle, const WindowState&, bool activate) {}
    virtual void BackendMoveWindow(WindowHandle, const WindowState&) {}
    virtual void BackendSetCaption(WindowHandle, const WindowState&) {}
    virtual void BackendRaiseWindow(WindowHandle) {}
    virtual void BackendSetCapture(WindowHandle) {}
    virtual void BackendWarpCursor(Point screen) {}
    virtual void BackendApplyCursor(CursorHandle, const CursorShape*, bool shown) {}
    virtual void BackendDestroyCursor(CursorHandle) {}
    virtual void BackendPollEvents() {}
    // Waits for native events for at most the milliseconds (see WaitForEvents).
    virtual void BackendWaitEvents(std::uint32_t milliseconds);
    virtual void BackendDisplayModeChanged() {}
    // Whether the pointer is over one of our windows at all (another application's window may
    // cover ours); the base then finds which one by geometry.
    [[nodiscard]] virtual bool BackendPointerOverUs() const { return true; }

    // A copy of a window's state, for the back end; nullopt for a stale handle.
    [[nodiscard]] std::optional<WindowState> GetWindowState(WindowHandle window) const;
    // Every live window, frontmost first.
    [[nodiscard]] std::vector<WindowHandle> WindowsInZOrder() const;
    [[nodiscard]] bool IsKeyDown(int vk) const;

private:
    struct PendingTimer {
        std::uint32_t period = 0;
        std::uint32_t last = 0;
    };
    struct ClickRecord {
        MouseButton button = MouseButton::Left;
        WindowHandle window = WindowHandle::None;
        std::uint32_t time = 0;
        Point point{};
        bool valid = false;
    };

    WindowState* FindLocked(WindowHandle window);
    const WindowState* FindLocked(WindowHandle window) const;
    Point ClientOriginLocked(const WindowState& w) const;
    void PostLocked(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void BroadcastLocked(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    bool CloseIsPendingLocked(WindowHandle window) const;
    std::uintptr_t MouseKeyFlagsLocked() const;
    WindowHandle KeyboardTargetLocked(WindowHandle reported) const;
    bool IsKeyDownLocked(int vk) const;
    void SetActiveLocked(WindowHandle window);
    void ApplyShowStateLocked(WindowHandle handle, WindowState& w, ShowState state, bool visible);
    void ApplyOuterLocked(WindowHandle handle, WindowState& w, const Rect& outer, bool postSize = true);
    Point NoteMouseInputLocked(WindowHandle window, Point p, std::uint32_t now);
    bool MouseTargetLocked(WindowHandle reported, Point screen, WindowHandle& target, Point& client) const;
    WindowHandle WindowFromPointLocked(Point screen) const;
    void ApplyCursorToBackend();
    bool NextGeneratedLocked(Message& out);
    std::optional<Message> TakeQueuedLocked();

    TickSource mTicks;
    mutable std::mutex mLock;
    std::map<std::string, WindowClass, std::less<>> mClasses; // key: lower-case name
    std::map<std::uint32_t, std::unique_ptr<WindowState>> mWindows;
    std::vector<WindowHandle> mZOrder; // frontmost first
    std::uint32_t mNextWindow = 1;
    std::deque<Message> mQueue;
    // Close requests in the queue, by window: input posted behind one is dropped, and asking
    // must not walk the whole queue for every message (a script can queue a great many).
    std::map<WindowHandle, int> mQueuedCloses;
    std::map<std::pair<WindowHandle, std::uintptr_t>, PendingTimer> mTimers;
    std::map<std::string, std::uint32_t, std::less<>> mRegisteredMessages;
    MouseFilter mMouseFilter;
    DesktopInfo mDesktop;
    std::optional<DisplayMode> mChangedMode;

    WindowHandle mActive = WindowHandle::None;
    WindowHandle mFocus = WindowHandle::None;
    WindowHandle mCapture = WindowHandle::None;
    Point mCursorPos{};
    std::uint32_t mLastInput = 0;
    std::set<int> mPhysicalKeysDown;
    std::map<int, int> mVirtualKeysDown; // vk → how many physical keys hold it
    std::intptr_t mLastKeyLParam = 1;
    unsigned mButtons = 0; // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
    ClickRecord mLastClick;
    int mWheelRemainder = 0; // wheel units (WHEEL_DELTA per notch) not yet delivered

    std::map<std::uint32_t, CursorShape> mCursors;
    std::uint32_t mNextCursor = 0x10000;
    CursorHandle mCurrentCursor;
    int mCursorCount = 0;

    std::string mClipboard;

    SingleInstance* mInstance = nullptr;
    std::uint32_t mInstanceMessage = 0;
    // When the watched instance's requests were last read; none yet after a new watch.
    std::optional<std::uint32_t> mLastInstancePoll;

    // Apart from mLock: a loss is reported from inside the native layer, which may be reached
    // while mLock is held.
    std::mutex mDisplayLostLock;
    DisplayLostHandler mDisplayLostHandler;
    bool mDisplayLossHandled = false;
    std::atomic<bool> mDisplayLost{false};
};

} // namespace platform
