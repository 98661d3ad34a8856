#pragma once

// What a board uses of the players, dialogs and displays that live in the feature libraries
// above boards/ (story, menus, mini-games), each as one narrow interface. The board reaches
// them only through these and through the creators of board_seam_creators.h; the feature
// libraries derive their real classes from them and register creators in app/.
//
// Threads: the dialog and tutorial players and the general hint are made and loaded on the
// level-loading thread (board constructors only build objects and read files there); every
// other operation runs on the main thread.

#include "boards/board_handlers.h"
#include "boards/common_menu_widget.h"

#include <string>

class FourStateButton;
class XmlNode;
namespace Kit {
class Graphics;
class Widget;
class WidgetContainer;
} // namespace Kit
namespace graphic {
class Graphic;
} // namespace graphic
namespace ispy {
class Level;
} // namespace ispy

// A character of a board's cast.
class CharacterInterface {
public:
    virtual ~CharacterInterface() = default;
    // Draws the character at its board position.
    virtual void draw(Kit::Graphics* g) {}
    virtual void hide() {}
};

// The cast of a board's dialogs.
class CharactersInterface {
public:
    virtual ~CharactersInterface() = default;
    // The index of the first character of that name; the number of characters when none has it.
    [[nodiscard]] virtual int indexOfCharacterNamed(const std::wstring& name) = 0;
    // The character, or null when the index is out of range.
    [[nodiscard]] virtual CharacterInterface* getCharacter(int index) = 0;
    // On: the dialog layer stops drawing the character; off: it draws it again.
    virtual void setSkipped(int index, bool on) = 0;
    // Puts the characters that stand between the level's layers into the level (which owns
    // the new layers); a cast without such characters adds nothing.
    virtual void insertLayers(ispy::Level& level) {}
};

// The character-dialog player of a board. Made and loaded on the loading thread, started, drawn
// and deleted by the board on the main thread.
class DialogSequenceInterface {
public:
    // The line buttons of a dialog; the board implements it (all empty there).
    class DialogButtonsHandler {
    public:
        virtual ~DialogButtonsHandler() = default;
        virtual void nextPressed() {}
        virtual void yesPressed() {}
        virtual void noPressed() {}
    };

    virtual ~DialogSequenceInterface() = default;

    // The cast, from the board file's "Characters" element.
    virtual void loadCharacters(const XmlNode& characters) = 0;
    [[nodiscard]] virtual CharactersInterface* characters() = 0;
    // Appends one dialog from a board-file "Sequence" element.
    virtual void loadSequence(const XmlNode& sequence) = 0;
    // The index of the dialog of that name (any letter case), appended from the game's dialog
    // script when not loaded yet; −1 when the script has no such dialog.
    [[nodiscard]] virtual int loadDialog(const std::string& name) = 0;
    // The index of the dialog of exactly that name, or −1.
    [[nodiscard]] virtual int findDialogIndex(const std::string& name) const = 0;
    [[nodiscard]] bool hasDialog(const std::string& name) const { return findDialogIndex(name) != -1; }
    // The dialog's name; empty for an index out of range.
    [[nodiscard]] virtual std::string dialogName(int index) const = 0;
    [[nodiscard]] virtual int dialogCount() const = 0;
    // Starts the dialog in `parent` (the player joins it while the dialog runs); the handler
    // (not owned, may be null) is told when it ends. useScreenshot and useDarkFill pick the
    // background behind the dialog.
    virtual void startDialog(Kit::Widget* parent, int index, ToolTipSequenceHandler* handler,
                             bool useScreenshot, bool useDarkFill) = 0;
    // No line is left to show and nothing is moving any more.
    [[nodiscard]] virtual bool isFinished() const = 0;
    // The dialog started last, −1 before the first start.
    [[nodiscard]] virtual int currentDialog() const = 0;
    // The player is running a dialog.
    [[nodiscard]] virtual bool isActive() const = 0;
    // The player holds the board although its lines are done (a closing animation).
    [[nodiscard]] virtual bool isHolding() const = 0;
    // Draws the dialog's background, pictures and cast. The player draws them itself, over the
    // board and its widgets; the board draws nothing of the dialog.
    virtual void drawBackground(Kit::Graphics* g) = 0;
    // The background drawn this frame hides everything under it in (0, 0)–(width, height) (an
    // opaque screen capture at full alpha): the board need not draw itself.
    [[nodiscard]] virtual bool hidesBoard(int width, int height) const { return false; }
    // The handler of the line buttons (not owned, may be null).
    virtual void setButtonsHandler(DialogButtonsHandler* handler) = 0;
    // The graphic drawn behind the dialog (a screen capture when the dialog was started with
    // one), or null; owned by the player.
    [[nodiscard]] virtual graphic::Graphic* backgroundGraphic() { return nullptr; }

    // The board counts the dialog as still showing while this holds.
    [[nodiscard]] bool isShowing() const { return isActive() && (isHolding() || !isFinished()); }
};

// The tutorial and help player of a board.
class TutorialSequenceInterface {
public:
    virtual ~TutorialSequenceInterface() = default;

    // Appends one sequence from a "Sequence" element.
    virtual void loadSequence(const XmlNode& sequence) = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;
    // Starts the sequence in `parent` (a widget, or the widget manager itself); the handler
    // (not owned, may be null) hears sequenceFinished at its end. A sequence that does not
    // start calls nothing.
    virtual void startSequence(int index, Kit::WidgetContainer* parent, ToolTipSequenceHandler* handler) = 0;
    [[nodiscard]] virtual int sequenceCount() const = 0;
    // Name and flags of a loaded sequence (empty / false out of range).
    [[nodiscard]] virtual std::string sequenceName(int index) const = 0;
    [[nodiscard]] virtual bool usesSubtype(int index) const = 0;
    [[nodiscard]] virtual bool isAlways(int index) const = 0;
    // The current name: when not empty, startSequence starts the sequence of that name instead
    // of the index it is given.
    virtual void setCurrentName(const std::string& name) = 0;
    [[nodiscard]] virtual std::string currentName() const = 0;
    // The index of the first sequence of exactly that name, −1 when none.
    [[nodiscard]] virtual int findSequenceIndex(const std::string& name) const = 0;
    // The frames of the running sequence: their count, and hiding one of them.
    [[nodiscard]] virtual int frameCount() const { return 0; }
    virtual void hideFrame(int index) {}
    // Ends a running sequence at once: its widgets and its skip button go, the handler hears the
    // end. A board shown over another (the pet screen) calls it when it closes.
    virtual void stop() {}
};

// The general hint of a board (a spotlight with particles).
class GeneralHintInterface {
public:
    virtual ~GeneralHintInterface() = default;
    virtual void update(float seconds) = 0;
    // The alpha of its graphic (the board draws the graphic only above 0.0001).
    [[nodiscard]] virtual float graphicAlpha() const = 0;
    virtual void drawGraphic(Kit::Graphics* g) = 0;
    virtual void drawParticles(Kit::Graphics* g) = 0;
};

// The board clock, installed by subclasses (not owned by the board). It calls its
// InterfaceTimerHandler when the time runs out.
class InterfaceTimerInterface {
public:
    virtual ~InterfaceTimerInterface() = default;
    [[nodiscard]] virtual float elapsedTime() const = 0;
    [[nodiscard]] virtual float totalTime() const = 0;
    // total − elapsed, not below 0.
    [[nodiscard]] float timeLeft() const {
        const float left = totalTime() - elapsedTime();
        return left > 0.0f ? left : 0.0f;
    }
    // The clock runs while its pause count is 0.
    [[nodiscard]] virtual int pauseCount() const = 0;
    virtual void setPauseCount(int count) = 0;
    virtual void updateLowTimeSound() = 0;
    [[nodiscard]] virtual bool lowTimeFlag() const = 0;
    virtual void setLowTimeFlag(bool on) = 0;
};

// The score display, installed by some boards (not owned by the board).
class InterfaceScoreInterface {
public:
    virtual ~InterfaceScoreInterface() = default;
    // Draws the flying score texts and the particles (the board's on-top layer).
    virtual void drawEffects(Kit::Graphics* g) = 0;
    // Ends every running animation at once.
    virtual void completeAnimations() = 0;
};

// The board's interface widget (installed by some boards, not owned by the board): it receives
// the board's added-to-manager, removed-from-manager and resize, and may own the help button.
class BaseButtons : public Kit::Widget {
public:
    ~BaseButtons() override = default;
    // The help button, or null. Its particles slot holds the board's help reminder.
    [[nodiscard]] virtual FourStateButton* getHelpButton() { return nullptr; }
};

// What the shop asks of the board: its five start values, taking them back, and the resume.
class ShopBoardInterface {
public:
    virtual ~ShopBoardInterface() = default;
    [[nodiscard]] virtual int getPickerValue(int index) = 0;
    virtual void setPickerValue(int index, int value) = 0;
    virtual void resume() = 0;
};

// The shop dialog's base: a menu widget whose panel the opener places.
class ShopDialogBase : public CommonMenuWidget {
public:
    using CommonMenuWidget::CommonMenuWidget;
    ~ShopDialogBase() override = default;
    // The panel's top-left on the screen before the slide offset.
    virtual void setPanelPosition(int x, int y) {
        mPanelX = x;
        mPanelY = y;
    }
    [[nodiscard]] int panelX() const { return mPanelX; }
    [[nodiscard]] int panelY() const { return mPanelY; }

protected:
    int mPanelX = 0;
    int mPanelY = 0;
};
