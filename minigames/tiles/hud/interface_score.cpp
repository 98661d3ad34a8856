#include "minigames/tiles/hud/interface_score.h"
#include "render/fonts/image_font.h"

InterfaceScore::InterfaceScore(const std::string&) {}
InterfaceScore::~InterfaceScore() = default;
void InterfaceScore::updateText() {}
void InterfaceScore::addPoints(int points, float, float) { scoreValue += points; }
void InterfaceScore::pulse() {}
void InterfaceScore::update(float) {}
void InterfaceScore::completeAnimations() {}
void InterfaceScore::drawEffects(Kit::Graphics*) {}
void InterfaceScore::drawScore(Kit::Graphics*) {}
