#pragma once

// Kit::ButtonListener: what a button reports, keyed by the button's id. Every operation does
// nothing by default except the click-count press, which forwards to the id-only press.

namespace Kit {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void ButtonPress(int id, int clickCount) { ButtonPress(id); }
    virtual void ButtonPress(int id) {}
    virtual void ButtonDepress(int id) {}
    // Each update tick while the button is pressed and hovered.
    virtual void ButtonDownTick(int id) {}
    virtual void ButtonMouseEnter(int id) {}
    virtual void ButtonMouseLeave(int id) {}
    // Relative to the button.
    virtual void ButtonMouseMove(int id, int x, int y) {}
};

} // namespace Kit
