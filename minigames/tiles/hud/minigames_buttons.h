#pragma once

// MinigamesButtons: the menu button (id 3, "BUTTON_MENU") and help button (id 0, "BUTTON_HELP")
// of a tile mini-game, in the look of the application's ButtonParams. The board installs the
// widget with BaseBoard::setInterfaceWidget; it then receives the board's added-to-manager,
// removed-from-manager and resize, and forwards the presses to the board's LevelButtonsHandler.
// The buttons keep fixed places, (120, 534) and (120, 564), whatever the widget's rectangle.

#include "boards/board_seams.h"
#include "framework/widgets/button_listener.h"

class FourStateButton;
class LevelButtonsHandler;
namespace Kit {
class WidgetManager;
}

class MinigamesButtons : public BaseButtons, public Kit::ButtonListener {
public:
    static constexpr int kMenuButtonId = 3;
    static constexpr int kHelpButtonId = 0;
    static constexpr int kMenuX = 120;
    static constexpr int kMenuY = 534;
    static constexpr int kHelpX = 120;
    static constexpr int kHelpY = 564;

    // The handler is not owned and may be null (presses then do nothing).
    explicit MinigamesButtons(LevelButtonsHandler* handler);
    ~MinigamesButtons() override;
    MinigamesButtons(const MinigamesButtons&) = delete;
    MinigamesButtons& operator=(const MinigamesButtons&) = delete;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    using Kit::Widget::Resize;
    void Resize(int x, int y, int width, int height) override;
    // 3: the handler's game menu; 0: its help; any other id nothing.
    void ButtonDepress(int id) override;

    [[nodiscard]] FourStateButton* getHelpButton() override { return helpButton; }
    [[nodiscard]] FourStateButton* getMenuButton() const { return menuButton; }

private:
    LevelButtonsHandler* mHandler = nullptr;
    FourStateButton* menuButton = nullptr;  // owned
    FourStateButton* helpButton = nullptr;  // owned
};
