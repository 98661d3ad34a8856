#pragma once

// Two small records read beside the hint buttons. HintEffects: the paths and particles of a
// hint's flight on the mini-game boards, with two particle graphics that its users start and
// it runs down. The show-object hint's blink settings: six process-wide values that the
// hidden-object board's show-object hint copies into each blink, with the fade-out times of
// its claws and arrows.

#include "effects/natural_cubic_spline.h"
#include "effects/particle_graphic.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class XmlDocument;
namespace Kit {
class Graphics;
}

class HintEffects {
public:
    static constexpr int kIdle = 0;
    static constexpr int kRunning = 1;
    static constexpr int kFading = 2;

    HintEffects() = default;
    // A copy has splines of its own and shares the graphics (their references are counted), with
    // the same states: the boards take a copy of the interface's record at load and run it.
    HintEffects(const HintEffects& other);
    HintEffects& operator=(const HintEffects& other);
    ~HintEffects() = default;

    // The document's first top-level "HintEffects": the three splines from the files their
    // attributes name ("kolbaSplinePath", "qspotSplinePath", "circleSplinePath"),
    // "kolbaToObjParticles", "manaOffsetPerSecond"; missing attributes give empty paths and 0.
    void loadFromXml(const XmlDocument& document);
    // For each graphic: running, it updates and, once all its effectors have finished, its
    // particles stop emitting and it fades; fading, it updates and goes idle once its
    // particles are gone. Idle graphics are left alone.
    void update(float dt);
    // Either graphic is running or fading.
    [[nodiscard]] bool anyActive() const { return mState1 != kIdle || mState2 != kIdle; }
    // The graphics whose state is not idle, the first then the second.
    void draw(Kit::Graphics* g) const;

    // Two particle graphics the users put in and start (state 1).
    boost::intrusive_ptr<graphic::ParticleGraphic> mGraphic1;
    boost::intrusive_ptr<graphic::ParticleGraphic> mGraphic2;
    int mState1 = kIdle;
    int mState2 = kIdle;
    std::unique_ptr<im::NaturalCubicSpline> mFlaskPath;
    std::unique_ptr<im::NaturalCubicSpline> mSpotPath;
    std::unique_ptr<im::NaturalCubicSpline> mCirclePath;
    std::string mParticlesToObject;
    float mManaOffsetPerSecond = 0;
};

// The show-object hint's blink settings; all 0 until read.
struct HintBlinkSettings {
    float blinkPrewait = 0;
    float blinkScale = 0;
    int blinksCount = 0;
    float blinkDurStart = 0;
    float blinkDurEnd = 0;
    float blinkPause = 0;
    // Fade-out seconds of a claw over the object, and of a claw or arrow towards another place.
    float hintFadeOut = 0;
    float hintWayToFadeOut = 0;
};

// The process-wide settings (read on the main thread during start-up, read-only afterwards).
[[nodiscard]] HintBlinkSettings& hintBlinkSettings();

// When the document has a top-level element of that name, the settings come from its
// attributes ("blinkPrewait", "blinkScale", "blinksCount", "blinkDurStart", "blinkDurEnd",
// "blinkPause", "hintFadeOut", "hintWayToFadeOut"); otherwise they keep their values. Start-up calls it with
// "ShowObjectAnimHint" and "./globals.xml".
void loadHintBlinkSettings(const std::string& elementName, const XmlDocument& document);
