#pragma once

// Maze: the model and the drawing of the maze mini-game. A labyrinth of 220-pixel square cells
// is seen through a screen-sized window that keeps the party in the middle of the screen; a
// click sends the party along the corridors (a bounded depth-first search, merged into straight
// eased moves), the view scrolls with it, and the board reads the party standing in the exit
// cell as the puzzle solved. An optional minimap uncovers every visited cell with a soft edge.
//
// Walls are one number per cell, the sum of its own side bits: 1 east, 2 west, 4 south,
// 8 north. A wall between two cells may be written on one side only; the party's movement
// looks only at the bits of the cell it leaves.
//
// Made by its board, loaded once on the loading thread (the footsteps start there at volume 0,
// the minimap is drawn there through the software drawing), then updated and drawn on the main
// thread. The owner deletes it as a Maze: it has no base class and is final, so its destructor
// need not be virtual.

#include "effects/particles_wrapper.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class XmlDocument;
class XmlNode;
namespace Kit {
class Graphics;
class MemoryImage;
} // namespace Kit
namespace graphic {
class Graphic;
class AnimatedImageGraphic;
} // namespace graphic

namespace GameMaze {

// One line in the game's log: what the maze leaves out of data it cannot play.
void logMazeProblem(const std::string& text);

// Lets the maze's owner paint over the maze, below the party (the board's hint path).
class ExternalDrawer {
public:
    virtual ~ExternalDrawer() = default;
    virtual void draw(Kit::Graphics* g) = 0;
};

class Maze final {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;
    using GraphicPtr = boost::intrusive_ptr<graphic::Graphic>;
    using AnimationPtr = boost::intrusive_ptr<graphic::AnimatedImageGraphic>;

    static constexpr int kCellSize = 220;
    // Width and height are level data: refused below 1 and above this, before any cell exists.
    static constexpr int kMaxSide = 128;
    // A cell is far from the party beyond 1.1 cells from its centre.
    static constexpr float kFarDistance = 242.0f;
    // The click's search window around the party's cell.
    static constexpr int kClickColumnBound = 3;
    static constexpr int kClickRowBound = 2;
    static constexpr float kFootstepsFade = 0.3f;
    static constexpr float kDotSpacing = 20.0f;

    // Side bits of a cell's walls and the outer-corner bits of its corner mask.
    enum : int {
        kEast = 1,
        kWest = 2,
        kSouth = 4,
        kNorth = 8,
        kCornerNW = 0x10,
        kCornerNE = 0x20,
        kCornerSW = 0x40,
        kCornerSE = 0x80,
    };
    // Directions of a move, and the index of a hero's look.
    enum Direction : int { kDirNorth = 0, kDirSouth = 1, kDirWest = 2, kDirEast = 3 };

    // The tile set, in the order of its file names (kTileNames).
    enum Tile : int {
        kGroundLightN,
        kGroundLightW,
        kGroundLightS,
        kGroundLightE,
        kGroundLightCornerNW,
        kGroundLightCornerNE,
        kGroundLightCornerSW,
        kGroundLightCornerSE,
        kCornerOutNW,
        kCornerOutNE,
        kCornerOutSW,
        kCornerOutSE,
        kCornerInNW,
        kCornerInNE,
        kCornerInSW,
        kCornerInSE,
        kWallN1,
        kWallN2,
        kWallN3,
        kWallW1,
        kWallW2,
        kWallW3,
        kWallS1,
        kWallS2,
        kWallS3,
        kWallE1,
        kWallE2,
        kWallE3,
        kGroundTile,
        kGlobalShadow,
        kTileCount,
    };
    static const std::array<const char*, kTileCount> kTileNames;

    // One entry of a cell's draw list. A timed entry (timer above 0) is an animation that plays
    // again after a random pause between time and time max.
    struct CellGraphic {
        GraphicPtr graphic;
        int z = 0;
        float timer = -1.0f;
        float time = 0.0f;
        float timeMax = 0.0f;
    };

    struct Cell {
        int x = 0;
        int y = 0;
        // Sorted by z; entries of equal z in the order they were added.
        std::vector<CellGraphic> drawList;
        std::vector<ParticlesWrapperPtr> particles;
        int walls = 0;
        bool revealed = false;
    };

    // One straight move: in cells while a path is built, in maze pixels once converted.
    struct Segment {
        int startX = 0;
        int startY = 0;
        int endX = 0;
        int endY = 0;
        float elapsed = 0.0f;
        float duration = 0.0f;
    };
    using Path = std::list<Segment>;

    // One look of a hero: its animation, and where its particles sit relative to the hero.
    struct Look {
        AnimationPtr graphic;
        float x = 0.0f;
        float y = 0.0f;
    };

    class Hero {
    public:
        // The particle system when "path" is present, the looks in file order (north, south,
        // west, east), the first one current. A "Hero" without a "Look" is not made: see
        // HeroGroup.
        explicit Hero(const XmlNode& element);
        // Updates both looks; with a previous look, cross-fades by the switch progress p: p ≤ 0
        // ends the switch, below 0.5 the current look fades in, above it the previous fades out.
        void update(float seconds, float progress);
        void draw(Kit::Graphics* g);
        // Nothing when the index has no look or its look already shows.
        void selectLook(int index);

        float x = 0.0f;
        float y = 0.0f;
        std::vector<std::unique_ptr<Look>> looks;
        ParticlesWrapperPtr particles;
        Look* current = nullptr;
        Look* previous = nullptr;
    };

    class HeroGroup {
    public:
        // "angle" (degrees), "radius", "switch_time" and the "Hero" children; a "Hero" without
        // a "Look" is left out (one log line).
        explicit HeroGroup(const XmlNode& element);
        // One hero at the centre; n heroes on the circle from the angle, 2π / n apart.
        void place();
        void update(float seconds);
        void draw(Kit::Graphics* g);
        void setDirection(int direction);
        // Called every frame: a stopped walk starts looping while moving, and stops otherwise.
        void setMoving(bool moving);

        float centreX = 0.0f;
        float centreY = 0.0f;
        float radius = 0.0f;
        float angle = 0.0f;
        std::vector<std::unique_ptr<Hero>> heroes;
        bool moving = false;
        int direction = kDirNorth;
        float switchTimer = -1.0f;
        float switchTime = 0.0f;
    };

    Maze();
    ~Maze();
    Maze(const Maze&) = delete;
    Maze& operator=(const Maze&) = delete;

    // --- loading ------------------------------------------------------------------------------------
    // Reads the document's "Maze" element. A width or height outside 1..kMaxSide refuses the
    // maze (one log line): no cells, nothing moves, nothing solves it.
    void load(const XmlDocument& level);
    void setBaseFolder(const std::string& folder) { mBaseFolder = folder; }
    void setScreenSize(int width, int height) {
        mScreenWidth = width;
        mScreenHeight = height;
    }

    // --- drawing ------------------------------------------------------------------------------------
    // One frame: ground, black outside the maze, the visible cells and their particles, the
    // shadow, the move path, the drawer, the party.
    virtual void draw(Kit::Graphics* g, ExternalDrawer* drawer);
    void drawMinimap(Kit::Graphics* g);
    // The dotted path: the first segment from the party when fromParty, then the end marker.
    void drawPath(const Path& path, Kit::Graphics* g, bool fromParty);
    // Dots from the end E toward the start S (screen pixels).
    void drawDots(int endX, int endY, int startX, int startY, Kit::Graphics* g);
    // Where drawDots puts the top-left corners of its dots for a marker of w × h.
    [[nodiscard]] static std::vector<std::pair<int, int>> dotPositions(int endX, int endY, int startX,
                                                                       int startY, int w, int h);

    // --- movement -----------------------------------------------------------------------------------
    // A click at a screen point: a new path to the clicked cell within the click's window.
    void mouseDown(int x, int y);
    // One frame step of the whole maze.
    void update(float seconds);
    // Depth-first search from (column, row) to the target, never straight back, first success
    // in the order north, south, east, west; bounds of 0 are none. On success the unit steps
    // go in front of what the list held. Each call enters a cell at most once, so a loop in
    // the maze cannot keep it going.
    bool findPath(Path& path, int startColumn, int startRow, int column, int row, int targetColumn,
                  int targetRow, int cameFrom, int columnBound, int rowBound);
    // Merges, converts to pixels, times, and joins the first move to the party.
    void buildSegments(Path& path);
    // Scale 220 turns cells into cell centres; duration = the longer axis ÷ speed.
    static void segmentToPixels(int scale, Segment& segment, float speed);
    void updateCell(Cell& cell, float seconds, bool far);

    // --- minimap ------------------------------------------------------------------------------------
    void buildMinimap(const XmlNode& element);
    void revealMinimapCell(int column, int row);
    // Raises the alpha of one pixel by its distance from the square (x0, y0, size m).
    static void raiseAlpha(int x0, int m, int y0, int px, std::uint32_t* pixels, int py, int width,
                           int height);

    // --- state --------------------------------------------------------------------------------------
    [[nodiscard]] bool isLoaded() const { return !mCells.empty(); }
    [[nodiscard]] int width() const { return mWidth; }
    [[nodiscard]] int height() const { return mHeight; }
    [[nodiscard]] int screenWidth() const { return mScreenWidth; }
    [[nodiscard]] int screenHeight() const { return mScreenHeight; }
    [[nodiscard]] int partyX() const { return mPartyX; }
    [[nodiscard]] int partyY() const { return mPartyY; }
    void setParty(int x, int y) {
        mPartyX = x;
        mPartyY = y;
    }
    [[nodiscard]] int partyColumn() const { return mPartyX / kCellSize; }
    [[nodiscard]] int partyRow() const { return mPartyY / kCellSize; }
    [[nodiscard]] int exitColumn() const { return mExitColumn; }
    [[nodiscard]] int exitRow() const { return mExitRow; }
    [[nodiscard]] int startColumn() const { return mStartColumn; }
    [[nodiscard]] int startRow() const { return mStartRow; }
    [[nodiscard]] int cellSize() const { return mCellSize; }
    [[nodiscard]] float speed() const { return mSpeed; }
    [[nodiscard]] bool inGrid(int column, int row) const {
        return column >= 0 && row >= 0 && column < mWidth && row < mHeight && isLoaded();
    }
    [[nodiscard]] Cell& cell(int column, int row) {
        return mCells[static_cast<std::size_t>(row * mWidth + column)];
    }
    [[nodiscard]] const std::vector<Cell>& cells() const { return mCells; }
    // The corner mask of a loaded cell: its walls and the outer corners where a neighbour's wall
    // ends.
    [[nodiscard]] int cornerMask(int column, int row) const;
    [[nodiscard]] const Path& moveQueue() const { return mQueue; }
    [[nodiscard]] Path& moveQueue() { return mQueue; }
    [[nodiscard]] float markerPulse() const { return mPulse; }
    [[nodiscard]] const std::string& stepsSound() const { return mStepsSound; }
    [[nodiscard]] HeroGroup* party() const { return mParty.get(); }
    [[nodiscard]] Kit::Image* tileImage(int tile) const {
        return mTiles[static_cast<std::size_t>(tile)].get();
    }
    [[nodiscard]] Kit::Image* markerImage() const { return mSmallCircle.get(); }
    [[nodiscard]] const std::vector<ImagePtr>& decalImages() const { return mDecalImages; }
    [[nodiscard]] const std::vector<AnimationPtr>& animationTemplates() const { return mTemplates; }
    [[nodiscard]] Kit::MemoryImage* minimapImage() const { return mMap.get(); }
    [[nodiscard]] int minimapCellSize() const { return mMapCell; }
    [[nodiscard]] int minimapOffsetX() const { return mMapOffsetX; }
    [[nodiscard]] int minimapOffsetY() const { return mMapOffsetY; }
    [[nodiscard]] int minimapX() const { return mMapX; }
    [[nodiscard]] int minimapY() const { return mMapY; }
    [[nodiscard]] ParticlesWrapper* positionMarker() const { return mPositionMarker.get(); }
    [[nodiscard]] ParticlesWrapper* exitMarker() const { return mExitMarker.get(); }

private:
    void loadTiles();
    void addTiles(Cell& cell, int mask);
    void loadDecals(const XmlNode& cells);
    void loadParticles(const XmlNode& cells);
    static void insertByZ(Cell& cell, CellGraphic entry);
    static void rollTimer(CellGraphic& entry);
    ImagePtr tileFromSet(const std::string& name) const;
    void fadeFootstepsIn();
    void fadeFootstepsOut();
    void clear();

    std::vector<Cell> mCells;
    int mWidth = 11;
    int mHeight = 11;
    int mScreenWidth = 1024;
    int mScreenHeight = 768;
    int mPartyX = 0;
    int mExitColumn = 0;
    int mPartyY = 0;
    int mExitRow = 0;
    int mCellSize = kCellSize;
    int mStartColumn = 0;
    int mStartRow = 0;
    std::array<ImagePtr, kTileCount> mTiles;
    ImagePtr mSmallCircle;
    std::vector<ImagePtr> mDecalImages;
    std::vector<AnimationPtr> mTemplates;
    std::string mBaseFolder = "./minigames/maze/";
    std::string mStepsSound;
    Path mQueue;
    float mSpeed = 1.0f;
    float mPulse = 1.0f;
    float mPulseStep = 0.05f;
    // The minimap (none without a "Minimap" whose background loads).
    ImagePtr mMapBackground;
    std::unique_ptr<Kit::MemoryImage> mMap;
    int mMapCell = 0;
    int mMapOffsetX = 0;
    int mMapOffsetY = 0;
    int mMapWidth = 0;
    int mMapHeight = 0;
    int mMapX = 0;
    int mMapY = 0;
    ParticlesWrapperPtr mPositionMarker;
    ParticlesWrapperPtr mExitMarker;
    std::unique_ptr<HeroGroup> mParty;
};

} // namespace GameMaze
