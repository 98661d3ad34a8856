#pragma once

// Kit::WidgetContainer: an ordered list of child widgets and the tree-wide passes over it
// (hit testing, dirty marking with overlap, update, fractional update, draw). Kit::Widget
// derives from it, and so does the tree's root, Kit::WidgetManager.
//
// Children are kept sorted by z-order, ascending: the first child is the backmost. A container
// never owns its children; their creator removes and deletes them.

#include "base/geometry.h"

#include <list>

namespace Kit {

class Graphics;
class Widget;
class WidgetManager;

// Bits of the flag word that a pass carries down the tree.
enum WidgetFlags : int {
    WIDGETFLAGS_UPDATE = 1,       // Update / UpdateF run
    WIDGETFLAGS_MARK_DIRTY = 2,   // marked dirty on every update
    WIDGETFLAGS_DRAW = 4,         // Draw runs
    WIDGETFLAGS_CLIP = 8,         // drawing clipped to the widget's rectangle
    WIDGETFLAGS_ALLOW_MOUSE = 16, // hit testing may find the widget or look inside it
    WIDGETFLAGS_ALLOW_FOCUS = 32, // behind a modal widget: losing it takes the focus away
};

// A change of a flag word: (flags | add) & ~remove.
struct FlagChange {
    int mAddFlags = 0;
    int mRemoveFlags = 0;

    [[nodiscard]] constexpr int Apply(int flags) const { return (flags | mAddFlags) & ~mRemoveFlags; }
};

// What one pass carries down: the flags in front of the base modal widget, the flags behind
// it, and whether the walk has passed the base modal widget (everything from it onward, toward
// the front, uses the above-modal flags).
struct PassFlags {
    int mAboveModalFlags = 0;
    int mBelowModalFlags = 0;
    bool mIsAboveModal = true;

    [[nodiscard]] int Current() const { return mIsAboveModal ? mAboveModalFlags : mBelowModalFlags; }
};

class WidgetContainer {
public:
    using WidgetList = std::list<Widget*>;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Neither removes nor deletes the children, nor leaves the parent: the owner does that first.
    virtual ~WidgetContainer() = default;

    // Hit test of the children at (x, y) in this container's coordinates. The out coordinates
    // are relative to the widget found, at any depth.
    virtual Widget* GetWidgetAtHelper(int x, int y, int flags, bool* found, int* widgetX, int* widgetY);
    [[nodiscard]] virtual Rect GetRect();
    // The rectangles overlap; edges that only touch do not.
    [[nodiscard]] virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    [[nodiscard]] virtual bool HasWidget(Widget* widget);
    virtual void DisableWidget(Widget* widget) {}
    // Takes the backmost child out again and again; optionally empties it too and deletes it.
    virtual void RemoveAllWidgets(bool deleteWidgets = false, bool recursive = false);
    virtual void SetFocus(Widget* widget) {}
    // Depth-first, each container's children back to front, a parent before its children:
    // true when a is met before b.
    [[nodiscard]] virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PutBehind(Widget* widget, Widget* reference);
    virtual void PutInFront(Widget* widget, Widget* reference);
    [[nodiscard]] virtual Point GetAbsPos();
    virtual void MarkDirty(WidgetContainer* child);
    virtual void MarkDirty();
    virtual void MarkDirtyFull(WidgetContainer* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(PassFlags* flags);
    virtual void UpdateF(float fraction) {}
    virtual void UpdateFAll(PassFlags* flags, float fraction);
    virtual void Draw(Graphics* g) {}
    virtual void DrawOverlay(Graphics* g) {}
    // g is already translated to this container's origin.
    virtual void DrawAll(PassFlags* flags, Graphics* g);
    virtual void DrawChildren(Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged() {}
    virtual void SetUpdatesPaused(bool paused) { mUpdatesPaused = paused; }

    WidgetList mWidgets;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    bool mUpdateIteratorModified = false;
    WidgetList::iterator mUpdateIterator = mWidgets.end();
    int mLastWMUpdateCount = 0;
    int mUpdateCnt = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    bool mUpdatesPaused = false;
    FlagChange mWidgetFlagsMod;
    int mPriority = 0;
    int mZOrder = 0;

protected:
    // Inserts by z-order, the search beginning at `where` (see the z-order rules).
    void InsertWidgetHelper(WidgetList::iterator where, Widget* widget);
    // Takes a child out of the list; an update pass standing on it moves on to the next child.
    void TakeOut(WidgetList::iterator it);
    // The same for a widget; false when it is not a child.
    bool TakeOutChild(Widget* widget);
    // The children walk of both update passes: it survives children that remove or reorder
    // themselves or their siblings during their visit.
    template <class Visit> void WalkChildrenForUpdate(PassFlags* flags, Visit visit);

private:
    bool IsBelowHelper(Widget* a, Widget* b, bool* found);
    void DrawChild(PassFlags* flags, Graphics* g, Widget* child);
};

// Runs a widget's leave-tree step: the manager forgets it and its subtree, the modal stack
// forgets it as a saved widget, and the area it covered is repainted.
void LeaveTree(Widget* widget);
// Takes the widget out of its parent's list; nothing for null or a widget without a parent.
void RemoveFromParent(Widget* widget);

} // namespace Kit
