#pragma once

// MenuBoard: the developer's start screen ("-developer"). Every level of the levels file in file
// order in a scrolling list (a click goes to that level) and four buttons on the right: the
// player list, the options box, exit (after "interface/confirm_exit.xml"; "yes" requests the
// application's shutdown, "no" leaves the list as it was) and the extras menu. It never slides
// and never removes itself: it stays the shown board until the application replaces it.
//
// Main thread only.

#include "boards/common_menu_widget.h"
#include "framework/widgets/list_widget.h"

#include <memory>
#include <string>

namespace Kit {
class ButtonWidget;
class ScrollbarWidget;
} // namespace Kit

class MenuBoard : public Kit::ListListener, public CommonMenuWidget {
public:
    static constexpr int kProfiles = 1;
    static constexpr int kOptions = 2;
    static constexpr int kExit = 3;
    static constexpr int kExtras = 4;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 25;

    // A levels file that does not load gives an empty list.
    MenuBoard(BaseApp* app, const std::string& levelsPath);
    ~MenuBoard() override;

    void ListItemClicked(int id, int line, int clickCount) override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // The widget's own update and a redraw: no slide.
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    // "yes" of the exit question.
    void onDialogYes() override;
    // The board is never removed by a slide.
    void onDisappeared() override {}
    [[nodiscard]] bool isAppearing() const override { return false; }
    void ButtonDepress(int id) override;

    [[nodiscard]] Kit::ListWidget* levelList() const { return mLevelList.get(); }
    [[nodiscard]] Kit::ScrollbarWidget* levelScrollbar() const { return mLevelScrollbar.get(); }
    // The button of id 1..4, or null.
    [[nodiscard]] Kit::ButtonWidget* button(int id) const;

private:
    void openDialog(CommonMenuWidget* dialog);

    std::unique_ptr<Kit::ListWidget> mLevelList;
    std::unique_ptr<Kit::ScrollbarWidget> mLevelScrollbar;
    std::unique_ptr<Kit::ButtonWidget> mButtons[4];
};
