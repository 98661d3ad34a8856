/*
 * Translate, rotate and scale steps gather in a few numbers, and the matrix is built from them
 * only on demand. A step that doesn't fit folds them into the matrix, and later steps go straight
 * into it until Reset.
 */
#include "base/transform2d.h"

namespace Kit {

Transform2D::Transform2D() {
    Reset();
}

void Transform2D::Reset() {
    mTransX1 = mTransY1 = 0;
    mTransX2 = mTransY2 = 0;
    mScaleX = mScaleY = 1;
    mRot = 0;
    mHaveRot = false;
    mHaveScale = false;
    mComplex = false;
    // The old matrix stays in place; this flag has it rebuilt before its next use.
    mNeedCalc = true;
}

void Transform2D::Translate(float x, float y) {
    if (mComplex) {
        mMatrix.Translate(x, y);
        return;
    }
    mNeedCalc = true;
    if (mHaveRot || mHaveScale) {
        mTransX2 += x;
        mTransY2 += y;
    } else {
        mTransX1 += x;
        mTransY1 += y;
    }
}

void Transform2D::RotateRad(float angle) {
    if (!mComplex) {
        if (!mHaveScale) {
            mRot += angle;
            mHaveRot = true;
            mNeedCalc = true;
            return;
        }
        MakeComplex();
    }
    mMatrix.Rotate(angle);
}

void Transform2D::RotateDeg(float degrees) {
    RotateRad(degrees * 3.1415927f / 180);
}

void Transform2D::Scale(float sx, float sy) {
    if (!mComplex) {
        // A plain horizontal mirror (the scale becomes exactly -1) keeps the cheap form.
        const bool mirror = sx * mScaleX == -1.0f;
        // From scale 2, sx = -0.5 gives -1 and stays cheap; a second -1 after a mirror gives 1 and
        // goes complex.
        if (!mHaveRot && mTransX1 == 0 && mTransY1 == 0 && sy >= 0 && (sx >= 0 || mirror)) {
            mScaleX *= sx;
            mScaleY *= sy;
            mHaveScale = true;
            mNeedCalc = true;
            return;
        }
        MakeComplex();
    }
    mMatrix.Scale(sx, sy);
}

void Transform2D::MakeComplex() {
    if (mComplex) return;
    mComplex = true;
    // Must run before the step is applied: it writes the pending parts and clears mNeedCalc, so
    // later calls don't rebuild over complex steps.
    CalcMatrix();
}

void Transform2D::CalcMatrix() const {
    if (!mNeedCalc) return;
    mNeedCalc = false;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mTransX1;
    mMatrix.m[1][2] = mTransY1;
    if (mHaveScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHaveRot) {
        mMatrix.Rotate(mRot);
    }
    if (mTransX2 != 0 || mTransY2 != 0) mMatrix.Translate(mTransX2, mTransY2);
}

const Matrix3& Transform2D::GetMatrix() const {
    CalcMatrix();
    // The reference is to the cache, so later steps can change what it shows.
    return mMatrix;
}

} // namespace Kit
