#include "scene/scroll_effect.h"

#include "scene/layer.h"
#include "scene/layer_group.h"

#include "base/matrix3.h"
#include "base/transform2d.h"
#include "effects/graphic.h"
#include "effects/image_graphics.h"
#include "framework/app/kit_app_base.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ispy {

namespace {

// Tiles that start further left (up) than this beyond the graphic's own reach are off-screen
// whatever its offset and scale; a larger reach from data is held to it, which keeps the loop
// short for any position.
constexpr double kMaxReach = 16384.0;

// The first tile position along one cycling axis, a member of pos + k × size (k whole).
// A position above 0 steps back to the tile that covers the screen's edge, in (−size, 0]. A
// position at or below 0 is kept, unless its tiles start so far off-screen that not even the
// graphic's offset and scale bring them back; then it moves forward by whole tiles to the
// last one that still lies beyond that reach. Either way the visible tiles are unchanged.
// A position that is not finite gives NaN (no tile).
double firstTileWithinReach(float pos, int size, float offset, float scale) {
    const double p = pos;
    const double s = size;
    if (p > 0) {
        double r = std::fmod(p, s);
        if (r > 0) r -= s;
        return r;
    }
    const double reach = std::min(kMaxReach, std::fabs(static_cast<double>(offset)) +
                                                 s * std::max(1.0, std::fabs(static_cast<double>(scale))));
    const double limit = -reach;
    if (p < limit) return limit - std::fmod(limit - p, s);
    return p;
}

// Where a graphic can put pixels, in the coordinates it is drawn in (before the context's
// translation): [left, right) × [top, bottom).
struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double area = 0; // of the box without its margin
};

// A picture's box, generous enough for every way it may be drawn: unscaled at offset +
// left-top, scaled about its centre, or through its transform (the image centred on the
// origin, then moved half a pixel). The margin covers filtering and truncation. False when
// the graphic's kind or its numbers do not say where it draws; the tiling then draws every
// tile as it comes.
bool pictureBox(const graphic::Graphic& drawn, Box& box) {
    const auto* picture = dynamic_cast<const graphic::SharedImageGraphic*>(&drawn);
    if (picture == nullptr) return false;
    if (!picture->mImage) {
        box = Box{0, 0, -1, -1}; // draws nothing anywhere
        return true;
    }
    const double w = picture->mImage->mWidth, h = picture->mImage->mHeight;
    const double ox = drawn.mOffset.x, oy = drawn.mOffset.y;
    double left = ox + drawn.mLeftTop.x, top = oy + drawn.mLeftTop.y;
    double right = left + w, bottom = top + h;
    auto include = [&](double x, double y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    };
    const double cx = ox + drawn.mCenter.x - 0.5, cy = oy + drawn.mCenter.y - 0.5;
    const double sw = std::fabs(static_cast<double>(drawn.mXScale)) * w / 2;
    const double sh = std::fabs(static_cast<double>(drawn.mYScale)) * h / 2;
    include(cx - sw, cy - sh);
    include(cx + sw, cy + sh);
    const Kit::Transform2D transform = drawn.getTransform();
    const Kit::Matrix3& m = transform.GetMatrix();
    for (const double u : {-w / 2, w / 2})
        for (const double v : {-h / 2, h / 2})
            include(m.m[0][0] * u + m.m[0][1] * v + m.m[0][2] - 0.5,
                    m.m[1][0] * u + m.m[1][1] * v + m.m[1][2] - 0.5);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return false;
    const double margin =
        3 + 1e-5 * (std::fabs(left) + std::fabs(right) + std::fabs(top) + std::fabs(bottom));
    box = Box{left - margin, top - margin, right + margin, bottom + margin, (right - left) * (bottom - top)};
    return true;
}

// How many times over the tiles that reach the clip may cover it in one frame. A tiling
// covers it about once; a picture scaled far beyond its tile step would cover it once per
// tile, up to millions of times. Beyond the limit the tiles drawn first, which the later ones
// cover, are left out.
constexpr double kMaxOverdraw = 16;

// The tile positions along one axis as the tiling steps through them: from the first one,
// a whole size at a time, up to the screen's far edge. An axis without cycling has one.
std::vector<double> tilePositions(bool cycling, double first, int size, double end) {
    std::vector<double> positions;
    if (!cycling) {
        positions.push_back(first);
        return positions;
    }
    for (double p = first; p < end; p += size)
        positions.push_back(p);
    return positions;
}

// The values of s for which base + s × slope ≤ limit (below) or ≥ limit (above), narrowed
// into [lo, hi].
void narrow(double base, double slope, double limit, bool below, double& lo, double& hi) {
    if (slope == 0) {
        if (below ? base > limit : base < limit) hi = lo - 1;
        return;
    }
    const double s = (limit - base) / slope;
    if (below == (slope > 0))
        hi = std::min(hi, s);
    else
        lo = std::max(lo, s);
}

} // namespace

ScrollEffect::ScrollEffect() = default;

ScrollEffect::~ScrollEffect() {
    dropMemberDrawers();
}

void ScrollEffect::dropMemberDrawers() {
    for (const auto& drawer : mMemberDrawers)
        if (Layer* member = drawer->getMember()) member->detachEffect(drawer.get());
    mMemberDrawers.clear();
}

graphic::Graphic* ScrollEffect::movedGraphic(Layer& layer) {
    if (auto* group = dynamic_cast<LayerGroup*>(&layer)) return &group->getMetaGraphic();
    return layer.getGraphic();
}

void ScrollEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    mSpeedX = node.getFloat("speed_x");
    mSpeedY = node.getFloat("speed_y");
    mLoadedFromX = node.getFloat("from_x");
    mLoadedFromY = node.getFloat("from_y");
    mLoadedToX = node.getFloat("to_x");
    mLoadedToY = node.getFloat("to_y");
    mFromX = mLoadedFromX;
    mFromY = mLoadedFromY;
    mToX = mLoadedToX;
    mToY = mLoadedToY;
    if (node.hasAttribute("cycle") && node.getBool("cycle")) {
        mCycleX = true;
        mCycleY = true;
    } else {
        mCycleX = node.getBool("cycle_x");
        mCycleY = node.getBool("cycle_y");
    }
}

void ScrollEffect::start() {
    Layer* layer = getTargetLayer();
    graphic::Graphic* graphic = layer != nullptr ? movedGraphic(*layer) : nullptr;
    if (graphic == nullptr) return;
    Effect::start();
    mImage = graphic->getImage();
    mWidth = graphic->getWidth();
    mHeight = graphic->getHeight();

    // From the loaded values every time: adding the position to bounds already moved would
    // drift them at each restart.
    const float baseX = graphic->mLeftTop.x + graphic->mOffset.x;
    const float baseY = graphic->mLeftTop.y + graphic->mOffset.y;
    mFromX = mLoadedFromX + baseX;
    mToX = mLoadedToX + baseX;
    mPosX = baseX;
    mFromY = mLoadedFromY + baseY;
    mToY = mLoadedToY + baseY;
    mPosY = baseY;
    if (mCycleX) {
        mFromX = 0;
        mToX = mSpeedX != 0 ? -static_cast<float>(mWidth) : 0.0f;
    }
    if (mCycleY) {
        mFromY = 0;
        mToY = mSpeedY != 0 ? -static_cast<float>(mHeight) : 0.0f;
    }
    if (mToX < mFromX) std::swap(mFromX, mToX);
    if (mToY < mFromY) std::swap(mFromY, mToY);

    layer->attachEffect(this);
    auto* group = dynamic_cast<LayerGroup*>(layer);
    if (group != nullptr && mMemberDrawers.empty()) {
        for (Layer* member : group->getMembers())
            mMemberDrawers.push_back(std::make_unique<GroupScrollHelper>(*this, *member, *group));
    }
    for (const auto& drawer : mMemberDrawers)
        if (Layer* member = drawer->getMember()) member->attachEffect(drawer.get());

    if (mCycleX || mCycleY) {
        // The tiles are drawn here; a picture the layers drew themselves would show once more
        // where the last tile of the previous frame left it.
        layer->Draw = false;
        for (const auto& drawer : mMemberDrawers)
            if (Layer* member = drawer->getMember()) member->Draw = false;
    }
}

void ScrollEffect::update(float dt) {
    mPosX += mSpeedX * dt;
    mPosY += mSpeedY * dt;
    if (mSpeedX < 0 && mPosX < mFromX)
        mPosX = mToX;
    else if (mSpeedX > 0 && mPosX > mToX)
        mPosX = mFromX;
    if (mSpeedY < 0 && mPosY < mFromY)
        mPosY = mToY;
    else if (mSpeedY > 0 && mPosY > mToY)
        mPosY = mFromY;
}

void ScrollEffect::stop() {
    Layer* layer = getTargetLayer();
    const graphic::Graphic* graphic = layer != nullptr ? movedGraphic(*layer) : nullptr;
    if (graphic == nullptr) return;
    mPosX = graphic->mLeftTop.x + graphic->mOffset.x;
    mPosY = graphic->mLeftTop.y + graphic->mOffset.y;
}

void ScrollEffect::draw(Kit::Graphics* g) {
    if (!mMemberDrawers.empty()) return;
    Layer* layer = getTargetLayer();
    graphic::Graphic* graphic = layer != nullptr ? movedGraphic(*layer) : nullptr;
    if (graphic != nullptr) drawScrolled(*graphic, *graphic, g);
}

void ScrollEffect::drawScrolled(graphic::Graphic& moved, graphic::Graphic& drawn, Kit::Graphics* g) {
    if (!mCycleX && !mCycleY) {
        // The layer draws the picture itself at its next frame.
        moved.setLeftTop(mPosX, mPosY);
        return;
    }
    // A picture without size would never leave the loop along its axis.
    if ((mCycleX && mWidth <= 0) || (mCycleY && mHeight <= 0)) return;
    const double right = Kit::AppScreenWidth();
    const double bottom = Kit::AppScreenHeight();
    const double x0 = mCycleX ? firstTileWithinReach(mPosX, mWidth, drawn.mOffset.x, drawn.mXScale) : mPosX;
    const double y0 = mCycleY ? firstTileWithinReach(mPosY, mHeight, drawn.mOffset.y, drawn.mYScale) : mPosY;
    const std::vector<double> xs = tilePositions(mCycleX, x0, mWidth, right);
    const std::vector<double> ys = tilePositions(mCycleY, y0, mHeight, bottom);
    if (xs.empty() || ys.empty()) return;
    auto place = [&](double x, double y) { moved.setLeftTop(static_cast<float>(x), static_cast<float>(y)); };

    // Only the tiles whose picture can reach the clip are drawn; the others would be clipped
    // away whole, and a small picture far off-screen would otherwise cost thousands of draws
    // per frame. A tile's box is the first tile's moved by the step between them, measured
    // across the whole run of tiles so that rounding in the measure stays below the margin.
    Box first, lastX, lastY;
    place(xs.front(), ys.front());
    bool clipped = g != nullptr && g->mScaleX == 1.0f && g->mScaleY == 1.0f && pictureBox(drawn, first);
    if (clipped) {
        place(xs.back(), ys.front());
        clipped = pictureBox(drawn, lastX);
    }
    if (clipped) {
        place(xs.front(), ys.back());
        clipped = pictureBox(drawn, lastY);
    }
    if (!clipped) {
        for (const double y : ys)
            for (const double x : xs) {
                place(x, y);
                drawn.draw(g);
            }
        return;
    }
    const double spanX = xs.back() - xs.front(), spanY = ys.back() - ys.front();
    // The box's move per unit of x and of y.
    const double xdx = spanX > 0 ? (lastX.left - first.left) / spanX : 0;
    const double xdy = spanX > 0 ? (lastX.top - first.top) / spanX : 0;
    const double ydx = spanY > 0 ? (lastY.left - first.left) / spanY : 0;
    const double ydy = spanY > 0 ? (lastY.top - first.top) / spanY : 0;
    const Kit::Rect& clip = g->mClipRect;
    const double clipLeft = clip.mX - static_cast<double>(g->mTransX);
    const double clipTop = clip.mY - static_cast<double>(g->mTransY);
    const double clipRight = clipLeft + clip.mWidth, clipBottom = clipTop + clip.mHeight;
    if (clip.mWidth > 0 && clip.mHeight > 0 && first.right > first.left) {
        // Per row, the run of tiles whose box meets the clip.
        struct Run {
            double y;
            std::vector<double>::const_iterator from, to;
        };
        std::vector<Run> runs;
        std::size_t count = 0;
        for (const double y : ys) {
            const double dy = y - ys.front();
            const double left = first.left + dy * ydx, right = first.right + dy * ydx;
            const double top = first.top + dy * ydy, bottom = first.bottom + dy * ydy;
            // The x distances s from the first tile at which this row's box meets the clip.
            double lo = 0, hi = spanX;
            narrow(left, xdx, clipRight, true, lo, hi);
            narrow(right, xdx, clipLeft, false, lo, hi);
            narrow(top, xdy, clipBottom, true, lo, hi);
            narrow(bottom, xdy, clipTop, false, lo, hi);
            if (!(lo <= hi)) continue;
            const auto from = std::lower_bound(xs.begin(), xs.end(), xs.front() + lo - 1);
            const auto to = std::upper_bound(from, xs.end(), xs.front() + hi + 1);
            runs.push_back(Run{y, from, to});
            count += static_cast<std::size_t>(to - from);
        }
        const double clipArea = static_cast<double>(clip.mWidth) * clip.mHeight;
        const double tileArea = std::max(1.0, std::min(first.area, clipArea));
        const double allowed = std::max(1.0, std::floor(kMaxOverdraw * clipArea / tileArea));
        std::size_t skip =
            static_cast<double>(count) > allowed ? count - static_cast<std::size_t>(allowed) : 0;
        for (const Run& run : runs)
            for (auto x = run.from; x != run.to; ++x) {
                if (skip > 0) {
                    --skip;
                    continue;
                }
                place(*x, run.y);
                drawn.draw(g);
            }
    }
    // Where the last tile leaves the graphic, as when every tile is drawn.
    place(xs.back(), ys.back());
}

void GroupScrollHelper::draw(Kit::Graphics* g) {
    if (mScroll == nullptr || mMember == nullptr || mGroup == nullptr) return;
    graphic::Graphic* drawn = mMember->getGraphic();
    if (drawn != nullptr) mScroll->drawScrolled(mGroup->getMetaGraphic(), *drawn, g);
}

} // namespace ispy
