// The confirmation box, the message box and the survey screen on a headless game application:
// what they read from a dialog file, the slide they answer in, and the boxes whose file is
// missing.

#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/survey_board.h"

#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

// An owner that records the answers it hears.
class RecordingOwner : public CommonMenuWidget {
public:
    using CommonMenuWidget::CommonMenuWidget;
    // Answers are kept in order and with repeats, so comparing the whole vector catches a second
    // answer as well as a wrong one.
    void onDialogYes() override { answers.push_back("yes"); }
    void onDialogNo() override { answers.push_back("no"); }
    std::vector<std::string> answers;
};

// A box whose slide direction the test chooses.
class SteeredDialog : public ConfirmDialog {
public:
    using ConfirmDialog::ConfirmDialog;
    // The direction is a multiple of the screen size: (1, 0) slides along x and (0, -1) along y.
    // PanelOriginFollowsTheSlideInEachDirection sets it before Resize, so the first layout already
    // uses it.
    void steer(int dx, int dy) {
        mSlideDx = dx;
        mSlideDy = dy;
    }
};

// The image element that button() and the hand-written files below put inside a button. A raw
// string keeps its quotes readable.
const char* const kButtonPath =
    R"(<path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/>)";

// Builds one button element: button("ok_button", 10, 20) gives <ok_button x="10" y="20">, the path
// element and the closing tag. The extra text lands inside the start tag, so it has to begin with
// a space.
std::string button(const std::string& name, int x, int y, const std::string& extra = "") {
    return "<" + name + " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" + extra + ">" +
           kButtonPath + "</" + name + ">";
}

// Common ground for the dialog tests: they write small dialog files, build boxes from them, drive
// the slide by calling Update by hand and read back answers, log lines and sounds.
class DialogTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        // PanelOriginFollowsTheSlideInEachDirection depends on this value: it expects the panel at
        // rest after 50 updates, which is 0.01 s an update. The loops of 200 updates leave room
        // beyond that.
        mApp->windowAnimationTime = 0.5f;
    }
    void TearDown() override {
        // Boxes that a test leaves open are dropped before the base class tears down, while the
        // application can still be used.
        if (mApp) menu_test::dropOpenBoxes(*mApp);
        InterfaceAppTest::TearDown();
    }
    // An earlier file of the same name is overwritten, so loops can reuse one name. The temporary
    // stream closes at the end of the statement, so the text is written out before a dialog opens
    // the file.
    void write(const std::string& path, const std::string& text) {
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n" << text;
    }
    // Updates until the slide-in has ended.
    static void slideIn(CommonMenuWidget& widget) {
        // The bound keeps a box that never stops appearing from hanging the run. Nothing is
        // asserted here; the caller's own expectations then fail.
        for (int i = 0; i < 200 && widget.isAppearing(); ++i)
            widget.Update();
    }
    Kit::WidgetManager& manager() { return *mApp->GetWidgetManager(); }
    // Adds the box to the manager at the screen's size, as openers do.
    template <class Box> Box* add(Box* box) {
        // The box comes from new and the returned pointer does not own it. A test that wants it
        // gone answers it, updates it until it has left the manager and then calls deleteQueued;
        // otherwise TearDown drops it.
        box->Resize(0, 0, 1024, 768);
        manager().AddWidget(box);
        return box;
    }
    // A null widget gives false, so a button that was not built fails the expectation instead of
    // crashing the test. Membership is read from the widget's own back pointer, not by searching
    // the manager's list.
    static bool inManager(Kit::WidgetManager& manager, Kit::Widget* widget) {
        return widget != nullptr && widget->mWidgetManager == &manager;
    }
};

// A cancel button takes two things: its element in the file and a box that is not OK-only. The
// second case has the element and still gets no button.
TEST_F(DialogTest, ButtonsFollowTheFileAndTheOkOnlyFlag) {
    write("both.xml", "<Background path=\"interface/dialog_panel\"/>" + button("ok_button", 10, 20) +
                          button("cancel_button", 300, 20, " label=\"BUTTON_CANCEL\""));
    write("ok.xml", "<Background path=\"interface/dialog_panel\"/>" + button("ok_button", 10, 20));
    struct Case {
        const char* file;
        bool okOnly;
        bool cancel;
    };
    const Case cases[] = {{"both.xml", false, true}, {"both.xml", true, false}, {"ok.xml", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.okOnly ? " ok-only" : ""));
        // The constructor alone reads the file and builds the buttons, so this box can live on the
        // stack and never enter the manager.
        ConfirmDialog box(mApp.get(), c.file, nullptr, c.okOnly);
        ASSERT_NE(box.okButton(), nullptr);
        // The ids matter beyond this test: others answer through ButtonDepress with 0 for OK and 1
        // for cancel.
        EXPECT_EQ(box.okButton()->mId, 0);
        EXPECT_EQ(box.okButton()->mLabel, "Yes"); // no label attribute: "BUTTON_YES"
        // An assertion rather than an expectation, because the lines below dereference the cancel
        // button.
        ASSERT_EQ(box.cancelButton() != nullptr, c.cancel);
        if (c.cancel) {
            EXPECT_EQ(box.cancelButton()->mId, 1);
            EXPECT_EQ(box.cancelButton()->mLabel, "Cancel");
        }
    }
}

// Escape never answers a question with yes: a question whose file lost its cancel button (the
// level's "Leave this scene now?") answers Escape with no, and says at its building that the file
// has no cancel button. An OK-only box takes Escape as its OK.
TEST_F(DialogTest, EscapeAnswersAQuestionWithNoEvenWithoutACancelButton) {
    write("both.xml", "<Background path=\"interface/dialog_panel\"/>" + button("ok_button", 10, 20) +
                          button("cancel_button", 300, 20));
    write("ok.xml", "<Background path=\"interface/dialog_panel\"/>" + button("ok_button", 10, 20));
    const struct {
        const char* file;
        bool okOnly;
        const char* answer;
        const char* logged; // the line at the building, or ""
    } cases[] = {
        {"both.xml", false, "no", ""},
        {"ok.xml", false, "no", "Dialog file ok.xml has no cancel_button: Escape answers no"},
        {"ok.xml", true, "yes", ""},
        {"both.xml", true, "yes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.okOnly ? " ok-only" : ""));
        (void)interface_test::takeAppLog(*mApp);
        // The owner is declared before the box and the box is deleted at the end of the pass, so
        // the owner outlives it. The log was emptied just above, so the text taken after the
        // building holds what the building wrote.
        RecordingOwner owner(mApp.get());
        auto* box = add(new ConfirmDialog(mApp.get(), c.file, &owner, c.okOnly));
        const std::string log = interface_test::takeAppLog(*mApp);
        // Where no line is expected, the search is for the bare element name, so a complaint in
        // different words would fail too.
        if (*c.logged != '\0')
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("cancel_button"), std::string::npos) << log;
        slideIn(*box);
        // 27 is the Escape key. It is sent after the slide-in because a box does not take answers
        // while it is still appearing.
        box->KeyDown(27);
        EXPECT_EQ(owner.answers, std::vector<std::string>{c.answer});
        // The manager pointer turns null once the box has slid out and been removed. The object
        // still exists then, waiting for deleteQueued, so reading the pointer is valid.
        for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
            box->Update();
        deleteQueued();
    }
}

// A button placed wholly off the screen (inside the data bound) could never be clicked: the level's
// "Leave this scene now?" could never be answered yes. It is moved onto the screen, with one line;
// a button on the screen, even in part, stays where the file puts it.
TEST_F(DialogTest, AButtonOffTheScreenIsMovedOntoIt) {
    // Positions count from the panel's corner, not the screen's, as the expectations for unmoved
    // buttons show. So -20, -10 starts left of and above the panel and still has to stay where it
    // is.
    const struct {
        int x;
        int y;
        bool moved;
    } cases[] = {{16777216, 20, true},
                 {-16777216, -16777216, true},
                 {10, 16777216, true},
                 {10, 20, false},
                 {-20, -10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        write("far.xml", "<Background path=\"interface/dialog_panel\"/>" + button("ok_button", c.x, c.y) +
                             button("cancel_button", 300, 20));
        (void)interface_test::takeAppLog(*mApp);
        RecordingOwner owner(mApp.get());
        auto* box = add(new ConfirmDialog(mApp.get(), "far.xml", &owner, false));
        const std::string log = interface_test::takeAppLog(*mApp);
        // Comparing the search result with c.moved checks both directions at once: the line must
        // be there for a moved button and absent for the others. It quotes the position from the
        // file, not the corrected one.
        EXPECT_EQ(log.find("Dialog file far.xml: ok_button at " + std::to_string(c.x) + ", " +
                           std::to_string(c.y) + " lies off the screen") != std::string::npos,
                  c.moved)
            << log;
        slideIn(*box);
        const FourStateButton* ok = box->okButton();
        ASSERT_NE(ok, nullptr);
        // A button without a width would pass the bounds below without showing that anything
        // clickable is on the screen.
        ASSERT_GT(ok->mWidth, 0);
        if (c.moved) {
            // A moved button has to lie wholly inside the 1024 × 768 screen, which is stricter
            // than the partial visibility that spares a button from being moved.
            EXPECT_GE(ok->mX, 0);
            EXPECT_GE(ok->mY, 0);
            EXPECT_LE(ok->mX + ok->mWidth, 1024);
            EXPECT_LE(ok->mY + ok->mHeight, 768);
            // The player clicks it and the question is answered yes.
            box->ButtonDepress(ok->mId);
            EXPECT_EQ(owner.answers, std::vector<std::string>{"yes"});
        } else {
            // The origin is read after the slide-in because the buttons travel with the panel.
            EXPECT_EQ(ok->mX, box->panelOrigin().mX + c.x);
            EXPECT_EQ(ok->mY, box->panelOrigin().mY + c.y);
            // The answer is not checked here; the press makes the box slide out, so that the loop
            // below can end and the box can be deleted.
            box->ButtonDepress(ok->mId);
        }
        for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
            box->Update();
        deleteQueued();
    }
}

// The two answers of a question never overlap: a cancel button laid over the OK button (the pause
// menu's "Leave this scene now?" with both at one place) would take every press meant for yes.
// It is moved beside the OK button, with one line, and a player's click on each button answers
// as that button; buttons apart stay where the file puts them.
TEST_F(DialogTest, ACancelButtonOverTheOkButtonIsMovedBesideIt) {
    // The cases depend on the size of the button images. "half over" needs a button wider than 52
    // (100 − 48) and higher than 16 (280 − 264), while "apart" needs one no wider than 216 (264 −
    // 48).
    const struct {
        const char* what;
        int okX, okY, cancelX, cancelY;
        bool moved;
    } cases[] = {
        {"one place", 48, 264, 48, 264, true},
        {"half over", 48, 264, 100, 280, true},
        {"at the screen's right edge", 700, 264, 690, 264, true},
        {"apart", 48, 264, 264, 264, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("overlap.xml", "<Background path=\"interface/dialog_panel\"/>" +
                                 button("ok_button", c.okX, c.okY) +
                                 button("cancel_button", c.cancelX, c.cancelY));
        // A box answers once, so testing both buttons takes a fresh box for each press.
        for (const bool pressOk : {true, false}) {
            (void)interface_test::takeAppLog(*mApp);
            RecordingOwner owner(mApp.get());
            auto* box = add(new ConfirmDialog(mApp.get(), "overlap.xml", &owner, false));
            const std::string log = interface_test::takeAppLog(*mApp);
            EXPECT_EQ(log.find("Dialog file overlap.xml: cancel_button at " + std::to_string(c.cancelX) +
                               ", " + std::to_string(c.cancelY) + " lies over ok_button") !=
                          std::string::npos,
                      c.moved)
                << log;
            slideIn(*box);
            const FourStateButton* ok = box->okButton();
            const FourStateButton* cancel = box->cancelButton();
            ASSERT_NE(ok, nullptr);
            ASSERT_NE(cancel, nullptr);
            ASSERT_GT(ok->mWidth, 0);
            // Two rectangles are apart when one ends at or before the start of the other along x
            // or along y. Touching edges count as apart.
            EXPECT_TRUE(ok->mX + ok->mWidth <= cancel->mX || cancel->mX + cancel->mWidth <= ok->mX ||
                        ok->mY + ok->mHeight <= cancel->mY || cancel->mY + cancel->mHeight <= ok->mY);
            // Matters most for the right-edge case, where a cancel button simply pushed to the
            // right of OK could leave the screen.
            EXPECT_GE(cancel->mX, 0);
            EXPECT_LE(cancel->mX + cancel->mWidth, 1024);
            if (!c.moved) {
                EXPECT_EQ(cancel->mX, box->panelOrigin().mX + c.cancelX);
            }
            // Clicked where the player sees the button, the press answers as that button.
            const FourStateButton* pressed = pressOk ? ok : cancel;
            // The press goes to the button's centre through the manager instead of ButtonDepress,
            // so the manager picks the widget that is hit. Were cancel still lying over OK, the
            // pass for OK would record "no".
            const int x = pressed->mX + pressed->mWidth / 2;
            const int y = pressed->mY + pressed->mHeight / 2;
            manager().MouseMove(x, y);
            manager().MouseDown(x, y, 1);
            manager().MouseUp(x, y, 1);
            EXPECT_EQ(owner.answers, std::vector<std::string>{pressOk ? "yes" : "no"});
            for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
                box->Update();
            deleteQueued();
        }
    }
}

// Positions and sizes of the dialog file that are no number are read as a missing one, each with
// one line naming the value, the attribute and the file; the question keeps the message's place.
TEST_F(DialogTest, PositionsThatAreNoNumberLeaveALineEach) {
    // Five values are bad, one in each element. 1e30 is a well-formed number but far too large,
    // and it has to be reported like the others.
    write("nan.xml", std::string("<Background path=\"interface/dialog_panel\"/>") +
                         R"(<Decal path="interface/dialog_decal" x="nan" y="4"/>)" +
                         R"(<Texts><Label text="BUTTON_NO" x="1" y="2" w="NaN" h="3"/></Texts>)" +
                         R"(<ok_button x="nan" y="20">)" + kButtonPath + "</ok_button>" +
                         R"(<cancel_button x="1e30" y="20">)" + kButtonPath + "</cancel_button>" +
                         R"(<QuestionText x="5" h="nan"/>)");
    // The capture has to exist before the box, since the lines are written while the constructor
    // reads the file.
    data_test::DataLogCapture log;
    const ConfirmDialog box(mApp.get(), "nan.xml", nullptr, false);
    // The order counts: line i of the log is compared with entry i, so the elements must be read
    // in the order Decal, Label, ok_button, cancel_button, QuestionText.
    const std::vector<std::string> named = {
        "\"nan\" of \"x\" of <Decal>", "\"NaN\" of \"w\" of <Label>", "\"nan\" of \"x\" of <ok_button>",
        "\"1e30\" of \"x\" of <cancel_button>", "\"nan\" of \"h\" of <QuestionText>"};
    // The exact count rules out extra lines, and stopping here keeps the loop below from indexing
    // past the end of the log.
    ASSERT_EQ(log.Lines().size(), named.size()) << testing::PrintToString(log.Lines());
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_NE(log.Lines()[i].find(named[i]), std::string::npos) << log.Lines()[i];
        EXPECT_NE(log.Lines()[i].find("nan.xml"), std::string::npos) << log.Lines()[i];
    }
    // x is valid and used. h is unreadable, and y and w are not given, so these three come from
    // the message rectangle.
    EXPECT_EQ(box.question().rect,
              Kit::Rect(5, mApp->messageRect.mY, mApp->messageRect.mWidth, mApp->messageRect.mHeight));
}

// Every attribute falls back on its own: a file that gives just x keeps the application's y,
// width, height and colour. Colours are written as RRGGBBAA, so FF0000FF is opaque red. The last
// case gives both colour attributes and expects blue, so font_color wins over color.
TEST_F(DialogTest, QuestionTextReplacesOnlyWhatItGives) {
    const Kit::Rect message = mApp->messageRect;
    const Kit::Color red(255, 0, 0, 255);
    const Kit::Color blue(0, 0, 255, 255);
    struct Case {
        const char* element;
        Kit::Rect rect;
        Kit::Color color;
        const char* text;
    };
    // A file without a text id shows the table's line for a missing text, as any missing text.
    const Case cases[] = {
        {"", message, mApp->messageColor, "Undefined text: "},
        {R"(<QuestionText x="7"/>)", Kit::Rect(7, message.mY, message.mWidth, message.mHeight),
         mApp->messageColor, "Undefined text: "},
        {R"(<QuestionText y="5" h="9" color="FF0000FF" text=""/>)",
         Kit::Rect(message.mX, 5, message.mWidth, 9), red, "Undefined text: "},
        {R"(<QuestionText text="NO_SUCH_TEXT"/>)", message, mApp->messageColor,
         "Undefined text: NO_SUCH_TEXT"},
        {R"(<QuestionText w="3" color="FF0000FF" font_color="0000FFFF" text="BUTTON_NO"/>)",
         Kit::Rect(message.mX, message.mY, 3, message.mHeight), blue, "No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        write("q.xml", std::string("<Background path=\"interface/dialog_panel\"/>") + c.element);
        const ConfirmDialog box(mApp.get(), "q.xml", nullptr, false);
        EXPECT_EQ(box.question().rect, c.rect);
        EXPECT_EQ(box.question().color, c.color);
        EXPECT_EQ(box.question().text, c.text);
        // No case names a font, so the box must have found one by itself.
        EXPECT_NE(box.question().font, nullptr);
    }
}

TEST_F(DialogTest, PauseAtBuildOnlyWithoutAShowSound) {
    // This file has a hide sound and still plays the pause sound, so what decides is the absence
    // of a show sound.
    write("quiet.xml", "<Sounds hide=\"window_close\"/>" + button("ok_button", 0, 0));
    write("loud.xml", "<Sounds show=\"window_open\" hide=\"window_close\"/>" + button("ok_button", 0, 0));

    auto* quiet = add(new ConfirmDialog(mApp.get(), "quiet.xml", nullptr, true));
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play pause"});
    (void)quiet;

    // Built and added in separate steps, with the sounds taken in between, to show that building
    // is silent and that the show sound comes when the box enters the manager.
    auto* loud = new ConfirmDialog(mApp.get(), "loud.xml", nullptr, true);
    EXPECT_TRUE(mApp->takeSounds().empty());
    add(loud);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play window_open"});
}

// Follows one box through its whole life: a press while sliding in is ignored, the first press
// afterwards answers, later ones are ignored, and the box then leaves the manager and is deleted.
TEST_F(DialogTest, AnswersOnceAfterTheSlideInThenLeavesAndIsDeleted) {
    RecordingOwner owner(mApp.get());
    auto* box = add(new ConfirmDialog(mApp.get(), "interface/confirm_progress.xml", &owner, false));
    ASSERT_NE(box->cancelButton(), nullptr);
    EXPECT_TRUE(inManager(manager(), box->okButton()));
    EXPECT_TRUE(inManager(manager(), box->cancelButton()));

    box->Update();
    box->ButtonDepress(0); // while sliding in
    EXPECT_TRUE(owner.answers.empty());
    slideIn(*box);

    box->ButtonDepress(1);
    // Without an update in between, the box has not moved yet, so the first answer itself must
    // block the second.
    box->ButtonDepress(0); // the same tick
    EXPECT_EQ(owner.answers, std::vector<std::string>{"no"});
    EXPECT_TRUE(box->isDisappearing());
    box->Update();
    box->ButtonDepress(0); // sliding out
    EXPECT_EQ(owner.answers, std::vector<std::string>{"no"});

    // The weak pointer tells whether the box still exists without touching it, which the raw
    // pointer cannot do after deleteQueued.
    std::weak_ptr<const void> alive = box->lifetimeToken();
    for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
        box->Update();
    // Leaving the manager and being deleted are separate steps. The box can still be read here;
    // deleteQueued then frees it and the token expires.
    EXPECT_EQ(box->mWidgetManager, nullptr);
    deleteQueued();
    EXPECT_TRUE(alive.expired());
}

// The box was given a plain pointer, so it has to notice that the owner is gone before it answers.
// It must still slide out, or the question would stay on the screen with nobody to close it.
TEST_F(DialogTest, AnOwnerDeletedFirstHearsNothing) {
    auto owner = std::make_unique<RecordingOwner>(mApp.get());
    auto* box = add(new ConfirmDialog(mApp.get(), "interface/confirm_progress.xml", owner.get(), false));
    slideIn(*box);
    owner.reset();
    box->ButtonDepress(0); // ASan reports a call on the deleted owner
    EXPECT_TRUE(box->isDisappearing());
}

TEST_F(DialogTest, PanelOriginFollowsTheSlideInEachDirection) {
    // The panel's size sets its resting place on the 1024 × 768 screen: 512 − 256 = 256 and 384 −
    // 168 = 216. A panel image of another size would need new numbers here and in the (256, 216)
    // checks.
    const int panelWidth = 512;
    const int panelHeight = 336; // interface/question_panel
    struct Case {
        int dx;
        int dy;
    };
    const Case directions[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    for (const Case& d : directions) {
        auto box =
            std::make_unique<SteeredDialog>(mApp.get(), "interface/confirm_progress.xml", nullptr, false);
        box->steer(d.dx, d.dy);
        box->Resize(0, 0, 1024, 768);
        for (int step = 0; step <= 50; ++step) {
            // The two ends, their neighbours and the middle are checked; the update below runs on
            // every step, so step N is the state after N updates.
            if (step == 0 || step == 1 || step == 25 || step == 49 || step == 50) {
                SCOPED_TRACE("direction " + std::to_string(d.dx) + "," + std::to_string(d.dy) + " step " +
                             std::to_string(step));
                const float s = box->appearProgress() / box->windowAnimationTime();
                // The offset shrinks with the square of the remaining part s. For direction (1, 0)
                // and s = 0.5 it is 0.25 × 1024 = 256, so x0 = 256 + 512 − 256 = 512. The cast
                // comes before the centre is added, which matters for negative offsets: −10.5
                // becomes −10 and gives 246, while casting the sum 245.5 would give 245.
                const int x0 =
                    static_cast<int>(static_cast<float>(d.dx) * s * s * 1024.0f) + 512 - panelWidth / 2;
                const int y0 =
                    static_cast<int>(static_cast<float>(d.dy) * s * s * 768.0f) + 384 - panelHeight / 2;
                EXPECT_EQ(box->panelOrigin(), Kit::Point(x0, y0));
                // The buttons sit on the panel where the file puts them.
                EXPECT_EQ(box->okButton()->mX, x0 + 48);
                EXPECT_EQ(box->okButton()->mY, y0 + 264);
                if (step == 0) {
                    // s is read from the box itself, so the formula alone would also hold for a
                    // box that never moved. This check proves that the slide starts away from the
                    // resting place.
                    EXPECT_NE(box->panelOrigin(), Kit::Point(256, 216));
                }
                if (step == 50) {
                    EXPECT_EQ(box->panelOrigin(), Kit::Point(256, 216));
                }
            }
            box->Update();
        }
    }
}

TEST_F(DialogTest, MessageBoxReadsTheDefaultFileAndShowsTheText) {
    showMessageDialog(*mApp, "All done", "");
    MessageDlg* box = nullptr;
    // showMessageDialog hands back no pointer, so the box is looked up among the manager's widgets
    // by its type.
    for (Kit::Widget* widget : manager().mWidgets)
        if (auto* found = dynamic_cast<MessageDlg*>(widget)) box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->fileLoaded());
    EXPECT_EQ(box->question().text, "All done");
    EXPECT_EQ(box->question().rect, Kit::Rect(40, 40, 432, 160)); // interface/msgbox.xml
    EXPECT_EQ(box->okButton()->mLabel, "OK");
    EXPECT_EQ(box->cancelButton(), nullptr);
    // The test never calls Resize here, so the full width shows that showMessageDialog sizes the
    // box itself.
    EXPECT_EQ(box->mWidth, 1024);
    EXPECT_EQ(manager().mBaseModalWidget, nullptr);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play pause"});
    slideIn(*box);
    box->ButtonDepress(0);
    EXPECT_TRUE(box->isDisappearing());
}

// With no file there are no buttons, so the box itself must take the click or the key; otherwise
// it could not be closed. As it is not OK-only, both count as no.
TEST_F(DialogTest, ABoxWhoseFileIsMissingClosesWithAClickOrEscape) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "click");
        RecordingOwner owner(mApp.get());
        auto* box = add(new ConfirmDialog(mApp.get(), "interface/no_such_box.xml", &owner, false));
        EXPECT_FALSE(box->fileLoaded());
        EXPECT_EQ(box->okButton(), nullptr);
        EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play pause"});
        slideIn(*box);
        if (escape)
            box->KeyDown(27);
        else
            box->MouseDown(500, 300, 0, 1);
        EXPECT_EQ(owner.answers, std::vector<std::string>{"no"});
        for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
            box->Update();
        EXPECT_EQ(box->mWidgetManager, nullptr);
        deleteQueued();
    }
    // Read once after both passes, because taking the log empties it. One matching line is enough.
    EXPECT_NE(interface_test::takeAppLog(*mApp).find("Dialog file not loaded: interface/no_such_box.xml"),
              std::string::npos);
}

// Records the shutdown requests instead of ending the application until the test is over.
class SurveyApp : public interface_test::TestApp {
public:
    using TestApp::TestApp;
    void Shutdown() override {
        // While recording, the application keeps running, so the test can go on updating the board
        // after OK was pressed.
        if (recordOnly) {
            ++shutdownRequests;
            return;
        }
        TestApp::Shutdown();
    }
    bool recordOnly = true;
    int shutdownRequests = 0;
};

// Runs the dialog fixture on a SurveyApp: the application made by the base SetUp is shut down and
// destroyed first, and a new one is built from the same wiring.
class SurveyTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        mApp->Shutdown();
        mApp.reset();
        auto app = std::make_unique<SurveyApp>(mWiring);
        // mApp's type does not offer the request counter, so a second, non-owning pointer is taken
        // before the ownership moves into mApp.
        mSurveyApp = app.get();
        mApp = std::move(app);
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        (void)mApp->takeSounds();
    }
    void TearDown() override {
        // Has to come before the base TearDown: as long as recordOnly is set, a call to Shutdown
        // is merely counted and the application would not really end.
        mSurveyApp->recordOnly = false;
        DialogTest::TearDown();
    }
    SurveyApp* mSurveyApp = nullptr;
};

TEST_F(SurveyTest, OkRequestsTheShutdownOnceThenSlidesOut) {
    auto survey = std::make_unique<SurveyBoard>(mApp.get());
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play pause"});
    ASSERT_NE(survey->okButton(), nullptr);
    EXPECT_EQ(survey->okButton()->mLabel, "OK");
    EXPECT_EQ(survey->question().text, mApp->texts->getText("SURVEY_TEXT"));
    // The raw pointer is taken before the move, since the unique_ptr is empty once
    // setCurrentWidget has the board. It stays valid because the application keeps the board as
    // its current widget.
    SurveyBoard* shown = survey.get();
    mApp->setCurrentWidget(std::move(survey));
    EXPECT_TRUE(inManager(manager(), shown->okButton()));
    EXPECT_TRUE(mApp->takeSounds().empty()); // no show sound

    shown->ButtonDepress(0); // sliding in
    EXPECT_EQ(mSurveyApp->shutdownRequests, 0);
    slideIn(*shown);
    shown->ButtonDepress(0);
    shown->ButtonDepress(0);
    // The press during the slide-in and the second press after it add nothing, so three presses
    // make one request.
    EXPECT_EQ(mSurveyApp->shutdownRequests, 1);
    EXPECT_TRUE(shown->isDisappearing());
    for (int i = 0; i < 60; ++i)
        shown->Update();
    EXPECT_TRUE(shown->hasDisappeared());
    // The application's shown board stays the application's to delete.
    EXPECT_EQ(mApp->getCurrentWidget(), shown);
    // The board hides itself when the slide-out ends, although it is still the application's
    // current widget.
    EXPECT_FALSE(shown->mVisible);
}

} // namespace
