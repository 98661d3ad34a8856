#pragma once

// BrushAwayTransition: a brush image sweeps across the screen from left to right and paints
// the screen black behind it. It finishes when the brush's left edge reaches the right edge of
// the application's screen.
//
// The transition file holds one element "Transition" whose "type" is "BrushAway", with
//   brushImg     the brush image (the game's image loader)
//   brushPos     the brush's start position, two integers
//   brushOffset  the brush's speed in pixels per second, two integers

#include "base/color.h"
#include "effects/base_transition.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <memory>
#include <string>

class BrushAwayTransition : public BaseTransition {
public:
    enum State { STATE_MADE = 0, STATE_RUNNING = 1, STATE_FINISHED = 2 };

    // Z-order 100: above the board it covers.
    BrushAwayTransition();
    ~BrushAwayTransition() override = default;

    // The transition of the file's first "Transition" element, loaded. None for a file that is
    // missing or does not parse, a missing element or a type other than "BrushAway", and for a
    // speed whose x part is 0 or negative, which would never reach the right edge: the
    // caller then switches level at once.
    [[nodiscard]] static std::unique_ptr<BaseTransition> create(const std::string& path);

    // Sized to the whole screen; brush image, start position and speed from the element; the
    // cover colour back to opaque black. A brush image that does not load leaves the brush
    // undrawn; the cover still grows.
    void load(const XmlNode& node) override;
    void start() override { mState = STATE_RUNNING; }

    // While running: the brush moves by its speed × fraction × 0.01 s; once its x reaches the
    // application's width the transition is finished and reports it (once).
    void UpdateF(float fraction) override;
    // The cover from the left edge up to the brush, then the brush image over it.
    void Draw(Kit::Graphics* g) override;

    int mState = STATE_MADE;
    boost::intrusive_ptr<Kit::Image> mBrush;
    float mBrushX = 0;
    float mBrushY = 0;
    float mSpeedX = 0; // pixels per second
    float mSpeedY = 0;
    Kit::Color mColor = Kit::Color(0, 0, 0);
};

// The application's creator of level transitions (the wiring slot's form): the brush-away
// transition of the file with `onFinished` as its finished handler, or none as create says.
[[nodiscard]] std::unique_ptr<LevelTransition> createLevelTransition(const std::string& path,
                                                                     std::function<void()> onFinished);
