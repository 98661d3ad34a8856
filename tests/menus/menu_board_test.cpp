// The developer level list and its extras box on a headless game application over a copy of
// data/: the list's order and click, the exit question, and the extras box's buttons, including
// addresses from the configuration file that must never be opened.

#include "menus/dialogs/extras_menu_board.h"
#include "menus/dialogs/menu_board.h"

#include "effects/four_state_button.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget_manager.h"
#include "menus/dialogs/confirm_dialog.h"
#include "platform/shell.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

// Presses the list's and boxes' handlers directly and then reads what the application and the
// recording shell noted: requested levels, the shutdown flag, addresses and sounds. The fixture
// puts each window into the widget manager at 1024 by 768, and the tests move its animation on by
// calling Update themselves. A closing box first leaves the manager and is deleted only when the
// queue is emptied, so a test may read the box until then. Lists stay open for the whole test and
// are taken down at its end, together with boxes still open.
class DeveloperMenuTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.5f;
        // The shell is reached through a global function rather than through the application, so
        // it is emptied before and after each test. Otherwise the request counts below could
        // include another test's addresses.
        platform::GetRecordingShell().Reset();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the application may
        // not exist here.
        if (mApp) {
            Kit::WidgetManager& widgets = manager();
            // The lists leave the manager before dropOpenBoxes walks what is still in it, so none
            // is queued for deletion twice. That helper empties the queue at its end, which covers
            // the lists queued here too.
            for (MenuBoard* board : mBoards) {
                widgets.RemoveWidget(board);
                mApp->SafeDeleteWidget(board);
            }
            menu_test::dropOpenBoxes(*mApp);
        }
        platform::GetRecordingShell().Reset();
        InterfaceAppTest::TearDown();
    }
    Kit::WidgetManager& manager() { return *mApp->GetWidgetManager(); }
    // Replaces a file of the same name. The temporary stream closes at the end of the statement,
    // so the text is on disk before the next line reads it.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n" << text;
    }
    MenuBoard* addBoard(const std::string& levelsPath) {
        auto* board = new MenuBoard(mApp.get(), levelsPath);
        board->Resize(0, 0, 1024, 768);
        manager().AddWidget(board);
        mBoards.push_back(board);
        return board;
    }
    // The bound keeps a widget that never finishes appearing from hanging the test; reaching it
    // reports no failure here.
    static void slideIn(CommonMenuWidget& widget) {
        for (int i = 0; i < 200 && widget.isAppearing(); ++i)
            widget.Update();
    }
    // Gives the first match in the manager's order, or null. A box still sliding out counts as a
    // match, so a test that opens several must see the old one gone first.
    template <class Box> Box* openBox() {
        for (Kit::Widget* widget : manager().mWidgets)
            if (auto* box = dynamic_cast<Box*>(widget)) return box;
        return nullptr;
    }
    // The box is not added to mBoards: a test may close and delete it, which would leave a
    // dangling pointer for TearDown. One left open is found by dropOpenBoxes.
    ExtrasMenuBoard* addExtras(const std::string& path) {
        auto* extras = new ExtrasMenuBoard(mApp.get(), path);
        extras->Resize(0, 0, 1024, 768);
        manager().AddWidget(extras);
        slideIn(*extras);
        return extras;
    }
    // Lists added by addBoard, for TearDown to remove. No test deletes one itself, which keeps
    // these pointers valid.
    std::vector<MenuBoard*> mBoards;
};

TEST_F(DeveloperMenuTest, ListsTheLevelsInFileOrderAndAClickGoesToTheLevel) {
    write("dev_levels.xml",
          R"(<Level name="Zeta"/><Other name="not a level"/><Level name="Alpha"/><Level name="Mid"/>)");
    MenuBoard* board = addBoard("dev_levels.xml");
    Kit::ListWidget* list = board->levelList();
    // The "Other" element is skipped although it has a name, so three lines remain and the scroll
    // bar's maximum is 3.
    EXPECT_EQ(list->mLines, (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(board->levelScrollbar()->mMaxValue, 3.0);
    // Centred at the top, the scroll bar beside it, the four buttons in a column on the right.
    const int w = list->GetOptimalWidth();
    EXPECT_EQ(list->mX, 512 - w / 2);
    EXPECT_EQ(list->mY, 15);
    EXPECT_EQ(list->mHeight, 768 - 30);
    EXPECT_EQ(board->levelScrollbar()->mX, w / 2 + 512);
    for (int id = 1; id <= 4; ++id) {
        SCOPED_TRACE(id);
        Kit::ButtonWidget* button = board->button(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->mX, 1024 - 80);
        // Rows are 27 apart and 25 high, leaving a gap of 2: button 1 is at y 5, button 2 at 32
        // and button 4 at 86.
        EXPECT_EQ(button->mY, 5 + 27 * (id - 1));
        EXPECT_EQ(button->mWidth, 75);
        EXPECT_EQ(button->mHeight, 25);
    }
    EXPECT_EQ(board->button(1)->mLabel, "Profiles");
    EXPECT_EQ(board->button(4)->mLabel, "Extras");

    // Index 1 counts list lines from zero, not elements of the file: it is "Alpha", whereas the
    // file's second element is the skipped one.
    board->ListItemClicked(0, 1, 1);
    ASSERT_FALSE(mApp->mLevelRequests.empty());
    EXPECT_EQ(mApp->mLevelRequests.front(), "Alpha");

    // A levels file that does not load gives an empty list.
    EXPECT_EQ(addBoard("missing_levels.xml")->levelList()->GetLineCount(), 0);
}

TEST_F(DeveloperMenuTest, ExitAsksFirstAndOnlyYesRequestsTheShutdown) {
    MenuBoard* board = addBoard("levels.xml");
    struct Case {
        int answer;
        bool shutdown;
    };
    // No (1) comes before yes (0) because nothing here clears the shutdown flag; after a yes, the
    // no case would find it set. The second round also shows that Exit works again after a
    // refusal.
    for (const Case& c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.answer);
        board->ButtonDepress(MenuBoard::kExit);
        auto* box = openBox<ConfirmDialog>();
        ASSERT_NE(box, nullptr);
        slideIn(*box);
        box->ButtonDepress(c.answer);
        EXPECT_EQ(mApp->mShutdown.load(), c.shutdown);
        // The list stays as it was; the box slides out and goes.
        EXPECT_EQ(board->mWidgetManager, &manager());
        // The box has to be gone before the next round, or openBox could return this one. Its
        // manager pointer is checked before deleteQueued frees it.
        for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
            box->Update();
        EXPECT_EQ(box->mWidgetManager, nullptr);
        deleteQueued();
    }
}

TEST_F(DeveloperMenuTest, TheExtrasButtonOpensTheSampleBox) {
    MenuBoard* board = addBoard("levels.xml");
    board->ButtonDepress(MenuBoard::kExtras);
    ExtrasMenuBoard* extras = openBox<ExtrasMenuBoard>();
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->buttonCount(), 3);
    EXPECT_EQ(extras->urlKeys(), (std::vector<std::string>{"ExtrasWebsite", "ExtrasForum", ""}));
    EXPECT_EQ(extras->button(0)->mLabel, "Website");
}

TEST_F(DeveloperMenuTest, ExtrasButtonsOpenDefinedAddressesAndOnlyTheOneWithoutKeyCloses) {
    Kit::Widget focus;
    manager().AddWidget(&focus);
    manager().SetFocus(&focus);
    ExtrasMenuBoard* extras = addExtras("interface/extras_menu.xml");
    EXPECT_EQ(manager().mFocusWidget, extras);
    EXPECT_EQ(extras->previousFocus, &focus);

    // A key that "./cfg.xml" defines: opened, and the box stays.
    extras->ButtonDepress(0);
    std::vector<platform::RecordingShell::Request> requests = platform::GetRecordingShell().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"https://example.org/quendal"}));
    EXPECT_TRUE(requests[0].accepted);
    EXPECT_FALSE(extras->isDisappearing());
    // A key it lacks: nothing.
    extras->ButtonDepress(1);
    // The shell was not reset, so the one request is still the first button's.
    EXPECT_EQ(platform::GetRecordingShell().Requests().size(), 1u);
    EXPECT_FALSE(extras->isDisappearing());
    // Without key: the box closes, once, and the focus goes back.
    extras->ButtonDepress(2);
    EXPECT_TRUE(extras->isDisappearing());
    // A second press during the slide-out must not disturb the close or the return of the focus
    // checked below.
    extras->ButtonDepress(2);
    for (int i = 0; i < 200 && extras->mWidgetManager != nullptr; ++i)
        extras->Update();
    EXPECT_EQ(extras->mWidgetManager, nullptr);
    EXPECT_EQ(manager().mFocusWidget, &focus);
    deleteQueued();
    // This widget lives on the stack and the manager holds its address, so it must be out before
    // the scope ends; TearDown still walks the manager's widgets.
    manager().RemoveWidget(&focus);
}

TEST_F(DeveloperMenuTest, AddressesOtherThanWebAndMailAreRefusedAndLogged) {
    // Each element name is a key that a button's url refers to. The line feed is written as a
    // character reference because XML turns a literal one inside an attribute into a space.
    write("cfg.xml", R"xml(<Texts path="languages/eng_texts.xml"/>
<Local url="file:///etc/passwd"/><Script url="javascript:alert(1)"/><Program url="/usr/bin/xterm"/>
<Web url="https://example.org/a"/><Mail url="mailto:team@example.org"/><NoUrl/>
<Lines url="https://example.org/&#10;Forged line"/>)xml");
    std::string buttons;
    const char* keys[] = {"Local", "Script", "Program", "Web", "Mail", "NoUrl", "Lines"};
    for (int i = 0; i < 7; ++i)
        buttons += "<button_" + std::to_string(i) + " x=\"0\" y=\"0\" url=\"" + keys[i] + "\"/>";
    // More buttons counted than the file could hold are held to its element count.
    write("extras.xml", "<Count buttons=\"1000000\"/>" + buttons);
    ExtrasMenuBoard* extras = addExtras("extras.xml");
    // Eight is the Count element plus the seven buttons, not the million asked for.
    EXPECT_EQ(extras->buttonCount(), 8);
    (void)interface_test::takeAppLog(*mApp);

    struct Case {
        int button;
        const char* address; // null: nothing asked
        bool accepted;
    };
    const Case cases[] = {
        {0, "file:///etc/passwd", false},
        {1, "javascript:alert(1)", false},
        {2, "/usr/bin/xterm", false},
        {3, "https://example.org/a", true},
        {4, "mailto:team@example.org", true},
        {5, nullptr, false},
        // A line feed in the address: refused, and logged on one line.
        {6, "https://example.org/\nForged line", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied for each case, so the single request expected below belongs to this press.
        platform::GetRecordingShell().Reset();
        extras->ButtonDepress(c.button);
        const std::vector<platform::RecordingShell::Request> requests =
            platform::GetRecordingShell().Requests();
        const std::string log = interface_test::takeAppLog(*mApp);
        if (c.address == nullptr) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].arguments.at(0), c.address);
        // A refused address is still recorded, with accepted false, so the request count is 1
        // either way.
        EXPECT_EQ(requests[0].accepted, c.accepted);
        std::string logged = c.address;
        std::replace(logged.begin(), logged.end(), '\n', '?');
        EXPECT_EQ(log.find("Extras address refused: " + logged) != std::string::npos, !c.accepted) << log;
        EXPECT_FALSE(extras->isDisappearing());
    }
}

TEST_F(DeveloperMenuTest, AnExtrasFileThatDoesNotLoadStillPlaysPauseAndHasNoButtons) {
    ExtrasMenuBoard* extras = addExtras("missing_extras.xml");
    EXPECT_EQ(extras->buttonCount(), 0);
    const std::vector<std::string> sounds = mApp->takeSounds();
    // Searched for anywhere in the list, so other sounds played while the box slid in do not
    // matter.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "play pause"), sounds.end())
        << ::testing::PrintToString(sounds);
}

} // namespace
