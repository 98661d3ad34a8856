/*
 * Adds and subtracts float points component by component, and takes single-precision square roots,
 * NaN for values below zero.
 */
#pragma once

// Arithmetic on float point pairs.

#include "game/vectors.h"

#include <cmath>

[[nodiscard]] inline Vec2f pointAdd(const Vec2f& a, const Vec2f& b) {
    return Vec2f(a.x + b.x, a.y + b.y);
}
[[nodiscard]] inline Vec2f pointSubtract(const Vec2f& a, const Vec2f& b) {
    return Vec2f(a.x - b.x, a.y - b.y);
}
[[nodiscard]] inline float sqrtFloat(float value) {
    return std::sqrt(value);
}
