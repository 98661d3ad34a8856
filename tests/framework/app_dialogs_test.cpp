// The application's dialogs and web addresses: dialogs kept by id, placed, replaced and killed
// with deferred deletion; their buttons as the application's own button events; waiting for a
// result; the URL watch; and a whole headless screen with buttons and a modal dialog.

#include "framework/app/kit_app_base.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/dialog_button.h"
#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/shell.h"
#include "platform/window_messages.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Kit::Dialog;
using namespace platform; // message codes

// A dialog that reports its own deletion.
class ProbeDialog : public Dialog {
public:
    ProbeDialog(Names* log, int id, bool modal, int mode)
        : Dialog(nullptr, nullptr, id, modal, "Header", "Some lines of text", "", mode), mLog(log) {}
    ~ProbeDialog() override { mLog->push_back("deleted " + std::to_string(mId)); }

private:
    Names* mLog;
};

class DialogApp : public Kit::KitAppBase {
public:
    // The log outlives the application: dialogs still kept are deleted by its destructor.
    explicit DialogApp(Names& events) : log(events) {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "KitDialogTest";
        mRegistryKey = "Test\\Dialogs";
        mOnlyOneInstance = false;
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }
    Dialog* NewDialog(int id, bool modal, const std::string&, const std::string&, const std::string&,
                      int mode) override {
        return new ProbeDialog(&log, id, modal, mode);
    }
    using KitAppBase::ButtonPress;
    void ButtonPress(int id) override { log.push_back("press " + std::to_string(id)); }
    void ButtonDepress(int id) override { log.push_back("depress " + std::to_string(id)); }
    void ModalDialogAdded() override { log.push_back("modal added"); }
    void ModalDialogRemoved() override { log.push_back("modal removed"); }
    bool UpdateAppStep(bool& updated) override {
        if (onStep) return onStep();
        return KitAppBase::UpdateAppStep(updated);
    }
    Kit::WidgetManager& Manager() { return *GetWidgetManager(); }
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        Message msg;
        msg.window = mMainWindow;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        const std::intptr_t result = WindowProc(msg);
        while (DispatchQueuedMessage()) {
        }
        return result;
    }
    Names Take() {
        Names taken;
        taken.swap(log);
        return taken;
    }

    Names& log;
    std::function<bool()> onStep;
};

std::intptr_t Point(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

class AppDialogsTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        // The stock widgets' font.
        std::filesystem::create_directories("fonts");
        for (const char* name : {"Windsor8.txt", "Windsor8.png"})
            std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/fonts/" + name,
                                       std::string("fonts/") + name);
        GetRecordingShell().Reset();
        GetHeadlessFrameSink().Reset();
        app = std::make_unique<DialogApp>(events);
        app->Init();
        app->mRunning = true;
    }
    void TearDown() override {
        app.reset();
        GetRecordingShell().SetResult(true);
        HeadlessAppTest::TearDown();
    }
    Names events;
    std::unique_ptr<DialogApp> app;
};

TEST_F(AppDialogsTest, DialogWithoutWidthIsPlacedHalfWideAFifthDown) {
    Dialog* dialog = app->DoDialog(4, false, "Header", "Lines", "", 2);
    EXPECT_EQ(dialog->mX, 256);
    EXPECT_EQ(dialog->mY, 153);
    EXPECT_EQ(dialog->mWidth, 512);
    EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(512));
    EXPECT_GT(dialog->mHeight, 48 + 24 + 8);
    // One that already has a size keeps it.
    auto* sized = new ProbeDialog(&app->log, 9, false, 0);
    sized->Resize(10, 20, 300, 100);
    app->AddDialog(sized);
    EXPECT_EQ(sized->GetRect(), Kit::Rect(10, 20, 300, 100));
    EXPECT_EQ(app->GetDialog(9), sized);
    EXPECT_EQ(app->GetDialogCount(), 2);
    EXPECT_TRUE(kit_test::RecordedMessageBoxes().empty()); // the stock font loaded
}

TEST_F(AppDialogsTest, ReplacingADialogRemovesItAtOnceAndDeletesItAfterTheUpdate) {
    Dialog* first = app->DoDialog(4, true, "", "", "", 2);
    EXPECT_TRUE(app->Manager().HasWidget(first));
    EXPECT_EQ(app->Manager().mBaseModalWidget, first);
    Dialog* second = app->DoDialog(4, true, "", "", "", 1);
    EXPECT_FALSE(app->Manager().HasWidget(first));
    EXPECT_TRUE(app->Manager().HasWidget(second));
    EXPECT_EQ(app->Manager().mBaseModalWidget, second);
    EXPECT_EQ(app->Take(), (Names{"modal added", "modal removed", "modal added"}));
    app->DeleteQueuedWidgets();
    EXPECT_EQ(app->Take(), Names{"deleted 4"});
    EXPECT_EQ(app->GetDialog(4), second);
    EXPECT_EQ(app->GetDialogCount(), 1);
}

TEST_F(AppDialogsTest, DialogButtonsBecomeTheApplicationsButtonEvents) {
    Dialog* dialog = app->DoDialog(4, true, "", "", "", 2);
    for (Kit::DialogButton* button : {dialog->mYesButton.get(), dialog->mNoButton.get()}) {
        const int x = button->mX + 5, y = button->mY + 5;
        app->Manager().MouseMove(x, y);
        app->Manager().MouseDown(x, y, 1);
        app->Manager().MouseUp(x, y, 1);
    }
    EXPECT_EQ(app->Take(),
              (Names{"modal added", "press 2004", "depress 2004", "press 3004", "depress 3004"}));
    EXPECT_EQ(dialog->mResult, 1001);
}

TEST_F(AppDialogsTest, KillingForgetsTheDialogAndSetsAnUnsetResultToZero) {
    Dialog* dialog = app->DoDialog(4, false, "", "", "", 2);
    EXPECT_FALSE(app->KillDialog(5));
    EXPECT_TRUE(app->KillDialog(4, false, false));
    EXPECT_EQ(dialog->mResult, 0);
    EXPECT_EQ(app->GetDialog(4), nullptr);
    EXPECT_EQ(app->GetDialogCount(), 0);
    // Still in the tree and alive; its owner is now the caller.
    EXPECT_TRUE(app->Manager().HasWidget(dialog));
    app->DeleteQueuedWidgets();
    EXPECT_TRUE(app->Take().empty());
    app->Manager().RemoveWidget(dialog);
    delete dialog;
    // Only dialogs added through the application count.
    auto* loose = new ProbeDialog(&app->log, 6, false, 0);
    app->Manager().AddWidget(loose);
    EXPECT_EQ(app->GetDialogCount(), 0);
    app->Manager().RemoveWidget(loose);
    delete loose;
}

TEST_F(AppDialogsTest, AddingTheSameDialogAgainKeepsItAlive) {
    Dialog* dialog = app->DoDialog(4, false, "", "", "", 2);
    app->AddDialog(dialog);
    app->DeleteQueuedWidgets();
    EXPECT_TRUE(app->Take().empty());
    EXPECT_EQ(app->GetDialog(4), dialog);
    EXPECT_TRUE(app->Manager().HasWidget(dialog));
}

TEST_F(AppDialogsTest, WaitForResultReturnsTheReleasedButtonOrNoResult) {
    Dialog* dialog = app->DoDialog(4, true, "", "", "", 2);
    // A quitting application answers false at once: no result, and the kill does not change it.
    app->onStep = [] { return false; };
    EXPECT_EQ(dialog->WaitForResult(true), INT_MAX);
    EXPECT_EQ(app->GetDialog(4), nullptr);

    dialog = app->DoDialog(5, true, "", "", "", 2);
    int steps = 0;
    app->onStep = [&] {
        if (++steps == 3) {
            const int x = dialog->mYesButton->mX + 2, y = dialog->mYesButton->mY + 2;
            app->Manager().MouseMove(x, y);
            app->Manager().MouseDown(x, y, 1);
            app->Manager().MouseUp(x, y, 1);
        }
        return true;
    };
    EXPECT_EQ(dialog->WaitForResult(false), 1000);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(app->GetDialog(5), dialog);
}

TEST_F(AppDialogsTest, OpeningAUrlGoesThroughTheShellOnce) {
    EXPECT_TRUE(app->OpenURL("https://example.org/a", false));
    EXPECT_TRUE(app->OpenURL("https://example.org/a", false));
    auto requests = GetRecordingShell().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].arguments, Names{"https://example.org/a"});
    EXPECT_TRUE(app->mURLOpening);
    // Something that is not a web or mail address is refused, and the watch ends.
    EXPECT_FALSE(app->OpenURL("file:///etc/passwd", false));
    EXPECT_FALSE(app->mURLOpening);
    requests = GetRecordingShell().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].accepted);
}

TEST_F(AppDialogsTest, UrlWatchSucceedsOnDeactivationAndFailsAfterTwelveActiveSeconds) {
    app->Send(WM_ACTIVATEAPP, 1);
    ASSERT_TRUE(app->mActive);

    // Still active after 12 s of unbroken timer ticks: the browser never came up.
    EXPECT_TRUE(app->OpenURL("https://example.org/", false));
    for (int elapsed = 0; elapsed <= 12000 && app->mURLOpening; elapsed += 400) {
        kit_test::AdvanceClock(400);
        app->Send(WM_TIMER, 100);
    }
    EXPECT_FALSE(app->mURLOpening);
    EXPECT_FALSE(app->mShutdown);

    // Losing the activation means the browser took over; with quit-after the run ends.
    EXPECT_TRUE(app->OpenURL("https://example.org/", true));
    app->Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(app->mURLOpening);
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(AppDialogsTest, MessageBoxesGoThroughTheSinkOrTheScreenSaverLog) {
    GetHeadlessMessageBoxSink().ScriptAnswer(kIdYes);
    EXPECT_EQ(app->MsgBox("Keep it?", "Question", 0x24), kIdYes);
    app->Popup("It broke");
    auto boxes = kit_test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Keep it?");
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::YesNo);
    EXPECT_EQ(boxes[1].caption, "FATAL ERROR");
    EXPECT_EQ(boxes[1].kind, MessageBoxKind::Error);

    // In screen-saver mode nothing is shown: the text lands in the log and the answer is 1.
    app->mScreenSaverMode = true;
    EXPECT_EQ(app->MsgBox(L"Saver text", L"Caption", 0x24), 1);
    EXPECT_EQ(kit_test::RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(readFile("ScrError.txt").rfind("Saver text ", 0), 0u);
    app->mScreenSaverMode = false;
}

// --- a whole screen ---------------------------------------------------------------------------

// Within one step per channel: the way to the presented frame may round a step away.
bool Near(std::uint32_t pixel, std::uint32_t expected) {
    for (int shift : {0, 8, 16, 24}) {
        const int d =
            static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

class ScreenListener : public Kit::ButtonListener {
public:
    void ButtonPress(int id) override { log.push_back("button " + std::to_string(id)); }
    Names log;
};

TEST_F(AppDialogsTest, HeadlessScreenWithButtonsAndAModalDialog) {
    app->Send(WM_ACTIVATEAPP, 1);
    Kit::WidgetManager& manager = app->Manager();
    ASSERT_NE(manager.GetDestImage(), nullptr);

    ScreenListener listener;
    Kit::ButtonWidget play(1, &listener);
    play.mLabel = "PLAY";
    play.Resize(100, 600, 120, 30);
    play.mOverAlphaFadeInSpeed = 0.25;
    manager.AddWidget(&play);

    // Hovering the button fades its look in; its label is drawn.
    app->Send(WM_MOUSEMOVE, 0, Point(110, 610));
    EXPECT_TRUE(play.mIsOver);
    app->UpdateFrames();
    app->UpdateFrames();
    EXPECT_DOUBLE_EQ(play.mOverAlpha, 0.5);
    ASSERT_TRUE(app->DrawDirty());
    const Frame& screen = GetHeadlessFrameSink().LastFrame();
    int labelPixels = 0;
    for (int y = 600; y < 630; ++y)
        for (int x = 100; x < 220; ++x)
            labelPixels += screen.At(x, y) == 0xFF000000u ? 1 : 0;
    EXPECT_GT(labelPixels, 20);                          // black label text on the light face
    EXPECT_TRUE(Near(screen.At(102, 615), 0xFFD4D4D4u)); // the face colour

    // A modal OK / CANCEL dialog: the button behind it no longer takes the mouse.
    Dialog* dialog =
        app->DoDialog(7, true, "Quit?", "Do you really want to leave?", "", Dialog::BUTTONS_OK_CANCEL);
    EXPECT_FALSE(play.mIsOver);
    app->Send(WM_LBUTTONDOWN, 1, Point(110, 610));
    app->Send(WM_LBUTTONUP, 0, Point(110, 610));
    EXPECT_TRUE(listener.log.empty());

    // Dragged by its panel far up and left: it stops 8 pixels past the edges.
    const int grabX = dialog->mX + 40, grabY = dialog->mY + 10;
    app->Send(WM_MOUSEMOVE, 0, Point(grabX, grabY));
    app->Send(WM_LBUTTONDOWN, 1, Point(grabX, grabY));
    app->Send(WM_MOUSEMOVE, 1, Point(-100, -100));
    app->Send(WM_LBUTTONUP, 0, Point(-100, -100));
    EXPECT_EQ(dialog->mX, -8);
    EXPECT_EQ(dialog->mY, -8);
    // Its buttons moved with it.
    EXPECT_EQ(dialog->mYesButton->mX, -8 + 24);

    ASSERT_TRUE(app->DrawDirty());
    const Frame& withDialog = GetHeadlessFrameSink().LastFrame();
    EXPECT_TRUE(Near(withDialog.At(30, 40), 0xFF505050u)); // the panel's grey

    // Answered with OK.
    const int okX = dialog->mYesButton->mX + 10, okY = dialog->mYesButton->mY + 5;
    app->Send(WM_MOUSEMOVE, 0, Point(okX, okY));
    app->Send(WM_LBUTTONDOWN, 1, Point(okX, okY));
    app->Send(WM_LBUTTONUP, 0, Point(okX, okY));
    EXPECT_EQ(dialog->mResult, Dialog::ID_OK);
    EXPECT_EQ(app->Take(), (Names{"modal added", "press 2007", "depress 2007"}));
    EXPECT_TRUE(app->KillDialog(7));
    app->DeleteQueuedWidgets();
    EXPECT_EQ(manager.mBaseModalWidget, nullptr);

    // The screen's button takes the mouse again.
    app->Send(WM_MOUSEMOVE, 0, Point(110, 610));
    app->Send(WM_LBUTTONDOWN, 1, Point(110, 610));
    app->Send(WM_LBUTTONUP, 0, Point(110, 610));
    EXPECT_EQ(listener.log, Names{"button 1"});
    manager.RemoveWidget(&play);
}

} // namespace
