#pragma once

// OutlineParticles: a particle system whose emission points lie along the outline of a
// rectangle, the frame of sparks around a highlighted spot. The tutorial's spotlight keeps one
// and places it around its spot; the hint spotlight spreads its own system with
// spreadOnOutline.

#include "base/geometry.h"
#include "effects/particles_wrapper.h"

class XmlNode;
namespace Kit {
class Graphics;
}

// Adds spawn points to the system's first emitter: (i, y) and (i, y + h) for i from x to
// x + w − 1, then (x, j) and (x + w, j) for j from y to y + h − 1, so 2w + 2h points without
// the corner (x + w, y + h). Earlier points stay. Nothing without a system or an emitter; a
// negative side counts as 0, and a side is held to kMaxOutlineSide so data cannot make the
// point list grow without bound.
inline constexpr int kMaxOutlineSide = 1 << 15;
void spreadOnOutline(ParticlesWrapper* particles, int x, int y, int w, int h);

struct OutlineParticles {
    OutlineParticles() = default;
    OutlineParticles(const OutlineParticles&) = delete;
    OutlineParticles& operator=(const OutlineParticles&) = delete;

    // The system of the node's "path", stopped at once (none when the node has no path or the
    // file does not load); the factor from "particles_highlight_mutliply" (so spelled in the
    // files; 0 when missing).
    void load(const XmlNode& node);
    // r moved inside the screen with its size kept; then the first emitter's points are
    // replaced by r's outline, the system resumes and every emitter's spawn count becomes
    // trunc((r.w + r.h) × 2 × factor), held to the int range. A count of 0 leaves the system
    // stopped, so the next place resumes it again.
    void place(const Kit::Rect& r);
    void update(float dt);
    void draw(Kit::Graphics* g);

    ParticlesWrapperPtr particles;
    float amountFactor = 0;
};
