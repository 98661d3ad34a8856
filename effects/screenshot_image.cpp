/*
 * Takes a picture of the current screen, blurs and darkens it unless a plain copy was asked for,
 * and shows it as a graphic. draw drives this: it captures when there is no image and the alpha is
 * not 0, and calls releaseImage after drawing at alpha 0. capture reads the device's target, a
 * locked surface or the software screen, brings device pixels to the application's size, and
 * passes them to buildFrom, which filters and stores them. A flags word registered through
 * setCaptureCursorFlags has its bit 0 cleared while a capture runs.
 */
#include "effects/screenshot_image.h"

#include "framework/app/kit_app_base.h"
#include "platform/clock.h"
#include "platform/device3d.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace graphic {

namespace {

// Not owned. While set, the word must outlive every capture, which reads and writes through this
// pointer.
std::uint32_t* gCursorFlags = nullptr;

// Clears bit 0 of the cursor flags for its lifetime and puts the saved word back.
class CursorHidden {
public:
    CursorHidden() : mSaved(gCursorFlags != nullptr ? *gCursorFlags : 0) {
        if (gCursorFlags != nullptr) *gCursorFlags &= ~1u;
    }
    ~CursorHidden() {
        // The whole word goes back, so changes made to its other bits in the meantime are undone
        // too.
        if (gCursorFlags != nullptr) *gCursorFlags = mSaved;
    }
    // A copy would write the saved word back a second time, at a later moment.
    CursorHidden(const CursorHidden&) = delete;
    CursorHidden& operator=(const CursorHidden&) = delete;

private:
    std::uint32_t mSaved;
};

// The pixels of a locked surface, row by row.
bool readSurface(platform::Surface3D* surface, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (surface == nullptr) return false;
    platform::SurfaceDesc desc;
    // Once the lock succeeds, every path must reach Unlock below, so a refused surface is noted in
    // ok instead of returning at once.
    if (surface->Lock(desc) != platform::kDeviceOk) return false;
    const bool ok = desc.bits != nullptr && ImageLib::IsAllowedImageSize(desc.width, desc.height);
    if (ok) {
        width = desc.width;
        height = desc.height;
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        // Rows are copied one at a time because pitch, in bytes, may be larger than the width * 4
        // bytes of pixels in a row.
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width,
                        static_cast<const std::uint8_t*>(desc.bits) +
                            static_cast<std::ptrdiff_t>(y) * desc.pitch,
                        static_cast<std::size_t>(width) * 4);
    }
    (void)surface->Unlock();
    return ok;
}

} // namespace

// Null turns the flag handling off.
void setCaptureCursorFlags(std::uint32_t* flags) {
    gCursorFlags = flags;
}

// The radius is held to 1..10, so 25 becomes 10, and the divisor to at least 1, which keeps the
// blur from dividing by zero. Only -1 for both asks for the plain copy, which uses neither.
ScreenshotImage::ScreenshotImage(int radius, int divisor)
    : mBlurRadius(std::max(std::min(radius, 10), 1)), mBrightnessDivisor(divisor > 1 ? divisor : 1),
      mPlain(radius == -1 && divisor == -1) {}

void ScreenshotImage::draw(Kit::Graphics* g) {
    // If the capture fails, mImage stays empty and the next draw with a non-zero alpha tries
    // again.
    if (!mImage && mColor.mAlpha != 0) capture();
    if (!mImage) return;
    g->SetColorizeImages(true);
    g->SetColor(Kit::Color(255, 255, 255, drawColor().mAlpha));
    g->DrawImage(mImage.get(), 0, 0);
    g->SetColorizeImages(false);
    if (mColor.mAlpha <= 0) releaseImage();
}

void ScreenshotImage::capture() {
    // A named local, so the flags are restored on every return below, the early ones included.
    const CursorHidden cursorHidden;
    Kit::KitAppBase* app = Kit::gAppBase;
    if (app == nullptr || !app->mDDInterface) return;
    Kit::DDInterface& display = *app->mDDInterface;
    Kit::DDImage* screen = display.GetScreenImage();
    if (screen == nullptr) return;
    const std::uint32_t start = platform::GetTickCount();

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    platform::Device3D* device = display.GetDevice();
    if (display.Is3D()) {
        if (device != nullptr && display.GetD3DInterface() != nullptr &&
            device->RenderTargetIs(app->mWidth, app->mHeight)) {
            // The device draws the game's screen into a target of its own size (the widescreen
            // target of a fitted full screen, an unscaled back buffer): read as the software
            // screen is, with what the screen's drawing still holds back or queues landed first.
            // The back buffer of a fitted full screen holds the last frame shown, stretched
            // between bars.
            screen->ContentTouched();
            display.GetD3DInterface()->Flush();
            width = app->mWidth;
            height = app->mHeight;
            pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            if (!device->ReadRenderTarget(pixels.data(), width, height)) return;
            // The alpha byte of the target is not part of the picture. Forcing it to 255 also lets
            // a plain copy count as opaque in hidesUnder.
            for (std::uint32_t& p : pixels)
                p |= 0xFF000000u;
        } else if (!readSurface(display.GetDrawSurface(), pixels, width, height)) {
            return;
        }
        // draw puts the image at 0, 0 without scaling, so pixels of another size must first be
        // brought to the application's size to fit the screen.
        if (width == app->mWidth && height == app->mHeight) {
            app->LogToFile("Screenshot Not Scaled");
        } else {
            // The old width and height describe the source here, so they are replaced only after
            // the call.
            pixels = scaleBilinear(pixels.data(), width, height, app->mWidth, app->mHeight);
            width = app->mWidth;
            height = app->mHeight;
            app->LogToFile("Screenshot Scaled");
        }
        buildFrom(pixels.data(), width, height);
    } else {
        // The software screen is used at its own size and with its own alpha bytes, so a plain
        // copy of it is opaque only if its pixels are.
        const std::uint32_t* bits = screen->GetBits();
        if (bits == nullptr) return;
        buildFrom(bits, screen->mWidth, screen->mHeight);
    }
    // Unsigned subtraction gives the right time even if the tick counter wraps during the capture.
    app->LogToFile("Screenshot (" + std::to_string(platform::GetTickCount() - start) + ") msec");
}

void ScreenshotImage::buildFrom(const std::uint32_t* pixels, int width, int height) {
    // Tested before anything is stored, so refused input leaves the earlier image, its size and
    // mOpaque in agreement.
    if (pixels == nullptr || !ImageLib::IsAllowedImageSize(width, height)) return;
    mWidth = width;
    mHeight = height;
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const auto opaque = [](const std::uint32_t* p, std::size_t count) {
        return std::all_of(p, p + count, [](std::uint32_t v) { return (v >> 24) == 0xFFu; });
    };
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (mPlain) {
        image->SetBits(pixels, width, height, true);
        mOpaque = opaque(pixels, count);
    } else {
        // The blur writes alpha 255 into every pixel, so this branch ends with mOpaque true
        // whatever the source held.
        const std::vector<std::uint32_t> blurred =
            boxBlur(pixels, width, height, mBlurRadius, mBrightnessDivisor);
        image->SetBits(blurred.data(), width, height, true);
        mOpaque = opaque(blurred.data(), count);
    }
    mImage = image;
}

// True when drawing would fully cover an area of this size from 0, 0: the picture exists, has no
// translucent pixel, is drawn at full alpha and is large enough. It is false until a capture has
// succeeded.
bool ScreenshotImage::hidesUnder(int width, int height) const {
    return mImage && mOpaque && drawColor().mAlpha >= 255 && mWidth >= width && mHeight >= height;
}

// Blurs along rows and then along columns, which gives a square box at 2 * n samples per pixel
// instead of n * n. Radius must not be negative and divisor must be at least 1. White with radius
// 1 and divisor 2 gives 765 / 6 = 127 across, then 381 / 3 = 127 down.
std::vector<std::uint32_t> boxBlur(const std::uint32_t* pixels, int width, int height, int radius,
                                   int divisor) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Each pass needs its own output, since writing in place would feed blurred pixels into the
    // sums of their neighbours.
    std::vector<std::uint32_t> across(count), result(count);
    const int n = 2 * radius + 1;
    // One pass along a line of `length` pixels `stride` apart; outside the line counts as black.
    auto pass = [&](const std::uint32_t* in, std::uint32_t* out, int length, std::ptrdiff_t stride,
                    int denominator) {
        for (int i = 0; i < length; ++i) {
            int r = 0, g = 0, b = 0;
            for (int k = i - radius; k <= i + radius; ++k) {
                // Skipped positions still count in the denominator, so borders darken: at the end
                // of a white line, radius 1 and divisor 1 give 510 / 3 = 170.
                if (k < 0 || k >= length) continue;
                const std::uint32_t p = in[k * stride];
                r += static_cast<int>((p >> 16) & 0xFF);
                g += static_cast<int>((p >> 8) & 0xFF);
                b += static_cast<int>(p & 0xFF);
            }
            // A sum is at most 255 * n and the denominator at least n, so no channel exceeds 255
            // and spills into the next.
            out[i * stride] = 0xFF000000u | static_cast<std::uint32_t>(r / denominator) << 16 |
                              static_cast<std::uint32_t>(g / denominator) << 8 |
                              static_cast<std::uint32_t>(b / denominator);
        }
    };
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        // The brightness divisor is applied in this pass only; using it again for the columns
        // would darken the picture twice.
        pass(pixels + row, across.data() + row, width, 1, n * divisor);
    }
    for (int x = 0; x < width; ++x)
        pass(across.data() + x, result.data() + x, height, width, n);
    return result;
}

// Maps the centre of each new pixel back to the source and blends the four pixels around it. Going
// from 2 to 4 pixels wide, the source positions are 0, 0.25, 0.75 and 1, so values 0 and 200
// become 0, 50, 150 and 200.
std::vector<std::uint32_t> scaleBilinear(const std::uint32_t* pixels, int width, int height, int newWidth,
                                         int newHeight) {
    // A negative new size counts as 0 and gives an empty result; an empty source gives zero pixels
    // of the requested size.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(std::max(newWidth, 0)) * std::max(newHeight, 0));
    if (width <= 0 || height <= 0 || out.empty()) return out;
    const float fx = static_cast<float>(width) / static_cast<float>(newWidth);
    const float fy = static_cast<float>(height) / static_cast<float>(newHeight);
    for (int y = 0; y < newHeight; ++y) {
        const float sy =
            std::clamp((static_cast<float>(y) + 0.5f) * fy - 0.5f, 0.0f, static_cast<float>(height - 1));
        const int y0 = static_cast<int>(sy);
        // On the last row both indexes are the same, so nothing is read beyond the source; x1 does
        // this for columns.
        const int y1 = std::min(y0 + 1, height - 1);
        const float wy = sy - static_cast<float>(y0);
        for (int x = 0; x < newWidth; ++x) {
            const float sx =
                std::clamp((static_cast<float>(x) + 0.5f) * fx - 0.5f, 0.0f, static_cast<float>(width - 1));
            const int x0 = static_cast<int>(sx);
            const int x1 = std::min(x0 + 1, width - 1);
            const float wx = sx - static_cast<float>(x0);
            const std::uint32_t p00 = pixels[static_cast<std::size_t>(y0) * width + x0];
            const std::uint32_t p01 = pixels[static_cast<std::size_t>(y0) * width + x1];
            const std::uint32_t p10 = pixels[static_cast<std::size_t>(y1) * width + x0];
            const std::uint32_t p11 = pixels[static_cast<std::size_t>(y1) * width + x1];
            std::uint32_t result = 0;
            // The four bytes are blended separately, alpha included, so opaque sources stay
            // opaque.
            for (int shift = 0; shift < 32; shift += 8) {
                auto c = [shift](std::uint32_t p) { return static_cast<float>((p >> shift) & 0xFF); };
                const float top = c(p00) + (c(p01) - c(p00)) * wx;
                const float bottom = c(p10) + (c(p11) - c(p10)) * wx;
                const auto v = static_cast<std::uint32_t>(std::lround(top + (bottom - top) * wy));
                result |= std::min(v, 255u) << shift;
            }
            out[static_cast<std::size_t>(y) * newWidth + x] = result;
        }
    }
    return out;
}

} // namespace graphic
