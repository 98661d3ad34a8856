/*
 * Binds several layers so that they act as one, by collecting their graphics under a meta graphic
 * and copying the group's flags to them. build and addLayer both take members in through
 * appendMember, which keeps the member list and the held graphics in step. update pushes changed
 * Visible and Active states down, while questions about graphic, mask and parent transform go to
 * the first member. Groups may nest, and holds keeps a layer from entering twice.
 */
#include "scene/layer_group.h"

#include "scene/effect.h"
#include "scene/level.h"

#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cstdint>

namespace ispy {

namespace {

// A coordinate from data as an int: NaN gives 0, anything else is held within ±2^29, so sums
// and differences of two of them stay inside the int range.
int boundedInt(float value) {
    constexpr float kLimit = 536870912.0f;
    // NaN is the one value unequal to itself. It has to go first, because clamp would let it
    // through and converting it to int is undefined.
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

} // namespace

LayerGroup::LayerGroup() : mMeta(new graphic::MetaGraphic()) {
    Graphic = mMeta;
}

LayerGroup::~LayerGroup() = default;

std::unique_ptr<LayerGroup> LayerGroup::build(Level& level, const XmlNode& node) {
    auto group = std::make_unique<LayerGroup>();
    group->mName = node.getString("name");
    for (XmlNode child = node.child("Layer"); child.isValid(); child.next()) {
        Layer* layer = level.findLayer(child.getString("name"));
        // holds also looks inside member groups, so a layer that came in through a nested group is
        // not added a second time.
        if (layer == nullptr || group->holds(layer)) continue;
        // This only marks the layer as assigned; the object itself arrives later, through
        // setObject.
        group->appendMember(layer, !child.hasAttribute("assign") || child.getBool("assign"));
    }
    if (node.hasAttribute("anchor_x")) {
        const float pointX = node.getFloat("anchor_x") + level.getOffset().x;
        const float pointY = node.getFloat("anchor_y") + level.getOffset().y;
        for (graphic::Graphic* child : group->mMeta->mChildren) {
            // The pivot is measured from the graphic's centre. For a width of 100, a left edge at
            // 200 and a point at 250, x is 50 - (250 - 200) = 0, the centre; a point at 200 gives
            // 50.
            child->mAnchor = Vec2f(static_cast<float>(child->getWidth()) * 0.5f -
                                       (pointX - (child->mLeftTop.x + child->mOffset.x)),
                                   static_cast<float>(child->getHeight()) * 0.5f -
                                       (pointY - (child->mLeftTop.y + child->mOffset.y)));
        }
    }
    // Without a first member there is no parent transform to take, and the states are the
    // defaults.
    if (!group->mMembers.empty()) group->mParent = group->mMembers.front()->mParent;
    // Recorded before "visible" is read, so update(0) pushes to the members only when the
    // attribute really changes the group's state.
    group->mLastVisible = group->Visible;
    group->mLastActive = group->Active;
    if (node.hasAttribute("visible")) {
        group->Visible = node.getBool("visible");
        group->update(0);
    }
    return group;
}

// Both vectors grow together, a null graphic included, so one index fits both. The meta graphic's
// child list skips nulls and may be shorter, so that index must not be used on it.
void LayerGroup::appendMember(Layer* layer, bool assign) {
    mMembers.push_back(layer);
    mHeldGraphics.push_back(layer->Graphic);
    if (layer->Graphic) mMeta->mChildren.push_back(layer->Graphic.get());
    if (assign) layer->GroupFlags |= kAssignedToGroup;
}

// The recursion ends because addLayer refuses a group that would close a loop.
bool LayerGroup::holds(const Layer* layer) const {
    for (const Layer* member : mMembers) {
        if (member == layer) return true;
        if (const auto* group = dynamic_cast<const LayerGroup*>(member);
            group != nullptr && group->holds(layer))
            return true;
    }
    return false;
}

// Compares with the last pushed value, not with the members' own flags: a member hidden by itself
// stays hidden until the group's state changes. A member group gets only its flags here and hands
// them on in its own pushStates.
void LayerGroup::pushStates() {
    if (Visible != mLastVisible) {
        for (Layer* member : mMembers)
            member->Visible = Visible;
        mLastVisible = Visible;
    }
    if (Active != mLastActive) {
        for (Layer* member : mMembers)
            member->Active = Active;
        mLastActive = Active;
    }
}

bool LayerGroup::update(float dt) {
    pushStates();
    const bool result = Layer::update(dt);
    pushStates();
    return result;
}

void LayerGroup::draw(Kit::Graphics* g) {
    // The first member's parent as it is now, not the one taken when the group was built: a
    // member moved under another parent (a scroller, a sublocation) takes the group along.
    TransformProvider* parent = mMembers.empty() ? nullptr : mMembers.front()->mParent;
    if (parent != nullptr) g = parent->transformGraphics(g);
    if (mParticles) mParticles->draw(g);
    for (std::size_t i = 0; i < AssignedEffects.size(); ++i)
        AssignedEffects[i]->draw(g);
}

void LayerGroup::setObject(Object* object) {
    // Members added without assign keep the object they had.
    for (Layer* member : mMembers)
        if ((member->GroupFlags & kAssignedToGroup) != 0) member->setObject(object);
    Layer::setObject(object);
}

void LayerGroup::getHorizontalExtent(int& left, int& right) {
    // Without a child the caller's values stay untouched, so they should be set beforehand.
    if (mMeta->mChildren.empty()) return;
    const graphic::Graphic* first = mMeta->mChildren.front();
    left = boundedInt(first->mOffset.x + first->mLeftTop.x);
    // Position and width are truncated separately: offset 10 and left 5.7 give 15, width 101 at
    // scale 0.5 gives 50, so right is 65.
    right = left + boundedInt(static_cast<float>(first->getWidth()) * first->mXScale);
}

graphic::Graphic* LayerGroup::getGraphic() {
    return mMembers.empty() ? nullptr : mMembers.front()->getGraphic();
}

Layer::ImagePtr LayerGroup::getImage() {
    if (mMembers.empty() || mMeta->mChildren.empty()) return {};
    int minX = 10000;
    int minY = 10000;
    int maxX = -10000;
    int maxY = -10000;
    for (const graphic::Graphic* child : mMeta->mChildren) {
        // The child's screen rectangle, each value bounded: positions and scales come from data.
        const int left = boundedInt(child->mOffset.x + child->mLeftTop.x);
        const int top = boundedInt(child->mOffset.y + child->mLeftTop.y);
        minX = std::min(minX, left);
        minY = std::min(minY, top);
        maxX = std::max(maxX, left + boundedInt(static_cast<float>(child->getWidth()) * child->mXScale));
        maxY = std::max(maxY, top + boundedInt(static_cast<float>(child->getHeight()) * child->mYScale));
    }
    // Catches graphics without area, such as a zero scale, before an image of no size is created.
    if (maxX <= minX || maxY <= minY) return {};
    // In 64 bits: bounded values may still differ by more than an int holds.
    const int width = static_cast<int>(std::min<std::int64_t>(std::int64_t{maxX} - minX, kMaxImageSide));
    // Sides are cut, not scaled: bounds 5000 wide give an image of 4096, and what lies beyond it
    // on the right is lost.
    const int height = static_cast<int>(std::min<std::int64_t>(std::int64_t{maxY} - minY, kMaxImageSide));
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(width, height);
    image->SetImageMode(true, true);
    image->Clear();
    Kit::Graphics g(image.get());
    // Moves the top left corner of the bounds to the image's origin. Children spanning 100 to 200
    // and 150 to 400 give a width of 300 and a shift of -100.
    g.Translate(-minX, -minY);
    for (graphic::Graphic* child : mMeta->mChildren)
        child->draw(&g);
    return image;
}

// Returns a reference, so an empty group needs its own mMask to refer to.
Layer::ImagePtr& LayerGroup::getMask() {
    return mMembers.empty() ? mMask : mMembers.front()->getMask();
}

void LayerGroup::transformPoint(float& x, float& y) {
    if (!mMembers.empty() && mMembers.front()->mParent != nullptr)
        mMembers.front()->mParent->transformPoint(x, y);
}

void LayerGroup::transformPoint(int& x, int& y) {
    if (!mMembers.empty() && mMembers.front()->mParent != nullptr)
        mMembers.front()->mParent->transformPoint(x, y);
}

void LayerGroup::addLayer(Layer* layer, bool assign) {
    if (layer == nullptr || layer == this || holds(layer)) return;
    // If A already holds B, adding A to B stops here.
    if (const auto* group = dynamic_cast<const LayerGroup*>(layer); group != nullptr && group->holds(this))
        return;
    appendMember(layer, assign);
    if (assign) layer->setObject(mObject);
    if (mMembers.size() == 1) {
        mParent = layer->mParent;
        // Taking the first member's states as the last pushed ones makes update(0) correct any
        // difference: a visible group given a hidden layer shows it. Later members keep their own
        // states until the group's next change.
        mLastVisible = layer->Visible;
        mLastActive = layer->Active;
        update(0);
    }
}

void LayerGroup::removeLayer(Layer* layer) {
    // Finds direct members only; a layer inside a member group is left where it is.
    const auto at = std::find(mMembers.begin(), mMembers.end(), layer);
    if (at == mMembers.end()) return;
    const std::size_t index = static_cast<std::size_t>(at - mMembers.begin());
    mMembers.erase(at);
    // This copy keeps the graphic alive after its entry is erased, until removeChild has dropped
    // the meta graphic's uncounted pointer. It is the graphic taken at joining, even if the layer
    // has since been given another.
    const graphic::GraphicPtr held = mHeldGraphics[index];
    mHeldGraphics.erase(mHeldGraphics.begin() + static_cast<std::ptrdiff_t>(index));
    if (held) mMeta->removeChild(held.get());
}

} // namespace ispy
