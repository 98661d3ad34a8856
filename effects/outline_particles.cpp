/*
 * Lays the spawn points of a particle system's first emitter along a rectangle's border and ties
 * the spawn count to its perimeter. load builds the wrapper and leaves it stopped; place then
 * swaps the old points for new ones, resumes the system and sets the count. Without a wrapper,
 * place, update and draw do nothing.
 */
#include "effects/outline_particles.h"

#include "effects/particle_system.h"
#include "framework/app/kit_app_base.h"
#include "game/geometry_utils.h"
#include "game/xml_node.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The application's screen; the logical 1024 × 768 without an application.
Kit::Rect screenRect() {
    if (Kit::gAppBase == nullptr) return Kit::Rect(0, 0, 1024, 768);
    return Kit::Rect(0, 0, Kit::gAppBase->mWidth, Kit::gAppBase->mHeight);
}

int sideLength(int side) {
    return std::clamp(side, 0, kMaxOutlineSide);
}

} // namespace

void spreadOnOutline(ParticlesWrapper* particles, int x, int y, int w, int h) {
    ParticleSystem* system = particles != nullptr ? particles->getSystem() : nullptr;
    if (system == nullptr || system->emitters().empty()) return;
    ParticleEmitter& emitter = *system->emitters().front();
    w = sideLength(w);
    h = sideLength(h);
    // 64-bit sums: x and y come from data and may sit near the int limits.
    const auto at = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    // With x = 10, y = 20, w = 3, h = 2 this loop adds x 10 to 12 at y 20 and 22, and the next
    // adds y 20 and 21 at x 10 and 13: ten points, with (10, 20) added twice.
    for (long long i = x; i < static_cast<long long>(x) + w; ++i) {
        emitter.addSpawnPoint(at(i), y);
        emitter.addSpawnPoint(at(i), at(static_cast<long long>(y) + h));
    }
    for (long long j = y; j < static_cast<long long>(y) + h; ++j) {
        emitter.addSpawnPoint(x, at(j));
        emitter.addSpawnPoint(at(static_cast<long long>(x) + w), at(j));
    }
}

void OutlineParticles::load(const XmlNode& node) {
    particles.reset();
    if (node.hasAttribute("path")) {
        particles.reset(new ParticlesWrapper(node.getString("path")));
        particles->stop();
    }
    amountFactor = node.getFloat("particles_highlight_mutliply");
}

void OutlineParticles::place(const Kit::Rect& wanted) {
    const Kit::Rect r = fitRectInside(screenRect(), wanted);
    if (!particles) return;
    // spreadOnOutline only appends, so without this clearing the emitter would keep spawning along
    // the previous rectangle too.
    if (ParticleSystem* system = particles->getSystem(); system != nullptr && !system->emitters().empty())
        system->emitters().front()->clearSpawnPoints();
    spreadOnOutline(particles.get(), r.mX, r.mY, r.mWidth, r.mHeight);
    particles->resume();
    // A 100 × 50 rectangle with factor 0.5 gives 150. The sum is taken in double so that two large
    // sides cannot overflow int.
    const double count = (static_cast<double>(r.mWidth) + r.mHeight) * 2.0 * amountFactor;
    // NaN and out-of-range factors from data become 0 or the int limit, never undefined.
    const int spawn =
        std::isnan(count) ? 0 : static_cast<int>(std::clamp(count, 0.0, static_cast<double>(INT_MAX)));
    particles->setSpawnCount(spawn);
}

void OutlineParticles::update(float dt) {
    if (particles) particles->update(dt);
}

void OutlineParticles::draw(Kit::Graphics* g) {
    if (particles) particles->draw(g);
}
