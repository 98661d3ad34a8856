// The minimap: a scaled picture of the maze's ground lights, walls and corners in a frame, hidden
// until the party uncovers it cell by cell with a soft edge.

#include "minigames/puzzles/maze/maze.h"

#include "effects/graphic.h"
#include "game/app_images.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>

namespace GameMaze {

namespace {

// Rings of soft edge around a revealed square, and the distance over which it fades.
constexpr int kEdgeRings = 9;
// One more than the ring count, so the outermost ring still shows: at distance 9 a pixel gains 255
// - 229 = 26.
constexpr float kEdgeFade = 10.0f;

bool isMapTile(int z) {
    return z == 100 || z == 200 || z == 300;
}

} // namespace

// Leaves mMap null when the background is missing or the maze is not loaded, and the reveal and
// draw methods take that as "no minimap". The loaded test also has to precede the division by
// mWidth.
void Maze::buildMinimap(const XmlNode& element) {
    mMapBackground = loadImage(element.getString("bkg"));
    const IntPair pos = parseIntPair(element.getString("pos"));
    mMapX = pos.first;
    mMapY = pos.second;
    if (!mMapBackground || !isLoaded()) {
        mMapBackground.reset();
        return;
    }
    const int backgroundWidth = mMapBackground->mWidth;
    const int backgroundHeight = mMapBackground->mHeight;
    // The cell size comes from the frame's width alone. A frame 205 wide around 20 columns gives
    // cells of 10, a map of 202 with its one-pixel border, and an offset of 1. A frame 24 wide
    // gives 19 / 20 = 0: a map of 2 by 2 pixels without cells, which passes the test below.
    const int m = (backgroundWidth - 5) / mWidth;
    const int w = mWidth * m + 2;
    const int h = mHeight * m + 2;
    if (m < 0 || w <= 0 || h <= 0) {
        // A frame of 4 pixels or less leaves no room for even the border of a map.
        logMazeProblem("the minimap background is " + std::to_string(backgroundWidth) +
                       " pixels wide: no minimap");
        mMapBackground.reset();
        return;
    }
    mMapCell = m;
    mMapWidth = w;
    mMapHeight = h;
    mMapOffsetX = (backgroundWidth - w) / 2;
    mMapOffsetY = (backgroundHeight - h) / 2;

    mMap = std::make_unique<Kit::MemoryImage>();
    mMap->Create(w, h);
    mMap->Clear();
    mMap->SetImageMode(true, true);
    {
        // The inner scope ends this graphics object before the pixels are edited directly.
        Kit::Graphics g(mMap.get());
        g.SetColor(Kit::Color(180, 180, 180, 255));
        g.SetColorizeImages(true);
        // The ground of the map is the part of the frame it will cover, tinted grey.
        g.DrawImage(mMapBackground.get(), 0, 0, Kit::Rect(mMapOffsetX, mMapOffsetY, w, h));
        if (m > 0) {
            const float scale = static_cast<float>(m) / static_cast<float>(kCellSize);
            for (int r = 0; r < mHeight; ++r) {
                for (int c = 0; c < mWidth; ++c) {
                    for (CellGraphic& entry : cell(c, r).drawList) {
                        if (!isMapTile(entry.z)) continue;
                        // These are the cells' own graphics, not copies, so the scale is set back
                        // to 1 after drawing.
                        entry.graphic->setScale(scale);
                        entry.graphic->setLeftTop(static_cast<float>(1 + c * m),
                                                  static_cast<float>(1 + r * m));
                        entry.graphic->draw(&g);
                        entry.graphic->setScale(1.0f);
                    }
                }
            }
        }
    }
    // Clearing the alpha byte hides the picture but keeps its colours. Revealing a cell then needs
    // to raise alpha and nothing else.
    std::uint32_t* bits = mMap->GetBits();
    for (int i = 0; i < w * h; ++i)
        bits[i] &= 0x00FFFFFFu;
    mMap->BitsChanged();

    if (element.hasAttribute("position"))
        mPositionMarker = ParticlesWrapperPtr(new ParticlesWrapper(element.getString("position")));
    if (element.hasAttribute("exit"))
        mExitMarker = ParticlesWrapperPtr(new ParticlesWrapper(element.getString("exit")));

    // A map without cells (cell size 0) stays hidden: the walk reveals only while cells have a
    // size, and the start's reveal would otherwise uncover the whole 2 × 2 frame of it.
    if (m > 0) revealMinimapCell(mStartColumn, mStartRow);
}

// Adds soft-edge alpha to one pixel according to its distance from the square at x0, y0. The gain
// is added to what is there, so edges of neighbouring cells build up, and revealing the same cell
// again would brighten its edge further.
void Maze::raiseAlpha(int x0, int m, int y0, int px, std::uint32_t* pixels, int py, int width, int height) {
    // The rings may run off the image, so the clipping is done here for each pixel.
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    int dx = 0;
    if (px < x0)
        dx = x0 - px;
    else if (px > x0 + m)
        dx = px - x0 - m;
    int dy = 0;
    if (py < y0)
        dy = y0 - py;
    else if (py > y0 + m)
        dy = py - y0 - m;
    // The straight-line distance rounds the corners: 3 across and 4 down is 5, which gives f = 0.5
    // and a gain of 128.
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const float f = std::clamp(d / kEdgeFade, 0.0f, 1.0f);
    std::uint32_t& pixel =
        pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)];
    const int old = static_cast<int>(pixel >> 24);
    // Without the cap, a sum such as 200 + 128 would not fit the alpha byte.
    const int alpha = std::min(255, old + 255 - static_cast<int>(f * 255.0f));
    pixel = (pixel & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

void Maze::revealMinimapCell(int column, int row) {
    if (!mMap) return;
    const int m = mMapCell;
    const int width = mMap->mWidth;
    const int height = mMap->mHeight;
    std::uint32_t* bits = mMap->GetBits();
    // The 1 skips the border, as when the tiles were drawn: with cells of 10, column 3 covers
    // pixels 31 to 40.
    const int x0 = column * m + 1;
    const int y0 = row * m + 1;
    // The square stays inside the image even for a cell off the grid.
    for (int y = std::max(y0, 0); y < std::min(y0 + m, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + m, width); ++x)
            bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] |= 0xFF000000u;
    // Each pass walks the outline of a square one pixel larger on every side than the last.
    for (int k = 1; k <= kEdgeRings; ++k) {
        const int left = x0 - k;
        const int right = x0 + m + k - 1;
        const int top = y0 - k;
        const int bottom = y0 + m + k - 1;
        for (int x = left; x <= right; ++x) {
            raiseAlpha(x0, m, y0, x, bits, top, width, height);
            raiseAlpha(x0, m, y0, x, bits, bottom, width, height);
        }
        for (int y = top; y <= bottom; ++y) {
            raiseAlpha(x0, m, y0, left, bits, y, width, height);
            raiseAlpha(x0, m, y0, right, bits, y, width, height);
        }
    }
    // The pixels were written directly, so the image has to be told before it is drawn again.
    mMap->BitsChanged();
    mMap->CommitBits();
}

void Maze::drawMinimap(Kit::Graphics* g) {
    if (!mMap) return;
    {
        Kit::Graphics frame(*g);
        frame.SetColorizeImages(false);
        frame.DrawImage(mMapBackground.get(), mMapX, mMapY);
    }
    {
        Kit::Graphics map(*g);
        map.SetColorizeImages(false);
        map.SetFastStretch(false);
        map.SetLinearBlend(true);
        map.DrawImage(mMap.get(), mMapX + mMapOffsetX, mMapY + mMapOffsetY);
    }
    // The two border pixels vanish in the division for a maze more than two cells wide: 202 / 20
    // is 10 again. Column 3 then puts a marker at 35, the middle of its cell.
    const int mw = mMap->mWidth / mWidth;
    const int mh = mMap->mHeight / mHeight;
    auto place = [&](ParticlesWrapper* marker, int column, int row) {
        if (marker == nullptr) return;
        marker->setPosition(mw * column + mw / 2 + mMapOffsetX + mMapX,
                            mh * row + mh / 2 + mMapOffsetY + mMapY);
        marker->draw(g);
    };
    // Dividing the party's pixel position by the cell size makes the marker jump from cell to cell
    // instead of gliding.
    place(mPositionMarker.get(), mPartyX / kCellSize, mPartyY / kCellSize);
    place(mExitMarker.get(), mExitColumn, mExitRow);
}

} // namespace GameMaze
