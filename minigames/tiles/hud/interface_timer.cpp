/*
 * Shows the remaining time of a count-down and controls the volume of its warning loop. It does
 * not advance time itself: the owner raises the elapsed seconds, and draw and updateLowTimeSound
 * each work from the time left at the moment of the call, so neither keeps up unless called again.
 * The application, sound system and profile are looked up on each use and may be absent.
 */
#include "minigames/tiles/hud/interface_timer.h"

#include "boards/board_app.h"
#include "effects/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/sound/abstract_sound_system.h"
#include "render/fonts/image_font.h"

#include <cstdio>

namespace {

AbstractSoundSystem* clockSounds() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

// A missing application, profile list or active profile counts as not relaxed, so the digits are
// shown.
bool relaxedGame() {
    BaseApp* app = boards::gameApp();
    GameProfiles* profiles = app != nullptr ? app->getProfiles() : nullptr;
    const GameProfile* profile = profiles != nullptr ? profiles->getActive() : nullptr;
    return profile != nullptr && profile->relaxed;
}

constexpr float kDigitsX = 31.0f;
constexpr float kDigitsY = 567.0f;
constexpr float kDialX = 36.0f;
constexpr float kDialY = 569.0f;

// The five dial pictures share one centre, so they stack as layers.
boost::intrusive_ptr<graphic::ImageGraphic> dialImage(const char* path) {
    boost::intrusive_ptr<graphic::ImageGraphic> image(createImageGraphic(path));
    image->setCenter(kDialX, kDialY);
    return image;
}

} // namespace

InterfaceTimer::InterfaceTimer(float total, InterfaceTimerHandler* handler)
    : totalSeconds(total), mTimeUpHandler(handler) {
    if (BaseApp* app = boards::gameApp()) mDigitsFont = app->createFontCopy(kFontName);
    mDigitsText = boost::intrusive_ptr<graphic::NonScaledText>(createNonScaledText(mDigitsFont.get()));
    mDigitsText->setCenter(kDigitsX, kDigitsY);
    mArrow = dialImage("interface/clock/arrow");
    mCenter = dialImage("interface/clock/center");
    mCircle1 = dialImage("interface/clock/circle1");
    mCircle2 = dialImage("interface/clock/circle2");
    mCircle3 = dialImage("interface/clock/circle3");
    if (AbstractSoundSystem* sounds = clockSounds()) {
        sounds->loadSound("sounds/time_dec.ogg", kTimeDecSound, "");
        sounds->loadSound("sounds/low_time.ogg", kLowTimeSound, "");
        sounds->setLooping(kLowTimeSound, true);
    }
}

InterfaceTimer::~InterfaceTimer() {
    if (AbstractSoundSystem* sounds = clockSounds()) {
        // Stopped before it is unloaded, since a looping sound does not end by itself.
        sounds->stop(kLowTimeSound);
        sounds->unloadSound(kTimeDecSound);
        sounds->unloadSound(kLowTimeSound);
    }
    // The text goes before the font it writes with.
    mDigitsText.reset();
    mDigitsFont.reset();
    mArrow.reset();
    mCenter.reset();
    mCircle1.reset();
    mCircle2.reset();
    mCircle3.reset();
}

float InterfaceTimer::getTimeLeft() const {
    return timeLeft();
}

bool InterfaceTimer::isLowTime() const {
    return getTimeLeft() < kLowTimeSeconds;
}

void InterfaceTimer::updateLowTimeSound() {
    AbstractSoundSystem* sounds = clockSounds();
    if (sounds == nullptr) return;
    // A pause mutes whatever the time left. After it the volume comes back only if the time is
    // low; otherwise it stays as the pause left it.
    if (mPauseCount > 0) {
        sounds->setVolume(kLowTimeSound, 0.0f);
        return;
    }
    if (!isLowTime()) return;
    // Silent at 00:00, where the loop would otherwise go on over a clock that no longer moves.
    sounds->setVolume(kLowTimeSound, getTimeLeft() > 0.001f ? 1.0f : 0.0f);
}

void InterfaceTimer::draw(Kit::Graphics* g) {
    mCircle3->draw(g);
    mCircle2->draw(g);
    mCircle1->draw(g);
    mCenter->draw(g);
    // A relaxed game shows the empty dial.
    if (relaxedGame()) return;
    const float left = getTimeLeft();
    // 95.7 s gives 1 minute and 95 - 60 = 35 seconds, "01:35". The fraction is dropped, so the
    // last second already reads "00:00" with time still left.
    const int minutes = static_cast<int>(left / 60.0f);
    const int seconds = static_cast<int>(left) - 60 * minutes;
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d", minutes, seconds);
    mDigitsText->setText(std::string(text));
    mDigitsText->draw(g);
    mArrow->draw(g);
}

std::string InterfaceTimer::digits() const {
    return mDigitsText->mText;
}
