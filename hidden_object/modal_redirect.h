#pragma once

// The scene interface's modal-input slot, held by a sublocation that takes the scene's input while
// it is shown (a puzzle room over a hidden-object scene). The holder remembers the handler it found
// in the slot and gives the slot back to it when it closes; one opened over another hands the slot
// back to the one below, which later gives it to the handler it found.

#include "hidden_object/interface.h"

namespace ispy {

class ModalRedirect {
public:
    // Puts `handler` in the scene's slot. Shown again while it holds that scene's slot, nothing
    // changes, so the handler it saved stays the one to give back; held on another scene, the slot
    // there is given back first.
    void take(Interface* scene, ModalInputHandler* handler) {
        if (scene == nullptr) return;
        if (mHolds && scene == mScene && scene->getModalHandler() == handler) return;
        if (mHolds && mScene != nullptr && mScene != scene) giveBack(handler);
        mScene = scene;
        mSaved = scene->getModalHandler();
        scene->setModalHandler(handler);
        mHolds = true;
    }
    // Gives the slot back to the handler found there; only when `handler` is still in the slot,
    // since one opened over it gives the slot back to `handler` itself when it closes.
    void giveBack(ModalInputHandler* handler) {
        if (!mHolds) return;
        mHolds = false;
        if (mScene != nullptr && mScene->getModalHandler() == handler) mScene->setModalHandler(mSaved);
        mSaved = nullptr;
    }
    [[nodiscard]] bool holds() const { return mHolds; }
    // The scene whose slot was last taken (kept after giving it back).
    [[nodiscard]] Interface* scene() const { return mScene; }

private:
    Interface* mScene = nullptr;
    ModalInputHandler* mSaved = nullptr;
    bool mHolds = false;
};

} // namespace ispy
