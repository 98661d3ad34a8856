/*
 * Keeps the collected objects of a level as a grid of entries on a tab page, and lets the player
 * hover, hold, use and drop them. Objects enter through addObject, which stacks those with the
 * same task name, and the number of entries decides which grid layout from the interface file
 * applies. The page shows a window of the entries, from mFirstVisible up to but not including
 * mVisibleEnd, which adding, removing and the scroll buttons move. The held and hovered entries
 * are plain pointers into mEntries, so deleteEntry and clearItems reset them along with the
 * entries. Using or refusing an object can remove entries while a method is still running, which
 * is why several methods check again with contains() afterwards.
 */
#include "hidden_object/c2_inventory.h"

#include "boards/app_cursor_service.h"
#include "boards/board_app.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cursor_widget.h"
#include "boards/decor.h"
#include "boards/interface_coords.h"
#include "boards/tb_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/level_texts.h"
#include "game/xml_node.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_base_board.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace {

// Sums and products of values read from the interface file are taken in 64 bits and held
// inside the int range, so no file can overflow the grid's arithmetic.
int clampToInt(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

C2Inventory::C2Inventory() = default;

C2Inventory::~C2Inventory() {
    // The parent refers to the scroll buttons by plain pointer, so they leave it before they are
    // freed.
    if (mScrollLeft && mScrollLeft->mParent != nullptr) mScrollLeft->mParent->RemoveWidget(mScrollLeft.get());
    if (mScrollRight && mScrollRight->mParent != nullptr)
        mScrollRight->mParent->RemoveWidget(mScrollRight.get());
    mScrollLeft.reset();
    mScrollRight.reset();
    // These point into mEntries and would dangle once it is cleared.
    mHeldEntry = nullptr;
    mHoveredEntry = nullptr;
    mEntries.clear();
    mCellBackground.reset();
    for (Layout& layout : mLayouts)
        layout.background.reset();
}

// --- loading ----------------------------------------------------------------------------------

C2Inventory::Layout C2Inventory::readLayout(const XmlNode& node) {
    Layout layout;
    layout.itemsMinCount = node.getInt("itemsMinCount");
    // A negative row count reads as none: the grid then has no cells.
    layout.rows = std::max(0, node.getInt("rows"));
    // Without the attribute the column count keeps the default that Layout gives it; the gaps
    // below work the same way.
    if (node.hasAttribute("cols")) layout.columns = node.getInt("cols");
    // "space" sets both gaps; "spaceX" and "spaceY" then override it.
    if (node.hasAttribute("space")) layout.spaceX = layout.spaceY = readInterfaceCoord(node, "space");
    if (node.hasAttribute("spaceX")) layout.spaceX = readInterfaceCoord(node, "spaceX");
    if (node.hasAttribute("spaceY")) layout.spaceY = readInterfaceCoord(node, "spaceY");
    layout.x = readInterfaceCoord(node, "x");
    layout.y = readInterfaceCoord(node, "y");
    layout.cellWidth = readInterfaceCoord(node, "w");
    layout.cellHeight = readInterfaceCoord(node, "h");
    if (node.hasAttribute("bkg")) layout.background = getSharedImageByName(node.getString("bkg"));
    return layout;
}

void C2Inventory::loadFromXml(const XmlNode& node) {
    Tab::loadFromXml(node);
    // A single "Items" node takes precedence, and "Layouts" is read only without it. With neither,
    // no layout is added here.
    if (XmlNode items = node.child("Items"); items.isValid()) {
        mLayouts.push_back(readLayout(items));
    } else if (XmlNode layouts = node.child("Layouts"); layouts.isValid()) {
        for (XmlNode layout = layouts.child("Layout"); layout.isValid(); layout.next())
            mLayouts.push_back(readLayout(layout));
    }
    chooseLayout();

    // On a second load the old buttons must stop being children before the assignments below
    // delete them. The new ones become children in AddedToManager.
    if (mScrollLeft && mScrollLeft->mParent == this) RemoveWidget(mScrollLeft.get());
    if (mScrollRight && mScrollRight->mParent == this) RemoveWidget(mScrollRight.get());
    mScrollLeft = std::make_unique<TbButton>(kScrollLeftId, this);
    mScrollLeft->loadFromXml(node.child("ScrollLeft"));
    mScrollRight = std::make_unique<TbButton>(kScrollRightId, this);
    mScrollRight->loadFromXml(node.child("ScrollRight"));

    if (node.hasAttribute("blinkWhenItemAdded")) mBlinkWhenItemAdded = node.getBool("blinkWhenItemAdded");
}

// --- layout and cells ---------------------------------------------------------------------------

void C2Inventory::chooseLayout() {
    // The last layout in file order whose minimum is met wins, not the one with the largest
    // minimum. With minimums 0, 7 and 13, eight entries select the second layout; were the 0
    // listed last, it would win for any count. If no minimum is met, the previous choice stays.
    const int count = static_cast<int>(mEntries.size());
    for (std::size_t i = 0; i < mLayouts.size(); ++i)
        if (mLayouts[i].itemsMinCount <= count) mCurrentLayout = static_cast<int>(i);
    // With no usable layout the grid values stay as they were.
    if (mCurrentLayout < 0 || static_cast<std::size_t>(mCurrentLayout) >= mLayouts.size()) return;
    const Layout& layout = mLayouts[static_cast<std::size_t>(mCurrentLayout)];
    mRows = layout.rows;
    mColumns = layout.columns;
    mSpaceX = layout.spaceX;
    mSpaceY = layout.spaceY;
    mCellWidth = layout.cellWidth;
    mCellHeight = layout.cellHeight;
    mGridX = layout.x;
    mGridY = layout.y;
    mCellBackground = layout.background;
    // Gaps between columns are not counted in the width.
    mGridWidth = clampToInt(std::int64_t{mColumns} * mCellWidth);
    // Two rows of height 60 with a gap of 10 give 2 * 60 + 1 * 10 = 130. Zero rows would give
    // minus one gap, which does no harm because hasCells() is false then.
    mGridHeight = clampToInt(std::int64_t{mRows} * mCellHeight + (std::int64_t{mRows} - 1) * mSpaceY);
}

// MouseMove divides by the cell size plus gap, so both sums must be positive before it may run. A
// file can give negative gaps, hence the test on the sum and not on the size alone.
bool C2Inventory::hasCells() const {
    return mColumns > 0 && mRows > 0 && std::int64_t{mCellWidth} + mSpaceX > 0 &&
           std::int64_t{mCellHeight} + mSpaceY > 0;
}

// Both factors are raised to zero first, so that two negative values cannot multiply into a
// positive capacity.
int C2Inventory::capacity() const {
    return clampToInt(std::int64_t{std::max(0, mRows)} * std::max(0, mColumns));
}

// k counts from the first visible entry, not from the start of mEntries, and fills the grid row by
// row. With 4 columns, cells 50 wide and a gap of 5, k = 6 is column 2 of row 1, so its x is
// mGridX + 110. Taking at least one column avoids a division by zero.
Kit::Point C2Inventory::cellOrigin(int k) const {
    const int columns = std::max(1, mColumns);
    const int column = k % columns;
    const int row = k / columns;
    return Kit::Point(clampToInt(mGridX + std::int64_t{column} * (std::int64_t{mCellWidth} + mSpaceX)),
                      clampToInt(mGridY + std::int64_t{row} * (std::int64_t{mCellHeight} + mSpaceY)));
}

// Compares addresses and does not read through the pointer, so it may be asked about an entry that
// has since been deleted.
bool C2Inventory::contains(const Entry* entry) const {
    return entry != nullptr &&
           std::any_of(mEntries.begin(), mEntries.end(),
                       [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
}

bool C2Inventory::isSelectedTab() const {
    return mButton && mButton->mControl != nullptr && mButton->mControl->mCurrent == mButton.get();
}

// --- adding and removing ------------------------------------------------------------------------

void C2Inventory::addObject(ispy::Object* object) {
    if (object == nullptr) return;
    // An object without data, or without singleSlot, joins the first entry of the same task name.
    // That entry keeps the icon, cursor picture and text of the object that created it, and the
    // method returns before the scrolling and the blink. A singleSlot object gets an entry of its
    // own even when the name is already there.
    const ispy::Object::InventoryData* data = object->inventory.get();
    if (data == nullptr || !data->singleSlot) {
        for (const std::unique_ptr<Entry>& entry : mEntries)
            if (entry->name == object->taskName) {
                entry->objects.push_back(object);
                return;
            }
    }

    auto entry = std::make_unique<Entry>();
    entry->name = object->taskName;
    entry->objects.push_back(object);
    if (data != nullptr) {
        entry->icon = data->image;
        entry->cursorPicture = data->cursorImage;
    }
    // An authored tooltip is shown as written; the fallback, the task's own text or name, is
    // a list word ("gold coin") and gets a capital to start the bubble.
    BaseApp* app = boards::gameApp();
    if (app != nullptr && app->levelTexts && data != nullptr)
        entry->text = *app->levelTexts->findText(data->tooltip);
    if (entry->text.empty()) {
        entry->text = app != nullptr && app->levelTexts ? app->levelTexts->getText(entry->name) : entry->name;
        // toupper accepts no negative values other than EOF, and a char above 127 may be negative,
        // so it goes through unsigned char first.
        if (!entry->text.empty())
            entry->text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(entry->text[0])));
    }

    // The icon keeps its proportions inside 80 % of the cell: first the width comes down to
    // the limit, then the height.
    if (entry->icon) {
        // In a 100 by 100 cell the limits are 80 and 80. An icon of 100 by 200 first becomes 80 by
        // 160, then 40 by 80, and is centred at (30, 10). The divisions cannot be by zero, because
        // each runs only when its divisor exceeds a limit of at least zero.
        const std::int64_t limitW = std::max(0, static_cast<int>(0.8 * mCellWidth));
        const std::int64_t limitH = std::max(0, static_cast<int>(0.8 * mCellHeight));
        std::int64_t w = entry->icon->GetWidth();
        std::int64_t h = entry->icon->GetHeight();
        if (w > limitW) {
            h = h * limitW / w;
            w = limitW;
        }
        if (h > limitH) {
            w = w * limitH / h;
            h = limitH;
        }
        entry->iconWidth = clampToInt(w);
        entry->iconHeight = clampToInt(h);
        entry->iconX = clampToInt((std::int64_t{mCellWidth} - w) / 2);
        entry->iconY = clampToInt((std::int64_t{mCellHeight} - h) / 2);
    }

    mEntries.push_back(std::move(entry));
    // The newest entries are shown.
    const int count = static_cast<int>(mEntries.size());
    // The window moves to the end of the list: with a capacity of 6, a ninth entry gives
    // mFirstVisible = 3 and mVisibleEnd = 9.
    mVisibleEnd = count;
    if (count > capacity()) mFirstVisible = count - capacity();
    if (mBlinkWhenItemAdded && mButton) mButton->startBlink();
    chooseLayout();
}

// Expects a valid index, and leaves the window and the layout alone: callers run entriesRemoved
// once after their last deletion. Erasing moves the unique_ptrs but not the entries, so pointers
// to the remaining entries stay good.
void C2Inventory::deleteEntry(std::size_t index) {
    Entry* entry = mEntries[index].get();
    if (entry == mHeldEntry) {
        // Its objects are gone, so nothing refuses its use: the cursor just lets it go.
        mHeldEntry = nullptr;
        clearHeldPicture();
    }
    if (entry == mHoveredEntry) {
        mHoveredEntry = nullptr;
        hideEntryTooltip();
    }
    mEntries.erase(mEntries.begin() + static_cast<std::ptrdiff_t>(index));
}

void C2Inventory::entriesRemoved() {
    const int count = static_cast<int>(mEntries.size());
    // Only a window that reaches the end of the list, or past it, is pulled back. With a capacity
    // of 6 and a window of 3 to 9, dropping to 7 entries makes it 1 to 7. A window that ends
    // earlier stays where it is.
    if (mVisibleEnd >= count) {
        mVisibleEnd = count;
        mFirstVisible = std::max(0, count - capacity());
    }
    chooseLayout();
}

// Takes the object out of every entry that lists it. The result is the object now at the front of
// the first such entry, or null when that entry became empty or no entry had the object.
ispy::Object* C2Inventory::removeObject(ispy::Object* object) {
    ispy::Object* next = nullptr;
    bool answered = false;
    const std::size_t before = mEntries.size();
    for (std::size_t i = 0; i < mEntries.size();) {
        Entry& entry = *mEntries[i];
        auto& objects = entry.objects;
        const auto end = std::remove(objects.begin(), objects.end(), object);
        if (end == objects.end()) {
            ++i;
            continue;
        }
        objects.erase(end, objects.end());
        if (!answered) {
            answered = true;
            next = objects.empty() ? nullptr : objects.front();
        }
        if (objects.empty()) {
            // After the deletion the next entry sits at index i, so i must not advance.
            deleteEntry(i);
            continue;
        }
        ++i;
    }
    if (mEntries.size() != before) entriesRemoved();
    return next;
}

void C2Inventory::purgeObjects() {
    const std::size_t before = mEntries.size();
    for (std::size_t i = 0; i < mEntries.size();) {
        auto& objects = mEntries[i]->objects;
        objects.erase(
            std::remove_if(objects.begin(), objects.end(),
                           [this](ispy::Object* object) {
                               // Drops null pointers, and objects that name tasks of which the
                               // scene interface accepts none any longer. An object without data
                               // or without tasks stays, and so does every non-null object while
                               // there is no scene interface to ask.
                               if (object == nullptr) return true;
                               const ispy::Object::InventoryData* data = object->inventory.get();
                               if (data == nullptr || data->Tasks.empty() || mSceneInterface == nullptr)
                                   return false;
                               return std::none_of(data->Tasks.begin(), data->Tasks.end(),
                                                   [&](const std::string& task) {
                                                       return mSceneInterface->taskListAccepts(task, object);
                                                   });
                           }),
            objects.end());
        if (objects.empty()) {
            deleteEntry(i);
            continue;
        }
        ++i;
    }
    if (mEntries.size() != before) entriesRemoved();
}

void C2Inventory::collectLevelItems(ispy::Level* level) {
    if (level == nullptr && mSceneInterface != nullptr) level = mSceneInterface->getCurrentLevel();
    if (level == nullptr) return;
    // The items are gathered first, so that adding and hiding them does not happen while the
    // level's own list is being walked.
    std::vector<ispy::Object*> items;
    for (const std::unique_ptr<ispy::Object>& object : level->getObjects())
        if (object && object->hasInventoryData()) items.push_back(object.get());
    for (ispy::Object* object : items) {
        const ispy::Object::InventoryData& data = *object->inventory;
        // An object with show set is hidden in the scene as it enters the inventory; one without
        // it keeps its visibility. noRemove changes only the order of the two steps.
        if (!data.show) {
            addObject(object);
        } else if (data.noRemove) {
            addObject(object);
            object->setVisible(false);
        } else {
            object->setVisible(false);
            addObject(object);
        }
    }
}

// --- held items ---------------------------------------------------------------------------------

CursorWidget* C2Inventory::heldItemCursor() const {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? Cursors::getAppCursorWidget(*app) : nullptr;
}

void C2Inventory::releaseCursorLock() const {
    BaseApp* app = boards::gameApp();
    if (app != nullptr && app->cursors && app->cursors->isLocked()) app->cursors->releaseLock();
}

void C2Inventory::resetCursor() const {
    if (BaseApp* app = boards::gameApp(); app != nullptr) app->SetCursor(ispy::Interface::kCursorPointer);
}

// Leaves mHeldEntry to the caller. Unlike hideHeldPicture, it also makes the cursor and the scene
// interface forget the item, so showHeldPicture cannot bring the picture back.
void C2Inventory::clearHeldPicture() {
    if (CursorWidget* cursor = heldItemCursor()) cursor->clearHeldItem();
    if (mSceneInterface != nullptr) mSceneInterface->setHeldItem(nullptr);
    releaseCursorLock();
}

// For an item that stays held: the cursor keeps its picture and merely stops showing it, and the
// scene interface keeps its held object. dropOnScene depends on the latter, since MouseUp hides
// the picture before it asks whether the scene takes the item.
void C2Inventory::hideHeldPicture() {
    if (CursorWidget* cursor = heldItemCursor()) {
        cursor->mItemShown = false;
        cursor->MarkDirty();
    }
    resetCursor();
    releaseCursorLock();
}

void C2Inventory::showHeldPicture() {
    // An entry can be held and yet have nothing to show: the picture needs an object that uses the
    // inventory, while the cursor override depends on hidesCursorOnUse and is not begun over an
    // existing lock.
    if (mHeldEntry == nullptr || mHeldEntry->objects.empty()) return;
    ispy::Object* first = mHeldEntry->objects.front();
    if (first->usesInventory())
        if (CursorWidget* cursor = heldItemCursor()) {
            cursor->mItemShown = true;
            cursor->MarkDirty();
        }
    BaseApp* app = boards::gameApp();
    if (first->hidesCursorOnUse() && app != nullptr && !(app->cursors && app->cursors->isLocked()))
        app->beginCursorOverride();
}

void C2Inventory::useHeldEntry() {
    Entry* held = mHeldEntry;
    if (held == nullptr || held->objects.empty()) return;
    ispy::Object* first = held->objects.front();
    // This can re-enter the inventory and delete the held entry. The check below therefore asks
    // contains() before it reads anything through held, and goes on only if the same object is
    // still at the front.
    static_cast<void>(first->runUse());
    // The use may have taken the entry away (its actions can remove the object).
    if (mHeldEntry != held || !contains(held) || held->objects.empty() || held->objects.front() != first)
        return;
    if (first->usesInventory()) {
        if (CursorWidget* cursor = heldItemCursor()) {
            // No start point is passed here, whereas reattachCursorPicture gives one when this tab
            // is selected.
            cursor->setHeldItem(held->cursorPicture, std::nullopt);
            cursor->mItemShown = true;
        }
        if (mSceneInterface != nullptr) mSceneInterface->setHeldItem(first);
    }
    BaseApp* app = boards::gameApp();
    if (first->hidesCursorOnUse() && app != nullptr && !(app->cursors && app->cursors->isLocked()))
        app->beginCursorOverride();
}

// Empties the inventory without running the held object's refusal, which dropHeldItem does run.
void C2Inventory::clearItems() {
    hideEntryTooltip();
    if (mHeldEntry != nullptr) clearHeldPicture();
    mHeldEntry = nullptr;
    mHoveredEntry = nullptr;
    mEntries.clear();
    mFirstVisible = 0;
    mVisibleEnd = 0;
    chooseLayout();
}

void C2Inventory::dropHeldItem() {
    hideEntryTooltip();
    // The refusal runs while the entry still counts as held. It may delete that entry, so nothing
    // below reads through the old pointer. The cursor and the scene interface are cleared even
    // when nothing was held, which lets takeItem call this unconditionally.
    if (mHeldEntry != nullptr && !mHeldEntry->objects.empty()) {
        Entry* held = mHeldEntry;
        static_cast<void>(held->objects.front()->runRefuseUsing());
    }
    mHeldEntry = nullptr;
    if (CursorWidget* cursor = heldItemCursor()) {
        cursor->clearHeldItem();
        cursor->MarkDirty();
    }
    if (mSceneInterface != nullptr) mSceneInterface->setHeldItem(nullptr);
    releaseCursorLock();
}

void C2Inventory::reattachCursorPicture() {
    if (mHeldEntry == nullptr) return;
    CursorWidget* cursor = heldItemCursor();
    if (cursor == nullptr) return;
    std::optional<Kit::Point> start;
    if (isSelectedTab()) {
        const auto at =
            std::find_if(mEntries.begin(), mEntries.end(),
                         [this](const std::unique_ptr<Entry>& e) { return e.get() == mHeldEntry; });
        // The position inside the visible window: entry 5 with mFirstVisible 4 gives cell 1. An
        // entry scrolled off before the window gives a negative k and starts from the first cell
        // instead.
        const int k = static_cast<int>(at - mEntries.begin()) - mFirstVisible;
        // The flight starts where the icon sits in its cell (on the screen).
        const Kit::Point cell = cellOrigin(std::max(0, k));
        const Kit::Point origin = GetAbsPos();
        start = Kit::Point(clampToInt(std::int64_t{origin.mX} + cell.mX + mHeldEntry->iconX),
                           clampToInt(std::int64_t{origin.mY} + cell.mY + mHeldEntry->iconY));
    }
    cursor->setHeldItem(mHeldEntry->cursorPicture, start);
}

void C2Inventory::setHeldObject(ispy::Object* object) {
    if (object == nullptr) return;
    // Only the front object of an entry can become the held one; an object stacked behind it, or
    // one not in the inventory, leaves the held entry unchanged. The object's use is not run, just
    // its cursor picture set.
    for (const std::unique_ptr<Entry>& entry : mEntries)
        if (!entry->objects.empty() && entry->objects.front() == object) {
            mHeldEntry = entry.get();
            reattachCursorPicture();
            return;
        }
}

ispy::Object* C2Inventory::getHeldObject() {
    return mHeldEntry != nullptr && !mHeldEntry->objects.empty() ? mHeldEntry->objects.front() : nullptr;
}

// Compares the front object's own name, where findObjectByTaskName compares its task name. Both
// overlook objects stacked behind the front one.
ispy::Object* C2Inventory::findItem(const std::string& name) {
    for (const std::unique_ptr<Entry>& entry : mEntries)
        if (!entry->objects.empty() && entry->objects.front()->getName() == name)
            return entry->objects.front();
    return nullptr;
}

ispy::Object* C2Inventory::findObjectByTaskName(const std::string& taskName) {
    for (const std::unique_ptr<Entry>& entry : mEntries)
        if (!entry->objects.empty() && entry->objects.front()->taskName == taskName)
            return entry->objects.front();
    return nullptr;
}

void C2Inventory::takeItem(const std::string& objectName) {
    dropHeldItem();
    // The matches are collected before any is used, because a use can change mEntries and break a
    // loop over it. Each match still present becomes the held entry and is used in turn, so the
    // last one used stays held unless its use removes it.
    std::vector<Entry*> matches;
    for (const std::unique_ptr<Entry>& entry : mEntries)
        if (!entry->objects.empty() && entry->objects.front()->getName() == objectName)
            matches.push_back(entry.get());
    for (Entry* entry : matches) {
        // An earlier entry's use may have removed this one.
        if (!contains(entry) || entry->objects.empty()) continue;
        mHeldEntry = entry;
        useHeldEntry();
    }
}

Kit::Point C2Inventory::getFlyTarget(ispy::Object* /*object*/) {
    const Kit::Point origin = GetAbsPos();
    // Every object gets the same target, the centre of the tab's header button. With the page at x
    // = 100 and a button at 20 that is 60 wide, the target x is 150. Without a button it is the
    // page's corner.
    if (!mButton) return origin;
    return Kit::Point(
        clampToInt(static_cast<std::int64_t>(double(origin.mX) + mButton->mX + mButton->mWidth * 0.5)),
        clampToInt(static_cast<std::int64_t>(double(origin.mY) + mButton->mY + mButton->mHeight * 0.5)));
}

// --- tooltip ------------------------------------------------------------------------------------

void C2Inventory::showEntryTooltip(int index) {
    // The index counts from the start of mEntries and must be valid and not below mFirstVisible.
    // MouseMove ensures both before calling.
    if (mHolder == nullptr) return;
    const Entry& entry = *mEntries[static_cast<std::size_t>(index)];
    const int k = index - mFirstVisible;
    const int columns = std::max(1, mColumns);
    const int column = k % columns;
    const int row = k / columns;
    // The left edge of the entry's cell, at its vertical middle.
    const Kit::Point anchor(
        clampToInt(std::int64_t{mGridX} + mX + std::int64_t{column} * (std::int64_t{mCellWidth} + mSpaceX)),
        clampToInt(std::int64_t{mGridY} + mY + std::int64_t{row} * (std::int64_t{mCellHeight} + mSpaceY) +
                   mCellHeight / 2));
    mHolder->requestTipDefaultWidth(entry.text, anchor, "left");
}

void C2Inventory::hideEntryTooltip() {
    if (mHolder != nullptr) mHolder->hideUnpinnedTips();
}

void C2Inventory::setTooltipHolder(tb::C2ToolTipHolder* holder) {
    TooltipedObject::setTooltipHolder(holder);
    if (mButton) mButton->setTooltipHolder(holder);
}

// --- mouse --------------------------------------------------------------------------------------

void C2Inventory::MouseMove(int x, int y) {
    Entry* previous = mHoveredEntry;
    mHoveredEntry = nullptr;
    int index = -1;
    if (hasCells() && x >= mGridX && y >= mGridY && std::int64_t{x} < std::int64_t{mGridX} + mGridWidth &&
        std::int64_t{y} < std::int64_t{mGridY} + mGridHeight) {
        // Dividing by cell size plus gap assigns a gap to the cell before it. With 4 columns,
        // cells 50 by 60, gaps 5 and 10 and mFirstVisible 3, a point 120 right and 70 down in the
        // grid is column 2 of row 1, so entry 1 * 4 + 2 + 3 = 9.
        const std::int64_t row = (std::int64_t{y} - mGridY) / (std::int64_t{mCellHeight} + mSpaceY);
        const std::int64_t column = (std::int64_t{x} - mGridX) / (std::int64_t{mCellWidth} + mSpaceX);
        const std::int64_t at = row * mColumns + column + mFirstVisible;
        if (at >= 0 && at < static_cast<std::int64_t>(mEntries.size())) {
            index = static_cast<int>(at);
            mHoveredEntry = mEntries[static_cast<std::size_t>(index)].get();
        }
    }
    if (mHoveredEntry != previous) MarkDirty();
    // No tooltip is opened or closed while an item is held, and moving within the same entry does
    // not request the tip again.
    if (mHeldEntry != nullptr || mHoveredEntry == previous) return;
    if (mHoveredEntry != nullptr && !mHoveredEntry->text.empty())
        showEntryTooltip(index);
    else
        hideEntryTooltip();
}

void C2Inventory::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    mTakenByPress = false;
    if (mHoveredEntry != nullptr) {
        // A copy is needed because the refusal below can delete the hovered entry, and deleteEntry
        // then sets mHoveredEntry to null.
        Entry* hovered = mHoveredEntry;
        if (mHeldEntry != nullptr && !mHeldEntry->objects.empty())
            static_cast<void>(mHeldEntry->objects.front()->runRefuseUsing());
        // The refusal may have taken entries away.
        if (contains(hovered)) {
            // Pressing the held entry again puts it back; pressing another one makes that the held
            // entry, which is used right after.
            if (hovered == mHeldEntry) {
                mHeldEntry = nullptr;
                hideHeldPicture();
            } else {
                mHeldEntry = hovered;
            }
        }
        if (mHeldEntry != nullptr) {
            useHeldEntry();
            // Marks a possible drag for MouseUp, and only if the entry survived its own use as the
            // held one.
            mTakenByPress = mHeldEntry != nullptr && buttonIndex == 0;
        } else {
            clearHeldPicture();
        }
    } else if (mHeldEntry != nullptr) {
        // A press on the page away from any entry refuses the held object and lets it go.
        if (!mHeldEntry->objects.empty()) static_cast<void>(mHeldEntry->objects.front()->runRefuseUsing());
        mHeldEntry = nullptr;
        clearHeldPicture();
    }
    hideEntryTooltip();
    Tab::MouseDown(x, y, buttonIndex, clickCount);
}

void C2Inventory::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    // Read before the flag is reset, so that one press leads to at most one drop.
    const bool dragged = mTakenByPress && buttonIndex == 0;
    mTakenByPress = false;
    // The entry stays held: the scene interface resolves the drop.
    if (mHeldEntry != nullptr && !mIsOver) hideHeldPicture();
    Tab::MouseUp(x, y, buttonIndex, clickCount);
    // An item carried out of the inventory with the button down and let go on an object that
    // takes it is used there, as a click with it would: the player who drags the crowbar onto
    // the chest means to use it. Let go anywhere else it stays held, for a click to place it.
    if (dragged && mHeldEntry != nullptr && !mIsOver) dropOnScene(x, y);
}

void C2Inventory::dropOnScene(int x, int y) {
    if (mSceneInterface == nullptr || mWidgetManager == nullptr) return;
    const Kit::Point origin = GetAbsPos();
    int boardX = 0;
    int boardY = 0;
    // Turns the page's coordinates into the manager's, and receives the point in the coordinates
    // of the widget found there, which are the ones the board's mouse methods take.
    Kit::Widget* under = mWidgetManager->GetWidgetAt(
        clampToInt(std::int64_t{origin.mX} + x), clampToInt(std::int64_t{origin.mY} + y), &boardX, &boardY);
    // The cast gives null for any other widget, or for none, and then the item simply stays held.
    // The board must also use the same scene interface, since that is the one holding the item.
    auto* board = dynamic_cast<ISpyBaseBoard*>(under);
    if (board == nullptr || board->getInterface() != mSceneInterface ||
        !mSceneInterface->takesHeldItemAt(boardX, boardY))
        return;
    // The board's own click road: whatever a click there does (a bubble closed first, a
    // penalty's darkness) the drop does too.
    board->MouseDown(boardX, boardY, 1);
    board->MouseUp(boardX, boardY, 1);
}

void C2Inventory::MouseEnter() {
    // Brings back the picture that MouseLeave or MouseUp hid while the entry stayed held.
    if (mHeldEntry != nullptr) showHeldPicture();
    Tab::MouseEnter();
}

void C2Inventory::MouseLeave() {
    // With a button down the item is being dragged out, so its picture stays with the cursor;
    // MouseUp hides it once the button is released outside.
    const bool buttonDown = mWidgetManager != nullptr && mWidgetManager->GetDownButtons() != 0;
    if (mHeldEntry != nullptr && !buttonDown) hideHeldPicture();
    if (mHoveredEntry != nullptr) MarkDirty();
    mHoveredEntry = nullptr;
    hideEntryTooltip();
    Tab::MouseLeave();
}

bool C2Inventory::IsPointVisible(int x, int y) {
    // A page whose tab is not selected claims no point, whatever Tab would answer.
    if (!isSelectedTab()) return false;
    return Tab::IsPointVisible(x, y);
}

// --- buttons, update, drawing -------------------------------------------------------------------

void C2Inventory::ButtonPress(int id) {
    hideEntryTooltip();
    const int count = static_cast<int>(mEntries.size());
    if (id == kScrollLeftId) {
        // Goes back a full row while it can, then entry by entry. With 4 columns, mFirstVisible
        // runs 6, 2, 1, 0.
        if (mColumns > 0 && mFirstVisible >= mColumns)
            mFirstVisible -= mColumns;
        else if (mFirstVisible > 0)
            mFirstVisible -= 1;
        // The end comes down only as far as the grid's capacity demands: with room for 8, going
        // from 6 to 2 turns an end of 14 into 10.
        mVisibleEnd =
            clampToInt(std::min<std::int64_t>(mVisibleEnd, std::int64_t{mFirstVisible} + capacity()));
    } else if (id == kScrollRightId) {
        // A layout without columns has nothing to scroll.
        if (mColumns > 0 && std::int64_t{mFirstVisible} + mColumns < count) {
            // The start moves a full row while the end stops at the entry count, so the last row
            // may be partly filled. With 4 columns and 14 entries, a window of 2 to 10 becomes 6
            // to 14, after which UpdateF disables the button.
            mFirstVisible += mColumns;
            mVisibleEnd = std::min(clampToInt(std::int64_t{mVisibleEnd} + mColumns), count);
        }
    }
    MarkDirty();
}

void C2Inventory::UpdateF(float fraction) {
    Tab::UpdateF(fraction);
    // The buttons follow the window on every update, so the methods that move it need not touch
    // them.
    if (mScrollLeft) mScrollLeft->SetDisabled(mFirstVisible == 0);
    if (mScrollRight) mScrollRight->SetDisabled(mVisibleEnd == static_cast<int>(mEntries.size()));
    MarkDirty();
}

void C2Inventory::Draw(Kit::Graphics* g) {
    InterfaceGraphics tinted(*g);
    tinted.SetColor(Kit::Color(255, 255, 255, 255));
    drawLayer(&tinted, "back");
    if (BaseApp* app = boards::gameApp(); app != nullptr) tinted.SetFont(app->getDefaultFont());
    if (hasCells()) {
        // Clipped to the entries that exist, so the loop cannot index past mEntries whatever the
        // window says.
        const int end = std::min(mVisibleEnd, static_cast<int>(mEntries.size()));
        for (int index = std::max(0, mFirstVisible); index < end; ++index) {
            const Entry& entry = *mEntries[static_cast<std::size_t>(index)];
            const Kit::Point cell = cellOrigin(index - mFirstVisible);
            if (mCellBackground) {
                tinted.SetColor(Kit::Color(255, 255, 255, 255));
                tinted.DrawImage(mCellBackground.get(), cell.mX, cell.mY);
            }
            // The cell background is already drawn, so an entry without an icon still shows as an
            // empty cell.
            if (!entry.icon) continue;
            // Scaled about the centre of the icon's rectangle.
            const float scale = &entry == mHoveredEntry ? kHoverScale : 1.0f;
            // At a scale of 1.5, an icon 40 wide is drawn 60 wide and starts (60 - 40) / 2 = 10
            // further left, which keeps its centre in place. The same holds for the height.
            const int drawnW =
                clampToInt(static_cast<std::int64_t>(entry.iconWidth * static_cast<double>(scale)));
            const int drawnH =
                clampToInt(static_cast<std::int64_t>(entry.iconHeight * static_cast<double>(scale)));
            const int x = clampToInt(std::int64_t{cell.mX} + entry.iconX -
                                     (std::int64_t{drawnW} - entry.iconWidth) / 2);
            const int y = clampToInt(std::int64_t{cell.mY} + entry.iconY -
                                     (std::int64_t{drawnH} - entry.iconHeight) / 2);
            // The held entry stays in its cell, drawn with its own alpha, while its picture is on
            // the cursor.
            tinted.SetColor(Kit::Color(255, 255, 255, &entry == mHeldEntry ? kHeldAlpha : 255));
            tinted.DrawImage(entry.icon.get(), Kit::Rect(x, y, drawnW, drawnH),
                             Kit::Rect(0, 0, entry.icon->GetWidth(), entry.icon->GetHeight()));
        }
    }
    tinted.SetColor(Kit::Color(255, 255, 255, 255));
    drawLayer(&tinted, "front");
}

// --- the widget's life in the manager -------------------------------------------------------------

void C2Inventory::AddedToManager(Kit::WidgetManager* manager) {
    if (mScrollLeft) AddWidget(mScrollLeft.get());
    if (mScrollRight) AddWidget(mScrollRight.get());
    // The tab page adds its header.
    Tab::AddedToManager(manager);
}

void C2Inventory::RemovedFromManager(Kit::WidgetManager* manager) {
    // The parent check makes this harmless for buttons that were not added or have already been
    // taken off.
    if (mScrollLeft && mScrollLeft->mParent == this) RemoveWidget(mScrollLeft.get());
    if (mScrollRight && mScrollRight->mParent == this) RemoveWidget(mScrollRight.get());
    Tab::RemovedFromManager(manager);
}
