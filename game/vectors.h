#pragma once

// The game code's small vector types.

#include <cmath>

struct Vec2f {
    float x = 0;
    float y = 0;

    constexpr Vec2f() = default;
    constexpr Vec2f(float px, float py) : x(px), y(py) {}

    // sqrt(x² + y²).
    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    // The vector divided by its length; the vector itself when the length is 0.
    [[nodiscard]] Vec2f normalized() const {
        const float l = length();
        return l == 0 ? *this : Vec2f(x / l, y / l);
    }
    friend constexpr bool operator==(const Vec2f&, const Vec2f&) = default;
};

struct Vec3f {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec3f() = default;
    constexpr Vec3f(float px, float py, float pz) : x(px), y(py), z(pz) {}

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
    // (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x).
    [[nodiscard]] static constexpr Vec3f cross(const Vec3f& a, const Vec3f& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Scales to unit length when the length exceeds 0.00001, else sets (0, 0, 0); returns
    // the factor used (0 in the second case).
    float normalize() {
        const float l = length();
        if (!(l > 0.00001f)) {
            *this = Vec3f();
            return 0;
        }
        const float factor = 1.0f / l;
        x *= factor;
        y *= factor;
        z *= factor;
        return factor;
    }
    friend constexpr bool operator==(const Vec3f&, const Vec3f&) = default;
};
