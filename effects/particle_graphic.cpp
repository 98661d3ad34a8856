/*
 * Forwards time and drawing to the wrapped particle system and moves it whenever the graphic is
 * placed.
 */
#include "effects/particle_graphic.h"

namespace graphic {

void ParticleGraphic::update(float dt) {
    if (mWrapper) mWrapper->update(dt);
    updateEffectors(dt);
}

void ParticleGraphic::setCenter(float x, float y) {
    Graphic::setCenter(x, y);
    moveSystem();
}

void ParticleGraphic::setLeftTop(float x, float y) {
    Graphic::setLeftTop(x, y);
    // Comes after the base call because moveSystem reads the stored centre.
    moveSystem();
}

void ParticleGraphic::draw(Kit::Graphics* g) {
    if (mWrapper) mWrapper->draw(g);
}

void ParticleGraphic::moveSystem() {
    if (mWrapper) mWrapper->setPosition(mOffset.x + mCenter.x, mOffset.y + mCenter.y);
}

} // namespace graphic
