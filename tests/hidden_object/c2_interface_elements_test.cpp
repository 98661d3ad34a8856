// The in-game interface on a headless game application: interface files with includes and
// tags, the widgets they create and the order they join and leave the board, the flag slides,
// commands, hint and skip buttons, the phone reminder, the pet view (on a fake pet data) and
// the extra pages.

#include "hidden_object/c2_interface_elements.h"

#include "boards/app_cursor_service.h"
#include "boards/board_app.h"
#include "boards/cell_phone.h"
#include "boards/cell_phone_pet.h"
#include "boards/decor.h"
#include "boards/hint_button.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "effects/four_state_button.h"
#include "effects/frame_animation.h"
#include "game/app_log.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/interface_pet_data.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

using board_test::calls;

// A board carrying the interface; it records the widgets that join and leave it.
class InterfaceBoard : public board_test::TestBoard, public C2InterfaceElements {
public:
    using board_test::TestBoard::TestBoard;
    // The board plays both roles here: it is the widget that holds the others and the interface
    // that fills it, so load can pass the same object as the target of loadInterface. There is no
    // scene level behind it, hence the null from getLevel.
    [[nodiscard]] BaseBoard* getBoard() override { return this; }
    [[nodiscard]] ispy::Level* getLevel() override { return nullptr; }
    [[nodiscard]] InGameInterface* inGameInterface() override { return this; }
    // The call is recorded before the base class handles it, so a widget that brings others along
    // while it joins stands ahead of them in the list.
    void AddWidget(Kit::Widget* widget) override {
        added.push_back(widget);
        BaseBoard::AddWidget(widget);
    }
    void RemoveWidget(Kit::Widget* widget) override {
        removed.push_back(widget);
        BaseBoard::RemoveWidget(widget);
    }
    // Both lists hold plain pointers that own nothing and are not cleared between steps, so
    // entries serve for comparing addresses while the widgets still exist.
    std::vector<Kit::Widget*> added;
    std::vector<Kit::Widget*> removed;
};

// Writes to the same calls() list as FakePetData, so one expected list can check how the effect's
// start and close interleave with the entry's open and close.
class FakeOpenEffect : public PetOpenEffect {
public:
    void start() override { calls().push_back("open effect start"); }
    void close() override { calls().push_back("open effect close"); }
};

// Stands in for the pet feature in two ways: what the interface asks is answered from plain fields
// a test sets directly, and what the interface tells it goes to calls() or, for the clock and the
// state, into a field. A test installs it with setInterfacePetData before the interface is loaded,
// since the pet entry is created at load.
class FakePetData : public InterfacePetData {
public:
    Kit::Widget* petWidget() override { return &entry; }
    void advanceClock(float seconds) override { clock += seconds; }
    [[nodiscard]] PetMode levelMode() const override { return mode; }
    void setState(int value) override { state = value; }
    [[nodiscard]] bool hasActivePets() const override { return active; }
    void enterTamaMode(const std::string& level) override { calls().push_back("enter tama " + level); }
    void startLevel(PetMode m, const std::string& level) override {
        calls().push_back("start level " + std::to_string(static_cast<int>(m)) + " " + level);
    }
    // Compares addresses, so while feedingView is null no real widget counts as the feeding view.
    // The tests point it at the board itself to switch feeding on.
    [[nodiscard]] bool isFeedingView(Kit::Widget* widget) const override { return widget == feedingView; }
    void entryCommand(const std::string& command) override { calls().push_back("entry command " + command); }
    void entryClickCommand(const std::string& command) override {
        calls().push_back("entry click " + command);
    }
    void openEntry() override { calls().push_back("entry open"); }
    void closeEntry() override { calls().push_back("entry close"); }
    void leaveEntry() override { calls().push_back("entry leave"); }
    std::unique_ptr<PetOpenEffect> createOpenEffect(C2InterfaceElements*, const std::string& path,
                                                    Kit::Widget*) override {
        // This entry appears while the interface is loading, not when the view opens. Tests that
        // check the order of later calls therefore clear calls() after load.
        calls().push_back("open effect " + path);
        return std::make_unique<FakeOpenEffect>();
    }
    Kit::Widget entry;
    float clock = 0;
    PetMode mode = PetMode::kPetScreen;
    int state = 0;
    bool active = true;
    Kit::Widget* feedingView = nullptr;
};

// A skip button that needs 60 seconds to recharge. Each test puts in its own id, so it can tell
// which of several such buttons was kept.
constexpr const char* kSkip = R"(<SkipButton id="%ID%" x="20" y="676"><Progress time="60"/></SkipButton>)";

std::string skipButton(int id) {
    std::string text = kSkip;
    // The 4 is the length of the placeholder. The placeholder has to be in the text: replace
    // throws std::out_of_range when find gives npos.
    text.replace(text.find("%ID%"), 4, std::to_string(id));
    return text;
}

class InterfaceElementsTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        // Assigned ahead of the base SetUp so that the cursor creator is in place for whatever the
        // base builds from mWiring.
        mWiring.createCursors = [](BaseApp& app) { return Cursors::createAppCursorService(app); };
        BoardTest::SetUp();
        ispy::registerSceneKeys();
    }
    // The board goes first, because taking it off the screen still needs mApp. The pet data and
    // the extra page creator are set globally and may point at locals of the test that just ended,
    // so both are emptied before the next test can reach them.
    void TearDown() override {
        dropBoard();
        setInterfacePetData(nullptr);
        C2InterfaceElements::setExtraPageCreator({});
        BoardTest::TearDown();
    }
    // Takes a shown board off the widget manager before destroying it, since the manager would
    // otherwise be left with a pointer to a dead widget. It does nothing without a board, and hide
    // resets mShown, so calling it twice is harmless.
    void dropBoard() {
        if (mBoard && mShown) hide(*mBoard);
        mBoard.reset();
    }
    // A board whose interface is loaded from `interfaceXml` (written as "iface_test.xml") for
    // the level document `levelXml` (written as `levelPath`).
    InterfaceBoard& load(const std::string& interfaceXml, const std::string& levelName = "",
                         const std::string& levelXml = "",
                         const std::string& levelPath = "levels/test_level.xml") {
        // Loading again destroys the previous board, so a reference from an earlier load must not
        // be used afterwards. An empty levelXml stands for a level document with nothing in it.
        writeFile("iface_test.xml", interfaceXml);
        writeFile(levelPath, levelXml.empty() ? "<Level/>" : levelXml);
        dropBoard();
        // The story and tutorial files have to exist before the board is constructed, as their
        // names go to its constructor. A test that wants another tutorial sets mTutorialXml before
        // it calls load.
        writeFile("board_story.xml", R"(<Characters/>)");
        writeFile("board_tutorial.xml", mTutorialXml);
        mBoard = std::make_unique<InterfaceBoard>(mApp.get(), "board_story.xml", "board_tutorial.xml");
        // Gives the slides known screen edges: a widget entering from the right starts at x 1024.
        mBoard->Resize(0, 0, 1024, 768);
        const XmlDocument interfaceDocument("iface_test.xml");
        const XmlDocument levelDocument(levelPath);
        mBoard->loadInterface(mBoard.get(), interfaceDocument, levelName, levelDocument, nullptr);
        // Keeps the loaded position and fixes the size, so the slide tests can rely on a width:
        // entering from the left, the button starts at x -100.
        if (RechargeSkipButton* skip = mBoard->skipButton()) skip->Resize(skip->mX, skip->mY, 100, 40);
        return *mBoard;
    }
    // Joins the widget manager with its interface added, as a board does.
    void show(InterfaceBoard& board) {
        // Remembered so that dropBoard knows the board has to leave the manager. A test that calls
        // addToBoard directly leaves this false and must call removeFromBoard itself.
        mShown = true;
        mApp->GetWidgetManager()->AddWidget(&board);
        board.addToBoard(&board, mApp->GetWidgetManager());
    }
    void hide(InterfaceBoard& board) {
        mShown = false;
        // The reverse of show: the interface leaves while the board is still in the manager, then
        // the board follows.
        board.removeFromBoard(&board, mApp->GetWidgetManager());
        mApp->GetWidgetManager()->RemoveWidget(&board);
    }
    std::string logText() { return interface_test::takeAppLog(*mApp); }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        // The search moves on by one character, so overlapping matches count too: "aa" is found
        // twice in "aaa". For the log lines looked for here this equals the number of times the
        // line was written.
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<InterfaceBoard> mBoard;
    bool mShown = false;
    std::string mTutorialXml = "<Tutorial/>";
};

// --- loading -------------------------------------------------------------------------------------------

TEST_F(InterfaceElementsTest, IncludesFirstOneWinsAndTheLastContinueButton) {
    // Read in the order pre-include, document, post-include, the skip buttons arrive as 31, 24, 32
    // and the first is kept, while the continue buttons arrive as 41, 42 and the last is kept.
    writeFile("iface_pre.xml", skipButton(31) + R"(<ContinueButton id="41" x="10" y="10"/><Button id="1"/>)");
    writeFile("iface_post.xml", skipButton(32) + R"(<Button id="3"/>)");
    InterfaceBoard& board =
        load(R"(<Include xml="iface_pre.xml"/>
        <Include xml="iface_post.xml" method="post"/>
        <Include xml="iface_missing.xml" method="post"/>
        <Include xml="iface_post.xml" method="other"/>)" +
             skipButton(24) + R"(<ContinueButton id="42" x="100" y="50"/><Button id="2"/>)");
    ASSERT_NE(board.skipButton(), nullptr);
    EXPECT_EQ(board.skipButton()->mId, 31);
    ASSERT_NE(board.continueButton(), nullptr);
    EXPECT_EQ(board.continueButton()->mId, 42);
    EXPECT_FALSE(board.continueButton()->mVisible);
    EXPECT_TRUE(board.continueFlag);
    ASSERT_NE(board.continueHighlight(), nullptr);
    EXPECT_TRUE(board.continueHighlight()->isStopped());
    // Buttons from the pre-include, the document and the post-include, in reading order; the
    // include with another method is not read, the missing one logged once.
    ASSERT_EQ(board.buttons().size(), 3u);
    EXPECT_EQ(board.buttons()[0]->mId, 1);
    EXPECT_EQ(board.buttons()[1]->mId, 2);
    EXPECT_EQ(board.buttons()[2]->mId, 3);
    ASSERT_NE(board.drawer(), nullptr);
    // No element asks for the drawer; it comes with any of these interfaces. The negative z order
    // fits its place in the joining order, where it is the first widget on the board and the last
    // to leave.
    EXPECT_EQ(board.drawer()->mZOrder, -2);
    const std::string log = logText();
    EXPECT_EQ(count(log, "Failed to load include interface: iface_missing.xml\n"), 1) << log;
}

// An element is taken when its tag text contains the level name anywhere, or when it has no tag.
// The comma has no meaning to this test: "ol,l" lies inside "pool,lamp" from the third character
// on and so matches. An empty level name is contained in every tag and lets all elements through.
TEST_F(InterfaceElementsTest, TagRuleIsASubstringTestOfTheLevelName) {
    struct Case {
        const char* levelName;
        std::vector<int> ids;
    };
    const std::string xml = R"(<Button id="1" tag="pool,lamp"/><Button id="2" tag="ispy"/><Button id="3"/>
        <HintButton hint_type="A" id="5" tag="lamp"/>)";
    const Case cases[] = {
        {"pool", {1, 3}}, {"lamp", {1, 3}}, {"ol,l", {1, 3}},
        {"ispy", {2, 3}}, {"", {1, 2, 3}},  {"other", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelName);
        InterfaceBoard& board = load(xml, c.levelName);
        std::vector<int> ids;
        for (const auto& button : board.buttons())
            ids.push_back(button->mId);
        EXPECT_EQ(ids, c.ids);
        // The same rule worked out for the hint button's tag "lamp": among these cases only "lamp"
        // and the empty name give the button, while "ol,l" matches the first plain button's tag
        // but not this one.
        const bool lampHint =
            std::string(c.levelName).empty() || std::string("lamp").find(c.levelName) != std::string::npos;
        EXPECT_EQ(board.findButtonByName("A") != nullptr, lampHint);
    }
}

TEST_F(InterfaceElementsTest, HintButtonsByNameAndEnableAppliesToTheButtonsThatExist) {
    // The post-include is read after the document, so "Late" is created when EnableHintButtons has
    // already run and keeps its active, implemented state. A rule applied at the end of loading
    // would switch it off as well.
    writeFile("iface_post.xml", R"(<HintButton hint_type="Late" id="7" time="5"/>)");
    InterfaceBoard& board = load(R"(<Include xml="iface_post.xml" method="post"/>
        <HintButton hint_type="ShowObject" id="23" time="30"/>
        <HintButton hint_type="ShowObject" id="25" time="30"/>
        <HintButton hint_type="Another" id="25" time="30"/>
        <Button id="11"/>
        <EnableHintButtons enable="0" implemented="0"/>)");
    // Four elements, counting the included one, share three names. The buttons are kept by name,
    // so the second "ShowObject" replaces the first and id 23 can no longer be found.
    ASSERT_EQ(board.hintButtons().size(), 3u);
    // The second "ShowObject" took the entry; id 25 first in name order is "Another".
    EXPECT_EQ(board.findButtonByName("ShowObject")->mId, 25);
    EXPECT_EQ(board.findButtonById(25), board.findButtonByName("Another"));
    EXPECT_EQ(board.findButtonById(99), nullptr);
    EXPECT_EQ(board.findButtonByName("None"), nullptr);
    // The single plain button, id 11, also serves as the help button; it is the same object, still
    // owned by the buttons list.
    EXPECT_EQ(board.interfaceHelpButton(), board.buttons()[0].get());
    for (const char* name : {"ShowObject", "Another"}) {
        SCOPED_TRACE(name);
        HintButton* button = board.findButtonByName(name);
        EXPECT_FALSE(button->mActive);
        EXPECT_TRUE(button->mDisabled);
        EXPECT_FALSE(button->mImplemented);
    }
    HintButton* late = board.findButtonByName("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->mActive);
    EXPECT_TRUE(late->mImplemented);
}

// The last TabVisibility read decides. First the pre-include hides the tab and the document shows
// it again, so it ends visible; then only the document speaks and hides it. The header button has
// to follow the final state, not just the value isTabHidden reports.
TEST_F(InterfaceElementsTest, TabVisibilityAccumulatesGoalAndJournalProgress) {
    const std::string tabs =
        R"(<Objectives x="772" y="236" w="240" h="180"><Button x="0" y="2"><Rect x="0" y="2" w="112" h="32"/></Button>
        <Text x="16" y="48" w="208" h="116" font="fonts/Windsor15.txt"/></Objectives>)";
    writeFile("iface_pre.xml", R"(<TabVisibility tab="objectives" visible="0"/>)" + tabs);
    InterfaceBoard& board =
        load(R"(<Include xml="iface_pre.xml"/><TabVisibility tab="objectives" visible="1"/>)", "",
             R"(<Goal id="GOAL_TEST"/><JournalProgress setTo="0.5"/>)");
    ASSERT_NE(board.objectives(), nullptr);
    EXPECT_FALSE(board.isTabHidden("objectives"));
    ASSERT_NE(board.objectives()->button(), nullptr);
    EXPECT_TRUE(board.objectives()->button()->mVisible);
    // This text and the progress below come from the level document, not the interface file: the
    // Goal element gives the page its current text and setTo becomes the journal progress.
    EXPECT_NE(board.objectives()->mCurrentText, nullptr);
    EXPECT_FLOAT_EQ(board.journalProgress(), 0.5f);
    // The same element hidden last leaves it hidden; switching to it fails.
    writeFile("iface_pre.xml", tabs);
    // Loading here destroys the board above, so `board` is no longer valid from this point on.
    InterfaceBoard& hidden =
        load(R"(<Include xml="iface_pre.xml"/><TabVisibility tab="objectives" visible="0"/>)");
    EXPECT_TRUE(hidden.isTabHidden("objectives"));
    EXPECT_FALSE(hidden.objectives()->button()->mVisible);
}

// The next level's board is built on the loading thread while the current one is drawn: its
// interface keeps the colour it loads (opaque white) and hands it to the application only when
// it is shown, so the board on screen keeps drawing with its own tint meanwhile.
TEST_F(InterfaceElementsTest, ABoardLoadedWhileAnotherIsShownLeavesTheShownBoardsTint) {
    // A colour that is neither white nor grey, so a channel that was overwritten or mixed up with
    // another shows in the comparison.
    const int shownTint[4] = {128, 64, 32, 200};
    std::copy(std::begin(shownTint), std::end(shownTint), mApp->interfaceColor);
    const Kit::Color drawn = InterfaceGraphics::tinted(Kit::Color(255, 255, 255, 255));

    InterfaceBoard* next = nullptr;
    // Joined at once, so nothing runs side by side: the test is about which values loading on
    // another thread leaves behind, not about timing. After the join `next` can be read without
    // further locking.
    std::thread loader([&] { next = &load(R"(<Decorate><Image path="" x="1" y="2"/></Decorate>)"); });
    loader.join();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(std::equal(std::begin(shownTint), std::end(shownTint), mApp->interfaceColor));
    EXPECT_EQ(InterfaceGraphics::tinted(Kit::Color(255, 255, 255, 255)), drawn);

    // Calls addToBoard directly instead of show, so the board itself does not join the manager and
    // mShown stays false. This is why the test also takes the interface off again below.
    next->addToBoard(next, mApp->GetWidgetManager());
    for (int channel : mApp->interfaceColor)
        EXPECT_EQ(channel, 255);
    next->removeFromBoard(next, mApp->GetWidgetManager());
}

TEST_F(InterfaceElementsTest, AmbientSetIsNamedAfterTheLevelFileWithoutMeta) {
    struct Case {
        const char* path;
        const char* levelXml;
        const char* levelName;
        const char* expected;
    };
    // The set is named after the file with "_meta" and the extension cut off, unless an Ambients
    // element names another. In the last case the tag "lamp" does not contain the level name
    // "pool", so the element is passed over and the file name counts again.
    const Case cases[] = {
        {"levels/pool_meta.xml", "<Level/>", "", "pool"},
        {"levels/pool.xml", "<Level/>", "", "pool"},
        {"levels/pool_meta.xml", R"(<Ambients name="night"/>)", "", "night"},
        {"levels/pool_meta.xml", R"(<Ambients name="night" tag="lamp"/>)", "pool", "pool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        writeFile("iface_test.xml", "<Button id=\"1\"/>");
        writeFile(c.path, c.levelXml);
        // Built by hand because this test calls loadAmbients before loadInterface, which load()
        // does not do.
        mBoard = std::make_unique<InterfaceBoard>(mApp.get(), "", "");
        mBoard->loadAmbients("");
        mBoard->loadInterface(mBoard.get(), XmlDocument("iface_test.xml"), c.levelName, XmlDocument(c.path),
                              nullptr);
        EXPECT_EQ(mBoard->ambientSetName(), c.expected);
    }
}

TEST_F(InterfaceElementsTest, TamaNeedsLoadPetAndALevelOtherThanSubloc) {
    FakePetData pet;
    setInterfacePetData(&pet);
    struct Case {
        const char* levelXml;
        const char* levelName;
        bool entry;
    };
    // The level document can refuse the pet. Without a Tama element of its own it agrees; with
    // one, load has to be 1, and an element that lacks the attribute counts as a refusal. The
    // level name "subloc" refuses whatever the document says.
    const Case cases[] = {
        {"<Level/>", "pool", true},
        {R"(<Tama load="1"/>)", "pool", true},
        {R"(<Tama load="0"/>)", "pool", false},
        {R"(<Tama/>)", "pool", false},
        {"<Level/>", "subloc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelXml + std::string(" ") + c.levelName);
        InterfaceBoard& board = load("<Tama/>", c.levelName, c.levelXml);
        EXPECT_EQ(board.petEntry() != nullptr, c.entry);
        EXPECT_EQ(board.petOpenEffect() != nullptr, c.entry);
    }
    // With no pet data installed the Tama element in the interface file creates nothing, though
    // the same interface gave an entry above.
    setInterfacePetData(nullptr);
    EXPECT_EQ(load("<Tama/>", "pool").petEntry(), nullptr);
}

TEST_F(InterfaceElementsTest, WidgetsJoinAndLeaveTheBoardInOrder) {
    InterfaceBoard& board =
        load(R"(<Button id="1"/><Button id="2"/>)" + skipButton(24) +
             R"(<Journal id="5"/><HintButton hint_type="B" id="8"/><HintButton hint_type="A" id="9"/>
           <ContinueButton id="42" x="1" y="1"/><CellPhone x="16" y="556" w="120" h="200"/>
           <Objectives x="772" y="236" w="240" h="180"><Button x="0" y="2"><Rect x="0" y="2" w="112" h="32"/></Button></Objectives>)");
    ASSERT_NE(board.objectives(), nullptr);
    Kit::Widget* tab = board.objectives()->button();
    ASSERT_NE(tab, nullptr);
    // Naming the container beforehand means the tab control already knows the board while the
    // widgets join. Even then the header must stay with its page, which is checked below.
    board.tabControl().mContainer = &board;
    show(board);
    // Joining follows a fixed order by kind, not the order in the file: the objectives and the
    // phone come before the journal button although they are written after it. Hint buttons go by
    // name, so "A" joins ahead of "B", which the file lists first.
    std::vector<Kit::Widget*> expected = {
        board.drawer(),        board.buttons()[0].get(),    board.buttons()[1].get(),
        board.skipButton(),    board.objectives(),          board.cellPhone(),
        board.journalButton(), board.findButtonByName("A"), board.findButtonByName("B"),
        board.continueButton()};
    // The phone brings its own front overlay along; only the interface's widgets are compared.
    const auto ours = [&expected](const std::vector<Kit::Widget*>& seen) {
        std::vector<Kit::Widget*> out;
        // Keeps the order and any repeats, so a widget that joined twice still fails the
        // comparison.
        for (Kit::Widget* widget : seen)
            if (std::find(expected.begin(), expected.end(), widget) != expected.end()) out.push_back(widget);
        return out;
    };
    EXPECT_EQ(ours(board.added), expected);
    // A page's header stays the page's child, placed on it: on the board too it would be drawn
    // (and hit) a second time at its page coordinates.
    EXPECT_EQ(tab->mParent, board.objectives());
    EXPECT_FALSE(board.HasWidget(tab));
    hide(board);
    // Leaving is not joining backwards: the phone and the journal button go first, and the drawer
    // that joined first goes last. The lambda holds `expected` by reference, so this assignment
    // also changes what it filters by; both lists name the same ten widgets.
    expected = {board.cellPhone(),           board.journalButton(),
                board.objectives(),          board.findButtonByName("A"),
                board.findButtonByName("B"), board.buttons()[0].get(),
                board.buttons()[1].get(),    board.skipButton(),
                board.continueButton(),      board.drawer()};
    EXPECT_EQ(ours(board.removed), expected);
    board.tabControl().mContainer = nullptr;
}

// The tab pages share one place: on the board the selected page lies above the others, also
// for a selection made before the board held them.
TEST_F(InterfaceElementsTest, OnTheBoardTheSelectedTabPageLiesAboveTheOthers) {
    InterfaceBoard& board = load(
        R"(<Objectives x="772" y="236" w="240" h="180"><Button x="0" y="2"><Rect x="0" y="2" w="112" h="32"/></Button></Objectives>
           <Inventory x="772" y="236"><Button x="112" y="2"><Rect x="112" y="2" w="64" h="32"/></Button></Inventory>)");
    Kit::Widget* goals = board.objectives();
    Kit::Widget* items = board.inventory();
    ASSERT_TRUE(goals != nullptr && items != nullptr);
    // Made before show, when the tab control has no container and cannot reorder anything. The
    // choice has to be remembered and applied once the pages are on the board.
    board.tabControl().selectTab(board.objectives()->button());
    show(board);
    EXPECT_EQ(board.tabControl().mContainer, &board);
    // A later place in the widget list means lying higher. The answer is false when either widget
    // is not on the board, so an absent page cannot pass as correctly ordered.
    const auto above = [&](Kit::Widget* upper, Kit::Widget* lower) {
        const auto& list = board.mWidgets;
        const auto u = std::find(list.begin(), list.end(), upper);
        const auto l = std::find(list.begin(), list.end(), lower);
        return u != list.end() && l != list.end() &&
               std::distance(list.begin(), u) > std::distance(list.begin(), l);
    };
    EXPECT_TRUE(above(goals, items));
    board.switchTab("inv");
    EXPECT_TRUE(above(items, goals));
    board.switchTab("objectives");
    EXPECT_TRUE(above(goals, items));
    hide(board);
    EXPECT_EQ(board.tabControl().mContainer, nullptr);
}

// --- flags and slides --------------------------------------------------------------------------------------

TEST_F(InterfaceElementsTest, FlagRequestAppliesAtTheNextUpdateAndSlidesTheSkipButtonFromTheLeft) {
    InterfaceBoard& board = load(skipButton(24));
    show(board);
    RechargeSkipButton* skip = board.skipButton();
    const int homeX = skip->mX;
    // Only records the request. hasInterfaceFlags reads the applied flags, which is why it still
    // answers false until an update has compared the two.
    board.setInterfaceFlags(C2InterfaceElements::kFlagSkip, true);
    EXPECT_FALSE(board.hasInterfaceFlags(C2InterfaceElements::kFlagSkip));
    board.update(0.01f);
    EXPECT_TRUE(board.hasInterfaceFlags(C2InterfaceElements::kFlagSkip));
    // The update that applies the flag places the button at its start and does not advance the
    // slide yet: had the 0.01 seconds counted, truncation would already show -99 instead of -100.
    EXPECT_EQ(skip->mX, -skip->mWidth);
    EXPECT_TRUE(skip->mVisible);
    // (1 − cos πt) / 2 with truncated coordinates.
    board.update(0.25f);
    // With a home of 20 and a width of 100, a quarter of the one-second slide gives k = (1 -
    // 0.7071) / 2 = 0.1464, and -100 + 120 * 0.1464 = -82.4, which the cast cuts to -82.
    const float k = (1.0f - std::cos(3.14159265f * 0.25f)) / 2.0f;
    EXPECT_EQ(skip->mX, static_cast<int>(-skip->mWidth + (homeX + skip->mWidth) * k));
    board.update(1.0f);
    EXPECT_EQ(skip->mX, homeX);
    // A finished slide is removed from the animator, so findSlide answers null for a widget at
    // rest and a later slide starts afresh.
    EXPECT_TRUE(board.animator().slides().empty());
    // The requested byte stays beside the applied one.
    EXPECT_EQ(board.interfaceFlagWord(), (2 << 16) | 2);
}

TEST_F(InterfaceElementsTest, WithdrawnRequestMovesNothing) {
    InterfaceBoard& board = load(skipButton(24));
    show(board);
    const int x = board.skipButton()->mX;
    board.setInterfaceFlags(C2InterfaceElements::kFlagSkip, true);
    board.setInterfaceFlags(C2InterfaceElements::kFlagSkip, false);
    // Requests are compared with the applied flags only here. Raising and lowering the flag in
    // between leaves no difference, so no slide starts and both parts of the flag word are zero.
    board.update(0.5f);
    EXPECT_TRUE(board.animator().slides().empty());
    EXPECT_EQ(board.skipButton()->mX, x);
    EXPECT_EQ(board.interfaceFlagWord(), 0);
}

// Both passes bring in the skip button, then the tutorial frame, which sends the skip button off
// to the left. They differ in what happens when the tutorial ends: normally the skip button slides
// back, but if the continue button has come up meanwhile it stays away.
TEST_F(InterfaceElementsTest, TutorialFrameMovesTheSkipButtonAsideUnlessContinueCameUp) {
    for (const bool continueMeanwhile : {false, true}) {
        SCOPED_TRACE(continueMeanwhile);
        InterfaceBoard& board = load(skipButton(24) + R"(<ContinueButton id="42" x="100" y="600"/>)");
        show(board);
        Kit::Widget frame;
        frame.Resize(300, 300, 200, 100);
        // The board gets a plain pointer to a local. It is cleared, and the board dropped, before
        // the loop body ends and the frame goes with it.
        board.tutorialObject = &frame;
        board.setInterfaceFlags(C2InterfaceElements::kFlagSkip, true);
        board.update(0.01f);
        // Longer than a slide lasts, so the skip button is at rest in its place before the
        // tutorial asks it to leave.
        board.update(2.0f);
        board.setInterfaceFlags(C2InterfaceElements::kFlagTutorial, true);
        board.update(0.01f);
        const auto* skipSlide = board.animator().findSlide(board.skipButton());
        ASSERT_NE(skipSlide, nullptr);
        EXPECT_FALSE(skipSlide->show);
        EXPECT_LT(skipSlide->targetX, 0);
        const auto* frameSlide = board.animator().findSlide(&frame);
        ASSERT_NE(frameSlide, nullptr);
        EXPECT_TRUE(frameSlide->show);
        EXPECT_EQ(frame.mX, 1024);
        // The frame joins the widget manager directly rather than the board, so it is looked for
        // there.
        EXPECT_TRUE(mApp->GetWidgetManager()->HasWidget(&frame));
        board.update(2.0f);
        if (continueMeanwhile) {
            board.setInterfaceFlags(C2InterfaceElements::kFlagContinue, true);
            board.update(0.01f);
        }
        board.setInterfaceFlags(C2InterfaceElements::kFlagTutorial, false);
        board.update(0.01f);
        // Looked up again because the slide found earlier has ended and been removed; the old
        // pointer may not be used after the update of two seconds.
        skipSlide = board.animator().findSlide(board.skipButton());
        // With the continue button up, either no slide or one that does not show satisfies the
        // check; what must not happen is a slide bringing the skip button back.
        EXPECT_EQ(skipSlide != nullptr && skipSlide->show, !continueMeanwhile);
        board.update(2.0f);
        // The frame leaves the manager when its slide out has finished, not when the flag falls,
        // so it remains visible on its way out.
        EXPECT_FALSE(mApp->GetWidgetManager()->HasWidget(&frame));
        EXPECT_FALSE(frame.mVisible);
        board.tutorialObject = nullptr;
        dropBoard();
    }
}

TEST_F(InterfaceElementsTest, ReversedSlideTurnsBackWithoutAJumpAndEndsAtHome) {
    InterfaceBoard& board = load(skipButton(24));
    show(board);
    RechargeSkipButton* skip = board.skipButton();
    const int homeX = skip->mX;
    // Starts the slide without any flag, so the animator is tested by itself. The second argument
    // says whether the widget comes in or goes out.
    board.animator().animate(skip, false, false, false);
    board.update(0.5f);
    const int halfway = skip->mX;
    EXPECT_LT(halfway, homeX);
    board.animator().animate(skip, true, false, false);
    EXPECT_EQ(skip->mX, halfway);
    board.update(0.01f);
    EXPECT_GE(skip->mX, halfway);
    // One pixel is allowed because coordinates are cut towards zero: from a negative position even
    // the smallest move to the right shows as a whole pixel. More than that would be the jump this
    // test excludes.
    EXPECT_LE(skip->mX, halfway + 1);
    board.update(1.0f);
    // The slide back ends at the place the button had before the first slide. Taking the position
    // at the turn as its home would leave the button stranded halfway.
    EXPECT_EQ(skip->mX, homeX);
    // The same way twice: nothing new.
    board.animator().animate(skip, false, false, false);
    board.animator().animate(skip, false, false, false);
    EXPECT_EQ(board.animator().slides().size(), 1u);
}

// --- commands ----------------------------------------------------------------------------------------------

TEST_F(InterfaceElementsTest, TabCommandSwitchesOrLogs) {
    InterfaceBoard& board = load(
        R"(<Objectives x="772" y="236" w="240" h="180"><Button x="0" y="2"><Rect x="0" y="2" w="112" h="32"/></Button></Objectives>)");
    show(board);
    // The "tab=" part is found although it does not open the command, so a command may carry other
    // words in front of it.
    board.executeCommand("go tab=objectives");
    EXPECT_EQ(board.tabControl().mCurrent, board.objectives()->button());
    board.executeCommand("tab=cellar");
    // "inv" is a valid tab name, but this interface has no inventory page. It is reported just
    // like the unknown "cellar", and so is the objectives tab once it has been hidden.
    board.executeCommand("tab=inv");
    board.setTabVisible("objectives", false);
    board.executeCommand("tab=objectives");
    const std::string log = logText();
    EXPECT_EQ(count(log, "Failed to switch to tab: \"cellar\"\n"), 1) << log;
    EXPECT_EQ(count(log, "Failed to switch to tab: \"inv\"\n"), 1) << log;
    EXPECT_EQ(count(log, "Failed to switch to tab: \"objectives\"\n"), 1) << log;
}

// "takeInvItem=" is twelve characters long, and the item name is whatever follows the first
// twelve, wherever the word itself begins. With an "x" in front, the cut falls before the equals
// sign and the name becomes "=key", which is why an object of that name is put in the inventory
// too.
TEST_F(InterfaceElementsTest, TakeInvItemDropsTheFirstTwelveCharacters) {
    InterfaceBoard& board = load(
        R"(<Inventory x="772" y="236"><Layouts><Layout itemsMinCount="0" rows="2" cols="2" w="40" h="40"/></Layouts></Inventory>)");
    ASSERT_NE(board.inventory(), nullptr);
    ispy::Level level;
    for (const char* name : {"key", "=key"}) {
        auto object = std::make_unique<ispy::Object>(&level);
        object->setName(name);
        object->taskName = name;
        object->inventory = std::make_unique<ispy::Object::InventoryData>();
        object->inventory->image = interface_test::makeImage(20, 20, 0xFF00FF00u);
        object->inventory->cursorImage = interface_test::makeImage(20, 20, 0xFFFF0000u);
        // The level takes ownership of the object and hands back a pointer, and that is what the
        // inventory receives; `object` is empty after the move.
        board.inventory()->addObject(level.addObject(std::move(object)));
    }
    board.executeClickCommand("takeInvItem=key");
    ASSERT_NE(board.inventory()->heldEntry(), nullptr);
    EXPECT_EQ(board.inventory()->heldEntry()->objects.front()->getName(), "key");
    // Given while "key" is still held: taking another item replaces the held one, with no drop in
    // between.
    board.executeClickCommand("xtakeInvItem=key");
    ASSERT_NE(board.inventory()->heldEntry(), nullptr);
    EXPECT_EQ(board.inventory()->heldEntry()->objects.front()->getName(), "=key");
    board.dropHeldItem();
    EXPECT_EQ(board.inventory()->heldEntry(), nullptr);
}

class FakeCharacter : public CharacterInterface {
public:
    explicit FakeCharacter(std::string name) : mName(std::move(name)) {}
    void hide() override { calls().push_back("hide " + mName); }

private:
    std::string mName;
};

class FakeCharacters : public CharactersInterface {
public:
    // Knows one character, at index 0. Any other name gives -1, for which getCharacter answers
    // null.
    int indexOfCharacterNamed(const std::wstring& name) override { return name == L"Guide" ? 0 : -1; }
    CharacterInterface* getCharacter(int index) override { return index == 0 ? &guide : nullptr; }
    void setSkipped(int, bool) override {}
    FakeCharacter guide{"Guide"};
};

class DialogsWithCharacters : public board_test::FakeDialogs {
public:
    CharactersInterface* characters() override { return &people; }
    FakeCharacters people;
};

TEST_F(InterfaceElementsTest, DialogLineQueuesACallThenHidesACharacter) {
    // Set before load so that the board built there receives these dialogs and, through them, the
    // character that can be hidden.
    boardSeamCreators().createDialogSequence = [] {
        return std::unique_ptr<DialogSequenceInterface>(std::make_unique<DialogsWithCharacters>());
    };
    InterfaceBoard& board = load(R"(<CellPhone x="16" y="556" w="120" h="200"/>)");
    ASSERT_NE(board.cellPhone(), nullptr);
    calls().clear();
    // Semicolons separate the commands and commas their arguments, with spaces around them
    // ignored. The first command queues a call with a delay of 2.5 seconds and the second hides
    // Guide. "phoneCall, short" has too few arguments, "hideChar" has no name and "unknown" is no
    // command, so these three do nothing.
    board.executeDialogCommands(
        L" phoneCall, call_1 , Guide, 2.5 ; hideChar, Guide; phoneCall, short; hideChar; unknown, x");
    ASSERT_EQ(board.cellPhone()->pendingCalls().size(), 1u);
    EXPECT_FLOAT_EQ(board.cellPhone()->pendingCalls().front()->delay, 2.5f);
    EXPECT_EQ(calls(), std::vector<std::string>{"hide Guide"});
}

// A tutorial that shows three frames while it runs and records the frames it is asked to hide.
class FramesTutorial : public board_test::FakeTutorial {
public:
    // Reports no frames while stopped, which is how the command has to notice that there is no
    // last frame to hide.
    [[nodiscard]] int frameCount() const override { return running ? 3 : 0; }
    void hideFrame(int index) override { hidden.push_back(index); }
    std::vector<int> hidden;
};

TEST_F(InterfaceElementsTest, HideLastFrameHidesTheRunningTutorialsLastFrame) {
    boardSeamCreators().createTutorialSequence = [] {
        return std::unique_ptr<TutorialSequenceInterface>(std::make_unique<FramesTutorial>());
    };
    // Has to be set before load, which writes it to the file the board's tutorial is read from.
    mTutorialXml = R"(<Tutorial><Sequence name="t"><Frames/><Frames/><Frames/></Sequence></Tutorial>)";
    InterfaceBoard& board = load("<Button id=\"1\"/>");
    auto* tutorial = dynamic_cast<FramesTutorial*>(board.tutorial());
    ASSERT_NE(tutorial, nullptr);
    // With a frame count of 0 the last index would be -1; no call to hideFrame may come of it.
    board.executeCommand("hideLastFrame");
    EXPECT_TRUE(tutorial->hidden.empty());
    tutorial->startSequence(0, &board, nullptr);
    ASSERT_TRUE(tutorial->isRunning());
    board.executeCommand("hideLastFrame");
    // Three frames run from 0 to 2, so the last one is index 2.
    EXPECT_EQ(tutorial->hidden, std::vector<int>{2});
}

// --- buttons
// ------------------------------------------------------------------------------------------------

TEST_F(InterfaceElementsTest, EnableSkipButtonStatesAndRestart) {
    struct Case {
        const char* skip;
        bool enabled;
        float time;
        float elapsed;
        bool disabled;
        float rechargeTime;
    };
    // The cases keep c_str pointers into these two strings, so both must live as long as the table
    // does.
    const std::string charged = R"(<SkipButton id="24" x="20" y="676"/>)";
    const std::string recharging = skipButton(24);
    // Reading a row: the button ends enabled when it is asked to be and the elapsed time equals
    // the recharge time. For 0 and 0 the button's own times are compared: 0 with 0 enables the
    // charged one, while 60 with 0 leaves the other waiting. In the last row the times are equal,
    // but the caller asked for a disabled button.
    const Case cases[] = {
        // Equal times enable; a time of 0 keeps the button's times, whose recharge decides.
        {charged.c_str(), true, 0, 0, false, 0},       {recharging.c_str(), true, 0, 0, true, 60},
        {recharging.c_str(), true, -1, -1, false, 60}, // enabled, the recharge untouched
        {recharging.c_str(), true, 30, 0, true, 30},   // left to the recharge, restarted with 30 s
        {recharging.c_str(), false, 30, 30, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.elapsed) + " " +
                     std::to_string(c.enabled));
        InterfaceBoard& board = load(c.skip);
        RechargeSkipButton* skip = board.skipButton();
        // Starts from the disabled state, so an enabled button at the end can only come from the
        // call under test.
        skip->setButtonDisabled(true);
        board.enableSkipButton(c.enabled, c.time, c.elapsed);
        EXPECT_EQ(skip->mDisabled, c.disabled);
        // Being active follows the caller's wish alone, whereas being disabled also depends on the
        // recharge: a button can be active and still have to wait.
        EXPECT_EQ(skip->mActive, c.enabled);
        EXPECT_FLOAT_EQ(skip->getRechargeTime(), c.rechargeTime);
        // The call also requests the skip flag, seen in the upper part of the word; no update has
        // run, so it is not applied yet.
        EXPECT_EQ((board.interfaceFlagWord() >> 16) & 2, c.enabled ? 2 : 0);
    }
    // Without a skip button nothing is requested.
    InterfaceBoard& none = load("<Button id=\"1\"/>");
    none.enableSkipButton(true, 0, 0);
    EXPECT_EQ(none.interfaceFlagWord(), 0);
}

TEST_F(InterfaceElementsTest, HintButtonOperationsAndShowObjectRecharger) {
    InterfaceBoard& board = load(skipButton(24) + R"(<HintButton hint_type="ShowObject" id="23" time="30"/>
        <HintButton hint_type="Alpha" id="30" time="20"/>)");
    HintButton* show = board.findButtonByName("ShowObject");
    HintButton* alpha = board.findButtonByName("Alpha");
    // The "ShowObject" hint button is preferred as long as it is implemented. Otherwise the skip
    // button stands in, but only once its flag is applied, which is why the answer is null until
    // the request below has been through an update.
    EXPECT_EQ(board.getShowObjectRecharger(), show);
    show->mImplemented = false;
    EXPECT_EQ(board.getShowObjectRecharger(), nullptr);
    board.setInterfaceFlags(C2InterfaceElements::kFlagSkip, true);
    board.update(0.01f);
    EXPECT_EQ(board.getShowObjectRecharger(), static_cast<BaseRechargingButton*>(board.skipButton()));

    board.setHintButtonEnabled("Alpha", true);
    EXPECT_FALSE(alpha->mDisabled);
    board.setHintButtonEnabled("Alpha", false);
    EXPECT_TRUE(alpha->mDisabled);
    // A name that no button has is ignored, here and in the restart further down.
    board.setHintButtonEnabled("Nobody", true);

    // An empty name restarts the first in name order.
    alpha->setElapsed(20);
    show->setElapsed(30);
    board.restartHintRecharge("");
    EXPECT_FLOAT_EQ(alpha->getElapsed(), 0);
    EXPECT_FLOAT_EQ(show->getElapsed(), 30);
    board.restartHintRecharge("Nobody");
    board.restartHintRechargeWith("ShowObject", 10);
    // The second argument is the time still to wait, not the time already passed: with a recharge
    // of 30 seconds, 10 to go means that 20 count as elapsed.
    EXPECT_FLOAT_EQ(show->getEffectiveRechargeTime() - show->getElapsed(), 10);

    // Not the kept board of a game application: the progress stays.
    show->mImplemented = true;
    show->setElapsed(3);
    board.restoreHintProgress();
    EXPECT_FLOAT_EQ(show->getElapsed(), 3);
}

TEST_F(InterfaceElementsTest, HintEarnedEffectNeedsARechargerAndGoesWhenDone) {
    InterfaceBoard& none = load("<Button id=\"1\"/>");
    // The effect needs a recharging button as its target. This interface has neither a hint nor a
    // skip button, so nothing is created.
    none.showHintEarnedEffect(0.5f);
    EXPECT_EQ(none.hintEarnedEffect(), nullptr);
    InterfaceBoard& board = load(R"(<HintButton hint_type="ShowObject" id="23" x="900" y="600" time="30"/>)");
    board.showHintEarnedEffect(0.2f);
    ASSERT_NE(board.hintEarnedEffect(), nullptr);
    // The board removes the effect from within its own update. The limit of 2000 steps, 20 seconds
    // in all, turns an effect that never ends into a failed check rather than an endless loop.
    for (int i = 0; i < 2000 && board.hintEarnedEffect() != nullptr; ++i)
        board.update(0.01f);
    EXPECT_EQ(board.hintEarnedEffect(), nullptr);
}

TEST_F(InterfaceElementsTest, PhoneReminderOncePerPeriodWhileRinging) {
    InterfaceBoard& board = load(R"(<CellPhone x="16" y="556" w="120" h="200"/>
        <SmallHints time="30" hide_time="30" font="fonts/Windsor15.txt"/>)");
    ASSERT_NE(board.cellPhone(), nullptr);
    ASSERT_NE(board.getShower(), nullptr);
    board.cellPhone()->addCall(std::make_unique<CellPhoneCall>());
    // A queued call starts to ring only when the phone itself is updated, and board.update relies
    // on the ringing state to run its reminder.
    board.cellPhone()->UpdateF(1.0f);
    ASSERT_EQ(board.cellPhone()->callState(), CellPhone::kRinging);
    // The period is ten seconds: 9.9 are not enough, and the next 0.2 take the timer past it.
    board.update(9.9f);
    EXPECT_FALSE(board.getShower()->isShowingHint());
    board.update(0.2f);
    EXPECT_TRUE(board.getShower()->isShowingHint());
    EXPECT_EQ(board.getShower()->getText(), boards::textFor("HINT_PHONE_CALLING"));
    // Still showing after another period: the timer keeps running, nothing shown again.
    board.update(10.5f);
    EXPECT_TRUE(board.phoneReminderRunning());
    board.cellPhone()->stopCall();
    // stopCall does not touch the reminder itself. The board notices at its next update that the
    // phone no longer rings, and stops the timer then.
    board.update(0.1f);
    EXPECT_FALSE(board.phoneReminderRunning());
    // The call is over: the reminder goes with its band, so the band's tab at the top of the
    // screen cannot open it again.
    EXPECT_EQ(board.getShower()->getText(), "");
    EXPECT_FALSE(board.getShower()->hasHintGraphic());
    EXPECT_FALSE(board.getShower()->clickTest(500, 2));

    // Another message held when a call ends stays for the tab.
    board.cellPhone()->addCall(std::make_unique<CellPhoneCall>());
    board.cellPhone()->UpdateF(1.0f);
    ASSERT_EQ(board.cellPhone()->callState(), CellPhone::kRinging);
    // Well short of the ten seconds, so this call's reminder has not been shown and the band holds
    // nothing but the message that follows.
    board.update(0.5f);
    board.getShower()->showMessage("The lamp is still warm.");
    board.cellPhone()->stopCall();
    board.update(0.1f);
    // Ending a call clears the band only if the reminder is what it holds; without that
    // distinction an unrelated message would be lost.
    EXPECT_EQ(board.getShower()->getText(), "The lamp is still warm.");
}

// --- pet view and extra pages
// -------------------------------------------------------------------------------

TEST_F(InterfaceElementsTest, PetViewOpensOnceAndClosesAgain) {
    FakePetData pet;
    setInterfacePetData(&pet);
    InterfaceBoard& board = load("<Tama/>", "pool");
    show(board);
    calls().clear();
    // The board advances the pet's clock only while the view is closed. The same call made with
    // the view open leaves the clock at 0.5.
    board.updateTamaData(0.5f);
    EXPECT_FLOAT_EQ(pet.clock, 0.5f);
    // Opens the view through the command; the direct call after it finds the view already open and
    // changes nothing, so one visit is counted and the entry opens once.
    board.executeClickCommand("tamaEnter");
    board.openTamaView();
    EXPECT_EQ(board.petViewVisits(), 1);
    EXPECT_TRUE(board.isPetViewOpen());
    EXPECT_TRUE(board.mUpdatesPaused);
    EXPECT_TRUE(mApp->GetWidgetManager()->HasWidget(&pet.entry));
    EXPECT_EQ(mApp->GetWidgetManager()->mFocusWidget, &pet.entry);
    board.updateTamaData(0.5f);
    EXPECT_FLOAT_EQ(pet.clock, 0.5f);
    // While the view is open, commands go to the pet entry instead of the board: this one would
    // otherwise try to switch tabs.
    board.executeCommand("tab=objectives");
    board.executeClickCommand("poke");
    board.closeTamaView();
    EXPECT_FALSE(board.isPetViewOpen());
    EXPECT_FALSE(board.mUpdatesPaused);
    EXPECT_FALSE(mApp->GetWidgetManager()->HasWidget(&pet.entry));
    EXPECT_EQ(pet.state, 1);
    // The pet is told the application's current level name, not the "pool" the interface was
    // loaded with. The entry opens before the effect starts and closes before the effect does, and
    // the two commands arrive in between.
    const std::vector<std::string> expected = {"enter tama " + mApp->currentLevelName,
                                               "entry open",
                                               "open effect start",
                                               "entry command tab=objectives",
                                               "entry click poke",
                                               "entry close",
                                               "open effect close"};
    EXPECT_EQ(calls(), expected);
    // Without an active pet nothing opens.
    pet.active = false;
    board.openTamaView();
    EXPECT_EQ(board.petViewVisits(), 1);
    // Done here while the local pet data still exists; left to TearDown, the interface would leave
    // the board after `pet` is gone.
    hide(board);
}

class FakePhoneView : public CellPhonePetView {
public:
    void setVisible(bool visible) override { shown = visible; }
    [[nodiscard]] bool isVisible() const override { return shown; }
    void update(float) override {}
    void draw(Kit::Graphics*) override {}
    void mouseUp(int, int, int) override {}
    void stopAnimation() override { calls().push_back("phone view stop"); }
    void reset() override { calls().push_back("phone view reset"); }
    // The board reads this on each update, so a test starts or ends a pet's call by setting the
    // field.
    [[nodiscard]] bool isCalling() const override { return calling; }
    bool shown = false;
    bool calling = false;
};

class FakePhonePets : public CellPhonePetData {
public:
    [[nodiscard]] int state() const override { return 1; }
    [[nodiscard]] bool hasActivePets() const override { return true; }
    std::unique_ptr<CellPhonePetView> createPhoneView(const Kit::Rect&, const XmlNode&, int value) override {
        // The value tells the two ways of making the view apart: 1 for an interface with a pet
        // entry, 2 for the feeding view.
        calls().push_back("phone view " + std::to_string(value));
        return std::make_unique<FakePhoneView>();
    }
    void subscribe(CellPhonePetView*, int, int) override {}
    void unsubscribe(CellPhonePetView*) override {}
};

TEST_F(InterfaceElementsTest, StartPetLevelSetsUpThePhonesPetView) {
    FakePetData pet;
    FakePhonePets phonePets;
    setCellPhonePetData(&phonePets);
    struct Case {
        const char* interfaceXml;
        PetMode levelMode;
        bool active;
        bool feeding;
        const char* expected;
    };
    const std::string phone = R"(<CellPhone x="16" y="556" w="120" h="200"/>)";
    const std::string phoneAndPet = phone + "<Tama/>";
    // With a pet entry the view appears if the level is in pet screen mode and a pet is active.
    // Without an entry it takes pet level mode and this board being the feeding view. The
    // remaining rows each break one of these conditions and must create nothing.
    const Case cases[] = {
        {phoneAndPet.c_str(), PetMode::kPetScreen, true, false, "phone view 1"},
        {phoneAndPet.c_str(), PetMode::kPetLevel, true, false, ""},
        {phoneAndPet.c_str(), PetMode::kPetScreen, false, false, ""},
        {phone.c_str(), PetMode::kPetLevel, true, true, "phone view 2"},
        {phone.c_str(), PetMode::kPetLevel, true, false, ""},
        {phone.c_str(), PetMode::kPetScreen, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.interfaceXml) + " " + std::to_string(static_cast<int>(c.levelMode)) + " " +
                     std::to_string(c.active) + " " + std::to_string(c.feeding));
        setInterfacePetData(&pet);
        InterfaceBoard& board = load(c.interfaceXml, "pool");
        // Set after load because feedingView needs the new board's address; clearing the calls
        // afterwards drops the open effect that loading recorded for a Tama element.
        pet.mode = c.levelMode;
        pet.active = c.active;
        pet.feedingView = c.feeding ? &board : nullptr;
        calls().clear();
        board.startPetLevel("Pool");
        // Not the kept board of the game: no pet level starts, only the phone's view.
        const std::vector<std::string> expected = std::string(c.expected).empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.expected};
        EXPECT_EQ(calls(), expected);
    }
    // The pet feature off: nothing at all.
    setInterfacePetData(nullptr);
    InterfaceBoard& off = load(phone);
    calls().clear();
    off.startPetLevel("Pool");
    EXPECT_TRUE(calls().empty());
    // The board and its phone go while the fake pet data that supplied the phone's view is still
    // alive. The phone's pet data is then cleared by hand, as the fixture's TearDown resets only
    // the interface's.
    dropBoard();
    setCellPhonePetData(nullptr);
}

// A pet calling on the phone is told in the band at once, reminded every period while it calls
// and withdrawn when its call leaves the phone.
TEST_F(InterfaceElementsTest, APetCallingOnThePhoneIsToldAtOnceAndWithdrawnWhenItLeaves) {
    FakePetData pet;
    FakePhonePets phonePets;
    setCellPhonePetData(&phonePets);
    setInterfacePetData(&pet);
    InterfaceBoard& board = load(R"(<CellPhone x="16" y="556" w="120" h="200"/><Tama/>
        <SmallHints time="30" hide_time="30" font="fonts/Windsor15.txt"/>)",
                                 "pool");
    // Pet screen mode with an active pet is what makes startPetLevel give the phone a view;
    // without one there would be nothing to report a call.
    pet.mode = PetMode::kPetScreen;
    pet.active = true;
    board.startPetLevel("Pool");
    auto* view = dynamic_cast<FakePhoneView*>(board.cellPhone()->petView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(board.getShower(), nullptr);
    board.update(0.1f);
    EXPECT_EQ(board.getShower()->getText(), "") << "no call, no line";
    view->calling = true;
    // A hundredth of a second is enough: unlike an ordinary call, this one does not wait for the
    // ten-second period to pass before its first line.
    board.update(0.01f);
    const std::string line = boards::textFor("TAMA_PHONE_CALLING");
    EXPECT_TRUE(board.getShower()->isShowingHint());
    EXPECT_EQ(board.getShower()->getText(), line);
    // Carries the timer past a full period, after which it has to be running still because the pet
    // keeps calling.
    board.update(15.0f);
    EXPECT_TRUE(board.phoneReminderRunning());
    view->calling = false;
    board.update(0.01f);
    EXPECT_FALSE(board.phoneReminderRunning());
    EXPECT_EQ(board.getShower()->getText(), "") << "the line outlives its call";
    setInterfacePetData(nullptr);
    dropBoard();
    setCellPhonePetData(nullptr);
}

TEST_F(InterfaceElementsTest, PetEntryLeavesWithTheInterfaceOnlyWhenItIsThePetDatas) {
    FakePetData pet;
    setInterfacePetData(&pet);
    InterfaceBoard& board = load("<Tama/>", "pool");
    show(board);
    board.openTamaView();
    ASSERT_TRUE(mApp->GetWidgetManager()->HasWidget(&pet.entry));
    calls().clear();
    hide(board);
    EXPECT_FALSE(mApp->GetWidgetManager()->HasWidget(&pet.entry));
    // Leaving the board with the view open is not the same as closing it: the entry is told to
    // leave, and neither its close nor the open effect's close is called.
    EXPECT_EQ(calls(), std::vector<std::string>{"entry leave"});
}

TEST_F(InterfaceElementsTest, ExtraPagesLabelTheButtonAndLeaveWithTheInterface) {
    std::vector<std::string> made;
    // Records the page kind, level file and interface file it is given. It holds `made` by
    // reference, so the creator must not outlive the test; TearDown empties it.
    C2InterfaceElements::setExtraPageCreator(
        [&made](C2InterfaceElements::ExtraPageKind kind, const std::string& level, const std::string& iface) {
            made.push_back(std::to_string(static_cast<int>(kind)) + " " + level + " " + iface);
            return std::make_unique<Kit::Widget>();
        });
    InterfaceBoard& board = load("<Button id=\"1\"/>");
    // Loading this interface creates no such button, so the test supplies it. The open methods
    // hide it and give it the page's label.
    board.unlockedStuffButton =
        std::make_unique<FourStateButton>(7, nullptr, Kit::Color(255, 255, 255), Kit::Color(0, 0, 0));
    struct Case {
        void (C2InterfaceElements::*open)();
        const char* text;
        const char* made;
    };
    const Case cases[] = {
        {&C2InterfaceElements::openTopSecret, "BUTTON_TOPSECRET",
         "0 ./tb/tb_topsecret_sep.xml ./interface/tb_ispy/ispy_empty.xml"},
        {&C2InterfaceElements::openSketches, "BUTTON_SKETCHES",
         "1 ./tb/tb_sketches_sep.xml ./interface/tb_ispy/ispy_empty.xml"},
        {&C2InterfaceElements::openWebCam, "BUTTON_WEBCAM",
         "2 ./tb/tb_siberia.xml ./interface/tb_ispy/ispy_empty.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        made.clear();
        // Shown again for each case, otherwise the button hidden by the previous page would
        // satisfy the check below.
        board.unlockedStuffButton->SetVisible(true);
        (board.*c.open)();
        EXPECT_FALSE(board.unlockedStuffButton->mVisible);
        EXPECT_EQ(board.unlockedStuffButton->mLabel, boards::textFor(c.text));
        // Backs up the line above: if the key were handed back as its own text, the label
        // comparison would hold without any real text behind it.
        EXPECT_NE(boards::textFor(c.text), c.text);
        EXPECT_EQ(made, std::vector<std::string>{c.made});
        ASSERT_NE(board.extraPage(), nullptr);
    }
    show(board);
    // Put there by the test itself, since opening a page is checked above without a manager. The
    // board still owns the page after hide, so its address can be looked up once more.
    mApp->GetWidgetManager()->AddWidget(board.extraPage());
    hide(board);
    EXPECT_FALSE(mApp->GetWidgetManager()->HasWidget(board.extraPage()));
}

} // namespace

namespace {

// The game's application object (not started): the kept board, the return level and the
// active profile are what the interface asks of it.
class InterfaceOnGameApp : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // A real game application is needed because restoring the progress and starting a pet
        // level both depend on its kept board. It takes the wiring at construction, so changes to
        // it belong before this line.
        app = std::make_unique<TbApp>("", wiring);
        app->mWidth = 1024;
        app->mHeight = 768;
        app->profiles = std::make_unique<GameProfiles>();
        app->profiles->setActive(app->profiles->addProfile("Tester"));
        writeFile("iface_game.xml", R"(<HintButton hint_type="ShowObject" id="23" time="40"/><Tama/>)");
        board = std::make_unique<InterfaceBoard>(app.get(), "", "");
        board->loadInterface(board.get(), XmlDocument("iface_game.xml"), "pool", XmlDocument(), nullptr);
    }
    void TearDown() override {
        setInterfacePetData(nullptr);
        // The board was built with a pointer to the application, so it goes first.
        board.reset();
        app.reset();
        HeadlessAppTest::TearDown();
    }
    AppWiring wiring;
    std::unique_ptr<TbApp> app;
    std::unique_ptr<InterfaceBoard> board;
};

TEST_F(InterfaceOnGameApp, HintProgressIsRestoredOnlyOnTheKeptBoardWithoutAReturnLevel) {
    HintButton* button = board->findButtonByName("ShowObject");
    ASSERT_NE(button, nullptr);
    // The profile stores the progress as a share of the recharge time: 0.25 of the button's 40
    // seconds gives the 10 elapsed seconds expected in the first case.
    app->profiles->getActive()->hintProgress = 0.25f;
    struct Case {
        bool kept;
        const char* returnLevel;
        bool implemented;
        float elapsed;
    };
    // The first row meets all the conditions and the others each break one: the board is not the
    // kept one, a return level is set, or the button is not implemented. In those three the
    // elapsed time stays at the zero set before the call.
    const Case cases[] = {{true, "", true, 10.0f},
                          {false, "", true, 0.0f},
                          {true, "Pool", true, 0.0f},
                          {true, "", false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kept) + " " + c.returnLevel + " " + std::to_string(c.implemented));
        button->setElapsed(0);
        app->keptBoard = c.kept ? board.get() : nullptr;
        app->returnLevel = c.returnLevel;
        button->mImplemented = c.implemented;
        board->restoreHintProgress();
        EXPECT_FLOAT_EQ(button->getElapsed(), c.elapsed);
    }
}

TEST_F(InterfaceOnGameApp, PetLevelStartsOnTheKeptBoardInModeOneOrTwo) {
    FakePetData pet;
    setInterfacePetData(&pet);
    // The interface was loaded before the pet data existed: no pet entry yet.
    board = std::make_unique<InterfaceBoard>(app.get(), "", "");
    board->loadInterface(board.get(), XmlDocument("iface_game.xml"), "pool", XmlDocument(), nullptr);
    ASSERT_NE(board->petEntry(), nullptr);
    struct Case {
        bool kept;
        bool feeding;
        const char* expected;
    };
    // An ordinary pet level starts in mode 1, and in mode 2 when the pet data names this board as
    // its feeding view. A board that is not the kept one starts none. This interface has no phone,
    // so no phone view shows up among the calls.
    const Case cases[] = {
        {true, false, "start level 1 Pool"}, {true, true, "start level 2 Pool"}, {false, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kept) + " " + std::to_string(c.feeding));
        app->keptBoard = c.kept ? board.get() : nullptr;
        pet.feedingView = c.feeding ? board.get() : nullptr;
        calls().clear();
        board->startPetLevel("Pool");
        const std::vector<std::string> expected = std::string(c.expected).empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.expected};
        EXPECT_EQ(calls(), expected);
    }
}

} // namespace

// A file of the game's data with every number replaced by "nan", and what the values are named
// by (the includes go; the declaration stays).
std::pair<std::string, std::set<std::string>> withNanThroughout(const std::string& dataFile) {
    std::ifstream in(std::string(PROJECT_DATA_DIR) + "/" + dataFile);
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An ASSERT cannot be used here, because it returns without a value and this function has a
    // result to give.
    EXPECT_FALSE(original.empty()) << dataFile;
    // Matches values made up of digits, dots, spaces and minus signs that begin with a number, so
    // a list such as "10 20 30" becomes a single "nan". A value with letters in it, such as
    // "12px", is left alone, and so is an attribute whose name ends in a digit.
    const std::regex number(R"#(([A-Za-z_]+)="-?[0-9][0-9. -]*")#");
    std::string damaged;
    std::set<std::string> attributes;
    std::istringstream lines(original);
    for (std::string line; std::getline(lines, line);) {
        // The whole line is left out, so the damaged copy stands alone and the messages concern
        // one file.
        if (line.find("<Include") != std::string::npos) continue;
        // Copied unchanged because its version="1.0" would match the pattern too, and the parser
        // needs an intact declaration.
        if (line.find("<?xml") != std::string::npos) {
            damaged += line + "\n";
            continue;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator();
             ++it)
            attributes.insert((*it)[1]);
        // Replaces all matches on the line and keeps each attribute's name, which is what the log
        // is later searched for.
        damaged += std::regex_replace(line, number, "$1=\"nan\"") + "\n";
    }
    return {damaged, attributes};
}

// The game's mini-game interface file and the claw hint's animation with every number replaced
// by "nan": each of those values says so in a line naming its attribute and the file.
TEST_F(InterfaceElementsTest, NanThroughoutTheMiniGameInterfaceAndClawFilesIsSaidForEveryValue) {
    for (const char* file :
         {"interface/iface_xmls/iface_minigame_default.xml", "interface/tb_ispy/anim_claws/clawhint.xml"}) {
        SCOPED_TRACE(file);
        const auto [damaged, attributes] = withNanThroughout(file);
        // Keeps the final loop from passing on an empty set, as it would if the pattern had
        // stopped matching the data.
        ASSERT_GE(attributes.size(), 4u);
        // Created before either loader runs, so that the lines they write are captured. A fresh
        // one for each file keeps the first file's lines out of the second check.
        data_test::DataLogCapture log;
        std::string named;
        if (std::string(file).find("claw") == std::string::npos) {
            named = "iface_test.xml";
            // The name "minigame" decides which tagged elements are read. The skip button is still
            // expected: unreadable numbers are reported but do not stop the element from being
            // created.
            InterfaceBoard& board = load(damaged, "minigame");
            EXPECT_NE(board.skipButton(), nullptr);
        } else {
            named = "claw_test.xml";
            const std::string picture = "interface/tb_ispy/anim_claws/clawhint.png";
            std::filesystem::create_directories(std::filesystem::path(picture).parent_path());
            // The animation's picture is looked up by its path relative to the working directory,
            // so it is copied there first. Overwriting lets the test run again over an earlier
            // copy.
            std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/" + picture, picture,
                                       std::filesystem::copy_options::overwrite_existing);
            writeFile(named, damaged);
            graphic::FrameAnimation claw;
            claw.loadFile(named, "Animation");
            // Even with no usable number in the file the animation has to keep at least one frame.
            EXPECT_GE(claw.getLength(), 1);
        }
        for (const std::string& attribute : attributes) {
            bool said = false;
            // One line must hold the attribute, the value and the file name together, each in
            // quotes; parts spread over several lines do not count. The search goes by attribute
            // name, so a name that occurs many times needs one such line.
            for (const std::string& line : log.Lines())
                said = said || (line.find("\"" + attribute + "\"") != std::string::npos &&
                                line.find("\"nan\"") != std::string::npos &&
                                line.find("\"" + named + "\"") != std::string::npos);
            EXPECT_TRUE(said) << attribute << "\n" << testing::PrintToString(log.Lines());
        }
    }
}
