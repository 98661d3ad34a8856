/*
 * Checks the 3x3 matrix and the 2D transform by sending sample points through them and comparing
 * where they land. In both types a new step applies after the steps already stored, so the order
 * of calls decides the result. Transform2D also has a cheap form and a full form, told apart by
 * IsComplex. The tests check the flag next to the mapped point, because GetMatrix has to give the
 * right mapping from either form.
 */
#include "base/matrix3.h"
#include "base/transform2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectMaps(const Kit::Matrix3& m, Kit::TPoint<float> from, Kit::TPoint<float> to) {
    const Kit::TPoint<float> p = m.TransformPoint(from);
    // The tolerance is needed because rotations use a rounded pi, which leaves tiny remainders
    // where the exact result would be zero.
    EXPECT_NEAR(p.mX, to.mX, 1e-5f);
    EXPECT_NEAR(p.mY, to.mY, 1e-5f);
}

void ExpectIdentity(const Kit::Matrix3& m) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
    }
}

TEST(Matrix3, StepsApplyAfterWhatTheMatrixDoes) {
    Kit::Matrix3 m;
    ExpectIdentity(m);
    m.Translate(5, 0);
    m.Scale(2, 3);
    // Translate first, then scale: (1, 1) → (6, 1) → (12, 3).
    ExpectMaps(m, {1, 1}, {12, 3});
    m.Rotate(3.14159265f / 2);
    // A positive quarter turn sends +x to -y: (12, 3) → (3, -12).
    ExpectMaps(m, {1, 1}, {3, -12});
    m.LoadIdentity();
    ExpectIdentity(m);
}

TEST(Matrix3, MultiplyAndVectors) {
    Kit::Matrix3 a;
    a.Translate(1, 2);
    Kit::Matrix3 b;
    b.Scale(10, 10);
    Kit::Matrix3 out;
    // out = b × a: a first, then b.
    Kit::Matrix3::Multiply(a, b, out);
    // The origin shows the order: a moves it to (1, 2) and b scales that to (10, 20). The other
    // order would give (1, 2).
    ExpectMaps(out, {0, 0}, {10, 20});
    // The output may alias an input.
    Kit::Matrix3::Multiply(a, b, a);
    ExpectMaps(a, {0, 0}, {10, 20});

    // With z = 0 the translation drops out and only the scale by 10 acts. With z = 1 and x = y =
    // 0, below, the result is the translation column itself.
    const Kit::Vector3 v = out * Kit::Vector3{1, 1, 0};
    EXPECT_FLOAT_EQ(v.x, 10);
    EXPECT_FLOAT_EQ(v.y, 10);
    EXPECT_FLOAT_EQ(v.z, 0);
    const Kit::Vector3 w = out * Kit::Vector3{0, 0, 1};
    EXPECT_FLOAT_EQ(w.x, 10);
    EXPECT_FLOAT_EQ(w.y, 20);
    EXPECT_FLOAT_EQ(w.z, 1);
    ExpectIdentity(Kit::Matrix3(true));
}

TEST(Transform2D, CheapAndFullForms) {
    Kit::Transform2D fresh;
    ExpectIdentity(fresh.GetMatrix());
    EXPECT_FALSE(fresh.IsComplex());

    Kit::Transform2D moved;
    moved.Translate(10, 20);
    const Kit::Matrix3& m = moved.GetMatrix();
    // Translation is stored in the third column, with the row as the first index.
    EXPECT_EQ(m.m[0][2], 10);
    EXPECT_EQ(m.m[1][2], 20);
    EXPECT_EQ(m.m[0][0], 1);
    EXPECT_FALSE(moved.IsComplex());

    struct Case {
        const char* name;
        float sx, sy;
        bool complex;
    };
    // Growing by positive factors and mirroring x by exactly -1 stay in the cheap form. Another
    // negative x factor, or a negative y factor, needs the full form.
    const Case scales[] = {
        {"mirror", -1, 1, false},
        {"mirror and grow", -2, 1, true},
        {"flip", 1, -1, true},
        {"grow", 2, 3, false},
    };
    for (const Case& c : scales) {
        SCOPED_TRACE(c.name);
        Kit::Transform2D t;
        t.Scale(c.sx, c.sy);
        EXPECT_EQ(t.IsComplex(), c.complex);
        ExpectMaps(t.GetMatrix(), {1, 1}, {c.sx, c.sy});
    }

    // A second mirror that lands exactly on -1 is still a plain mirror.
    Kit::Transform2D twice;
    twice.Scale(0.5f, 1);
    twice.Scale(-2, 1);
    // The flag follows the accumulated factor, 0.5 × -2 = -1, although a first step of -2 alone
    // would be complex.
    EXPECT_FALSE(twice.IsComplex());
    ExpectMaps(twice.GetMatrix(), {1, 0}, {-1, 0});
}

TEST(Transform2D, OrderOfSteps) {
    Kit::Transform2D translateThenScale;
    translateThenScale.Translate(5, 0);
    translateThenScale.Scale(2, 2);
    // Scaling after a translation must also scale the offset, which takes the full form: (1 + 5) ×
    // 2 = 12. In the reverse order below, 1 × 2 + 5 = 7 stays cheap.
    EXPECT_TRUE(translateThenScale.IsComplex());
    ExpectMaps(translateThenScale.GetMatrix(), {1, 0}, {12, 0});

    Kit::Transform2D scaleThenTranslate;
    scaleThenTranslate.Scale(2, 2);
    scaleThenTranslate.Translate(5, 0);
    EXPECT_FALSE(scaleThenTranslate.IsComplex());
    ExpectMaps(scaleThenTranslate.GetMatrix(), {1, 0}, {7, 0});

    Kit::Transform2D scaleThenRotate;
    scaleThenRotate.Scale(2, 2);
    scaleThenRotate.RotateRad(3.14159265f / 2);
    EXPECT_TRUE(scaleThenRotate.IsComplex());
    ExpectMaps(scaleThenRotate.GetMatrix(), {1, 0}, {0, -2});

    Kit::Transform2D degrees;
    degrees.RotateDeg(90);
    EXPECT_FALSE(degrees.IsComplex());
    ExpectMaps(degrees.GetMatrix(), {1, 0}, {0, -1});

    // Translate, rotate, translate: the cheap form's pre- and post-translation.
    Kit::Transform2D aroundPivot;
    aroundPivot.Translate(-1, 0);
    aroundPivot.RotateRad(3.14159265f);
    aroundPivot.Translate(1, 0);
    EXPECT_FALSE(aroundPivot.IsComplex());
    // The point goes (2, 0) → (1, 0) → (-1, 0) → (0, 0), half a turn about (1, 0).
    ExpectMaps(aroundPivot.GetMatrix(), {2, 0}, {0, 0});

    // Rotate then scale, and scale, rotate, translate, through the full form.
    Kit::Transform2D rotateThenScale;
    rotateThenScale.RotateRad(3.14159265f / 2);
    rotateThenScale.Scale(1, 3);
    EXPECT_TRUE(rotateThenScale.IsComplex());
    // The quarter turn gives (0, -1) and the scale makes it (0, -3). The later translation by (1,
    // 1) is added to the full matrix, giving (1, -2).
    ExpectMaps(rotateThenScale.GetMatrix(), {1, 0}, {0, -3});
    rotateThenScale.Translate(1, 1);
    ExpectMaps(rotateThenScale.GetMatrix(), {1, 0}, {1, -2});

    aroundPivot.Reset();
    ExpectIdentity(aroundPivot.GetMatrix());
}

} // namespace
