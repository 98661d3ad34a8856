// The game's scene interfaces on a headless game application started on data/, on a
// hidden-object board that carries the in-game interface: the script functions, the wrong-click
// switch, the walking sound and goal texts of sublocations, the cursor rules, the found message
// and the pet's reaction, the items tab after a use, the flight areas and found records, the
// spotlight's cursor and its darkness pixel by pixel, and the pet message record.

#include "hidden_object/tb_interfaces.h"

#include "boards/app_cursor_service.h"
#include "boards/objectives.h"
#include "boards/small_hint_shower.h"
#include "boards/tb_message_shower.h"
#include "game/app_log.h"
#include "game/game_profiles.h"
#include "game/message_queue.h"
#include "game/tama_msg.h"
#include "game/xml_document.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/game_sublocations.h"
#include "hidden_object/goal_container.h"
#include "hidden_object/inventory.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/ispy_graph.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/minigame_board.h"
#include "hidden_object/task_shower.h"
#include "render/graphics/graphics.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using board_test::calls;

// The rectangle covers 100 to 150 on both axes, so its centre is (125, 125). The flight tests
// below place their own pictures on that centre, and the cursor tests move the pointer to (500,
// 300) to stay clear of it.
constexpr const char* kInterfacesLayout = R"(<Layer name="box" class="rect" rect="100,100,50,50"/>)";
// The task name "find_box" differs from the object name "box" on purpose: finds are counted by
// task name, while lookups and the pet's reaction go by object name. Tests that need other scene
// data overwrite box_meta.xml before calling makeBoard.
constexpr const char* kInterfacesMeta =
    R"(<Object name="box"><Layer name="box" active="1"/><Clicker task_name="find_box"/></Object>)";

// The board's interface file: its objectives page.
constexpr const char* kHud = R"(<Objectives x="772" y="236" w="240" h="180">
  <Button x="0" y="2"><Rect x="0" y="2" w="112" h="32"/></Button>
  <Text x="10" y="40" w="200" h="100" font="fonts/Windsor15.txt" color="3A2E22FF"/>
</Objectives>)";

// A hidden-object board carrying the in-game interface, with a location graph the test fills and
// its own goal. It records the tabs it is asked for and its wrong clicks.
class TbBoard : public ISpyBaseBoard, public C2InterfaceElements, public GoalContainer {
public:
    TbBoard(BaseApp* app, bool spot) : ISpyBaseBoard(app, ""), mSpot(spot) {}
    [[nodiscard]] BaseBoard* getBoard() override { return this; }
    [[nodiscard]] ispy::Level* getLevel() override { return ISpyBaseBoard::getLevel(); }
    [[nodiscard]] InGameInterface* inGameInterface() override { return this; }
    // The flag given to the constructor picks the scene interface: the spotlight variant when it
    // is set, the ordinary one otherwise. It therefore has to be right before loadLevel runs,
    // which is why makeBoard takes it as a parameter.
    [[nodiscard]] std::unique_ptr<ispy::Interface> createInterface(const std::string&) override {
        if (mSpot) return std::make_unique<C2InterfaceSpot>(mApp, nullptr);
        return std::make_unique<CTbIspyInterface>(mApp, nullptr);
    }
    // Hands out a raw pointer that the test owns. It stays null until a test sets it, and the
    // walking-sound test uses that null state as its first case.
    [[nodiscard]] const tb_ispy::ISpyGraph* locationGraph() const override { return graph; }
    // The request is recorded before it is forwarded, so a name the tab control does not know
    // leaves an entry too. Forwarding is needed because one test reads the tab control's current
    // button, not just the call list.
    void switchTab(const std::string& name) override {
        calls().push_back("tab " + name);
        C2InterfaceElements::switchTab(name);
    }
    // Does not forward to the base class, so each wrong click that reaches the board leaves
    // exactly one entry and nothing else of the board's own handling runs.
    void onWrongClick() override { calls().push_back("board wrong click"); }

    tb_ispy::ISpyGraph* graph = nullptr;
    bool mSpot = false;
};

// A picture of a given size that draws nothing.
class SizedInterfacesGraphic : public graphic::Graphic {
public:
    SizedInterfacesGraphic(int width, int height) : mWidth(width), mHeight(height) {}
    [[nodiscard]] int getWidth() const override { return mWidth; }
    [[nodiscard]] int getHeight() const override { return mHeight; }

private:
    int mWidth;
    int mHeight;
};

// A plain sublocation with a goal of its own.
class GoalSubloc : public ispy::SubLocationBase, public GoalContainer {
public:
    // Writes the name straight into the base's field. The interface reports this name as the
    // current sublocation, builds the level flag from it and looks it up in the location graph.
    explicit GoalSubloc(const std::string& name) { mName = name; }
};

// A target whose use of an item succeeds or fails as the test says.
class UseTarget : public ispy::Object {
public:
    bool applyObject(ispy::Object*) override { return accepts; }
    bool accepts = true;
};

// Reads each payload as a std::string without a check, because the message carries no type to
// test. Subscribe it only to identifiers whose payload is a string, such as 102, which carries the
// task name.
class RecordingInterfacesListener : public Messaging::MessageListener {
public:
    void onMessage(Messaging::Message& message) override {
        calls().push_back("message " + std::to_string(message.mId) + " " +
                          *static_cast<const std::string*>(message.mPayload));
    }
};

// A task list that records the finds it counts.
class RecordingTasks : public ispy::ISpyTaskShower {
public:
    using ispy::ISpyTaskShower::ISpyTaskShower;
    // Records first and then lets the real list count, so the entry's place in the call list shows
    // when counting starts relative to the message and the pet's reaction.
    bool objectFound(const std::string& name, ispy::Object* object) override {
        calls().push_back("counted " + name);
        return ispy::ISpyTaskShower::objectFound(name, object);
    }
};

// The pet's side: the level and object names it reacts to and the cut-scenes it made.
class FakeCutscene : public FirstCutsceneWidget {
public:
    // Construction and destruction move a shared count, so a test can tell that a cut-scene was
    // really destroyed without touching a pointer that may already be dead.
    explicit FakeCutscene(int number) : number(number) { ++alive; }
    ~FakeCutscene() override { --alive; }
    // Keeps the arguments instead of loading anything, so paths such as "cut/first.xml" need no
    // file behind them.
    void load(const std::string& path, ispy::Level* level) override {
        loadedPath = path;
        loadedLevel = level;
    }
    [[nodiscard]] bool isChildOf(Kit::WidgetManager*) const override { return false; }
    [[nodiscard]] int stage() const override { return 0; }
    void showCallerTooltip() override {}
    int number = 0;
    std::string loadedPath;
    ispy::Level* loadedLevel = nullptr;
    // Shared by all instances and not reset between tests. One test compares it with the absolute
    // value 1, so a cut-scene left alive by an earlier test in the same process would make that
    // check fail.
    static inline int alive = 0;
};

class FakePetHooks : public TbInterfacePetHooks {
public:
    // Both the level and the object must match. Changing just the level name to "Other" is thus
    // enough to switch the reaction off while the same box is found again.
    [[nodiscard]] bool hasFoundReaction(const std::string& level, const std::string& object) override {
        return level == "Pet Level" && object == "box";
    }
    void reactToFound(const std::string& level, ispy::Object* object) override {
        calls().push_back("pet reacts " + level + " " + object->getName());
    }
    // Ownership goes to the caller; the hooks keep only a raw pointer to the newest cut-scene.
    // Numbers start at 1 because the counter is raised before it is used.
    [[nodiscard]] std::unique_ptr<FirstCutsceneWidget> createFirstCutscene() override {
        auto effect = std::make_unique<FakeCutscene>(++made);
        last = effect.get();
        return effect;
    }
    int made = 0;
    // Does not own its target. Once the interface has replaced a cut-scene and the deletion queue
    // has run, an older copy of this pointer must not be dereferenced.
    FakeCutscene* last = nullptr;
};

// A message shower that keeps the requests it is asked to show.
class RecordingShower : public tb::TbMessageShower {
public:
    // Stores a copy and does not call the base, so the requests can be compared field by field and
    // no bubble is put up.
    void showRequest(const SmallHintRequest& request) override { requests.push_back(request); }
    std::vector<SmallHintRequest> requests;
};

// 'r', 'g' or 'b' for a pixel that is (within blending's rounding) pure red, green or blue; '?'
// otherwise.
char colourAt(Kit::MemoryImage& image, int x, int y) {
    // The pixel is read as red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte
    // is ignored. For example 0xFFFF0000 splits into 255, 0, 0 and gives 'r'.
    const std::uint32_t pixel = interface_test::pixelAt(image, x, y);
    const int channels[3] = {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                             static_cast<int>(pixel & 0xFF)};
    const char names[3] = {'r', 'g', 'b'};
    for (int i = 0; i < 3; ++i) {
        // One channel must reach 250 and the other two must stay at 5 or below. So 252, 3, 3 still
        // counts as red, while a half-dark 128, 0, 0 or a mixed 255, 255, 0 gives '?'.
        bool pure = channels[i] >= 250;
        for (int j = 0; j < 3; ++j)
            if (j != i && channels[j] > 5) pure = false;
        if (pure) return names[i];
    }
    return '?';
}

class TbInterfacesTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        // The cursor factory goes into the wiring before the base set-up runs, since mApp is in
        // use as soon as that call returns. The cursor tests need the real service because they
        // look up its widget and its lock.
        mWiring.createCursors = [](BaseApp& app) { return Cursors::createAppCursorService(app); };
        BoardTest::SetUp();
        // The pet switch is a global that outlives the test, so its value is saved here and put
        // back in TearDown. Starting from false lets each test decide about the pet through the
        // hooks alone.
        mSavedPetFeatureOff = petFeatureOff;
        petFeatureOff = false;
        ispy::registerSceneKeys();
        mApp->mActive = true;
        writeFile("box.xml", kInterfacesLayout);
        writeFile("box_meta.xml", kInterfacesMeta);
    }
    // The order matters. The hooks objects are locals of the test body and already gone, so the
    // global pointer is dropped first. The interface then lets go of the task list before the list
    // is destroyed, and the application forgets the board before the board is. The deletion queue
    // is emptied while the application still exists, and the base tear-down comes last.
    void TearDown() override {
        setTbInterfacePetHooks(nullptr);
        petFeatureOff = mSavedPetFeatureOff;
        // Tests that build an interface directly never call makeBoard, so there may be no board
        // here, and a board may have no interface.
        if (mBoard && mBoard->getInterface()) mBoard->getInterface()->setTaskList(nullptr);
        mTasks.reset();
        mApp->currentWidget = nullptr;
        mBoard.reset();
        deleteQueued();
        BoardTest::TearDown();
    }

    // The current board on the box scene, its scene interface configured by `config` (written as
    // "tb_iface.xml"), its in-game interface by kHud.
    TbBoard& makeBoard(const std::string& config = "", bool spot = false) {
        // An empty configuration still needs a well-formed document with a root element, so a
        // placeholder element stands where the settings would be.
        writeFile("tb_iface.xml", config.empty() ? "<Nothing/>" : config);
        writeFile("hud.xml", kHud);
        // A second call within one test destroys the previous board at this assignment. References
        // to the board or its interface from an earlier call are dead afterwards and have to be
        // fetched again.
        mBoard = std::make_unique<TbBoard>(mApp.get(), spot);
        mBoard->Resize(0, 0, 1024, 768);
        // The script functions find the board through the application's current widget; with null
        // there, SwitchTab does nothing.
        mApp->currentWidget = mBoard.get();
        const XmlDocument hud("hud.xml");
        const XmlDocument levelDocument("box_meta.xml");
        // The in-game interface is built before the level is loaded, and it reads box_meta.xml as
        // it is on disk at this moment. A test that changes the scene data has to write it before
        // makeBoard.
        mBoard->loadInterface(mBoard.get(), hud, "", levelDocument, nullptr);
        mBoard->loadLevel("", "box.xml", "tb_iface.xml");
        return *mBoard;
    }
    // Needs a board made by makeBoard. The cast result is dereferenced without a check, so an
    // interface of an unrelated class would be a null dereference and not a test failure.
    CTbIspyInterface& iface() { return *dynamic_cast<CTbIspyInterface*>(mBoard->getInterface()); }
    ispy::Object* box() { return mBoard->getLevel()->findObject("box"); }
    std::string logText() { return interface_test::takeAppLog(*mApp); }
    // Empties the application's sound record and keeps the entries containing the id; the others
    // are lost as well. Two calls in a row therefore count separate periods, which is how the
    // opening and closing steps are told apart.
    std::vector<std::string> sounds(const std::string& id) {
        std::vector<std::string> found;
        for (const std::string& call : mApp->takeSounds())
            if (call.find(id) != std::string::npos) found.push_back(call);
        return found;
    }

    std::unique_ptr<TbBoard> mBoard;
    // The interface holds a plain pointer to this list, so the list has to be detached with
    // setTaskList(nullptr) before it is reset.
    std::unique_ptr<ispy::ISpyTaskShower> mTasks;
    bool mSavedPetFeatureOff = false;
};

// --- construction and script functions --------------------------------------------------------------

TEST_F(TbInterfacesTest, ConstructionRegistersTheFiveFunctionsAndReadsTheClickLimit) {
    // The limit is read while the interface is constructed, so the file has to be on disk first.
    // The second interface sees globals without a Penalties element and falls back to 3.
    writeFile("globals.xml", R"(<Penalties maxClicks="5"/>)");
    CTbBaseInterface withLimit(mApp.get(), nullptr);
    EXPECT_EQ(withLimit.clickLimit(), 5);
    writeFile("globals.xml", R"(<Tama featureOn="1"/>)");
    CTbBaseInterface plain(mApp.get(), nullptr);
    EXPECT_EQ(plain.clickLimit(), 3);
    EXPECT_TRUE(plain.penaltiesEnabled());
    EXPECT_TRUE(plain.autoItemsTab());
    EXPECT_TRUE(plain.isHoverTracking());
    std::vector<std::string> names;
    for (const auto& entry : plain.scriptFunctions())
        names.push_back(entry.first);
    // The comparison is exact, in the table's own iteration order, which is alphabetical here. A
    // newly registered function has to be added to this list at its place in that order.
    EXPECT_EQ(names, (std::vector<std::string>{"ButtonDepress", "EnablePenalties", "SetSmallHint",
                                               "StartFirstTamaCutsceneEffect", "SwitchTab"}));
    // Unknown names do nothing.
    EXPECT_FALSE(plain.runScriptFunction("NoSuchFunction", "1"));
}

TEST_F(TbInterfacesTest, EnablePenaltiesTakesOnlyZeroAndOne) {
    CTbBaseInterface scene(mApp.get(), nullptr);
    struct Case {
        const char* argument;
        bool result;
        bool enabledAfter;
    };
    // Each case starts from the state the previous one left.
    const Case cases[] = {{"0", true, false}, {"true", false, false}, {"", false, false},
                          {"1", true, true},  {"false", false, true}, {"00", false, true}};
    // "0" switches penalties off, and "true" and "" are then refused with the state still off. "1"
    // switches them on, and "false" and "00" are refused with the state still on. Refusals are
    // thus seen to keep either state, which independent cases would not show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(scene.runScriptFunction("EnablePenalties", c.argument), c.result);
        EXPECT_EQ(scene.penaltiesEnabled(), c.enabledAfter);
    }
    // The level's "function" actions reach the same table.
    scene.callFunction("EnablePenalties", nullptr, "0");
    EXPECT_FALSE(scene.penaltiesEnabled());
}

TEST_F(TbInterfacesTest, SwitchTabSwitchesOrLogsTheUnknownName) {
    TbBoard& board = makeBoard();
    calls().clear();
    iface().callFunction("SwitchTab", nullptr, "objectives");
    EXPECT_EQ(board.tabControl().mCurrent, board.objectives()->button());
    // The unknown name must leave the objectives tab current and write a log line quoting the
    // name, so a mistyped script argument can be found in the log.
    iface().callFunction("SwitchTab", nullptr, "cellar");
    EXPECT_EQ(board.tabControl().mCurrent, board.objectives()->button());
    EXPECT_NE(logText().find("Failed to switch to tab: \"cellar\""), std::string::npos);

    // Without an in-game interface on the current board nothing happens.
    mApp->currentWidget = nullptr;
    // The helper reaches the interface through the fixture's board, so it still works with no
    // current widget. An empty call list then shows that the request never got as far as the
    // board.
    calls().clear();
    iface().callFunction("SwitchTab", nullptr, "objectives");
    EXPECT_TRUE(calls().empty());
}

TEST_F(TbInterfacesTest, SetSmallHintShowsTheTextOnTheShower) {
    CTbBaseInterface scene(mApp.get(), nullptr);
    // Without a shower: nothing.
    scene.callFunction("SetSmallHint", nullptr, "SOME_TEXT");
    scene.setMessageShower(std::make_unique<ispy::SmallHintShower>());
    scene.callFunction("SetSmallHint", nullptr, "SOME_TEXT");
    // Both sides go through the application's text lookup, so the check holds whether or not the
    // text table has an entry for this key.
    EXPECT_EQ(scene.getMessageShower()->getText(), mApp->resolveText("SOME_TEXT"));
}

// A mini-game that records the buttons it hears and its skip.
class ButtonMiniBoard : public C2MinigameBoard {
public:
    using C2MinigameBoard::C2MinigameBoard;
    // Forwards after recording, because the base class turns the skip button's id into the skip.
    // Without the forward, "skip" would never appear in the expected list.
    void ButtonDepress(int id) override {
        calls().push_back("button " + std::to_string(id));
        C2MinigameBoard::ButtonDepress(id);
    }
    // Recorded instead of carried out, and finishing the level is emptied below, so the press has
    // no effect beyond the call list.
    void skipPuzzle() override { calls().push_back("skip"); }
    void finishLevel() override {}
};

TEST_F(TbInterfacesTest, ButtonDepressSendsTheDecimalIdToTheCurrentWidget) {
    writeFile("mini_level.xml", "<Level/>");
    writeFile(
        "mini_iface.xml",
        R"(<SkipButton id="12" x="20" y="676"><Normal path="interface/tb_ispy/skip/normal.png"/></SkipButton>)");
    ButtonMiniBoard board(mApp.get(), "", "");
    board.Resize(0, 0, 1024, 768);
    board.loadLevel("mini_level.xml", "mini_iface.xml", "minigame");
    mApp->currentWidget = &board;
    CTbBaseInterface scene(mApp.get(), nullptr);
    calls().clear();
    for (const char* argument : {"12", "abc", "12abc", " 12", "", "99999999999"})
        scene.callFunction("ButtonDepress", nullptr, argument);
    // Six arguments give seven entries, since 12 is the skip button's id in the file above and
    // also causes "skip". The other five each arrive as button 0: letters, a number with a tail, a
    // leading blank, an empty string, and 99999999999, which does not fit a 32-bit int. A partly
    // numeric argument is not cut down to its digits.
    EXPECT_EQ(calls(), (std::vector<std::string>{"button 12", "skip", "button 0", "button 0", "button 0",
                                                 "button 0", "button 0"}));
    // A current widget that is no button listener hears nothing.
    Kit::Widget plain;
    mApp->currentWidget = &plain;
    calls().clear();
    scene.callFunction("ButtonDepress", nullptr, "12");
    EXPECT_TRUE(calls().empty());
    // Both widgets used here are locals, so the application must forget them before they go out of
    // scope.
    mApp->currentWidget = nullptr;
}

TEST_F(TbInterfacesTest, FirstTamaCutsceneOnlyWithThePetAndTheSecondReplacesTheFirst) {
    TbBoard& board = makeBoard();
    FakePetHooks pet;
    // Pet feature off (no hooks): nothing.
    iface().callFunction("StartFirstTamaCutsceneEffect", nullptr, "cut/first.xml");
    EXPECT_EQ(board.firstPetCutscene, nullptr);

    // With the pet switch off in neither case, the hooks alone make the difference: the same call
    // that did nothing before now creates a cut-scene.
    setTbInterfacePetHooks(&pet);
    iface().callFunction("StartFirstTamaCutsceneEffect", nullptr, "cut/first.xml");
    ASSERT_EQ(pet.made, 1);
    FakeCutscene* first = pet.last;
    // The first cut-scene is put into the widget manager by hand, so that its removal by the
    // second start can be observed through its manager pointer.
    mApp->GetWidgetManager()->AddWidget(first);
    EXPECT_EQ(board.firstPetCutscene, first);
    EXPECT_EQ(first->loadedPath, "cut/first.xml");
    EXPECT_EQ(first->loadedLevel, board.getLevel());

    iface().callFunction("StartFirstTamaCutsceneEffect", nullptr, "cut/second.xml");
    ASSERT_EQ(pet.made, 2);
    EXPECT_EQ(board.firstPetCutscene, pet.last);
    EXPECT_EQ(iface().firstCutscene(), pet.last);
    EXPECT_EQ(pet.last->loadedPath, "cut/second.xml");
    // The first left the manager and goes after the update: exactly one is left, the second.
    EXPECT_EQ(first->mWidgetManager, nullptr);
    deleteQueued();
    // Two were created, so a count of one means the replaced cut-scene was destroyed and the new
    // one was not.
    EXPECT_EQ(FakeCutscene::alive, 1);

    // The pet feature switched off in the globals: nothing either.
    petFeatureOff = true;
    iface().callFunction("StartFirstTamaCutsceneEffect", nullptr, "cut/third.xml");
    petFeatureOff = false;
    EXPECT_EQ(pet.made, 2);
}

// A cut-scene that took itself over is no longer the interface's: a later start neither removes
// nor deletes it.
TEST_F(TbInterfacesTest, ACutsceneReleasedFromItsInterfaceOutlivesTheNextStart) {
    makeBoard();
    FakePetHooks pet;
    setTbInterfacePetHooks(&pet);
    // Taken as a baseline so the check further down counts just the two cut-scenes of this test.
    const int aliveBefore = FakeCutscene::alive;
    iface().callFunction("StartFirstTamaCutsceneEffect", nullptr, "obj");
    FakeCutscene* released = pet.last;
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->owner, &iface());
    mApp->GetWidgetManager()->AddWidget(released);
    // The release clears both directions, the interface's pointer and the cut-scene's owner, and
    // returns true. With no owner left, a second call returns false and changes nothing.
    EXPECT_TRUE(released->releaseFromOwner());
    EXPECT_EQ(iface().firstCutscene(), nullptr);
    EXPECT_EQ(released->owner, nullptr);
    EXPECT_FALSE(released->releaseFromOwner()) << "only once";

    iface().callFunction("StartFirstTamaCutsceneEffect", nullptr, "obj");
    deleteQueued();
    // Two more than the baseline: the released cut-scene survived the second start and the
    // deletion queue, and the newly started one belongs to the interface.
    EXPECT_EQ(FakeCutscene::alive, aliveBefore + 2);
    EXPECT_EQ(released->mWidgetManager, mApp->GetWidgetManager()) << "still playing";
    // After the release the test is the owner. It takes the widget out of the manager before
    // deleting it, or the manager would keep a pointer to freed memory.
    mApp->GetWidgetManager()->RemoveWidget(released);
    delete released;
}

// --- wrong clicks -------------------------------------------------------------------------------------

TEST_F(TbInterfacesTest, WrongClickProcessingOffGivesNoParticlesSoundCountOrPenalty) {
    // Each pass builds a fresh board, because the setting is read from the interface configuration
    // when the level is loaded.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        makeBoard(std::string("<WrongClickProcessing enabled=\"") + (enabled ? "1" : "0") + "\"/>");
        EXPECT_EQ(iface().wrongClickProcessing(), enabled);
        EXPECT_EQ(iface().getWrongClickParticles() != nullptr, enabled);
        (void)mApp->takeSounds();
        calls().clear();
        for (int i = 0; i < 3; ++i)
            iface().clickedNothing(500, 300, false);
        // Three clicks give three sounds and three board calls when processing is on, and none
        // when it is off. Three is also the click limit used when the globals name none, so a
        // penalty counted by the interface itself would have a chance to show in the check that
        // follows.
        EXPECT_EQ(sounds("wrong_click").size(), enabled ? 3u : 0u);
        EXPECT_EQ(calls().size(), enabled ? 3u : 0u);
        EXPECT_EQ(iface().getPenaltyCount(), 0); // the game's penalties are the board's
        if (!enabled) {
            EXPECT_EQ(iface().getWrongClicks(), 0);
        }
    }
}

// --- sublocations -------------------------------------------------------------------------------------

TEST_F(TbInterfacesTest, OpenWorldStepsOnOpeningAndClosingOnlyForAnOpenWorldLocation) {
    TbBoard& board = makeBoard();
    tb_ispy::ISpyGraph graph;
    // The names cover a sublocation marked as open world, one known but not marked, and, with the
    // attic left out, one the graph does not know at all.
    for (const auto& [name, open] :
         {std::pair<const char*, bool>{"[root]", true}, {"cabinet", true}, {"closet", false}}) {
        auto location = std::make_unique<tb_ispy::ISpyGraph::Location>();
        location->name = name;
        location->openWorld = open;
        graph.locations.push_back(std::move(location));
    }
    // The locations are filled in by hand and no file is read, so the graph has to be marked as
    // loaded explicitly.
    graph.loaded = true;
    GoalSubloc cabinet("cabinet");
    GoalSubloc closet("closet");
    GoalSubloc attic("attic");

    // Without a graph: nothing.
    (void)mApp->takeSounds();
    iface().setSublocationShown(&cabinet, true);
    iface().setSublocationShown(&cabinet, false);
    EXPECT_TRUE(sounds("openworld_steps").empty());

    board.graph = &graph;
    // Only the cabinet gives steps, one on opening and one on closing. The closet is in the graph
    // but not open world, and the attic has no entry; both stay silent, though the current
    // sublocation name follows them in the same way.
    for (GoalSubloc* sublocation : {&cabinet, &closet, &attic}) {
        SCOPED_TRACE(sublocation->getName());
        iface().setSublocationShown(sublocation, true);
        EXPECT_EQ(iface().currentSublocation(), sublocation->getName());
        EXPECT_EQ(sounds("openworld_steps").size(), sublocation == &cabinet ? 1u : 0u);
        iface().setSublocationShown(sublocation, false);
        EXPECT_EQ(sounds("openworld_steps").size(), sublocation == &cabinet ? 1u : 0u);
        EXPECT_EQ(iface().currentSublocation(), "");
    }
}

TEST_F(TbInterfacesTest, ObjectivesShowTheSublocationsGoalThenTheBoardsAgain) {
    TbBoard& board = makeBoard();
    // The board's own goal is the text to return to: it must show again after a sublocation with a
    // goal closes, and stay when one without a goal opens.
    board.setGoalText("Find everything.");
    GoalSubloc withGoal("cabinet");
    withGoal.setGoalText("Open the cabinet.");
    GoalSubloc withoutGoal("closet");
    Objectives* objectives = board.objectives();
    ASSERT_NE(objectives, nullptr);

    iface().setSublocationShown(&withGoal, true);
    ASSERT_TRUE(objectives->mCurrentText);
    EXPECT_EQ(objectives->mCurrentText->getText(), "Open the cabinet.");
    iface().setSublocationShown(&withGoal, false);
    EXPECT_EQ(objectives->mCurrentText->getText(), "Find everything.");
    iface().setSublocationShown(&withoutGoal, true);
    EXPECT_EQ(objectives->mCurrentText->getText(), "Find everything.");
    iface().setSublocationShown(&withoutGoal, false);

    // An owner set by the sublocation that holds the interface takes the board's place.
    GoalContainer owner;
    owner.setGoalText("The owner's goal.");
    // The owner is consulted in place of the board when the opened sublocation has no goal of its
    // own, which is why the closet now gives the owner's text.
    iface().setGoalOwner(&owner);
    iface().setSublocationShown(&withoutGoal, true);
    EXPECT_EQ(objectives->mCurrentText->getText(), "The owner's goal.");
    iface().setSublocationShown(&withoutGoal, false);
    // The owner is a local and the interface keeps only its address, so it is cleared before the
    // test returns.
    iface().setGoalOwner(nullptr);
}

TEST_F(TbInterfacesTest, CloseAllSublocationsClosesEachInOrder) {
    makeBoard();
    GoalSubloc first("first");
    GoalSubloc second("second");
    iface().setSublocationShown(&first, true);
    iface().setSublocationShown(&second, true);
    ASSERT_EQ(iface().getSublocationStack().size(), 2u);
    // Closing has to empty the stack and also clear the level's flag for each sublocation. The
    // flag is the name inside "[sublocation_...]", so "first" gives "[sublocation_first]"; a flag
    // left set would tell the level that the sublocation is still open.
    iface().closeAllSublocations();
    EXPECT_TRUE(iface().getSublocationStack().empty());
    EXPECT_FALSE(mBoard->getLevel()->getFlags().hasFlag("[sublocation_first]"));
    EXPECT_FALSE(mBoard->getLevel()->getFlags().hasFlag("[sublocation_second]"));
}

// --- cursor -------------------------------------------------------------------------------------------

TEST_F(TbInterfacesTest, CursorRulesForHeldItemsAndTheModalHandler) {
    makeBoard();
    CursorWidgetNew* widget = Cursors::getAppCursorWidget(*mApp);
    ASSERT_NE(widget, nullptr);
    ispy::Object item;
    // The two item settings act separately. usesInventory decides whether the cursor widget draws
    // the held item over cursor 13; hideCursorOnUse replaces that with cursor 11 and locks the
    // cursor service.
    struct Case {
        const char* name;
        bool held;
        bool usesInventory;
        bool hidesCursor;
        int cursor;
        bool itemShown;
        bool locked;
    };
    const Case cases[] = {
        {"nothing held: the base rules", false, true, false, 0, false, false},
        {"held, drawn by the widget", true, true, false, 13, true, false},
        {"held, not drawn", true, false, false, 13, false, false},
        {"held, hiding the cursor", true, true, true, 11, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row leaves the cursor locked, and a locked cursor makes updateCursor set
        // nothing. Releasing the lock and hiding the item first keeps every row independent of the
        // one before it.
        if (mApp->cursors->isLocked()) mApp->cursors->releaseLock();
        widget->mItemShown = false;
        item.mUsesInventory = c.usesInventory;
        item.hideCursorOnUse = c.hidesCursor;
        iface().setHeldItem(c.held ? &item : nullptr);
        iface().mouseMove(500, 300);
        mApp->mCursors.clear();
        iface().updateCursor();
        ASSERT_FALSE(mApp->mCursors.empty());
        // The record was cleared just before the update, so the front entry is the first cursor
        // this update asked for. Later entries are not compared.
        EXPECT_EQ(mApp->mCursors.front(), c.cursor);
        EXPECT_EQ(widget->mItemShown, c.itemShown);
        EXPECT_EQ(mApp->cursors->isLocked(), c.locked);
        if (c.locked) {
            // An override already running: nothing more.
            mApp->mCursors.clear();
            iface().updateCursor();
            EXPECT_TRUE(mApp->mCursors.empty());
        }
    }
    if (mApp->cursors->isLocked()) mApp->cursors->releaseLock();
    // The held item is a local, so the interface must drop it before the test ends.
    iface().setHeldItem(nullptr);

    // A modal handler takes the cursor: the interface sets none.
    class Modal : public ispy::ModalInputHandler {
    public:
        void mouseMove(int, int) override {}
        bool mouseDown(int, int, int) override { return true; }
        bool mouseUp(int, int, int) override { return true; }
        void mouseDrag(int, int) override {}
        void update(float) override {}
        void draw(Kit::Graphics*) override {}
        void drawHud(Kit::Graphics*) override {}
        void drawTop(Kit::Graphics*) override {}
        void updateCursor() override {}
    } modal;
    iface().setModalHandler(&modal);
    mApp->mCursors.clear();
    iface().updateCursor();
    EXPECT_TRUE(mApp->mCursors.empty());
    // The handler lives on this function's stack, so it is taken out again before the function
    // returns.
    iface().setModalHandler(nullptr);
}

TEST_F(TbInterfacesTest, SpotOnWithoutCursorUseShowsCursorElevenInThePlayArea) {
    writeFile("spot_meta.xml",
              R"(<Object name="box"><Layer name="box" active="1"/><Clicker task_name="find_box"/></Object>
<Spotlight path="interface/penalty" useWithCursor="0"/>)");
    // The level and its settings are paired by name, "spot.xml" with "spot_meta.xml", as "box.xml"
    // is with "box_meta.xml".
    writeFile("spot.xml", kInterfacesLayout);
    makeBoard("", true);
    // makeBoard has loaded the box scene; this second load brings in the Spotlight settings. The
    // interface is fetched only after it, so the reference belongs to the scene under test.
    mBoard->loadLevel("", "spot.xml", "tb_iface.xml");
    auto& spot = dynamic_cast<C2InterfaceSpot&>(*mBoard->getInterface());
    EXPECT_FALSE(spot.useWithCursor());
    EXPECT_FALSE(spot.isSpotActive());
    ispy::Object item;
    spot.setHeldItem(&item);
    spot.mouseMove(500, 300);

    mApp->mCursors.clear();
    // The switch sets the cursor at once, without waiting for an update, and asks for exactly one.
    // The update that follows gives 11 again although an item is held, so the spotlight comes
    // before the held item's rules.
    spot.setSpotActive(true);
    EXPECT_EQ(mApp->mCursors, std::vector<int>{11});
    mApp->mCursors.clear();
    spot.updateCursor();
    EXPECT_EQ(mApp->mCursors, std::vector<int>{11});

    // Off: cursor 0, then the held item's rules.
    mApp->mCursors.clear();
    // Switching off sets cursor 0 straight away. The held item's cursor 13 returns only with the
    // next update.
    spot.setSpotActive(false);
    EXPECT_EQ(mApp->mCursors, std::vector<int>{0});
    mApp->mCursors.clear();
    spot.updateCursor();
    ASSERT_FALSE(mApp->mCursors.empty());
    EXPECT_EQ(mApp->mCursors.front(), 13);
    spot.setHeldItem(nullptr);
}

TEST_F(TbInterfacesTest, SpotlightAtTheScreenEdgeFillsOnlyPositiveRectangles) {
    // 4 × 4: the top-left pixel red, the rest blue.
    std::vector<std::uint32_t> pixels(16, 0xFF0000FFu);
    // This is the picture's only red pixel, and the darkness around the picture is expected to be
    // red as well, so the test fixes the fill colour to that of the top-left corner.
    pixels[0] = 0xFFFF0000u;
    interface_test::writePng("spot/light.png", 4, 4, pixels);
    C2InterfaceSpot spot(mApp.get(), nullptr);
    XmlDocument meta;
    ASSERT_TRUE(meta.loadFromText(R"(<Spotlight path="spot/light.png" present="1"/>)", "meta.xml"));
    spot.loadLevelSettings(meta);
    ASSERT_NE(spot.spotImage(), nullptr);
    // Half of the 4 by 4 picture: the offset from its corner to the pointer. A pointer at (500,
    // 400) puts the corner at (498, 398).
    EXPECT_EQ(spot.spotX(), 2);
    EXPECT_EQ(spot.spotY(), 2);
    EXPECT_TRUE(spot.isSpotActive());

    struct Case {
        const char* name;
        Kit::Point cursor;
        // Pixels expected red (darkness) and blue (the picture).
        std::vector<Kit::Point> red;
        std::vector<Kit::Point> blue;
    };
    const Case cases[] = {
        // Spot at (−1, −1): nothing above or to the left; below and right are filled.
        {"top-left edge", {1, 1}, {{0, 10}, {500, 500}, {10, 0}, {1023, 767}}, {{0, 1}, {1, 0}, {2, 2}}},
        // Spot at (1020, 764): the picture runs off the screen; nothing below or right.
        {"bottom-right edge", {1022, 766}, {{0, 0}, {1019, 766}, {500, 763}}, {{1021, 765}, {1023, 767}}},
        {"inside", {500, 400}, {{0, 0}, {1023, 767}, {497, 400}, {502, 400}}, {{499, 399}, {501, 401}}},
    };
    // For the "inside" row the picture covers 498 to 501 across and 398 to 401 down, so (499, 399)
    // is blue while (497, 400) and (502, 400) lie just outside and are red. For "top-left edge"
    // the corner falls at (−1, −1), the red pixel is off the screen and (0, 1) already belongs to
    // the blue part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen starts green, a colour neither the picture nor the darkness contains. Any
        // pixel the drawing leaves out stays recognisable.
        auto screen = interface_test::makeImage(1024, 768, 0xFF00FF00u);
        // Supplies the pointer position from the table, so the drawing does not depend on where
        // the real mouse is.
        spot.setCursorSource([&](Kit::Point& point) {
            point = c.cursor;
            return true;
        });
        Kit::Graphics g(screen.get());
        spot.draw(&g);
        for (const Kit::Point& p : c.red)
            EXPECT_EQ(colourAt(*screen, p.mX, p.mY), 'r') << p.mX << "," << p.mY;
        for (const Kit::Point& p : c.blue)
            EXPECT_EQ(colourAt(*screen, p.mX, p.mY), 'b') << p.mX << "," << p.mY;
        int green = 0;
        // Looks at all 1024 × 768 pixels, because a gap one pixel wide between the picture and a
        // filled rectangle would slip past the few sample points above.
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (colourAt(*screen, x, y) == 'g') ++green;
        EXPECT_EQ(green, 0);
    }

    // Spot off, or no image: nothing drawn.
    spot.setSpotActive(false);
    auto screen = interface_test::makeImage(8, 8, 0xFF00FF00u);
    Kit::Graphics g(screen.get());
    spot.draw(&g);
    EXPECT_EQ(colourAt(*screen, 0, 0), 'g');
}

// --- finds and uses -----------------------------------------------------------------------------------

TEST_F(TbInterfacesTest, TaskObjectFoundSendsMessage102AfterTheBaseAndThePetReacts) {
    TbBoard& board = makeBoard();
    // The recording list replaces the plain one so that the moment of counting appears in the same
    // call list as the message and the pet's reaction.
    mTasks = std::make_unique<RecordingTasks>(board.getLevel());
    (void)mTasks->loadTasks();
    mTasks->activateAllTasks();
    iface().setTaskList(mTasks.get());
    RecordingInterfacesListener listener;
    // The queue is given the address of a local listener, so it must be unsubscribed before the
    // test ends. The second half does that and uses it to check that no message arrives.
    board.messageQueue().subscribe(102, &listener);
    FakePetHooks pet;
    setTbInterfacePetHooks(&pet);
    mApp->currentLevelName = "Pet Level";
    calls().clear();

    iface().taskObjectFound("find_box", box());
    // The full order is fixed here: the base counts the find first, then message 102 carries the
    // task name, and the pet reacts last with the level and object names. Swapping two steps in
    // the interface breaks this comparison.
    EXPECT_EQ(calls(), (std::vector<std::string>{"counted find_box", "message 102 find_box",
                                                 "pet reacts Pet Level box"}));

    // Another level: no reaction; no listener: no message.
    board.messageQueue().unsubscribeAll(&listener);
    mApp->currentLevelName = "Other";
    calls().clear();
    iface().taskObjectFound("find_box", box());
    // rfind with position 0 is a prefix test, so each remaining entry must begin with "counted".
    // The loop also accepts an empty list, leaving open whether the task list is asked again for a
    // task already found.
    for (const std::string& call : calls())
        EXPECT_EQ(call.rfind("counted", 0), 0u) << call;
}

TEST_F(TbInterfacesTest, SuccessfulUseSwitchesToTheItemsTabUnlessSwitchedOff) {
    makeBoard(R"(<AppliedOkEffect path="./ps/ispy_found.ps" stop="0.5" x="0" y="0"/>)");
    ASSERT_NE(iface().appliedOkParticles(), nullptr);
    // The effect is created with the configuration but must not run yet; a successful use starts
    // it.
    EXPECT_TRUE(iface().appliedOkParticles()->isStopped());
    UseTarget target;
    ispy::Object item;
    struct Case {
        const char* name;
        bool accepts;
        bool autoItemsTab;
        bool switched;
        bool particlesRunning;
    };
    const Case cases[] = {
        {"success", true, true, true, true},
        {"failure", false, true, false, false},
        {"success, switch off", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.accepts = c.accepts;
        iface().setAutoItemsTab(c.autoItemsTab);
        calls().clear();
        EXPECT_EQ(iface().applyHeldItem(&target, &item), c.accepts);
        // The tab request must be the last call of the use. A refused item gives neither tab nor
        // particles, while switching the automatic tab off removes the tab and leaves the
        // particles running.
        EXPECT_EQ(!calls().empty() && calls().back() == "tab items", c.switched);
        EXPECT_EQ(!iface().appliedOkParticles()->isStopped(), c.particlesRunning);
        // Stopped by hand so that the next row starts from a resting effect; otherwise the
        // "failure" row would see the particles of the "success" row.
        iface().appliedOkParticles()->stop();
    }
}

TEST_F(TbInterfacesTest, ShowMessageAsksTheGameShowerAtTheMouseWithATimeOnlyWithoutTarget) {
    makeBoard();
    auto shower = std::make_unique<RecordingShower>();
    // The reference is taken before the shower is moved into the interface. Moving the unique_ptr
    // does not move the object, so the reference stays valid for as long as the interface keeps
    // this shower.
    RecordingShower& recording = *shower;
    iface().setMessageShower(std::move(shower));
    iface().showMessage(box(), "SOME_TEXT");
    iface().showMessage(nullptr, "SOME_TEXT");
    ASSERT_EQ(recording.requests.size(), 2u);
    EXPECT_EQ(recording.requests[0].target, box());
    EXPECT_EQ(recording.requests[0].flags, SmallHintRequest::kAtMouse);
    EXPECT_EQ(recording.requests[0].text, mApp->resolveText("SOME_TEXT"));
    EXPECT_EQ(recording.requests[1].target, nullptr);
    // With no target the request also carries a time, the shower's default hang time, so the
    // bubble ends by itself. With a target just the mouse flag is set.
    EXPECT_EQ(recording.requests[1].flags, SmallHintRequest::kAtMouse | SmallHintRequest::kTime);
    EXPECT_FLOAT_EQ(recording.requests[1].time, recording.mDefaultHangTime);
    // The scene's "Message" action comes through showSmallHint to the same place.
    SmallHintRequest request;
    request.text = "direct";
    iface().showSmallHint(request);
    ASSERT_EQ(recording.requests.size(), 3u);
    EXPECT_EQ(recording.requests[2].text, "direct");
}

// --- configuration and found records -----------------------------------------------------------------

TEST_F(TbInterfacesTest, FlightAreasFromSplineChildrenIgnoreBadIndexes) {
    writeFile(
        "curve.xml",
        R"(<NaturalCubicSpline isClosed="0" granularity="8"><Point x="100" y="50"/></NaturalCubicSpline>)");
    // Area numbers in the file count from 1: area 2 fills the entry at index 1. Area 0 would fall
    // before the first of the nine entries and area 10 after the last, so both are ignored and
    // their time of 5 must appear nowhere.
    makeBoard(R"(<FoundEffect particles="./ps/ispy_found.ps" particle_delay="0.3" fly_size="40">
        <Spline area="0" time="5" path="curve.xml"/>
        <Spline area="10" time="5" path="curve.xml"/>
        <Spline area="2" time="1.5" path="curve.xml"/>
        </FoundEffect>)");
    EXPECT_FLOAT_EQ(iface().foundEffectPrototype().getFlySize(), 40.0f);
    EXPECT_FLOAT_EQ(iface().foundEffectPrototype().getParticleDelay(), 0.3f);
    const C2FoundEffect::FlightAreas& areas = iface().flightAreas();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(i);
        // The areas divide 1024 × 768 into three columns and three rows. Whole-number division
        // makes the columns uneven: they start at 0, 341 and 682 and are 341, 341 and 342 wide, so
        // they meet without a gap and end at 1024. Taking each width as the difference of two
        // edges gives that; a plain 1024 / 3 would leave the last pixel uncovered.
        EXPECT_EQ(areas[i].rect,
                  Kit::Rect(static_cast<int>(i % 3) * 1024 / 3, static_cast<int>(i / 3) * 768 / 3,
                            (static_cast<int>(i % 3) + 1) * 1024 / 3 - static_cast<int>(i % 3) * 1024 / 3,
                            256));
        EXPECT_FLOAT_EQ(areas[i].time, i == 1 ? 1.5f : 0.0f);
        EXPECT_EQ(areas[i].spline.getPoints().empty(), i != 1);
    }
}

TEST_F(TbInterfacesTest, FoundRecordFliesToTheTaskAndItsTrailOutlivesIt) {
    TbBoard& board =
        makeBoard(R"(<FoundEffect particles="./ps/ispy_found.ps" particle_delay="0" fly_size="40"/>)");
    mTasks = std::make_unique<ispy::ISpyTaskShower>(board.getLevel());
    (void)mTasks->loadTasks();
    mTasks->activateAllTasks();
    iface().setTaskList(mTasks.get());
    (void)mApp->takeSounds();
    // A plain layer with a picture to fly (the scene's rectangle layers draw themselves).
    ispy::Layer layer;
    // The smart pointer takes over the new picture. The flight needs a size and a centre to start
    // from, and this picture provides both without drawing anything.
    layer.Graphic = graphic::GraphicPtr(new SizedInterfacesGraphic(40, 40));
    layer.Graphic->setCenter(125, 125);
    ispy::Object coin;
    coin.setName("coin");
    coin.taskName = "find_box";
    // A task name alone is not enough to fly; the object also has to be marked as having a clicker
    // to count as a task object.
    coin.hasClicker = true;
    coin.addLayer(&layer);

    ASSERT_TRUE(iface().findObject(&coin));
    EXPECT_EQ(sounds("object_found").size(), 1u);
    EXPECT_TRUE(coin.Found);
    ASSERT_EQ(iface().getFoundFlights().size(), 1u);
    auto* record = dynamic_cast<C2FoundEffect*>(iface().getFoundFlights().front().get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getFinishHandler(), &iface());
    EXPECT_FALSE(record->getPath().getPoints().empty());
    // Noted now because the record is destroyed when its flight ends. The later check on the trail
    // then follows what this record really had.
    const bool hadTrail = record->getParticles() != nullptr;

    // The flight runs to its end; the trail moves to the interface and goes once it has ended.
    for (int i = 0; i < 1000 && !iface().getFoundFlights().empty(); ++i)
        iface().update(0.01f);
    // At 0.01 per step the loop allows at most 10 seconds of flight, so a flight that never ends
    // fails here instead of hanging the run. The trail gets up to 20 seconds in the same way.
    EXPECT_TRUE(iface().getFoundFlights().empty());
    EXPECT_EQ(iface().trailingParticles().size(), hadTrail ? 1u : 0u);
    for (int i = 0; i < 2000 && !iface().trailingParticles().empty(); ++i)
        iface().everyFrame(0.01f);
    EXPECT_TRUE(iface().trailingParticles().empty());
}

TEST_F(TbInterfacesTest, NoRemoveObjectGetsARecordWithoutFlight) {
    makeBoard();
    // The object stays in the scene, so its record has no path and a flight end of 0. It must
    // still be marked as found, or it could be found a second time.
    box()->noRemove = true;
    auto record = iface().makeFoundAnimation(box());
    auto* effect = dynamic_cast<C2FoundEffect*>(record.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->getPath().getPoints().empty());
    EXPECT_FLOAT_EQ(effect->getFlightEnd(), 0.0f);
    EXPECT_TRUE(box()->Found);
}

TEST_F(TbInterfacesTest, SetTotalTasksCountReachesTheGamesTaskPanelAndItsCounterOnly) {
    // The box's click runs the action as a level's script would.
    writeFile("box_meta.xml",
              R"(<Object name="box"><Layer name="box" active="1"/><Clicker task_name="find_box"/>
<Click><Action name="SetTotalTasksCount" taskCount="7"/></Click></Object>)");
    TbBoard& board = makeBoard();

    // The game's panel takes the total, and its "%d / %d" counter shows it.
    tb_ispy::TaskShower panel(board.getLevel());
    // The panel gets its texts from the game's own panel file. The single task of the box scene
    // gives "0 / 1" before the script action runs.
    panel.loadPanel(XmlDocument("interface/tb_ispy/ispy.xml"));
    panel.prepareTasks();
    ASSERT_NE(panel.tasksLeft, nullptr);
    EXPECT_EQ(panel.tasksLeft->getText(), "0 / 1");
    iface().setTaskList(&panel);
    (void)box()->runClick();
    // The action changes the total and the counter text together; the found count on the left
    // stays 0, giving "0 / 7".
    EXPECT_EQ(panel.getTotal(), 7);
    EXPECT_EQ(panel.tasksLeft->getText(), "0 / 7");

    // A plain task list is left alone.
    mTasks = std::make_unique<ispy::ISpyTaskShower>(board.getLevel());
    (void)mTasks->loadTasks();
    const int before = mTasks->getTotal();
    // Swapping the list also makes the interface forget the panel, which is a local. The same
    // click then has to leave a list of the plain class with its old total.
    iface().setTaskList(mTasks.get());
    (void)box()->runClick();
    EXPECT_EQ(mTasks->getTotal(), before);
}

TEST_F(TbInterfacesTest, FoundRecordFliesOnlyTaskAndInventoryObjectsAndChecksTheEmbeddedGate) {
    TbBoard& board = makeBoard();
    mTasks = std::make_unique<ispy::ISpyTaskShower>(board.getLevel());
    iface().setTaskList(mTasks.get());
    class FlyInventory : public ispy::Inventory {
    public:
        // A fixed point far from the box, so a path ending at (900, 40) can only have been aimed
        // at the inventory.
        [[nodiscard]] Kit::Point getFlyTarget(ispy::Object*) override { return {900, 40}; }
    } inventory;
    iface().setInventory(&inventory);

    struct Case {
        const char* name;
        bool clicker;
        bool inventoryData;
        bool flies;
    };
    const Case cases[] = {
        {"task object", true, false, true},
        {"inventory object", false, true, true},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ispy::Layer layer;
        layer.Graphic = graphic::GraphicPtr(new SizedInterfacesGraphic(40, 40));
        layer.Graphic->setCenter(125, 125);
        ispy::Object object;
        object.taskName = "find_box";
        object.hasClicker = c.clicker;
        // Having inventory data is what makes an object an inventory object here; its contents do
        // not matter.
        if (c.inventoryData) object.inventory = std::make_unique<ispy::Object::InventoryData>();
        object.addLayer(&layer);
        auto record = iface().makeFoundAnimation(&object);
        auto* effect = dynamic_cast<C2FoundEffect*>(record.get());
        ASSERT_NE(effect, nullptr);
        // A record is created in all three rows, and an empty path is what marks the object that
        // does not fly. The row with neither a clicker nor inventory data must give such a record.
        EXPECT_EQ(!effect->getPath().getPoints().empty(), c.flies);
        if (c.flies) {
            // The end point depends on the kind of object: the task's place in the list for a
            // clicker, the inventory's point otherwise. The last point of the path must match it
            // exactly.
            const Kit::Point target =
                c.clicker ? mTasks->getTargetPoint("find_box", &object) : Kit::Point(900, 40);
            EXPECT_EQ(effect->getPath().getPoints().back(), target);
        }
    }

    // The default-animation switch gives the base's animation and one "object_found".
    iface().useDefaultAnimation = true;
    (void)mApp->takeSounds();
    auto plain = iface().makeFoundAnimation(box());
    EXPECT_EQ(dynamic_cast<C2FoundEffect*>(plain.get()), nullptr);
    // Exactly one sound: the base's animation plays "object_found" itself, so the game's interface
    // must not add another when it hands over to the base.
    EXPECT_EQ(sounds("object_found").size(), 1u);
    iface().useDefaultAnimation = false;

    // A find inside an embedded scene with a gate and "gateAutoOff" runs its completion check.
    XmlDocument element;
    ASSERT_TRUE(element.loadFromText(R"(<SubLocation gateAutoOff="1"/>)", "subloc.xml"));
    ispy::Object* gate = box();
    tb_ispy::TbEmbeddedISpy cabinet;
    cabinet.init("cabinet", gate, board.getLevel(), element.child("SubLocation"));
    auto owned = std::make_unique<ispy::Object>(&cabinet);
    owned->setName("key");
    owned->taskName = "key";
    ispy::Object* key = cabinet.addObject(std::move(owned));
    // The key is entered as the embedded scene's only own object, so finding it completes the
    // scene. The gate, which is the box, must then turn inactive as a result of the completion
    // check.
    cabinet.mOwnObjects = {key};
    ASSERT_TRUE(gate->Active);
    (void)iface().makeFoundAnimation(key);
    EXPECT_TRUE(key->Found);
    EXPECT_FALSE(gate->Active);
    // The inventory is a local of this test, so the interface must let go of it here.
    iface().setInventory(nullptr);
}

TEST_F(TbInterfacesTest, PointerNearTheBubbleShowsThePlainCursorWithoutTheItem) {
    makeBoard();
    class NearShower : public tb::TbSmallHintShower {
    public:
        [[nodiscard]] bool bandHitTest(int, int, int margin) const override {
            margins.push_back(margin);
            return near;
        }
        // Mutable because the overridden hit test is const but has to record the margin it was
        // asked with.
        mutable std::vector<int> margins;
        bool near = true;
    };
    auto shower = std::make_unique<NearShower>();
    NearShower& near = *shower;
    iface().setMessageShower(std::move(shower));
    CursorWidgetNew* widget = Cursors::getAppCursorWidget(*mApp);
    ispy::Object item;
    iface().setHeldItem(&item);
    iface().mouseMove(500, 300);
    // Set to true beforehand, so that the later false shows the update really hid the item and did
    // not merely leave it hidden.
    widget->mItemShown = true;
    mApp->mCursors.clear();
    iface().updateCursor();
    ASSERT_FALSE(mApp->mCursors.empty());
    EXPECT_EQ(mApp->mCursors.front(), 0);
    EXPECT_FALSE(widget->mItemShown);
    // The interface asks for a band of 60 around the bubble. Within it the pointer shows cursor 0
    // even though an item is held; outside, cursor 13 and the item return on the next update.
    EXPECT_EQ(near.margins.back(), 60);
    // Away from it the held item's rules apply again.
    near.near = false;
    mApp->mCursors.clear();
    iface().updateCursor();
    ASSERT_FALSE(mApp->mCursors.empty());
    EXPECT_EQ(mApp->mCursors.front(), 13);
    EXPECT_TRUE(widget->mItemShown);
    iface().setHeldItem(nullptr);
}

TEST_F(TbInterfacesTest, SpotSwitchedOnClosesTheMessageAndHideSmallHintHidesIt) {
    class CountingShower : public ispy::SmallHintShower {
    public:
        // Counts instead of hiding, so the test can tell one request from two.
        void hideMessage() override { ++hides; }
        int hides = 0;
    };
    C2InterfaceSpot spot(mApp.get(), nullptr);
    auto shower = std::make_unique<CountingShower>();
    CountingShower& counting = *shower;
    spot.setMessageShower(std::move(shower));
    spot.setSpotActive(true);
    // Switching the spotlight on asks the shower to hide once, while switching it off must not ask
    // again. The count therefore stays 1 until hideSmallHint raises it to 2.
    EXPECT_EQ(counting.hides, 1);
    EXPECT_TRUE(spot.isSpotActive());
    // Switching off only stores the flag.
    spot.setSpotActive(false);
    EXPECT_EQ(counting.hides, 1);
    EXPECT_FALSE(spot.isSpotActive());
    spot.hideSmallHint();
    EXPECT_EQ(counting.hides, 2);
}

TEST_F(TbInterfacesTest, HiddenItemStillInTheInventoryKeepsTheTab) {
    makeBoard();
    C2Inventory inventory;
    inventory.setSceneInterface(&iface());
    iface().setInventory(&inventory);
    UseTarget target;
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        ispy::Object item;
        item.setName(shown ? "shown_tool" : "hidden_tool");
        item.inventory = std::make_unique<ispy::Object::InventoryData>();
        // The flag decides whether the item appears in the inventory. A hidden item that is still
        // there after its use has nothing to show on the items tab, so the tab is left as it was;
        // the shown one switches to it.
        item.inventory->show = shown;
        // A tool that stays in the inventory after its use.
        item.inventory->noRemove = true;
        inventory.addObject(&item);
        calls().clear();
        EXPECT_TRUE(iface().applyHeldItem(&target, &item));
        EXPECT_EQ(!calls().empty() && calls().back() == "tab items", shown);
        // The item lives for one pass of the loop and the inventory holds its address, so it is
        // taken out before it goes out of scope.
        inventory.removeObject(&item);
    }
    iface().setInventory(nullptr);
}

// --- the pet message record ----------------------------------------------------------------------------

struct Counted {
    // Keeps a reference to the caller's counter, which must therefore outlive every instance. Each
    // test below reads the counter to see whether an object was deleted.
    explicit Counted(int& count) : count(count) { ++count; }
    ~Counted() { --count; }
    int& count;
};

TEST(TamaMsgTest, StoresAllFiveAndDeletesOnlyAnOwnedObject) {
    int alive = 0;
    auto* owned = new Counted(alive);
    Counted borrowed(alive);
    ASSERT_EQ(alive, 2);
    {
        TamagotchiStuff::TamaMsg message("hello", 310, 7, owned, true);
        EXPECT_EQ(message.mId, 310);
        EXPECT_EQ(message.value(), 7);
        EXPECT_EQ(message.object(), owned);
        EXPECT_TRUE(message.ownsObject());
        EXPECT_EQ(message.text(), "hello");
        // The queue message's own release (plain memory, no destructor) stays off.
        EXPECT_FALSE(message.mOwnsPayload);
    }
    // Down from 2 to 1: the owned object went with the message and the borrowed one is left.
    EXPECT_EQ(alive, 1);
    {
        TamagotchiStuff::TamaMsg message("lent", 311, 0, &borrowed, false);
        EXPECT_FALSE(message.ownsObject());
    }
    // Still 1, because a message without ownership leaves its object alone. Deleting it would also
    // be wrong in itself, as the borrowed object is on the stack.
    EXPECT_EQ(alive, 1);
    // Through the queue, deleted after delivery, as a queue message.
    Messaging::MessageQueue queue;
    // Held as the base type, the way the queue sees it. The message is later deleted through that
    // base pointer, so the object inside is freed only if the derived destructor runs.
    std::unique_ptr<Messaging::Message> holder =
        std::make_unique<TamagotchiStuff::TamaMsg>("queued", 312, 0, new Counted(alive), true);
    EXPECT_EQ(alive, 2);
    // release() gives up ownership and the true argument leaves the deletion to the queue, so the
    // message must not be touched afterwards. There is no subscriber, and it is deleted all the
    // same.
    queue.dispatch(holder.release(), true);
    EXPECT_EQ(alive, 1);
    // With the last two arguments left out the message has no object and owns none, so destroying
    // it has nothing to delete.
    TamagotchiStuff::TamaMsg empty("none", 313, 0);
    EXPECT_EQ(empty.object(), nullptr);
    EXPECT_FALSE(empty.ownsObject());
}

} // namespace
