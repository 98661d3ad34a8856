/*
 * Composes 2D transforms: Translate, Rotate and Scale each fill in a fresh identity matrix and
 * pass it to Multiply as the second operand, which puts it on the left of the product.
 */
#include "base/matrix3.h"

#include <cmath>

namespace Kit {

Matrix3::Matrix3(bool identity) : m{} {
    if (identity) LoadIdentity();
}

void Matrix3::LoadIdentity() {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            m[row][column] = row == column ? 1.0f : 0.0f;
    }
}

void Matrix3::Multiply(const Matrix3& a, const Matrix3& b, Matrix3& out) {
    // Gathered in a local matrix because out may be a or b, as in the calls below; writing
    // straight into it would overwrite values still to be read.
    Matrix3 product(false);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            product.m[row][column] =
                b.m[row][0] * a.m[0][column] + b.m[row][1] * a.m[1][column] + b.m[row][2] * a.m[2][column];
        }
    }
    out = product;
}

void Matrix3::Translate(float x, float y) {
    Matrix3 step;
    step.m[0][2] = x;
    step.m[1][2] = y;
    Multiply(*this, step, *this);
}

void Matrix3::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 step;
    step.m[0][0] = c;
    step.m[0][1] = s;
    step.m[1][0] = -s;
    step.m[1][1] = c;
    Multiply(*this, step, *this);
}

// Scales an earlier translation too: Translate(10, 0) followed by Scale(2, 2) sends the origin to
// (20, 0).
void Matrix3::Scale(float sx, float sy) {
    Matrix3 step;
    step.m[0][0] = sx;
    step.m[1][1] = sy;
    Multiply(*this, step, *this);
}

TPoint<float> Matrix3::TransformPoint(const TPoint<float>& point) const {
    return {m[0][0] * point.mX + m[0][1] * point.mY + m[0][2],
            m[1][0] * point.mX + m[1][1] * point.mY + m[1][2]};
}

Vector3 Matrix3::operator*(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

} // namespace Kit
