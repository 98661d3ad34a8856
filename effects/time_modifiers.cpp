#include "effects/time_modifiers.h"

#include "game/xml_node.h"

#include <cmath>
#include <cstring>

namespace graphic::modifiers {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

// Single precision throughout, as the curves were tuned: the argument is limited to 1 from
// above only, angle = a + (b − a)·u, result = (cos(angle) − cos(a)) / (cos(b) − cos(a)).
float arc(float t, float a, float b) {
    const float u = t < 1.0f ? t : 1.0f;
    const float angle = a + (b - a) * u;
    return (std::cos(angle) - std::cos(a)) / (std::cos(b) - std::cos(a));
}

} // namespace

float SinExpand::apply(float t) const {
    return arc(t, 0.0f, kHalfPi);
}
float SinDiminish::apply(float t) const {
    return arc(t, kHalfPi, kPi);
}
float FullArc::apply(float t) const {
    return arc(t, 0.0f, kPi);
}

// c = 1 up to the middle, −1 after: 0.5 − 0.5·(c + cos(π·(t + 0.5·c))).
float InvFullArc::apply(float t) const {
    const float c = t <= 0.5f ? 1.0f : -1.0f;
    return 0.5f - 0.5f * (c + std::cos(kPi * (t + 0.5f * c)));
}

} // namespace graphic::modifiers

namespace graphic {

modifiers::ModifierPtr modifierFromXml(const XmlNode& node) {
    const char* func = node.getString("func");
    if (std::strcmp(func, "inc") == 0) return modifiers::ModifierPtr(new modifiers::SinExpand);
    if (std::strcmp(func, "dec") == 0) return modifiers::ModifierPtr(new modifiers::SinDiminish);
    if (std::strcmp(func, "smooth") == 0) return modifiers::ModifierPtr(new modifiers::FullArc);
    if (std::strcmp(func, "inv_smooth") == 0) return modifiers::ModifierPtr(new modifiers::InvFullArc);
    return {};
}

} // namespace graphic
