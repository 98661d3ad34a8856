#pragma once

#include "base/geometry.h"

namespace Kit {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// A 3×3 float matrix, row-major (m[row][column]). Points are column vectors (x, y, 1): the
// translation lies in m[0][2] and m[1][2], and x' = m00·x + m01·y + m02,
// y' = m10·x + m11·y + m12. Translate, Rotate and Scale apply their step after everything the
// matrix already does (M ← step × M).
class Matrix3 {
public:
    Matrix3() { LoadIdentity(); }
    // The identity when `identity` is true; otherwise the values are unspecified (zero here).
    explicit Matrix3(bool identity);

    void LoadIdentity();

    // out = b × a: the transform that applies a, then b. out may be a or b.
    static void Multiply(const Matrix3& a, const Matrix3& b, Matrix3& out);

    void Translate(float x, float y);
    // R = [cos, sin, 0 / −sin, cos, 0 / 0, 0, 1]: a positive angle turns the x axis towards
    // negative y, counter-clockwise on a screen whose y axis points down.
    void Rotate(float angle);
    void Scale(float sx, float sy);

    [[nodiscard]] TPoint<float> TransformPoint(const TPoint<float>& point) const;
    // Each component is the dot product of one row with (x, y, z).
    [[nodiscard]] Vector3 operator*(const Vector3& v) const;

    float m[3][3];
};

} // namespace Kit
