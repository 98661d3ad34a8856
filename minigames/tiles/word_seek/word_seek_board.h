#pragma once

// GameWordSeek::WordSeekBoard: the word-search mini-game ("TBWordSeek" levels). A field of
// letters over a background, on one or more pages, hides the listed words along rows and
// columns, forwards or backwards. The player drags a straight selection over a word: its letters
// flash, its picture cross-fades to the found picture and the information tab counts down. When
// a page is done its letters fade out letter by letter and the next page fades in. The hint
// darkens the screen except the first unfound word of the page (the board base's GeneralHint);
// the skip finds every word. A solved puzzle shows its end pictures, or its clue dialog, before
// the level ends.
//
// Files: the board file (the level's "xml_cfg_path"); the story file (dialogs, "Help",
// "Tutorial", "Clue"); the interface file ("interface/iface_xmls/iface_wordseek.xml", whose
// "WordSeekTab" is the information tab).
//
// A board file that does not load leaves the board without field, drawer and selection (one log
// line): every use skips them, and with no words the puzzle counts as solved, so the level ends
// by its ordinary path. A board file with a "Tutorial" element is generated like any other; the
// tutorial word is page 0's first placement.
//
// The board's own tutorial (the board file's "Tutorial": a "Sequence", an "InGameplayFrame", a
// second "Sequence") is the board's, not the story file's: sequence 0 starts with the gameplay
// (unless the profile disables tips or a skipped tutorial suppressed help), points at the
// tutorial word and, when it ends, leaves the first frame of "InGameplayFrame" beside that word
// without a spotlight; the first find hides it and starts sequence 2. While one of its sequences
// runs the letters, the solved test and the reminder wait.
//
// The solved test overrides BaseBoard::isCompletionStarted (the scene's readers use it);
// BaseBoard::levelCompleted reads its own flag, so completing still works.
//
// Threads: built and loaded on the level-loading thread; everything else on the main thread.

#include "base/color.h"
#include "boards/board_handlers.h"
#include "boards/showing_pictures.h"
#include "effects/graphic.h"
#include "hidden_object/minigame_board.h"
#include "minigames/tiles/word_seek/clue_container.h"
#include "minigames/tiles/word_seek/word_pictures.h"
#include "minigames/tiles/word_seek/word_seek_field.h"
#include "minigames/tiles/word_seek/word_seek_field_drawer.h"
#include "minigames/tiles/word_seek/word_seek_info_tab.h"
#include "minigames/tiles/word_seek/word_seek_selection.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class GeneralHint;
class SelectionMaskTilingDrawer;
class TutorialSequence;
class XmlNode;
namespace Kit {
class Image;
class ImageFont;
} // namespace Kit

namespace GameWordSeek {

class WordSeekBoard : public C2MinigameBoard,
                      public ToolTipSequenceHandler,
                      public ShowingPicturesHandler,
                      public ClueContainer {
public:
    // Ticks of play before the help reminder (5 s).
    static constexpr int kReminderTicks = 500;
    static constexpr const char* kCursorName = "wordseek_text";

    // The story file serves as dialog and tutorial file; its "Clue" becomes the clue dialog.
    WordSeekBoard(BaseApp* app, const std::string& storyFile, const std::string& tutorialFile);
    ~WordSeekBoard() override;

    // --- board and widget overrides ---
    void AddedToManager(Kit::WidgetManager* manager) override;
    void Update() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using C2MinigameBoard::MouseDown;
    using C2MinigameBoard::MouseUp;
    void MouseDown(int x, int y, int signedClickCount) override;
    void MouseUp(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;
    // Starts the end pictures.
    void finishLevel() override;
    // Solved: every word found, the letters and the pictures idle, no page change running.
    [[nodiscard]] bool isCompletionStarted() const override { return isSolved(); }
    void drawBoard(Kit::Graphics* g) override;
    [[nodiscard]] std::string getMinigameKind() const override { return "Wordseek"; }
    void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) override;
    void useHint(const std::string& name) override;
    void skipPuzzle() override;
    // Starts the board's own tutorial.
    void startGameplay() override;

    // --- interface overrides ---
    void addToBoard(Kit::Widget* board, Kit::WidgetManager* manager) override;
    void removeFromBoard(Kit::Widget* board, Kit::WidgetManager* manager) override;
    void switchTab(const std::string& name) override;

    // --- handler parts ---
    void sequenceFinished(int index) override;
    void onPicturesFinished() override { startEndDialog(); }
    void onClueClosed() override { levelCompleted(); }

    // --- the board's own ---
    [[nodiscard]] bool isSolved() const;
    // The found handling of a listed, not yet found text.
    void wordFound(const std::wstring& text);

    // --- state, for tests ---
    [[nodiscard]] WordSeekField* getField() const { return field.get(); }
    [[nodiscard]] WordSeekFieldDrawer* getDrawer() const { return drawer.get(); }
    [[nodiscard]] WordSeekSelection* getSelection() const { return selection.get(); }
    [[nodiscard]] WordSeekInfoTab* getInfoTab() const { return infoTab.get(); }
    [[nodiscard]] WordPictures* getPictures() const { return pictures.get(); }
    [[nodiscard]] ShowingPictures* getEndPictures() const { return endPictures.get(); }
    [[nodiscard]] GeneralHint* getGeneralHint() const;
    [[nodiscard]] const std::vector<WordEntry>& getWords() const { return words; }
    [[nodiscard]] const std::vector<WordEntry>& getFoundWords() const { return foundWords; }
    [[nodiscard]] int getFoundCount() const { return foundCount; }
    [[nodiscard]] bool isLocked() const { return locked; }
    [[nodiscard]] const std::string& getPhase() const { return phase; }
    [[nodiscard]] bool isReminderArmed() const { return reminderArmed; }
    [[nodiscard]] int reminderTicksLeft() const { return reminderTicks; }
    [[nodiscard]] const std::string& pageNumberText() const { return pageLine; }
    [[nodiscard]] LetterParticles* getLetterParticles() const { return letterParticles.get(); }
    [[nodiscard]] WillParticles* getWillParticles() const { return willParticles.get(); }
    [[nodiscard]] TutorialSequence* getOwnTutorial() const { return tutorial.get(); }
    [[nodiscard]] bool isTutorialMirrored() const { return tutorialMirrored; }
    // Points the tutorial's frames and its last spot at the field's tutorial word (done when the
    // tutorial loads): the hanging tip stands on the side of the word towards the field's middle.
    void pointTutorialAtWord();

private:
    void runReminder();
    void loadTutorial(const XmlNode& element);
    [[nodiscard]] bool ownTutorialRuns() const;
    void showCursorNamed(const std::string& name);

    bool locked = false;
    std::string cursorName = kCursorName;
    std::string phase;
    std::vector<WordEntry> words;
    std::vector<WordEntry> foundWords;
    int foundCount = 0;
    std::unique_ptr<WordPictures> pictures;
    std::wstring randomChars;
    std::unique_ptr<WordSeekField> field;
    std::unique_ptr<WordSeekFieldDrawer> drawer;
    std::unique_ptr<WordSeekSelection> selection;
    Kit::Point backgroundOffset{0, 0};
    bool reminderArmed = false;
    int reminderTicks = 0;
    std::unique_ptr<TutorialSequence> tutorial;
    // "mirrored" of "InGameplayFrame": the frames then point at the word's right end.
    bool tutorialMirrored = false;
    std::unique_ptr<ShowingPictures> endPictures;
    std::unique_ptr<SelectionMaskTilingDrawer> selectionMask;
    boost::intrusive_ptr<Kit::Image> background;
    std::unique_ptr<Kit::ImageFont> pageFont;
    graphic::GraphicPtr pageText;
    std::string pageLine;
    std::unique_ptr<WillParticles> willParticles;
    std::unique_ptr<LetterParticles> letterParticles;
    Kit::Color foundHighlightColor;
    Kit::Color foundEndColor;
    Kit::Color selectionColor;
    std::unique_ptr<WordSeekInfoTab> infoTab;
};

} // namespace GameWordSeek

#include "game/board_creators.h"

namespace GameWordSeek {

// The level factory's creator for BoardSlot::WordSeek: the board on the game's application with
// the record's story file twice, given the record, then loaded ("xml_cfg_path", the slot's
// interface file, "minigame").
[[nodiscard]] std::unique_ptr<BoardInterface> createWordSeekBoard(const BoardRequest& request);

} // namespace GameWordSeek
