/*
 * Turns grid cells into screen positions and draws and updates the elements resting in them. For
 * drawing, elementSize takes the picture's size from the drawer's record for the type, cellRect
 * centres it in the cell, and drawElementAt places and draws the element. Falling elements use the
 * same geometry, elementSize and drawElementAt, so a change here moves them too.
 */
#include "minigames/tiles/match3/match3_grid_drawer.h"

#include "base/logger.h"
#include "game/xml_node.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_grid.h"

// The half cell is added as a float, unlike in cellRect: with left 10 and cells 45 wide, the
// centre of column 2 is at 90 + 10 + 22.5 = 122.5.
Vec2f GridDrawer::cellCenter(int column, int row) const {
    return Vec2f(static_cast<float>(column * cellWidth + left) + static_cast<float>(cellWidth) * 0.5f,
                 static_cast<float>(row * cellHeight + top) + static_cast<float>(cellHeight) * 0.5f);
}

namespace GameMatch3 {

Match3GridDrawer::Match3GridDrawer(const XmlNode& gridNode, Match3Drawer* drawer)
    : Match3GridDrawer(gridNode.getInt("x"), gridNode.getInt("y"), gridNode.getInt("cel_width"),
                       gridNode.getInt("cel_height"), drawer) {}

Match3GridDrawer::Match3GridDrawer(int left, int top, int cellWidth, int cellHeight, Match3Drawer* drawer)
    : drawer(drawer) {
    geometry.left = left;
    geometry.top = top;
    // Clicks and falling heights are divided by the cell size.
    if (cellWidth < 1 || cellHeight < 1)
        Kit::GetGameLogger()->Log("Match3", Kit::Logger::Warning,
                                  "Grid cell %d x %d: a side below 1 counts as 1", cellWidth, cellHeight);
    geometry.cellWidth = cellWidth < 1 ? 1 : cellWidth;
    geometry.cellHeight = cellHeight < 1 ? 1 : cellHeight;
}

// The rectangle comes from the element's own column and row, not from x and y, so an element whose
// fields are out of date is drawn in another cell.
void Match3GridDrawer::draw(Kit::Graphics* g, Match3Grid& grid) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if (Match3Element* element = grid.getCell(x, y)) drawElementAt(g, *element, elementRect(element));
}

void Match3GridDrawer::update(float dt, Match3Grid& grid) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y)
            if (Match3Element* element = grid.getCell(x, y)) element->update(dt);
}

// Each half is truncated by itself. With cells 45 wide, left 10 and w 60, column 2 gives 90 + 22 +
// 10 − 30 = 92, so a picture wider than its cell reaches into the neighbours.
Kit::Rect Match3GridDrawer::cellRect(int w, int h, int column, int row) const {
    const int cw = geometry.cellWidth;
    const int ch = geometry.cellHeight;
    return Kit::Rect(column * cw + cw / 2 + geometry.left - w / 2, row * ch + ch / 2 + geometry.top - h / 2,
                     w, h);
}

Kit::Rect Match3GridDrawer::elementSize(const Match3Element* element) const {
    // The drawer may be null; sizes are then 0 x 0, and elementRect shrinks to a point at the
    // cell's middle.
    if (element == nullptr || drawer == nullptr) return Kit::Rect();
    const Match3ElementImage* record = drawer->normalRecord(element->type);
    return record != nullptr ? Kit::Rect(0, 0, record->width, record->height) : Kit::Rect();
}

Kit::Rect Match3GridDrawer::elementRect(const Match3Element* element) const {
    if (element == nullptr) return Kit::Rect();
    const Kit::Rect size = elementSize(element);
    return cellRect(size.mWidth, size.mHeight, element->column, element->row);
}

boost::intrusive_ptr<Kit::Image> Match3GridDrawer::elementImage(const Match3Element& element) const {
    return drawer != nullptr ? drawer->getImage(element) : nullptr;
}

// The rectangle sets the position alone; its size is not passed on to the element's draw.
void drawElementAt(Kit::Graphics* g, Match3Element& element, const Kit::Rect& rect) {
    element.setPosition(static_cast<float>(rect.mX) + static_cast<float>(rect.mWidth) * 0.5f,
                        static_cast<float>(rect.mY) + static_cast<float>(rect.mHeight) * 0.5f);
    element.draw(g);
}

} // namespace GameMatch3
