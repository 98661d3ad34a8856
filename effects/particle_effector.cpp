/*
 * Turns the words "start" and "stop" into action codes and applies them to the target's particle
 * wrapper.
 */
#include "effects/particle_effector.h"

#include "effects/particle_graphic.h"
#include "effects/particles_wrapper.h"

namespace graphic {

int ParticleEffector::actionFromText(const std::string& text) {
    if (text == "start") return kStart;
    if (text == "stop") return kStop;
    return kNothing;
}

void ParticleEffector::applyAction(int action) {
    // The cast yields null for a missing target as well as for another kind of graphic.
    auto* particles = dynamic_cast<ParticleGraphic*>(mTarget);
    ParticlesWrapper* wrapper = particles != nullptr ? particles->getWrapper() : nullptr;
    if (wrapper == nullptr) return;
    if (action == kStart)
        wrapper->restart();
    else if (action == kStop)
        wrapper->stop();
}

} // namespace graphic
