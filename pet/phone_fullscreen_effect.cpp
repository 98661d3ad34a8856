/*
 * Turns the phone's data attributes into rectangles and pictures, and supplies the fade, easing
 * and scaling helpers for showing them. The readers overwrite numeric results, while a picture
 * changes only when its attribute names one. The effect object itself holds pictures, a dimmer and
 * a stage whose clock and counter restart together.
 */
#include "pet/phone_fullscreen_effect.h"

#include "base/data_number.h"
#include "boards/board_app.h"
#include "boards/widget_animation.h"
#include "effects/dimmer.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"

#include <string>
#include <vector>

namespace TamagotchiStuff {

namespace {

// Four numbers of a data rectangle; all 0 unless the text holds at least four.
void readFloatRect(const XmlNode& element, const char* attribute, float out[4]) {
    std::vector<std::string> pieces;
    SplitString(pieces, element.getString(attribute), kNumberDelimiters);
    const Kit::DataSource where{attribute, "Phone"};
    // Three numbers give 0, 0, 0, 0 rather than a partly filled rectangle, and a fifth is ignored.
    for (int i = 0; i < 4; ++i)
        out[i] = pieces.size() < 4
                     ? 0.0f
                     : static_cast<float>(Kit::ReadDataReal(pieces[static_cast<std::size_t>(i)], where));
}

void readPicture(const XmlNode& element, const char* attribute,
                 boost::intrusive_ptr<graphic::ImageGraphic>& picture) {
    const std::string name = element.getString(attribute);
    if (name.empty()) return;
    picture = boost::intrusive_ptr<graphic::ImageGraphic>(new graphic::ImageGraphic(name));
}

} // namespace

// Reusing a record resets rectangles missing from the element to 0 but keeps its earlier pictures.
void readPhonePicture(const XmlNode& element, PhonePicture& record) {
    readFloatRect(element, "rectSrc", record.rectSrc);
    readFloatRect(element, "rectDst", record.rectDst);
    readFloatRect(element, "videoRectInPhoneImg", record.videoRect);
    readPicture(element, "img", record.phonePicture);
    readPicture(element, "imgSmall", record.smallPhonePicture);
}

graphic::EffectorPtr phoneEffectAlpha(float duration, float from, float to) {
    return graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, duration, false, from, to));
}

void readIntPair(const XmlNode& node, const char* attribute, int out[2]) {
    const IntPair pair = parseIntPair(node.getString(attribute));
    out[0] = pair.first;
    out[1] = pair.second;
}

float easeOutCos(float t) {
    constexpr float kPi = 3.14159265358979f;
    return boards::cosineEase(t, kPi / 2.0f, kPi);
}

// Width alone sets the scale, for both axes. A 200 wide picture drawn 100 wide at (10, 10) has s =
// 0.5, so video {20, 40, 160, 90} becomes {20, 30, 80, 45}. On false, out is left untouched.
bool phoneVideoRect(const float video[4], int pictureWidth, float x, float y, float w, float out[4]) {
    if (pictureWidth <= 0) return false;
    const float s = w / static_cast<float>(pictureWidth);
    out[0] = x + video[0] * s;
    out[1] = y + video[1] * s;
    out[2] = video[2] * s;
    out[3] = video[3] * s;
    return true;
}

PhoneFullScreenEffect::PhoneFullScreenEffect() = default;

PhoneFullScreenEffect::~PhoneFullScreenEffect() {
    // The explicit resets fix the release order, whatever order the members are declared in.
    dimmer.reset();
    effectPicture.reset();
    smallPhonePicture.reset();
    phonePicture.reset();
}

// Setting the current stage again also restarts its time and counter.
void PhoneFullScreenEffect::setStage(int newStage) {
    stage = newStage;
    stageTime = 0;
    stageCounter = 0;
}

void PhoneFullScreenEffect::update(float dt) {
    (void)dt;
}

} // namespace TamagotchiStuff
