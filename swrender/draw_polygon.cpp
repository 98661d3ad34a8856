/*
 * Draws a triangle strip by turning it into clipped fixed-point triangles for the fillers. Each
 * strip triangle is clipped in float by SWTri_ClipPolygon, its corners are converted by ToFixed,
 * and the polygon is handed to SWTri_Dispatch as a fan. The mode flags, pixel clip and texture
 * record are worked out once, before the loop, and shared by all the triangles. Two clips work
 * together: the float lines cut the geometry, and the pixel clip limits what a filler may write.
 */
#include "swrender/sw_tri.h"

#include "swrender/clip_polygon.h"
#include "swrender/fixed_point.h"

#include <algorithm>
#include <cstdint>

namespace {

// Fixed-point coordinates reach ±32768 pixels, so the pixel clip never leaves 0 .. 32768;
// negative coordinates lie before the destination's first pixel and are never written.
constexpr std::int64_t kMaxPixelCoordinate = 32768;

std::int32_t ClampCoordinate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMaxPixelCoordinate));
}

SWTri_FixedVertex ToFixed(const Kit::TriVertex& v, bool textured, float width, float height,
                          bool vertexColors) {
    SWTri_FixedVertex out;
    // Coordinates become 16.16 fixed point, so 1.5 pixels is 98304. Texture coordinates are scaled
    // from fractions of the texture to texels first: u = 0.5 on a width of 64 is 32 texels, stored
    // as 2097152.
    out.x = swtri::SaturateToInt(v.x * 65536.0f);
    out.y = swtri::SaturateToInt(v.y * 65536.0f);
    if (textured) {
        out.u = swtri::SaturateToInt(v.u * width * 65536.0f);
        out.v = swtri::SaturateToInt(v.v * height * 65536.0f);
    }
    if (vertexColors) {
        out.a = static_cast<std::int32_t>((v.color >> 24) << 16);
        out.r = static_cast<std::int32_t>(((v.color >> 16) & 0xFFu) << 16);
        out.g = static_cast<std::int32_t>(((v.color >> 8) & 0xFFu) << 16);
        out.b = static_cast<std::int32_t>((v.color & 0xFFu) << 16);
    }
    return out;
}

} // namespace

void SWTri_DrawPolygon(const Kit::Rect& clip, const Kit::Color& color, const Kit::TriVertex* vertices,
                       int count, const SWTri_TextureView* texture, void* bits, int pitch, int format,
                       std::uint8_t linearBlend, std::uint8_t vertexColors, const Kit::Rect* window) {
    // The edges are summed in 64 bits because x + width may not fit an int. With x = 10 and width
    // = 100 this is 110: the float line lies at 109, while the pixel clip keeps 110, one past the
    // last column.
    const std::int64_t clipRight = std::int64_t{clip.mX} + clip.mWidth;
    const std::int64_t clipBottom = std::int64_t{clip.mY} + clip.mHeight;
    // The clip lines stop one short of the rectangle's right and bottom edges.
    const SWTri_ClipBounds bounds{static_cast<float>(clip.mX), static_cast<float>(clipRight - 1),
                                  static_cast<float>(clip.mY), static_cast<float>(clipBottom - 1)};
    // What the fillers may write: the rectangle itself, within the window. The walk starts its
    // quantities afresh at the first pixel it writes, as stepping to it would give them.
    SWTri_PixelClip pixelClip{ClampCoordinate(clip.mX), ClampCoordinate(clip.mY), ClampCoordinate(clipRight),
                              ClampCoordinate(clipBottom)};
    // The window narrows only the pixel clip, not the float lines, so the polygon's corners are
    // the same with or without it. A window that misses the rectangle leaves an empty pixel clip.
    if (window != nullptr) {
        pixelClip.left = std::max(pixelClip.left, ClampCoordinate(window->mX));
        pixelClip.top = std::max(pixelClip.top, ClampCoordinate(window->mY));
        pixelClip.right =
            std::min(pixelClip.right, ClampCoordinate(std::int64_t{window->mX} + window->mWidth));
        pixelClip.bottom =
            std::min(pixelClip.bottom, ClampCoordinate(std::int64_t{window->mY} + window->mHeight));
    }
    const SWTri_ColorARGB argb{color.mAlpha, color.mRed, color.mGreen, color.mBlue};
    const bool modulated = color != Kit::Color::White;
    const bool textured = texture != nullptr;
    // Bilinear filtering selects the alpha fillers even for a texture with neither transparency
    // flag set; without a texture the alpha flag stays off.
    const bool alpha = textured && (texture->hasTrans || texture->hasAlpha || linearBlend != 0);
    const bool bilinear = linearBlend != 0;
    const bool withColors = vertexColors != 0;
    if (count < 3) return;

    SWTri_TextureInfo info;
    float width = 0;
    float height = 0;
    if (textured) {
        // Negative sizes count as 0. The texel count is multiplied in 64 bits and capped, so 65536
        // x 65536 gives 4294967295 instead of wrapping to 0.
        const std::int64_t w = std::max(texture->width, 0);
        const std::int64_t h = std::max(texture->height, 0);
        info.bits = texture->bits;
        info.width = static_cast<std::uint32_t>(w);
        info.count = static_cast<std::uint32_t>(std::min<std::int64_t>(w * h, UINT32_MAX));
        width = static_cast<float>(w);
        height = static_cast<float>(h);
    }

    for (int k = 0; k + 2 < count; ++k) {
        // The strip alternates its winding: (0,1,2), (1,3,2), (2,3,4), (3,5,4), ...
        const Kit::TriVertex& a = vertices[k];
        const Kit::TriVertex& b = vertices[k % 2 == 0 ? k + 1 : k + 2];
        const Kit::TriVertex& c = vertices[k % 2 == 0 ? k + 2 : k + 1];
        Kit::TriVertex polygon[SWTri_MaxClipVertices];
        const int n = SWTri_ClipPolygon(a, b, c, bounds, polygon);
        // Only this triangle is dropped; later ones in the strip may still reach the rectangle.
        if (n < 3) continue;

        SWTri_FixedVertex fixed[SWTri_MaxClipVertices];
        for (int i = 0; i < n; ++i)
            fixed[i] = ToFixed(polygon[i], textured, width, height, withColors);

        // A fan: (0, 1, 2), (0, 2, 3), ..., records 1 and 2 refilled between the calls.
        SWTri_FixedVertex records[3] = {fixed[0], fixed[1], fixed[2]};
        SWTri_Dispatch(textured, withColors, modulated, alpha, records, bits,
                       static_cast<std::uint32_t>(pitch), &info, &argb, format, bilinear, &pixelClip);
        // records[0] stays as the hub of the fan. For n = 5 the loop adds (0, 2, 3) and (0, 3, 4)
        // to the triangle already drawn.
        for (int i = 3; i < n; ++i) {
            records[1] = fixed[i - 1];
            records[2] = fixed[i];
            SWTri_Dispatch(textured, withColors, modulated, alpha, records, bits,
                           static_cast<std::uint32_t>(pitch), &info, &argb, format, bilinear, &pixelClip);
        }
    }
}
