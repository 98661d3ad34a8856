/*
 * Asks for a player name and either renames the active profile or adds a new one. Input is tested
 * in stages: CharAllowed looks at a single key, TextAllowed at a whole text, and ButtonDepress(0)
 * at the trimmed name. The first two report through refuse, which shows a line under the field for
 * a while; the last opens a modal box over this dialog, which stays open for a correction. Enter
 * in the field and the OK button end in the same ButtonDepress(0). With nameRequired set there is
 * no Cancel button and OK moves to the middle.
 */
#include "menus/dialogs/player_name_dialog.h"

#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/dialog_text.h"
#include "platform/text.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <cwctype>

namespace {

Kit::Color colorOr(const XmlNode& node, const char* attribute, const Kit::Color& fallback) {
    return node.hasAttribute(attribute) ? ParseColor(node.getString(attribute)) : fallback;
}

// Cuts spaces and tabs at both ends and keeps those inside: " a b " has its first other character
// at 1 and its last at 3, so substr(1, 3) gives "a b". A text of blanks alone becomes empty, which
// ButtonDepress reports as a missing name.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A letter or digit, whatever the process's C library locale: the ASCII ones, and the letters of
// Latin-1 and Windows-1252 that typed characters arrive as (accented letters are letters).
bool isNameLetterOrDigit(wchar_t c) {
    if (c < 0x80) return std::iswalnum(static_cast<wint_t>(c)) != 0;
    // 0xD7 and 0xF7 are the multiplication and division signs, the two characters in this range
    // that are not letters.
    if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;
    // The Unicode values of Œ, œ, Š, š, Ÿ, Ž and ž, listed so that they pass in every locale.
    // Characters not listed are left to iswalpha, whose answer does depend on the locale.
    switch (c) {
    case 0x152:
    case 0x153:
    case 0x160:
    case 0x161:
    case 0x178:
    case 0x17D:
    case 0x17E:
        return true;
    default:
        return std::iswalpha(static_cast<wint_t>(c)) != 0;
    }
}

// How long the reason for a refused key stays under the field, in updates.
constexpr int kRefusalUpdates = 300;

// Serves only to compare names; the stored name keeps the case the player typed.
std::wstring lowered(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

} // namespace

PlayerNameDialog::PlayerNameDialog(BaseApp* app, const std::string& path, bool renameActive)
    : CommonMenuWidget(app), mRenameActive(renameActive) {
    mHasTransparencies = true;
    ownItself();
    BaseApp* game = boards::orRunningApp(app);
    GameProfile* active = game != nullptr && game->profiles ? game->profiles->getActive() : nullptr;
    if (renameActive && active != nullptr) mPlayerName = active->playerName;
    const std::string defaultName = game != nullptr && game->texts ? game->texts->getText("DEFAULT_PLAYER")
                                                                   : std::string("DEFAULT_PLAYER");
    // A player still called by the default name gets an empty field to type in, not a placeholder
    // to delete first.
    if (mPlayerName == defaultName) mPlayerName.clear();

    mEditField = std::make_unique<Kit::EditWidget>(0, this);
    mEditField->mMaxChars = kMaxNameLength;
    const XmlDocument doc(path);
    if (doc.isLoaded()) {
        loadBackground(doc);
        loadDecorImages(doc.child("Decal"));
        loadLabels(doc.child("Texts"));
        mOkButton.reset(createButtonFromXml("BUTTON_OK", doc, 0, "ok_button", mOkButtonPos));
        mCancelButton.reset(createButtonFromXml("BUTTON_CANCEL", doc, 1, "cancel_button", mCancelButtonPos));
        // OK's place when a name is required. If the file gives none, it is halfway between the
        // two buttons at OK's height: x 100 and 300 give 100 + 200 / 2 = 200.
        const XmlNode middle = doc.child("PosButtonMiddle");
        mMiddleButtonPos =
            middle.isValid()
                ? Kit::Point(middle.getInt("x"), middle.getInt("y"))
                : Kit::Point(mOkButtonPos.mX + (mCancelButtonPos.mX - mOkButtonPos.mX) / 2, mOkButtonPos.mY);
        const XmlNode edit = doc.child("Edit");
        mEditRect = readRect(edit, "x", "y", "w", "h");
        // Alpha 0 for background and outline lets the dialog's own picture show through as the
        // field's frame.
        mEditField->SetColor(Kit::EditWidget::COLOR_BKG, Kit::Color(0, 0, 0, 0));
        mEditField->SetColor(Kit::EditWidget::COLOR_OUTLINE, Kit::Color(0, 0, 0, 0));
        mEditField->SetColor(Kit::EditWidget::COLOR_TEXT,
                             colorOr(edit, "color", Kit::Color(255, 255, 255, 255)));
        mEditField->SetColor(Kit::EditWidget::COLOR_HILITE,
                             colorOr(edit, "bkg_hl_color", Kit::Color(255, 255, 255, 127)));
        mEditField->SetColor(Kit::EditWidget::COLOR_HILITE_TEXT,
                             colorOr(edit, "hl_color", Kit::Color(255, 255, 255, 255)));
        // Without a font of its own the field writes in the boxes' text font.
        const std::string font = edit.hasAttribute("font")
                                     ? std::string(edit.getString("font"))
                                     : (game != nullptr ? game->messageFontName : std::string());
        if (game != nullptr) {
            std::unique_ptr<Kit::ImageFont> copy = game->createFontCopy(font);
            mEditField->SetFont(copy.get()); // the field keeps a duplicate
        }
        // Has to list every character a name may hold, as TextAllowed refuses a text with a single
        // one outside it.
        mAllowedChars = platform::Utf8ToWide(doc.child("allow_chars").getString("chars"));
        // The reason for a refused key: "Refusal" ("font", "color"), else the field's font in
        // the labels' colour.
        const XmlNode refusal = doc.child("Refusal");
        if (game != nullptr)
            mRefusalFont = game->createFontCopy(
                refusal.hasAttribute("font") ? std::string(refusal.getString("font")) : font);
        mRefusalColor = colorOr(refusal, "color", Kit::Color(236, 208, 150, 255));
    } else {
        logDialogProblem(game, "Player name file not loaded: " + path);
    }
    mEditField->SetText(mPlayerName);
    boards::playSound("popup");
}

PlayerNameDialog::~PlayerNameDialog() = default;

void PlayerNameDialog::AddedToManager(Kit::WidgetManager* manager) {
    CommonMenuWidget::AddedToManager(manager);
    if (manager == nullptr) return;
    if (mOkButton) manager->AddWidget(mOkButton.get());
    // nameRequired is read here, so the opener must set it before adding the dialog.
    if (mCancelButton && !nameRequired) manager->AddWidget(mCancelButton.get());
    manager->AddWidget(mEditField.get());
}

void PlayerNameDialog::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::RemoveFromParent(mOkButton.get());
    Kit::RemoveFromParent(mCancelButton.get());
    Kit::RemoveFromParent(mEditField.get());
    CommonMenuWidget::RemovedFromManager(manager);
}

void PlayerNameDialog::Update() {
    CommonMenuWidget::Update();
    // Counts down only while positive, so the message is cleared once and the counter rests at 0.
    // A new refusal starts again from 300 updates, about 3 seconds at 0.01 a tick.
    if (mRefusalUpdates > 0 && --mRefusalUpdates == 0) mRefusal.clear();
    if (nameRequired && mCancelButton && !hasDisappeared()) mCancelButton->SetDisabled(true);
}

void PlayerNameDialog::Draw(Kit::Graphics* g) {
    drawBackdrop(g);
    const Kit::Point origin = slidPosition(0, 0);
    drawDecor(g, origin.mX, origin.mY);
    if (!mRefusal.empty() && mRefusalFont) {
        g->SetFont(mRefusalFont.get());
        g->SetColor(mRefusalColor);
        // The strip begins 6 below the field and reaches 40 past it on both sides, so it stays
        // centred: a field at x 200 and 160 wide gives a strip from 160 to 400.
        const int top = origin.mY + mEditRect.mY + mEditRect.mHeight + 6;
        g->WriteWordWrapped(Kit::Rect(origin.mX + mEditRect.mX - 40, top, mEditRect.mWidth + 80,
                                      mRefusalFont->GetHeight() + 4),
                            mRefusal, -1, 0);
    }
}

void PlayerNameDialog::Resize(int x, int y, int width, int height) {
    CommonMenuWidget::Resize(x, y, width, height);
    const Kit::Point ok = nameRequired ? mMiddleButtonPos : mOkButtonPos;
    placeScaled(mOkButton.get(), ok.mX, ok.mY);
    placeScaled(mCancelButton.get(), mCancelButtonPos.mX, mCancelButtonPos.mY);
    if (mEditField) {
        const Kit::Point at = slidPosition(mEditRect.mX, mEditRect.mY);
        // The field follows the slide but keeps the width and height from the file.
        mEditField->Resize(at.mX, at.mY, mEditRect.mWidth, mEditRect.mHeight);
    }
}

// Passes the focus on to the name field so that typing works without a click. The field must
// already be in a manager, as the focus can arrive before AddedToManager has added it.
void PlayerNameDialog::GotFocus() {
    CommonMenuWidget::GotFocus();
    if (mWidgetManager != nullptr && mEditField && mEditField->mWidgetManager != nullptr)
        mWidgetManager->SetFocus(mEditField.get());
}

void PlayerNameDialog::onDisappeared() {
    removeAndDelete();
}

// The rule here is fixed in code: letters, digits and the underscore, so a typed space is refused.
// TextAllowed goes by the file's list instead; to accept another character, change both.
bool PlayerNameDialog::CharAllowed(int, wchar_t ch) {
    // A refused key says why, under the field, for a few seconds.
    if (ch != L'_' && !isNameLetterOrDigit(ch)) {
        refuse(kCharsRefusedText);
        return false;
    }
    // Taken, but the field's limit cuts it off again unless it replaces a selection.
    if (mEditField && static_cast<int>(mEditField->mString.size()) >= kMaxNameLength &&
        (mEditField->mHilitePos < 0 || mEditField->mHilitePos == mEditField->mCursorPos))
        refuse(kLengthRefusedText);
    return true;
}

// A newer reason replaces the one on show and restarts its time. Without a text table the id
// itself is shown.
void PlayerNameDialog::refuse(const char* textId) {
    BaseApp* game = boards::orRunningApp(mApp);
    mRefusal = game != nullptr && game->texts ? game->texts->getText(textId) : std::string(textId);
    mRefusalUpdates = kRefusalUpdates;
    MarkDirty();
}

// Stops at the first character outside the list; an empty text passes.
bool PlayerNameDialog::TextAllowed(int, const std::wstring& text) {
    for (const wchar_t c : text)
        if (mAllowedChars.find(c) == std::wstring::npos) {
            refuse(kCharsRefusedText);
            return false;
        }
    return true;
}

void PlayerNameDialog::TextEntered(int, const std::wstring& text) {
    // Holds the untrimmed text for now; ButtonDepress reads the field again and stores the trimmed
    // name here if it accepts it.
    mPlayerName = platform::WideToUtf8(text);
    ButtonDepress(0);
}

void PlayerNameDialog::showError(const char* path) {
    // The last argument asks for a box with OK alone, as there is nothing to choose.
    auto* box = new ConfirmDialog(mApp, path, this, true);
    box->Resize(0, 0, mWidth, mHeight);
    if (mWidgetManager == nullptr) {
        boards::deleteWidgetLater(box);
        return;
    }
    // Modal first: the manager then remembers the name field's focus to give back when the box
    // goes, and the box takes the focus as it joins (made modal after, it would lose it again).
    mWidgetManager->AddBaseModal(box);
    mWidgetManager->AddWidget(box);
}

void PlayerNameDialog::ButtonDepress(int id) {
    if (isAppearing() || isDisappearing()) return;
    // Id 0 is OK and 1 is Cancel, which does nothing while a name is required. Any other id closes
    // the dialog without storing the name.
    if (id == 1) {
        if (!nameRequired) startDisappear();
        return;
    }
    if (id != 0) {
        startDisappear();
        return;
    }
    const std::string name = trimmed(mEditField ? mEditField->GetText() : std::string());
    if (name.empty()) {
        showError(kEmptyErrorPath);
        return;
    }
    BaseApp* game = boards::orRunningApp(mApp);
    GameProfiles* profiles = game != nullptr ? game->profiles.get() : nullptr;
    // Made only for a new player. Case does not count, so "ANNA" is refused beside "Anna". Names
    // are widened first because lowering works on whole characters, not on the bytes of UTF-8.
    if (!mRenameActive && profiles != nullptr) {
        const std::wstring wanted = lowered(platform::Utf8ToWide(name));
        for (int i = 0; i < profiles->count(); ++i)
            if (lowered(platform::Utf8ToWide(profiles->at(i)->playerName)) == wanted) {
                showError(kExistsErrorPath);
                return;
            }
    }
    mPlayerName = name;
    if (profiles != nullptr) {
        if (mRenameActive) {
            if (GameProfile* active = profiles->getActive()) active->playerName = name;
        } else {
            // The new player inherits the two switches of the profile active until now. They are
            // copied as values before addProfile, since the active profile is looked up afresh
            // afterwards, and set before saveActive so that they are saved too.
            GameProfile* before = profiles->getActive();
            const bool noEyeCandies = before != nullptr && before->disableEyeCandies;
            const bool noTips = before != nullptr && before->disableTips;
            (void)profiles->addProfile(name);
            profiles->fixDefaultName();
            if (GameProfile* active = profiles->getActive()) {
                active->disableEyeCandies = noEyeCandies;
                active->disableTips = noTips;
            }
            (void)profiles->saveActive();
        }
    }
    startDisappear();
}
