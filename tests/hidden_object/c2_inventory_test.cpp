// The inventory page on a headless game application with its cursor set: layouts and their
// choice, grouping by task name, the visible range and scrolling, icon rectangles, taking and
// putting back entries with their "Use" and "RefuseUsing" actions, the click-through of the
// page's transparent pixels, entries deleted while held or hovered, layouts without cells,
// and the page working with the real scene interface on the test host.

#include "tests/hidden_object/test_host.h"

#include "boards/app_cursor_service.h"
#include "boards/cursor_widget.h"
#include "boards/tabs.h"
#include "boards/tb_button.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "scene/action.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using hidden_object_test::TestHostBoard;

// Appends "<what> <object>" to a shared log when run.
class RecordingAction : public ispy::Action {
public:
    RecordingAction(std::vector<std::string>& log, std::string what) : mLog(log), mWhat(std::move(what)) {}
    void execute() override { mLog.push_back(mWhat + " " + mOwner->getName()); }

private:
    std::vector<std::string>& mLog;
    std::string mWhat;
};

// Two layouts (0 and 6 entries), a page whose back picture has a transparent top strip, a
// header and the two scroll buttons.
const char* const kTwoLayouts = R"(<Inventory x="700" y="200">
  <Decor layer="back" path="inv_back.png" x="0" y="0"/>
  <Button x="0" y="0"><Images normal="inv_tab" down="inv_tab"/></Button>
  <Layouts>
    <Layout itemsMinCount="0" rows="2" cols="2" x="10" y="40" w="50" h="50" space="4" spaceY="6" bkg="inv_cell"/>
    <Layout itemsMinCount="6" rows="3" cols="3" x="5" y="40" w="40" h="40"/>
  </Layouts>
  <ScrollLeft x="10" y="260"/>
  <ScrollRight x="200" y="260"/>
</Inventory>)";

class C2InventoryTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        mWiring.createCursors = [](BaseApp& app) { return Cursors::createAppCursorService(app); };
        BoardTest::SetUp();
        mCursor = Cursors::getAppCursorWidget(*mApp);
        ASSERT_NE(mCursor, nullptr);
        // A 100 × 120 page, transparent in its top 20 rows.
        std::vector<std::uint32_t> back(100 * 120, 0xFF806040u);
        std::fill(back.begin(), back.begin() + 100 * 20, 0x00000000u);
        interface_test::writePng("inv_back.png", 100, 120, back);
        interface_test::writePng("inv_tab.png", 30, 20, std::vector<std::uint32_t>(30 * 20, 0xFF204060u));
        interface_test::writePng("inv_cell.png", 50, 50, std::vector<std::uint32_t>(50 * 50, 0xFF102030u));
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
    }
    void TearDown() override {
        mInventory.reset();
        mLevel.reset();
        BoardTest::TearDown();
    }

    C2Inventory& load(const std::string& xml) {
        mInventory = std::make_unique<C2Inventory>();
        mInventory->loadFromXml(element(xml, "Inventory"));
        return *mInventory;
    }
    // An object of the task with inventory data and a w × h inventory picture.
    ispy::Object* item(const std::string& name, const std::string& task, bool singleSlot = false, int w = 40,
                       int h = 40) {
        auto object = std::make_unique<ispy::Object>(mLevel.get());
        object->setName(name);
        object->taskName = task;
        object->inventory = std::make_unique<ispy::Object::InventoryData>();
        object->inventory->image = interface_test::makeImage(w, h, 0xFF00FF00u);
        object->inventory->cursorImage = interface_test::makeImage(w, h, 0xFFFF0000u);
        object->inventory->singleSlot = singleSlot;
        return mLevel->addObject(std::move(object));
    }
    // The object logs its "Use" and "RefuseUsing" runs.
    void recordUse(ispy::Object* object) {
        auto use = std::make_unique<RecordingAction>(log, "use");
        use->mOwner = object;
        object->UseActions.add(std::move(use));
        auto refuse = std::make_unique<RecordingAction>(log, "refuse");
        refuse->mOwner = object;
        object->RefuseUseActions.add(std::move(refuse));
    }
    // Adds n entries of their own task each.
    void addEntries(C2Inventory& inventory, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "item" + std::to_string(inventory.entries().size());
            inventory.addObject(item(name, name));
        }
    }
    // A press on the cell of the entry at visible position k (widget coordinates).
    void clickCell(C2Inventory& inventory, int k) {
        const Kit::Point cell = inventory.cellOrigin(k);
        inventory.MouseMove(cell.mX + 1, cell.mY + 1);
        inventory.MouseDown(cell.mX + 1, cell.mY + 1, 0, 1);
    }

    std::unique_ptr<ispy::Level> mLevel;
    std::unique_ptr<C2Inventory> mInventory;
    CursorWidgetNew* mCursor = nullptr;
    std::vector<std::string> log;
};

// --- layouts ----------------------------------------------------------------------------------------

TEST_F(C2InventoryTest, LayoutIsTheLastWhoseMinimumCountIsReachedAndItsValuesApply) {
    C2Inventory& inventory = load(kTwoLayouts);
    ASSERT_EQ(inventory.layouts().size(), 2u);
    const C2Inventory::Layout& first = inventory.layouts()[0];
    // "space" sets both gaps; "spaceY" overrides it.
    EXPECT_EQ(first.spaceX, 4);
    EXPECT_EQ(first.spaceY, 6);
    EXPECT_NE(first.background.get(), nullptr);
    EXPECT_EQ(inventory.layouts()[1].spaceX, 0);
    EXPECT_EQ(inventory.currentLayout(), 0);
    // Width without the gaps; height with the gaps between rows.
    EXPECT_EQ(inventory.gridWidth(), 100);
    EXPECT_EQ(inventory.gridHeight(), 2 * 50 + 6);
    EXPECT_EQ(inventory.cellOrigin(3), Kit::Point(10 + 54, 40 + 56));

    addEntries(inventory, 5);
    EXPECT_EQ(inventory.currentLayout(), 0);
    addEntries(inventory, 1);
    EXPECT_EQ(inventory.currentLayout(), 1);
    EXPECT_EQ(inventory.rows(), 3);
    EXPECT_EQ(inventory.gridWidth(), 120);
    EXPECT_EQ(inventory.gridHeight(), 120);
    // Back to five entries: the first layout again.
    inventory.removeObject(inventory.entries().back()->objects.front());
    EXPECT_EQ(inventory.currentLayout(), 0);
    EXPECT_TRUE(inventory.blinksWhenItemAdded());
    ASSERT_NE(inventory.scrollLeftButton(), nullptr);
    EXPECT_EQ(inventory.scrollLeftButton()->mId, C2Inventory::kScrollLeftId);
    EXPECT_EQ(inventory.scrollRightButton()->mId, C2Inventory::kScrollRightId);
}

TEST_F(C2InventoryTest, LayoutWithoutRowsHasNoHeightAndNothingIsHovered) {
    C2Inventory& inventory = load(R"(<Inventory w="300" h="300" blinkWhenItemAdded="0">
        <Items cols="3" w="50" h="50"/></Inventory>)");
    EXPECT_FALSE(inventory.blinksWhenItemAdded());
    // The built-in 4 rows are replaced by the layout's missing (0) ones.
    EXPECT_EQ(inventory.rows(), 0);
    EXPECT_EQ(inventory.gridHeight(), 0);
    addEntries(inventory, 2);
    inventory.MouseMove(1, 0);
    EXPECT_EQ(inventory.hoveredEntry(), nullptr);
}

// Layouts from outside data that would divide by zero: no cells, nothing hovered or drawn.
TEST_F(C2InventoryTest, LayoutsWithoutCellsNeitherHoverNorDraw) {
    struct Case {
        const char* name;
        const char* items;
        int rows;
    };
    const Case cases[] = {
        {"no columns", R"(<Items rows="2" cols="0" w="50" h="50"/>)", 2},
        {"negative columns", R"(<Items rows="2" cols="-3" w="50" h="50"/>)", 2},
        {"cell width plus gap zero", R"(<Items rows="2" cols="2" w="10" h="50" spaceX="-10"/>)", 2},
        {"cell height plus gap negative", R"(<Items rows="2" cols="2" w="50" h="5" spaceY="-9"/>)", 2},
        {"negative rows read as none", R"(<Items rows="-4" cols="2" w="50" h="50"/>)", 0},
        {"neither Items nor Layouts", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C2Inventory& inventory =
            load(std::string(R"(<Inventory w="200" h="200">)") + c.items + "</Inventory>");
        EXPECT_EQ(inventory.rows(), c.rows);
        EXPECT_FALSE(inventory.hasCells());
        addEntries(inventory, 3);
        for (int y = -5; y < 200; y += 7)
            for (int x = -5; x < 200; x += 7) {
                inventory.MouseMove(x, y);
                EXPECT_EQ(inventory.hoveredEntry(), nullptr);
            }
        auto canvas = interface_test::makeImage(200, 200, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        inventory.Draw(&g);
        EXPECT_EQ(interface_test::pixelAt(*canvas, 25, 25), 0xFF000000u);
        inventory.ButtonPress(C2Inventory::kScrollRightId);
        inventory.ButtonPress(C2Inventory::kScrollLeftId);
        EXPECT_GE(inventory.firstVisible(), 0);
    }
}

// --- entries --------------------------------------------------------------------------------------

TEST_F(C2InventoryTest, ObjectsOfOneTaskShareAnEntryUnlessSingleSlot) {
    C2Inventory& inventory = load(kTwoLayouts);
    ispy::Object* coins[] = {item("coin1", "gold_coin"), item("coin2", "gold_coin"),
                             item("coin3", "gold_coin")};
    for (ispy::Object* coin : coins)
        inventory.addObject(coin);
    ASSERT_EQ(inventory.entries().size(), 1u);
    EXPECT_EQ(inventory.entries()[0]->objects.size(), 3u);
    // Without a tooltip: the level text of the task name ("gold coin" in data/), first letter
    // upper-cased. An authored tooltip ("cabinet key") is shown as written.
    EXPECT_EQ(inventory.entries()[0]->text, "Gold coin");
    ispy::Object* key = item("key1", "key", true);
    key->inventory->tooltip = "key";
    inventory.addObject(key);
    EXPECT_EQ(inventory.entries().back()->text, "cabinet key");
    EXPECT_EQ(inventory.removeObject(key), nullptr);
    EXPECT_EQ(inventory.findObjectByTaskName("gold_coin"), coins[0]);
    EXPECT_EQ(inventory.findItem("coin1"), coins[0]);
    EXPECT_EQ(inventory.findItem("coin2"), nullptr);

    for (int i = 0; i < 3; ++i)
        inventory.addObject(item("gem" + std::to_string(i), "gem", true));
    EXPECT_EQ(inventory.entries().size(), 4u);
    EXPECT_EQ(inventory.entries()[3]->objects.size(), 1u);

    // Removing answers the entry's next object; the last one takes the entry away.
    EXPECT_EQ(inventory.removeObject(coins[0]), coins[1]);
    EXPECT_EQ(inventory.removeObject(coins[1]), coins[2]);
    EXPECT_EQ(inventory.removeObject(coins[2]), nullptr);
    EXPECT_EQ(inventory.entries().size(), 3u);
    EXPECT_EQ(inventory.findObjectByTaskName("gold_coin"), nullptr);
}

TEST_F(C2InventoryTest, IconRectangleKeepsProportionsInsideEightyPercentOfTheCell) {
    struct Case {
        int w, h;
        int x, y, iw, ih;
    };
    // A 50 × 50 cell: the limit is 40 × 40.
    const Case cases[] = {
        {100, 40, 5, 17, 40, 16}, // width first: 40 × 16
        {20, 90, 21, 5, 8, 40},   // height only
        {30, 20, 10, 15, 30, 20}, // small icons keep their size
        {200, 200, 5, 5, 40, 40}, // both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        C2Inventory& inventory = load(R"(<Inventory><Items rows="1" cols="2" w="50" h="50"/></Inventory>)");
        inventory.addObject(item("thing", "thing", false, c.w, c.h));
        const C2Inventory::Entry& entry = *inventory.entries()[0];
        EXPECT_EQ(entry.iconX, c.x);
        EXPECT_EQ(entry.iconY, c.y);
        EXPECT_EQ(entry.iconWidth, c.iw);
        EXPECT_EQ(entry.iconHeight, c.ih);
    }
}

TEST_F(C2InventoryTest, OneRowOfFourShowsTheNewestAndScrollsByColumnsOrOne) {
    C2Inventory& inventory = load(R"(<Inventory><Items rows="1" cols="4" w="50" h="50"/></Inventory>)");
    addEntries(inventory, 6);
    EXPECT_EQ(inventory.firstVisible(), 2);
    EXPECT_EQ(inventory.visibleEnd(), 6);
    inventory.UpdateF(1.0f);
    EXPECT_FALSE(inventory.scrollLeftButton()->mDisabled);
    EXPECT_TRUE(inventory.scrollRightButton()->mDisabled);

    // At the end of the list scrolling right does nothing.
    inventory.ButtonPress(C2Inventory::kScrollRightId);
    EXPECT_EQ(inventory.firstVisible(), 2);
    EXPECT_EQ(inventory.visibleEnd(), 6);

    // 2 is less than 4 columns: one step; the end follows.
    inventory.ButtonPress(C2Inventory::kScrollLeftId);
    EXPECT_EQ(inventory.firstVisible(), 1);
    EXPECT_EQ(inventory.visibleEnd(), 5);
    inventory.ButtonPress(C2Inventory::kScrollLeftId);
    EXPECT_EQ(inventory.firstVisible(), 0);
    EXPECT_EQ(inventory.visibleEnd(), 4);
    inventory.UpdateF(1.0f);
    EXPECT_TRUE(inventory.scrollLeftButton()->mDisabled);
    EXPECT_FALSE(inventory.scrollRightButton()->mDisabled);

    inventory.ButtonPress(C2Inventory::kScrollRightId);
    EXPECT_EQ(inventory.firstVisible(), 4);
    EXPECT_EQ(inventory.visibleEnd(), 6);
    // The hovered cell counts from the first visible entry.
    inventory.MouseMove(60, 10);
    EXPECT_EQ(inventory.hoveredEntry(), inventory.entries()[5].get());
    inventory.MouseMove(110, 10);
    EXPECT_EQ(inventory.hoveredEntry(), nullptr);
}

// --- held entries ---------------------------------------------------------------------------------

TEST_F(C2InventoryTest, ClickingTakesAnEntryAnotherRefusesFirstAndClickingTheHeldPutsItBack) {
    C2Inventory& inventory = load(kTwoLayouts);
    ispy::Object* key = item("key", "key");
    ispy::Object* rope = item("rope", "rope");
    recordUse(key);
    recordUse(rope);
    inventory.addObject(key);
    inventory.addObject(rope);

    clickCell(inventory, 0);
    EXPECT_EQ(inventory.getHeldObject(), key);
    EXPECT_EQ(log, (std::vector<std::string>{"use key"}));
    EXPECT_EQ(mCursor->mHeldImage.get(), key->inventory->cursorImage.get());
    EXPECT_TRUE(mCursor->mItemShown);

    log.clear();
    clickCell(inventory, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"refuse key", "use rope"}));
    EXPECT_EQ(inventory.getHeldObject(), rope);
    EXPECT_EQ(mCursor->mHeldImage.get(), rope->inventory->cursorImage.get());

    log.clear();
    clickCell(inventory, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"refuse rope"}));
    EXPECT_EQ(inventory.heldEntry(), nullptr);
    EXPECT_EQ(mCursor->mHeldImage.get(), nullptr);

    // A click on no entry while holding one refuses and puts it back.
    clickCell(inventory, 0);
    log.clear();
    inventory.MouseMove(0, 0);
    inventory.MouseDown(0, 0, 0, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"refuse key"}));
    EXPECT_EQ(inventory.heldEntry(), nullptr);
}

TEST_F(C2InventoryTest, TakeItemHoldsTheNamedEntryAndHideCursorOnUseLocksTheCursor) {
    C2Inventory& inventory = load(kTwoLayouts);
    ispy::Object* lamp = item("lamp", "lamp");
    lamp->hideCursorOnUse = true;
    ispy::Object* note = item("note", "note");
    note->mUsesInventory = false;
    recordUse(lamp);
    inventory.addObject(lamp);
    inventory.addObject(note);

    inventory.takeItem("lamp");
    EXPECT_EQ(inventory.getHeldObject(), lamp);
    EXPECT_EQ(log, (std::vector<std::string>{"use lamp"}));
    EXPECT_TRUE(mApp->cursors->isLocked());

    // Dropping refuses the use and releases the lock.
    inventory.dropHeldItem();
    EXPECT_EQ(log.back(), "refuse lamp");
    EXPECT_EQ(inventory.heldEntry(), nullptr);
    EXPECT_FALSE(mApp->cursors->isLocked());

    // An object that may not be used from the inventory is held without its picture.
    inventory.takeItem("note");
    EXPECT_EQ(inventory.getHeldObject(), note);
    EXPECT_EQ(mCursor->mHeldImage.get(), nullptr);
    inventory.takeItem("nothing");
    EXPECT_EQ(inventory.heldEntry(), nullptr);
}

TEST_F(C2InventoryTest, TransparentBackPixelLetsTheClickThroughAndOnlyTheSelectedTabTakesClicks) {
    C2Inventory& inventory = load(kTwoLayouts);
    // Not a tab of a control yet: nothing belongs to it.
    EXPECT_FALSE(inventory.IsPointVisible(50, 50));
    TabControl control;
    control.addTab(inventory.button());
    control.selectTab(inventory.button());
    EXPECT_TRUE(inventory.IsPointVisible(50, 50));
    EXPECT_FALSE(inventory.IsPointVisible(50, 10));
    EXPECT_FALSE(inventory.IsPointVisible(150, 50));
    control.removeTab(inventory.button());
}

// Entries deleted while held or hovered (a used item's last object, or a purge) leave nothing
// pointing at them, and nothing refuses their use afterwards.
TEST_F(C2InventoryTest, DeletingTheHeldOrHoveredEntryClearsItWithoutRefusing) {
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "purge" : "remove");
        mLevel = std::make_unique<ispy::Level>();
        log.clear();
        C2Inventory& inventory = load(kTwoLayouts);
        ispy::Object* key = item("key", "key");
        recordUse(key);
        inventory.addObject(key);
        inventory.addObject(item("rope", "rope"));
        clickCell(inventory, 0);
        ASSERT_EQ(inventory.getHeldObject(), key);
        ASSERT_EQ(inventory.hoveredEntry(), inventory.heldEntry());
        ASSERT_NE(mCursor->mHeldImage.get(), nullptr);
        log.clear();

        if (purge) {
            // Without a scene interface no task list answers: a purge keeps everything.
            key->inventory->Tasks = {"open_door"};
            inventory.purgeObjects();
            ASSERT_EQ(inventory.entries().size(), 2u);
            TestHostBoard board(mApp.get(), nullptr);
            auto level = std::make_unique<ispy::Level>();
            board.setLevel(std::move(level), XmlDocument(), XmlDocument());
            inventory.setSceneInterface(&board.sceneInterface());
            board.sceneInterface().setHeldItem(key);
            inventory.purgeObjects();
            EXPECT_EQ(board.sceneInterface().getHeldItem(), nullptr);
            inventory.setSceneInterface(nullptr);
        } else {
            EXPECT_EQ(inventory.removeObject(key), nullptr);
        }
        EXPECT_EQ(inventory.entries().size(), 1u);
        EXPECT_EQ(inventory.heldEntry(), nullptr);
        EXPECT_EQ(inventory.hoveredEntry(), nullptr);
        EXPECT_EQ(mCursor->mHeldImage.get(), nullptr);
        inventory.dropHeldItem();
        auto canvas = interface_test::makeImage(300, 300, 0);
        Kit::Graphics g(canvas.get());
        inventory.Draw(&g);
        EXPECT_TRUE(log.empty());
    }
}

// --- with the scene interface ---------------------------------------------------------------------

TEST_F(C2InventoryTest, PickedUpObjectsFlyInAreHeldUsedAndTheNextOfTheirKindIsHeld) {
    auto addLayered = [&](const std::string& name, float x, float y, const std::string& body) {
        auto layer = std::make_unique<ispy::Layer>();
        layer->mName = name;
        layer->Graphic.reset(new graphic::SharedImageGraphic(interface_test::makeImage(40, 40, 0xFF808080u)));
        layer->Graphic->setCenter(x, y);
        mLevel->addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>(mLevel.get());
        object->load(mLevel.get(), element("<Object name=\"" + name + "\">" + body + "</Object>", "Object"));
        return mLevel->addObject(std::move(object));
    };
    addLayered("lock", 200, 200, R"(<Apply object="key1"><Action name="changeflag" set="open"/></Apply>)");
    addLayered("chest", 700, 200,
               R"(<Apply object="key2"><Action name="changeflag" set="chest_open"/></Apply>)");
    ispy::Object* first = addLayered("key1", 400, 300, R"(<Inventory group="key"/>)");
    ispy::Object* second = addLayered("key2", 500, 300, R"(<Inventory group="key"/>)");
    recordUse(second);
    writeFile(
        "interface/ispy_particles.xml",
        R"(<found particle="ps/none.ps" autostop="1"/><wrong_click particle="ps/none.ps" autostop="0.5"/>)");

    auto owned = std::make_unique<TestHostBoard>(mApp.get(), nullptr);
    TestHostBoard* host = owned.get();
    host->Resize(0, 0, 1024, 768);
    host->setLevel(std::move(mLevel), XmlDocument(), XmlDocument());
    mApp->setCurrentWidget(std::move(owned));
    ispy::Interface& scene = host->sceneInterface();

    C2Inventory& inventory = load(kTwoLayouts);
    scene.setInventory(&inventory);
    inventory.setSceneInterface(&scene);
    // The header's centre on the screen.
    const Kit::Point target = inventory.getFlyTarget(first);
    EXPECT_EQ(target, Kit::Point(700 + 15, 200 + 10));

    for (const Kit::Point at : {Kit::Point(400, 300), Kit::Point(500, 300)}) {
        host->MouseMove(at.mX, at.mY);
        host->MouseDown(at.mX, at.mY, 1);
        host->MouseUp(at.mX, at.mY, 1);
    }
    for (int t = 0; t < 2500; t += 50) {
        kit_test::AdvanceClock(50);
        host->UpdateF(5.0f);
    }
    ASSERT_TRUE(scene.getFoundFlights().empty());
    for (ispy::Object* key : {first, second}) {
        const Vec2f centre = key->currentLayer()->getGraphic()->getAbsoluteCenter();
        EXPECT_NEAR(centre.x, target.mX, 0.01f);
        EXPECT_NEAR(centre.y, target.mY, 0.01f);
    }
    ASSERT_EQ(inventory.entries().size(), 1u);
    EXPECT_EQ(inventory.entries()[0]->objects.size(), 2u);

    // Taken from the inventory: the scene holds it and shows the holding cursor.
    clickCell(inventory, 0);
    EXPECT_EQ(scene.getHeldItem(), first);
    host->MouseMove(300, 300);
    EXPECT_EQ(mApp->mCursors.back(), ispy::Interface::kCursorHolding);

    // Used on the lock: gone from the inventory, the second key held in its place.
    host->MouseMove(200, 200);
    host->MouseDown(200, 200, 1);
    host->MouseUp(200, 200, 1);
    EXPECT_TRUE(host->getLevel()->getFlags().hasFlag("open"));
    EXPECT_EQ(scene.getHeldItem(), second);
    EXPECT_EQ(inventory.getHeldObject(), second);
    ASSERT_EQ(inventory.entries().size(), 1u);
    EXPECT_EQ(inventory.entries()[0]->objects, std::vector<ispy::Object*>{second});
    // The entry's picture (its first object's) hangs at the mouse again.
    EXPECT_EQ(mCursor->mHeldImage.get(), inventory.entries()[0]->cursorPicture.get());
    EXPECT_NE(mCursor->mHeldImage.get(), nullptr);

    // Released with a right click: the scene holds nothing and the inventory neither.
    log.clear();
    host->MouseDown(600, 400, -1);
    EXPECT_EQ(scene.getHeldItem(), nullptr);
    EXPECT_EQ(inventory.heldEntry(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"refuse key2"}));

    // The last key used up: its entry goes while held, and the release that follows the use
    // refuses nothing through it.
    clickCell(inventory, 0);
    ASSERT_EQ(scene.getHeldItem(), second);
    log.clear();
    host->MouseMove(700, 200);
    host->MouseDown(700, 200, 1);
    host->MouseUp(700, 200, 1);
    EXPECT_TRUE(host->getLevel()->getFlags().hasFlag("chest_open"));
    EXPECT_TRUE(inventory.entries().empty());
    EXPECT_EQ(inventory.heldEntry(), nullptr);
    EXPECT_EQ(scene.getHeldItem(), nullptr);
    EXPECT_EQ(mCursor->mHeldImage.get(), nullptr);
    EXPECT_TRUE(log.empty());
    scene.setInventory(nullptr);
    mInventory.reset();
}

} // namespace

namespace {

// The sample interface file's page: two layouts, the scroll buttons with their pictures, and
// a grid of slots with icons drawn on the page. QUENDAL_INVENTORY_PICTURE names a PNG to write
// the drawing into, for a person to look at.
TEST_F(C2InventoryTest, SampleInterfaceFilesPageDrawsItsSlotsAndIcons) {
    XmlDocument document("interface/tb_ispy/ispy.xml");
    ASSERT_TRUE(document.child("Inventory").isValid());
    mInventory = std::make_unique<C2Inventory>();
    C2Inventory& inventory = *mInventory;
    inventory.loadFromXml(document.child("Inventory"));
    ASSERT_EQ(inventory.layouts().size(), 2u);
    EXPECT_EQ(inventory.layouts()[1].itemsMinCount, 7);
    for (const C2Inventory::Layout& layout : inventory.layouts())
        EXPECT_NE(layout.background.get(), nullptr);
    ASSERT_NE(inventory.button(), nullptr);
    EXPECT_EQ(inventory.mWidth, 240);
    EXPECT_EQ(inventory.scrollLeftButton()->mWidth, 36);

    const std::uint32_t colours[] = {0xFFC04040u, 0xFF40A040u, 0xFF4060C0u, 0xFFC0A030u, 0xFF8040A0u};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "thing" + std::to_string(i);
        ispy::Object* object = item(name, name, false, 60 + 10 * i, 50);
        object->inventory->image = interface_test::makeImage(60 + 10 * i, 50, colours[i]);
        inventory.addObject(object);
    }
    inventory.MouseMove(inventory.cellOrigin(1).mX + 5, inventory.cellOrigin(1).mY + 5);
    inventory.UpdateF(1.0f);

    auto canvas = interface_test::makeImage(240, 300, 0xFF202020u);
    Kit::Graphics g(canvas.get());
    inventory.Draw(&g);
    g.Translate(inventory.scrollLeftButton()->mX, inventory.scrollLeftButton()->mY);
    inventory.scrollLeftButton()->Draw(&g);
    if (const char* path = std::getenv("QUENDAL_INVENTORY_PICTURE"); path != nullptr) {
        ImageLib::Image out(240, 300);
        out.mBits.assign(canvas->GetBits(), canvas->GetBits() + 240 * 300);
        ASSERT_TRUE(ImageLib::WritePNGImage(path, out));
    }
    // The first icon sits in the middle of the first slot, in its own colour (the interface
    // tint of white darkens it by a step or two).
    const C2Inventory::Entry& first = *inventory.entries()[0];
    const Kit::Point cell = inventory.cellOrigin(0);
    const std::uint32_t drawn = interface_test::pixelAt(*canvas, cell.mX + first.iconX + first.iconWidth / 2,
                                                        cell.mY + first.iconY + first.iconHeight / 2);
    for (const int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((drawn >> shift) & 0xFF), static_cast<int>((colours[0] >> shift) & 0xFF),
                    3);
    // The page's transparent strip above the sheet stays as it was.
    EXPECT_EQ(interface_test::pixelAt(*canvas, 200, 10), 0xFF202020u);
}

} // namespace
