#pragma once

// GeneralHint: the hint spotlight every board base creates (app/ puts its creator into
// boardSeamCreators().createGeneralHint). Shown, it darkens the whole screen except a list of
// rectangles, frames each rectangle with the picture "interface/tooltip_mask" and runs the
// sparks of "ps/general_hint.ps" along their outlines; it hides by itself after its duration
// (the board base passes 3 s), or when the board calls hide, and then tells its listener. The
// mask fades in and out over 0.5 s.
//
// Threads: built on the level-loading thread with its board (it only makes its surface, its
// pictures and its particle system there); everything else runs on the main thread.

#include "base/geometry.h"
#include "boards/board_handlers.h"
#include "boards/board_seams.h"
#include "effects/image_graphics.h"
#include "effects/particles_wrapper.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <vector>

namespace graphic {
class PrerenderSurface;
}

class GeneralHint : public GeneralHintInterface {
public:
    static constexpr const char* kParticles = "ps/general_hint.ps";
    static constexpr const char* kFrameImage = "interface/tooltip_mask";
    // Black at this alpha outside the spots.
    static constexpr int kMaskAlpha = 119;
    static constexpr float kFadeTime = 0.5f;

    // The listener is not owned and may be null.
    GeneralHint(GeneralHintListener* listener, float duration);
    ~GeneralHint() override;
    GeneralHint(const GeneralHint&) = delete;
    GeneralHint& operator=(const GeneralHint&) = delete;

    // Shows the spotlight on rects (written by the caller before), restarting it when shown.
    // Rectangles are clipped to the screen; the frames are drawn through the surface's drawing
    // context, which clips them.
    void show();
    // Once while shown: particles stopped, the mask fades out, the listener told.
    void hide();

    // --- GeneralHintInterface ---
    // While shown the time runs and the spotlight hides after its duration; then the particles
    // and the mask's fade advance.
    void update(float seconds) override;
    [[nodiscard]] float graphicAlpha() const override;
    void drawGraphic(Kit::Graphics* g) override;
    void drawParticles(Kit::Graphics* g) override;

    [[nodiscard]] bool isShown() const { return shown; }
    [[nodiscard]] float elapsedTime() const { return elapsed; }
    [[nodiscard]] float showDuration() const { return duration; }
    [[nodiscard]] ParticlesWrapper* getParticles() const { return particles.get(); }
    // The mask's pixels (screen-sized).
    [[nodiscard]] graphic::PrerenderSurface& surface() const { return *maskSurface; }

    std::vector<Kit::Rect> rects;
    int spotOffsetX = 0;
    int spotOffsetY = 0;

private:
    void rebuildMask();

    ParticlesWrapperPtr particles;
    bool shown = false;
    bool everShown = false;
    float elapsed = 0;
    float duration = 0;
    std::unique_ptr<graphic::PrerenderSurface> maskSurface;
    boost::intrusive_ptr<graphic::SharedImageGraphic> maskGraphic;
    boost::intrusive_ptr<graphic::ImageGraphic> spotFrame;
    GeneralHintListener* listener = nullptr;
};
