#pragma once

// A drawing destination that draws nothing and records every blit it is asked for: which
// slot, the source image, where, the source rectangle and the colour. Large enough that the
// context's clip rectangle leaves the calls as the caller made them.

#include "base/color.h"
#include "base/geometry.h"
#include "base/matrix3.h"
#include "render/graphics/image.h"

#include <string>
#include <vector>

namespace effects_test {

struct BlitCall {
    std::string slot; // "Blt", "BltF", "StretchBlt", "BltMatrix", "BltRotated"
    const Kit::Image* source = nullptr;
    // Where the source rectangle's top-left and bottom-right corners land (StretchBlt: the
    // destination rectangle's corners).
    float x = 0;
    float y = 0;
    float right = 0;
    float bottom = 0;
    Kit::Rect src;
    Kit::Color color;
};

class RecordingDestination : public Kit::Image {
public:
    explicit RecordingDestination(int width = 4096, int height = 4096) {
        mWidth = width;
        mHeight = height;
    }
    void Blt(Kit::Image* src, std::int32_t x, std::int32_t y, const Kit::Rect& srcRect,
             const Kit::Color& color, std::int32_t) override {
        add("Blt", src, static_cast<float>(x), static_cast<float>(y), srcRect, color);
    }
    void BltF(Kit::Image* src, float x, float y, const Kit::Rect& srcRect, const Kit::Rect&,
              const Kit::Color& color, std::int32_t) override {
        add("BltF", src, x, y, srcRect, color);
    }
    void StretchBlt(Kit::Image* src, const Kit::Rect& destRect, const Kit::Rect& srcRect, const Kit::Rect&,
                    const Kit::Color& color, std::int32_t, bool) override {
        mCalls.push_back({"StretchBlt", src, static_cast<float>(destRect.mX), static_cast<float>(destRect.mY),
                          static_cast<float>(destRect.mX + destRect.mWidth),
                          static_cast<float>(destRect.mY + destRect.mHeight), srcRect, color});
    }
    // The matrix maps the source rectangle centred on the origin; (x, y) carries the caller's
    // −0.5 of pixel-centre alignment, added back here so corners read in whole pixels.
    void BltMatrix(Kit::Image* src, float x, float y, const Kit::Matrix3& matrix, const Kit::Rect&,
                   const Kit::Color& color, std::int32_t, const Kit::Rect& srcRect, bool) override {
        const float hw = static_cast<float>(srcRect.mWidth) / 2, hh = static_cast<float>(srcRect.mHeight) / 2;
        const Kit::TPoint<float> topLeft = matrix.TransformPoint(Kit::TPoint<float>(-hw, -hh));
        const Kit::TPoint<float> bottomRight = matrix.TransformPoint(Kit::TPoint<float>(hw, hh));
        mCalls.push_back({"BltMatrix", src, topLeft.mX + x + 0.5f, topLeft.mY + y + 0.5f,
                          bottomRight.mX + x + 0.5f, bottomRight.mY + y + 0.5f, srcRect, color});
    }
    void BltRotated(Kit::Image* src, float x, float y, const Kit::Rect& srcRect, const Kit::Rect&,
                    const Kit::Color& color, std::int32_t, double, float, float) override {
        add("BltRotated", src, x, y, srcRect, color);
    }

    std::vector<BlitCall> mCalls;

private:
    void add(const char* slot, const Kit::Image* src, float x, float y, const Kit::Rect& srcRect,
             const Kit::Color& color) {
        mCalls.push_back({slot, src, x, y, x + static_cast<float>(srcRect.mWidth),
                          y + static_cast<float>(srcRect.mHeight), srcRect, color});
    }
};

} // namespace effects_test
