/*
 * Connects a simulated rope to the scene. Loading stores the two ends with their position types
 * and lays the rope out at the bare points; each update resolves the ends afresh and passes them
 * to the rope before the layer's own update. The graphic must stay a rope throughout, since
 * getRope casts without a check.
 */
#include "scene/rope_layer.h"

#include "scene/effect.h"

#include "effects/rope.h"

#include <algorithm>

namespace ispy {

namespace {

constexpr const char* kFree = "free:";

} // namespace

// Never a plain graphic: without "path" the rope has no image and draws nothing.
RopeLayer::RopeLayer() {
    Graphic = graphic::GraphicPtr(new graphic::Rope(std::string()));
}

graphic::Rope* RopeLayer::getRope() const {
    return static_cast<graphic::Rope*>(Graphic.get());
}

bool RopeLayer::update(float dt) {
    // Resolved into locals so that mStart and mEnd keep the loaded values, which every later
    // update resolves again.
    Vec2f start = mStart;
    Vec2f end = mEnd;
    resolveTargetPosition(mStartType, mStart, Vec2f(0, 0), this, mLevel, start);
    resolveTargetPosition(mEndType, mEnd, Vec2f(0, 0), this, mLevel, end);
    graphic::Rope* rope = getRope();
    if (!mPlaced) {
        mPlaced = true;
        if (start.x != mStart.x || start.y != mStart.y || end.x != mEnd.x || end.y != mEnd.y)
            rope->setup(mSegmentLength, mSegmentCount, mStartType == kFree, mEndType == kFree, start.x,
                        start.y, end.x, end.y);
    }
    rope->setStart(start.x, start.y);
    rope->setEnd(end.x, end.y);
    return SpecLayer::update(dt);
}

bool RopeLayer::loadInLevel(Level* level, const XmlNode* node, const Vec2f& offset) {
    if (node == nullptr) return true;
    mName = node->getString("name");
    mLevel = level;
    // Comes before getRope, as the replacement would leave an earlier pointer on the old rope.
    if (node->hasAttribute("path")) Graphic = graphic::GraphicPtr(new graphic::Rope(node->getString("path")));
    graphic::Rope* rope = getRope();

    // 0, a negative length and a missing one give the defaults.
    float segmentLength = node->getFloat("seg_length");
    // Written as a negation so that NaN, which fails every comparison, also gets the default.
    if (!(segmentLength > 0.0f)) segmentLength = 10.0f;
    segmentLength = std::min(segmentLength, kMaxSegmentLength);
    int segmentCount = node->getInt("seg_count");
    if (segmentCount == 0) segmentCount = 30;
    // Only 0 means the default: 0 gives 30, −5 gives 1 and 500 gives 200.
    segmentCount = std::clamp(segmentCount, 1, kMaxSegments);

    const XmlNode start = node->child("Start");
    if (start.isValid()) {
        mStartType = start.getString("type");
        mStart = Vec2f(start.getFloat("x"), start.getFloat("y"));
        if (start.hasAttribute("width")) rope->mStartWidth = start.getFloat("width");
    }
    const XmlNode end = node->child("End");
    if (end.isValid()) {
        mEndType = end.getString("type");
        mEnd = Vec2f(end.getFloat("x"), end.getFloat("y"));
        if (end.hasAttribute("width")) rope->mEndWidth = end.getFloat("width");
    }
    mSegmentLength = segmentLength;
    mSegmentCount = segmentCount;
    // Makes the next update compare the resolved ends with the loaded ones again, also after a
    // repeated load.
    mPlaced = false;
    rope->setup(segmentLength, segmentCount, mStartType == kFree, mEndType == kFree, mStart.x, mStart.y,
                mEnd.x, mEnd.y);

    Transparent = node->getBool("transparent");
    // Overrides the attribute: with this value even "transparent" 0 ends up true.
    if (mAlphaRef == 255) Transparent = true;
    if (node->hasAttribute("visible") && !node->getBool("visible")) Visible = false;
    if (node->hasAttribute("alpha")) Graphic->setAlpha(node->getInt("alpha"));
    return true;
}

} // namespace ispy
