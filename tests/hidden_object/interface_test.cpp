// The scene interface on the test host, with injected input and the stepped clock: wrong-click
// runs and their mark, the click road (cooling down, drag conditions, held items, finds),
// layers with their own mouse handling, dragging and the drop tests and effects, sublocations,
// the cursor, the modal-handler slot and what the interface does without a task list or an
// inventory.

#include "tests/hidden_object/test_host.h"

#include "boards/small_hint_shower.h"
#include "hidden_object/interface.h"
#include "hidden_object/inventory.h"
#include "hidden_object/sublocation_handler.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using hidden_object_test::TestHostBoard;
using Interface = ispy::Interface;

// A layer that handles the mouse itself and records what it was told.
class PointerLayer : public ispy::Layer {
public:
    // Saying yes here is what brings the pointer to this layer at all. The press and release below
    // also return true, which keeps them from going on to an object lying under the layer.
    [[nodiscard]] bool wantsMouse() override { return true; }
    void mouseEnter() override { calls.push_back("enter"); }
    void mouseLeave() override { calls.push_back("leave"); }
    void mouseMove(int x, int y) override { calls.push_back("move"); }
    [[nodiscard]] bool mouseDown(int x, int y, int clicks) override {
        calls.push_back("down");
        return true;
    }
    [[nodiscard]] bool mouseUp(int x, int y, int clicks) override {
        calls.push_back("up");
        return true;
    }
    // Sets its own cursor.
    bool afterMouseButton() override {
        // The pointer test looks for 7 as the last cursor set, which shows that the layer's own
        // choice stands over the interface's. The null check lets the layer work without an
        // application.
        if (Kit::gAppBase != nullptr) Kit::gAppBase->SetCursor(7);
        return true;
    }
    std::vector<std::string> calls;
};

// An inventory with a list of items and a held one; removing an item gives the next one of
// the list with the same task name.
class TestInventory : public ispy::Inventory {
public:
    // Besides keeping its list, the inventory logs each change as a verb and an object name. Tests
    // compare the log as a whole, so an extra call or another order fails them; queries such as
    // hasItem leave no entry.
    void addObject(ispy::Object* object) override {
        items.push_back(object);
        calls.push_back("add " + object->getName());
    }
    // The return value tells the caller what to hold next. With key1 and key2 both of task "key",
    // removing key1 gives back key2; removing key2 after that gives null, and nothing is left to
    // hold.
    ispy::Object* removeObject(ispy::Object* object) override {
        calls.push_back("remove " + object->getName());
        // The object must leave the list before the search below, or the search would find the
        // object itself, since it has its own task name. An object that isn't in the list changes
        // nothing here.
        items.erase(std::remove(items.begin(), items.end(), object), items.end());
        for (ispy::Object* item : items)
            if (item->taskName == object->taskName) return item;
        return nullptr;
    }
    void dropHeldItem() override {
        calls.push_back("drop");
        held = nullptr;
    }
    // A fixed point, whatever the object. The flight tests expect a plain item's layer to end with
    // its centre at (900, 40), so this value and their tables must change together.
    [[nodiscard]] Kit::Point getFlyTarget(ispy::Object* object) override { return {900, 40}; }
    void purgeObjects() override { calls.push_back("refresh"); }
    [[nodiscard]] ispy::Object* getHeldObject() override { return held; }
    // The object must not be null, as its name goes into the log. Letting go of an item has its
    // own road, dropHeldItem, which clears the pointer and logs "drop".
    void setHeldObject(ispy::Object* object) override {
        held = object;
        calls.push_back("held " + object->getName());
    }
    // Compares object names, not task names: with key2 in the list, "key2" is found and the shared
    // task name "key" is not.
    [[nodiscard]] bool hasItem(const std::string& name) override {
        return std::any_of(items.begin(), items.end(),
                           [&](ispy::Object* item) { return item->getName() == name; });
    }

    // Plain pointers, not owned: the level owns the objects, so the list is good just as long as
    // the level lives. Tests may fill it directly, which leaves no "add" entries in the log.
    std::vector<ispy::Object*> items;
    ispy::Object* held = nullptr;
    std::vector<std::string> calls;
};

// Takes everything while set.
class TestModalHandler : public ispy::ModalInputHandler {
public:
    // Each method logs one word, so the modal test can read from a single list which calls reached
    // the handler and in what order. The graphics pointers are not used, which is why that test
    // may pass null for them.
    void mouseMove(int x, int y) override { calls.push_back("move"); }
    bool mouseDown(int x, int y, int clickCount) override {
        calls.push_back("down");
        return true;
    }
    bool mouseUp(int x, int y, int clickCount) override {
        calls.push_back("up");
        return true;
    }
    void mouseDrag(int x, int y) override { calls.push_back("drag"); }
    void update(float seconds) override { calls.push_back("update"); }
    void draw(Kit::Graphics* g) override { calls.push_back("draw"); }
    void drawHud(Kit::Graphics* g) override { calls.push_back("hud"); }
    void drawTop(Kit::Graphics* g) override { calls.push_back("top"); }
    void updateCursor() override { calls.push_back("cursor"); }
    std::vector<std::string> calls;
};

// Logs each show or hide as the top sublocation's name, the changed one's name and 1 or 0. Hiding
// "cellar" under "attic" gives "attic cellar 0"; a dash stands for the top when no sublocation is
// left open.
class RecordingInterfaceHandler : public ispy::SublocationHandler {
public:
    void shown(ispy::SubLocationBase* top, ispy::SubLocationBase* sublocation, bool show) override {
        calls.push_back((top != nullptr ? top->getName() : std::string("-")) + " " + sublocation->getName() +
                        (show ? " 1" : " 0"));
    }
    // These two must exist but stay silent, so the log holds nothing but the show and hide
    // entries.
    void opened(ispy::SubLocationBase*) override {}
    void closed(ispy::SubLocationBase*) override {}
    std::vector<std::string> calls;
};

// The fixture for the interface tests. A test fills mLevel with layers and objects, then calls
// start(), which moves the level into a host board. From then on mLevel is null and the test goes
// through host, ui() and level(); addLayer and addObject belong before start(). A test that loops
// over cases makes a new level for each round.
class InterfaceTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The penalty mark's picture, and a mask whose bottom band (y ≥ 700) is outside the
        // play area.
        std::vector<std::uint32_t> penalty(16 * 16, 0xFFFF0000u);
        // An opaque red square of 16 by 16 pixels. It is written for each test because the
        // interface reports whether it has a penalty picture, even when started with an empty
        // configuration.
        interface_test::writePng("interface/penalty.png", 16, 16, penalty);
        std::vector<std::uint32_t> mask(1024 * 768, 0x00000000u);
        // Pixels run row by row, so row 700 starts at index 700 * 1024 = 716800, and the fill
        // makes the last 68 rows opaque. A click at (500, 720) has index 737780 and falls in the
        // band; one at (500, 300) has 307700 and does not.
        std::fill(mask.begin() + 700 * 1024, mask.end(), 0xFF000000u);
        interface_test::writePng("test_mask.png", 1024, 768, mask);
        // Particles without a system, so that a flight's particles end exactly at their stop
        // time.
        writeFile(
            "interface/ispy_particles.xml",
            R"(<found particle="ps/none.ps" autostop="1"/><wrong_click particle="ps/none.ps" autostop="0.5"/>)");
        ispy::registerSceneKeys();
        // Made here and not in start(), so that a test can put layers and objects into the level
        // before the board takes it over.
        mLevel = std::make_unique<ispy::Level>();
        (void)mApp->takeSounds();
    }

    // A layer of an opaque w × h picture centred on (x, y), on top of the level.
    template <class LayerClass = ispy::Layer>
    LayerClass* addLayer(const std::string& name, float x, float y, int w = 40, int h = 40) {
        auto layer = std::make_unique<LayerClass>();
        layer->mName = name;
        // A solid picture leaves no holes: 40 by 40 pixels centred on (200, 200) reach from about
        // 180 to 220 both ways, and a click in that square meets the layer. The centre can be set
        // only once the graphic exists.
        layer->Graphic.reset(new graphic::SharedImageGraphic(interface_test::makeImage(w, h, 0xFF808080u)));
        layer->Graphic->setCenter(x, y);
        // The plain pointer is taken before the move, as the unique_ptr is empty afterwards. It
        // stays good because the level keeps the layer.
        LayerClass* added = layer.get();
        mLevel->addLayer(std::move(layer));
        return added;
    }
    // An object read from its element; its look is the layer of its name.
    ispy::Object* addObject(const std::string& xml) {
        // The object is loaded while the fixture still holds it and then handed to the level,
        // whose pointer is returned. Both steps need mLevel, so this can't be called after
        // start().
        auto object = std::make_unique<ispy::Object>(mLevel.get());
        object->load(mLevel.get(), element(xml, "Object"));
        return mLevel->addObject(std::move(object));
    }
    // Puts the layer in before the object of the same name is loaded. The body becomes the
    // element's children and the attributes go into its opening tag: "bell" with noremove="1" and
    // a Clicker gives an Object element that has both.
    ispy::Object* addLayeredObject(const std::string& name, float x, float y, const std::string& body = "",
                                   const std::string& attributes = "") {
        addLayer(name, x, y);
        return addObject("<Object name=\"" + name + "\" " + attributes + ">" + body + "</Object>");
    }
    // The host with the level, as the app's current board.
    TestHostBoard& start(const std::string& config = "<Mask path=\"test_mask.png\"/><AutoHighlights/>",
                         ispy::SublocationHandler* handler = nullptr) {
        auto board = std::make_unique<TestHostBoard>(mApp.get(), handler != nullptr ? handler : &mHandler);
        board->Resize(0, 0, 1024, 768);
        XmlDocument document;
        // An empty text stays an empty document.
        if (!config.empty()) {
            EXPECT_TRUE(document.loadFromText(config, "config.xml"));
        }
        // The board takes the level here, with the parsed configuration and an empty second
        // document. mLevel is null from this line on.
        board->setLevel(std::move(mLevel), document, XmlDocument());
        // Kept before the board is moved into the application, which owns it from then on. The
        // pointer is good until another widget becomes current, so a second start() in the same
        // test replaces it.
        host = board.get();
        mApp->setCurrentWidget(std::move(board));
        (void)mApp->takeSounds();
        // Cursors set while the board was starting are thrown away, as are the sounds just above,
        // so a test sees what its own input caused. The list is empty now: a test must cause a
        // cursor change before it reads the last one.
        mApp->mCursors.clear();
        return *host;
    }
    Interface& ui() { return host->sceneInterface(); }
    ispy::Level& level() { return *host->getLevel(); }
    // The clock and the board move on by `ms`.
    void step(int ms) {
        // The clock goes first, so that code reading the time during the update sees the new one.
        // UpdateF takes hundredths of a second: 50 ms becomes 5.0. Moving just one of the two
        // would let clock-based gaps and update-based animations drift apart.
        kit_test::AdvanceClock(static_cast<std::uint32_t>(ms));
        host->UpdateF(static_cast<float>(ms) / 10.0f);
    }
    // Many short steps instead of one long one, so flights and effects pass through their stages.
    // The total is rounded up to whole steps: 120 ms in steps of 50 would run 150 ms. The tests
    // here use multiples of 50.
    void stepFor(int totalMs, int stepMs = 50) {
        for (int t = 0; t < totalMs; t += stepMs)
            step(stepMs);
    }
    // The move comes first, as with a real mouse, so the hovered object and active layer belong to
    // the place pressed. The button stays down, which lets a test look at the state between press
    // and release. A click count of -1 stands for the right button.
    void press(int x, int y, int clicks = 1) {
        host->MouseMove(x, y);
        host->MouseDown(x, y, clicks);
    }
    void click(int x, int y, int clicks = 1) {
        press(x, y, clicks);
        host->MouseUp(x, y, clicks);
    }
    // Press on (x0, y0), drag to (x1, y1) and release there.
    void dragTo(int x0, int y0, int x1, int y1) {
        // No time passes between press, drag and release. A drop that finishes at the release can
        // be checked right after this call; one that still has to settle or fly needs a step()
        // first.
        press(x0, y0);
        host->MouseDrag(x1, y1);
        host->MouseUp(x1, y1, 1);
    }
    bool flag(const std::string& name) { return level().getFlags().hasFlag(name); }
    [[nodiscard]] std::string shownText() {
        // Without a message shower the text reads as empty, so a test that expects a message fails
        // on the comparison instead of crashing.
        ispy::SmallHintShower* shower = ui().getMessageShower();
        return shower != nullptr ? shower->getText() : std::string();
    }
    int countSound(const std::vector<std::string>& sounds, const std::string& line) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), line));
    }
    Vec2f centre(ispy::Layer* layer) { return layer->getGraphic()->getAbsoluteCenter(); }

    std::unique_ptr<ispy::Level> mLevel;
    RecordingInterfaceHandler mHandler;
    TestHostBoard* host = nullptr;
};

// --- wrong clicks ---------------------------------------------------------------------------------

TEST_F(InterfaceTest, WrongClickRunsCountGapsOfTwoSecondsOrLessAndMarkTheThird) {
    // Click four times at the same empty spot, with a fixed gap, and note the count after each. At
    // 1.9 s the clicks give 1, then 2, then the third sets a mark and brings the count to 0, and
    // the fourth starts again at 1. At 2.1 s each click starts a new run, so the count stays at 1.
    struct Case {
        const char* name;
        int gapMs;
        bool relaxed;
        std::vector<int> counts; // after each of four clicks
        int marks;
    };
    const Case cases[] = {
        {"1.9 s apart: the third marks and restarts", 1900, false, {1, 2, 0, 1}, 1},
        {"exactly 2.0 s still counts", 2000, false, {1, 2, 0, 1}, 1},
        {"2.1 s apart never pass 1", 2100, false, {1, 1, 1, 1}, 0},
        {"relaxed mode counts nothing", 1000, true, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLevel = std::make_unique<ispy::Level>();
        // The profile is set before the board starts, so the whole round runs in one mode.
        profile().relaxed = c.relaxed;
        start();
        std::vector<int> counts;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            // No wait before the first click: the gap lies between clicks, so four clicks have
            // three gaps.
            if (i > 0) step(c.gapMs);
            click(500, 300);
            counts.push_back(ui().getWrongClicks());
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(static_cast<int>(ui().getPenaltyMarks().size()), c.marks);
        EXPECT_EQ(ui().getPenaltyCount(), c.marks);
        // The sound goes with the wrong click and not with the mark: it plays four times even at
        // 2.1 s, where no mark is set. Relaxed mode is silent.
        EXPECT_EQ(countSound(mApp->takeSounds(), "play wrong_click"), c.relaxed ? 0 : 4);
    }
}

// From y 300 the mark rises by 70 to 230. From y 80 the same rise would end at 10, too near the
// top of the screen, so it stops at 30.
TEST_F(InterfaceTest, PenaltyMarkFadesAndRisesToTheLargerOfSeventyUpAndThirty) {
    struct Case {
        int y;
        float endY;
    };
    for (const Case& c : {Case{300, 230.0f}, Case{80, 30.0f}}) {
        SCOPED_TRACE(c.y);
        mLevel = std::make_unique<ispy::Level>();
        start();
        for (int i = 0; i < 3; ++i) {
            // Gaps of 100 ms are far below two seconds, so the three clicks make one run and the
            // third sets the mark.
            step(100);
            click(500, c.y);
        }
        ASSERT_EQ(ui().getPenaltyMarks().size(), 1u);
        graphic::Graphic& mark = *ui().getPenaltyMarks().front();
        EXPECT_EQ(mark.mColor.mAlpha, 255);
        // The mark is updated by hand, in seconds, and not through the host, so its age is exact.
        // At 1.5 s it is half faded, where 255 / 2 explains the tolerance of 1; the next update
        // takes it to 2.1 s, past the end of both fade and rise.
        mark.update(1.5f);
        EXPECT_NEAR(mark.mColor.mAlpha, 127, 1);
        mark.update(0.6f);
        EXPECT_EQ(mark.mColor.mAlpha, 0);
        EXPECT_FLOAT_EQ(mark.getAbsoluteCenter().x, 500.0f);
        EXPECT_FLOAT_EQ(mark.getAbsoluteCenter().y, c.endY);
    }
}

TEST_F(InterfaceTest, APressOutsideThePlayAreaOrDuringACompletedLevelIsNoWrongClick) {
    ispy::Object* lamp =
        addLayeredObject("lamp", 200, 200, R"(<Click><Action name="changeflag" set="lit"/></Click>)");
    start();
    // The press counts as consumed even though nothing was hit: it is dropped because of where it
    // is, before it could become a wrong click.
    click(500, 720); // under the mask
    EXPECT_TRUE(ui().isClickConsumed());
    EXPECT_EQ(ui().getWrongClicks(), 0);

    // From here both kinds of click must do nothing: the first is on the lamp, which would set its
    // flag, the second on an empty spot, which would count as wrong.
    host->levelCompleted();
    ASSERT_TRUE(host->isCompletionStarted());
    click(200, 200);
    click(500, 300);
    EXPECT_FALSE(flag("lit"));
    EXPECT_FALSE(lamp->Found);
    EXPECT_EQ(ui().getWrongClicks(), 0);
}

// --- configuration ----------------------------------------------------------------------------------

TEST_F(InterfaceTest, ParticlesComeFromTheInterfaceFileOrTheFallbacksAndTheLevelsFindEffect) {
    // SetUp has written this file, so it must go before start() for the fallbacks to be used. The
    // fallback find effect stops after 1.0 s.
    std::filesystem::remove("interface/ispy_particles.xml");
    start("");
    EXPECT_FLOAT_EQ(ui().getFoundTemplate()->getStopTime(), 1.0f);
    EXPECT_TRUE(ui().getFoundTemplate()->isStopped());
    EXPECT_TRUE(ui().getWrongClickParticles()->isStopped());
    EXPECT_FALSE(ui().isFoundFromEffect());
    EXPECT_FALSE(ui().hasMask());
    EXPECT_EQ(ui().getAutoHighlights(), nullptr);
    EXPECT_TRUE(ui().hasPenaltyImage());

    writeFile("interface/ispy_particles.xml",
              R"(<found particle="ps/a.ps" autostop="3"/><wrong_click particle="ps/b.ps" autostop="0.25"/>)");
    XmlDocument empty;
    // The particle file is read again with each loadConfig, even for an empty document, so the new
    // stop times of 3 and 0.25 show up without a new board.
    ui().loadConfig(empty);
    EXPECT_FLOAT_EQ(ui().getFoundTemplate()->getStopTime(), 3.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<ParticlesAutoStopWrapper*>(ui().getWrongClickParticles())->getStopTime(),
                    0.25f);
    EXPECT_TRUE(ui().getWrongClickParticles()->isStopped());

    XmlDocument meta;
    ASSERT_TRUE(
        meta.loadFromText(R"(<Interface><FindEffect path="ps/c.ps" stop="1.5"/></Interface>)", "meta.xml"));
    // A level's own find effect replaces the one from the interface file: the stop time goes from
    // 3.0 to 1.5, and the interface remembers where the effect came from.
    ui().loadLevelSettings(meta);
    EXPECT_TRUE(ui().isFoundFromEffect());
    EXPECT_FLOAT_EQ(ui().getFoundTemplate()->getStopTime(), 1.5f);
}

// --- the click road -------------------------------------------------------------------------------

TEST_F(InterfaceTest, CoolingDownObjectSwallowsThePress) {
    ispy::Object* lamp =
        addLayeredObject("lamp", 200, 200, R"(<Click><Action name="changeflag" set="lit"/></Click>)");
    start();
    // No time passes before the click, so the full five seconds are still to run. The object takes
    // the press, which therefore neither runs its actions nor counts as wrong.
    lamp->setCoolDown(5.0f);
    click(200, 200);
    EXPECT_FALSE(flag("lit"));
    EXPECT_TRUE(ui().isClickConsumed());
    EXPECT_EQ(ui().getWrongClicks(), 0);
}

TEST_F(InterfaceTest, DraggableObjectWhoseConditionFailsShowsItsClickMessageAndCountsAtRelease) {
    addLayeredObject(
        "crate", 200, 200,
        R"(<Drag condition="ready" drop_area="400,100,100,100"/><Messages><Click message=":lvl:It will not move"/></Messages>)");
    start();
    // The flag "ready" is never set, so no drag begins. The press shows the message without its
    // ":lvl:" prefix, and the wrong click is counted only at the release, which is why the two
    // halves of the click are checked apart.
    press(200, 200);
    EXPECT_EQ(shownText(), "It will not move");
    EXPECT_EQ(ui().getDrag().object, nullptr);
    EXPECT_EQ(ui().getWrongClicks(), 0);
    host->MouseUp(200, 200, 1);
    EXPECT_EQ(ui().getWrongClicks(), 1);
}

// The lamp has click actions but no Clicker or Inventory, so it can't be found at all. The secret
// has a Clicker, but special_find keeps a click from finding it. A direct findObject call
// therefore succeeds for the secret and fails for the lamp and for null.
TEST_F(InterfaceTest, ObjectsWithoutItemOrClickerAndSpecialFindsRunTheirActionsWithoutAFlight) {
    ispy::Object* lamp =
        addLayeredObject("lamp", 200, 200, R"(<Click><Action name="changeflag" set="lit"/></Click>)");
    ispy::Object* secret = addLayeredObject(
        "secret", 400, 200, R"(<Clicker/><Click><Action name="changeflag" set="seen"/></Click>)",
        R"(special_find="1")");
    start();
    click(200, 200);
    click(400, 200);
    EXPECT_TRUE(flag("lit"));
    EXPECT_TRUE(flag("seen"));
    EXPECT_TRUE(ui().getFoundFlights().empty());
    EXPECT_FALSE(lamp->Found);
    EXPECT_FALSE(secret->Found);
    // Actions may still find it.
    EXPECT_TRUE(ui().findObject(secret));
    EXPECT_EQ(ui().getFoundFlights().size(), 1u);
    EXPECT_FALSE(ui().findObject(lamp));
    EXPECT_FALSE(ui().findObject(static_cast<ispy::Object*>(nullptr)));
}

TEST_F(InterfaceTest, FindFliesToTheTaskListAndCountsDownWhenTheFlightEnds) {
    ispy::Object* coin = addLayeredObject("coin1", 200, 200, R"(<Clicker task_name="coin"/>)");
    addLayeredObject("coin2", 300, 200, R"(<Clicker task_name="coin"/>)");
    start();
    // The search gives an iterator, and what is kept is the task it points at. That stays usable
    // through the flight because one coin of two is left, so the task remains in the list.
    ispy::ISpyTaskShower::TaskData* task = *host->taskList()->findTask("coin", nullptr);
    ASSERT_EQ(task->count, 2);

    click(200, 200);
    EXPECT_TRUE(coin->Found);
    EXPECT_EQ(countSound(mApp->takeSounds(), "play object_found"), 1);
    ASSERT_EQ(ui().getFoundFlights().size(), 1u);
    ispy::Layer* layer = coin->currentLayer();
    EXPECT_FALSE(layer->Visible); // drawn by the flight
    EXPECT_EQ(ui().getWrongClicks(), 0);

    // Pulse: 40 pixels is small, so it grows to 2 by 1.1 s and is back at 1 by 1.45 s.
    stepFor(1100);
    EXPECT_NEAR(layer->getGraphic()->mXScale, 2.0f, 0.01f);
    EXPECT_EQ(task->count, 2);
    // The count must not drop at the click or during the flight. At 2.1 s it is still 2; the next
    // 100 ms end the flight, and only then is the find reported and the flag set, which is named
    // after the task "coin" and not after the object "coin1".
    stepFor(1000); // 2.1 s: still flying
    EXPECT_EQ(task->count, 2);
    stepFor(100);
    EXPECT_TRUE(ui().getFoundFlights().empty());
    EXPECT_EQ(task->count, 1);
    EXPECT_TRUE(flag("[coin_changed]"));
    // The base task list's destination is (0, 0).
    EXPECT_NEAR(centre(layer).x, 0.0f, 0.01f);
    EXPECT_NEAR(centre(layer).y, 0.0f, 0.01f);
}

// With noremove the object keeps its place and stays visible. Its find still runs as a flight
// entry, of a kind that only pulses, and its end is set by the find particles: at 0.9 s it is
// still there, at 1.5 s it is gone and the task with it.
TEST_F(InterfaceTest, NoRemoveTaskObjectPulsesInPlaceAndIsReportedWhenItsParticlesEnd) {
    ispy::Object* bell = addLayeredObject("bell", 200, 200, R"(<Clicker/>)", R"(noremove="1")");
    addLayeredObject("other", 600, 200, R"(<Clicker/>)");
    start();
    ispy::ISpyTaskShower::TaskData* task = *host->taskList()->findTask("bell", nullptr);
    click(200, 200);
    ASSERT_EQ(ui().getFoundFlights().size(), 1u);
    EXPECT_NE(dynamic_cast<Interface::BlinkOnlyFoundData*>(ui().getFoundFlights().front().get()), nullptr);
    EXPECT_TRUE(bell->currentLayer()->Visible);
    stepFor(900);
    EXPECT_FALSE(ui().getFoundFlights().empty());
    EXPECT_EQ(host->taskList()->getTasks().size(), 2u);
    // The found particles stop after 1.0 s; without live particles they have ended then.
    stepFor(600);
    EXPECT_TRUE(ui().getFoundFlights().empty());
    EXPECT_EQ(host->taskList()->findTask("bell", nullptr), host->taskList()->getTasks().end());
    static_cast<void>(task);
    EXPECT_TRUE(bell->currentLayer()->Visible);
    EXPECT_NEAR(centre(bell->currentLayer()).x, 200.0f, 0.01f);
    EXPECT_FLOAT_EQ(bell->currentLayer()->getGraphic()->mXScale, 1.0f);
}

// One object that would fly to the task list and one that would fly to the inventory. With neither
// target present both end at the same point, (250, 730).
TEST_F(InterfaceTest, WithoutTaskListOrInventoryAFindFliesToTheDefaultPoint) {
    ispy::Object* key = addLayeredObject("key", 200, 200, R"(<Clicker/>)");
    ispy::Object* gem = addLayeredObject("gem", 300, 200, R"(<Inventory image=""/>)");
    start();
    // The list is dropped after the start, since the host comes up with one. The inventory needs
    // no such step: it is null until a test sets it.
    host->dropTaskList();
    ASSERT_EQ(ui().getInventory(), nullptr);
    click(200, 200);
    click(300, 200);
    ASSERT_EQ(ui().getFoundFlights().size(), 2u);
    stepFor(2200);
    EXPECT_TRUE(ui().getFoundFlights().empty());
    for (ispy::Object* object : {key, gem}) {
        EXPECT_NEAR(centre(object->currentLayer()).x, 250.0f, 0.01f);
        EXPECT_NEAR(centre(object->currentLayer()).y, 730.0f, 0.01f);
    }
}

// --- held items -----------------------------------------------------------------------------------

TEST_F(InterfaceTest, HeldItemOnAnObjectThatReactsToNothingShowsAnIncorrectApplyText) {
    addLayeredObject("wall", 200, 200);
    ispy::Object* key = addLayeredObject("key", 900, 600, R"(<Inventory/>)");
    start();
    TestInventory inventory;
    ui().setInventory(&inventory);
    ui().setHeldItem(key);
    click(200, 200);
    // One of the application's "INCORRECT_APPLY" texts.
    EXPECT_FALSE(shownText().empty());
    // The wording is left open, since it may be any of several texts; the test asks just for a
    // text that is there and isn't an "Undefined" one.
    EXPECT_EQ(shownText().find("Undefined"), std::string::npos);
    EXPECT_TRUE(ui().isClickConsumed());
    EXPECT_EQ(ui().getWrongClicks(), 0);
    // A failed use costs nothing: the press is consumed, no wrong click is counted, and the key
    // stays in hand with its cursor.
    EXPECT_EQ(ui().getHeldItem(), key);
    EXPECT_EQ(mApp->mCursors.back(), Interface::kCursorHolding);
}

TEST_F(InterfaceTest, ItemUsedUpByItsApplyHandlerIsRemovedAndTheNextOfItsKindIsHeld) {
    addLayeredObject("lock", 200, 200,
                     R"(<Apply object="key1"><Action name="changeflag" set="open"/></Apply>)");
    ispy::Object* first = addLayeredObject("key1", 900, 600, R"(<Inventory/>)");
    ispy::Object* second = addLayeredObject("key2", 900, 650, R"(<Inventory/>)");
    // The shared task name makes the two keys interchangeable for the inventory, while the lock's
    // Apply names key1 alone. Both must be set for the second key to follow the first.
    first->taskName = second->taskName = "key";
    start();
    TestInventory inventory;
    inventory.items = {first, second};
    ui().setInventory(&inventory);
    ui().setHeldItem(first);
    click(200, 200);
    EXPECT_TRUE(flag("open"));
    EXPECT_EQ(ui().getHeldItem(), second);
    // The order matters: the used key is removed first, and the object that call returns is the
    // one then held.
    EXPECT_EQ(inventory.calls, (std::vector<std::string>{"remove key1", "held key2"}));
    // A right click puts the held item back.
    click(500, 300, -1);
    EXPECT_EQ(ui().getHeldItem(), nullptr);
    EXPECT_EQ(inventory.calls.back(), "drop");
}

TEST_F(InterfaceTest, AFoundItemFliesToItsTaskWhenItCountsForOneElseToTheInventoryWhichAddsIt) {
    struct Case {
        const char* name;
        const char* data;
        Vec2f destination;
        std::vector<std::string> calls;
    };
    // The base task list's point is (0, 0), the inventory's (900, 40). A task item is counted
    // first (its task is done: the held item drops, the inventory refreshes), then added.
    const Case cases[] = {
        {"task item", R"(<Clicker/><Inventory/>)", Vec2f(0, 0), {"drop", "refresh", "add gem"}},
        {"plain item", R"(<Inventory/>)", Vec2f(900, 40), {"add gem"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLevel = std::make_unique<ispy::Level>();
        ispy::Object* gem = addLayeredObject("gem", 300, 200, c.data);
        start();
        TestInventory inventory;
        ui().setInventory(&inventory);
        click(300, 200);
        stepFor(2200);
        EXPECT_TRUE(ui().getFoundFlights().empty());
        EXPECT_NEAR(centre(gem->currentLayer()).x, c.destination.x, 0.01f);
        EXPECT_NEAR(centre(gem->currentLayer()).y, c.destination.y, 0.01f);
        EXPECT_EQ(inventory.calls, c.calls);
        EXPECT_TRUE(ui().hasItem("gem"));
        // The interface has only a pointer to this round's local inventory, so it is cleared
        // before the inventory goes out of scope.
        ui().setInventory(nullptr);
    }
}

// --- layers with their own mouse handling -----------------------------------------------------------

TEST_F(InterfaceTest, PointerLayerGetsTheMouseAndItsPressAndCursorWin) {
    // The button, 20 pixels wide, lies in the middle of the 40 pixel lamp and above it, as it is
    // added later. Were the press not stopped by the button, it would set the lamp's flag.
    addLayeredObject("lamp", 200, 200, R"(<Click><Action name="changeflag" set="lit"/></Click>)");
    PointerLayer* button = addLayer<PointerLayer>("button", 200, 200, 20, 20);
    start();
    host->MouseMove(200, 200);
    EXPECT_EQ(ui().getActiveLayer(), button);
    EXPECT_EQ(mApp->mCursors.back(), 7);
    host->MouseDown(200, 200, 1);
    host->MouseUp(200, 200, 1);
    EXPECT_FALSE(flag("lit"));
    EXPECT_EQ(ui().getWrongClicks(), 0);
    host->MouseMove(600, 600);
    EXPECT_EQ(ui().getActiveLayer(), nullptr);
    // On entering, "enter" comes before "move". On leaving, the layer is still told of the move
    // outside it before it hears "leave", so it must accept points beyond its own picture.
    EXPECT_EQ(button->calls, (std::vector<std::string>{"enter", "move", "down", "up", "move", "leave"}));
    EXPECT_EQ(mApp->mCursors.back(), Interface::kCursorPointer);
}

// --- dragging ---------------------------------------------------------------------------------------

TEST_F(InterfaceTest, DropOutsideTheAreaSnapsBackOrStaysWhereDragged) {
    for (bool stay : {false, true}) {
        SCOPED_TRACE(stay ? "stay" : "snap back");
        mLevel = std::make_unique<ispy::Level>();
        const std::string stayAttribute = stay ? R"( stay_where_dragged="1")" : "";
        ispy::Object* crate =
            addLayeredObject("crate", 200, 200, "<Drag drop_area=\"400,100,100,100\"" + stayAttribute + "/>");
        start();
        // The crate is grabbed off its centre, 5 to the right and 5 up, and keeps that distance
        // while dragged: with the pointer at (300, 400) its centre is at (295, 405). A crate that
        // jumped to the pointer would fail the checks.
        press(205, 195);
        EXPECT_EQ(ui().getDrag().flags, Interface::kDragPressed);
        host->MouseDrag(300, 400);
        EXPECT_EQ(ui().getDrag().flags, Interface::kDragMoving);
        EXPECT_EQ(mApp->mCursors.back(), Interface::kCursorDragging);
        EXPECT_NEAR(centre(crate->currentLayer()).x, 295.0f, 0.01f);
        host->MouseUp(300, 400, 1);
        // The release alone only marks the drag as settling and off its area; the object is let go
        // in the next update. Code that reads the drag in between still finds it.
        EXPECT_EQ(ui().getDrag().flags, Interface::kDragSettling | Interface::kDragOffArea);
        step(10);
        EXPECT_EQ(ui().getDrag().object, nullptr);
        EXPECT_TRUE(crate->currentLayer()->Visible);
        EXPECT_NEAR(centre(crate->currentLayer()).x, stay ? 295.0f : 200.0f, 0.01f);
        EXPECT_NEAR(centre(crate->currentLayer()).y, stay ? 405.0f : 200.0f, 0.01f);
        EXPECT_FALSE(crate->drag->Completed);
        EXPECT_EQ(ui().getWrongClicks(), 0);
    }
}

// For the pointer and the target point the area includes its left edge but not its right: 400 is
// in, 500 is out. A target of "10,0" is added to the crate's centre, so 390 becomes 400 and
// counts, 389 becomes 399 and does not, and 490 becomes 500 and is out.
TEST_F(InterfaceTest, DropTestsByRectangleByTargetPointAndByPointer) {
    struct Case {
        const char* name;
        const char* attributes;
        int x;
        bool dropped;
    };
    // The 40 × 40 crate sits at (200, 200) and is grabbed at its centre; the area is
    // x 400–500, y 100–200.
    const Case cases[] = {
        {"pointer on the left edge", "", 400, true},
        {"pointer on the right edge", "", 500, false},
        {"pointer just inside the right edge", "", 499, true},
        {"rectangle touching the left edge", R"(by_rect="1")", 360, true},
        {"rectangle one pixel short", R"(by_rect="1")", 359, false},
        {"rectangle touching the right edge", R"(by_rect="1")", 500, true},
        {"target point on the left edge", R"(target="10,0")", 390, true},
        {"target point one short", R"(target="10,0")", 389, false},
        {"target point on the right edge", R"(target="10,0")", 490, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLevel = std::make_unique<ispy::Level>();
        ispy::Object* crate = addLayeredObject(
            "crate", 200, 200,
            std::string("<Drag drop_area=\"400,100,100,100\" effect=\"special\" ") + c.attributes + "/>");
        start();
        // The y of 150 is halfway down the area, so the outcome depends on x alone. The "special"
        // effect completes at the release, so the result can be read without a step.
        dragTo(200, 200, c.x, 150);
        EXPECT_EQ(crate->drag->Completed, c.dropped);
    }
}

// Special and switch complete at the release, while a drag without an effect flies and completes
// in a later update. The flight ends at (420, 130), unless specify_x or specify_y keeps that
// coordinate of the drop point: with specify_x the crate lands at (450, 130).
TEST_F(InterfaceTest, DropEffectsSwitchFlyAndSpecial) {
    struct Case {
        const char* name;
        const char* attributes;
        bool completedAtOnce;
        Vec2f landing;
    };
    const Case cases[] = {
        {"special", R"(effect="special")", true, {450, 150}},
        {"switch", R"(effect="switch")", true, {450, 150}},
        {"fly to the destination", R"(destination="420,130")", false, {420, 130}},
        {"fly, x where dropped", R"(destination="420,130" specify_x="1")", false, {450, 130}},
        {"fly, y where dropped", R"(destination="420,130" specify_y="1")", false, {420, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mLevel = std::make_unique<ispy::Level>();
        addLayer("crate", 200, 200);
        addLayer("crate_open", 200, 200);
        ispy::Object* crate = addObject(
            std::string(
                R"(<Object name="crate"><Layer name="crate" active="1"/><Layer name="crate_open"/>)") +
            "<Drag drop_area=\"400,100,100,100\" " + c.attributes +
            R"(><Action name="changeflag" set="dropped"/></Drag>)" +
            R"(<Click><Action name="changeflag" set="clicked"/></Click></Object>)");
        // Taken before the drop, because the switch effect makes crate_open the current layer. The
        // landing point is checked on the layer that was really dragged.
        ispy::Layer* dragged = crate->currentLayer();
        start();
        dragTo(200, 200, 450, 150);
        EXPECT_EQ(flag("dropped"), c.completedAtOnce);
        EXPECT_EQ(ui().getDrag().object == nullptr, c.completedAtOnce);
        step(10);
        EXPECT_TRUE(flag("dropped"));
        // A finished drop runs the object's click actions as well as its drop actions.
        EXPECT_TRUE(flag("clicked"));
        EXPECT_TRUE(crate->drag->Completed);
        EXPECT_EQ(ui().getDrag().object, nullptr);
        EXPECT_NEAR(centre(dragged).x, c.landing.x, 0.01f);
        EXPECT_NEAR(centre(dragged).y, c.landing.y, 0.01f);
        EXPECT_EQ(crate->currentLayer()->getName(), std::string(c.name) == "switch" ? "crate_open" : "crate");
    }
}

// The list runs from bottom to top. "before" puts the crate just below the table, "after" just
// above it, and "top" above everything, the lamp included. The layer table_top comes first so that
// a search by the beginning of a name would pick the wrong neighbour.
TEST_F(InterfaceTest, ZOrderPutsTheDraggedLayerNextToTheNamedOne) {
    struct Case {
        const char* zOrder;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"before:table", {"table_top", "crate", "table", "lamp"}},
        {"after:table", {"table_top", "table", "crate", "lamp"}},
        {"top:table", {"table_top", "table", "lamp", "crate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zOrder);
        mLevel = std::make_unique<ispy::Level>();
        addLayer("table_top", 700, 600);
        addLayeredObject("crate", 200, 200,
                         std::string("<Drag drop_area=\"400,100,100,100\" effect=\"special\" z_order=\"") +
                             c.zOrder + "\"/>");
        addLayer("table", 700, 500);
        addLayer("lamp", 800, 500);
        start();
        dragTo(200, 200, 450, 150);
        std::vector<std::string> order;
        for (const auto& layer : level().getLayers())
            order.push_back(layer->getName());
        EXPECT_EQ(order, c.order);
    }
}

// Here the drag itself is allowed, so a press that never moves is neither a click nor a mistake:
// the message is shown, the click actions stay out, and the release counts no wrong click.
TEST_F(InterfaceTest, PressWithoutMovingShowsTheClickMessageAndRunsNoClickActions) {
    ispy::Object* crate = addLayeredObject(
        "crate", 200, 200,
        R"(<Drag drop_area="400,100,100,100"/><Messages><Click message=":lvl:It will not move"/></Messages><Click><Action name="changeflag" set="clicked"/></Click>)");
    start();
    click(200, 200);
    EXPECT_EQ(shownText(), "It will not move");
    EXPECT_FALSE(flag("clicked"));
    EXPECT_EQ(ui().getDrag().object, nullptr);
    EXPECT_TRUE(crate->currentLayer()->Visible);
    EXPECT_EQ(ui().getWrongClicks(), 0);
}

TEST_F(InterfaceTest, FinishAnimationsEndsWhileADragIsHeld) {
    addLayeredObject("crate", 200, 200, R"(<Drag drop_area="400,100,100,100"/>)");
    addLayeredObject("coin", 600, 200, R"(<Clicker/>)");
    start();
    // Starts a flight without a click, so that finishAnimations has something to end while the
    // crate is held.
    ui().findObject(level().findObject("coin"));
    press(200, 200);
    ui().finishAnimations(); // pressed: ends once the flight is done
    EXPECT_TRUE(ui().getFoundFlights().empty());
    EXPECT_EQ(ui().getDrag().flags, Interface::kDragPressed);
    host->MouseDrag(260, 200);
    ui().finishAnimations(); // dragging
    EXPECT_EQ(ui().getDrag().flags, Interface::kDragMoving);
    // The release is outside the area, so the crate starts to settle. That can be finished without
    // the player, unlike a pressed or moving drag, and the last call therefore clears it.
    host->MouseUp(260, 200, 1);
    ui().finishAnimations(); // settled
    EXPECT_EQ(ui().getDrag().object, nullptr);
}

// --- highlights -------------------------------------------------------------------------------------

TEST_F(InterfaceTest, HoverLightsTheObjectUnderThePointerAndWhileHoldingOnlyThoseThatTakeItems) {
    ispy::Object* vase = addLayeredObject(
        "vase", 200, 200,
        R"(<Highlight/><Messages><Hover message=":lvl:A vase" sound="vase_hum"/></Messages>)");
    ispy::Object* lock = addLayeredObject("lock", 400, 200, R"(<Highlight/><Apply object="key"/>)");
    ispy::Object* key = addLayeredObject("key", 900, 600, R"(<Inventory/>)");
    start();
    host->MouseMove(200, 200);
    EXPECT_EQ(ui().getHoveredObject(), vase);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), vase->currentHighlight());
    // Its hover message: the sound, then the text.
    EXPECT_EQ(countSound(mApp->takeSounds(), "play vase_hum"), 1);
    EXPECT_EQ(shownText(), "A vase");
    host->MouseMove(600, 400);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), nullptr);
    // Leaving the object doesn't end its light at once: the highlight moves from the current slot
    // to the fading list, so the two must be checked separately.
    ASSERT_EQ(ui().getHoverHighlight().getFading().size(), 1u);

    ui().setHeldItem(key);
    host->MouseMove(200, 200);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), nullptr);
    host->MouseMove(400, 200);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), lock->currentHighlight());
}

TEST_F(InterfaceTest, DropTargetBlinksWhileTheObjectIsDragged) {
    ispy::Layer* glow = addLayer("glow", 450, 150, 100, 100);
    // Hidden before the start, so that being visible during the drag can only come from the drag.
    glow->Visible = false;
    addLayeredObject("crate", 200, 200, R"(<Drag drop_area="400,100,100,100" highlight="glow"/>)");
    start();
    press(200, 200);
    host->MouseDrag(300, 200);
    EXPECT_TRUE(glow->Visible);
    ASSERT_EQ(glow->getGraphic()->mEffectors.size(), 1u);
    EXPECT_NE(dynamic_cast<graphic::BlinkEffector*>(glow->getGraphic()->mEffectors.front().get()), nullptr);
    // One blink takes a second: full alpha at 0.5 s and back to 0 at 1.0 s.
    stepFor(500);
    EXPECT_EQ(glow->getGraphic()->mColor.mAlpha, 255);
    stepFor(500);
    EXPECT_EQ(glow->getGraphic()->mColor.mAlpha, 0);
    // Dropped outside the area and checked without a step: the release itself hides the layer and
    // takes its blink away.
    host->MouseUp(300, 200, 1);
    EXPECT_FALSE(glow->Visible);
    EXPECT_TRUE(glow->getGraphic()->mEffectors.empty());
}

TEST_F(InterfaceTest, ClickingAnIdleHighlightCandidateTakesItOut) {
    ispy::Object* clock = addLayeredObject("clock", 200, 200, R"(<Highlight auto="1"/>)");
    ispy::Object* bell = addLayeredObject("bell", 400, 200, R"(<Highlight auto="1"/>)");
    start(R"(<AutoHighlights idle_delay="1" play_delay="1"/>)");
    ispy::AutoHighlights* highlights = ui().getAutoHighlights();
    ASSERT_NE(highlights, nullptr);
    // Candidates come from objects with auto="1", in the order they were added. The clock has no
    // click actions, yet the click below still strikes it off the list.
    ASSERT_EQ(highlights->getCandidates(), (std::vector<ispy::Object*>{clock, bell}));
    EXPECT_FALSE(ui().hasMask());
    click(200, 200);
    EXPECT_EQ(highlights->getCandidates(), (std::vector<ispy::Object*>{bell}));
    // The idle pick lights the bell through the interface's hover highlight.
    host->MouseMove(600, 500);
    // Just over the idle delay of one second. The bell is the one candidate left, so the pick is
    // certain; the pointer rests on an empty spot, so the light can't come from hovering.
    stepFor(1100);
    EXPECT_EQ(highlights->getCurrent(), bell);
    EXPECT_EQ(ui().getHoverHighlight().getCurrent(), bell->currentHighlight());
    EXPECT_FALSE(ui().getHoverHighlight().isWithCursor());
}

// --- sublocations, cursor, modal handler, destruction -------------------------------------------------

TEST_F(InterfaceTest, SublocationsSetTheirFlagAndStackInOpeningOrder) {
    for (const char* name : {"attic", "cellar"}) {
        auto sublocation = std::make_unique<ispy::SubLocationBase>();
        sublocation->init(name, nullptr, mLevel.get(), XmlNode());
        mLevel->addSublocation(std::move(sublocation));
    }
    start();
    // Opened in the opposite order to the one they were added in, so the stack shows that it
    // follows the opening.
    ASSERT_TRUE(level().showSublocation("cellar", true));
    ASSERT_TRUE(level().showSublocation("attic", true));
    EXPECT_TRUE(flag("[sublocation_cellar]"));
    EXPECT_TRUE(flag("[sublocation_attic]"));
    ASSERT_EQ(ui().getSublocationStack().size(), 2u);
    EXPECT_EQ(ui().getSublocationStack()[0]->getName(), "cellar");
    EXPECT_EQ(ui().currentSublocation(), "attic");
    // Closing the lower one takes it out from the middle of the stack: its flag goes, and the
    // attic stays current. After the attic closes too, the current name is empty.
    ASSERT_TRUE(level().showSublocation("cellar", false));
    EXPECT_FALSE(flag("[sublocation_cellar]"));
    EXPECT_EQ(ui().currentSublocation(), "attic");
    ASSERT_TRUE(level().showSublocation("attic", false));
    EXPECT_EQ(ui().currentSublocation(), "");
    EXPECT_EQ(mHandler.calls,
              (std::vector<std::string>{"cellar cellar 1", "attic attic 1", "attic cellar 0", "- attic 0"}));
}

TEST_F(InterfaceTest, TheBoardsSublocationHandlerPlaysTheShowAndHideSounds) {
    auto sublocation = std::make_unique<ispy::SubLocationBase>();
    sublocation->init("cellar", nullptr, mLevel.get(), XmlNode());
    mLevel->addSublocation(std::move(sublocation));
    ispy::BoardSublocationHandler handler;
    // The real handler takes the place of the recording one. takeSounds empties its list, so each
    // count below covers one change.
    start("", &handler);
    ASSERT_TRUE(level().showSublocation("cellar", true));
    EXPECT_EQ(countSound(mApp->takeSounds(), "play sublocation_show"), 1);
    ASSERT_TRUE(level().showSublocation("cellar", false));
    EXPECT_EQ(countSound(mApp->takeSounds(), "play sublocation_hide"), 1);
    EXPECT_FALSE(flag("[sublocation_cellar]"));
}

TEST_F(InterfaceTest, CursorIsPointerOutsideThePlayArea) {
    ispy::Object* key = addLayeredObject("key", 900, 600, R"(<Inventory/>)");
    start();
    ui().setHeldItem(key);
    host->MouseMove(500, 300);
    EXPECT_EQ(mApp->mCursors.back(), Interface::kCursorHolding);
    // The key is still held, but at y 720 the pointer is under the mask, and the play area's edge
    // outweighs the held item's cursor.
    host->MouseMove(500, 720);
    EXPECT_EQ(mApp->mCursors.back(), Interface::kCursorPointer);
}

TEST_F(InterfaceTest, ModalHandlerTakesInputUpdatesAndDrawing) {
    addLayeredObject("lamp", 200, 200, R"(<Click><Action name="changeflag" set="lit"/></Click>)");
    start();
    TestModalHandler modal;
    ui().setModalHandler(&modal);
    click(200, 200);
    // The drag comes after the release and still reaches the handler: while it is set, calls are
    // passed on whatever the button state.
    host->MouseDrag(210, 200);
    step(10);
    ui().draw(nullptr);
    ui().drawHud(nullptr);
    ui().drawTop(nullptr);
    ui().updateCursor();
    EXPECT_FALSE(flag("lit"));
    EXPECT_EQ(ui().getWrongClicks(), 0);
    // A single "cursor" entry, from the direct call: moves and clicks don't make the interface ask
    // the handler for its cursor.
    EXPECT_EQ(modal.calls, (std::vector<std::string>{"move", "down", "up", "drag", "update", "draw", "hud",
                                                     "top", "cursor"}));
    // With the slot empty, the same click takes the usual road again and lights the lamp. The
    // handler is local to the test, so the interface must let go of it as well.
    ui().setModalHandler(nullptr);
    click(200, 200);
    EXPECT_TRUE(flag("lit"));
}

TEST_F(InterfaceTest, DeletingTheInterfaceLeavesWrongClickLoaded) {
    start();
    // Loaded under the tag "level", and then played by the wrong click below, so the interface has
    // really used the sound before it is deleted.
    ASSERT_TRUE(mApp->sfxSystem->loadSound("sounds/wrong_click.ogg", "wrong_click", "level"));
    click(500, 300);
    mApp->setCurrentWidget(nullptr);
    // Widgets taken off the application are deleted later, from a queue. Without this call the
    // interface could still be alive when the sounds are checked.
    deleteQueued();
    host = nullptr;
    EXPECT_TRUE(mApp->sfxSystem->hasSound("wrong_click"));
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(),
                            [](const std::string& line) { return line.starts_with("unload"); }),
              0);
}

} // namespace

namespace {

// Script functions are filled by subclasses.
class FunctionInterface : public ispy::Interface {
public:
    using Interface::Interface;
    // Takes a null object too, logged as a dash, because callFunction may be given none.
    void mark(ispy::Object* object, const std::string& params) {
        calls.push_back((object != nullptr ? object->getName() : std::string("-")) + " " + params);
    }
    std::vector<std::string> calls;
};

TEST(InterfaceFunctions, NamedFunctionRunsWithObjectAndTextAndAnUnknownNameDoesNothing) {
    ispy::Level level;
    ispy::Object* lamp = level.addObject(std::make_unique<ispy::Object>(&level));
    lamp->setName("lamp");
    FunctionInterface scene(nullptr, &level);
    // A pointer to a subclass's method doesn't turn into one of the base class by itself, hence
    // the cast. It may be called only on an object that really is of the subclass, as this one is.
    scene.registerFunction("Mark", static_cast<Interface::ScriptFunction>(&FunctionInterface::mark));
    scene.callFunction("Mark", lamp, "1 2");
    // Names are matched by case: "mark" is as unknown as "Missing". Both calls return without
    // effect, so the log keeps its one entry.
    scene.callFunction("mark", lamp, "x");
    scene.callFunction("Missing", nullptr, "");
    EXPECT_EQ(scene.calls, std::vector<std::string>{"lamp 1 2"});
}

} // namespace
