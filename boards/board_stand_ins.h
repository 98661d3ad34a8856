#pragma once

// Working stand-ins for the board's seams (board_seams.h) whose real classes are not built yet,
// so that a level runs its whole course: dialogs and tutorials end at once, the shop hands the
// board's values back. app/ registers them with registerBoardStandIns; a feature library that
// brings the real class registers its creator in the same slot instead.

#include "boards/board_seam_creators.h"
#include "boards/board_seams.h"
#include "boards/common_menu_widget.h"

#include <string>
#include <vector>

// Fills the slots of the table that have a stand-in (all but the game menu and the confirmation
// box, which the menus library fills).
void registerBoardStandIns(BoardSeamCreators& creators);

// The shop: asks the board for its five start values and, at the first click, hands them back
// unchanged, resumes the board and removes itself.
class StandInShopDialog : public ShopDialogBase {
public:
    static constexpr int kValueCount = 5;

    StandInShopDialog(BaseApp* app, ShopBoardInterface* board);

    using ShopDialogBase::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

    [[nodiscard]] int value(int index) const { return mValues[static_cast<std::size_t>(index)]; }

private:
    ShopBoardInterface* mBoard;
    std::vector<int> mValues;
    bool mClosed = false;
};

// The rectangle editor: removes itself at the first key or click.
class StandInRectEditor : public Kit::Widget {
public:
    StandInRectEditor();

    void KeyDown(int key) override;
    using Kit::Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;

private:
    void close();
    bool mClosed = false;
};

// The dialog player: keeps the dialogs' names and their number of line groups (one per
// "Frames" child, or per script line). Starting a dialog that has lines joins the parent as an
// invisible widget, which at its first update reports the dialog finished and leaves; a dialog
// without lines starts nothing. It draws nothing.
class StandInDialogSequence : public Kit::Widget, public DialogSequenceInterface {
public:
    StandInDialogSequence();
    ~StandInDialogSequence() override;

    void loadCharacters(const XmlNode& characters) override;
    [[nodiscard]] CharactersInterface* characters() override;
    void loadSequence(const XmlNode& sequence) override;
    [[nodiscard]] int loadDialog(const std::string& name) override;
    [[nodiscard]] int findDialogIndex(const std::string& name) const override;
    [[nodiscard]] std::string dialogName(int index) const override;
    [[nodiscard]] int dialogCount() const override { return static_cast<int>(mNames.size()); }
    void startDialog(Kit::Widget* parent, int index, ToolTipSequenceHandler* handler, bool useScreenshot,
                     bool useDarkFill) override;
    [[nodiscard]] bool isFinished() const override { return !mRunning; }
    [[nodiscard]] int currentDialog() const override { return mCurrent; }
    [[nodiscard]] bool isActive() const override { return mActive; }
    [[nodiscard]] bool isHolding() const override { return false; }
    void drawBackground(Kit::Graphics* g) override {}
    void setButtonsHandler(DialogButtonsHandler* handler) override { mButtonsHandler = handler; }

    void Update() override;

    [[nodiscard]] int groupCount(int index) const;
    [[nodiscard]] DialogButtonsHandler* buttonsHandler() const { return mButtonsHandler; }

private:
    class StandInCharacters;

    std::vector<std::string> mNames;
    std::vector<int> mGroupCounts;
    std::unique_ptr<StandInCharacters> mCharacters;
    ToolTipSequenceHandler* mHandler = nullptr;
    DialogButtonsHandler* mButtonsHandler = nullptr;
    int mCurrent = -1;
    bool mActive = false;
    bool mRunning = false;
};

// The general hint: no graphic and no particles.
class StandInGeneralHint : public GeneralHintInterface {
public:
    void update(float seconds) override {}
    [[nodiscard]] float graphicAlpha() const override { return 0.0f; }
    void drawGraphic(Kit::Graphics* g) override {}
    void drawParticles(Kit::Graphics* g) override {}
};
