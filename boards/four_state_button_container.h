#pragma once

// FourStateButtonContainer: the list of four-state buttons a menu screen reads from its file
// and owns until clearButtons.

#include <string>
#include <vector>

class FourStateButton;
class XmlDocument;
namespace Kit {
class ButtonListener;
class WidgetContainer;
} // namespace Kit

class FourStateButtonContainer {
public:
    FourStateButtonContainer() = default;
    FourStateButtonContainer(const FourStateButtonContainer&) = delete;
    FourStateButtonContainer& operator=(const FourStateButtonContainer&) = delete;
    virtual ~FourStateButtonContainer() { clearButtons(); }

    // A button per top-level element of that name, in document order.
    virtual void loadButtons(const XmlDocument& document, const std::string& elementName,
                             Kit::ButtonListener* listener);
    // Every button the target (the container, else the fallback) does not hold yet becomes its
    // child; nothing when both are null.
    virtual void addButtonsTo(Kit::WidgetContainer* container, Kit::WidgetContainer* fallback);
    // Every button leaves the target (same rule).
    virtual void removeButtonsFrom(Kit::WidgetContainer* container, Kit::WidgetContainer* fallback);
    // The first button of that id in load order, or null.
    [[nodiscard]] virtual FourStateButton* findButton(int id);
    // Every button leaves its parent (or the manager it is registered with) and is deleted.
    virtual void clearButtons();

    std::vector<FourStateButton*> mButtons; // owned
};
