#pragma once

// TamagotchiStuff::PhoneFullScreenEffect: the stage machine shared by the full-screen effects
// that grow the player's cell phone out of the in-game interface (the pet screen's opening
// effect, the first pet cut-scene). It holds the stage with its time, the phone pictures read
// from a "Phone" element, the effect's picture and a black full-screen dimmer.
//
// Also here: PhonePicture and readPhonePicture, the "Phone" element itself, and the two
// helpers both effects place the phone with (easeOutCos, phoneVideoRect).

#include "effects/effector.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class XmlNode;
namespace graphic {
class Dimmer;
class Graphic;
class ImageGraphic;
} // namespace graphic

namespace TamagotchiStuff {

// The phone pictures of a phone full-screen effect, read from a "Phone" element.
struct PhonePicture {
    // x, y, w, h; all 0 unless the attribute holds four numbers.
    float rectSrc[4] = {0, 0, 0, 0};
    float rectDst[4] = {0, 0, 0, 0};
    // The phone's screen inside the big picture, in picture pixels.
    float videoRect[4] = {0, 0, 0, 0};
    boost::intrusive_ptr<graphic::ImageGraphic> phonePicture;
    boost::intrusive_ptr<graphic::ImageGraphic> smallPhonePicture;
};

// "rectSrc", "rectDst", "videoRectInPhoneImg" (numbers split on blanks, commas and semicolons),
// "img" and "imgSmall". Each picture named replaces (and releases) the record's earlier one.
void readPhonePicture(const XmlNode& element, PhonePicture& record);

// Shared by the phone effects: an alpha effector from `from` to `to` over [0, duration]; one line
// in the game's log; the two integers of an attribute ("x y"), 0 and 0 when it holds fewer.
[[nodiscard]] graphic::EffectorPtr phoneEffectAlpha(float duration, float from, float to);
void readIntPair(const XmlNode& node, const char* attribute, int out[2]);

// cosineEase(t, π/2, π) in single precision: 0 at 0, 1 from 1 on, fast at first (sin(t·π/2)).
[[nodiscard]] float easeOutCos(float t);

// The phone's screen when the phone picture of `pictureWidth` image pixels is drawn at (x, y)
// with width w: s = w / pictureWidth, (x + video.x·s, y + video.y·s, video.w·s, video.h·s).
// False (out untouched) for a picture without width, which has no scale to give.
[[nodiscard]] bool phoneVideoRect(const float video[4], int pictureWidth, float x, float y, float w,
                                  float out[4]);

class PhoneFullScreenEffect : public PhonePicture {
public:
    PhoneFullScreenEffect();
    // Releases dimmer, effectPicture, smallPhonePicture and phonePicture, in that order.
    virtual ~PhoneFullScreenEffect();
    PhoneFullScreenEffect(const PhoneFullScreenEffect&) = delete;
    PhoneFullScreenEffect& operator=(const PhoneFullScreenEffect&) = delete;

    // stage := `stage`, stageTime and stageCounter 0. Overrides do their stage's entry work
    // after calling this.
    virtual void setStage(int stage);
    void nextStage() { setStage(stage + 1); }
    // The stage's per-tick work; dt in seconds. Nothing here.
    virtual void update(float dt);

    // The stage of the effect's own machine, 0 before its first run: each effect names its
    // stages in its Stage enum (TamaOpenEffect::Stage, FirstTamaCutsceneEffect::Stage), numbered
    // in the order they run, so that nextStage goes on to the next one.
    int stage = 0;
    int stageCounter = 0;
    float stageTime = 0;
    boost::intrusive_ptr<graphic::Graphic> effectPicture;
    boost::intrusive_ptr<graphic::Dimmer> dimmer;
};

} // namespace TamagotchiStuff
