#pragma once

#include "base/matrix3.h"

namespace Kit {

// A 2D transform built step by step. It keeps a cheap form — pre-translation, then either a
// scale or a rotation, then post-translation — while the steps allow it, and turns into a
// full matrix ("complex") only when a step cannot be expressed that way. Drawing code only
// receives GetMatrix().
class Transform2D {
public:
    Transform2D();

    void Reset();
    void Translate(float x, float y);
    void RotateRad(float angle);
    void RotateDeg(float degrees);
    void Scale(float sx, float sy);
    void MakeComplex();
    void CalcMatrix() const;
    [[nodiscard]] const Matrix3& GetMatrix() const;

    [[nodiscard]] bool IsComplex() const { return mComplex; }
    // The cheap form's parts, for drawing code that places images without the matrix.
    [[nodiscard]] bool HasRotation() const { return mHaveRot; }
    [[nodiscard]] bool HasScale() const { return mHaveScale; }
    [[nodiscard]] float GetPreTranslationX() const { return mTransX1; }
    [[nodiscard]] float GetPreTranslationY() const { return mTransY1; }
    [[nodiscard]] float GetPostTranslationX() const { return mTransX2; }
    [[nodiscard]] float GetPostTranslationY() const { return mTransY2; }
    [[nodiscard]] float GetScaleX() const { return mScaleX; }
    [[nodiscard]] float GetScaleY() const { return mScaleY; }
    [[nodiscard]] float GetRotation() const { return mRot; }

private:
    // The cached full matrix; in the full form it is the transform itself.
    mutable Matrix3 mMatrix{false};
    mutable bool mNeedCalc = true;
    bool mComplex = false;
    bool mHaveRot = false;
    // While set, the pre-translation is zero and mHaveRot is clear.
    bool mHaveScale = false;
    float mTransX1 = 0;
    float mTransY1 = 0;
    float mTransX2 = 0;
    float mTransY2 = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mRot = 0;
};

} // namespace Kit
