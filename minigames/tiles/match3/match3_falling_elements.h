#pragma once

// GameMatch3::Match3FallingElements: everything that falls. Elements above the holes left by a
// match and new elements from above the grid fall under gravity, each held by a holder that
// owns it, and land in the grid cell by cell. "collide" plays at every landing.

#include <memory>
#include <vector>

class GridSwapper;

namespace Kit {
class Graphics;
}

namespace GameMatch3 {

class Match3Element;
class Match3Grid;
class Match3GridDrawer;
class Match3Remover;
class Match3Selection;

class Match3FallingElementsHandler {
public:
    // In the step in which the last falling element landed.
    virtual void onAllFallen() = 0;

protected:
    ~Match3FallingElementsHandler() = default;
};

class Match3FallingElementHolder {
public:
    Match3FallingElementHolder(std::unique_ptr<Match3Element> element, float y, float acceleration,
                               float maxSpeed, float speed);
    // Deletes the element when it still holds one.
    virtual ~Match3FallingElementHolder();

    std::unique_ptr<Match3Element> element;
    float y = 0; // screen y of the element's cell top edge
    float acceleration = 0;
    float maxSpeed = 0;
    float speed = 0;
    float delay = 0; // seconds before it starts to move
};

class Match3FallingElements {
public:
    // One empty list per column; loads "collide" ("sounds/collide.ogg", empty group).
    Match3FallingElements(Match3Grid* grid, Match3GridDrawer* gridDrawer, Match3Selection* selection,
                          GridSwapper* swapper, Match3Remover* remover, Match3FallingElementsHandler* handler,
                          float fallFromY, float acceleration, float maxSpeed, float initialSpeed);
    // Unloads "collide"; every holder goes with its element.
    virtual ~Match3FallingElements();
    Match3FallingElements(const Match3FallingElements&) = delete;
    Match3FallingElements& operator=(const Match3FallingElements&) = delete;

    [[nodiscard]] std::unique_ptr<Match3FallingElementHolder>
    newHolder(std::unique_ptr<Match3Element> element, float y) const;
    // At fallFromY on top of the column's list, restacked; an element for a column outside
    // the grid is deleted.
    void addNewElement(int column, std::unique_ptr<Match3Element> element);
    // Lifts the element of (x, y) out of the grid into the column's falling list, when the
    // cell below is free; the bottom row never falls. A selected element loses its selection.
    void makeFall(int x, int y);
    // The j-th holder of every column (lowest first) waits 0.1 × j s.
    void setStartDelays();
    // Every holder at least one cell height above the one below it.
    void restack();
    // One step: movement, landings ("collide" each), the list tidied, onAllFallen once when
    // the last one landed in this step.
    void update(float dt);
    [[nodiscard]] bool isFalling(const Match3Element* element) const;
    [[nodiscard]] int fallingCount() const;
    void clearAll();
    // (trunc(y) − top, one cell height less when negative) / cell height: 1 pixel above the
    // top gives −1.
    [[nodiscard]] int rowOf(int column, int holderIndex) const;
    // From rowOf (at most the bottom row) up to row 0, the first free cell; −1 when none.
    [[nodiscard]] int landingRow(int holderIndex, int column) const;
    // Empty in the grid, not a cell of a running swap, not being removed.
    [[nodiscard]] bool isCellFree(int column, int row) const;
    // Part of drawing: each holder at its column and falling height; a delayed holder at or
    // above the screen top is skipped.
    virtual void draw(Kit::Graphics* g);

    float fallFromY = 0;
    float acceleration = 0;
    float maxSpeed = 0;
    float initialSpeed = 0;
    int width = 0;
    int height = 0;
    Match3Grid* grid = nullptr;             // not owned
    Match3GridDrawer* gridDrawer = nullptr; // not owned
    Match3Selection* selection = nullptr;   // not owned
    GridSwapper* swapper = nullptr;         // not owned
    Match3Remover* remover = nullptr;       // not owned
    Match3FallingElementsHandler* handler = nullptr;
    std::vector<std::vector<std::unique_ptr<Match3FallingElementHolder>>> fallingColumns;
};

} // namespace GameMatch3
