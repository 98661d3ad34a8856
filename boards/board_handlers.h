#pragma once

// The small one-purpose interfaces a board implements so that the objects it owns or opens can
// call it back without knowing it: the clock, the dialogs and tutorials, the buttons of the
// in-game interface, the effects and the on-top drawing layer. Every operation is empty (or
// answers the refusal) by default, so an implementer overrides only what it reacts to.

#include "framework/widgets/widget.h"

#include <string>

namespace Kit {
class Graphics;
}

// The end of a dialog or tutorial sequence as its player reports it. The board's five
// redirectors implement it; dialog and tutorial players call it.
class ToolTipSequenceHandler {
public:
    virtual ~ToolTipSequenceHandler() = default;
    // The sequence (dialog or tutorial) of that index has finished.
    virtual void sequenceFinished(int index) {}
    // One line (frame) of a sequence has been shown and clicked past.
    virtual void lineDone(int dialog, int group, int line) {}
};

// The board clock ran out of time.
class InterfaceTimerHandler {
public:
    virtual ~InterfaceTimerHandler() = default;
    virtual void onTimeRanOut() {}
};

// A temporary dialog of the board was closed.
class TempDialogHandler {
public:
    virtual ~TempDialogHandler() = default;
    virtual void onTempDialogClosed() {}
};

// The actions of the board's buttons and keys.
class LevelButtonsHandler {
public:
    virtual ~LevelButtonsHandler() = default;
    virtual void onHelp() {}
    virtual void onShop() {}
    virtual void onConfirmProgress() {}
    virtual void onGameMenu() {}
    virtual void onMenuRequest() {}
    virtual void onMenuClosed() {}
    virtual void onShowHelp(const std::string& name, bool force) {}
    virtual void onResetHelpName() {}
};

// What the board's redirectors forward when a character dialog, tutorial or help ends.
class CharDialogTutorialFinishedHandler {
public:
    virtual ~CharDialogTutorialFinishedHandler() = default;
    virtual void onCharDialogFinished() {}
    virtual void onStartDialogFinished() {}
    virtual void onEndDialogFinished() {}
    virtual void onTutorialFinished() {}
    virtual void onHelpFinished() {}
    virtual void onCharDialogEvent() {}
};

// The mini-game hint (or shuffle) button was pressed; true accepts the press (a use is spent).
class MinigameInterfaceHintHandler {
public:
    virtual ~MinigameInterfaceHintHandler() = default;
    [[nodiscard]] virtual bool onHintButtonPressed() { return false; }
};

// The level-finished effect has ended (called once per start).
class LevelFinishedEffectHandler {
public:
    virtual ~LevelFinishedEffectHandler() = default;
    virtual void onLevelFinishedEffectDone() {}
};

// The time-up effect has ended.
class TimeUpEffectHandler {
public:
    virtual ~TimeUpEffectHandler() = default;
    virtual void onTimeUpEffectDone() {}
};

// A dialog opened on a focus restart was closed.
class FocusRestartDialogCloseHandler {
public:
    virtual ~FocusRestartDialogCloseHandler() = default;
    virtual void onFocusRestartDialogClosed() {}
};

// The effects at the start of a level. Only its handler exists so far: told when the effects
// are done.
class LoadingStartEffects {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void onLoadingStartEffectsDone() {}
    };
};

// The general hint's spotlight has hidden.
class GeneralHintListener {
public:
    virtual ~GeneralHintListener() = default;
    virtual void onGeneralHintHidden() {}
};

// The layer above a board and below its dialogs: a widget that takes no mouse input and hands
// its drawing to its target (the board draws the score display's flying texts and particles
// there).
class DrawOnTopButBelowDialogsHelper : public Kit::Widget {
public:
    class RedirectTo {
    public:
        virtual ~RedirectTo() = default;
        virtual void drawOnTop(Kit::Graphics* g) {}
    };

    // The target is not owned and must outlive the layer (the board owns both).
    explicit DrawOnTopButBelowDialogsHelper(RedirectTo* target);
    ~DrawOnTopButBelowDialogsHelper() override = default;

    void Draw(Kit::Graphics* g) override;
    // Every update marks the layer dirty: what it draws moves on its own.
    void Update() override;
    // While held below, the layer draws nothing itself: a dialog that dims the board draws the
    // target's layer under its dim (drawHeld), as the layer lies below dialogs.
    void holdBelow(bool held) { mHeld = held; }
    [[nodiscard]] bool isHeldBelow() const { return mHeld; }
    void drawHeld(Kit::Graphics* g);

private:
    RedirectTo* mTarget;
    bool mHeld = false;
};
