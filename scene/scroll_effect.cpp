#include "scene/scroll_effect.h"

#include "scene/layer.h"
#include "scene/layer_group.h"

#include "effects/graphic.h"
#include "framework/app/kit_app_base.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ispy {

namespace {

int screenWidth() { return Kit::gAppBase != nullptr ? Kit::gAppBase->GetWidth() : 1024; }
int screenHeight() { return Kit::gAppBase != nullptr ? Kit::gAppBase->GetHeight() : 768; }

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
double firstTile(float pos, int size, float offset, float scale) {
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

} // namespace

ScrollEffect::ScrollEffect() = default;

ScrollEffect::~ScrollEffect() = default;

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
    for (const auto& drawer : mMemberDrawers) drawer->getMember().attachEffect(drawer.get());

    if (mCycleX || mCycleY) {
        // The tiles are drawn here; a picture the layers drew themselves would show once more
        // where the last tile of the previous frame left it.
        layer->Draw = false;
        for (const auto& drawer : mMemberDrawers) drawer->getMember().Draw = false;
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
    const double right = screenWidth();
    const double bottom = screenHeight();
    const double x0 = mCycleX ? firstTile(mPosX, mWidth, drawn.mOffset.x, drawn.mXScale) : mPosX;
    const double y0 = mCycleY ? firstTile(mPosY, mHeight, drawn.mOffset.y, drawn.mYScale) : mPosY;
    if (mCycleX && mCycleY) {
        for (double y = y0; y < bottom; y += mHeight)
            for (double x = x0; x < right; x += mWidth) {
                moved.setLeftTop(static_cast<float>(x), static_cast<float>(y));
                drawn.draw(g);
            }
    } else if (mCycleX) {
        for (double x = x0; x < right; x += mWidth) {
            moved.setLeftTop(static_cast<float>(x), mPosY);
            drawn.draw(g);
        }
    } else {
        for (double y = y0; y < bottom; y += mHeight) {
            moved.setLeftTop(mPosX, static_cast<float>(y));
            drawn.draw(g);
        }
    }
}

void GroupScrollHelper::draw(Kit::Graphics* g) {
    graphic::Graphic* drawn = mMember.getGraphic();
    if (drawn != nullptr) mScroll.drawScrolled(mGroup.getMetaGraphic(), *drawn, g);
}

} // namespace ispy
