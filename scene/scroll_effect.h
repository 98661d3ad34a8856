#pragma once

// ispy::ScrollEffect: moves a layer's graphic at a constant speed and wraps it between two
// bounds (drifting clouds, water, endless backgrounds). With cycling on an axis the picture is
// repeated edge to edge across the whole screen along that axis, so it scrolls without a seam.
// On a layer group the group's graphic (the one that moves every member) carries the position
// and each member is tiled by an ispy::GroupScrollHelper attached to that member.
//
// A scroll effect never finishes: it runs until its layer's stop-all takes it off, or its
// holder deletes it. It does not leave the layer it is attached to when deleted, so it may only
// be deleted once that layer is no longer updated or drawn; its member drawers do leave their
// member layers first (a member may outlive the effect and would draw a freed drawer).

#include "scene/effect.h"

#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace quendal::ser {
struct Access;
}

namespace ispy {

class GroupScrollHelper;
class LayerGroup;

class ScrollEffect : public Effect {
public:
    ScrollEffect();
    ~ScrollEffect() override;

    // Only without member drawers: the tiles of the target graphic (drawScrolled).
    void draw(Kit::Graphics* g) override;
    // pos += speed × dt; an axis moving left (up) below its lower bound jumps to the upper
    // one, one moving right (down) beyond its upper bound jumps to the lower one.
    void update(float dt) override;
    [[nodiscard]] bool isFinished() override { return false; }
    // Nothing without a target layer. Otherwise the common start; the target graphic's image
    // is held and its size taken; the bounds and position are the loaded ones plus the
    // graphic's top-left + offset (a cycling axis: 0 and −size, or 0 and 0 without speed),
    // ordered low to high; the effect attaches itself to the target layer; a group gets one
    // member drawer per member (made at the first start, kept and attached again later);
    // with cycling, the layers' own drawing of their pictures is switched off, since the
    // effect draws the tiles. Every start recomputes from the loaded values, so a restart
    // does not drift.
    void start() override;
    // "speed_x", "speed_y", "from_x", "from_y", "to_x", "to_y" (0 when absent); "cycle" true
    // sets both axes, otherwise "cycle_x" and "cycle_y".
    void load(Object* owner, const XmlNode& node) override;
    // The position becomes the target graphic's top-left + offset; the effect stays attached
    // and scrolls on from there.
    void stop() override;

    // With moved graphic `moved` and drawn graphic `drawn` (the same one for a single layer):
    // the tiles along each cycling axis, starting from the first tile that can reach the
    // screen and ending at the screen's far edge; an axis without cycling stays at the
    // position. Of those, a picture graphic skips the tiles that lie wholly outside the
    // context's clip (the pixels are the same), and the moved graphic is left at the last
    // tile either way. Without cycling only the position is set (the layer draws the
    // picture). A cycling axis whose picture has no size draws nothing.
    void drawScrolled(graphic::Graphic& moved, graphic::Graphic& drawn, Kit::Graphics* g);

    [[nodiscard]] const std::vector<std::unique_ptr<GroupScrollHelper>>& getMemberDrawers() const {
        return mMemberDrawers;
    }

    float mSpeedX = 0;
    float mSpeedY = 0;
    float mPosX = 0;
    float mPosY = 0;
    float mFromX = 0;
    float mFromY = 0;
    float mToX = 0;
    float mToY = 0;
    bool mCycleX = false;
    bool mCycleY = false;
    boost::intrusive_ptr<Kit::Image> mImage;
    int mWidth = 0;
    int mHeight = 0;

private:
    friend struct quendal::ser::Access;

    // Takes every member drawer off its member layer and deletes it.
    void dropMemberDrawers();

    // The graphic that carries the position: a group's own graphic, else the layer's.
    [[nodiscard]] static graphic::Graphic* movedGraphic(Layer& layer);

    // The bounds as loaded; each start works from these.
    float mLoadedFromX = 0;
    float mLoadedFromY = 0;
    float mLoadedToX = 0;
    float mLoadedToY = 0;
    std::vector<std::unique_ptr<GroupScrollHelper>> mMemberDrawers;
};

// Tiles one member of a group a scroll effect moves. Made and owned by the scroll effect,
// attached to the member layer, which calls its draw with the context that already carries
// the group's transform. It has no owner and is never started. A restored one may have lost
// its scroll effect, member or group (a name that no longer resolves): without a member or a
// group it draws nothing, and it counts as finished with its scroll effect, or at once
// without one.
class GroupScrollHelper : public Effect {
public:
    GroupScrollHelper() = default;
    GroupScrollHelper(ScrollEffect& scroll, Layer& member, LayerGroup& group)
        : mScroll(&scroll), mMember(&member), mGroup(&group) {}

    // drawScrolled(the group's graphic, the member's graphic).
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] bool isFinished() override { return mScroll == nullptr || mScroll->isFinished(); }

    [[nodiscard]] Layer* getMember() const { return mMember; }
    [[nodiscard]] LayerGroup* getGroup() const { return mGroup; }
    [[nodiscard]] ScrollEffect* getScroll() const { return mScroll; }

private:
    friend struct quendal::ser::Access;

    ScrollEffect* mScroll = nullptr;
    Layer* mMember = nullptr;
    LayerGroup* mGroup = nullptr;
};

} // namespace ispy
