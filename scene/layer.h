#pragma once

// ispy::Layer: one drawable plane of a scene: a picture (or animation, or nothing) at a
// position, with a name, an optional hit mask, optional particles and the level effects that
// act on it. The level keeps its layers in one z-ordered list, draws and updates them and asks
// their hit tests from the top down; objects are made of layers; effects attach to them.
//
// Fields named like `Visible` keep the names they are saved under.

#include "effects/graphic.h"
#include "effects/particles_wrapper.h"
#include "game/factory_object.h"
#include "game/vectors.h"
#include "game/xml_node.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Kit {
class Graphics;
}

class ISpyButton;

namespace ispy {

class Effect;
class Layer;
class Object;

// What a layer sits inside (a zoomed or embedded view): every draw and hit test of the layer
// passes through it first.
class TransformProvider {
public:
    virtual ~TransformProvider() = default;
    // A scene point, in place, into the coordinates the layer's graphic is placed in (the
    // inverse of what drawing applies); used by the hit tests.
    virtual void transformPoint(int& x, int& y) = 0;
    // A point of the layer's coordinates, in place, into the scene's; used for the bounds.
    virtual void transformPoint(float& x, float& y) = 0;
    // The drawing context the layer draws with, given the scene's.
    [[nodiscard]] virtual Kit::Graphics* transformGraphics(Kit::Graphics* g) = 0;
};

// What the fades running on one layer share: the layer (cleared when the layer is deleted,
// since a faded graphic may outlive it), how many fades hold its `Active` flag cleared, and
// the flag the first of them saved, given back when the last one ends.
struct LayerFadeHold {
    Layer* mLayer = nullptr;
    int mFades = 0;
    bool mSavedActive = true;
};

class Layer : public im::FactoryObject {
public:
    using ImagePtr = boost::intrusive_ptr<Kit::Image>;

    // GroupFlags bit: the layer is assigned to its layer group.
    static constexpr int kAssignedToGroup = 1;

    Layer();
    // Deletes the particles and the graphic and releases the mask; the effects in the two
    // lists belong to others and are not deleted, except those a restore of the lists created
    // (mRestoredEffects).
    ~Layer() override;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Called on every layer before the level deletes its layers; nothing in the base.
    virtual void release() {}
    // Stores the provider (not owned) and returns the previous one.
    virtual TransformProvider* setParent(TransformProvider* parent);
    // A new graphic for the element: an animation when it has a `Frame` or `Image` child,
    // otherwise an image graphic of "path" (loaded with commit; none when it does not load).
    [[nodiscard]] virtual graphic::GraphicPtr loadGraphic(const XmlNode& node);
    // Through the parent's context: the graphic (when Draw; additive when Additive), the
    // particles, then every attached effect in list order.
    virtual void draw(Kit::Graphics* g);
    // The graphic, the particles (moved to the graphic's centre first), then every attached
    // effect, which leaves the list (not deleted) when it reports finished. True.
    virtual bool update(float dt);
    // Rectangle hit test, as hitTest on the rectangle's corner; a mask is tested over the
    // whole rectangle.
    [[nodiscard]] virtual bool hitTestRect(const Kit::Rect& rect);
    // Point hit test in scene coordinates: never when Transparent or not Visible; the point
    // goes through the parent; then the mask when one is set (its pixels above alphaRef, or
    // its whole rectangle with byRect), else the graphic's own test.
    [[nodiscard]] virtual bool hitTest(int x, int y);
    // Reads a `Layer` element; the offset is the level's.
    virtual void load(const XmlNode& node, float offsetX, float offsetY);
    virtual void setObject(Object* object) { mObject = object; }
    // The graphic's top-left goes to (x, y); the centre is taken back from the graphic.
    virtual void setPosition(float x, float y);
    virtual void setOffset(float x, float y);
    // Graphic, particles, position and centre move by (dx, dy).
    virtual void moveBy(float dx, float dy);
    // `ids` split at "," and ";" (pieces trimmed, empty ones skipped); for each id in turn,
    // every entry of NamedEffects with that effect id leaves the list and is terminated
    // (once per entry: an effect started twice is terminated twice).
    virtual void stopEffectsById(bool finish, const std::string& ids);
    // finish: the graphic's effectors run to their ends (stepEffectorsToEnd); otherwise each
    // is marked ended where it stands. Then the effector list is emptied, the particles stop
    // spawning and every attached effect leaves the list and is finished.
    virtual void stopEffects(bool finish);
    // Developer overlay: the mask, tinted (255, 255, 255, 180), where it hit-tests.
    virtual void drawMask(Kit::Graphics* g);
    // left = offset + top-left x (truncated); right = left + scaled width (truncated).
    virtual void getHorizontalExtent(int& left, int& right);
    // Every effector finished or forever (or the layer hidden: nothing advances them then), and
    // the particles (if any) finished.
    [[nodiscard]] virtual bool isIdle();
    [[nodiscard]] virtual graphic::Graphic* getGraphic() { return Graphic.get(); }
    [[nodiscard]] virtual ImagePtr getImage();
    // Mouse routing of the scene interface; a layer takes part only when wantsMouse is true.
    virtual void mouseMove(int x, int y) {}
    virtual void mouseDrag(int x, int y) {}
    [[nodiscard]] virtual bool mouseDown(int x, int y, int clicks) { return false; }
    [[nodiscard]] virtual bool mouseUp(int x, int y, int clicks) { return false; }
    [[nodiscard]] virtual bool wantsMouse() { return false; }
    virtual void mouseEnter() {}
    virtual void mouseLeave() {}
    // Called after each mouse down, drag and up sent to the layer.
    virtual bool afterMouseButton() { return false; }
    [[nodiscard]] virtual ImagePtr& getMask() { return mMask; }

    [[nodiscard]] std::string getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    // The graphic's centre plus offset.
    [[nodiscard]] Vec2f getPosition() const;
    // Top-left (graphic top-left + offset, through the parent) and the graphic's size.
    [[nodiscard]] Kit::Rect getBounds() const;
    // An effect already attached leaves its old place: it is held once, at the end.
    void attachEffect(Effect* effect);
    void detachEffect(Effect* effect);
    // The started effect registers under its effect id (an earlier entry stays).
    void addNamedEffect(Effect* effect) { NamedEffects.push_back(effect); }
    // How much the tutorial's pointer pulses the layer: 2 for a picture of at most 70 × 70,
    // else 0.5.
    [[nodiscard]] float emphasisScale() const;
    [[nodiscard]] Object* getObject() const { return mObject; }
    [[nodiscard]] TransformProvider* getParent() const { return mParent; }

    TransformProvider* mParent = nullptr;
    // The scene button this layer is a look of (hidden_object's ISpyButton), not owned; null
    // for a layer that belongs to no button.
    ISpyButton* button = nullptr;
    bool Visible = true;
    // Cleared while a fade runs; the level treats a hit on an inactive layer as a hit on
    // nothing.
    bool Active = true;
    bool mByRect = false;
    bool Transparent = false;
    bool Draw = true;
    bool Additive = false;
    // A pixel hits when its alpha is greater than this (0..255).
    int mAlphaRef = 128;
    Object* mObject = nullptr;
    Vec2f mPosition;
    Vec2f mCenter;
    std::string mName;
    graphic::GraphicPtr Graphic;
    ImagePtr mMask;
    // Top-left of the mask relative to the graphic's drawn top-left.
    Vec2f mMaskOffset;
    ParticlesWrapperPtr mParticles;
    std::vector<Effect*> AssignedEffects;
    std::vector<Effect*> NamedEffects;
    int GroupFlags = 0;
    // A layer that is no part of the level's saved state: a level snapshot neither counts nor
    // writes it, and a load leaves it among the removed layers. Nothing in the scene sets it.
    bool mTransient = false;
    // Shared with the layer fades made for this layer; created by the first of them.
    std::shared_ptr<LayerFadeHold> mFadeHold;
    // The effects a restore of the two lists created from a saved state, which nobody else
    // owns. The layer deletes them when it is destroyed, or when a later restore leaves them
    // in neither list.
    std::vector<std::unique_ptr<Effect>> mRestoredEffects;
};

} // namespace ispy
