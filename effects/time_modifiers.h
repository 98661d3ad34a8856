#pragma once

// Easing curves that reshape an effector's linear progress through its time window. Chosen
// in data by the attribute "func"; an empty handle stands for the linear curve.

#include "base/basic_counted.h"

#include <boost/intrusive_ptr.hpp>

class XmlNode;

namespace graphic::modifiers {

class BaseModifier;
using ModifierPtr = boost::intrusive_ptr<BaseModifier>;

// The linear curve: t.
class BaseModifier : public boost::basic_counted {
public:
    ~BaseModifier() override = default;
    [[nodiscard]] virtual float apply(float t) const { return t; }
    // A new modifier of the same class, already held once by the returned handle.
    [[nodiscard]] virtual ModifierPtr clone() const { return ModifierPtr(new BaseModifier(*this)); }
};

// arc(t, 0, π/2) ≈ 1 − cos(tπ/2): slow start, fast end. Stops at 1.
class SinExpand : public BaseModifier {
public:
    [[nodiscard]] float apply(float t) const override;
    [[nodiscard]] ModifierPtr clone() const override { return ModifierPtr(new SinExpand(*this)); }
};

// arc(t, π/2, π) ≈ sin(tπ/2): fast start, slow end. Stops at 1.
class SinDiminish : public BaseModifier {
public:
    [[nodiscard]] float apply(float t) const override;
    [[nodiscard]] ModifierPtr clone() const override { return ModifierPtr(new SinDiminish(*this)); }
};

// arc(t, 0, π) = (1 − cos(tπ)) / 2: slow start and end. Stops at 1.
class FullArc : public BaseModifier {
public:
    [[nodiscard]] float apply(float t) const override;
    [[nodiscard]] ModifierPtr clone() const override { return ModifierPtr(new FullArc(*this)); }
};

// 0.5·sin(πt) up to the middle, 1 − 0.5·sin(πt) after it: fast start and end, slow middle.
// Not clamped.
class InvFullArc : public BaseModifier {
public:
    [[nodiscard]] float apply(float t) const override;
    [[nodiscard]] ModifierPtr clone() const override { return ModifierPtr(new InvFullArc(*this)); }
};

} // namespace graphic::modifiers

namespace graphic {

// "func": exactly "inc", "dec", "smooth" or "inv_smooth" (case-sensitive) give their curve,
// held once by the returned handle; anything else, also a missing attribute, an empty handle.
[[nodiscard]] modifiers::ModifierPtr modifierFromXml(const XmlNode& node);

} // namespace graphic
