#pragma once

// C2SwapBoard: the swap puzzle of "C2SwapPuzzle" levels. A picture cut into tiles lies
// shuffled over the places of the picture; the player clicks one tile, then another, and the two
// trade places over a smooth move. A tile that reaches its own place turns into its finished
// picture. When every tile is home the board plays the optional closing particle run, clicks
// the scene object "Finisher" and, once the scene's flags satisfy "finished", sets the mini-game
// base's finished mark, upon which the base ends the level (continue button or at once).
//
// The playing field is a scene level held in the board's IspyLevelContainer: every tile and
// every finished picture is a layer of it. The level file is both the scene's layout and the
// board's settings ("Swap" with its "Cell"s, "FinalEffect", "Recharge", "Sounds"); its
// "_meta.xml" companion holds the scene's objects.
//
// Random numbers (the shuffle, the hint's random tile) come from the platform's 15-bit
// generator only.

#include "effects/particle_graphic.h"
#include "effects/particles_wrapper.h"
#include "game/xml_document.h"
#include "hidden_object/game_layers.h"
#include "hidden_object/minigame_board.h"

#include "base/geometry.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

class HintEffects;

namespace ispy {
class Layer;
}

// One tile of the picture.
struct SwapCell {
    static constexpr int kLoose = 0;
    static constexpr int kPlaced = 2;

    int cellState = kLoose;
    ispy::Layer* tileLayer = nullptr;
    // The finished picture of this place; hidden at load.
    ispy::Layer* placedLayer = nullptr;
    // The place the tile occupies (or is moving to), as an absolute centre.
    Vec2f current;
    // The tile's own place: the absolute centre of its graphic as laid out in the level.
    Vec2f home;
    // The sparkle of a selected tile (owned by the board's sparkle list), or null.
    ParticlesWrapper* selectSparkle = nullptr;
};

// The closing particle run: four runners along the picture's edges.
struct SwapFinalEffect {
    std::string particlesPath;
    float duration = 0.0f;
    bool present = false;
    std::vector<boost::intrusive_ptr<graphic::ParticleGraphic>> runners;
    std::vector<Vec2f> points;

    // P0→P1, P0→P3, P2→P1, P2→P3, each a linear move over [0, duration].
    void start();
    // Every runner by dt; a runner whose move has ended stops emitting (once).
    void update(float dt);
    // Every runner's move has ended and its particles have died out.
    [[nodiscard]] bool isFinished() const;
    void draw(Kit::Graphics* g) const;

private:
    std::vector<bool> mStopped;
};

class C2SwapBoard : public C2MinigameBoard, public IspyLevelContainer {
public:
    // Seconds a swap takes without "swapDuration", and a skip's glide home.
    static constexpr float kDefaultSwapDuration = 1.0f;
    static constexpr float kSkipGlideSeconds = 1.0f;
    // A tile closer than this to its home counts as home.
    static constexpr float kHomeDistance = 10.0f;
    // Shuffle exchanges, and the bound on the repair rounds (a layout where every tile can
    // leave its home may not exist: one cell, or every cell sharing one home).
    static constexpr int kShuffleExchanges = 200;
    static constexpr int kMaxRepairRounds = 100;
    // Shuffles tried for a layout that shows no seam of the picture whole (one row of three has
    // none: the best one found is kept).
    static constexpr int kMaxShuffles = 50;
    // More "Cell"s than this are refused: a level file is data.
    static constexpr std::size_t kMaxCells = 400;
    // The debug key that finishes the puzzle at once (F).
    static constexpr int kKeyFinish = 70;

    C2SwapBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    ~C2SwapBoard() override;

    using C2MinigameBoard::loadLevel;
    using IspyLevelContainer::loadLevel;

    // --- the mini-game operations -------------------------------------------------------------
    // Loads the scene from the level file and its "_meta.xml" companion.
    void readLevelSettings(const std::string& levelPath, const XmlDocument& level) override;
    void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) override;
    void updateBoard(float seconds) override;
    void useHint(const std::string& name) override;
    // The tiles glide home; the puzzle then ends through the ordinary finish, so the base's
    // finished mark is not set here.
    void skipPuzzle() override;

    // --- widget and board overrides --------------------------------------------------------------
    void MouseDown(int x, int y, int signedClickCount) override;
    bool handleHotKey(int key) override;
    void drawBoard(Kit::Graphics* g) override;
    [[nodiscard]] ispy::Level* getLevel() override { return IspyLevelContainer::getLevel(); }

    // --- state, for tests -----------------------------------------------------------------------
    [[nodiscard]] const std::vector<SwapCell>& getCells() const { return cells; }
    [[nodiscard]] const SwapCell* getSelectedCell() const { return selectedCell; }
    [[nodiscard]] int getSwapState() const { return swapState; }
    [[nodiscard]] bool isSkipped() const { return skipped; }
    [[nodiscard]] float getSwapDuration() const { return swapDuration; }
    [[nodiscard]] const std::list<ispy::Layer*>& getMovingTiles() const { return movingTiles; }
    [[nodiscard]] const std::list<ParticlesWrapperPtr>& getSparkles() const { return sparkles; }
    [[nodiscard]] const SwapFinalEffect& getFinalEffect() const { return finalEffect; }
    [[nodiscard]] HintEffects* getHintEffects() const { return hintEffects.get(); }

    // Returns true when every tile is home; places (sound, fades) every tile that newly is.
    bool checkPlacement();

protected:
    std::vector<SwapCell> cells;

private:
    // Every tile away from its home where a layout allows it, and no two tiles that meet in the
    // picture side by side or one above the other meeting so again: a shuffled picture whose
    // columns or rows only changed places (the middle part at the left, the rest following)
    // reads as a finished picture cut elsewhere.
    void shuffle();
    // One shuffle from the current layout, its tiles then moved off their homes.
    void shuffleOnce();
    // The tiles standing on their homes, and the seams of the picture shown whole.
    [[nodiscard]] std::size_t tilesHome() const;
    [[nodiscard]] std::size_t seamsShown() const;
    void advanceFinish();
    void deselect();
    void startSwap(SwapCell& selected, SwapCell& clicked);
    void placeTile(ispy::Layer* tile, const Vec2f& centre);
    void glide(ispy::Layer* tile, const Vec2f& from, const Vec2f& to, float seconds);

    XmlDocument mMeta;
    std::list<ispy::Layer*> movingTiles;
    ParticlesWrapperPtr selectParticlesTemplate;
    std::list<ParticlesWrapperPtr> sparkles;
    SwapCell* selectedCell = nullptr;
    int swapState = 0;
    // Copied from the interface; nothing in this board starts them (see the README).
    std::unique_ptr<HintEffects> hintEffects;
    SwapFinalEffect finalEffect;
    // Set by the skip: clicks are refused while the tiles glide home.
    bool skipped = false;
    float swapDuration = kDefaultSwapDuration;
    // The load found every tile home: no move will ever land, so the first playable frame
    // advances the finish.
    bool mSolvedAtLoad = false;
};
