/*
 * Turns window input, update ticks and draw requests into calls on the widgets of the tree whose
 * root it is. Mouse input passes through a hit test that maintains three roles: the widget under
 * the mouse, the pressed widget and the focus widget. Handlers may remove widgets or change the
 * roles, so a role is generally cleared before its handler is called. Update and draw passes start
 * from flag words that depend on window focus and the base modal widget. A stack of saved states
 * lets modal widgets nest.
 */
#include "framework/widgets/widget_manager.h"

#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget.h"
#include "platform/window_messages.h"
#include "render/display/dd_image.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <limits>

namespace Kit {

// Null without an application, and also when the application's manager is of another type.
WidgetManager* GetAppWidgetManager() {
    if (gAppBase == nullptr) return nullptr;
    return dynamic_cast<WidgetManager*>(gAppBase->mWidgetManager.get());
}

WidgetManager::WidgetManager(KitAppBase* app) : mApp(app) {
    // The root is its own manager: AddWidget hands this pointer to the children, and UpdateAll
    // stops early without it.
    mWidgetManager = this;
}

// The sign carries the button and the size the clicks: -2 is the right button, 3 the middle one, 1
// and 2 the left one.
int WidgetManager::ButtonBit(int signedClickCount) {
    if (signedClickCount < 0) return kRightButton;
    if (signedClickCount == 3) return kMiddleButton;
    return kLeftButton;
}

int WidgetManager::GetWidgetFlags() const {
    return mHasFocus ? mWidgetFlags : mLostFocusFlagsMod.Apply(mWidgetFlags);
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int* widgetX, int* widgetY) {
    bool found = false;
    return GetWidgetAtHelper(x, y, GetWidgetFlags(), &found, widgetX, widgetY);
}

// A disabled widget gives null, not the widget behind it, so it still blocks the mouse.
Widget* WidgetManager::GetWidgetAt(int x, int y, int* widgetX, int* widgetY) {
    Widget* widget = GetAnyWidgetAt(x, y, widgetX, widgetY);
    return widget != nullptr && widget->mDisabled ? nullptr : widget;
}

// Without a modal widget the walk starts in the "above" state and the second word is never used.
// With one, it starts behind the modal widget and switches when it gets there.
void WidgetManager::InitPassFlags(PassFlags* flags) const {
    flags->mIsAboveModal = mBaseModalWidget == nullptr;
    flags->mAboveModalFlags = GetWidgetFlags();
    flags->mBelowModalFlags = mBelowModalFlagsMod.Apply(flags->mAboveModalFlags);
}

// --- roles ------------------------------------------------------------------------------------

void WidgetManager::EnterWidget(Widget* widget) {
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger) widget->ShowFinger(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger) widget->ShowFinger(false);
}

// Sends one release per held button as a single click, in the order left, right, middle. The
// buttons come as an argument because callers have already cleared mDownButtons.
void WidgetManager::DoMouseUps(Widget* widget, int downButtons) {
    static constexpr struct {
        int bit;
        int clickCount;
    } kReleases[] = {{kLeftButton, 1}, {kRightButton, -1}, {kMiddleButton, 3}};
    for (const auto& release : kReleases) {
        if ((downButtons & release.bit) != 0) {
            widget->mIsDown = false;
            widget->MouseUp(mLastMouseX - widget->mX, mLastMouseY - widget->mY, release.clickCount);
        }
    }
}

// Takes every role from the widget, with the handlers that go with it; LeaveTree calls it for each
// widget that leaves. Each role is cleared before its handler runs, so the handler finds the
// manager already free of the widget.
void WidgetManager::DisableWidget(Widget* widget) {
    if (mOverWidget == widget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (mLastDownWidget == widget) {
        // Forgotten before the releases go out, so a release handler that removes the widget
        // does not release it a second time.
        const int buttons = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        DoMouseUps(widget, buttons);
    }
    if (mFocusWidget == widget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    // The saved modal states stay; ForgetInModalStack deals with those.
    if (mBaseModalWidget == widget) mBaseModalWidget = nullptr;
}

// The old widget is told before the new one, at a moment when nobody has the focus. A widget
// outside this manager's tree just clears the focus. While the window lacks focus the new widget
// is only remembered, and the manager's GotFocus tells it later.
void WidgetManager::SetFocus(Widget* widget) {
    if (mFocusWidget == widget) return;
    if (Widget* old = mFocusWidget) {
        mFocusWidget = nullptr;
        old->LostFocus();
    }
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        if (mHasFocus) widget->GotFocus();
    } else {
        mFocusWidget = nullptr;
    }
}

// --- passes -----------------------------------------------------------------------------------

bool WidgetManager::UpdateFrame() {
    PassFlags flags;
    InitPassFlags(&flags);
    // Counted before the pass, because the widgets compare this number with the last one they saw
    // to run Update once per frame.
    ++mUpdateCnt;
    // The manager's own Update never runs.
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(&flags);
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction) {
    PassFlags flags;
    InitPassFlags(&flags);
    UpdateFAll(&flags, fraction);
    return mDirty;
}

// Repaints the dirty top-level widgets, each with its whole subtree, and returns whether any was
// drawn. The overlays are flushed before mCurG is cleared, since the flush does nothing without
// it.
bool WidgetManager::DrawScreen() {
    PassFlags flags;
    InitPassFlags(&flags);
    const auto dirtyCount =
        std::count_if(mWidgets.begin(), mWidgets.end(), [](Widget* w) { return w->mDirty; });

    mMinDeferredOverlayPriority = INT_MAX;
    mDeferredOverlayWidgets.clear();

    Graphics g(mImage);
    mCurG = &g;
    auto* surface = dynamic_cast<DDImage*>(mImage);
    // Held for the frame, never written through: the operations lock (and say so) themselves.
    const bool locked = surface != nullptr && surface->HoldSurfaceLock();

    bool drewAny = false;
    if (dirtyCount > 0) {
        Graphics screen(g);
        // With a logical x of 80, a widget at x 80 lands in column 0 of the image.
        screen.Translate(-mLogicalRect.mX, -mLogicalRect.mY);
        const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
        for (Widget* widget : mWidgets) {
            // Tested before the dirty check: even a clean modal widget has to switch the flags for
            // what lies in front of it.
            if (widget == mBaseModalWidget) flags.mIsAboveModal = true;
            // Invisible dirty widgets stay dirty.
            if (!widget->mDirty || !widget->mVisible) continue;
            Graphics widgetGraphics(screen);
            widgetGraphics.SetFastStretch(!is3D);
            widgetGraphics.SetLinearBlend(is3D);
            widgetGraphics.Translate(widget->mX, widget->mY);
            widget->DrawAll(&flags, &widgetGraphics);
            // Cleared after the draw, so a mark the widget sets on itself while drawing is lost; a
            // request for another frame has to come from elsewhere.
            widget->mDirty = false;
            drewAny = true;
        }
    }
    FlushDeferredOverlayWidgets(INT_MAX);

    if (locked) surface->UnlockSurface();
    mCurG = nullptr;
    return drewAny;
}

// Draws the waiting overlays in rising priority until the next one reaches maxPriority. With
// priorities 1, 3 and 5 and a limit of 4, the rounds draw 1 and then 3, and 5 remains as the new
// minimum. The first round does not test the limit; DrawAll checks it before calling.
void WidgetManager::FlushDeferredOverlayWidgets(int maxPriority) {
    if (mCurG == nullptr) return;
    for (;;) {
        int nextMin = INT_MAX;
        // Uses an index and rereads the size, because a drawn overlay may add entries and so move
        // the vector's storage.
        for (std::size_t i = 0; i < mDeferredOverlayWidgets.size(); ++i) {
            DeferredOverlay& entry = mDeferredOverlayWidgets[i];
            Widget* widget = entry.mWidget;
            if (widget == nullptr) continue;
            if (entry.mPriority == mMinDeferredOverlayPriority) {
                const int priority = entry.mPriority;
                // Emptied before the draw, so a nested flush cannot draw the entry again. The
                // widget and the priority were copied because the reference may not outlive the
                // call.
                entry.mWidget = nullptr;
                Graphics g(*mCurG);
                g.Translate(-mLogicalRect.mX, -mLogicalRect.mY);
                g.Translate(widget->mX, widget->mY);
                g.SetFastStretch(!g.mIs3D);
                g.SetLinearBlend(g.mIs3D);
                widget->DrawDeferredOverlay(&g, priority);
            } else {
                nextMin = std::min(nextMin, entry.mPriority);
            }
        }
        mMinDeferredOverlayPriority = nextMin;
        if (nextMin == INT_MAX) {
            mDeferredOverlayWidgets.clear();
            return;
        }
        if (nextMin >= maxPriority) return;
    }
}

// --- area -------------------------------------------------------------------------------------

void WidgetManager::SetScaledArea(int windowX, int windowY, int windowWidth, int windowHeight, int logicalX,
                                  int logicalY, int logicalWidth, int logicalHeight) {
    mWindowRect = Rect(windowX, windowY, windowWidth, windowHeight);
    mLogicalRect = Rect(logicalX, logicalY, logicalWidth, logicalHeight);
    // The margin counts on both sides: a logical width of 800 at x 80 makes the root 960 wide.
    mWidth = logicalWidth + 2 * logicalX;
    mHeight = logicalHeight + 2 * logicalY;
}

namespace {

// One axis of the window-to-logical mapping, in a width that holds any int position (a point far
// off the window, as an input script can give) and clamped back into int.
int ScaleAxis(int value, int windowStart, int windowSize, int logicalStart, int logicalSize) {
    // Multiplies before dividing to keep precision. With a window 1600 wide at 0 and a logical
    // width of 800 at 80, position 400 gives 400 * 800 / 1600 + 80 = 280.
    const long long scaled =
        (static_cast<long long>(value) - windowStart) * logicalSize / windowSize + logicalStart;
    return static_cast<int>(
        std::clamp<long long>(scaled, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void WidgetManager::WindowToLogical(int& x, int& y) const {
    // An empty window area (a minimised window) maps nothing rather than dividing by zero.
    if (mWindowRect.mWidth != 0)
        x = ScaleAxis(x, mWindowRect.mX, mWindowRect.mWidth, mLogicalRect.mX, mLogicalRect.mWidth);
    if (mWindowRect.mHeight != 0)
        y = ScaleAxis(y, mWindowRect.mY, mWindowRect.mHeight, mLogicalRect.mY, mLogicalRect.mHeight);
}

// --- mouse ------------------------------------------------------------------------------------

void WidgetManager::MousePosition(int x, int y) {
    // Kept to tell a real move from a repeated lookup: a widget that stays under an unmoved mouse
    // gets no MouseMove.
    const int lastX = mLastMouseX;
    const int lastY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int widgetX = 0;
    int widgetY = 0;
    Widget* widget = GetWidgetAt(x, y, &widgetX, &widgetY);
    if (widget == mOverWidget) {
        if ((lastX == x && lastY == y) || widget == nullptr) return;
    } else {
        if (Widget* old = mOverWidget) {
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        // Set before the enter handler, so a removal inside that handler finds the role and sends
        // the matching leave.
        mOverWidget = widget;
        if (widget == nullptr) return;
        EnterWidget(widget);
    }
    widget->MouseMove(widgetX, widgetY);
}

void WidgetManager::MouseMove(int x, int y) {
    mLastInputUpdateCnt = mUpdateCnt;
    // While a button is held, moves become drags and no other widget is entered.
    if (mDownButtons != 0) {
        MouseDrag(x, y);
        return;
    }
    mMouseIn = true;
    MousePosition(x, y);
}

// The pressed widget gets the drags wherever the mouse goes. Being "over" can then apply to that
// widget alone, and it switches as the mouse leaves and comes back. A press that hit no widget
// makes its drags go nowhere.
void WidgetManager::MouseDrag(int x, int y) {
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    Widget* pressed = mLastDownWidget;
    if (pressed == nullptr) return;
    // Drags are relative to the pressed widget at any depth.
    const Point abs = pressed->GetAbsPos();
    pressed->MouseDrag(x - abs.mX, y - abs.mY);
    if (mLastDownWidget != pressed) return; // the drag handler let go of the widget
    if (GetWidgetAt(x, y, nullptr, nullptr) != pressed) {
        if (Widget* old = mOverWidget) {
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    } else if (mOverWidget == nullptr) {
        mOverWidget = pressed;
        EnterWidget(pressed);
    }
}

// Null and repeated watchers are ignored, so each is told once per press.
void WidgetManager::WatchPresses(PressWatcher* watcher) {
    if (watcher != nullptr &&
        std::find(mPressWatchers.begin(), mPressWatchers.end(), watcher) == mPressWatchers.end())
        mPressWatchers.push_back(watcher);
}

void WidgetManager::StopWatchingPresses(PressWatcher* watcher) {
    mPressWatchers.erase(std::remove(mPressWatchers.begin(), mPressWatchers.end(), watcher),
                         mPressWatchers.end());
}

// The steps depend on their order: watchers hear of the press first, the mouse position is brought
// up to date, and a popup the press misses is closed. Only then is the target looked up, so the
// press can reach what lay behind the popup. Focus moves before the widget's MouseDown runs.
void WidgetManager::MouseDown(int x, int y, int clickCount) {
    mLastInputUpdateCnt = mUpdateCnt;
    const bool fresh = mLastDownWidget == nullptr;
    if (fresh && !mPressWatchers.empty()) {
        // A watcher that steps aside may end others or start new ones: each one still watching
        // is told, once.
        const std::vector<PressWatcher*> watchers = mPressWatchers;
        for (PressWatcher* watcher : watchers)
            if (std::find(mPressWatchers.begin(), mPressWatchers.end(), watcher) != mPressWatchers.end())
                watcher->PressComing(x, y, clickCount);
    }
    const int bit = ButtonBit(clickCount);
    mActualDownButtons |= bit;
    MousePosition(x, y);
    if (mPopupCommandWidget != nullptr && !mPopupCommandWidget->Contains(x, y)) RemovePopup();

    int widgetX = 0;
    int widgetY = 0;
    Widget* widget = GetWidgetAt(x, y, &widgetX, &widgetY);
    // Another button still held: the press goes to the widget that got the first one.
    if (mLastDownWidget != nullptr) widget = mLastDownWidget;
    mDownButtons |= bit;
    // Clicks are dropped here and the button kept: -2 gives -1, 3 gives 2, and 1 or 2 gives 1.
    mLastDownButtonId = clickCount < 0 ? -1 : (clickCount == 3 ? 2 : 1);
    // Recorded before any handler of the widget runs, so a handler that removes the widget makes
    // DisableWidget send the release.
    mLastDownWidget = widget;
    ++mPressCount;
    mLastPressX = x;
    mLastPressY = y;
    mLastPressTarget = widget;
    if (widget == nullptr) return;
    if (widget->WantsFocus()) SetFocus(widget);
    widget->mIsDown = true;
    widget->MouseDown(widgetX, widgetY, clickCount);
    if (fresh && !mPressWatchers.empty()) {
        const std::vector<PressWatcher*> watchers = mPressWatchers;
        for (PressWatcher* watcher : watchers)
            if (std::find(mPressWatchers.begin(), mPressWatchers.end(), watcher) != mPressWatchers.end())
                watcher->PressTaken(widget);
    }
}

void WidgetManager::MouseUp(int x, int y, int clickCount) {
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(clickCount);
    // Follows the physical button. mDownButtons follows presses not yet released to a widget, and
    // can be cleared earlier by a modal change or a removal.
    mActualDownButtons &= ~bit;
    if (mLastDownWidget != nullptr && (mDownButtons & bit) != 0) {
        Widget* widget = mLastDownWidget;
        mDownButtons &= ~bit;
        // The widget stays the pressed one until its last button goes up. It is cleared before the
        // handler, so the handler sees the press as finished.
        if (mDownButtons == 0) mLastDownWidget = nullptr;
        widget->mIsDown = false;
        // Relative to the widget's position inside its parent, not to its absolute position.
        widget->MouseUp(x - widget->mX, y - widget->mY, clickCount);
    } else {
        mDownButtons &= ~bit;
    }
    // Other widgets could not be entered during the press, so the one now under the mouse is found
    // here.
    MousePosition(x, y);
}

void WidgetManager::MouseExit() {
    mLastInputUpdateCnt = mUpdateCnt;
    // Keeps RehupMouse from entering a widget again while the mouse is outside.
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        LeaveWidget(mOverWidget);
        mOverWidget = nullptr;
    }
}

void WidgetManager::MouseWheel(int delta) {
    mLastInputUpdateCnt = mUpdateCnt;
    // The wheel goes to the focus widget, not to the one under the mouse.
    if (mFocusWidget != nullptr) mFocusWidget->MouseWheel(delta);
}

// Ends a press without a real release. The roles are cleared first, so when the button really goes
// up, MouseUp finds no widget to tell.
void WidgetManager::ReleaseHeldButtons() {
    if (mLastDownWidget == nullptr || mDownButtons == 0) return;
    Widget* widget = mLastDownWidget;
    const int buttons = mDownButtons;
    mDownButtons = 0;
    mLastDownWidget = nullptr;
    DoMouseUps(widget, buttons);
}

// Looks the mouse up again after the tree has changed beneath it. During a press a widget can only
// be left here, not entered; otherwise the last position is simply processed again.
void WidgetManager::RehupMouse() {
    if (mLastDownWidget != nullptr) {
        if (mOverWidget != nullptr &&
            GetWidgetAt(mLastMouseX, mLastMouseY, nullptr, nullptr) != mLastDownWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    } else if (mMouseIn) {
        MousePosition(mLastMouseX, mLastMouseY);
    }
}

// --- keyboard and window focus ----------------------------------------------------------------

void WidgetManager::KeyDown(int key) {
    mLastInputUpdateCnt = mUpdateCnt;
    // The range check protects only the table; the focus widget still receives a key outside it.
    if (key >= 0 && key < kKeyCount) mKeyDown[key] = true;
    if (mFocusWidget != nullptr) mFocusWidget->KeyDown(key);
}

void WidgetManager::KeyUp(int key) {
    mLastInputUpdateCnt = mUpdateCnt;
    if (key >= 0 && key < kKeyCount) mKeyDown[key] = false;
    // Ctrl+Tab went to the default tab widget as a character; its release goes nowhere.
    if (key == platform::VK_TAB && mKeyDown[platform::VK_CONTROL]) return;
    if (mFocusWidget != nullptr) mFocusWidget->KeyUp(key);
}

void WidgetManager::KeyChar(char ch) {
    mLastInputUpdateCnt = mUpdateCnt;
    if (ch == platform::VK_TAB && mKeyDown[platform::VK_CONTROL]) {
        if (mDefaultTab != nullptr) mDefaultTab->KeyChar(ch);
        return;
    }
    if (mFocusWidget != nullptr) mFocusWidget->KeyChar(ch);
}

// Forgets the held keys without sending any KeyUp.
void WidgetManager::ClearKeyStates() {
    std::fill(std::begin(mKeyDown), std::end(mKeyDown), false);
}

void WidgetManager::GotFocus() {
    if (mHasFocus) return;
    mHasFocus = true;
    if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
}

// The focus widget is kept, so that GotFocus can hand the focus back. The keys go up through
// KeyUp, which also clears their entries in the table.
void WidgetManager::LostFocus() {
    if (!mHasFocus) return;
    mActualDownButtons = 0;
    // The focus widget hears every held key go up, in key-code order.
    for (int key = 0; key < kKeyCount; ++key) {
        if (mKeyDown[key]) KeyUp(key);
    }
    mHasFocus = false;
    if (mFocusWidget != nullptr) mFocusWidget->LostFocus();
}

// Clears the over role without a MouseLeave. The other roles are not touched, so the widget should
// have left the tree before, where DisableWidget lets go of them.
void WidgetManager::DeleteWidget(Widget* widget) {
    if (mOverWidget == widget) mOverWidget = nullptr;
    delete widget;
}

void WidgetManager::StopUpdates() {
    // The lambda receives itself as an argument, since it cannot name itself for the recursion.
    // Pausing the root alone already stops both passes; the marks below it also hold for a subtree
    // updated on its own.
    const auto pause = [](WidgetContainer& container, const auto& self) -> void {
        container.mUpdatesPaused = true;
        for (Widget* child : container.mWidgets)
            if (child != nullptr) self(*child, self);
    };
    pause(*this, pause);
}

// --- modal state ------------------------------------------------------------------------------

void WidgetManager::SetBaseModal(Widget* widget, const FlagChange& belowFlags) {
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlags;
    const bool takesMouse = (belowFlags.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0;
    const bool takesFocus = (belowFlags.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) != 0;
    if (mOverWidget != nullptr && takesMouse && IsBelow(mOverWidget, widget)) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mLastDownWidget != nullptr && takesMouse && IsBelow(mLastDownWidget, widget)) {
        Widget* pressed = mLastDownWidget;
        const int buttons = mDownButtons;
        mDownButtons = 0;
        mLastDownWidget = nullptr;
        DoMouseUps(pressed, buttons);
    }
    if (mFocusWidget != nullptr && takesFocus && IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::AddBaseModalWithFlags(Widget* widget, const FlagChange& belowFlags) {
    // Saved before SetBaseModal, which may take the focus away and replaces the flags.
    mPreModalInfoList.push_back({widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlags);
}

// Acts only for the newest entry. If B opened over A, removing B brings A back and stops. If A
// left the tree first, B's entry holds null, so the loop goes on and pops A's entry as well.
void WidgetManager::RemoveBaseModal(Widget* widget) {
    if (mPreModalInfoList.empty() || mPreModalInfoList.back().mBaseModalWidget != widget) return;
    while (!mPreModalInfoList.empty()) {
        // A copy, because the entry is popped before its previous modal widget is tested below.
        const PreModalInfo info = mPreModalInfoList.back();
        SetBaseModal(info.mPrevBaseModalWidget, info.mPrevBelowModalFlagsMod);
        // The saved focus comes back only when no widget holds the focus now.
        if (mFocusWidget == nullptr) {
            mFocusWidget = info.mPrevFocusWidget;
            if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
        }
        mPreModalInfoList.pop_back();
        // An entry that restored "no modal widget" while older entries remain (its own earlier
        // modal widget left the tree) lets the next one go too.
        if (info.mPrevBaseModalWidget != nullptr) break;
    }
}

// Clears only what an entry would restore. The entry's own modal widget stays, since
// RemoveBaseModal compares against it and may be called after that widget left the tree.
void WidgetManager::ForgetInModalStack(Widget* widget) {
    for (PreModalInfo& info : mPreModalInfoList) {
        if (info.mPrevBaseModalWidget == widget) info.mPrevBaseModalWidget = nullptr;
        if (info.mPrevFocusWidget == widget) info.mPrevFocusWidget = nullptr;
    }
}

void WidgetManager::RemovePopup() {
    if (Widget* popup = mPopupCommandWidget) {
        // Cleared before the removal, so a handler that asks again finds no popup.
        mPopupCommandWidget = nullptr;
        RemoveWidget(popup);
    }
}

} // namespace Kit
