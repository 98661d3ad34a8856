#pragma once

// The player list ("interface/players.xml"): up to "num" rows naming the profiles (refreshed
// every update from the profile list; rows past the last profile hidden), OK (selects the chosen
// profile), new (a PlayerNameDialog on "interface/player_name.xml"; refused at 8 profiles) and
// delete (asks "interface/confirm_delete_profile.xml" first, its "%s" the chosen player's name;
// refused below 2 profiles, the last one with a message box saying why). A row
// click chooses its profile; after a deletion the first row is chosen. The boxes it opens join the
// widget manager and delete themselves when they close. Main thread only.

#include "base/color.h"
#include "boards/common_menu_widget.h"

#include <memory>
#include <vector>

class FourStateButton;
namespace Kit {
class Font;
class HyperlinkWidget;
} // namespace Kit

class SelectPlayerDialog : public CommonMenuWidget {
public:
    static constexpr int kMaxProfiles = 8;
    static constexpr int kFirstRowId = 3;
    static constexpr const char* kNamePath = "interface/player_name.xml";
    static constexpr const char* kConfirmDeletePath = "interface/confirm_delete_profile.xml";
    static constexpr const char* kLastProfileText = "ERROR_PROFILE_LAST";

    SelectPlayerDialog(BaseApp* app, const std::string& path);
    ~SelectPlayerDialog() override;

    // The child box this one opened last leaves: it is forgotten (it deletes itself).
    void RemoveWidget(Kit::Widget* widget) override;
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using CommonMenuWidget::Resize;
    void Resize(int x, int y, int width, int height) override;
    // The deletion is confirmed: the chosen profile goes and the first row is chosen.
    void onDialogYes() override;
    // Gone: deleted, the keyboard focus given back where it was.
    void onDisappeared() override;
    void ButtonDepress(int id) override;
    using CommonMenuWidget::KeyDown;
    // Escape closes the list with the active player kept; Enter is its OK.
    void KeyDown(int key) override;

    [[nodiscard]] FourStateButton* button(int id) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Kit::HyperlinkWidget>>& rows() const { return mRows; }
    [[nodiscard]] int selectedIndex() const { return mSelectedIndex; }
    [[nodiscard]] int rowCount() const { return mRowCount; }

private:
    [[nodiscard]] int profileCount() const;
    void placeRows();

    std::unique_ptr<FourStateButton> mButtons[3];
    Kit::Point mButtonPos[3];
    int mRowX = 0;
    int mRowY = 0;
    int mRowWidth = 0;
    int mRowHeight = 0;
    int mRowGap = 0;
    int mRowCount = 0;
    int mSelectedIndex = 0;
    std::unique_ptr<Kit::Font> mListFont;
    Kit::Color mRowColor{255, 255, 255, 255};
    Kit::Color mRowHoverColor{255, 255, 255, 255};
    Kit::Color mRowSelectedColor{255, 255, 255, 255};
    std::vector<std::unique_ptr<Kit::HyperlinkWidget>> mRows;
    Kit::Widget* mChildDialog = nullptr; // not owned; compared, never used
    Kit::Widget* mFocusBefore = nullptr; // not owned; given the focus back when it is still there
};
