#pragma once

// The yes/no box and the message box of the front end, read from a dialog file of
// "interface/": "Sounds", "Background" (the panel), "Decal", "Texts", "ok_button" (id 0),
// "cancel_button" (id 1) and "QuestionText". The opener sizes the box (usually to the screen)
// and adds it to the widget manager; it slides in over a dim backdrop with its buttons ignored,
// answers its owner once (onDialogYes for button 0, onDialogNo for any other), slides out and
// removes and deletes itself. The opener keeps no pointer to it.
//
// A file that does not load gives a box without panel, buttons or text. It logs one line, and
// a click anywhere or Escape answers as the cancel button would, so the box can always close
// and an owner waiting for the answer (a paused board) always hears one.
//
// Main thread only.

#include "base/geometry.h"
#include "boards/common_menu_widget.h"
#include "menus/dialogs/dialog_text.h"

#include <memory>
#include <string>

class FourStateButton;

class ConfirmDialog : public CommonMenuWidget {
public:
    // `owner` may be null and is not owned; an owner deleted before the answer hears nothing.
    // An OK-only box never builds a cancel button, even when the file has one.
    ConfirmDialog(BaseApp* app, const std::string& path, CommonMenuWidget* owner, bool okOnly);
    ~ConfirmDialog() override;

    // The container's part and the show sound, then the buttons join the manager.
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    // Places the buttons on the slid panel.
    void Resize(int x, int y, int width, int height) override;
    // Leaves and is deleted; the focus it took goes back (menus/dialogs/dialog_focus.h).
    void onDisappeared() override;
    // Replaces the question text.
    virtual void setText(const std::string& text);

    // Ignored while sliding in or out; otherwise the owner's answer, then the slide-out.
    void ButtonDepress(int id) override;
    // Enter answers as OK (yes). Escape answers a question as the cancel button (no), also when
    // its file has no cancel button (the box says so in the log when it is built); an OK-only
    // box takes Escape as OK. A box whose file did not load answers Escape as cancel. Both go
    // through ButtonDepress, so they are ignored while the box slides.
    void KeyDown(int key) override;
    using CommonMenuWidget::MouseDown;
    // Only for a box whose file did not load: a click answers as the cancel button.
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    [[nodiscard]] FourStateButton* okButton() const { return mOkButton.get(); }
    [[nodiscard]] FourStateButton* cancelButton() const { return mCancelButton.get(); }
    [[nodiscard]] const DialogText& question() const { return mQuestion; }
    [[nodiscard]] bool fileLoaded() const { return mFileLoaded; }
    // What makes the dialog file unfit for a question that must be answered (it does not load:
    // missing, empty, not XML; or it has no "ok_button"), or empty when it is fit. An opener
    // that can do without the question refuses such a box instead of showing one that only a
    // click or Escape closes.
    [[nodiscard]] static std::string fileProblem(const std::string& path);
    // The panel's top-left corner now (it follows the slide).
    [[nodiscard]] Kit::Point panelOrigin() const { return slidPosition(0, 0); }

protected:
    void setOwner(CommonMenuWidget* owner);

private:
    // A button the file places wholly off the screen (the panel centred on it) could never be
    // clicked: the question could not be answered yes, and a level could never be left. It is
    // moved the least way that puts it wholly on the screen, with one line naming the file.
    void keepOnScreen(const FourStateButton* button, Kit::Point& position, const char* element,
                      const std::string& path);
    // The cancel button lying over the OK button (added later, it is on top) takes the presses
    // meant for yes: a level could no longer be left from the pause menu. It is moved beside the
    // OK button, the first of right, left, below and above that lies wholly on the screen, with
    // one line naming the file.
    void keepApart(const std::string& path);

    std::unique_ptr<FourStateButton> mOkButton;
    std::unique_ptr<FourStateButton> mCancelButton;
    Kit::Point mOkButtonPos;
    Kit::Point mCancelButtonPos;
    CommonMenuWidget* mOwner = nullptr;
    std::weak_ptr<const void> mOwnerAlive;
    DialogText mQuestion;
    bool mFileLoaded = false;
    bool mOkOnly = false;
    Kit::Widget* mFocusBefore = nullptr;
};

// The message box: an OK-only box that is its own owner (its answer reaches nobody), with the
// given text in place of the file's question, sized to the application's screen. An empty path
// is "interface/msgbox.xml".
class MessageDlg : public ConfirmDialog {
public:
    static constexpr const char* kDefaultPath = "interface/msgbox.xml";
    MessageDlg(BaseApp* app, const std::string& text, const std::string& path);
};

// The application's message dialog: a MessageDlg added to the application's widget manager,
// not modal.
void showMessageDialog(BaseApp& app, const std::string& text, const std::string& path);
