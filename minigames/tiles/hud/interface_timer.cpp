#include "minigames/tiles/hud/interface_timer.h"
#include "render/fonts/image_font.h"

InterfaceTimer::InterfaceTimer(float total, InterfaceTimerHandler* handler) : totalSeconds(total), mTimeUpHandler(handler) {}
InterfaceTimer::~InterfaceTimer() = default;
float InterfaceTimer::getTimeLeft() const { return timeLeft(); }
bool InterfaceTimer::isLowTime() const { return getTimeLeft() < kLowTimeSeconds; }
void InterfaceTimer::updateLowTimeSound() {}
void InterfaceTimer::draw(Kit::Graphics*) {}
std::string InterfaceTimer::digits() const { return {}; }
