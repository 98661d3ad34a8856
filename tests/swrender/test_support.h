/*
 * Builds small pixel buffers, textures and fixed-point triangles, and runs them through
 * SWTri_DrawFuncs. A test fills a Canvas, draws with DrawEntry, DrawQuad or DrawOne, then reads it
 * back through At, Count or Coverage. Canvas and Texture own their storage and lend out raw
 * pointers, so they must outlive the draw call. Vertex colours carry 16 fraction bits while
 * SWTri_ColorARGB values built by Argb are whole numbers, and the two must not be mixed up.
 * kFillRule lists which pixels given triangles cover.
 */
#pragma once

// Small destinations and textures for the rasteriser tests, and a direct call of one table
// entry with the whole destination as its clip.

#include "swrender/sw_tri.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace swtri_test {

// A 16.16 vertex at (x, y) with an optional 8.16 colour and 16.16 texel coordinates.
inline SWTri_FixedVertex Vtx(double x, double y) {
    SWTri_FixedVertex v;
    v.x = static_cast<std::int32_t>(x * 65536.0);
    v.y = static_cast<std::int32_t>(y * 65536.0);
    return v;
}
// Each 8-bit channel becomes the whole part of an 8.16 value, so alpha 0x80 is stored as
// 0x00800000. Fractions need Raw instead.
inline SWTri_FixedVertex WithColor(SWTri_FixedVertex v, std::uint32_t argb) {
    v.a = static_cast<std::int32_t>((argb >> 24) << 16);
    v.r = static_cast<std::int32_t>(((argb >> 16) & 0xFF) << 16);
    v.g = static_cast<std::int32_t>(((argb >> 8) & 0xFF) << 16);
    v.b = static_cast<std::int32_t>((argb & 0xFF) << 16);
    return v;
}
inline SWTri_FixedVertex WithTexel(SWTri_FixedVertex v, double u, double vv) {
    v.u = static_cast<std::int32_t>(u * 65536.0);
    v.v = static_cast<std::int32_t>(vv * 65536.0);
    return v;
}

// A destination of Pixel (std::uint32_t or std::uint16_t), every pixel set to fill.
template <class Pixel> struct Canvas {
    int width;
    int height;
    std::uint32_t pitch; // bytes
    // Must stay declared after pitch: members are initialised in declaration order and the size of
    // this buffer is computed from pitch.
    std::vector<std::uint8_t> bytes;

    // A pitchBytes of 0 means tightly packed rows. With a larger pitch the padding bytes stay
    // zero, as the loop sets just the visible pixels.
    Canvas(int w, int h, Pixel fill, std::uint32_t pitchBytes = 0)
        : width(w), height(h),
          pitch(pitchBytes != 0 ? pitchBytes : static_cast<std::uint32_t>(w * sizeof(Pixel))),
          bytes(static_cast<std::size_t>(pitch) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, fill);
    }
    // Rounds an odd pitch down to whole 16-bit units exactly as swtri_ref::Fill does; if the two
    // differed, rows after the first would be read from the wrong place. Coordinates are not
    // checked here, nor in At and Set.
    std::size_t Offset(int x, int y) const {
        const std::size_t rowBytes = sizeof(Pixel) == 2 ? (pitch >> 1) * 2 : pitch;
        return static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * sizeof(Pixel);
    }
    Pixel At(int x, int y) const {
        Pixel p;
        std::memcpy(&p, bytes.data() + Offset(x, y), sizeof p);
        return p;
    }
    void Set(int x, int y, Pixel p) { std::memcpy(bytes.data() + Offset(x, y), &p, sizeof p); }
    void* Bits() { return bytes.data(); }
    SWTri_PixelClip WholeClip() const { return {0, 0, width, height}; }
    int Count(Pixel value) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == value ? 1 : 0;
        return n;
    }
};
using Canvas32 = Canvas<std::uint32_t>;
using Canvas16 = Canvas<std::uint16_t>;

// A texture of width × height texels.
struct Texture {
    std::vector<std::uint32_t> texels;
    // info.bits points into texels, so texels must not be resized and info must not be used after
    // the Texture is gone. Edits made through At are seen by the next draw.
    SWTri_TextureInfo info;
    Texture(int w, int h, std::uint32_t fill) : texels(static_cast<std::size_t>(w) * h, fill) {
        info.bits = texels.data();
        info.width = static_cast<std::uint32_t>(w);
        info.count = static_cast<std::uint32_t>(w * h);
    }
    std::uint32_t& At(int x, int y) { return texels[static_cast<std::size_t>(y) * info.width + x]; }
};

inline SWTri_ColorARGB Argb(std::uint32_t argb) {
    return {static_cast<std::int32_t>(argb >> 24), static_cast<std::int32_t>((argb >> 16) & 0xFF),
            static_cast<std::int32_t>((argb >> 8) & 0xFF), static_cast<std::int32_t>(argb & 0xFF)};
}

// Calls table entry `index` for the triangle a, b, c over the whole canvas.
template <class Pixel>
void DrawEntry(int index, Canvas<Pixel>& canvas, const SWTri_FixedVertex& a, const SWTri_FixedVertex& b,
               const SWTri_FixedVertex& c, const SWTri_TextureInfo* tex = nullptr,
               SWTri_ColorARGB color = SWTri_ColorARGB{}) {
    const SWTri_FixedVertex v[3] = {a, b, c};
    const SWTri_PixelClip clip = canvas.WholeClip();
    const SWTri_DrawFunc fill = SWTri_DrawFuncs[index].load();
    // A null table entry draws nothing and leaves the canvas at its fill value. The addresses of
    // v, color and clip are valid just for the duration of this call.
    if (fill != nullptr) fill(v, canvas.Bits(), canvas.pitch, tex, &color, &clip);
}

// Draws the rectangle [x0, x1) × [y0, y1) as two triangles through entry `index`, with the
// texel coordinates given at its corners (u0, v0) and (u1, v1) and one vertex colour.
template <class Pixel>
void DrawQuad(int index, Canvas<Pixel>& canvas, double x0, double y0, double x1, double y1, double u0,
              double v0, double u1, double v1, const SWTri_TextureInfo* tex,
              SWTri_ColorARGB color = SWTri_ColorARGB{}, std::uint32_t vertexColor = 0xFFFFFFFF) {
    // Both triangles share the diagonal from tr to bl. Under the half-open rule shown in kFillRule
    // a pixel on it belongs to one of them, so a blended quad is not blended twice there.
    const SWTri_FixedVertex tl = WithColor(WithTexel(Vtx(x0, y0), u0, v0), vertexColor);
    const SWTri_FixedVertex tr = WithColor(WithTexel(Vtx(x1, y0), u1, v0), vertexColor);
    const SWTri_FixedVertex bl = WithColor(WithTexel(Vtx(x0, y1), u0, v1), vertexColor);
    const SWTri_FixedVertex br = WithColor(WithTexel(Vtx(x1, y1), u1, v1), vertexColor);
    DrawEntry(index, canvas, tl, tr, bl, tex, color);
    DrawEntry(index, canvas, tr, br, bl, tex, color);
}

// A one-pixel quad over (x, y) whose vertices all carry the same raw 8.16 colour and the
// same texel coordinates, so the pixel sees exactly those values.
inline SWTri_FixedVertex Raw(double x, double y, std::int32_t a, std::int32_t r, std::int32_t g,
                             std::int32_t b, double u, double v) {
    SWTri_FixedVertex out = WithTexel(Vtx(x, y), u, v);
    out.a = a;
    out.r = r;
    out.g = g;
    out.b = b;
    return out;
}
template <class Pixel>
void DrawOne(int index, Canvas<Pixel>& canvas, int x, int y, const SWTri_TextureInfo* tex,
             SWTri_ColorARGB color, std::int32_t a, std::int32_t r, std::int32_t g, std::int32_t b,
             double u = 0.5, double v = 0.5) {
    // Equal attributes at all corners make every gradient zero. By the fill rule the first
    // triangle covers the pixel, its row running from x to x + 1; the second has an empty span on
    // that row, starting and ending at x + 1.
    const SWTri_FixedVertex tl = Raw(x, y, a, r, g, b, u, v);
    const SWTri_FixedVertex tr = Raw(x + 1, y, a, r, g, b, u, v);
    const SWTri_FixedVertex bl = Raw(x, y + 1, a, r, g, b, u, v);
    const SWTri_FixedVertex br = Raw(x + 1, y + 1, a, r, g, b, u, v);
    DrawEntry(index, canvas, tl, tr, bl, tex, color);
    DrawEntry(index, canvas, tr, br, bl, tex, color);
}

// Renders the coverage of a canvas as rows of '#' (changed) and '.' (untouched).
template <class Pixel> std::vector<std::string> Coverage(const Canvas<Pixel>& canvas, Pixel background) {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.height; ++y) {
        std::string row;
        for (int x = 0; x < canvas.width; ++x)
            row += canvas.At(x, y) == background ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// v holds x and y for each of three vertices, in pixels. expected has six rows of six characters,
// so the canvas must be 6 by 6 for Coverage to match.
struct FillRuleCase {
    const char* name;
    double v[3][2];
    std::vector<std::string> expected;
};

// Sample points lie on whole coordinates, and spans include their start but not their end. In the
// fourth case the right edge falls from 6 at row 1 by 3 per row, so row 2 runs from 0 to 3 and
// draws three pixels; row 3 is the excluded bottom.
inline const FillRuleCase kFillRule[] = {
    {"right triangle: row j holds pixels 0 .. 3 - j",
     {{0, 0}, {4, 0}, {0, 4}},
     {"####..", "###...", "##....", "#.....", "......", "......"}},
    {"span 1.0 to 3.0 covers 1 and 2; centres on the left edge drawn, on the right not",
     {{1, 0}, {3, 0}, {1, 1}},
     {".##...", "......", "......", "......", "......", "......"}},
    {"span 1.5 to 3.5 covers 2 and 3",
     {{1.5, 0}, {3.5, 0}, {1.5, 1}},
     {"..##..", "......", "......", "......", "......", "......"}},
    {"rows 1.0 to 3.0 draw rows 1 and 2",
     {{0, 1}, {6, 1}, {0, 3}},
     {"......", "######", "###...", "......", "......", "......"}},
    {"no row centre between 2.25 and 2.75",
     {{0, 2.25}, {6, 2.5}, {0, 2.75}},
     {"......", "......", "......", "......", "......", "......"}},
    {"no row centre between 2.2 and 2.9",
     {{0, 2.2}, {6, 2.9}, {3, 2.5}},
     {"......", "......", "......", "......", "......", "......"}},
    {"a top edge on y = 2.0 covers row 2",
     {{0, 2}, {6, 2}, {0, 4}},
     {"......", "......", "######", "###...", "......", "......"}},
    {"three vertices on one line",
     {{0, 0}, {2, 2}, {4, 4}},
     {"......", "......", "......", "......", "......", "......"}},
    {"either winding draws the same",
     {{0, 4}, {4, 0}, {0, 0}},
     {"####..", "###...", "##....", "#.....", "......", "......"}},
};

} // namespace swtri_test
