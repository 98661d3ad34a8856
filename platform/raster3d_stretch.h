#pragma once

// The whole of a texture stretched onto a rectangle of a render target with bilinear
// filtering, replacing what was there: how the device presents an application-sized picture
// on a screen of another size.
//
// Pixel (left + i, top + j) of a width × height rectangle mixes the four texels around
// (i × W / width, j × H / height) of a W × H texture: the sampling of a quad whose corners
// carry texture coordinates half a texel in, so that a stretch to the texture's own size
// copies it texel for texel. The fractions are those of the exact positions in 1/256,
// truncated; a texel's right or lower neighbour past the edge is the texel itself. Each
// texel row is mixed across first, then two mixed rows down, each step rounded as the
// rasteriser's bilinear filter rounds: (a × (256 - f) + b × f + 128) / 256 per channel.
// Every pixel written is opaque; only the part of the rectangle inside the target is written.

#include "platform/raster3d.h"

#include <cstdint>
#include <vector>

namespace platform {

// The part of a width × height rectangle at (left, top) whose pixels read any texel of the
// texels [changedFirst, changedEnd) along one axis, for a texture `size` texels long stretched
// over `length` pixels: [first, end) in target coordinates (empty when nothing changed). A
// frame drawn again only there equals the whole frame drawn again.
struct StretchSpan {
    int first = 0;
    int end = 0;
};
[[nodiscard]] StretchSpan StretchedSpan(int changedFirst, int changedEnd, int size, int origin, int length);

class BilinearStretch {
public:
    // With the fastest form this processor runs. Nothing is drawn for an empty rectangle or
    // texture.
    void Draw(const PixelView& target, int left, int top, int width, int height, const TexelView& texture);
    // With the given form (the reference: the scalar formula pixel by pixel); false, drawing
    // nothing, when this build or processor cannot run it.
    bool Draw(RasterPath path, const PixelView& target, int left, int top, int width, int height,
              const TexelView& texture);

private:
    // Per target column of the rectangle: the left and right texel and the fraction in each
    // byte, for one texture width and rectangle width; padded past the last column with
    // copies of it, so that whole vectors can be read.
    void PrepareColumns(int textureWidth, int width);

    int mTextureWidth = 0;
    int mWidth = 0;
    std::vector<std::uint32_t> mLeft;
    std::vector<std::uint32_t> mRight;
    std::vector<std::uint32_t> mWeight;
    // Texel rows mixed across, the two most recent.
    std::vector<std::uint32_t> mMixed[2];
};

} // namespace platform
