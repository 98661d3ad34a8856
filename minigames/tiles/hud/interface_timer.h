#pragma once

// InterfaceTimer: the count-down clock of a timed mini-game, a dial of five images with the
// remaining time written over it as minutes and seconds ("%.2d:%.2d"). The owning board advances
// `elapsedSeconds` itself and changes `pauseCount` through the board base; the clock derives the
// remaining time, max(total − elapsed, 0), and keeps the volume of its looping "low_time" sound
// in step with it.
//
// The clock only loads "time_dec" and "low_time" (empty group), keeps the looping flag and the
// volume of "low_time", and stops and unloads both when it goes; nothing here starts them, data
// may play them by id. The clock does not act on 00:00 itself: the digits stop there, and the
// owning board calls the time-up handler (the match-3 boards do, once).
//
// Threads: built on the level-loading thread with its board; everything else on the main thread.

#include "boards/board_seams.h"
#include "effects/image_graphics.h"
#include "effects/text_graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>

class InterfaceTimerHandler;
namespace Kit {
class Graphics;
class ImageFont;
} // namespace Kit

class InterfaceTimer : public InterfaceTimerInterface {
public:
    static constexpr const char* kFontName = "fonts/timerFont.txt";
    static constexpr const char* kTimeDecSound = "time_dec";
    static constexpr const char* kLowTimeSound = "low_time";
    // Below this many seconds left (strictly) the time is low.
    static constexpr float kLowTimeSeconds = 30.0f;

    // The handler is not owned and may be null.
    InterfaceTimer(float totalSeconds, InterfaceTimerHandler* timeUpHandler);
    ~InterfaceTimer() override;
    InterfaceTimer(const InterfaceTimer&) = delete;
    InterfaceTimer& operator=(const InterfaceTimer&) = delete;

    // max(totalSeconds − elapsedSeconds, 0).
    [[nodiscard]] float getTimeLeft() const;
    // Strictly under 30 s left.
    [[nodiscard]] bool isLowTime() const;
    // Paused: "low_time" at volume 0. Running and low: 1.0 while more than 0.001 s is left, else
    // 0.0. Running and not low: nothing changes.
    void updateLowTimeSound() override;
    // circle3, circle2, circle1, center; then, unless the active profile is relaxed, the digits
    // of the truncated remaining time and the (never turned) arrow.
    void draw(Kit::Graphics* g);

    // The board base's view of the clock.
    [[nodiscard]] float elapsedTime() const override { return elapsedSeconds; }
    [[nodiscard]] float totalTime() const override { return totalSeconds; }
    [[nodiscard]] int pauseCount() const override { return mPauseCount; }
    // Never below 0.
    void setPauseCount(int count) override { mPauseCount = count < 0 ? 0 : count; }
    [[nodiscard]] bool lowTimeFlag() const override { return mLowTimeFlag; }
    void setLowTimeFlag(bool on) override { mLowTimeFlag = on; }

    [[nodiscard]] InterfaceTimerHandler* timeUpHandler() const { return mTimeUpHandler; }
    // The digits as last drawn ("" before the first draw).
    [[nodiscard]] std::string digits() const;

    // Written by the owner: seconds run so far, and the level's allowance.
    float elapsedSeconds = 0;
    float totalSeconds = 0;

private:
    InterfaceTimerHandler* mTimeUpHandler = nullptr;
    int mPauseCount = 0;
    bool mLowTimeFlag = false;
    std::unique_ptr<Kit::ImageFont> mDigitsFont;
    boost::intrusive_ptr<graphic::NonScaledText> mDigitsText;
    boost::intrusive_ptr<graphic::ImageGraphic> mArrow;
    boost::intrusive_ptr<graphic::ImageGraphic> mCenter;
    boost::intrusive_ptr<graphic::ImageGraphic> mCircle1;
    boost::intrusive_ptr<graphic::ImageGraphic> mCircle2;
    boost::intrusive_ptr<graphic::ImageGraphic> mCircle3;
};
