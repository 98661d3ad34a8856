#pragma once

// WirePuzzle: the wire puzzle played inside a sublocation of a hidden-object scene. A grid of
// square cells holds red and white wire pieces laid over each other; a click turns a cell a
// quarter turn (both colours together, over 0.2 s); current enters every row from the grid's
// left edge and flows through wires that share a side. Lamps around the top, right and bottom
// edges light when the current of their colour reaches them: a white current at a winning lamp
// wins, a red current at a failing lamp sounds the siren and loses. The puzzle is a widget that
// is never put in the widget tree: its sublocation hands it time, input and drawing.
//
// Configuration files are level data and untrusted: the grid is refused as a whole (no cells,
// no solution cells, no input, one log line) when a size or a cell size is below 1 or above the
// limits below; counts of cells, wires, lamps and solution parts are bounded before anything
// is allocated, and every index into the cell and image tables is checked. A "Cell" list that
// is short leaves empty cells; extra cells are dropped. A lamp that does not sit next to the
// grid never lights.
//
// Results: a lamp check that lights a lamp makes a result pending; the result timer (the fail
// time, then the complete time for a win) runs down and the result finishes once it reaches 0,
// so a time of 0 or less finishes at the same frame step. Everything runs on the main thread.

#include "effects/particles_wrapper.h"
#include "framework/widgets/widget.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

class XmlDocument;
class XmlNode;
namespace Kit {
class Graphics;
class Image;
} // namespace Kit

// The six wire pieces, each joining two sides of a cell.
enum WireType : int { WireNS = 0, WireWE = 1, WireNE = 2, WireES = 3, WireSW = 4, WireWN = 5 };
inline constexpr int kWireTypeCount = 6;

// Sides of a cell inside this puzzle (the maze codes its walls differently).
inline constexpr int kSideNorth = 1;
inline constexpr int kSideSouth = 2;
inline constexpr int kSideWest = 4;
inline constexpr int kSideEast = 8;

// Wire values: the type in bits 0-3, the type it turns into in bits 4-7 while the cell turns,
// and the conducting bit.
inline constexpr int kWireTypeMask = 0xF;
inline constexpr int kWireConducting = 0x100;

// The type of a name in either letter order ("NS" or "SN"); exact case; -1 for anything else.
[[nodiscard]] int parseWireType(const std::string& text);
// The table's name of a type; "" outside 0-5.
[[nodiscard]] const char* wireTypeName(int type);
// The type after a clockwise quarter turn: NS <-> WE, NE -> ES -> SW -> WN -> NE.
[[nodiscard]] int rotateWireType(int type);
// The two sides a type joins, as a side mask; 0 outside 0-5.
[[nodiscard]] int wireSides(int type);
// The types of a list split at any of `separators`; parts trimmed of blanks and tabs, empty
// parts and unknown names left out.
[[nodiscard]] std::vector<int> parseWireList(const std::string& text, const std::string& separators);

class WirePuzzle;

// An extension point for a finishing effect; the puzzle makes one when the configuration has
// "FinalEffect" and deletes it with itself. Nothing here does anything.
class WirePuzzleFinalEffect {
public:
    virtual ~WirePuzzleFinalEffect() = default;
    [[nodiscard]] virtual bool isRunning() const { return false; }
    virtual void init(WirePuzzle* puzzle, const XmlNode& /*node*/) { mPuzzle = puzzle; }
    virtual void start() {}
    virtual void update(float /*seconds*/) {}

protected:
    WirePuzzle* mPuzzle = nullptr;
};

// The hints the puzzle can show over itself.
class WirePuzzleBaseHint {
public:
    virtual void draw(Kit::Graphics* g) = 0;
    virtual void update(float seconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isFinished() const = 0;
    [[nodiscard]] virtual bool isStarted() const = 0;
    virtual void copySettings(const WirePuzzleBaseHint* other) = 0;
    virtual void load(const XmlNode& node) = 0;

protected:
    // Holders delete a hint as its own kind.
    ~WirePuzzleBaseHint() = default;
};

// Makes the solved white circuit blink over the grid: the brightness starts near 0, peaks
// blink count + 1 times with peaks that shrink as the hint runs out, and ends at 0.
class WirePuzzleShowSolutionHint final : public WirePuzzleBaseHint {
public:
    explicit WirePuzzleShowSolutionHint(WirePuzzle* puzzle) : mPuzzle(puzzle) {}

    void draw(Kit::Graphics* g) override;
    // Nothing when finished or not started; else the elapsed time grows and the hint finishes
    // once it reaches the duration.
    void update(float seconds) override;
    void start() override { mStarted = true; }
    void stop() override { mStarted = false; }
    [[nodiscard]] bool isFinished() const override { return mFinished; }
    [[nodiscard]] bool isStarted() const override { return mStarted; }
    // Duration and blink count of another hint of this kind; nothing for another kind.
    void copySettings(const WirePuzzleBaseHint* other) override;
    // Duration 4.0 and blink count 4, then "duration" and "blinksNums" when present.
    void load(const XmlNode& node) override;
    // The brightness (0-255) at the current elapsed time.
    [[nodiscard]] int alpha() const;

    [[nodiscard]] float elapsed() const { return mElapsed; }
    [[nodiscard]] float duration() const { return mDuration; }
    [[nodiscard]] int blinkCount() const { return mBlinkCount; }

private:
    bool mStarted = false;
    bool mFinished = false;
    WirePuzzle* mPuzzle;
    float mElapsed = 0.0f;
    float mDuration = 2.0f;
    // Also the count of a hint whose configuration gives no template.
    int mBlinkCount = 4;
};

class WirePuzzle : public Kit::Widget {
public:
    // Limits of the configuration; anything beyond refuses the grid or is dropped.
    static constexpr int kMaxSide = 64;
    static constexpr int kMaxCellSize = 4096;
    static constexpr int kMaxCoordinate = 1 << 16;
    static constexpr int kMaxWiresPerCell = 16;
    static constexpr int kMaxLamps = 256;
    static constexpr int kMaxWireElements = 64;
    // Seconds of a quarter turn, and from the end of a turn to the lamp check.
    static constexpr float kTurnTime = 0.2f;
    static constexpr float kCheckDelay = 0.5f;

    struct Cell {
        int x = 0;
        int y = 0;
        int connected = 0;
        std::vector<int> wires;
        int turning = 0;
        float turnTime = 0.0f;

        // Nothing when already turning; else every wire starts its quarter turn (its
        // conducting bit dropped).
        void startRotation();
        // While turning: true when the turn has just ended and the wires took their new types.
        bool advanceRotation(float seconds);
        // The same types, counted with repetition, in any order.
        [[nodiscard]] bool sameWires(const Cell& other) const;
    };

    struct Lamp {
        int x = 0;
        int y = 0;
        int column = 0;
        int row = 0;
        bool fail = false;
        bool lit = false;
    };

    struct WireImages {
        boost::intrusive_ptr<Kit::Image> normal;
        boost::intrusive_ptr<Kit::Image> connected;
    };
    using ImageTable = std::array<WireImages, kWireTypeCount>;

    // Loads the configuration file (a file that does not load reads as an empty document, a
    // refused grid).
    explicit WirePuzzle(const std::string& configFile);
    // Over an already parsed configuration.
    explicit WirePuzzle(const XmlDocument& config);
    ~WirePuzzle() override;
    WirePuzzle(const WirePuzzle&) = delete;
    WirePuzzle& operator=(const WirePuzzle&) = delete;

    // update (fraction × 0.01), then the widget is marked dirty.
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    // The hover rectangle is cleared first; then, when input is taken, it becomes the cell
    // under the point.
    void MouseMove(int x, int y) override;
    using Kit::Widget::MouseDown;
    // A press inside the grid turns the cell there when neither colour of it turns.
    void MouseDown(int x, int y, int clickCount) override;

    virtual void loadFinalEffect(const XmlNode& node);
    // 1 when a hint already runs; else a new hint with the template's settings starts, and 0.
    virtual int showSolutionHint(const std::string& hintName);
    // One frame step of `seconds`.
    virtual void update(float seconds);

    // A skip: with a solution the cells turn until they match it and the lamps decide; without
    // one the puzzle is won at once.
    void solve();
    // Back to the start: timers, result, lamps, hint, the cells of the load (random wires as
    // they were rolled), the current.
    void reset();
    void recomputeCurrent();
    void recomputeSolutionCurrent();
    void checkLamps();
    // The two "Solution" lines of the current cells, written to the product log.
    void logLayout();
    [[nodiscard]] std::string layoutText() const;

    void drawCell(const ImageTable& images, const Cell& cell, Kit::Graphics* g, int halfWidth, int halfHeight,
                  int glow);
    void drawSolution(Kit::Graphics* g, int alpha);
    void drawSolutionCell(const Cell& cell, const ImageTable& images, Kit::Graphics* g, int halfWidth,
                          int halfHeight, int glow, int alpha);

    // --- state, for the sublocations and tests -----------------------------------------------
    [[nodiscard]] bool isRefused() const { return mRefused; }
    [[nodiscard]] bool isFinished() const { return mFinished; }
    [[nodiscard]] bool isWon() const { return mWon; }
    [[nodiscard]] bool hasSolution() const { return !mRedSolution.empty() && !mWhiteSolution.empty(); }
    [[nodiscard]] bool takesInput() const {
        return !(mResultTimer > 0.0f || mResultPending || mAutoSolve == 1);
    }
    [[nodiscard]] int columns() const { return mColumns; }
    [[nodiscard]] int rows() const { return mRows; }
    [[nodiscard]] int cellWidth() const { return mCellWidth; }
    [[nodiscard]] int cellHeight() const { return mCellHeight; }
    [[nodiscard]] int gridX() const { return mGridX; }
    [[nodiscard]] int gridY() const { return mGridY; }
    [[nodiscard]] const std::vector<Cell>& redCells() const { return mRed; }
    [[nodiscard]] const std::vector<Cell>& whiteCells() const { return mWhite; }
    [[nodiscard]] const std::vector<Cell>& redInitial() const { return mRedInitial; }
    [[nodiscard]] const std::vector<Cell>& whiteInitial() const { return mWhiteInitial; }
    [[nodiscard]] const std::vector<Cell>& redSolution() const { return mRedSolution; }
    [[nodiscard]] const std::vector<Cell>& whiteSolution() const { return mWhiteSolution; }
    [[nodiscard]] const ImageTable& redImages() const { return mRedImages; }
    [[nodiscard]] const ImageTable& whiteImages() const { return mWhiteImages; }
    [[nodiscard]] const std::vector<Lamp>& lamps() const { return mLamps; }
    [[nodiscard]] float checkDelay() const { return mCheckDelay; }
    [[nodiscard]] float resultTimer() const { return mResultTimer; }
    [[nodiscard]] float failTime() const { return mFailTime; }
    [[nodiscard]] float completeTime() const { return mCompleteTime; }
    [[nodiscard]] float glowPhase() const { return mGlowPhase; }
    void setGlowPhase(float phase) { mGlowPhase = phase; }
    [[nodiscard]] const Kit::Rect& hoverRect() const { return mHover; }
    [[nodiscard]] int autoSolve() const { return mAutoSolve; }
    [[nodiscard]] ParticlesWrapper* siren() const { return mSiren.get(); }
    [[nodiscard]] const std::string& rotateSound() const { return mRotateSound; }
    [[nodiscard]] const std::string& completeSound() const { return mCompleteSound; }
    [[nodiscard]] const std::string& failSound() const { return mFailSound; }
    [[nodiscard]] WirePuzzleFinalEffect* finalEffect() const { return mFinalEffect.get(); }
    [[nodiscard]] WirePuzzleShowSolutionHint* runningHint() const { return mHint.get(); }
    [[nodiscard]] WirePuzzleShowSolutionHint* hintTemplate() const { return mHintTemplate.get(); }
    [[nodiscard]] Kit::Image* background() const { return mBackground.get(); }
    // The index of the cell at (column, row), or -1 outside the grid.
    [[nodiscard]] int cellIndex(int column, int row) const;
    // Marks the result finished (the plain sublocation's skip).
    void markFinished(bool won) {
        mFinished = true;
        mWon = won;
    }

private:
    // Reads the configuration in these steps, in this order.
    void load(const XmlDocument& config);
    void loadLayout(const XmlDocument& config);
    void loadWireImages(const XmlDocument& config);
    void loadCells(const XmlDocument& config);
    void loadSolution(const XmlDocument& config);
    void loadLamps(const XmlNode& lamps);
    void loadResult(const XmlDocument& config, const XmlNode& lamps);
    void propagate(std::vector<Cell>& grid, int column, int row, int side);
    void finishResult();
    [[nodiscard]] bool inGrid(int x, int y) const;

    int mColumns = 0;
    int mRows = 0;
    int mCellWidth = 0;
    int mCellHeight = 0;
    boost::intrusive_ptr<Kit::Image> mBackground;
    std::vector<Cell> mRed;
    std::vector<Cell> mRedInitial;
    std::vector<Cell> mRedSolution;
    std::vector<Cell> mWhite;
    std::vector<Cell> mWhiteInitial;
    std::vector<Cell> mWhiteSolution;
    ImageTable mWhiteImages;
    ImageTable mRedImages;
    ParticlesWrapperPtr mSiren;
    int mGridX = 0;
    int mGridY = 0;
    int mGridWidth = 0;
    int mGridHeight = 0;
    std::vector<Lamp> mLamps;
    float mCheckDelay = 0.0f;
    float mResultTimer = 0.0f;
    boost::intrusive_ptr<Kit::Image> mFailImage;
    boost::intrusive_ptr<Kit::Image> mOkImage;
    bool mFinished = false;
    bool mWon = false;
    float mGlowPhase = 0.0f;
    Kit::Rect mHover{0, 0, 0, 0};
    int mOffsetX = 0;
    int mOffsetY = 0;
    float mFailTime = 0.0f;
    float mCompleteTime = 0.0f;
    std::string mRotateSound;
    std::string mCompleteSound;
    std::string mFailSound;
    int mAutoSolve = 0;
    std::unique_ptr<WirePuzzleFinalEffect> mFinalEffect;
    std::unique_ptr<WirePuzzleShowSolutionHint> mHint;
    std::unique_ptr<WirePuzzleShowSolutionHint> mHintTemplate;
    // A lamp lit and the result not yet finished (the timer alone reads 0 for a time of 0).
    bool mResultPending = false;
    bool mRefused = true;
};
