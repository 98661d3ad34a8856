#pragma once

// graphic::ParticleGraphic: a particle system placed like a picture. It owns its wrapper; the
// system follows Offset + Center when the centre or the top-left corner is set (not when only
// the offset changes). 100 × 100 for placement.

#include "effects/graphic.h"
#include "effects/particles_wrapper.h"

namespace graphic {

class ParticleGraphic : public Graphic {
public:
    explicit ParticleGraphic(ParticlesWrapperPtr wrapper) : mWrapper(std::move(wrapper)) {}

    // The wrapper, then the effectors.
    void update(float dt) override;
    void setCenter(float x, float y) override;
    void setLeftTop(float x, float y) override;
    [[nodiscard]] int getWidth() const override { return 100; }
    [[nodiscard]] int getHeight() const override { return 100; }
    void draw(Kit::Graphics* g) override;

    // Null when made without one.
    [[nodiscard]] ParticlesWrapper* getWrapper() const { return mWrapper.get(); }

private:
    void moveSystem();

    ParticlesWrapperPtr mWrapper;
};

} // namespace graphic
