/*
 * Reads buttons from a document, owns them, and lends them to whichever widget container is to
 * show them. loadButtons fills the list, addButtonsTo and removeButtonsFrom only attach and
 * detach, and clearButtons is the one step that deletes.
 */
#include "boards/four_state_button_container.h"

#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

void FourStateButtonContainer::loadButtons(const XmlDocument& document, const std::string& elementName,
                                           Kit::ButtonListener* listener) {
    for (XmlNode node = document.child(elementName); node.isValid(); node.next())
        mButtons.push_back(createFourStateButtonFromXml(node, listener));
}

void FourStateButtonContainer::addButtonsTo(Kit::WidgetContainer* container, Kit::WidgetContainer* fallback) {
    Kit::WidgetContainer* target = container != nullptr ? container : fallback;
    if (target == nullptr) return;
    // The HasWidget test makes repeated calls harmless: a button already in the target is not
    // added twice.
    for (FourStateButton* button : mButtons)
        if (!target->HasWidget(button)) target->AddWidget(button);
}

void FourStateButtonContainer::removeButtonsFrom(Kit::WidgetContainer* container,
                                                 Kit::WidgetContainer* fallback) {
    Kit::WidgetContainer* target = container != nullptr ? container : fallback;
    if (target == nullptr) return;
    // The buttons stay in the list, so they can be added again later.
    for (FourStateButton* button : mButtons)
        target->RemoveWidget(button);
}

FourStateButton* FourStateButtonContainer::findButton(int id) {
    for (FourStateButton* button : mButtons)
        if (button->mId == id) return button;
    return nullptr;
}

void FourStateButtonContainer::clearButtons() {
    for (FourStateButton* button : mButtons) {
        // A button is detached before its delete, otherwise its parent or manager would keep a
        // dangling pointer. The emptied list makes a second call, such as the destructor's, do
        // nothing.
        if (button->mParent != nullptr)
            button->mParent->RemoveWidget(button);
        else if (button->mWidgetManager != nullptr)
            button->mWidgetManager->RemoveWidget(button);
        delete button;
    }
    mButtons.clear();
}
