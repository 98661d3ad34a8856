#pragma once

// ClueContainer: a base of the word-seek board that may hold a clue dialog described by the
// level's story file ("Clue" with "text" and "image"). When the puzzle is solved without end
// pictures, the board asks it to show the clue: the board pauses, the dialog opens at (281, 100)
// on a hidden-object board and at (242, 100) on any other, and when it has slid out the board
// resumes and the closed hook runs (the word seek completes its level there). The container owns
// the dialog and deletes it with itself.

#include "minigames/tiles/word_seek/clue_dialog.h"

#include <memory>

class BaseBoard;
class XmlDocument;

class ClueContainer : public ClueDialogCloseHandler {
public:
    static constexpr const char* kDialogFile = "interface/clues.xml";

    explicit ClueContainer(BaseBoard* owningBoard) : board(owningBoard) {}
    ~ClueContainer() override;
    ClueContainer(const ClueContainer&) = delete;
    ClueContainer& operator=(const ClueContainer&) = delete;

    // A new dialog when the document has a top-level "Clue"; an earlier one is replaced.
    void loadClue(const XmlDocument& document);
    // 1 without a dialog; otherwise the board pauses, the dialog is placed and shown, and 0.
    int showClue();
    // The board resumes, then the closed hook.
    void onClueDialogClosed() override;
    // Empty here.
    virtual void onClueClosed() {}

    [[nodiscard]] ClueDialog* clue() const { return clueDialog.get(); }

private:
    std::unique_ptr<ClueDialog> clueDialog;
    BaseBoard* board = nullptr;
};
