#pragma once

// The grid's screen geometry (GridDrawer) and the drawer of the elements resting in it
// (GameMatch3::Match3GridDrawer). Rectangles are computed at every call and kept nowhere;
// divisions are integer divisions truncating toward zero.

#include "base/geometry.h"
#include "game/vectors.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

class XmlNode;

namespace Kit {
class Graphics;
}

class GridDrawer {
public:
    virtual ~GridDrawer() = default;
    // (column × cellWidth + left + cellWidth × 0.5, row × cellHeight + top + cellHeight × 0.5).
    [[nodiscard]] Vec2f cellCenter(int column, int row) const;

    int left = 0;
    int top = 0;
    int cellWidth = 1;
    int cellHeight = 1;
};

namespace GameMatch3 {

class Match3Drawer;
class Match3Element;
class Match3Grid;

class Match3GridDrawer {
public:
    // "x", "y", "cel_width", "cel_height" of the "Grid" node (0 when missing). A cell size
    // below 1 counts as 1 (one log line): rows and columns are found by dividing by it.
    Match3GridDrawer(const XmlNode& gridNode, Match3Drawer* drawer);
    Match3GridDrawer(int left, int top, int cellWidth, int cellHeight, Match3Drawer* drawer);
    virtual ~Match3GridDrawer() = default;

    // Every occupied cell, columns left to right, rows top down, at its elementRect.
    virtual void draw(Kit::Graphics* g, Match3Grid& grid);
    // Element::update for every occupied cell in the same order.
    virtual void update(float dt, Match3Grid& grid);

    // A w × h picture centred in the cell: {column × cw + cw / 2 + left − w / 2, row × ch +
    // ch / 2 + top − h / 2, w, h}.
    [[nodiscard]] Kit::Rect cellRect(int w, int h, int column, int row) const;
    // cellRect with the size of the type's normal record, at the element's cell; {0, 0, 0, 0}
    // for no element.
    [[nodiscard]] Kit::Rect elementRect(const Match3Element* element) const;
    // The element's width and height as elementRect sizes it (0 × 0 without a record).
    [[nodiscard]] Kit::Rect elementSize(const Match3Element* element) const;
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> elementImage(const Match3Element& element) const;

    GridDrawer geometry;
    Match3Drawer* drawer = nullptr; // not owned
};

// Places the element's centre in the middle of the rectangle (floats) and draws it.
void drawElementAt(Kit::Graphics* g, Match3Element& element, const Kit::Rect& rect);

} // namespace GameMatch3
