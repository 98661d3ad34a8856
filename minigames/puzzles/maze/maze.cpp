/*
 * Builds a maze from level data, draws it around the party and steps the animations of single
 * cells. Loading turns rows of hex digits into wall bits per cell, derives a corner mask from each
 * cell and its neighbours, and fills a z-sorted draw list with tiles first and decals after them.
 * Drawing subtracts the view's corner, worked out from the party's position, from maze pixels to
 * get screen pixels, and paints in layers from ground to party. The cell vector ties the steps
 * together: an empty one means no maze is loaded. Base folder and screen size are read during
 * loading, so they must be set before it.
 */
#include "minigames/puzzles/maze/maze.h"

#include "boards/board_app.h"
#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "effects/particle_system.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GameMaze {

// The order must match the Tile enum, whose values index this table. The three variants of each
// wall must also stay side by side, because addTiles picks one by adding 0, 1 or 2 to the first.
const std::array<const char*, Maze::kTileCount> Maze::kTileNames = {
    "ground_light_n",
    "ground_light_w",
    "ground_light_s",
    "ground_light_e",
    "ground_light_corner_nw",
    "ground_light_corner_ne",
    "ground_light_corner_sw",
    "ground_light_corner_se",
    "corner_out_nw",
    "corner_out_ne",
    "corner_out_sw",
    "corner_out_se",
    "corner_in_nw",
    "corner_in_ne",
    "corner_in_sw",
    "corner_in_se",
    "wall_gorizont_n_01",
    "wall_gorizont_n_02",
    "wall_gorizont_n_03",
    "wall_vert_w_01",
    "wall_vert_w_02",
    "wall_vert_w_03",
    "wall_gorizont_s_01",
    "wall_gorizont_s_02",
    "wall_gorizont_s_03",
    "wall_vert_e_01",
    "wall_vert_e_02",
    "wall_vert_e_03",
    "ground_tile",
    "global_shadow",
};

namespace {

// Radians per degree: the level data gives a decal's rotation in degrees, and loadDecals
// multiplies by this.
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// One character holds the four side bits of a cell: 'a' is 10, that is 8 + 2, walls to the north
// and west. A character that is no hex digit reads as 0, an open cell, and still takes up its
// place in the row.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Moves a particle system and its live particles together: particles that live in screen
// coordinates shift with it, those relative to their emitter follow it anyway.
void moveWithParticles(ParticlesWrapper& wrapper, float x, float y) {
    ParticleSystem* system = wrapper.getSystem();
    if (system == nullptr) return;
    // The shift has to be measured before setPosition replaces the old position.
    const float dx = x - system->getX();
    const float dy = y - system->getY();
    wrapper.setPosition(x, y);
    if (dx == 0.0f && dy == 0.0f) return;
    for (const std::unique_ptr<ParticleEmitter>& emitter : system->emitters()) {
        // Type 0 is the kind that follows its emitter; adding the shift here too would move its
        // particles twice.
        if (emitter->mPosType == 0) continue;
        for (int i = 0; i < emitter->liveCount(); ++i) {
            Particle& particle = emitter->particleFromFront(i);
            particle.x += dx;
            particle.y += dy;
        }
    }
}

} // namespace

void logMazeProblem(const std::string& text) {
    boards::writeAppLog("Maze: " + text);
}

Maze::Maze() = default;

Maze::~Maze() {
    clear();
}

// Sizes, party position and exit cell keep their old values. isLoaded() and inGrid() go by mCells,
// so emptying it is what marks the maze as not loaded.
void Maze::clear() {
    mCells.clear();
    for (ImagePtr& tile : mTiles)
        tile.reset();
    mSmallCircle.reset();
    mDecalImages.clear();
    mTemplates.clear();
    mParty.reset();
    mMap.reset();
    mMapBackground.reset();
    mPositionMarker.reset();
    mExitMarker.reset();
    mQueue.clear();
}

// --- loading ---------------------------------------------------------------------------------------

void Maze::load(const XmlDocument& level) {
    // The old level goes first, so a maze refused further down leaves no cells, tiles or party
    // behind.
    clear();
    const XmlNode maze = level.child("Maze");

    // The footsteps always run; only their volume changes (the sound system locks itself, so
    // starting them on the loading thread is safe).
    const XmlNode steps = maze.child("StepsSound");
    mStepsSound = steps.getString("name");
    // This comes before the size check, so the footsteps run even for a maze that is then refused.
    // Looping and volume 0 are set before play, so nothing is heard at the start.
    if (!mStepsSound.empty()) {
        if (BaseApp* app = boards::gameApp(); app != nullptr && app->sfxSystem) {
            AbstractSoundSystem& sounds = *app->sfxSystem;
            sounds.loadSound(steps.getString("path"), mStepsSound, "");
            sounds.setLooping(mStepsSound, true);
            sounds.setVolume(mStepsSound, 0.0f);
            sounds.play(mStepsSound);
        }
    }

    mWidth = maze.getInt("width");
    mHeight = maze.getInt("height");
    // The check stands before the cell count is multiplied out and anything is allocated, which
    // bounds a level to 128 x 128 = 16384 cells. A refused size stays in mWidth and mHeight, so
    // callers must ask isLoaded() or inGrid() before they touch a cell.
    if (mWidth < 1 || mHeight < 1 || mWidth > kMaxSide || mHeight > kMaxSide) {
        logMazeProblem("a \"Maze\" of " + std::to_string(mWidth) + " x " + std::to_string(mHeight) +
                       " cells is refused (each side 1 to " + std::to_string(kMaxSide) + ")");
        return;
    }

    const XmlNode gates = maze.child("Gates");
    int startColumn = gates.getInt("start_x");
    int startRow = gates.getInt("start_y");
    mExitColumn = gates.getInt("exit_x");
    mExitRow = gates.getInt("exit_y");
    if (startColumn < 0 || startRow < 0 || startColumn >= mWidth || startRow >= mHeight) {
        // Walls and the minimap are read at the party's cell: keep it on the grid.
        logMazeProblem("the start cell (" + std::to_string(startColumn) + ", " + std::to_string(startRow) +
                       ") lies outside the maze and is moved to the nearest cell");
        startColumn = std::clamp(startColumn, 0, mWidth - 1);
        startRow = std::clamp(startRow, 0, mHeight - 1);
    }
    // Unlike the start, the exit is not moved onto the grid: no cell is looked up by it here, and
    // moving it would make some other cell solve the puzzle.
    if (mExitColumn < 0 || mExitRow < 0 || mExitColumn >= mWidth || mExitRow >= mHeight)
        logMazeProblem("the exit cell lies outside the maze: it can never be reached");
    mStartColumn = startColumn;
    mStartRow = startRow;
    // The party stands at the centre of its cell: column 3 gives 220 * 3 + 110 = 770, and
    // partyColumn() gets back 770 / 220 = 3.
    mPartyX = kCellSize * startColumn + kCellSize / 2;
    mPartyY = kCellSize * startRow + kCellSize / 2;

    // Rows run on into each other: a long row spills into the next, a short one is filled with
    // open cells; cells the rows never give are open too.
    const std::size_t count = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
    std::vector<int> walls;
    walls.reserve(count);
    const XmlNode cellsNode = maze.child("Cells");
    // With a width of 4, the row "a8" gives 10, 8, 0, 0. A row of six characters gives six values
    // and no filling, so every later row starts two cells further on.
    for (XmlNode row = cellsNode.child("Row"); row.isValid() && walls.size() < count; row.next()) {
        const std::string text = row.getString("walls");
        for (const char c : text)
            walls.push_back(hexDigit(c));
        for (std::size_t i = text.size(); i < static_cast<std::size_t>(mWidth); ++i)
            walls.push_back(0);
    }
    // Also cuts off what a long last row added beyond the grid, so that walls and mCells match
    // index by index.
    walls.resize(count, 0);

    const float speed = maze.getFloat("speed");
    // The finite test is needed besides the comparison, because NaN is not below 0.1 and would
    // pass. The speed later divides a move's length to give its duration, so it must not be near
    // zero.
    mSpeed = speed < 0.1f || !std::isfinite(speed) ? 1.0f : speed;

    // Tiles must be loaded before addTiles runs, since each graphic takes its picture from mTiles
    // when it is made.
    loadTiles();
    mCells.resize(count);
    // All walls are set before the next loop starts, because cornerMask also reads the neighbours
    // to the east and south, which that loop has not reached yet.
    for (std::size_t i = 0; i < count; ++i)
        mCells[i].walls = walls[i];
    for (int r = 0; r < mHeight; ++r) {
        for (int c = 0; c < mWidth; ++c) {
            Cell& current = cell(c, r);
            current.x = c * kCellSize;
            current.y = r * kCellSize;
            addTiles(current, cornerMask(c, r));
        }
    }

    // Pictures and animations are read before the decals that name them by index. Each child adds
    // one entry whatever its loading gave, so an index stays the child's position in the file.
    const XmlNode images = maze.child("Images");
    for (XmlNode decal = images.child("Decal"); decal.isValid(); decal.next())
        mDecalImages.push_back(loadImage(decal.getString("path")));
    for (XmlNode animation = images.child("Animation"); animation.isValid(); animation.next()) {
        AnimationPtr graphic(new graphic::AnimatedImageGraphic());
        graphic->load(animation);
        mTemplates.push_back(graphic);
    }
    loadDecals(cellsNode);
    loadParticles(cellsNode);

    mParty = std::make_unique<HeroGroup>(maze.child("Heroes"));
    mSmallCircle = tileFromSet("small_circle");
    // The party stays at the middle of the screen while the maze scrolls under it. The centre must
    // be set before place(), which arranges the heroes around it.
    mParty->centreX = static_cast<float>(mScreenWidth / 2);
    mParty->centreY = static_cast<float>(mScreenHeight / 2);
    mParty->place();

    if (const XmlNode minimap = maze.child("Minimap"); minimap.isValid()) buildMinimap(minimap);
}

// Folder and name are joined as they are, so the folder has to end with its separator.
Maze::ImagePtr Maze::tileFromSet(const std::string& name) const {
    return loadImage(mBaseFolder + name);
}

void Maze::loadTiles() {
    for (int i = 0; i < kTileCount; ++i)
        mTiles[static_cast<std::size_t>(i)] = tileFromSet(kTileNames[static_cast<std::size_t>(i)]);
}

// Adds outer-corner bits to the cell's own wall bits. A corner counts only when the cell has no
// wall on either side meeting there and a neighbour's wall ends at that point: an open cell whose
// western neighbour has a north wall (8) gets kCornerNW, mask 0x10. Wall values stay within 0 to
// 15, so they never run into the corner bits. The four flags keep the lookups on the grid; the
// cell itself must already be on it.
int Maze::cornerMask(int column, int row) const {
    auto wallsAt = [&](int c, int r) { return mCells[static_cast<std::size_t>(r * mWidth + c)].walls; };
    const int w = wallsAt(column, row);
    int mask = w;
    const bool west = column > 0;
    const bool east = column < mWidth - 1;
    const bool north = row > 0;
    const bool south = row < mHeight - 1;
    if ((w & (kWest | kNorth)) == 0 && ((west && (wallsAt(column - 1, row) & kNorth) != 0) ||
                                        (north && (wallsAt(column, row - 1) & kWest) != 0)))
        mask |= kCornerNW;
    if ((w & (kEast | kNorth)) == 0 && ((east && (wallsAt(column + 1, row) & kNorth) != 0) ||
                                        (north && (wallsAt(column, row - 1) & kEast) != 0)))
        mask |= kCornerNE;
    if ((w & (kWest | kSouth)) == 0 && ((west && (wallsAt(column - 1, row) & kSouth) != 0) ||
                                        (south && (wallsAt(column, row + 1) & kWest) != 0)))
        mask |= kCornerSW;
    if ((w & (kEast | kSouth)) == 0 && ((east && (wallsAt(column + 1, row) & kSouth) != 0) ||
                                        (south && (wallsAt(column, row + 1) & kEast) != 0)))
        mask |= kCornerSE;
    return mask;
}

// Inserts before the first entry with a greater z. Adding 200 to 100, 200, 300 puts it after the
// existing 200, and since draw goes through the list from the front, the newcomer is painted over
// its equal.
void Maze::insertByZ(Cell& cell, CellGraphic entry) {
    const auto at = std::find_if(cell.drawList.begin(), cell.drawList.end(),
                                 [&](const CellGraphic& other) { return other.z > entry.z; });
    cell.drawList.insert(at, std::move(entry));
}

// Layers are ground light at 100, walls at 200 and corners at 300, so corner pieces cover the wall
// ends. Mask 10 (north and west) gives five entries: two lights, two walls and the inner
// north-west corner. Decals may use z values in between, such as 150 to lie over the light but
// under the walls.
void Maze::addTiles(Cell& cell, int mask) {
    auto add = [&](int tile, int z) {
        CellGraphic entry;
        entry.graphic = GraphicPtr(new graphic::ImageGraphic(mTiles[static_cast<std::size_t>(tile)]));
        entry.z = z;
        insertByZ(cell, std::move(entry));
    };
    // The wall variant (01 to 03) is drawn anew for every wall.
    auto variant = [] { return platform::Rand() % 3; };
    if (mask & kNorth) add(kGroundLightN, 100);
    if (mask & kWest) add(kGroundLightW, 100);
    if (mask & kSouth) add(kGroundLightS, 100);
    if (mask & kEast) add(kGroundLightE, 100);
    if (mask & kCornerNW) add(kGroundLightCornerNW, 100);
    if (mask & kCornerNE) add(kGroundLightCornerNE, 100);
    if (mask & kCornerSW) add(kGroundLightCornerSW, 100);
    if (mask & kCornerSE) add(kGroundLightCornerSE, 100);
    if (mask & kNorth) add(kWallN1 + variant(), 200);
    if (mask & kWest) add(kWallW1 + variant(), 200);
    if (mask & kSouth) add(kWallS1 + variant(), 200);
    if (mask & kEast) add(kWallE1 + variant(), 200);
    if (mask & kCornerNW) add(kCornerOutNW, 300);
    if (mask & kCornerNE) add(kCornerOutNE, 300);
    if (mask & kCornerSW) add(kCornerOutSW, 300);
    if (mask & kCornerSE) add(kCornerOutSE, 300);
    // An inner corner needs both of its walls, hence the comparison with the full pair and not a
    // plain test for non-zero.
    if ((mask & (kNorth | kWest)) == (kNorth | kWest)) add(kCornerInNW, 300);
    if ((mask & (kNorth | kEast)) == (kNorth | kEast)) add(kCornerInNE, 300);
    if ((mask & (kSouth | kWest)) == (kSouth | kWest)) add(kCornerInSW, 300);
    if ((mask & (kSouth | kEast)) == (kSouth | kEast)) add(kCornerInSE, 300);
}

// The random factor runs from 0 to 0.9999, so the pause starts at time and stays just short of
// timeMax. With 2 and 6, a draw of 5000 gives 2 + 0.5 * 4 = 4 seconds. Equal bounds give a fixed
// pause.
void Maze::rollTimer(CellGraphic& entry) {
    entry.timer =
        entry.time + static_cast<float>(platform::Rand() % 10000) * (entry.timeMax - entry.time) * 0.0001f;
}

// Problems are collected in flags and logged after the loop, so a level with many bad decals
// writes at most one line of each kind.
void Maze::loadDecals(const XmlNode& cells) {
    bool outside = false;
    bool neither = false;
    bool badIndex = false;
    for (XmlNode decal = cells.child("Decal"); decal.isValid(); decal.next()) {
        const int c = decal.getInt("x");
        const int r = decal.getInt("y");
        if (!inGrid(c, r)) {
            outside = true;
            continue;
        }
        CellGraphic entry;
        entry.z = decal.getInt("z");
        // When a decal has both attributes, "id" wins and "anim" is not read.
        if (decal.hasAttribute("id")) {
            const int id = decal.getInt("id");
            if (id < 0 || id >= static_cast<int>(mDecalImages.size())) {
                badIndex = true;
                continue;
            }
            entry.graphic = GraphicPtr(new graphic::ImageGraphic(mDecalImages[static_cast<std::size_t>(id)]));
        } else if (decal.hasAttribute("anim")) {
            const int anim = decal.getInt("anim");
            if (anim < 0 || anim >= static_cast<int>(mTemplates.size())) {
                badIndex = true;
                continue;
            }
            // Each decal gets its own copy of the template, so its loop setting and playback can
            // differ from those of other decals using the same animation.
            AnimationPtr copy(new graphic::AnimatedImageGraphic(*mTemplates[static_cast<std::size_t>(anim)]));
            copy->rewind();
            // Looping is turned off because updateCell counts the pause only while the animation
            // is stopped. Without "time" the timer keeps its -1 and updateCell leaves the entry
            // alone; a rolled pause of 0 does the same.
            if (decal.hasAttribute("time")) {
                entry.time = decal.getFloat("time");
                entry.timeMax = entry.time;
                copy->setLoop(false);
                copy->rewind();
                if (decal.hasAttribute("time_max")) entry.timeMax = decal.getFloat("time_max");
                rollTimer(entry);
            }
            entry.graphic = copy;
        } else {
            neither = true;
            continue;
        }
        graphic::Graphic& g = *entry.graphic;
        if (decal.hasAttribute("dx") || decal.hasAttribute("dy"))
            g.setOffset(decal.getFloat("dx"), decal.getFloat("dy"));
        if (decal.hasAttribute("scale")) g.setScale(decal.getFloat("scale"));
        if (decal.hasAttribute("rotate")) g.setRotation(decal.getFloat("rotate") * kDegrees);
        if (decal.hasAttribute("color")) g.setColor(ParseColor(decal.getString("color")));
        // Tiles are already in the list, so a decal with the same z as a tile lies over it.
        insertByZ(cell(c, r), std::move(entry));
    }
    if (outside) logMazeProblem("a \"Decal\" whose cell lies outside the maze is left out");
    if (neither) logMazeProblem("a \"Decal\" with neither \"id\" nor \"anim\" is left out");
    if (badIndex) logMazeProblem("a \"Decal\" whose \"id\" or \"anim\" lies outside its table is left out");
}

void Maze::loadParticles(const XmlNode& cells) {
    bool outside = false;
    for (XmlNode node = cells.child("Particles"); node.isValid(); node.next()) {
        const int c = node.getInt("x");
        const int r = node.getInt("y");
        if (!inGrid(c, r)) {
            outside = true;
            continue;
        }
        ParticlesWrapperPtr particles(new ParticlesWrapper(node.getString("path")));
        particles->setPosition(node.getFloat("cx"), node.getFloat("cy"));
        particles->restart();
        cell(c, r).particles.push_back(std::move(particles));
    }
    if (outside) logMazeProblem("a \"Particles\" whose cell lies outside the maze is left out");
}

// --- drawing ---------------------------------------------------------------------------------------

void Maze::draw(Kit::Graphics* g, ExternalDrawer* drawer) {
    // The view's top-left corner in maze pixels; a maze point's screen position is the point minus
    // this. It goes negative near the west and north edges: in column 0 on a 1024-pixel screen it
    // is 110 - 512 = -402.
    const int viewX = mPartyX - mScreenWidth / 2;
    const int viewY = mPartyY - mScreenHeight / 2;

    // Ground, anchored at the maze origin.
    if (Kit::Image* ground = mTiles[kGroundTile].get();
        ground != nullptr && ground->mWidth > 0 && ground->mHeight > 0) {
        // The guard above keeps a picture without width or height from dividing by zero here and
        // from stalling the loops, which step by these sizes.
        const int tw = ground->mWidth;
        const int th = ground->mHeight;
        int gx = -viewX;
        // Brings the offset into 0 to tw - 1, as % keeps the sign of a negative number: for a view
        // at 500 and a tile of 256, -500 % 256 is -244, plus 256 gives 12. The loop then starts
        // one tile earlier, at -244. A positive offset is left as it is, because the black bar
        // below covers the strip to its left.
        if (gx < 0) gx = gx % tw + (gx % tw < 0 ? tw : 0);
        int gy = -viewY;
        if (gy < 0) gy = gy % th + (gy % th < 0 ? th : 0);
        for (int y = gy - th; y < mScreenHeight; y += th)
            for (int x = gx - tw; x < mScreenWidth; x += tw)
                g->DrawImage(ground, x, y);
    }

    // Black where the view leaves the maze.
    g->SetColor(Kit::Color(0, 0, 0, 255));
    const int mazeWidth = kCellSize * mWidth;
    const int mazeHeight = kCellSize * mHeight;
    if (viewX < 0) {
        g->FillRect(0, 0, -viewX, mScreenHeight);
    } else if (viewX + mScreenWidth > mazeWidth) {
        // The part of the screen past the east edge. With 11 columns the maze is 2420 pixels wide;
        // a party in column 10 puts the view at 1798, its right edge at 2822, and the bar is 402
        // pixels wide.
        const int o = viewX + mScreenWidth - mazeWidth;
        g->FillRect(mScreenWidth - o, 0, o, mScreenHeight);
    }
    if (viewY < 0) {
        g->FillRect(0, 0, mScreenWidth, -viewY);
    } else if (viewY + mScreenHeight > mazeHeight) {
        const int o = viewY + mScreenHeight - mazeHeight;
        g->FillRect(0, mScreenHeight - o, mScreenWidth, o);
    }

    if (isLoaded()) {
        // Only the cells the view meets.
        const int firstColumn = std::max(0, viewX / kCellSize - 1);
        // The range is one cell wider than the division gives and is clamped to the grid;
        // visible() then makes the exact test. This keeps the loops short on a large maze without
        // relying on how division rounds negative numbers.
        const int lastColumn = std::min(mWidth - 1, (viewX + mScreenWidth) / kCellSize + 1);
        const int firstRow = std::max(0, viewY / kCellSize - 1);
        const int lastRow = std::min(mHeight - 1, (viewY + mScreenHeight) / kCellSize + 1);
        auto visible = [&](const Cell& c) {
            return viewX < c.x + kCellSize && viewY < c.y + kCellSize && c.x < viewX + mScreenWidth &&
                   c.y < viewY + mScreenHeight;
        };
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                Cell& current = cell(c, r);
                if (!visible(current)) continue;
                for (CellGraphic& entry : current.drawList) {
                    // Positions are set anew each frame, because the cell's place on the screen
                    // changes whenever the view scrolls.
                    entry.graphic->setLeftTop(static_cast<float>(current.x - viewX),
                                              static_cast<float>(current.y - viewY));
                    entry.graphic->draw(g);
                }
            }
        }
        // Particles get a second pass after all draw lists, so tiles and decals of a neighbouring
        // cell cannot paint over them.
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                Cell& current = cell(c, r);
                if (!visible(current)) continue;
                for (ParticlesWrapperPtr& particles : current.particles) {
                    // The live particles are shifted along with their system, or those in screen
                    // coordinates would trail behind while the view scrolls.
                    moveWithParticles(*particles, static_cast<float>(current.x - viewX),
                                      static_cast<float>(current.y - viewY));
                    particles->draw(g);
                }
            }
        }
    }

    if (Kit::Image* shadow = mTiles[kGlobalShadow].get())
        g->DrawImage(shadow, (mScreenWidth - shadow->mWidth) / 2, (mScreenHeight - shadow->mHeight) / 2);
    // Path, drawer and party come after the shadow, so it does not darken them.
    drawPath(mQueue, g, true);
    if (drawer != nullptr) drawer->draw(g);
    if (mParty) mParty->draw(g);
}

// --- cell update -----------------------------------------------------------------------------------

void Maze::updateCell(Cell& cell, float seconds, bool far) {
    // A timed animation waits only while it is stopped: the pause does not run down during
    // playback. Still pictures fail the cast and are just updated.
    for (CellGraphic& entry : cell.drawList) {
        entry.graphic->update(seconds);
        if (entry.timer <= 0.0f) continue;
        auto* animation = dynamic_cast<graphic::AnimatedImageGraphic*>(entry.graphic.get());
        if (animation == nullptr || !animation->isStopped()) continue;
        entry.timer -= seconds;
        if (entry.timer <= 0.0f) {
            // Played out of the party's sight only; the pause starts again either way.
            if (far) animation->play();
            // The next pause is rolled at once. After play() it waits until the animation has
            // stopped; near the party it starts counting again straight away, so the animation
            // gets another chance once the party has moved off.
            rollTimer(entry);
        }
    }
    // Particles are stepped whether or not the cell is far from the party.
    for (ParticlesWrapperPtr& particles : cell.particles)
        particles->update(seconds);
}

} // namespace GameMaze
