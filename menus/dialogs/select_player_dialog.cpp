/*
 * Shows the profiles as clickable rows and acts on the chosen one. The constructor reads the
 * layout, AddedToManager() builds the rows and hands them to the manager with the buttons, and
 * RemovedFromManager() takes both out again. Buttons and rows share one range of ids that
 * ButtonDepress() tells apart. Update() reads names and count anew each time, so changes made by
 * the boxes opened here show up without a notice. mSelectedIndex links row clicks, OK and
 * deletion, and is checked against the current count before a profile is touched.
 */
#include "menus/dialogs/select_player_dialog.h"

#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/hyperlink_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/dialog_focus.h"
#include "menus/dialogs/dialog_text.h"
#include "menus/dialogs/player_name_dialog.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <algorithm>

namespace {

// These ids also index mButtons, mButtonPos and kPlayerButtons, so the table must keep this order.
// Row ids follow directly, from kFirstRowId.
constexpr int kOk = 0;
constexpr int kNew = 1;
constexpr int kDelete = 2;
// "num" from the file is held to this: there are never more profiles to show.
constexpr int kMaxRows = SelectPlayerDialog::kMaxProfiles;

struct PlayerButtonSpec {
    const char* element;
    const char* label;
};
constexpr PlayerButtonSpec kPlayerButtons[3] = {
    {"ok_button", "BUTTON_OK"}, {"new_button", "BUTTON_NEW"}, {"delete_button", "BUTTON_DELETE"}};

} // namespace

// If the file does not load, the buttons stay null and mRowCount stays 0; the box still works as
// an empty one, which is why later code tests each button.
SelectPlayerDialog::SelectPlayerDialog(BaseApp* app, const std::string& path) : CommonMenuWidget(app) {
    mHasTransparencies = true;
    ownItself();
    BaseApp* game = boards::orRunningApp(app);
    const XmlDocument doc(path);
    if (doc.isLoaded()) {
        loadBackground(doc);
        loadDecorImages(doc.child("Decal"));
        loadLabels(doc.child("Texts"));
        for (int id = 0; id < 3; ++id) {
            const PlayerButtonSpec& spec = kPlayerButtons[id];
            mButtons[id].reset(createButtonFromXml(spec.label, doc, id, spec.element, mButtonPos[id]));
        }
        const XmlNode list = doc.child("List");
        mRowX = list.getInt("x");
        mRowY = list.getInt("y");
        mRowWidth = list.getInt("w");
        mRowHeight = list.getInt("h");
        mRowGap = list.getInt("gap");
        // A "num" of 12 becomes 8 and a negative one becomes 0, which gives no rows.
        mRowCount = std::clamp(list.getInt("num"), 0, kMaxRows);
        if (game != nullptr) mListFont = game->createFontCopy(list.getString("font"));
        // A colour missing from the file keeps the opaque white set in the header.
        if (list.hasAttribute("color")) mRowColor = ParseColor(list.getString("color"));
        if (list.hasAttribute("color_hover")) mRowHoverColor = ParseColor(list.getString("color_hover"));
        if (list.hasAttribute("color_selected"))
            mRowSelectedColor = ParseColor(list.getString("color_selected"));
    } else {
        logDialogProblem(game, "Player list file not loaded: " + path);
    }
    boards::playSound("popup");
}

// Defined here because the header only forward-declares the types its unique_ptrs hold, and
// deleting them needs the full types.
SelectPlayerDialog::~SelectPlayerDialog() = default;

// Gives 0 without an application or a profile list, so any index below the count implies that both
// exist.
int SelectPlayerDialog::profileCount() const {
    const BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    return game != nullptr && game->profiles ? game->profiles->count() : 0;
}

FourStateButton* SelectPlayerDialog::button(int id) const {
    return id >= 0 && id < 3 ? mButtons[id].get() : nullptr;
}

void SelectPlayerDialog::RemoveWidget(Kit::Widget* widget) {
    // The boxes go through the safe delete themselves when they leave: forgetting is enough.
    if (widget != nullptr && widget == mChildDialog) mChildDialog = nullptr;
    CommonMenuWidget::RemoveWidget(widget);
}

void SelectPlayerDialog::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    for (auto& b : mButtons)
        if (b) manager->AddWidget(b.get());
    // Rows are made afresh each time the box joins a manager.
    mRows.clear();
    for (int i = 0; i < mRowCount; ++i) {
        auto row = std::make_unique<Kit::HyperlinkWidget>(kFirstRowId + i, this);
        // The row gets a plain pointer; mListFont is declared before mRows and so is destroyed
        // after them.
        if (mListFont) row->SetFont(mListFont.get());
        // A placeholder only: Update() puts in the profile's name or hides the row.
        row->mLabel = "Empty";
        row->mColor = i == mSelectedIndex ? mRowSelectedColor : mRowColor;
        row->mOverColor = mRowHoverColor;
        row->mUnderlineSize = 0;
        row->mDoFinger = true;
        manager->AddWidget(row.get());
        mRows.push_back(std::move(row));
    }
    placeRows();
    mFocusBefore = menus_focus::takeFocus(manager, this);
}

void SelectPlayerDialog::onDisappeared() {
    // Everything needed later is copied into locals first, because no member may be touched once
    // removeAndDelete() has run.
    Kit::WidgetManager* manager = mWidgetManager;
    const bool hadFocus = manager != nullptr && manager->mFocusWidget == this;
    Kit::Widget* before = mFocusBefore;
    removeAndDelete();
    menus_focus::giveFocusBack(manager, hadFocus, before);
}

void SelectPlayerDialog::KeyDown(int key) {
    // Enter goes through ButtonDepress() and so shares its guard against acting during the slide.
    // Escape needs its own guard, since it closes without selecting a profile.
    if (key == menus_focus::kKeyEnter) {
        ButtonDepress(kOk);
        return;
    }
    if (key == menus_focus::kKeyEscape) {
        if (!isAppearing() && !isDisappearing()) startDisappear();
        return;
    }
    CommonMenuWidget::KeyDown(key);
}

void SelectPlayerDialog::RemovedFromManager(Kit::WidgetManager* manager) {
    for (auto& b : mButtons)
        Kit::RemoveFromParent(b.get());
    for (auto& row : mRows)
        Kit::RemoveFromParent(row.get());
    CommonMenuWidget::RemovedFromManager(manager);
}

// The rows are widgets of their own, so they must be moved along with the sliding box. With y 100,
// h 30 and gap 5, the row at index 2 lies 100 + 2 * 35 = 170 below the origin.
void SelectPlayerDialog::placeRows() {
    const Kit::Point origin = slidPosition(0, 0);
    for (std::size_t i = 0; i < mRows.size(); ++i)
        mRows[i]->Resize(origin.mX + mRowX, origin.mY + mRowY + static_cast<int>(i) * (mRowHeight + mRowGap),
                         mRowWidth, mRowHeight);
}

void SelectPlayerDialog::Update() {
    CommonMenuWidget::Update();
    const BaseApp* game = mApp != nullptr ? mApp : boards::gameApp();
    const int count = profileCount();
    for (std::size_t i = 0; i < mRows.size(); ++i) {
        Kit::HyperlinkWidget& row = *mRows[i];
        const int index = static_cast<int>(i);
        const bool used = index < count;
        row.SetVisible(used);
        row.SetDisabled(!used);
        if (!used) continue;
        // No null test is needed: a used row means the count is above 0, hence game and profiles
        // exist.
        row.mLabel = game->profiles->at(index)->playerName;
        row.mColor = index == mSelectedIndex ? mRowSelectedColor : mRowColor;
    }
    placeRows();
    // ButtonDepress() tests the same limit again before it opens the name box.
    if (mButtons[kNew]) mButtons[kNew]->SetDisabled(count >= kMaxProfiles);
}

// Only the background and decor are painted here; buttons and rows are separate widgets in the
// manager.
void SelectPlayerDialog::Draw(Kit::Graphics* g) {
    drawBackdrop(g);
    const Kit::Point origin = slidPosition(0, 0);
    drawDecor(g, origin.mX, origin.mY);
}

void SelectPlayerDialog::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    // Placed from the positions kept since loading, so repeated resizes do not build on each
    // other.
    for (int id = 0; id < 3; ++id)
        placeScaled(mButtons[id].get(), mButtonPos[id].mX, mButtonPos[id].mY);
    placeRows();
}

void SelectPlayerDialog::ButtonDepress(int id) {
    // Clicks while the box slides in or out are dropped, so OK cannot act twice during closing.
    if (isAppearing() || isDisappearing()) return;
    BaseApp* game = boards::orRunningApp(mApp);
    GameProfiles* profiles = game != nullptr ? game->profiles.get() : nullptr;
    const int count = profileCount();
    switch (id) {
    case kOk:
        // With no profile at the chosen index nothing is selected, but the box closes all the
        // same.
        if (profiles != nullptr && mSelectedIndex < count) profiles->selectByIndex(mSelectedIndex);
        startDisappear();
        return;
    case kNew: {
        if (count >= kMaxProfiles || mWidgetManager == nullptr) return;
        // The false asks for a new profile instead of renaming the active one.
        auto* name = new PlayerNameDialog(mApp, kNamePath, false);
        name->Resize(0, 0, mWidth, mHeight);
        mChildDialog = name;
        Kit::WidgetManager* manager = mWidgetManager;
        manager->AddWidget(name);
        // Focus is set once the box is in the manager; the name box then passes it on to its edit
        // field.
        manager->SetFocus(name);
        return;
    }
    case kDelete: {
        if (mWidgetManager == nullptr) return;
        if (count < 2) {
            // The last player stays; the player is told why nothing was deleted.
            if (count == 1 && game != nullptr) {
                // Without a text table the text's id itself is shown.
                const std::string why =
                    game->texts ? game->texts->getText(kLastProfileText) : std::string(kLastProfileText);
                auto* box = new MessageDlg(game, why, std::string());
                box->Resize(0, 0, mWidth, mHeight);
                mChildDialog = box;
                mWidgetManager->AddWidget(box);
            }
            return;
        }
        // Nothing is deleted yet: this object is passed along to receive the answer, and
        // onDialogYes() does the deletion.
        auto* box = new ConfirmDialog(mApp, kConfirmDeletePath, this, false);
        // The question names the player it is about ("%s" in its text).
        if (profiles != nullptr && mSelectedIndex < count)
            box->setText(
                C2MainMenu::formatWelcome(box->question().text, profiles->at(mSelectedIndex)->playerName));
        box->Resize(0, 0, mWidth, mHeight);
        mChildDialog = box;
        mWidgetManager->AddWidget(box);
        return;
    }
    default:
        // Row ids map to indexes by subtracting 3: with 4 profiles, id 5 chooses index 2, while id
        // 7 would be index 4 and is ignored.
        if (id >= kFirstRowId && id - kFirstRowId < count) mSelectedIndex = id - kFirstRowId;
        return;
    }
}

void SelectPlayerDialog::onDialogYes() {
    BaseApp* game = boards::orRunningApp(mApp);
    // The index is checked again because the answer comes later than the click that opened the
    // question.
    if (game != nullptr && game->profiles && mSelectedIndex < game->profiles->count())
        game->profiles->deleteProfile(mSelectedIndex);
    mSelectedIndex = 0;
}
