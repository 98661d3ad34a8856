#pragma once

// Kit::WidgetManager: the root of the widget tree and the only way input reaches widgets. It
// decides which widget is under the mouse, which one got the last press (and so receives the
// drags and the release), which one has the keyboard focus, which one is modal, and which
// top-level widgets are redrawn. The application owns one for its whole life and drives it
// through Kit::AppWidgetManager.

#include "framework/app/app_seams.h"
#include "framework/widgets/widget_container.h"

#include <climits>
#include <list>
#include <vector>

namespace Kit {

class Graphics;
class KitAppBase;
class MemoryImage;
class Widget;

// A widget that stands over the others only for a moment (figures walking out at a dialog's end,
// a tutorial's spot opening, an offer the player may pass by) hears of a fresh press before the
// manager looks for the widget under it, and may step aside there: the press then reaches what
// it lands on instead of only ending that moment. Once the widget under the press has had it, the
// watcher hears which widget that was, so it can follow a press that went past it at once, even
// when that widget's press stops the updates the watcher would otherwise have looked in.
class PressWatcher {
public:
    // (x, y) in the manager's coordinates; signed click count as MouseDown has it.
    virtual void PressComing(int x, int y, int clickCount) = 0;
    // After the press reached `target` (compared only: it may be gone by now). Nothing by default.
    virtual void PressTaken(const Widget* /*target*/) {}

protected:
    ~PressWatcher() = default;
};

class WidgetManager : public WidgetContainer, public AppWidgetManager {
public:
    // Mouse button bits of the down-button sets.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;

    explicit WidgetManager(KitAppBase* app);
    // Removes no widget.
    ~WidgetManager() override = default;

    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;

    // The flags, with the lost-focus change applied while the window has no focus.
    [[nodiscard]] int GetWidgetFlags() const;
    Widget* GetAnyWidgetAt(int x, int y, int* widgetX, int* widgetY);
    // Null when the widget found is disabled (the search does not go on behind it).
    Widget* GetWidgetAt(int x, int y, int* widgetX, int* widgetY);
    void InitPassFlags(PassFlags* flags) const;

    // --- what the application drives -------------------------------------------------------
    bool UpdateFrame() override;
    bool UpdateFrameF(float fraction) override;
    bool DrawScreen() override;
    void MarkAllDirty() override { WidgetContainer::MarkAllDirty(); }
    void SysColorChangedAll() override { WidgetContainer::SysColorChangedAll(); }
    // Size = logical size + twice the logical origin; drawing is shifted by the logical origin.
    void SetScaledArea(int windowX, int windowY, int windowWidth, int windowHeight, int logicalX,
                       int logicalY, int logicalWidth, int logicalHeight) override;
    void WindowToLogical(int& x, int& y) const override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseExit() override;
    void MouseWheel(int delta) override;
    void KeyDown(int key) override;
    void KeyUp(int key) override;
    void KeyChar(char ch) override;
    [[nodiscard]] bool IsKeyDown(int key) const override {
        return key >= 0 && key < kKeyCount && mKeyDown[key];
    }
    void ClearKeyStates() override;
    [[nodiscard]] int GetDownButtons() const override { return mDownButtons; }
    void ReleaseHeldButtons() override;
    void GotFocus() override;
    void LostFocus() override;
    void DeleteWidget(Widget* widget) override;
    // Pauses every container of the tree, the root included: each looks at its own flag at the
    // start of its update, so a pass under way stops at the next widget it reaches.
    void StopUpdates() override;

    void MouseDrag(int x, int y);
    // The presses taken so far (any button), where the last one landed and the widget it went
    // to (compare only: it may be gone since). A widget under others (a tutorial's shade) reads
    // them to learn of a press on a spot that a widget above it took.
    [[nodiscard]] unsigned pressCount() const { return mPressCount; }
    [[nodiscard]] Point lastPressAt() const { return Point(mLastPressX, mLastPressY); }
    [[nodiscard]] const Widget* lastPressTarget() const { return mLastPressTarget; }
    // Watchers hear of each press made while no button is held, in the order they came; adding
    // one twice keeps one entry. A watcher that goes must stop watching first.
    void WatchPresses(PressWatcher* watcher);
    void StopWatchingPresses(PressWatcher* watcher);
    // Re-checks the widget under the last mouse position after the tree changed.
    void RehupMouse();
    // The image DrawScreen draws into (the display's screen image), not owned.
    void SetDestImage(MemoryImage* image) override { mImage = image; }
    [[nodiscard]] MemoryImage* GetDestImage() const { return mImage; }

    // --- modal state ------------------------------------------------------------------------
    void AddBaseModal(Widget* widget) { AddBaseModalWithFlags(widget, mDefaultBelowModalFlagsMod); }
    void AddBaseModalWithFlags(Widget* widget, const FlagChange& belowFlags);
    void RemoveBaseModal(Widget* widget);
    // Forgets the widget as an entry's saved base modal or focus widget (never as the entry's
    // own widget).
    void ForgetInModalStack(Widget* widget);
    void RemovePopup();

    // Draws the pending deferred overlays whose priority is below maxPriority.
    void FlushDeferredOverlayWidgets(int maxPriority);

    struct PreModalInfo {
        Widget* mBaseModalWidget = nullptr;
        Widget* mPrevBaseModalWidget = nullptr;
        Widget* mPrevFocusWidget = nullptr;
        FlagChange mPrevBelowModalFlagsMod;
    };
    struct DeferredOverlay {
        Widget* mWidget = nullptr;
        int mPriority = 0;
    };
    static constexpr int kKeyCount = 255;

    Widget* mDefaultTab = nullptr;
    Graphics* mCurG = nullptr;
    KitAppBase* mApp;
    MemoryImage* mImage = nullptr;
    Widget* mPopupCommandWidget = nullptr;
    std::vector<DeferredOverlay> mDeferredOverlayWidgets;
    int mMinDeferredOverlayPriority = INT_MAX;
    bool mHasFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    FlagChange mLostFocusFlagsMod;
    FlagChange mBelowModalFlagsMod;
    FlagChange mDefaultBelowModalFlagsMod{0, WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS};
    std::list<PreModalInfo> mPreModalInfoList;
    Rect mLogicalRect; // where the manager's coordinates appear on the destination
    Rect mWindowRect;  // the window pixels that show the logical area
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;
    int mActualDownButtons = 0;
    int mLastInputUpdateCnt = 0;
    unsigned mPressCount = 0;
    int mLastPressX = 0;
    int mLastPressY = 0;
    const Widget* mLastPressTarget = nullptr;
    std::vector<PressWatcher*> mPressWatchers;
    bool mKeyDown[kKeyCount] = {};
    int mLastDownButtonId = 0;
    int mWidgetFlags = WIDGETFLAGS_UPDATE | WIDGETFLAGS_DRAW | WIDGETFLAGS_CLIP | WIDGETFLAGS_ALLOW_MOUSE |
                       WIDGETFLAGS_ALLOW_FOCUS;

    // The mouse position step of moves, presses, releases and RehupMouse: hover follows the
    // widget under (x, y), which then gets the move.
    void MousePosition(int x, int y);

private:
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    // Sends the releases of the bits (left, right, middle in turn) at the last mouse position.
    void DoMouseUps(Widget* widget, int downButtons);
    void SetBaseModal(Widget* widget, const FlagChange& belowFlags);
    [[nodiscard]] static int ButtonBit(int signedClickCount);
};

// The application's widget manager (null when the application has none, or a stand-in).
[[nodiscard]] WidgetManager* GetAppWidgetManager();

} // namespace Kit
