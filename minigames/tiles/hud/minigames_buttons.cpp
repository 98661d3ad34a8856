#include "minigames/tiles/hud/minigames_buttons.h"

#include "boards/board_app.h"
#include "boards/board_handlers.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "render/fonts/image_font.h"

namespace {

const ButtonParams* appButtonParams() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->buttonParams.get() : nullptr;
}

FourStateButton* makeButton(int id, const char* textId, Kit::ButtonListener* listener) {
    const ButtonParams* look = appButtonParams();
    const boost::intrusive_ptr<Kit::Image> none;
    if (look == nullptr)
        return createFourStateButton(id, none, none, none, none, nullptr, boards::textFor(textId), 0, 0,
                                     Kit::Color(0, 0, 0, 255), Kit::Color(0, 0, 0, 255), listener);
    // The normal image also serves as the disabled one.
    return createFourStateButton(id, look->mNormalImage, look->mPressedImage, look->mHoverImage, look->mNormalImage,
                                 look->mFont, boards::textFor(textId), 0, 0, look->mColor, look->mColor, listener);
}

// Out of the tree before it goes, so the manager never holds a deleted button.
void deleteButton(FourStateButton* button) {
    if (button == nullptr)
        return;
    if (button->mParent != nullptr)
        button->mParent->RemoveWidget(button);
    else if (button->mWidgetManager != nullptr)
        button->mWidgetManager->RemoveWidget(button);
    delete button;
}

} // namespace

MinigamesButtons::MinigamesButtons(LevelButtonsHandler* handler) : mHandler(handler) {
    menuButton = makeButton(kMenuButtonId, "BUTTON_MENU", this);
    helpButton = makeButton(kHelpButtonId, "BUTTON_HELP", this);
}

MinigamesButtons::~MinigamesButtons() {
    deleteButton(helpButton);
    deleteButton(menuButton);
}

void MinigamesButtons::AddedToManager(Kit::WidgetManager* manager) {
    BaseButtons::AddedToManager(manager);
    if (manager == nullptr)
        return;
    manager->AddWidget(menuButton);
    manager->AddWidget(helpButton);
}

void MinigamesButtons::RemovedFromManager(Kit::WidgetManager* manager) {
    BaseButtons::RemovedFromManager(manager);
    if (manager == nullptr)
        return;
    manager->RemoveWidget(menuButton);
    manager->RemoveWidget(helpButton);
}

void MinigamesButtons::Resize(int x, int y, int width, int height) {
    BaseButtons::Resize(x, y, width, height);
    // Fixed places whatever the widget's own rectangle, the size of the standard button.
    const ButtonParams* look = appButtonParams();
    const int buttonWidth = look != nullptr && look->mNormalImage ? look->mNormalImage->mWidth : 0;
    const int buttonHeight = look != nullptr && look->mNormalImage ? look->mNormalImage->mHeight : 0;
    menuButton->Resize(kMenuX, kMenuY, buttonWidth, buttonHeight);
    helpButton->Resize(kHelpX, kHelpY, buttonWidth, buttonHeight);
}

void MinigamesButtons::ButtonDepress(int id) {
    if (mHandler == nullptr)
        return;
    if (id == kMenuButtonId)
        mHandler->onGameMenu();
    else if (id == kHelpButtonId)
        mHandler->onHelp();
}
