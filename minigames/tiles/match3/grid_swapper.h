#pragma once

// GridSwapper: the exchange of two neighbouring elements, lifted out of the grid while it
// runs, and the memory of the last forward swap so that a swap that made no match can go
// back. GameMatch3::Match3SwapperDrawer draws the exchange.

#include "base/geometry.h"

namespace Kit {
class Graphics;
}

namespace GameMatch3 {
class Match3Element;
class Match3Grid;
class Match3GridDrawer;
} // namespace GameMatch3

class GridSwapperHandler {
public:
    // The exchange's time is over; the board completes it.
    virtual void onSwapFinished() = 0;

protected:
    ~GridSwapperHandler() = default;
};

class GridSwapper {
public:
    GridSwapper(GameMatch3::Match3Grid* grid, float animTime, GridSwapperHandler* handler)
        : grid(grid), animTime(animTime), handler(handler) {}

    // A forward swap: the undo pair is forgotten, then begin.
    void start(int columnA, int rowA, int columnB, int rowB);
    // Lifts both elements out of the grid (they keep their column and row); when either cell
    // is empty both are cleared and nothing starts. The undo pair is kept, so a swap back
    // started here survives until it completes.
    void begin(int columnA, int rowA, int columnB, int rowB);
    // The handler is told once per exchange, in the first update at which elapsed ≥ animTime.
    void update(float dt);
    // Puts each element into the other's cell (column and row updated); remembers the pair
    // for a forward swap and forgets it for the swap back. Nothing when idle.
    void complete();
    // Begins the swap back of the remembered pair (after a forward swap that matched nothing);
    // nothing when no pair is remembered.
    void swapBack();
    // Both elements present.
    [[nodiscard]] bool isRunning() const { return first != nullptr && second != nullptr; }
    // The progress elapsed / animTime; 1 with a time of 0 or less (a swap that takes no time
    // is over at once).
    [[nodiscard]] float progress() const;

    GameMatch3::Match3Grid* grid = nullptr; // not owned
    GameMatch3::Match3Element* first = nullptr;
    GameMatch3::Match3Element* second = nullptr;
    GameMatch3::Match3Element* undoFirst = nullptr;
    GameMatch3::Match3Element* undoSecond = nullptr;
    float animTime = 0;
    float elapsed = 0;
    GridSwapperHandler* handler = nullptr;
    bool finished = false;
};

namespace GameMatch3 {

class Match3SwapperDrawer {
public:
    Match3SwapperDrawer(GridSwapper* swapper, Match3GridDrawer* gridDrawer)
        : swapper(swapper), gridDrawer(gridDrawer) {}
    virtual ~Match3SwapperDrawer() = default;

    // While a swap runs: f = cosineEase(t, 0, π)², the first element at firstRect, then the
    // second at secondRect.
    virtual void draw(Kit::Graphics* g);
    // Both elements by dt while a swap runs.
    void update(float dt);
    // elementRect(a) moved toward b's cell by f of the way, each product truncated.
    [[nodiscard]] Kit::Rect interpolatedRect(const Match3Element& a, const Match3Element& b, float f) const;
    // The eased fraction of the running swap: ((1 − cos(π min(t, 1))) / 2)².
    [[nodiscard]] float easedFraction() const;
    [[nodiscard]] Kit::Rect firstRect() const;
    [[nodiscard]] Kit::Rect secondRect() const;

    GridSwapper* swapper = nullptr;         // not owned
    Match3GridDrawer* gridDrawer = nullptr; // not owned
};

} // namespace GameMatch3
