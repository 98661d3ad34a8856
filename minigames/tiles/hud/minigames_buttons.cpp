/*
 * Builds two buttons, puts them into the widget manager and passes their presses to a handler. The
 * constructor settles the pictures first, because the buttons are created from them; manager
 * events then add and remove the buttons beside this widget, so Resize has to place them itself.
 * The object is both owner and listener: presses come back through ButtonDepress, and the
 * destructor takes each button out of the widget tree before deleting it.
 */
#include "minigames/tiles/hud/minigames_buttons.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "boards/board_handlers.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "game/xml_document.h"
#include "render/fonts/image_font.h"

namespace {

const ButtonParams* appButtonParams() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->buttonParams.get() : nullptr;
}

// `own` holds normal, hover and pressed pictures from the interface file, or nothing.
FourStateButton* makeButton(int id, const char* textId, Kit::ButtonListener* listener,
                            const boost::intrusive_ptr<Kit::Image> (&own)[3]) {
    const ButtonParams* look = appButtonParams();
    const boost::intrusive_ptr<Kit::Image> none;
    // The normal picture alone decides. Once it is present, hover and pressed come from `own` too,
    // even when empty; they are not mixed with the standard look.
    const bool ownLook = static_cast<bool>(own[0]);
    // References, not copies: `none` is a named local so that the last case has something to bind
    // to until the button is created.
    const boost::intrusive_ptr<Kit::Image>& normal = ownLook           ? own[0]
                                                     : look != nullptr ? look->mNormalImage
                                                                       : none;
    const boost::intrusive_ptr<Kit::Image>& hover = ownLook           ? own[1]
                                                    : look != nullptr ? look->mHoverImage
                                                                      : none;
    const boost::intrusive_ptr<Kit::Image>& pressed = ownLook           ? own[2]
                                                      : look != nullptr ? look->mPressedImage
                                                                        : none;
    // The factory takes normal, pressed, hover, disabled, unlike the normal, hover, pressed order
    // of `own`. Without the standard look there is no font and the label is black.
    if (look == nullptr)
        return createFourStateButton(id, normal, pressed, hover, normal, nullptr, boards::textFor(textId), 0,
                                     0, Kit::Color(0, 0, 0, 255), Kit::Color(0, 0, 0, 255), listener);
    // The normal image also serves as the disabled one.
    return createFourStateButton(id, normal, pressed, hover, normal, look->mFont, boards::textFor(textId), 0,
                                 0, look->mColor, look->mColor, listener);
}

// Out of the tree before it goes, so the manager never holds a deleted button.
void deleteButton(FourStateButton* button) {
    if (button == nullptr) return;
    // A button with a parent is removed through it, any other through its manager; one that was
    // never added needs neither.
    if (button->mParent != nullptr)
        button->mParent->RemoveWidget(button);
    else if (button->mWidgetManager != nullptr)
        button->mWidgetManager->RemoveWidget(button);
    delete button;
}

} // namespace

MinigamesButtons::MinigamesButtons(LevelButtonsHandler* handler, const std::string& interfaceFile)
    : mHandler(handler) {
    if (!interfaceFile.empty()) {
        const XmlDocument document(interfaceFile);
        const XmlNode look = document.child("buttons");
        if (look.isValid()) {
            mOwnImages[0] = getSharedImageByName(look.getString("normal"));
            // Hover and pressed are looked up only after the normal picture has loaded, so on
            // failure the array stays empty and makeButton and Resize both take the standard look.
            if (mOwnImages[0]) {
                mOwnImages[1] = getSharedImageByName(look.getString("hover"));
                mOwnImages[2] = getSharedImageByName(look.getString("pressed"));
            } else {
                Kit::GetGameLogger()->Log(
                    "MinigamesButtons", Kit::Logger::Warning,
                    "%s: the buttons' normal picture does not load, the standard look stays",
                    interfaceFile.c_str());
            }
        }
    }
    menuButton = makeButton(kMenuButtonId, "BUTTON_MENU", this, mOwnImages);
    helpButton = makeButton(kHelpButtonId, "BUTTON_HELP", this, mOwnImages);
}

MinigamesButtons::~MinigamesButtons() {
    deleteButton(helpButton);
    deleteButton(menuButton);
}

void MinigamesButtons::AddedToManager(Kit::WidgetManager* manager) {
    BaseButtons::AddedToManager(manager);
    if (manager == nullptr) return;
    // The manager gets the buttons for events and drawing, but they remain owned here.
    manager->AddWidget(menuButton);
    manager->AddWidget(helpButton);
}

void MinigamesButtons::RemovedFromManager(Kit::WidgetManager* manager) {
    BaseButtons::RemovedFromManager(manager);
    if (manager == nullptr) return;
    // Only taken out, not deleted, so a later AddedToManager can add the same buttons again.
    manager->RemoveWidget(menuButton);
    manager->RemoveWidget(helpButton);
}

void MinigamesButtons::Resize(int x, int y, int width, int height) {
    BaseButtons::Resize(x, y, width, height);
    // Fixed places whatever the widget's own rectangle, the size of the buttons' normal picture
    // (the standard button's unless the interface file named one).
    const ButtonParams* look = appButtonParams();
    // The same choice as in makeButton, so a button's rectangle matches its normal picture; with
    // no picture at all the size is 0 by 0.
    const Kit::Image* normal = mOwnImages[0]     ? mOwnImages[0].get()
                               : look != nullptr ? look->mNormalImage.get()
                                                 : nullptr;
    const int buttonWidth = normal != nullptr ? normal->mWidth : 0;
    const int buttonHeight = normal != nullptr ? normal->mHeight : 0;
    menuButton->Resize(kMenuX, kMenuY, buttonWidth, buttonHeight);
    helpButton->Resize(kHelpX, kHelpY, buttonWidth, buttonHeight);
}

void MinigamesButtons::ButtonDepress(int id) {
    if (mHandler == nullptr) return;
    if (id == kMenuButtonId)
        mHandler->onGameMenu();
    else if (id == kHelpButtonId)
        mHandler->onHelp();
}
