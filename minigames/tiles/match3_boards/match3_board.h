#pragma once

// GameMatch3::Match3Board: the match-3 board with key pieces. The player swaps neighbouring
// elements with two clicks; runs of three or more fade out and score n × 100, the elements above
// fall and new ones fall in; a key piece rests in one element at a time and, set free by a match,
// flies to its place in the picture at the side. The level is won when every piece has been
// collected and has landed; the end pictures then cross-fade on clicks, then the closing dialog.
// The clock counts down while the board takes input; at 00:00 the level is lost (the board
// base's time-up: "level_failed", the failed mark; a click then leaves for the level map), the
// grid stands still, and the level's help "TimeUp", when it has one, says so: the click that
// closes that help is the one that leaves, so a lost board never waits for a second click
// while it looks playable. The hint button is the shuffle,
// which throws the grid away and refills it; help screens come after the first piece has been
// placed ("FirstPart") and after 60 s of interactive play without a shuffle ("Shuffle").
//
// Everything is read from one level file, which also serves as the board base's board and
// tutorial file. A level file that does not load gives a board without grid, drawers and clock
// (one log line): it has no pieces, so it is won at its first update and ends by the ordinary path.
//
// Random numbers: the side of a freed piece's flight and the placement column come from the
// 15-bit platform::Rand; every new element from the engine's type table (Kit::RandFloat).
//
// Threads: built on the level-loading thread; everything else on the main thread.

#include "boards/base_board.h"
#include "boards/showing_pictures.h"
#include "effects/image_graphics.h"
#include "effects/particles_wrapper.h"
#include "minigames/tiles/match3/match3_engine.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class InterfaceItems;
class InterfaceScore;
class InterfaceTimer;
class MinigamesButtons;
namespace Kit {
class Image;
}

namespace GameMatch3 {

// The board over the match-3 engine (match3_engine.h), which owns and plays the grid's parts;
// the board adds the level's pictures, the HUD, the score and sounds of a check, the prompts, the
// shuffle button and the level's end.
class Match3Board : public BaseBoard, public Match3Engine, public ShowingPicturesHandler {
public:
    static constexpr int kPointsPerElement = 100;
    // Interactive ticks without a shuffle before the "Shuffle" help (60 s).
    static constexpr int kShufflePromptTicks = 6000;
    // The help shown when the clock has run out.
    static constexpr const char* kTimeUpHelp = "TimeUp";
    // Statistic keys of getCounter.
    static constexpr int kCounterShufflesLeft = 0;
    static constexpr int kCounterTimeLeft = 4;

    // The interface file gives the score and items centres ("interface/minigames.xml"). The
    // initial fill redraws the cells of runs at most maxInitialRedraws times (the fuzz harness
    // keeps it small).
    Match3Board(BaseApp* app, const std::string& levelFile, const std::string& interfaceFile,
                int maxInitialRedraws = kMaxInitialRedraws);
    ~Match3Board() override;
    Match3Board(const Match3Board&) = delete;
    Match3Board& operator=(const Match3Board&) = delete;

    // --- widget and board-base overrides ---------------------------------------------------------
    void Update() override;
    void MouseMove(int x, int y) override;
    using BaseBoard::MouseDown;
    // Left button only (click count ≥ 1 and not 3): the end pictures once started, else the
    // grid unless a swap runs.
    void MouseDown(int x, int y, int signedClickCount) override;
    // startEndPictures.
    void finishLevel() override;
    void drawBoard(Kit::Graphics* g) override;
    void drawBoardOverlay(Kit::Graphics* g) override;
    // Every score animation to its end, then the end pictures (the base's hook is empty and
    // nothing else would start them).
    void onFinishEffectDone() override;
    [[nodiscard]] std::string getMinigameKind() const override { return "Match3"; }
    // 0: the shuffle button's uses left; 4: the whole seconds left × 10; every other key 0.
    [[nodiscard]] int getCounter(int key) const override;
    // The shuffle button: onShuffleRequested.
    [[nodiscard]] bool onHintButtonPressed() override { return onShuffleRequested(); }

    // --- the board's own ---------------------------------------------------------------------------
    // Every key piece collected and at rest (true for a level without pieces).
    [[nodiscard]] virtual bool isGoalReached() const { return allPiecesHome(); }
    // The engine's click on the element under the point, unless the level is won.
    void onGridClick(int x, int y);
    // Refused while anything fades or falls, once the completion has started, on a failed
    // board or without a grid; else the button is busy until the shuffle-out ends.
    bool onShuffleRequested();
    void startEndPictures();
    void updatePrompts();
    // Moves the "FirstPart" help's spot and arrow onto the gem that holds the resting piece.
    void aimFirstPartHelp();
    // The clock has reached 00:00 (once): the clock's time-up handler, then the "TimeUp" help.
    void onClockRanOut();
    // The base's (the clock resumes); on a lost board the help was the time-up text, and the
    // click that closed it leaves for the level map, once.
    void onHelpFinished() override;

    // --- engine handlers ---------------------------------------------------------------------------
    // The engine's refill, unless the level is won (the grid stands still).
    void onAllRemoved() override;
    void onPicturesFinished() override;
    void onShuffleDone() override;

    // --- state, for the subclass and the tests ----------------------------------------------------
    [[nodiscard]] bool isLoaded() const { return grid != nullptr; }
    // The interface file the board was built with.
    [[nodiscard]] const std::string& interfaceFile() const { return mInterfaceFile; }
    [[nodiscard]] Match3Grid* getGrid() const { return grid.get(); }
    [[nodiscard]] Match3GridDrawer* getGridDrawer() const { return gridDrawer.get(); }
    [[nodiscard]] Match3Selection* getSelection() const { return selection.get(); }
    [[nodiscard]] GridSwapper* getSwapper() const { return swapper.get(); }
    [[nodiscard]] Match3Remover* getRemover() const { return remover.get(); }
    [[nodiscard]] Match3FallingElements* getFalling() const { return falling.get(); }
    [[nodiscard]] Match3ShuffleRemover* getShuffle() const { return shuffleRemover.get(); }
    [[nodiscard]] KeyPieces* getKeyPieces() const { return keyPieces.get(); }
    [[nodiscard]] const std::vector<KeyPiece*>& getCollected() const { return collected; }
    [[nodiscard]] InterfaceTimer* getClock() const { return clock.get(); }
    [[nodiscard]] InterfaceScore* getScore() const { return score.get(); }
    [[nodiscard]] InterfaceItems* getItems() const { return items.get(); }
    [[nodiscard]] MinigamesButtons* getButtons() const { return buttons.get(); }
    [[nodiscard]] ShowingPictures* getEndPictures() const { return endPictures.get(); }
    [[nodiscard]] const Match3ElementTypes& getTypes() const { return types; }
    [[nodiscard]] bool isKeyPiecePlaced() const { return keyPiecePlaced; }
    [[nodiscard]] bool isFirstPartPending() const { return firstPartPending; }
    [[nodiscard]] bool isShufflePromptPending() const { return shufflePromptPending; }
    [[nodiscard]] int shufflePromptTicksLeft() const { return shufflePromptTicks; }
    [[nodiscard]] float startTimeLeft() const { return timeLeftAtStart; }
    // An end picture is on screen (the sequence has started).
    [[nodiscard]] bool endPicturesShown() const { return endPictures && endPictures->currentIndex() >= 0; }

protected:
    // A check's score (n × 100 at the mean of the matched cells) and sound ("match_key" when a
    // piece was freed, else "match3" for three, "match4" for more).
    void onMatchesChecked(const Match3Matches& matches) override;
    // The last piece pauses the level's clock; every piece restarts the help reminder.
    void onKeyPieceCollected(KeyPiece* piece) override;
    void playSound(const std::string& id) override;

    boost::intrusive_ptr<Kit::Image> background;
    boost::intrusive_ptr<Kit::Image> interfacePicture;
    Match3ElementTypes types;
    std::unique_ptr<InterfaceTimer> clock;
    std::unique_ptr<InterfaceItems> items;
    std::unique_ptr<InterfaceScore> score;
    std::unique_ptr<MinigamesButtons> buttons;
    boost::intrusive_ptr<graphic::ImageGraphic> trafaret;
    std::unique_ptr<ShowingPictures> endPictures;
    ParticlesWrapperPtr backgroundParticles;
    boost::intrusive_ptr<graphic::ImageGraphic> specialPicture;
    bool firstPartPending = true;
    bool leftAfterTimeUp = false;
    bool shufflePromptPending = true;
    int shufflePromptTicks = kShufflePromptTicks;
    float timeLeftAtStart = 0;
    std::string mInterfaceFile;
};

} // namespace GameMatch3
