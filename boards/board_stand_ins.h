#pragma once

// Working stand-ins for the board's seams (board_seams.h) whose real classes are not built yet,
// so that a level runs its whole course: tutorials end at once, the shop hands the
// board's values back. app/ registers them with registerBoardStandIns; a feature library that
// brings the real class registers its creator in the same slot instead.

#include "boards/board_seam_creators.h"
#include "boards/board_seams.h"
#include "boards/common_menu_widget.h"

#include <string>
#include <vector>

// Fills the slots of the table that have a stand-in (all but the dialog player, which the story
// library brings, and the game menu and the confirmation box, which the menus library fills).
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

// The tutorial and help player: reads each sequence's "name", "reset", "use_subtype" and
// "always" and counts its "Frames". A reference ("path" and "name") is the sequence of that
// name in the other file's "Help", then "Tutorial" element, followed at most kMaxReferenceDepth
// files deep (files may refer to each other); when none is found the node is read itself. A
// sequence that starts joins the parent as an invisible widget and finishes at its first
// update, reporting sequenceFinished.
class StandInTutorialSequence : public Kit::Widget, public TutorialSequenceInterface {
public:
    static constexpr int kMaxReferenceDepth = 4;

    StandInTutorialSequence() = default;
    ~StandInTutorialSequence() override;

    void loadSequence(const XmlNode& sequence) override;
    [[nodiscard]] bool isRunning() const override { return mRunning; }
    void startSequence(int index, Kit::Widget* parent, ToolTipSequenceHandler* handler) override;
    [[nodiscard]] int sequenceCount() const override { return static_cast<int>(mSequences.size()); }
    [[nodiscard]] std::string sequenceName(int index) const override;
    [[nodiscard]] bool usesSubtype(int index) const override;
    [[nodiscard]] bool isAlways(int index) const override;
    void setCurrentName(const std::string& name) override { mStartByName = name; }
    [[nodiscard]] std::string currentName() const override { return mStartByName; }
    [[nodiscard]] int findSequenceIndex(const std::string& name) const override;
    // The running sequence's "Frames" count; hiding one only records it (nothing is shown).
    [[nodiscard]] int frameCount() const override;
    void hideFrame(int index) override { mHiddenFrames.push_back(index); }

    void Update() override;

    [[nodiscard]] int currentSequence() const { return mCurrent; }
    [[nodiscard]] const std::vector<int>& hiddenFrames() const { return mHiddenFrames; }

private:
    struct Sequence {
        std::string name;
        bool reset = false;
        bool useSubtype = false;
        bool always = false;
        int groups = 0;
    };

    void loadSequenceAt(const XmlNode& sequence, int depth);

    std::vector<Sequence> mSequences;
    std::string mStartByName;
    ToolTipSequenceHandler* mHandler = nullptr;
    int mCurrent = 0;
    bool mRunning = false;
    std::vector<int> mHiddenFrames;
};

// The general hint: no graphic and no particles.
class StandInGeneralHint : public GeneralHintInterface {
public:
    void update(float seconds) override {}
    [[nodiscard]] float graphicAlpha() const override { return 0.0f; }
    void drawGraphic(Kit::Graphics* g) override {}
    void drawParticles(Kit::Graphics* g) override {}
};
