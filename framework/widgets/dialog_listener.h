#pragma once

// Kit::DialogListener: what a dialog reports of its buttons (1000 the first, 1001 the second),
// keyed by the dialog's id. Both do nothing by default.

namespace Kit {

class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPress(int dialogId, int buttonId) {}
    virtual void DialogButtonDepress(int dialogId, int buttonId) {}
};

} // namespace Kit
