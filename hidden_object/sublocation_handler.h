#pragma once

// ispy::BoardSublocationHandler: what the hidden-object board does when its scene's
// sublocations open and close. It acts on the application's current board (a BaseBoard; with
// none it does nothing but the sounds): the skip button and the help page of a sublocation
// that opens, the skip button again when it closes, and, after the scene interface's stack of
// open sublocations changed, the ambient set and the show or hide sound.

#include "scene/sublocation_fader.h"

class BaseBoard;

namespace ispy {

class BoardSublocationHandler : public SublocationHandler {
public:
    BoardSublocationHandler() = default;

    // The ambient set of the board's holder (when it has one) switches to the top
    // sublocation's ambients id, or to the board's own set when none is open; then the
    // sublocation's show sound (another stays open) or hide sound (none stays open) plays
    // through the application's sound system, unless that sound is playing already.
    void shown(SubLocationBase* top, SubLocationBase* sublocation, bool shown) override;
    // A sublocation that allows skipping switches the board's skip button on with its skip
    // time; the board's help page of the sublocation's name, when it has one (seen or not),
    // is shown without force, so the board's rules for pages seen before apply.
    void opened(SubLocationBase* sublocation) override;
    // A sublocation that allows skipping switches the skip button off.
    void closed(SubLocationBase* sublocation) override;

protected:
    // The application's current board when it is a BaseBoard, else null.
    [[nodiscard]] virtual BaseBoard* currentBoard() const;
};

} // namespace ispy
