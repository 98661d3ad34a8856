#pragma once

// ispy::EffectLayer: a layer of ambience that is not tied to a clickable object: a particle
// fountain, shaking decorations (shakers) and endlessly scrolling pictures (scrollers). The
// level builds one for every meta `Effect` element without "layer" and places it in the
// z-order like any layer. Its graphic is a plain one that draws nothing, and it never takes a
// click.

#include "scene/layer.h"
#include "scene/shake_effect.h"

#include "effects/particles_wrapper.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace ispy {

class EffectLayer : public Layer {
public:
    // One picture moved at a constant speed and wrapped inside [from, to] per axis; on a
    // cycling axis it is tiled across the screen.
    struct Scroller {
        // pos += speed × dt; per axis, below from with a negative speed it goes to to, beyond
        // to with a positive speed to from.
        void update(float dt);
        // Cycling on both axes: tiles over the whole screen; on one axis a row (or column) of
        // tiles; on none one picture at pos. Tiling begins at the first tile that reaches the
        // screen, and a cycling axis along which the picture has no size draws nothing.
        void draw(Kit::Graphics* g) const;

        boost::intrusive_ptr<Kit::Image> mImage;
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
    };
    using Scrollers = std::vector<std::unique_ptr<Scroller>>;

    EffectLayer() = default;

    // The base drawing; then, through the parent's context, the scrollers, the shakers and
    // the particles.
    void draw(Kit::Graphics* g) override;
    // Shakers, particles and scrollers advance; then the base update; then the particles go to
    // the graphic's centre + offset. True.
    bool update(float dt) override;
    [[nodiscard]] bool hitTest(int x, int y) override { return false; }
    // "name" (empty when absent); "visible" when present; "particles" with "x", "y" (plus the
    // offset, plus half the application's screen with "screen"); a `Shakers` child; a
    // `Scrollers` child with one `Scroller` per element.
    void load(const XmlNode& node, float offsetX, float offsetY) override;
    // The graphic's offset; the particle cloud moves rigidly with it.
    void setOffset(float x, float y) override;
    // The base move, then the particles go to the layer's position.
    void moveBy(float dx, float dy) override;
    // Only the particles: finish stops their spawning (the live ones die out); otherwise every
    // live particle is removed at once.
    void stopEffects(bool finish) override;
    // With particles both ends are the particle system's x (truncated); otherwise the outputs
    // are left as they were.
    void getHorizontalExtent(int& left, int& right) override;
    // The graphic's effectors finished and the particles (if any) finished.
    [[nodiscard]] bool isIdle() override;
    [[nodiscard]] ImagePtr getImage() override { return {}; }

    [[nodiscard]] ParticlesWrapper* getParticles() const { return mEffectParticles.get(); }

    ParticlesWrapperPtr mEffectParticles;
    std::unique_ptr<ispy::Shakers> mShakers;
    std::unique_ptr<Scrollers> mScrollers;

private:
    [[nodiscard]] static std::unique_ptr<Scroller> loadScroller(const XmlNode& node, float offsetX,
                                                                float offsetY);
};

} // namespace ispy
