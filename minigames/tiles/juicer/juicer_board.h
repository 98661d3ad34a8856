#pragma once

// GameMatch3Juicer::Match3: the juicer mini-game of the levels of type "Match3". A match-3 grid
// drawn inside a hidden-object scene (the level file is both the scene's layout and the board
// file); every matched element flies into the juicer as a fruit and fills a glass; the level is
// won when every glass has left. The first fill and every reshuffle plant half matches; an idle
// board without a possible move reshuffles itself; the hint wiggles the two elements of the best
// move; the skip pours every glass full at twenty times the speed.
//
// Random numbers: the move search's random mode uses the 15-bit platform::Rand, the hint's first
// spline Kit::Rand; the refill, the machine and the shuffle-out draw their own.
//
// Threads: built and loaded on the level-loading thread; everything else on the main thread.

#include "boards/hint_effects.h"
#include "effects/natural_cubic_spline.h"
#include "effects/particles_wrapper.h"
#include "game/xml_document.h"
#include "hidden_object/game_layers.h"
#include "hidden_object/minigame_board.h"
#include "minigames/tiles/juicer/juicer.h"
#include "minigames/tiles/juicer/juicer_elements_adder.h"
#include "minigames/tiles/match3/match3_engine.h"

#include <memory>
#include <string>
#include <vector>

namespace GameMatch3Juicer {

// One possible swap: the two cells, and whether the element the search moved is of type "6".
using CandidateMove = GameMatch3::CandidateMove;

// The board over the match-3 engine (match3_engine.h), which owns and plays the grid's parts; the
// juicer adds the scene, the half-match fills, the move search and the idle reshuffle, the hint,
// the swap tutorial and the machine.
class Match3 : public C2MinigameBoard,
               public IspyLevelContainer,
               public GameMatch3::Match3Engine,
               public JuicerOwner {
public:
    using MoveMode = GameMatch3::MoveMode;
    // The type whose moves the best move search puts last.
    static constexpr const char* kSpecialType = "6";

    // The layer that draws the grid inside the level's layer stack: it never takes a click.
    class Match3IspyLayer : public ispy::Layer {
    public:
        explicit Match3IspyLayer(Match3* board) : board(board) {}
        void draw(Kit::Graphics* g) override;
        bool update(float dt) override { return true; }
        [[nodiscard]] bool hitTest(int x, int y) override { return false; }
        Match3* board; // the owner
    };

    struct HintEffect {
        std::string particlesPath;
        std::vector<im::NaturalCubicSpline> splines;
        float duration = 0;
    };

    // The story file serves as the dialog and tutorial file.
    Match3(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    ~Match3() override;
    Match3(const Match3&) = delete;
    Match3& operator=(const Match3&) = delete;

    // --- mini-game base ---------------------------------------------------------------------------
    // The board's loadLevel (level, interface, kind) and the scene's (layout file, meta document).
    using C2MinigameBoard::loadLevel;
    using IspyLevelContainer::loadLevel;
    // Loads the scene (the level file and its "_meta.xml") before the interface and loadBoard.
    void readLevelSettings(const std::string& levelPath, const XmlDocument& levelDocument) override;
    void loadBoard(const XmlDocument& levelDocument, const XmlDocument& interfaceDocument) override;
    void updateBoard(float seconds) override;
    // The best move's two elements wiggle along the hint splines with particles; without a
    // move nothing happens, not even the base's bookkeeping.
    void useHint(const std::string& name) override;
    // With a juicer: every glass poured full fast; the level then ends like a won game.
    void skipPuzzle() override;
    void startGameplay() override { C2MinigameBoard::startGameplay(); }
    // "insertMatch3SwapTut" points the tutorial at the first intact planted pattern (replacing
    // the group an earlier call inserted); every other event goes to the interface's commands.
    void executeTutorialEvent(const std::string& event) override;
    [[nodiscard]] std::string getMinigameKind() const override { return "Match3"; }
    [[nodiscard]] ispy::Level* getLevel() override { return level.get(); }
    using BaseBoard::MouseDown;
    // Click counts 1 and 2 click the cell under the point; nothing while a swap runs or the
    // small-hint band takes the point.
    void MouseDown(int x, int y, int signedClickCount) override;
    // From the selected element onto a neighbour: a swap without a second click.
    void MouseDrag(int x, int y) override;
    void drawBoard(Kit::Graphics* g) override;
    // The mini-game base's layer, then the hint effects that are not idle.
    void drawOnTop(Kit::Graphics* g) override;
    // "yes" of a character dialog restarts the level, "no" finishes it.
    void yesPressed() override;
    void noPressed() override;

    // --- engine handlers ------------------------------------------------------------------------
    // The engine's refill, unless the level is won.
    void onAllRemoved() override;
    // The element's fruit flies into the machine.
    void onElementRemoved(GameMatch3::Match3Element* element) override;
    // The start table's fill with half matches drops in as one block.
    void onShuffleDone() override;

    // --- machine owner ----------------------------------------------------------------------------
    [[nodiscard]] Match3ElementTypes* refillTable() override { return &refillTypes; }
    [[nodiscard]] bool skipPressed() const override { return isSkipPressed(); }
    void showHelp(const std::string& name) override { BaseBoard::showHelp(name, true); }
    void aimHelp(const std::string& name, const Kit::Rect& target) override;
    // The board's own two-argument form stays callable beside the machine's.
    using BaseBoard::showHelp;

    // --- moves --------------------------------------------------------------------------------------
    // The grid's runLength (the engine's grid, see match3_grid.h).
    [[nodiscard]] int runLength(Kit::TPoint<int> moving, const Kit::TPoint<int> sideA[2],
                                const Kit::TPoint<int> sideB[2]) const;
    // The engine's findMove for runs of exactly minRun, moves of a "6" last; false when there is
    // none.
    [[nodiscard]] bool findMove(MoveMode mode, Kit::TPoint<int>& first, Kit::TPoint<int>& second) const;
    void startReshuffle();
    // The swap tutorial's two frames over the first intact pattern; false when none is intact.
    bool insertSwapTutorial();
    // The engine's click on the element under the point; a swap it starts is in progress.
    void clickCell(int x, int y);
    // The board layer's drawing: the hint particles, then the engine's parts, the fades unclipped.
    void drawGridLayer(Kit::Graphics* g);

    // The interface's hint effects, copied at load (empty when the interface has none); while
    // either runs it is updated and drawn, and once both are idle again the first hint button
    // recharges anew.
    HintEffects hintEffects;
    HintEffect hintEffect;
    bool swapTutorialInserted = false;
    std::vector<HALF_MATCH> halfMatches;
    // The engine's refill draws from refillTypes; the first fill and every reshuffle from startTypes.
    Match3ElementTypes refillTypes;
    Match3ElementTypes startTypes;
    std::unique_ptr<JuicerElementsAdder> startAdder;
    std::unique_ptr<Juicer> juicer;
    int guaranteedOnReshuffle = 3;
    std::vector<ParticlesWrapperPtr> hintParticles;
    bool swapInProgress = false;
    Kit::Rect clipRect;
    int minRun = 3;
    Match3IspyLayer* boardLayer = nullptr; // the level's
    XmlDocument sceneMeta;

protected:
    // "match4" for a run longer than minRun, else "match3". When nothing is found and the grid is
    // settled without a swap, the move search (random mode) and, without a move, the reshuffle.
    void onMatchesChecked(const GameMatch3::Match3Matches& matches) override;
    void playSound(const std::string& id) override;
};

} // namespace GameMatch3Juicer
