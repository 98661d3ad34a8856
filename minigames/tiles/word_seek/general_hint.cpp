/*
 * Darkens the screen except for a set of rectangles, each with a frame and particles on its
 * outline, for a limited time. show prepares the particles and the mask from rects and starts the
 * fade-in; update counts the time and calls hide, which starts the fade-out and tells the
 * listener. The mask is painted into an off-screen surface, so a change to rects reaches the
 * picture only when the mask is rebuilt.
 */
#include "minigames/tiles/word_seek/general_hint.h"

#include "effects/effectors.h"
#include "effects/outline_particles.h"
#include "effects/particle_system.h"
#include "effects/prerender_graphic.h"
#include "framework/app/kit_app_base.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

Kit::Rect screenRect() {
    if (Kit::gAppBase == nullptr) return Kit::Rect(0, 0, 1024, 768);
    return Kit::Rect(0, 0, Kit::gAppBase->mWidth, Kit::gAppBase->mHeight);
}

// r clipped to (0, 0, width, height); an empty result has width or height 0.
Kit::Rect clipTo(const Kit::Rect& r, int width, int height) {
    const long long x0 = std::clamp<long long>(r.mX, 0, width);
    const long long y0 = std::clamp<long long>(r.mY, 0, height);
    // Added in 64 bits, so a large mX + mWidth cannot overflow; a negative size counts as 0. For a
    // width of 1024, mX -20 and mWidth 100 give x0 = 0 and x1 = 80.
    const long long x1 =
        std::clamp<long long>(static_cast<long long>(r.mX) + std::max(r.mWidth, 0), 0, width);
    const long long y1 =
        std::clamp<long long>(static_cast<long long>(r.mY) + std::max(r.mHeight, 0), 0, height);
    return Kit::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0));
}

} // namespace

GeneralHint::GeneralHint(GeneralHintListener* hintListener, float time)
    : particles(new ParticlesWrapper(kParticles)), duration(time), listener(hintListener) {
    particles->stop();
    const Kit::Rect screen = screenRect();
    maskSurface = std::make_unique<graphic::PrerenderSurface>(screen.mWidth, screen.mHeight);
    // The graphic shares the surface's image, so a rebuilt mask shows without a new graphic.
    maskGraphic = new graphic::SharedImageGraphic(maskSurface->mImage);
    maskGraphic->setLeftTop(0, 0);
    maskGraphic->setAlpha(0);
    spotFrame = new graphic::ImageGraphic(std::string(kFrameImage));
}

GeneralHint::~GeneralHint() = default;

void GeneralHint::show() {
    elapsed = 0;
    shown = true;
    everShown = true;
    // The old spawn points go first, or particles would still rise from the rectangles of the
    // previous show.
    if (ParticleSystem* system = particles->getSystem(); system != nullptr && !system->emitters().empty())
        system->emitters().front()->clearSpawnPoints();
    for (const Kit::Rect& r : rects)
        spreadOnOutline(particles.get(), r.mX, r.mY, r.mWidth, r.mHeight);
    particles->resume();
    rebuildMask();
    maskGraphic->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, kFadeTime, false, 0, 255)));
}

void GeneralHint::rebuildMask() {
    Kit::MemoryImage& image = *maskSurface->mImage;
    const int width = image.mWidth;
    const int height = image.mHeight;
    std::uint32_t* bits = image.GetBits();
    if (bits == nullptr) return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Only the top byte is set: black at kMaskAlpha. The rectangles are then cut out as fully
    // transparent pixels.
    std::fill(bits, bits + count, static_cast<std::uint32_t>(kMaskAlpha) << 24);
    for (const Kit::Rect& wanted : rects) {
        // The raw writes below have no bounds check of their own; clipping keeps them inside the
        // buffer, and a rectangle off the screen writes nothing.
        const Kit::Rect r = clipTo(wanted, width, height);
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            std::fill(bits + static_cast<std::size_t>(y) * width + r.mX,
                      bits + static_cast<std::size_t>(y) * width + r.mX + r.mWidth, 0u);
    }
    image.BitsChanged();
    const int frameW = spotFrame->getWidth();
    const int frameH = spotFrame->getHeight();
    if (frameW > 0 && frameH > 0) {
        // A second loop, since cutting a later hole could erase a frame already drawn. The frame
        // is stretched over the unclipped rectangle: 200 pixels over 300 gives a scale of 1.5.
        for (const Kit::Rect& r : rects) {
            spotFrame->setXScale(static_cast<float>(r.mWidth) / static_cast<float>(frameW));
            spotFrame->setYScale(static_cast<float>(r.mHeight) / static_cast<float>(frameH));
            spotFrame->setLeftTop(static_cast<float>(r.mX + spotOffsetX),
                                  static_cast<float>(r.mY + spotOffsetY));
            spotFrame->draw(maskSurface->mGraphics.get());
        }
    }
    image.CommitBits();
}

void GeneralHint::hide() {
    // Limits the listener to one call for each show, made as the fade-out begins, not when it
    // ends.
    if (!shown) return;
    shown = false;
    if (!particles->isStopped()) particles->stop();
    maskGraphic->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, kFadeTime, false, 255, 0)));
    if (listener != nullptr) listener->onGeneralHintHidden();
}

void GeneralHint::update(float seconds) {
    if (shown) {
        elapsed += seconds;
        if (elapsed > duration) hide();
    }
    // An idle system is left alone: every board carries a spotlight, and stepping its stopped
    // system would still draw on the shared random numbers the board's own effects use.
    if (everShown && !particles->isFinished()) particles->update(seconds);
    // Runs while hidden too, since the fade-out only starts in hide.
    maskGraphic->updateEffectors(seconds);
}

// On the scale of 0 to 255, not 0 to 1.
float GeneralHint::graphicAlpha() const {
    return static_cast<float>(maskGraphic->mColor.mAlpha);
}

void GeneralHint::drawGraphic(Kit::Graphics* g) {
    maskGraphic->draw(g);
}

void GeneralHint::drawParticles(Kit::Graphics* g) {
    // Never shown: nothing of the system is drawn, so a board that does not use the spotlight
    // looks as it did without one.
    if (everShown) particles->draw(g);
}
