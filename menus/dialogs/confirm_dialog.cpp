/*
 * A question box built from an XML file, and a one-button message box on top of it. The
 * constructor reads the panel, the texts and the buttons and corrects button positions that could
 * not be used. The buttons are separate widgets that join and leave the manager with the box.
 * Mouse and keyboard answers both end in ButtonDepress, which tells the owner and starts the slide
 * out; onDisappeared then removes the box and returns the focus. A file that does not load leaves
 * a box without buttons, which a click or Escape closes as a no.
 */
#include "menus/dialogs/confirm_dialog.h"

#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/dialog_focus.h"
#include "menus/dialogs/dialog_text.h"
#include "render/graphics/image.h"

#include <algorithm>
#include <string>

namespace {

// The fallback stands in only for an absent attribute; a label that is present but empty is passed
// on as it is.
std::string labelOr(const XmlDocument& doc, const std::string& element, const char* fallback) {
    const XmlNode node = doc.child(element);
    return node.hasAttribute("label") ? std::string(node.getString("label")) : std::string(fallback);
}

} // namespace

ConfirmDialog::ConfirmDialog(BaseApp* app, const std::string& path, CommonMenuWidget* owner, bool okOnly)
    : CommonMenuWidget(app), mOkOnly(okOnly) {
    mHasTransparencies = true;
    ownItself();
    setOwner(owner);
    BaseApp* game = boards::orRunningApp(app);
    const XmlDocument doc(path);
    mFileLoaded = doc.isLoaded();
    if (mFileLoaded) {
        readSounds(doc.child("Sounds"));
        loadBackground(doc);
        loadDecorImages(doc.child("Decal"));
        loadLabels(doc.child("Texts"));
        // The ids matter: ButtonDepress takes 0 as yes and anything else as no, and KeyDown sends
        // the same numbers without needing the button to exist.
        mOkButton.reset(
            createButtonFromXml(labelOr(doc, "ok_button", "BUTTON_YES"), doc, 0, "ok_button", mOkButtonPos));
        if (!okOnly) {
            mCancelButton.reset(createButtonFromXml(labelOr(doc, "cancel_button", "BUTTON_NO"), doc, 1,
                                                    "cancel_button", mCancelButtonPos));
            if (!mCancelButton)
                logDialogProblem(game, "Dialog file " + path + " has no cancel_button: Escape answers no");
        }
        // Runs before keepApart, because two buttons beyond the same edge are both pulled back to
        // it and may then lie on each other.
        keepOnScreen(mOkButton.get(), mOkButtonPos, "ok_button", path);
        keepOnScreen(mCancelButton.get(), mCancelButtonPos, "cancel_button", path);
        keepApart(path);
        mQuestion.readQuestion(game, doc.child("QuestionText"));
    } else {
        // An empty node still sets the question up, so the box can show its text without the file.
        mQuestion.read(game, XmlNode());
        logDialogProblem(game, "Dialog file not loaded: " + path + "; a click closes the box");
    }
    if (mShowSound.empty()) boards::playSound("pause");
}

ConfirmDialog::~ConfirmDialog() = default;

// Moves a button only when no part of it is on the screen; a partly visible one stays. On a 1024 x
// 768 screen with a panel 400 wide, originX is 512 - 200 = 312. A button 100 wide at 800 then
// starts at 1112, is pulled back to 924 and gets the panel position 612. A null button is skipped.
void ConfirmDialog::keepOnScreen(const FourStateButton* button, Kit::Point& position, const char* element,
                                 const std::string& path) {
    if (button == nullptr) return;
    const Kit::Image* image = button->mButtonImage.get();
    const long long width = image != nullptr ? image->GetWidth() : 0;
    const long long height = image != nullptr ? image->GetHeight() : 0;
    // Where the panel's top-left corner lies once the box has slid in, centred on the screen.
    const long long originX = mScreenWidth / 2 - mContentWidth / 2;
    const long long originY = mScreenHeight / 2 - mContentHeight / 2;
    const long long x = originX + position.mX;
    const long long y = originY + position.mY;
    // A button without an image counts as one pixel, so at 0 it is still on the screen and at -1
    // it is off. The sums are in long long so that extreme positions from the file do not
    // overflow.
    const bool off = x >= mScreenWidth || y >= mScreenHeight || x + std::max(width, 1LL) <= 0 ||
                     y + std::max(height, 1LL) <= 0;
    if (!off) return;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // button larger than the screen goes to 0.
    const long long placedX = std::clamp(x, 0LL, std::max(0LL, mScreenWidth - width));
    const long long placedY = std::clamp(y, 0LL, std::max(0LL, mScreenHeight - height));
    const Kit::Point placed(static_cast<int>(placedX - originX), static_cast<int>(placedY - originY));
    logDialogProblem(boards::orRunningApp(mApp),
                     "Dialog file " + path + ": " + element + " at " + std::to_string(position.mX) + ", " +
                         std::to_string(position.mY) + " lies off the screen: placed at " +
                         std::to_string(placed.mX) + ", " + std::to_string(placed.mY));
    position = placed;
}

// Moves the cancel button when it lies over the OK button, which stays where it is. With OK at
// 100, 200 and cancel at 150, 210, both 120 x 40, cancel goes to 100 + 120 + 16 = 236, 200.
void ConfirmDialog::keepApart(const std::string& path) {
    if (!mOkButton || !mCancelButton) return;
    struct Box {
        long long x, y, width, height;
    };
    const auto box = [](const FourStateButton& button, const Kit::Point& position) {
        const Kit::Image* image = button.mButtonImage.get();
        return Box{position.mX, position.mY, image != nullptr ? image->GetWidth() : 0LL,
                   image != nullptr ? image->GetHeight() : 0LL};
    };
    // The comparisons are strict, so buttons that only share an edge do not overlap and are left
    // alone.
    const auto overlap = [](const Box& a, const Box& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    const Box ok = box(*mOkButton, mOkButtonPos);
    const Box cancel = box(*mCancelButton, mCancelButtonPos);
    // A button without an image has no size to compare, so the pair is left as placed.
    if (ok.width <= 0 || ok.height <= 0 || cancel.width <= 0 || cancel.height <= 0 || !overlap(ok, cancel))
        return;
    // Panel coordinates of the screen's corners once the box has slid in, centred on the screen.
    const long long originX = mScreenWidth / 2 - mContentWidth / 2;
    const long long originY = mScreenHeight / 2 - mContentHeight / 2;
    const auto onScreen = [&](const Box& b) {
        return b.x + originX >= 0 && b.y + originY >= 0 && b.x + originX + b.width <= mScreenWidth &&
               b.y + originY + b.height <= mScreenHeight;
    };
    constexpr long long kGap = 16;
    // Tried in this order: right, left, below, above. The first place wholly on the screen wins;
    // if none is, the right side is used all the same, so the two are apart in any case.
    const Box beside[] = {
        {ok.x + ok.width + kGap, ok.y, cancel.width, cancel.height},
        {ok.x - kGap - cancel.width, ok.y, cancel.width, cancel.height},
        {ok.x, ok.y + ok.height + kGap, cancel.width, cancel.height},
        {ok.x, ok.y - kGap - cancel.height, cancel.width, cancel.height},
    };
    Box placed = beside[0];
    for (const Box& b : beside)
        if (onScreen(b)) {
            placed = b;
            break;
        }
    const Kit::Point moved(static_cast<int>(placed.x), static_cast<int>(placed.y));
    logDialogProblem(boards::orRunningApp(mApp),
                     "Dialog file " + path + ": cancel_button at " + std::to_string(mCancelButtonPos.mX) +
                         ", " + std::to_string(mCancelButtonPos.mY) + " lies over ok_button at " +
                         std::to_string(mOkButtonPos.mX) + ", " + std::to_string(mOkButtonPos.mY) +
                         ": placed at " + std::to_string(moved.mX) + ", " + std::to_string(moved.mY));
    mCancelButtonPos = moved;
}

// An empty result means the file can be used. A missing cancel_button is no problem here, since
// the box works without it.
std::string ConfirmDialog::fileProblem(const std::string& path) {
    const XmlDocument doc(path);
    if (!doc.isLoaded()) return "it does not load";
    if (!doc.child("ok_button").isValid()) return "it has no ok_button";
    return {};
}

// The token is stored with the pointer because the owner may be deleted while the box is open;
// mOwner may be used only while the token has not expired.
void ConfirmDialog::setOwner(CommonMenuWidget* owner) {
    mOwner = owner;
    mOwnerAlive = owner != nullptr ? owner->lifetimeToken() : std::weak_ptr<const void>();
}

// The manager gets the buttons as plain pointers while the box keeps owning them, so
// RemovedFromManager has to take them out before the box is deleted.
void ConfirmDialog::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    if (mOkButton) manager->AddWidget(mOkButton.get());
    if (mCancelButton) manager->AddWidget(mCancelButton.get());
    mFocusBefore = menus_focus::takeFocus(manager, this);
}

// The manager and the focus state are read first, as the removal can change both. mFocusBefore is
// read after removeAndDelete, so that call must not free the box on the spot.
void ConfirmDialog::onDisappeared() {
    Kit::WidgetManager* manager = mWidgetManager;
    const bool hadFocus = manager != nullptr && manager->mFocusWidget == this;
    removeAndDelete();
    menus_focus::giveFocusBack(manager, hadFocus, mFocusBefore);
}

void ConfirmDialog::RemovedFromManager(Kit::WidgetManager* manager) {
    if (manager != nullptr) {
        // A box made the base modal widget (the name box's errors) gives the input back.
        manager->RemoveBaseModal(this);
        // A button with no parent has already been taken out and is skipped.
        if (mCancelButton && mCancelButton->mParent != nullptr)
            mCancelButton->mParent->RemoveWidget(mCancelButton.get());
        if (mOkButton && mOkButton->mParent != nullptr) mOkButton->mParent->RemoveWidget(mOkButton.get());
    }
    CommonMenuWidget::RemovedFromManager(manager);
}

void ConfirmDialog::Draw(Kit::Graphics* g) {
    drawBackdrop(g);
    const Kit::Point origin = panelOrigin();
    drawDecor(g, origin.mX, origin.mY);
    mQuestion.draw(g, origin.mX, origin.mY);
}

// The buttons do not follow the box by themselves; each resize places them again from their panel
// positions, as corrected in the constructor.
void ConfirmDialog::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    placeScaled(mOkButton.get(), mOkButtonPos.mX, mOkButtonPos.mY);
    placeScaled(mCancelButton.get(), mCancelButtonPos.mX, mCancelButtonPos.mY);
}

void ConfirmDialog::setText(const std::string& text) {
    mQuestion.text = text;
}

void ConfirmDialog::ButtonDepress(int id) {
    // Sliding out counts as appearing, and a press in the same tick as the accepted one
    // comes before the slide has moved: both are ignored.
    if (isAppearing() || isDisappearing()) return;
    // The answer may close the owner, or the owner may already be gone (a restarted level).
    if (mOwner != nullptr && !mOwnerAlive.expired()) {
        if (id == 0)
            mOwner->onDialogYes();
        else
            mOwner->onDialogNo();
    }
    // Also reached when the owner is gone: the box still closes, only the answer is dropped. From
    // here on isDisappearing blocks a second answer.
    startDisappear();
}

void ConfirmDialog::KeyDown(int key) {
    // Escape never says yes to a question: leaving a level, deleting a profile, quitting.
    if (key == menus_focus::kKeyEscape)
        ButtonDepress(mFileLoaded && mOkOnly ? 0 : 1);
    else if (key == menus_focus::kKeyEnter && mFileLoaded)
        ButtonDepress(0);
    else
        CommonMenuWidget::KeyDown(key);
}

// Without the file there is no button to press, so a click anywhere answers no. With the file,
// clicks beside the buttons do nothing.
void ConfirmDialog::MouseDown(int, int, int, int) {
    if (!mFileLoaded) ButtonDepress(1);
}

// The box becomes its own owner, so the answer goes to its own onDialogYes or onDialogNo. That has
// to wait for the body, as the lifetime token comes from the finished base. The Resize here gives
// the box its size and places the button, so the caller need not.
MessageDlg::MessageDlg(BaseApp* app, const std::string& text, const std::string& path)
    : ConfirmDialog(app, path.empty() ? std::string(kDefaultPath) : path, nullptr, true) {
    setOwner(this);
    setText(text);
    Resize(0, 0, boards::screenWidth(), boards::screenHeight());
}

// Nothing here waits for the answer. Once added, the box deletes itself after sliding out; without
// a manager it would never be shown, so it is handed over for deletion at once.
void showMessageDialog(BaseApp& app, const std::string& text, const std::string& path) {
    auto* box = new MessageDlg(&app, text, path);
    if (Kit::WidgetManager* manager = app.GetWidgetManager())
        manager->AddWidget(box);
    else
        app.SafeDeleteWidget(box);
}
