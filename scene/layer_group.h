#pragma once

// ispy::LayerGroup: layers of a level bound to move, scale, fade, show and hide as one. The
// group is itself a layer of the z-order whose graphic is a graphic::MetaGraphic holding the
// members' graphics, so what is applied to the group's graphic acts on every member. The
// members stay ordinary layers of the level (which owns them) and draw and hit-test
// themselves; the first member is the reference member.

#include "scene/layer.h"

#include "effects/image_graphics.h"

#include <memory>
#include <vector>

namespace ispy {

class Level;

class LayerGroup : public Layer {
public:
    // Largest side of the picture getImage renders: members' bounds come from data and scaled
    // graphics, and could otherwise ask for any size.
    static constexpr int kMaxImageSide = 4096;

    LayerGroup();
    // The members are the level's and are not deleted.
    ~LayerGroup() override;

    // A group from a `Group` element of a level's meta file, in this order:
    // 1. "name";
    // 2. each `Layer` child whose "name" finds a layer of the level (others are skipped, and
    //    so is a layer already taken) becomes a member, assigned unless its "assign" is false;
    // 3. with "anchor_x", the point ("anchor_x", "anchor_y") + the level offset becomes every
    //    member graphic's pivot: anchor = (width/2 − (px − (left x + offset x)),
    //    height/2 − (py − (top y + offset y)));
    // 4. with a first member, the group takes its parent transform; the states last pushed
    //    are the group's own (a group without members keeps no parent and default states);
    // 5. with "visible", the group's visible state becomes that value and update(0) pushes it.
    [[nodiscard]] static std::unique_ptr<LayerGroup> build(Level& level, const XmlNode& node);

    // Only the group's particles and attached effects, through the first member's current
    // parent transform when it has one: the members draw themselves.
    void draw(Kit::Graphics* g) override;
    // A visible or active state that differs from the one last pushed is given to every
    // member; then the layer update. The push is repeated after the update when that changed
    // the states (a fade that hides the group ends inside it, and the level does not update
    // hidden layers, so the members would otherwise never hear of it).
    bool update(float dt) override;
    // Never: the members are hit, not the group.
    [[nodiscard]] bool hitTest(int x, int y) override { return false; }
    // Nothing: groups are built from their element (build).
    void load(const XmlNode& node, float offsetX, float offsetY) override {}
    // Every assigned member gets the object, then the group keeps it.
    void setObject(Object* object) override;
    void setOffset(float x, float y) override {}
    void moveBy(float dx, float dy) override {}
    // From the meta graphic's first child: left = offset x + left x, right = left + width ×
    // x scale (both truncated). Nothing without a child.
    void getHorizontalExtent(int& left, int& right) override;
    // The first member's graphic; null without members.
    [[nodiscard]] graphic::Graphic* getGraphic() override;
    // Every member graphic drawn into a new image that covers their bounds (sides at most
    // kMaxImageSide); null without members or when the bounds are empty.
    [[nodiscard]] ImagePtr getImage() override;
    // The first member's mask; the group's own (none) without members.
    [[nodiscard]] ImagePtr& getMask() override;
    // Through the first member's parent transform, when there is one.
    virtual void transformPoint(float& x, float& y);
    virtual void transformPoint(int& x, int& y);
    // Null, a member already, the group itself or a group that holds this one (which would
    // make the meta graphics loop) does nothing. Otherwise the layer is appended and its
    // graphic joins the meta graphic; with assign it is marked assigned and gets the group's
    // object. A first member gives the group its parent transform and its states as the ones
    // last pushed, and the group runs update(0).
    virtual void addLayer(Layer* layer, bool assign);
    // The layer leaves the members and its graphic the meta graphic.
    virtual void removeLayer(Layer* layer);

    [[nodiscard]] const std::vector<Layer*>& getMembers() const { return mMembers; }
    [[nodiscard]] graphic::MetaGraphic& getMetaGraphic() const { return *mMeta; }
    // The layer is a member, or a member of a member group.
    [[nodiscard]] bool holds(const Layer* layer) const;
    // A visible or active state that differs from the one last pushed is given to every
    // member. The update does this; the level also calls it for a hidden group, which it does
    // not update.
    void pushStates();

private:
    void appendMember(Layer* layer, bool assign);

    // Also the group's Graphic; held here too, so it lives as long as the group whatever is
    // put in Graphic.
    boost::intrusive_ptr<graphic::MetaGraphic> mMeta;
    std::vector<Layer*> mMembers;
    // The member graphics, held while they are children of the meta graphic (which does not
    // count them), so a graphic a member replaces stays alive until it leaves the group.
    std::vector<graphic::GraphicPtr> mHeldGraphics;
    bool mLastVisible = true;
    bool mLastActive = true;
};

} // namespace ispy
