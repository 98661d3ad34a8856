#pragma once

// mahjong::MahjongLayer: the mahjong game as a special layer of a hidden-object scene (class
// keys "mahjong" and "mahjong_turn"). The layer holds one or more fields, each a stack of depth
// layers of tiles on a half-tile grid; the player clicks two free tiles of one kind to remove
// them. A field is won when it is empty and lost when no free pair of one kind is left (then it
// is dealt again, skipped or ends the game, as "fail_action" says). When every field is done the
// layer reports itself finished (and failed or not), which the level's mini-game object turns
// into its "OnComplete" or "OnFail" actions. The tile pictures are the images of other layers of
// the same scene. mahjong::MahjongLayerTurn is the turn variant: the computer answers every pair
// of the player's with one of its own.
//
// The layout is data: grid sizes, counts of fields, depth layers and kinds are bounded, and tiles
// outside the grid, with a kind past the kinds, or over a cell already taken are dropped when the
// field is read (one log line per field). Random numbers come from the platform's 15-bit
// generator only.

#include "effects/image_graphics.h"
#include "effects/particles_wrapper.h"
#include "scene/spec_layer.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace mahjong {

// The pictures of one tile kind, each taken from a scene layer; any may be none.
struct MahjongTileKind {
    using ImagePtr = ispy::Layer::ImagePtr;
    ImagePtr face;
    ImagePtr lockedFace;
    ImagePtr selectedFace;
    ImagePtr depthEdge;
    ImagePtr lockedDepthEdge;
    ImagePtr selectedDepthEdge;
    ImagePtr shadow;
};

struct MahjongDepthLayer;

struct MahjongTile {
    static constexpr int kBlocked = 1;
    static constexpr int kSelected = 2;
    static constexpr int kHidden = 4;
    // `kind` of a tile dealt at random, and of one not yet assigned during a deal.
    static constexpr int kRandom = -10;
    static constexpr int kUnassigned = -1;

    const MahjongTileKind* kindRef = nullptr;
    int kind = kRandom;
    int tileFlags = 0;
    // The top-left grid cell (row × columns + column); the tile fills it and the cells to its
    // right, below and below-right.
    int cell = 0;
    MahjongDepthLayer* depthLayer = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] bool isFree() const { return (tileFlags & kBlocked) == 0; }
};

struct MahjongDepthLayer {
    int columns = 0;
    int cellCount = 0;
    int assignedCount = 0;
    std::vector<std::unique_ptr<MahjongTile>> tiles;
    std::vector<MahjongTile*> grid;

    [[nodiscard]] MahjongTile* at(int index) const {
        return index >= 0 && index < cellCount ? grid[static_cast<std::size_t>(index)] : nullptr;
    }
    // The tile's four cells point at it (or at nothing).
    void fill(MahjongTile* tile, MahjongTile* value);
};

struct MahjongField {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    // Bottom first.
    std::vector<std::unique_ptr<MahjongDepthLayer>> depthLayers;

    [[nodiscard]] int tileCount() const;
};

class MahjongLayer : public ispy::SpecLayer {
public:
    // Bounds on the layout, which is data.
    static constexpr int kMaxGrid = 64;
    static constexpr std::size_t kMaxFields = 16;
    static constexpr std::size_t kMaxDepthLayers = 16;
    static constexpr std::size_t kMaxKinds = 64;
    // Deal attempts after the first.
    static constexpr int kDealRetries = 1000;
    // Where removed tiles fly and dealt tiles come from, relative to their place.
    static constexpr float kFlyOffset = 700.0f;
    // The hint record's kind of a mahjong answer.
    static constexpr int kHintKind = 20;

    enum State {
        kPlaying = 0,
        kWon = 1,
        kWonFading = 2,
        kLost = 3,
        kLostFading = 4,
        kDealPending = 5,
        kDealing = 6,
        kDone = 7
    };
    enum FailAction { kRestart = 0, kNext = 1, kFinish = 2 };

    // The flying copy of one tile: the deal's fly-in, a removed tile's fly-out, the scatter.
    class ItemAnim : public graphic::SharedImageGraphic {
    public:
        ItemAnim(ImagePtr image, MahjongTile* tile);
        ~ItemAnim() override;
        // The effectors, the trail; true while the animation runs. Once every effector has
        // finished the trail stops emitting and keeps the animation alive until its last
        // particle dies; then the tile's hidden bit is cleared.
        bool updateAnim(float dt);
        // The image with the graphic's own transform and colour, then the trail.
        void draw(Kit::Graphics* g) override;

        MahjongTile* animTile = nullptr;
        ParticlesWrapperPtr trail;

    private:
        bool mTrailStopped = false;
    };
    using ItemAnimPtr = boost::intrusive_ptr<ItemAnim>;

    MahjongLayer();
    ~MahjongLayer() override;

    // --- the layer family's hooks -------------------------------------------------------------
    bool loadInLevel(ispy::Level* level, const XmlNode* node, const Vec2f& offset) override;
    bool update(float dt) override;
    void draw(Kit::Graphics* g) override;
    // Inside the current field's rectangle (through the parent transform); nothing once every
    // field is done.
    [[nodiscard]] bool hitTest(int x, int y) override;
    [[nodiscard]] bool wantsMouse() override { return true; }
    // The click rule; the click is always taken.
    bool mouseDown(int x, int y, int clicks) override;
    bool mouseUp(int x, int y, int clicks) override;
    // After a press or release that reached the layer: a held inventory item is put back. The
    // interface also calls this as its cursor hook, where nothing happens; never sets a cursor.
    bool afterMouseButton() override;
    [[nodiscard]] bool isFinished() override;
    [[nodiscard]] bool isFailed() override { return failed; }
    // A pair starting from the selected tile: kind 20, the first tile's centre (only without a
    // selection) and the second's. The hidden-object board's hint shows them.
    bool getHint(ispy::HintRequest& request) override;

    // --- the game's operations ------------------------------------------------------------------
    virtual void onPairRemoved() {}
    virtual void runFailAction();
    void deal(const MahjongField& field);
    [[nodiscard]] bool assignRandomKinds();
    [[nodiscard]] MahjongTile* pickDealTile();
    void updateFreeFlags();
    // A free pair of one kind; `first` given or drawn from the top depth layer. None on an
    // empty field.
    bool findPair(MahjongTile*& first, MahjongTile*& second, bool searchAll);
    void startRemoveAnim(MahjongTile* tile, const ParticlesWrapper* particles);
    void nextField();

    // --- state, for tests ---------------------------------------------------------------------------
    [[nodiscard]] const std::vector<MahjongTileKind>& getKinds() const { return kinds; }
    [[nodiscard]] const std::vector<std::unique_ptr<MahjongField>>& getFields() const { return fields; }
    [[nodiscard]] const MahjongField& getCurrentField() const { return currentField; }
    [[nodiscard]] MahjongTile* getSelectedTile() const { return selectedTile; }
    [[nodiscard]] const std::list<ItemAnimPtr>& getTileAnims() const { return tileAnims; }
    [[nodiscard]] std::size_t getFieldCursor() const { return fieldCursor; }
    [[nodiscard]] int getState() const { return mahjongState; }
    [[nodiscard]] int getFailAction() const { return failAction; }
    [[nodiscard]] bool isBusy() const { return busy; }
    [[nodiscard]] float getCheckTimer() const { return checkTimer; }
    [[nodiscard]] int getTileWidth() const { return tileWidth; }

protected:
    // The pair removed as a click match removes it (the sound is the caller's).
    void removePair(MahjongTile* first, MahjongTile* second);
    void clearSelection();
    void startScatter();

    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<MahjongTileKind> kinds;
    std::vector<std::unique_ptr<MahjongField>> fields;
    MahjongField currentField;
    MahjongDepthLayer* selectedDepth = nullptr;
    MahjongTile* selectedTile = nullptr;
    std::list<ItemAnimPtr> tileAnims;
    std::size_t fieldCursor = 0;
    float checkTimer = 0.0f;
    bool busy = false;
    ParticlesWrapperPtr flyParticles;
    ParticlesWrapperPtr finishParticles;
    ParticlesWrapperPtr failParticles;
    ParticlesWrapperPtr selectParticles;
    int mahjongState = kDealPending;
    int failAction = kRestart;
    bool failed = false;
    ispy::Level* level = nullptr;

private:
    void readField(const XmlNode& node, int dx, int dy);
    void drawTiles(Kit::Graphics* g);
    [[nodiscard]] std::vector<int> pairList(int tileCount);
    void finishRandomKinds(const std::vector<int>& pairs, std::size_t next);

    // The pair list of the last assignRandomKinds, and how far it was used.
    std::vector<int> mPairs;
    std::size_t mPairsUsed = 0;
    // The first tile of the pair being dealt: its partner is never picked on top of it, since a
    // tile lying on its own twin can never be taken away with it.
    const MahjongTile* mPairFirst = nullptr;
    // A press or release reached the layer since the last afterMouseButton.
    bool mButtonSeen = false;
};

class MahjongLayerTurn : public MahjongLayer {
public:
    bool update(float dt) override;
    bool mouseDown(int x, int y, int clicks) override;
    void onPairRemoved() override { computerTurn = computerTurn == 0 ? 1 : 0; }

    [[nodiscard]] int getComputerTurn() const { return computerTurn; }

private:
    int computerTurn = 0;
};

// "mahjong" and "mahjong_turn" in the class registry.
void registerMahjongLayers();

} // namespace mahjong
