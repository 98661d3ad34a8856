/*
 * Keeps each container's children sorted by z-order and runs the tree passes over them: hit
 * testing goes front to back, updating and drawing back to front. Dirty marks climb the parent
 * chain to the root, which works out the overlaps among its own children. Adding and removing ties
 * a whole subtree to the manager or releases it, and handlers run in the middle of this, so list
 * positions are not kept across those calls. The update passes share one iterator member per
 * container, which a removal moves along.
 */
#include "framework/widgets/widget_container.h"

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <iterator>

namespace Kit {

namespace {

// Restores a pass's two flag words when a container's visit ends, also by an exception.
class FlagWordsGuard {
public:
    // Saves the words as they were before the change, so siblings visited later do not inherit
    // this container's change. mIsAboveModal is not restored: once a walk has reached the base
    // modal widget, whatever follows counts as in front of it.
    FlagWordsGuard(PassFlags* flags, const FlagChange& change)
        : mFlags(flags), mAbove(flags->mAboveModalFlags), mBelow(flags->mBelowModalFlags) {
        flags->mAboveModalFlags = change.Apply(mAbove);
        flags->mBelowModalFlags = change.Apply(mBelow);
    }
    ~FlagWordsGuard() {
        mFlags->mAboveModalFlags = mAbove;
        mFlags->mBelowModalFlags = mBelow;
    }
    FlagWordsGuard(const FlagWordsGuard&) = delete;
    FlagWordsGuard& operator=(const FlagWordsGuard&) = delete;

private:
    PassFlags* mFlags;
    int mAbove;
    int mBelow;
};

// Without a modal widget the manager's pointer is null and matches no child.
bool IsBaseModal(const WidgetManager* manager, const Widget* widget) {
    return manager != nullptr && manager->mBaseModalWidget == widget;
}

} // namespace

// Searches from the frontmost child and goes into a child's subtree before testing the child
// itself, so the deepest hit wins. The coordinates shift at each level: for a child at (100, 50),
// the point (130, 70) becomes (30, 20). widgetX and widgetY are written only on a hit.
Widget* WidgetContainer::GetWidgetAtHelper(int x, int y, int flags, bool* found, int* widgetX, int* widgetY) {
    bool belowModal = false;
    const int ownFlags = mWidgetFlagsMod.Apply(flags);
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = child->mWidgetFlagsMod.Apply(ownFlags);
        // Applied after the child's own change, so a bit the modal state removes stays removed
        // here even if the child adds it.
        if (belowModal && mWidgetManager != nullptr)
            childFlags = mWidgetManager->mBelowModalFlagsMod.Apply(childFlags);
        // A child that fails this test hides its whole subtree from the mouse, not just itself.
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0 && child->mVisible) {
            bool childFound = false;
            Widget* inner = child->GetWidgetAtHelper(x - child->mX, y - child->mY, childFlags, &childFound,
                                                     widgetX, widgetY);
            // Either answer ends the search: an override may claim the point through the found
            // flag without naming a widget.
            if (inner != nullptr || childFound) {
                *found = true;
                return inner;
            }
            // The inset rectangle is tested in this container's coordinates, the point visibility
            // in the child's own.
            if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) &&
                child->IsPointVisible(x - child->mX, y - child->mY)) {
                *found = true;
                if (widgetX != nullptr) *widgetX = x - child->mX;
                if (widgetY != nullptr) *widgetY = y - child->mY;
                return child;
            }
        }
        // Set after the modal widget's own test: the walk runs front to back, so only the children
        // still to come lie behind it.
        if (IsBaseModal(mWidgetManager, child)) belowModal = true;
    }
    *found = false;
    return nullptr;
}

Rect WidgetContainer::GetRect() {
    return Rect(mX, mY, mWidth, mHeight);
}

// Both rectangles are relative to their own parents, so the answer means something only for
// siblings.
bool WidgetContainer::Intersects(WidgetContainer* other) {
    const Rect a = GetRect();
    const Rect b = other->GetRect();
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
           b.mY < a.mY + a.mHeight;
}

// The start position decides the place among equal z-orders. With z-orders 0, 0, 5 and a new
// widget of 0, starting at the end steps back over the 5 and gives 0, 0, new, 5; starting at the
// beginning stops at once and gives new, 0, 0, 5. Whatever the start, the list stays sorted.
void WidgetContainer::InsertWidgetHelper(WidgetList::iterator where, Widget* widget) {
    auto it = where;
    while (it != mWidgets.end() && (*it)->mZOrder < widget->mZOrder)
        ++it;
    if (it != mWidgets.end() && (it == mWidgets.begin() || (*it)->mZOrder == widget->mZOrder)) {
        mWidgets.insert(it, widget);
        return;
    }
    // Past the end, or in front of a higher z-order: step back over every higher z-order.
    while (it != mWidgets.begin() && (*std::prev(it))->mZOrder > widget->mZOrder)
        --it;
    mWidgets.insert(it, widget);
}

// Erasing a list node invalidates only iterators to that node, so a running update walk needs help
// only when it stands on this child. The flag tells the walk that it has already moved on and must
// not step again.
void WidgetContainer::TakeOut(WidgetList::iterator it) {
    if (it == mUpdateIterator) {
        ++mUpdateIterator;
        mUpdateIteratorModified = true;
    }
    mWidgets.erase(it);
}

// Adding a child twice changes nothing. The manager and parent pointers are set before
// AddedToManager, because that hook marks the widget dirty through its parent. The mouse is then
// looked up again, since the new widget may lie under it.
void WidgetContainer::AddWidget(Widget* widget) {
    if (HasWidget(widget)) return;
    InsertWidgetHelper(mWidgets.end(), widget);
    widget->mWidgetManager = mWidgetManager;
    widget->mParent = this;
    if (mWidgetManager != nullptr) {
        widget->AddedToManager(mWidgetManager);
        widget->MarkDirtyFull();
        mWidgetManager->RehupMouse();
    }
    MarkDirty();
}

void RemoveFromParent(Widget* widget) {
    if (widget != nullptr && widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
}

// Lets go of a subtree from the deepest widgets upward; a widget without a manager is skipped. The
// manager pointer is cleared last, so the leave, release and focus handlers that DisableWidget
// triggers still find it set.
void LeaveTree(Widget* widget) {
    WidgetManager* manager = widget->mWidgetManager;
    if (manager == nullptr) return;
    for (Widget* child : widget->mWidgets)
        LeaveTree(child);
    manager->DisableWidget(widget);
    manager->ForgetInModalStack(widget);
    widget->RemovedFromManager(manager);
    // Repaints the area the widget covered, through its parent (still set here).
    widget->MarkDirtyFull(widget);
    widget->mWidgetManager = nullptr;
}

void WidgetContainer::RemoveWidget(Widget* widget) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end()) return;
    LeaveTree(widget);
    widget->mParent = nullptr;
    // The leave-tree step may have reordered the list; look the widget up again.
    it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it != mWidgets.end()) TakeOut(it);
}

bool WidgetContainer::HasWidget(Widget* widget) {
    return std::find(mWidgets.begin(), mWidgets.end(), widget) != mWidgets.end();
}

// Reads the front child afresh each round, so handlers may change the list meanwhile. The child is
// out of the tree before it is emptied or deleted, so the manager no longer refers to it.
void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive) {
    while (!mWidgets.empty()) {
        Widget* child = mWidgets.front();
        RemoveWidget(child);
        if (recursive) child->RemoveAllWidgets(deleteWidgets, recursive);
        if (deleteWidgets) delete child;
    }
}

// The found flag tells "b was met first" apart from "neither is in here"; both return false. Since
// a is compared first, a widget counts as below itself, and a is also below a b that is null or
// not in the tree.
bool WidgetContainer::IsBelowHelper(Widget* a, Widget* b, bool* found) {
    for (Widget* child : mWidgets) {
        if (child == a) {
            *found = true;
            return true;
        }
        if (child == b) {
            *found = true;
            return false;
        }
        const bool below = child->IsBelowHelper(a, b, found);
        if (*found) return below;
    }
    return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b) {
    bool found = false;
    return IsBelowHelper(a, b, &found);
}

void WidgetContainer::MarkAllDirty() {
    MarkDirty();
    for (Widget* child : mWidgets) {
        // Set before the recursion: the child's own upward mark then stops at this container at
        // once, without an overlap scan for every child.
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

// Only the list changes here: the widget keeps its manager, parent, focus and pressed state,
// unlike in RemoveWidget.
bool WidgetContainer::TakeOutChild(Widget* widget) {
    auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end()) return false;
    TakeOut(it);
    return true;
}

// Goes in front of its equals only; children with a higher z-order stay in front of it.
void WidgetContainer::BringToFront(Widget* widget) {
    if (!TakeOutChild(widget)) return;
    InsertWidgetHelper(mWidgets.end(), widget);
    widget->OrderInManagerChanged();
}

void WidgetContainer::BringToBack(Widget* widget) {
    if (!TakeOutChild(widget)) return;
    InsertWidgetHelper(mWidgets.begin(), widget);
    widget->OrderInManagerChanged();
}

// The widget is taken out before the reference is looked up. A reference that is not a child, or
// is the widget itself, gives the end of the list, which puts the widget in front of its equals.
void WidgetContainer::PutBehind(Widget* widget, Widget* reference) {
    if (!TakeOutChild(widget)) return;
    InsertWidgetHelper(std::find(mWidgets.begin(), mWidgets.end(), reference), widget);
    widget->OrderInManagerChanged();
}

// The search starts one past the reference, so among equal z-orders the widget lands directly in
// front of it. When the z-orders differ, they win over the reference.
void WidgetContainer::PutInFront(Widget* widget, Widget* reference) {
    if (!TakeOutChild(widget)) return;
    auto start = std::find(mWidgets.begin(), mWidgets.end(), reference);
    if (start != mWidgets.end()) ++start;
    InsertWidgetHelper(start, widget);
    widget->OrderInManagerChanged();
}

// Adds up the positions to the root, whose own position counts too: (5, 5) inside a parent at
// (100, 50) gives (105, 55) under a root at the origin.
Point WidgetContainer::GetAbsPos() {
    if (mParent == nullptr) return Point(mX, mY);
    const Point parent = mParent->GetAbsPos();
    return Point(mX + parent.mX, mY + parent.mY);
}

// The early return for a dirty child also ends the recursion between overlapping widgets: each
// goes from clean to dirty once, and is marked before its neighbours are scanned.
void WidgetContainer::MarkDirty(WidgetContainer* child) {
    if (child->mDirty) return;
    MarkDirty();
    child->mDirty = true;
    if (mParent != nullptr) return;
    // The root resolves overlaps: what lies in front of the child and overlaps it is redrawn
    // too; a child with alpha also needs what lies behind it.
    if (child->mHasAlpha) {
        MarkDirtyFull(child);
        return;
    }
    bool inFront = false;
    for (Widget* widget : mWidgets) {
        if (widget == child)
            inFront = true;
        else if (inFront && widget->mVisible && widget->Intersects(child))
            MarkDirty(widget);
    }
}

void WidgetContainer::MarkDirty() {
    if (mParent != nullptr)
        mParent->MarkDirty(this);
    else
        mDirty = true;
}

// Unlike MarkDirty, this scans the neighbours even when the child is already dirty, so a widget
// that leaves the tree still gets the area behind it repainted.
void WidgetContainer::MarkDirtyFull(WidgetContainer* child) {
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent != nullptr) return;
    auto it = std::find(mWidgets.begin(), mWidgets.end(), child);
    if (it == mWidgets.end()) return;
    // Behind the child, down to the first opaque widget that covers all of it (on screen).
    for (auto back = it; back != mWidgets.begin();) {
        --back;
        Widget* widget = *back;
        if (!widget->mVisible) continue;
        if (!widget->mHasTransparencies && !widget->mHasAlpha) {
            // Only the part inside the root counts. A child at (700, 500) sized 200 by 200 in a
            // root of 800 by 600 leaves 100 by 100, with the corners (700, 500) and (799, 599); a
            // rectangle that holds both holds the whole area.
            const Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
            if (widget->Contains(area.mX, area.mY) &&
                widget->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
                widget->MarkDirty();
                break;
            }
        }
        if (widget->Intersects(child)) MarkDirty(widget);
    }
    // Begins at the child itself, which is already marked and so returns at once.
    for (auto front = it; front != mWidgets.end(); ++front) {
        Widget* widget = *front;
        if (widget->mVisible && widget->Intersects(child)) MarkDirty(widget);
    }
}

void WidgetContainer::MarkDirtyFull() {
    if (mParent != nullptr)
        mParent->MarkDirtyFull(this);
    else
        mDirty = true;
}

void WidgetContainer::AddedToManager(WidgetManager* manager) {
    for (Widget* child : mWidgets) {
        child->mWidgetManager = manager;
        child->AddedToManager(manager);
    }
    MarkDirty();
}

// Each child is let go by the manager before its pointer is cleared. LeaveTree has already visited
// the same children, so an override has to bear being called more than once.
void WidgetContainer::RemovedFromManager(WidgetManager* manager) {
    for (Widget* child : mWidgets) {
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mWidgetManager = nullptr;
    }
    if (manager->mPopupCommandWidget == this) manager->mPopupCommandWidget = nullptr;
}

void WidgetContainer::Update() {
    ++mUpdateCnt;
}

// The position is a member so that TakeOut can move it when the visited child is removed. A child
// that brings itself to the front during its visit is met a second time later in the same walk.
template <class Visit> void WidgetContainer::WalkChildrenForUpdate(PassFlags* flags, Visit visit) {
    // A nested walk of the same container (an update that runs a modal loop) ends the outer
    // walk too, so no iterator is left pointing at a removed child.
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end()) {
        mUpdateIteratorModified = false;
        Widget* child = *mUpdateIterator;
        if (IsBaseModal(mWidgetManager, child)) flags->mIsAboveModal = true;
        visit(child);
        if (!mUpdateIteratorModified && mUpdateIterator != mWidgets.end()) ++mUpdateIterator;
    }
    mUpdateIterator = mWidgets.end();
}

void WidgetContainer::UpdateAll(PassFlags* flags) {
    FlagWordsGuard guard(flags, mWidgetFlagsMod);
    const int current = flags->Current();
    if ((current & WIDGETFLAGS_MARK_DIRTY) != 0) MarkDirty();
    if (mWidgetManager == nullptr || mUpdatesPaused) return;
    // The count lets Update run once per manager frame, even when the child is visited twice
    // because it was reordered.
    if ((current & WIDGETFLAGS_UPDATE) != 0 && mWidgetManager->mUpdateCnt != mLastWMUpdateCount) {
        mLastWMUpdateCount = mWidgetManager->mUpdateCnt;
        Update();
    }
    WalkChildrenForUpdate(flags, [flags](Widget* child) { child->UpdateAll(flags); });
}

// There is no frame count here, so UpdateF runs on each visit.
void WidgetContainer::UpdateFAll(PassFlags* flags, float fraction) {
    FlagWordsGuard guard(flags, mWidgetFlagsMod);
    if (mUpdatesPaused) return;
    if ((flags->Current() & WIDGETFLAGS_UPDATE) != 0) UpdateF(fraction);
    WalkChildrenForUpdate(flags, [flags, fraction](Widget* child) { child->UpdateFAll(flags, fraction); });
}

void WidgetContainer::DrawChild(PassFlags* flags, Graphics* g, Widget* child) {
    if (IsBaseModal(mWidgetManager, child)) flags->mIsAboveModal = true;
    // The child translates and clips a copy, so its siblings still start from this container's
    // origin.
    Graphics childGraphics(*g);
    childGraphics.Translate(child->mX, child->mY);
    child->DrawAll(flags, &childGraphics);
    child->mDirty = false;
}

void WidgetContainer::DrawAll(PassFlags* flags, Graphics* g) {
    // Waiting overlays of a lower priority have to reach the screen before this container paints
    // over them.
    if (mWidgetManager != nullptr && mWidgetManager->mMinDeferredOverlayPriority < mPriority)
        mWidgetManager->FlushDeferredOverlayWidgets(mPriority);
    FlagWordsGuard guard(flags, mWidgetFlagsMod);
    const int current = flags->Current();
    // Set outside the push and pop pairs below, so it stays in force for the children and the
    // overlay too.
    if (mClip && (current & WIDGETFLAGS_CLIP) != 0) g->ClipRect(0, 0, mWidth, mHeight);
    if (mWidgets.empty()) {
        if ((current & WIDGETFLAGS_DRAW) != 0) {
            g->PushState();
            Draw(g);
            DrawOverlay(g);
            g->PopState();
        }
        return;
    }
    if ((current & WIDGETFLAGS_DRAW) != 0) {
        g->PushState();
        Draw(g);
        g->PopState();
    }
    for (Widget* child : mWidgets) {
        if (child->mVisible) DrawChild(flags, g, child);
    }
    g->PushState();
    DrawOverlay(g);
    g->PopState();
}

// Starts a pass of its own, so the flags come from the manager and not from the caller's pass.
// With no manager at all the flags are zero, and a child draws only if its own change adds the
// draw bit.
void WidgetContainer::DrawChildren(Graphics* g) {
    WidgetManager* manager = mWidgetManager;
    if (manager == nullptr) manager = GetAppWidgetManager();
    PassFlags flags;
    if (manager != nullptr) manager->InitPassFlags(&flags);
    for (Widget* child : mWidgets) {
        if (child->mVisible) DrawChild(&flags, g, child);
    }
}

void WidgetContainer::SysColorChangedAll() {
    SysColorChanged();
    for (Widget* child : mWidgets)
        child->SysColorChangedAll();
}

} // namespace Kit
