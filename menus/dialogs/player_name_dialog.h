#pragma once

// The player-name box ("interface/player_name.xml"): an edit field of at most 11 characters
// (letters and digits of the locale and "_" typed; a pasted text only of "allow_chars"), OK and
// cancel. OK trims blanks and tabs and either renames the active profile or creates a profile
// with the name at the front of the list (keeping the active profile's eye-candy and tips
// switches, dropping the profiles still named like the default player, saving). An empty name
// or, for a new profile, one already present ignoring case opens an OK-only error box that is
// made the base modal widget; closing it leaves the name box as it was. Enter acts as OK. With
// nameRequired the cancel button is neither shown nor accepted and OK sits at the middle
// position ("PosButtonMiddle", else halfway between OK and cancel).
//
// A refused key says why for 3 s under the field ("NAME_REFUSED_CHARS": not a letter, digit or
// "_"; "NAME_REFUSED_LENGTH": the field is full), in the "Refusal" element's font and colour.
// Letters are those of Latin-1 and Windows-1252 besides ASCII, as typed characters arrive.
//
// The "Edit" element's font defaults to the message font of "interface/fonts.xml", the boxes'
// text font. Main thread only.

#include "base/color.h"
#include "boards/common_menu_widget.h"
#include "framework/widgets/edit_widget.h"

#include <memory>
#include <string>

class FourStateButton;
namespace Kit {
class Font;
}

class PlayerNameDialog : public CommonMenuWidget, public Kit::EditListener {
public:
    static constexpr int kMaxNameLength = 11;
    static constexpr const char* kEmptyErrorPath = "interface/error_profile_empty.xml";
    static constexpr const char* kExistsErrorPath = "interface/error_profile_exists.xml";
    static constexpr const char* kCharsRefusedText = "NAME_REFUSED_CHARS";
    static constexpr const char* kLengthRefusedText = "NAME_REFUSED_LENGTH";

    PlayerNameDialog(BaseApp* app, const std::string& path, bool renameActive);
    ~PlayerNameDialog() override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    void Resize(int x, int y, int width, int height) override;
    // The focus goes on to the edit field.
    void GotFocus() override;
    void onDisappeared() override;
    void ButtonDepress(int id) override;

    void TextEntered(int id, const std::wstring& text) override;
    [[nodiscard]] bool CharAllowed(int id, wchar_t ch) override;
    [[nodiscard]] bool TextAllowed(int id, const std::wstring& text) override;

    [[nodiscard]] Kit::EditWidget* editField() const { return mEditField.get(); }
    [[nodiscard]] FourStateButton* okButton() const { return mOkButton.get(); }
    [[nodiscard]] FourStateButton* cancelButton() const { return mCancelButton.get(); }
    [[nodiscard]] const std::string& playerName() const { return mPlayerName; }
    [[nodiscard]] Kit::Point middleButtonPos() const { return mMiddleButtonPos; }
    // Why the last key was refused, while it is shown (empty otherwise).
    [[nodiscard]] const std::string& refusal() const { return mRefusal; }

    // Set by the opener before the box joins the manager.
    bool nameRequired = false;

private:
    void showError(const char* path);
    void refuse(const char* textId);

    std::unique_ptr<FourStateButton> mOkButton;
    std::unique_ptr<FourStateButton> mCancelButton;
    std::unique_ptr<Kit::EditWidget> mEditField;
    Kit::Point mOkButtonPos;
    Kit::Point mCancelButtonPos;
    Kit::Rect mEditRect;
    Kit::Point mMiddleButtonPos;
    std::string mPlayerName;
    std::wstring mAllowedChars;
    bool mRenameActive;
    std::string mRefusal;
    int mRefusalUpdates = 0;
    std::unique_ptr<Kit::Font> mRefusalFont;
    Kit::Color mRefusalColor;
};
