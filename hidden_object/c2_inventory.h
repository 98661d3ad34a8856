#pragma once

// C2Inventory: the inventory page of the in-game interface. A tab page that shows the objects
// the player picked up in a grid of cells, one entry per task name (or per object marked
// "single_slot"), lets the player take an entry onto the cursor and put it back with a click,
// and scrolls the grid with two buttons (301 left, 302 right). The grid's layout may change with
// the number of entries. The scene interface (ispy::Interface) talks to it as its
// ispy::Inventory: it adds found objects, removes used ones, drops the held one and asks for
// the held object and where found objects fly.
//
// The held entry's picture hangs at the mouse through the application's held-item cursor
// widget (boards/cursor_widget.h), and an object marked "HideCursorOnUse" hides the cursor
// through the application's cursor lock. Both are reached through the running game
// application; without one (tools, the fuzz harness) nothing is shown and nothing fails.

#include "boards/tabs.h"
#include "boards/tooltiped_object.h"
#include "framework/widgets/button_listener.h"
#include "hidden_object/inventory.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TbButton;
class XmlNode;
class CursorWidget;
namespace Kit {
class Graphics;
class Image;
} // namespace Kit
namespace ispy {
class Interface;
class Level;
class Object;
} // namespace ispy

class C2Inventory : public Tab, public ispy::Inventory, public Kit::ButtonListener, public TooltipedObject {
public:
    static constexpr int kScrollLeftId = 301;
    static constexpr int kScrollRightId = 302;
    // A hovered icon is drawn this much larger, a held one this translucent.
    static constexpr float kHoverScale = 1.3f;
    static constexpr int kHeldAlpha = 80;

    // One grid layout, from an "Items" or "Layout" element. It applies once the inventory has
    // at least `itemsMinCount` entries.
    struct Layout {
        int itemsMinCount = 0;
        int rows = 0;
        int columns = 1;
        int spaceX = 0;
        int spaceY = 0;
        int x = 0;
        int y = 0;
        int cellWidth = 0;
        int cellHeight = 0;
        boost::intrusive_ptr<Kit::Image> background;
    };

    // The objects of one task name (or one "single_slot" object); the first represents them.
    struct Entry {
        std::string name;
        std::string text;
        std::vector<ispy::Object*> objects;
        boost::intrusive_ptr<Kit::Image> icon;
        boost::intrusive_ptr<Kit::Image> cursorPicture;
        // Where the icon is drawn inside its cell.
        int iconX = 0;
        int iconY = 0;
        int iconWidth = 0;
        int iconHeight = 0;
    };

    C2Inventory();
    // The scroll buttons and the entries go; the layouts' cell backgrounds are released.
    ~C2Inventory() override;

    // The tab page's own reading, then "Items" (one layout) or "Layouts" (one per "Layout"),
    // the layout choice, the scroll buttons from "ScrollLeft" and "ScrollRight", and
    // "blinkWhenItemAdded".
    void loadFromXml(const XmlNode& node) override;

    // --- ispy::Inventory ---------------------------------------------------------------------
    // Every object of the level (the scene interface's when null) with inventory data joins;
    // one marked "show" is hidden in the scene (after joining when it is "no_remove", before
    // otherwise).
    void collectLevelItems(ispy::Level* level) override;
    void addObject(ispy::Object* object) override;
    // The object leaves every entry holding it; an entry left empty is deleted. The answer is
    // that entry's new first object, or null.
    ispy::Object* removeObject(ispy::Object* object) override;
    using ispy::Inventory::addObject;
    // The held entry's first object refuses its use ("RefuseUsing"); nothing is held after.
    void dropHeldItem() override;
    // The held entry's picture hangs at the mouse again; it flies from the entry's cell when
    // this page is the selected tab.
    void reattachCursorPicture() override;
    // The centre of the tab button on the screen.
    [[nodiscard]] Kit::Point getFlyTarget(ispy::Object* object) override;
    // Objects whose inventory data names tasks stay while the scene interface's task list
    // still takes one of those tasks; entries left empty go.
    void purgeObjects() override;
    [[nodiscard]] ispy::Object* getHeldObject() override;
    // The first object of the entry whose first object has that name ("name" of the object).
    [[nodiscard]] ispy::Object* findItem(const std::string& name) override;
    // The entry that the object now represents becomes the held one and its picture is
    // attached again (after a use, the next object of the same kind stays on the cursor).
    void setHeldObject(ispy::Object* object) override;
    [[nodiscard]] bool hasItem(const std::string& name) override { return findItem(name) != nullptr; }

    // --- the inventory's own operations -----------------------------------------------------------
    // The "takeInvItem=" command: the held item is dropped, then every entry whose first
    // object has that name is taken onto the cursor in turn (the last one stays held).
    void takeItem(const std::string& objectName);
    // Every entry goes (a held one stops being held without refusing its use) and the grid
    // scrolls back to its start: the pet laboratory empties its inventories before it
    // collects the pet items again.
    void clearItems();
    // The first object of the first entry whose first object has that task name, or null.
    [[nodiscard]] ispy::Object* findObjectByTaskName(const std::string& taskName);
    // The last layout in file order whose minimum count the entry count reaches becomes the
    // current one (the current one stays when none does), and its values are applied.
    void chooseLayout();
    // Told which object the cursor holds; not owned.
    void setSceneInterface(ispy::Interface* sceneInterface) { mSceneInterface = sceneInterface; }
    [[nodiscard]] ispy::Interface* getSceneInterface() const { return mSceneInterface; }

    // --- the widget ---------------------------------------------------------------------------
    // The scroll buttons and the tab button become children, then the container's behaviour;
    // the reverse on removal.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // The left button is disabled exactly at the start of the list, the right one exactly at
    // its end.
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    using Widget::MouseUp;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    // The held item let go at (x, y) of this widget: when the scene interface's board lies there
    // and the object under the point takes the item, the board gets a click there with it.
    void dropOnScene(int x, int y);
    void MouseEnter() override;
    void MouseLeave() override;
    // Only while this page is the selected tab; then anywhere without a "back" image, else on
    // its fully opaque pixels.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;
    // 301 scrolls left, 302 right; the tooltip hides.
    void ButtonPress(int id) override;
    // Kept, and given to the tab button.
    void setTooltipHolder(tb::C2ToolTipHolder* holder) override;

    // --- state, for the interface and tests ------------------------------------------------------
    [[nodiscard]] const std::vector<std::unique_ptr<Entry>>& entries() const { return mEntries; }
    [[nodiscard]] const std::vector<Layout>& layouts() const { return mLayouts; }
    [[nodiscard]] int currentLayout() const { return mCurrentLayout; }
    [[nodiscard]] Entry* heldEntry() const { return mHeldEntry; }
    [[nodiscard]] Entry* hoveredEntry() const { return mHoveredEntry; }
    [[nodiscard]] int firstVisible() const { return mFirstVisible; }
    [[nodiscard]] int visibleEnd() const { return mVisibleEnd; }
    [[nodiscard]] int rows() const { return mRows; }
    [[nodiscard]] int columns() const { return mColumns; }
    [[nodiscard]] int gridWidth() const { return mGridWidth; }
    [[nodiscard]] int gridHeight() const { return mGridHeight; }
    [[nodiscard]] TbButton* scrollLeftButton() const { return mScrollLeft.get(); }
    [[nodiscard]] TbButton* scrollRightButton() const { return mScrollRight.get(); }
    [[nodiscard]] bool blinksWhenItemAdded() const { return mBlinkWhenItemAdded; }
    // Whether the current layout has cells at all: columns and rows above 0 and a cell size
    // plus gap above 0 both ways.
    [[nodiscard]] bool hasCells() const;
    // The top-left of the cell at visible position k, in widget coordinates.
    [[nodiscard]] Kit::Point cellOrigin(int k) const;

private:
    static Layout readLayout(const XmlNode& node);
    [[nodiscard]] bool isSelectedTab() const;
    [[nodiscard]] bool contains(const Entry* entry) const;
    // Rows × columns, never negative.
    [[nodiscard]] int capacity() const;
    // The held entry's first object runs "Use"; its picture goes to the cursor, the scene
    // interface hears it is held, and the cursor hides for an object that asks so.
    void useHeldEntry();
    // Nothing is held: the picture leaves the cursor, the scene interface hears it, the lock
    // is released.
    void clearHeldPicture();
    // The held entry's picture stays but is not shown; the cursor is reset and unlocked.
    void hideHeldPicture();
    // The held entry's picture is shown again (when it may be used from here) and the cursor
    // hides for an object that asks so.
    void showHeldPicture();
    // Deletes the entry at that index. A held entry stops being held first without refusing
    // its use (its objects are gone); a hovered one stops being hovered.
    void deleteEntry(std::size_t index);
    // After entries went: the visible range is clamped and the layout chosen again.
    void entriesRemoved();
    void showEntryTooltip(int index);
    void hideEntryTooltip();
    [[nodiscard]] CursorWidget* heldItemCursor() const;
    void releaseCursorLock() const;
    void resetCursor() const;

    ispy::Interface* mSceneInterface = nullptr;
    std::vector<Layout> mLayouts;
    int mCurrentLayout = 0;
    Entry* mHeldEntry = nullptr;
    // The held entry was taken by the press still down: let go over the scene, it is dropped
    // there (see MouseUp).
    bool mTakenByPress = false;
    Entry* mHoveredEntry = nullptr;
    int mSpaceX = 0;
    int mSpaceY = 0;
    int mCellWidth = 0;
    int mCellHeight = 0;
    int mGridX = 0;
    int mGridY = 0;
    int mGridWidth = 0;
    int mGridHeight = 0;
    int mRows = 4;
    int mColumns = 1;
    std::vector<std::unique_ptr<Entry>> mEntries;
    std::unique_ptr<TbButton> mScrollLeft;
    std::unique_ptr<TbButton> mScrollRight;
    int mFirstVisible = 0;
    int mVisibleEnd = 0;
    bool mBlinkWhenItemAdded = true;
    boost::intrusive_ptr<Kit::Image> mCellBackground;
};
