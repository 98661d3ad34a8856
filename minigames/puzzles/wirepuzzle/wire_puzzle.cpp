/*
 * Simulates a grid of wire cells in two circuits, red and white, that share one layout and turn
 * together. load builds the cells, the solution and the lamps in a fixed order; then a click or
 * solve starts quarter turns, update advances them, and a finished turn makes recomputeCurrent
 * feed current in from the west edge. That arms a short delay, after which checkLamps looks for
 * current beside a lamp and starts the result, and finishResult ends the puzzle. A wire is one int
 * that holds its type, a conducting flag and, during a turn, the type to come.
 */
#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"

#include "base/logger.h"
#include "base/logic_tick.h"
#include "base/transform2d.h"
#include "boards/board_app.h"
#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/graphics/image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kLogCategory = "WirePuzzle";
constexpr float kPi = 3.1415927f;

struct TypeName {
    const char* name;
    const char* reversed;
    int sides;
};
// The position in this table is the type's number, so its order must match the Wire constants used
// in rotateWireType.
constexpr TypeName kTypes[kWireTypeCount] = {
    {"NS", "SN", kSideNorth | kSideSouth}, {"WE", "EW", kSideWest | kSideEast},
    {"NE", "EN", kSideNorth | kSideEast},  {"ES", "SE", kSideEast | kSideSouth},
    {"SW", "WS", kSideSouth | kSideWest},  {"WN", "NW", kSideWest | kSideNorth},
};

// Expects exactly one side. East and whatever is not listed fall to the default, which answers
// west.
int oppositeSide(int side) {
    switch (side) {
    case kSideNorth:
        return kSideSouth;
    case kSideSouth:
        return kSideNorth;
    case kSideWest:
        return kSideEast;
    default:
        return kSideWest;
    }
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The parts of `text` between any of the separators, untrimmed, empty ones included.
std::vector<std::string> splitAt(const std::string& text, const std::string& separators) {
    // "NS;;WE" cut at ";" gives "NS", "" and "WE", and an empty text gives one empty part. The
    // callers drop the empty ones.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// A cell's wire list from a text, bounded; the flag tells whether any were dropped.
std::vector<int> boundedWires(const std::string& text, const std::string& separators, bool& dropped) {
    std::vector<int> wires = parseWireList(text, separators);
    if (static_cast<int>(wires.size()) > WirePuzzle::kMaxWiresPerCell) {
        wires.resize(WirePuzzle::kMaxWiresPerCell);
        // Set but never cleared here, so one flag can gather the result of many calls and lead to
        // a single warning.
        dropped = true;
    }
    return wires;
}

int randomWire() {
    return platform::Rand() % kWireTypeCount;
}

bool withinCoordinates(long long value) {
    return value >= -WirePuzzle::kMaxCoordinate && value <= WirePuzzle::kMaxCoordinate;
}

} // namespace

// --- wire types ------------------------------------------------------------------------------

int parseWireType(const std::string& text) {
    for (int type = 0; type < kWireTypeCount; ++type)
        if (text == kTypes[type].name || text == kTypes[type].reversed) return type;
    return -1;
}

const char* wireTypeName(int type) {
    return type >= 0 && type < kWireTypeCount ? kTypes[type].name : "";
}

// One quarter turn clockwise, with both ends moving on: north to east, east to south. A corner is
// back after four turns, a straight wire after two. A number outside the six types comes back
// unchanged.
int rotateWireType(int type) {
    switch (type) {
    case WireNS:
        return WireWE;
    case WireWE:
        return WireNS;
    case WireNE:
        return WireES;
    case WireES:
        return WireSW;
    case WireSW:
        return WireWN;
    case WireWN:
        return WireNE;
    default:
        return type;
    }
}

// An unknown type has no sides, so propagate can find no end where current could enter.
int wireSides(int type) {
    return type >= 0 && type < kWireTypeCount ? kTypes[type].sides : 0;
}

// Names that parseWireType does not know are dropped without a warning: "NS, XX, ES" cut at commas
// and spaces gives NS and ES.
std::vector<int> parseWireList(const std::string& text, const std::string& separators) {
    std::vector<int> wires;
    for (const std::string& part : splitAt(text, separators)) {
        const std::string name = trimmed(part);
        if (name.empty()) continue;
        if (const int type = parseWireType(name); type != -1) wires.push_back(type);
    }
    return wires;
}

// --- cells -----------------------------------------------------------------------------------

void WirePuzzle::Cell::startRotation() {
    // A cell already turning is left alone, as packing twice would lose the type it is turning to.
    if (turning != 0) return;
    turnTime = 0.0f;
    turning = 1;
    for (int& wire : wires) {
        const int type = wire & kWireTypeMask;
        // The type shown now stays in the low bits and the type after the turn goes above it. By
        // the table NE is 2 and ES is 3, so NE becomes 3 * 16 + 2 = 50. The mask has dropped the
        // conducting flag.
        wire = rotateWireType(type) * 16 + type;
    }
}

// Answers true once, in the step that passes kTurnTime, and the caller then recomputes the
// current. A step that lands exactly on kTurnTime does not end the turn.
bool WirePuzzle::Cell::advanceRotation(float seconds) {
    if (turning == 0) return false;
    turnTime += seconds;
    if (turnTime <= kTurnTime) return false;
    turning = 0;
    // Moves the new type down: 50 >> 4 = 3, which is ES, with no conducting flag left.
    for (int& wire : wires)
        wire = (wire >> 4) & kWireTypeMask;
    return true;
}

// Compares the wires without regard to order or the conducting flag, but counts repeats: NS with
// NE equals NE with NS, yet differs from NS twice.
bool WirePuzzle::Cell::sameWires(const Cell& other) const {
    if (wires.size() != other.wires.size()) return false;
    // Indexed by the masked type, so kWireTypeMask must not exceed 15.
    std::array<int, 16> counts{};
    for (const int wire : wires)
        ++counts[wire & kWireTypeMask];
    for (const int wire : other.wires)
        --counts[wire & kWireTypeMask];
    return std::all_of(counts.begin(), counts.end(), [](int n) { return n == 0; });
}

// --- the hint --------------------------------------------------------------------------------

void WirePuzzleShowSolutionHint::update(float seconds) {
    if (mFinished || !mStarted) return;
    mElapsed += seconds;
    if (mDuration <= mElapsed) mFinished = true;
}

void WirePuzzleShowSolutionHint::copySettings(const WirePuzzleBaseHint* other) {
    // A null or a hint of another kind fails the cast and leaves the settings as they are. The
    // elapsed time is not taken over.
    const auto* same = dynamic_cast<const WirePuzzleShowSolutionHint*>(other);
    if (same == nullptr) return;
    mDuration = same->mDuration;
    mBlinkCount = same->mBlinkCount;
}

void WirePuzzleShowSolutionHint::load(const XmlNode& node) {
    mDuration = 4.0f;
    mBlinkCount = 4;
    if (node.hasAttribute("duration")) mDuration = node.getFloat("duration");
    if (node.hasAttribute("blinksNums")) mBlinkCount = node.getInt("blinksNums");
}

// Blinks on a sine that fades out as time runs. With 4 blinks, the start has angle 270, sine -1
// and alpha 1. Halfway the angle is 0.5 * 1710 + 270 = 1125, which is the same as 45 degrees, so
// (89.8 + 128) * 0.5 gives 108. At the end the factor 1 - p makes it 0.
int WirePuzzleShowSolutionHint::alpha() const {
    // A duration of 0 or less (or not a number) reads as over: nothing shows.
    float p = mDuration > 0.0f ? mElapsed / mDuration : 1.0f;
    // Written as a negation so that a value that is not a number also becomes 0.
    if (!(p >= 0.0f)) p = 0.0f;
    p = std::min(p, 1.0f);
    const double angle = p * (static_cast<double>(mBlinkCount) * 360.0 + 270.0) + 270.0;
    const double value = (std::sin(angle * kPi / 180.0) * 127.0 + 128.0) * (1.0 - p);
    return std::clamp(static_cast<int>(value), 0, 255);
}

void WirePuzzleShowSolutionHint::draw(Kit::Graphics* g) {
    if (mPuzzle != nullptr && g != nullptr) mPuzzle->drawSolution(g, alpha());
}

// --- load --------------------------------------------------------------------------------------

WirePuzzle::WirePuzzle(const std::string& configFile) {
    const XmlDocument config(configFile);
    if (!config.isLoaded())
        Kit::LogWarning("WirePuzzle", "the wire puzzle configuration %s does not load", configFile.c_str());
    load(config);
}

WirePuzzle::WirePuzzle(const XmlDocument& config) {
    load(config);
}

WirePuzzle::~WirePuzzle() = default;

void WirePuzzle::load(const XmlDocument& config) {
    // The order is needed. Cells take their places from the layout, the solution copies size and
    // places from the cells, and the initial grids are saved before loadResult first computes the
    // current, so reset restores wires without conducting flags.
    loadLayout(config);
    loadWireImages(config);
    loadCells(config);
    mRedInitial = mRed;
    mWhiteInitial = mWhite;
    loadSolution(config);
    const XmlNode lamps = config.child("Lamps");
    loadLamps(lamps);
    loadResult(config, lamps);
}

// The offset, the grid's place and size (refused outside the bounds) and the rotation sound.
void WirePuzzle::loadLayout(const XmlDocument& config) {
    if (const XmlNode offset = config.child("Offset"); offset.isValid()) {
        mOffsetX = std::clamp(offset.getInt("x"), -kMaxCoordinate, kMaxCoordinate);
        mOffsetY = std::clamp(offset.getInt("y"), -kMaxCoordinate, kMaxCoordinate);
    }
    const XmlNode layout = config.child("Layout");
    if (const std::string bkg = layout.getString("bkg"); !bkg.empty()) mBackground = loadImage(bkg);
    // Summed in long long, since an int from the file plus the offset could overflow before the
    // check.
    const long long gridX = static_cast<long long>(layout.getInt("cx")) + mOffsetX;
    const long long gridY = static_cast<long long>(layout.getInt("cy")) + mOffsetY;
    const int columns = layout.getInt("sx");
    const int rows = layout.getInt("sy");
    const int cellWidth = layout.getInt("cw");
    const int cellHeight = layout.getInt("ch");
    mRefused = columns < 1 || rows < 1 || cellWidth < 1 || cellHeight < 1 || columns > kMaxSide ||
               rows > kMaxSide || cellWidth > kMaxCellSize || cellHeight > kMaxCellSize ||
               !withinCoordinates(gridX) || !withinCoordinates(gridY);
    if (mRefused) {
        Kit::LogWarning("WirePuzzle", "wire puzzle grid refused: %d x %d cells of %d x %d pixels", columns,
                        rows, cellWidth, cellHeight);
    } else {
        // Set only for an accepted grid. After a refusal mRefused makes inGrid reject each point,
        // so the divisions by cell size in the mouse code are not reached.
        mColumns = columns;
        mRows = rows;
        mCellWidth = cellWidth;
        mCellHeight = cellHeight;
        mGridX = static_cast<int>(gridX);
        mGridY = static_cast<int>(gridY);
        mGridWidth = columns * cellWidth;
        mGridHeight = rows * cellHeight;
    }
    mRotateSound = layout.getString("sound");
}

// The red and white pictures of each wire type, from at most kMaxWireElements "Wire" elements.
void WirePuzzle::loadWireImages(const XmlDocument& config) {
    int wireElements = 0;
    XmlNode wire = config.child("Wire");
    // A Wire with an unknown direction also counts towards the limit, because continue still runs
    // the loop's step.
    for (; wire.isValid() && wireElements < kMaxWireElements; wire.next(), ++wireElements) {
        const int type = parseWireType(wire.getString("dir"));
        if (type == -1) {
            Kit::LogWarning("WirePuzzle", "a Wire names no wire type: \"%s\"", wire.getString("dir"));
            continue;
        }
        if (const std::string path = wire.getString("red"); !path.empty())
            mRedImages[type].normal = loadImage(path);
        if (const std::string path = wire.getString("white"); !path.empty())
            mWhiteImages[type].normal = loadImage(path);
        if (const std::string path = wire.getString("cred"); !path.empty())
            mRedImages[type].connected = loadImage(path);
        if (const std::string path = wire.getString("cwhite"); !path.empty())
            mWhiteImages[type].connected = loadImage(path);
    }
    if (wire.isValid()) {
        int ignored = 0;
        for (; wire.isValid(); wire.next())
            ++ignored;
        Kit::LogWarning("WirePuzzle", "only the first %d Wire elements are read: %d more ignored",
                        kMaxWireElements, ignored);
    }
}

// Exactly columns × rows cells; a short list leaves empty cells, a missing colour gets random wires.
void WirePuzzle::loadCells(const XmlDocument& config) {
    const int cellCount = mColumns * mRows;
    mRed.resize(static_cast<std::size_t>(cellCount));
    mWhite.resize(static_cast<std::size_t>(cellCount));
    for (int n = 0; n < cellCount; ++n) {
        // Row by row: with 5 columns, cell 7 lies in column 7 % 5 = 2 and row 7 / 5 = 1. Both
        // circuits get the same places.
        mRed[n].x = mWhite[n].x = mGridX + (n % mColumns) * mCellWidth;
        mRed[n].y = mWhite[n].y = mGridY + (n / mColumns) * mCellHeight;
    }
    bool wiresDropped = false;
    int given = 0;
    XmlNode cell = config.child("Cell");
    for (; cell.isValid() && given < cellCount; cell.next(), ++given) {
        const std::string red = cell.getString("red");
        const std::string white = cell.getString("white");
        // Without text, red gets one or two random wires and white gets one. A text made of
        // unknown names alone leaves the cell without wires.
        if (red.empty()) {
            const int count = 1 + platform::Rand() % 2;
            for (int i = 0; i < count; ++i)
                mRed[given].wires.push_back(randomWire());
        } else {
            mRed[given].wires = boundedWires(red, ", ;", wiresDropped);
        }
        if (white.empty())
            mWhite[given].wires.push_back(randomWire());
        else
            mWhite[given].wires = boundedWires(white, ", ;", wiresDropped);
    }
    if (!mRefused && given < cellCount)
        Kit::LogWarning("WirePuzzle", "the wire puzzle gives %d of %d cells: the rest are empty", given,
                        cellCount);
    if (!mRefused && cell.isValid())
        Kit::LogWarning("WirePuzzle", "the wire puzzle's cells beyond %d are dropped", cellCount);
    if (wiresDropped)
        Kit::LogWarning("WirePuzzle", "wires beyond %d in a cell are dropped", kMaxWiresPerCell);
}

// The solution and the hint template.
void WirePuzzle::loadSolution(const XmlDocument& config) {
    const int cellCount = mColumns * mRows;
    if (const XmlNode solution = config.child("Solution"); solution.isValid()) {
        if (cellCount > 0) {
            mRedSolution = std::vector<Cell>(mRed.size());
            mWhiteSolution = std::vector<Cell>(mWhite.size());
            for (std::size_t n = 0; n < mRed.size(); ++n) {
                mRedSolution[n].x = mWhiteSolution[n].x = mRed[n].x;
                mRedSolution[n].y = mWhiteSolution[n].y = mRed[n].y;
            }
            bool partsDropped = false;
            // Gives the parts to the cells in row order. Blank parts are skipped without using up
            // a cell, so "NS,NE;;WE" fills cells 0 and 1, and an empty cell cannot be written this
            // way.
            const auto fill = [&](std::vector<Cell>& grid, const std::string& text) {
                std::size_t next = 0;
                for (const std::string& part : splitAt(text, ";")) {
                    const std::string wires = trimmed(part);
                    if (wires.empty()) continue;
                    if (next >= grid.size()) {
                        partsDropped = true;
                        break;
                    }
                    grid[next++].wires = boundedWires(wires, ", ", partsDropped);
                }
            };
            fill(mRedSolution, solution.getString("redWires"));
            fill(mWhiteSolution, solution.getString("whiteWires"));
            if (partsDropped) Kit::LogWarning("WirePuzzle", "solution parts beyond the grid are skipped");
            // drawSolution shows cells with a conducting wire, so the current has to be worked out
            // once here.
            recomputeSolutionCurrent();
        }
        if (const XmlNode hint = config.child("WireHintShowSolution"); hint.isValid()) {
            mHintTemplate = std::make_unique<WirePuzzleShowSolutionHint>(this);
            mHintTemplate->load(hint);
        }
    }
}

// The lamps and the siren.
void WirePuzzle::loadLamps(const XmlNode& lamps) {
    if (const std::string sirene = lamps.getString("sirene"); !sirene.empty()) {
        mSiren = ParticlesWrapperPtr(new ParticlesWrapper(sirene));
        mSiren->moveByHalfScreen();
    }
    if (const std::string path = lamps.getString("fail"); !path.empty()) mFailImage = loadImage(path);
    if (const std::string path = lamps.getString("ok"); !path.empty()) mOkImage = loadImage(path);
    int lampCount = 0;
    XmlNode lamp = lamps.child("Lamp");
    for (; lamp.isValid() && lampCount < kMaxLamps; lamp.next(), ++lampCount) {
        Lamp entry;
        // Column and row name the place next to the grid where the lamp sits, such as row -1 above
        // the top; x and y are where its picture is drawn.
        entry.column = lamp.getInt("cx");
        entry.row = lamp.getInt("cy");
        entry.x = std::clamp(lamp.getInt("x"), -kMaxCoordinate, kMaxCoordinate) + mOffsetX;
        entry.y = std::clamp(lamp.getInt("y"), -kMaxCoordinate, kMaxCoordinate) + mOffsetY;
        entry.fail = !lamp.getBool("win");
        mLamps.push_back(entry);
    }
    if (lamp.isValid()) Kit::LogWarning("WirePuzzle", "lamps beyond %d are dropped", kMaxLamps);
}

// The size, the current, the result sounds and times, the final effect.
void WirePuzzle::loadResult(const XmlDocument& config, const XmlNode& lamps) {
    if (mBackground)
        Resize(0, 0, mBackground->mWidth, mBackground->mHeight);
    else
        Resize(0, 0, boards::screenWidth(), boards::screenHeight());
    // Also starts the check delay, so a lamp that is connected from the start is noticed without a
    // click.
    recomputeCurrent();
    mCompleteSound = lamps.getString("complete_sound");
    mFailSound = lamps.getString("fail_sound");
    mFailTime = lamps.getFloat("fail_time");
    mCompleteTime = lamps.getFloat("complete_time");
    if (!(mFailTime > 0.0f) || !(mCompleteTime > 0.0f))
        Kit::LogWarning(
            "WirePuzzle",
            "a wire puzzle result time of 0 or less (fail_time %f, complete_time %f) finishes at once",
            static_cast<double>(mFailTime), static_cast<double>(mCompleteTime));
    if (const XmlNode effect = config.child("FinalEffect"); effect.isValid()) loadFinalEffect(effect);
}

void WirePuzzle::loadFinalEffect(const XmlNode& node) {
    mFinalEffect = std::make_unique<WirePuzzleFinalEffect>();
    mFinalEffect->init(this, node);
}

// --- current -----------------------------------------------------------------------------------

int WirePuzzle::cellIndex(int column, int row) const {
    // Callers use -1 as "off the grid": propagate drops such a step and checkLamps leaves the lamp
    // dark.
    if (column < 0 || row < 0 || column >= mColumns || row >= mRows) return -1;
    return row * mColumns + column;
}

// Feeds current into a cell through one side. A wire touching that side is marked, and its other
// end goes on the list twice: for this cell, so that wires meeting there conduct too, and for the
// neighbour, seen from the opposite side. A WE wire in column 0 entered from the west adds (0,
// row, east) and (1, row, west).
void WirePuzzle::propagate(std::vector<Cell>& grid, int column, int row, int side) {
    // A work list in place of the recursion: each wire conducts at most once, so what conducts
    // and which sides connect do not depend on the order, and a large grid cannot run the stack
    // deep.
    struct Entry {
        int column;
        int row;
        int side;
    };
    std::vector<Entry> pending{{column, row, side}};
    while (!pending.empty()) {
        // Copied, because the pushes below may move the vector's storage.
        const Entry at = pending.back();
        pending.pop_back();
        const int index = cellIndex(at.column, at.row);
        if (index < 0 || static_cast<std::size_t>(index) >= grid.size()) continue;
        Cell& cell = grid[static_cast<std::size_t>(index)];
        // A turning cell breaks the circuit until its turn has ended.
        if (cell.turning != 0) continue;
        cell.connected |= at.side;
        for (int& wire : cell.wires) {
            const int sides = wireSides(wire & kWireTypeMask);
            // The flag test is what ends the walk: a marked wire adds nothing more, even in a
            // closed loop.
            if ((wire & kWireConducting) != 0 || (sides & at.side) == 0) continue;
            wire |= kWireConducting;
            // A type has two sides and one is taken away, so a single side remains, as
            // oppositeSide requires.
            const int other = sides & ~at.side;
            cell.connected |= other;
            pending.push_back({at.column, at.row, other});
            int nextColumn = at.column;
            int nextRow = at.row;
            if (other == kSideNorth) --nextRow;
            if (other == kSideSouth) ++nextRow;
            if (other == kSideWest) --nextColumn;
            if (other == kSideEast) ++nextColumn;
            pending.push_back({nextColumn, nextRow, oppositeSide(other)});
        }
    }
}

namespace {
// Must run before propagate, which skips wires still marked from the last time.
void clearCurrent(std::vector<WirePuzzle::Cell>& grid) {
    for (WirePuzzle::Cell& cell : grid) {
        cell.connected = 0;
        for (int& wire : cell.wires)
            wire &= ~kWireConducting;
    }
}
} // namespace

void WirePuzzle::recomputeCurrent() {
    // Current enters each row from the left edge, in both circuits; the two grids do not influence
    // each other.
    clearCurrent(mRed);
    clearCurrent(mWhite);
    for (int row = 0; row < mRows; ++row) {
        propagate(mRed, 0, row, kSideWest);
        propagate(mWhite, 0, row, kSideWest);
    }
    // Starts the wait afresh, so a later turn that ends within the delay puts the lamp check off
    // again.
    mCheckDelay = kCheckDelay;
}

void WirePuzzle::recomputeSolutionCurrent() {
    clearCurrent(mRedSolution);
    clearCurrent(mWhiteSolution);
    for (int row = 0; row < mRows; ++row) {
        propagate(mRedSolution, 0, row, kSideWest);
        propagate(mWhiteSolution, 0, row, kSideWest);
    }
}

void WirePuzzle::checkLamps() {
    // If several lamps light at once, the last one in the list sets mWon and with it the sound and
    // the time.
    bool anyLit = false;
    for (Lamp& lamp : mLamps) {
        const std::vector<Cell>& grid = lamp.fail ? mRed : mWhite;
        int index = -1;
        int side = 0;
        // The lamp's place tells which border cell and side feed it: row -1 the north side of the
        // top row, column mColumns the east side of the last column, row mRows the south side of
        // the bottom row. In a grid of 5 columns, a lamp at column 5, row 2 looks at the east side
        // of cell (4, 2).
        if (lamp.row == -1) {
            index = cellIndex(lamp.column, 0);
            side = kSideNorth;
        } else if (lamp.column == mColumns) {
            index = cellIndex(mColumns - 1, lamp.row);
            side = kSideEast;
        } else if (lamp.row == mRows) {
            index = cellIndex(lamp.column, mRows - 1);
            side = kSideSouth;
        }
        // A lamp that does not sit next to the grid never lights.
        if (index < 0 || static_cast<std::size_t>(index) >= grid.size()) continue;
        if ((grid[static_cast<std::size_t>(index)].connected & side) == 0) continue;
        lamp.lit = true;
        mResultTimer = mFailTime;
        mWon = !lamp.fail;
        anyLit = true;
    }
    if (!anyLit) return;
    // Kept apart from the timer, so that a result time of 0 still reaches finishResult.
    mResultPending = true;
    if (mWon) {
        mResultTimer = mCompleteTime;
        boards::playSound(mCompleteSound);
    } else {
        boards::playSound(mFailSound);
    }
}

// --- frame step and input ---------------------------------------------------------------------

void WirePuzzle::UpdateF(float fraction) {
    update(fraction * Kit::kTickSeconds);
    MarkDirty();
}

void WirePuzzle::update(float seconds) {
    // 1. The glow.
    mGlowPhase += 1.3f * seconds;
    // Keeps the phase within 0 to 1. A step of 2 seconds from 0 gives 2.6, then 1.6, and fmod
    // leaves 0.6.
    if (mGlowPhase > 1.0f) {
        mGlowPhase -= 1.0f;
        if (mGlowPhase > 1.0f) mGlowPhase = std::fmod(mGlowPhase, 1.0f);
    }

    // 2. Auto-solve turns every resting cell that differs from the solution.
    if (mAutoSolve == 1 && mRedSolution.size() == mRed.size() && mWhiteSolution.size() == mWhite.size()) {
        // A cell turns as a pair, so its solution must be reachable with the same number of
        // quarter turns in both circuits, or the cell goes on turning. Pairs that are still moving
        // wait for a later update.
        for (std::size_t n = 0; n < mRed.size() && n < mWhite.size(); ++n) {
            if (mRed[n].turning != 0 || mWhite[n].turning != 0) continue;
            if (!mRed[n].sameWires(mRedSolution[n]) || !mWhite[n].sameWires(mWhiteSolution[n])) {
                mRed[n].startRotation();
                mWhite[n].startRotation();
            }
        }
    }

    // 3. The turns.
    for (std::size_t n = 0; n < mRed.size() && n < mWhite.size(); ++n) {
        bool ended = mRed[n].advanceRotation(seconds);
        if (!ended) ended = mWhite[n].advanceRotation(seconds);
        // Several turns may end in one update; each recomputes the current and restarts the delay.
        if (ended) recomputeCurrent();
    }

    // 4. The lamp check, once the delay has run out (also when a step lands exactly on 0).
    if (mCheckDelay > 0.0f) {
        mCheckDelay -= seconds;
        if (mCheckDelay <= 0.0f) {
            checkLamps();
            mCheckDelay = 0.0f;
        }
    }

    // 5. The result.
    if (mResultTimer > 0.0f) {
        mResultTimer -= seconds;
        if (mSiren) mSiren->update(seconds);
        if (mResultTimer <= 0.0f) finishResult();
    } else if (mResultPending) {
        // A result time of 0 or less lands here in the same update as the lamp check.
        finishResult();
    }

    // 6. The hint.
    if (mHint && mHint->isStarted()) {
        mHint->update(seconds);
        if (mHint->isFinished()) {
            mHint->stop();
            mHint.reset();
        }
    }
}

void WirePuzzle::finishResult() {
    mResultPending = false;
    mResultTimer = 0.0f;
    mFinished = true;
    logLayout();
}

bool WirePuzzle::inGrid(int x, int y) const {
    // Half-open on the right and bottom: with 5 columns of 40 starting at 100, x = 299 is column 4
    // and x = 300 is outside, so the divisions stay in range.
    return !mRefused && x >= mGridX && x < mGridX + mGridWidth && y >= mGridY && y < mGridY + mGridHeight;
}

void WirePuzzle::MouseMove(int x, int y) {
    mHover = Kit::Rect(0, 0, 0, 0);
    if (!takesInput() || !inGrid(x, y)) return;
    const int column = (x - mGridX) / mCellWidth;
    const int row = (y - mGridY) / mCellHeight;
    mHover = Kit::Rect(mGridX + column * mCellWidth, mGridY + row * mCellHeight, mCellWidth, mCellHeight);
}

void WirePuzzle::MouseDown(int x, int y, int /*clickCount*/) {
    if (!takesInput() || !inGrid(x, y)) return;
    const int index = cellIndex((x - mGridX) / mCellWidth, (y - mGridY) / mCellHeight);
    if (index < 0) return;
    Cell& red = mRed[static_cast<std::size_t>(index)];
    Cell& white = mWhite[static_cast<std::size_t>(index)];
    // A click during the pair's turn is lost, not queued.
    if (red.turning != 0 || white.turning != 0) return;
    red.startRotation();
    white.startRotation();
    // Starts the lamp delay afresh; the current shown stays as it was until a turn ends and
    // recomputeCurrent runs.
    mCheckDelay = kCheckDelay;
    boards::playSound(mRotateSound);
}

void WirePuzzle::solve() {
    // With a solution the cells are turned there step by step and the lamps end the puzzle as
    // usual. Without one it counts as won at once.
    if (!mRedSolution.empty() && !mWhiteSolution.empty()) {
        mAutoSolve = 1;
    } else {
        mFinished = true;
        mWon = true;
    }
}

void WirePuzzle::reset() {
    mResultTimer = 0.0f;
    mResultPending = false;
    mCheckDelay = 0.0f;
    mFinished = false;
    mWon = false;
    if (mSiren) mSiren->restart();
    for (Lamp& lamp : mLamps)
        lamp.lit = false;
    if (mHint) {
        mHint->stop();
        mHint.reset();
    }
    // The saved grids are at rest and without current. recomputeCurrent has to follow, and it sets
    // mCheckDelay again after the 0 above.
    mRed = mRedInitial;
    mWhite = mWhiteInitial;
    recomputeCurrent();
}

std::string WirePuzzle::layoutText() const {
    // Writes the cells row by row in the form the solution attributes take, with ";" after each
    // cell: "NS,NE;WE;". While a cell turns, its old type is written.
    const auto grid = [](const std::vector<Cell>& cells) {
        std::string text;
        for (const Cell& cell : cells) {
            for (std::size_t i = 0; i < cell.wires.size(); ++i) {
                if (i > 0) text += ',';
                text += wireTypeName(cell.wires[i] & kWireTypeMask);
            }
            text += ';';
        }
        return text;
    };
    return "redWires=\"" + grid(mRed) + "\"\nwhiteWires=\"" + grid(mWhite) + "\"\n";
}

void WirePuzzle::logLayout() {
    if (Kit::gAppBase != nullptr) Kit::gAppBase->LogToFile(layoutText());
}

// --- drawing -----------------------------------------------------------------------------------

void WirePuzzle::Draw(Kit::Graphics* g) {
    if (g == nullptr) return;
    // 1. The background.
    if (mBackground) g->DrawImage(mBackground.get(), mOffsetX, mOffsetY);
    // 2. The cell under the pointer.
    if (mHover.mWidth != 0) {
        Kit::Graphics hover(*g);
        hover.SetColor(Kit::Color(255, 255, 255, 50));
        hover.FillRect(mHover);
    }
    // 3. The two glows pulse in turn.
    const int whiteGlow = static_cast<int>(std::sin(mGlowPhase * kPi) * 128.0f) & 0xFF;
    // White follows the sine and red the cosine over half a circle per phase, so at phase 0 red is
    // 128 and white 0, and at 0.5 the reverse.
    const int redGlow = static_cast<int>(std::fabs(std::cos(mGlowPhase * kPi)) * 128.0f) & 0xFF;
    // 4. The wires, white under red.
    for (std::size_t n = 0; n < mRed.size() && n < mWhite.size(); ++n) {
        drawCell(mWhiteImages, mWhite[n], g, mCellWidth / 2, mCellHeight / 2, whiteGlow);
        drawCell(mRedImages, mRed[n], g, mCellWidth / 2, mCellHeight / 2, redGlow);
    }
    // 5. The siren and the lit lamps, flashing twice a second.
    if (mResultTimer > 0.0f) {
        if (!mWon && mSiren) mSiren->draw(g);
        Kit::Graphics flash(*g);
        flash.SetColorizeImages(true);
        flash.SetDrawMode(1);
        // Counts down with the timer, so a lamp flashes bright and then fades: 0.75 seconds left
        // give 384 % 256 = 128.
        const int alpha =
            static_cast<int>(std::fmod(static_cast<double>(mResultTimer) * 512.0, 256.0)) & 0xFF;
        flash.SetColor(Kit::Color(255, 255, 255, alpha));
        for (const Lamp& lamp : mLamps) {
            if (!lamp.lit) continue;
            Kit::Image* image = lamp.fail ? mFailImage.get() : mOkImage.get();
            if (image != nullptr) flash.DrawImage(image, lamp.x, lamp.y);
        }
    }
    // 6. The hint.
    if (mHint && mHint->isStarted()) mHint->draw(g);
}

void WirePuzzle::drawCell(const ImageTable& images, const Cell& cell, Kit::Graphics* g, int halfWidth,
                          int halfHeight, int glow) {
    // The type is checked before it is used as an index, since the mask alone need not keep it
    // inside the table.
    const auto normal = [&](int type) -> Kit::Image* {
        return type >= 0 && type < kWireTypeCount ? images[type].normal.get() : nullptr;
    };
    const auto connected = [&](int type) -> Kit::Image* {
        return type >= 0 && type < kWireTypeCount ? images[type].connected.get() : nullptr;
    };
    if (cell.turning != 0) {
        // The old wires turn away and fade out while the new ones turn in and fade in.
        const float s = std::clamp(cell.turnTime, 0.0f, kTurnTime);
        // Halfway through the turn c is 127, so the old wires are drawn with alpha 128 at -45
        // degrees and the new ones with 127 at 45, on their way to 0 degrees.
        const int c = std::clamp(static_cast<int>(s * 255.0f / kTurnTime), 0, 255);
        const float cx = static_cast<float>(cell.x + halfWidth);
        const float cy = static_cast<float>(cell.y + halfHeight);
        Kit::Graphics turning(*g);
        turning.SetColorizeImages(true);
        Kit::Transform2D transform;
        turning.SetColor(Kit::Color(255, 255, 255, 255 - c));
        transform.Scale(1.2f, 1.2f);
        transform.RotateDeg(-90.0f * s / kTurnTime);
        for (const int wire : cell.wires)
            if (Kit::Image* image = normal(wire & kWireTypeMask))
                turning.DrawImageTransform(image, transform, cx, cy);
        turning.SetColor(Kit::Color(255, 255, 255, c));
        // Scale and rotation add up in the transform, so it must be cleared before the new wires'
        // angle is set.
        transform.Reset();
        transform.Scale(1.2f, 1.2f);
        transform.RotateDeg(90.0f - 90.0f * s / kTurnTime);
        for (const int wire : cell.wires)
            if (Kit::Image* image = normal((wire >> 4) & kWireTypeMask))
                turning.DrawImageTransform(image, transform, cx, cy);
        return;
    }
    Kit::Graphics rest(*g);
    rest.SetColorizeImages(false);
    for (const int wire : cell.wires) {
        const int type = wire & kWireTypeMask;
        if (Kit::Image* image = normal(type)) rest.DrawImage(image, cell.x, cell.y);
        if ((wire & kWireConducting) == 0) continue;
        Kit::Image* image = connected(type);
        if (image == nullptr) continue;
        Kit::Graphics lit(rest);
        lit.SetDrawMode(1);
        lit.SetColorizeImages(false);
        lit.DrawImage(image, cell.x, cell.y);
        // The second pass adds the pulse: its alpha is the glow, over the steady picture just
        // drawn.
        lit.SetColor(Kit::Color(255, 255, 255, glow));
        lit.SetColorizeImages(true);
        lit.DrawImage(image, cell.x, cell.y);
    }
}

void WirePuzzle::drawSolution(Kit::Graphics* g, int alpha) {
    // Only the white circuit shows: the red solution would give the losing wires away.
    for (const Cell& cell : mWhiteSolution) {
        // A cell with one conducting wire is drawn whole, with its other wires too; cells without
        // current are left out.
        const bool conducts = std::any_of(cell.wires.begin(), cell.wires.end(),
                                          [](int wire) { return (wire & kWireConducting) != 0; });
        if (conducts) drawSolutionCell(cell, mWhiteImages, g, mCellWidth / 2, mCellHeight / 2, alpha, alpha);
    }
}

void WirePuzzle::drawSolutionCell(const Cell& cell, const ImageTable& images, Kit::Graphics* g,
                                  int /*halfWidth*/, int /*halfHeight*/, int /*glow*/, int alpha) {
    Kit::Graphics solution(*g);
    solution.SetColorizeImages(true);
    for (const int wire : cell.wires) {
        const int type = wire & kWireTypeMask;
        if (type >= kWireTypeCount) continue;
        solution.SetColor(Kit::Color(255, 255, 255, alpha));
        if (Kit::Image* image = images[type].normal.get()) solution.DrawImage(image, cell.x, cell.y);
        if ((wire & kWireConducting) == 0) continue;
        if (Kit::Image* image = images[type].connected.get()) {
            Kit::Graphics lit(solution);
            lit.SetColor(Kit::Color(255, 255, 255, alpha));
            lit.SetDrawMode(1);
            lit.DrawImage(image, cell.x, cell.y);
            lit.DrawImage(image, cell.x, cell.y);
        }
    }
    solution.SetColorizeImages(false);
}

int WirePuzzle::showSolutionHint(const std::string& /*hintName*/) {
    // Returns 1 while a hint exists and does not restart it, and 0 when a new one starts.
    if (mHint) return 1;
    mHint = std::make_unique<WirePuzzleShowSolutionHint>(this);
    if (mHintTemplate) mHint->copySettings(mHintTemplate.get());
    mHint->start();
    return 0;
}
