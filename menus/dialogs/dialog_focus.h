#pragma once

// The keyboard focus of the boxes that answer keys (the question and message boxes, the options
// box): a box takes the focus when it joins the widget manager, so Escape and Enter reach it, and
// gives it back when it leaves: only while it still holds it (a level change that moved the focus
// on keeps it where it went), and only to a widget still in the manager's tree (the one that had
// it may be gone since: the restart key deletes the pause menu under an open box).

#include "framework/widgets/widget.h"
#include "framework/widgets/widget_manager.h"

namespace menus_focus {

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;

// Whether `widget` is in the tree under `container`, found by walking the live tree (the pointer
// itself is only compared, never followed).
[[nodiscard]] inline bool inTree(const Kit::WidgetContainer* container, const Kit::Widget* widget) {
    if (container == nullptr || widget == nullptr) return false;
    for (Kit::Widget* child : container->mWidgets)
        if (child == widget || inTree(child, widget)) return true;
    return false;
}

// The widget that had the focus, which `box` then takes.
inline Kit::Widget* takeFocus(Kit::WidgetManager* manager, Kit::Widget* box) {
    if (manager == nullptr) return nullptr;
    Kit::Widget* before = manager->mFocusWidget;
    manager->SetFocus(box);
    return before == box ? nullptr : before;
}

// After the box left `manager` (`hadFocus`: it held the focus just before): the focus back to
// `before` when that is still in the tree.
inline void giveFocusBack(Kit::WidgetManager* manager, bool hadFocus, Kit::Widget* before) {
    if (manager == nullptr || !hadFocus || before == nullptr) return;
    if (manager->mFocusWidget != nullptr && manager->mFocusWidget != before) return;
    if (inTree(manager, before)) manager->SetFocus(before);
}

} // namespace menus_focus
