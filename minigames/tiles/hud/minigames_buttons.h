#pragma once

// MinigamesButtons: the menu button (id 3, "BUTTON_MENU") and help button (id 0, "BUTTON_HELP")
// of a tile mini-game, in the look of the application's ButtonParams. The board installs the
// widget with BaseBoard::setInterfaceWidget; it then receives the board's added-to-manager,
// removed-from-manager and resize, and forwards the presses to the board's LevelButtonsHandler.
// The buttons keep fixed places, (120, 534) and (120, 564), whatever the widget's rectangle.
//
// The places are 30 pixels apart, closer than the application's standard button is high (every
// dialog box shares that look), so the mini-game's interface file may give the two buttons
// pictures of their own: a "buttons" element with "normal", "hover" and "pressed" image names.
// When its normal picture loads, both buttons take those pictures and its size; the label's font
// and colours stay the ButtonParams'. Without the element (or the file) the standard look holds.

#include "boards/board_seams.h"
#include "framework/widgets/button_listener.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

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

    // The handler is not owned and may be null (presses then do nothing). `interfaceFile` is the
    // mini-game's interface file, read for its "buttons" element only; empty: the standard look.
    explicit MinigamesButtons(LevelButtonsHandler* handler, const std::string& interfaceFile = {});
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
    // The pictures named by the interface file; all empty when the standard look is used.
    boost::intrusive_ptr<Kit::Image> mOwnImages[3];
    FourStateButton* menuButton = nullptr; // owned
    FourStateButton* helpButton = nullptr; // owned
};
