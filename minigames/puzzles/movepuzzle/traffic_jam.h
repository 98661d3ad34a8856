#pragma once

// TrafficJam: the sliding-car puzzle. A square grid of N × N cells holds cars one cell wide and
// several long; the player drags a car along its own axis until the target car has a free way
// to the exit at the left end of the exit row, then the target drives off. The model reads one
// "Parking" element, takes mouse events in its own coordinates (the grid rectangle is given in
// them), draws itself and reports through isExitFinished when the exit drive is over. It knows
// nothing of boards or scenes; the move-puzzle board derives from it and overrides its five
// virtual operations.
//
// Level data is untrusted. A "Parking" is refused (one log line; no grid, no cars, no images,
// every mouse event does nothing, never solved) when N is below 1 or above kMaxSize, when the
// cell size width / N is below 1, when the exit cell lies outside the grid, or when the grid
// rectangle lies beyond kMaxCoordinate. At most N × N cars are read; a car whose anchor cell is
// N cells or more outside the grid can never cover a cell and is left out; extents are held to
// N; a car shorter than one cell or with an angle outside 0..3 covers no cell and is left out
// (a short target is read as one cell, a target at such an angle at angle 0; one line for the
// file each); a car that would cover every cell an earlier car holds is left out (one line for
// the file), unless it is the target, which is kept while the cars wholly beneath it are left
// out; the rest (partial overlaps, cars partly outside) plays: cells outside the grid are
// skipped and a later car overwrites an earlier one.
//
// A puzzle without a target car is never solved and never finishes (startExit does nothing).
//
// Cursor numbers: 0 normal, 1 over a car that can be taken, 2 dragging, 14 grabbing a car.

#include "effects/image_graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

class XmlNode;
namespace Kit {
class Graphics;
class Image;
} // namespace Kit

class TrafficJam {
public:
    static constexpr int kMaxSize = 64;
    // Grid rectangles reach at most this far from the origin (far beyond any screen), so that
    // every pixel sum stays inside an int.
    static constexpr int kMaxCoordinate = 1 << 16;
    static constexpr int kCursorNormal = 0;
    static constexpr int kCursorOverCar = 1;
    static constexpr int kCursorDragging = 2;
    static constexpr int kCursorGrab = 14;

    // A car: an image graphic turned by quarter turns about its pivot, which sits on the anchor
    // cell's centre.
    class Car : public graphic::ImageGraphic {
    public:
        // "ox", "oy", the image of "path" (none when it does not load), "angle" (Rotation =
        // angle × 1.5707964), extent = "length" − 1, "needCursorChange" (true when absent).
        explicit Car(const XmlNode& node);
        // Keeps the anchor and puts the pivot on it: LeftTop = (px − ox, py − oy).
        void moveTo(int px, int py);
        // Odd angles move up and down.
        [[nodiscard]] bool isVertical() const { return (angle & 1) != 0; }

        int ox = 0;
        int oy = 0;
        // 0 towards larger columns, 1 smaller rows, 2 smaller columns, 3 larger rows.
        int angle = 0;
        // Cells beyond the anchor cell.
        int extent = 0;
        bool needCursorChange = true;
        std::string moveSound;
        // Anchor position in pixels.
        int px = 0;
        int py = 0;
    };
    using CarPtr = boost::intrusive_ptr<Car>;

    struct ExitParams {
        float delay = 0.0f; // seconds before the drive starts
        int column = 0;     // cells to drive to the left
    };

    TrafficJam() = default;
    TrafficJam(const TrafficJam&) = delete;
    TrafficJam& operator=(const TrafficJam&) = delete;
    virtual ~TrafficJam();

    // --- virtual slots, in this order ---------------------------------------------------------
    // Drawn between the exit image and the cars; nothing here.
    virtual void drawUnderCars(Kit::Graphics* g) {}
    // The target car moves column × cell pixels left over [delay, delay + 1] s with an ease-in;
    // nothing without a target.
    virtual void startExit(const ExitParams* params);
    // Solved and the target's effectors all finished; false without a target.
    [[nodiscard]] virtual bool isExitFinished();
    // Once solved, the target's effectors advance by dt seconds.
    virtual void update(float dt);
    // Background at (0, 0), the exit image, drawUnderCars, the cars in file order.
    virtual void draw(Kit::Graphics* g);

    // --- the rest ------------------------------------------------------------------------------
    // Reads the "Parking" element once, on an empty model; false (one log line, model left
    // empty) for a refused one.
    bool load(const XmlNode& parking);
    // clickCount: 1 or 2 left button, −1 right, 3 middle. A press while a button is recorded
    // first ends that drag as its release would: a release that never came blocks no press.
    void mouseDown(int clickCount, int x, int y);
    // Every mouse move and drag.
    void mouseDrag(int x, int y);
    void mouseUp(int clickCount);
    // The anchor snaps to the centre of (c, r); every covered cell inside the grid points to
    // the car.
    void placeCar(Car* car, int c, int r);
    void removeCar(Car* car);
    // A free way from the exit column to the target sets solved and starts the exit.
    void checkSolved();

    // --- state, for the board, the sublocation and tests ----------------------------------------
    [[nodiscard]] bool isLoaded() const { return mSize > 0; }
    [[nodiscard]] int gridSize() const { return mSize; }
    [[nodiscard]] int cellSize() const { return mCellSize; }
    [[nodiscard]] const Kit::Rect& gridRect() const { return mRect; }
    [[nodiscard]] int exitColumn() const { return mExitColumn; }
    [[nodiscard]] int exitRow() const { return mExitRow; }
    [[nodiscard]] int exitOffset() const { return mExitOffset; }
    // x is −1 when "position" was absent.
    [[nodiscard]] const Kit::Point& position() const { return mPosition; }
    [[nodiscard]] const std::vector<CarPtr>& cars() const { return mCars; }
    // The car covering (c, r), or null (also outside the grid).
    [[nodiscard]] Car* carAt(int c, int r) const;
    [[nodiscard]] Car* targetCar() const { return mTarget; }
    [[nodiscard]] Car* heldCar() const { return mHeld; }
    [[nodiscard]] bool isSolved() const { return mSolved; }
    [[nodiscard]] int dragButton() const { return mDragButton; }
    [[nodiscard]] int dragMin() const { return mDragMin; }
    [[nodiscard]] int dragMax() const { return mDragMax; }
    [[nodiscard]] Kit::Image* backgroundImage() const { return mBackground.get(); }
    [[nodiscard]] Kit::Image* exitImage() const { return mExitImage.get(); }
    // The pixel centre of a column or row.
    [[nodiscard]] int columnCentre(int c) const { return mRect.mX + c * mCellSize + mCellSize / 2; }
    [[nodiscard]] int rowCentre(int r) const { return mRect.mY + r * mCellSize + mCellSize / 2; }

protected:
    [[nodiscard]] bool insideGrid(int c, int r) const { return c >= 0 && r >= 0 && c < mSize && r < mSize; }
    [[nodiscard]] bool insideRect(int x, int y) const;
    // The cell under a pixel (floor division, so points left of or above the grid give
    // negative cells).
    [[nodiscard]] int columnAt(int x) const;
    [[nodiscard]] int rowAt(int y) const;
    // The grid cells a car anchored at (c, r) covers, inside the grid.
    [[nodiscard]] std::vector<std::size_t> coveredCells(const Car& car, int c, int r) const;
    void setCursor(int number) const;

    std::vector<CarPtr> mCars;
    std::vector<Car*> mGrid; // column + row × N; not owning
    boost::intrusive_ptr<Kit::Image> mBackground;
    boost::intrusive_ptr<Kit::Image> mExitImage;
    Kit::Rect mRect;
    int mCellSize = 0;
    int mSize = 0;
    int mExitOffset = 0;
    int mExitColumn = 0;
    int mExitRow = 0;
    Kit::Point mPosition{-1, 0};
    Car* mTarget = nullptr;
    Car* mHeld = nullptr;
    int mGrabDx = 0;
    int mGrabDy = 0;
    int mDragMin = 0;
    int mDragMax = 0;
    int mGrabColumn = 0;
    int mGrabRow = 0;
    int mDragButton = 0;
    bool mSolved = false;

private:
    [[nodiscard]] bool isFree(int c, int r) const { return insideGrid(c, r) && carAt(c, r) == nullptr; }
    // The last free index reached from `from` by `step` along a column (vertical) or row;
    // from − step when `from` itself is not free.
    [[nodiscard]] int reach(int from, int step, bool vertical, int fixed) const;
    void computeDragLimits();
    // The release of the recorded button: the held car (if any) goes to the cell under its anchor,
    // with its sounds, and the exit row is checked.
    void endDrag();
};
