#pragma once

// Small fixtures shared by the effects tests: a graphic of a fixed size, an effector that
// records what the window rule calls, and memory images filled pixel by pixel.

#include "effects/effector.h"
#include "effects/graphic.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "swrender/sw_tri.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace effects_test {

class SizedGraphic : public graphic::Graphic {
public:
    SizedGraphic(int width, int height) : mW(width), mH(height) {}
    [[nodiscard]] int getWidth() const override { return mW; }
    [[nodiscard]] int getHeight() const override { return mH; }
    int mW;
    int mH;
};

// Records "start", "apply <elapsed>" and "finish" in order; writes the progress into the
// target's x scale when it has one, as a concrete effector writes its value.
class RecordingEffector : public graphic::EffectorWithTimeModifier {
public:
    using EffectorWithTimeModifier::EffectorWithTimeModifier;
    void apply() override {
        mLog.push_back("apply " + std::to_string(mElapsed).substr(0, 4));
        if (mTarget != nullptr) mTarget->mXScale = progress();
    }
    void onStart() override { mLog.push_back("start"); }
    void onFinish() override { mLog.push_back("finish"); }
    [[nodiscard]] graphic::EffectorPtr clone() const override {
        return graphic::EffectorPtr(new RecordingEffector(*this));
    }
    std::vector<std::string> mLog;
};

// A width × height image of one colour, or of the given pixels (row by row).
inline boost::intrusive_ptr<Kit::MemoryImage> makeImage(int width, int height, std::uint32_t fill) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, fill);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

inline boost::intrusive_ptr<Kit::MemoryImage> makeImage(int width, int height,
                                                        const std::vector<std::uint32_t>& bits) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->SetBits(bits.data(), width, height, true);
    return image;
}

inline std::uint32_t pixelAt(Kit::MemoryImage& image, int x, int y) {
    return image.GetBits()[static_cast<std::size_t>(y) * image.mWidth + x];
}

// An opaque black canvas with a drawing context (the triangle fillers initialised for the
// matrix blits).
struct Canvas {
    explicit Canvas(int width = 40, int height = 30)
        : image(makeImage(width, height, 0xFF000000u)), g(image.get()) {
        SWTri_InitDrawFuncs();
    }
    // The bounding box of the pixels that are not black.
    [[nodiscard]] Kit::Rect drawn() {
        int left = image->mWidth, top = image->mHeight, right = -1, bottom = -1;
        for (int y = 0; y < image->mHeight; ++y)
            for (int x = 0; x < image->mWidth; ++x)
                if (pixelAt(*image, x, y) != 0xFF000000u) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? Kit::Rect() : Kit::Rect(left, top, right - left + 1, bottom - top + 1);
    }
    boost::intrusive_ptr<Kit::MemoryImage> image;
    Kit::Graphics g;
};

} // namespace effects_test
