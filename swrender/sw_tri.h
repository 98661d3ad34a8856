#pragma once

// The software triangle rasteriser: textured, vertex-coloured and colour-modulated triangles
// drawn into 32-bit (8-8-8-8, 8-8-8) or 16-bit (5-6-5, 5-5-5) pixel buffers when drawing does
// not go through the 3D device.
//
// SWTri_DrawPolygon clips a triangle strip to the clip rectangle, converts it to fixed point
// and hands every triangle of each clipped polygon to SWTri_Dispatch, which picks one of the
// 128 span fillers of SWTri_DrawFuncs. Every filler is one instantiation of a single template
// (swrender/span_filler.h), so no per-pixel loop tests a drawing property.
//
// Thread safety: every call keeps its scratch state (clipped vertices, fixed-point records)
// on its own stack, and the table is only read after SWTri_InitDrawFuncs, so different
// threads may draw into different destinations at the same time.

#include "base/color.h"
#include "base/geometry.h"

#include <atomic>
#include <cstdint>

// One triangle corner in fixed point. x, y: 16.16 destination pixel coordinates (the pixel in
// column i, row j is sampled at (i, j)). a, r, g, b: 8.16 colour channels (0..255 in the whole
// part). u, v: 16.16 texel coordinates (the whole part is the texel column or row).
struct SWTri_FixedVertex {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t a = 0;
    std::int32_t r = 0;
    std::int32_t g = 0;
    std::int32_t b = 0;
    std::int32_t u = 0;
    std::int32_t v = 0;
};

// The texture as the fillers read it: 0xAARRGGBB texels row after row without gaps, the row
// length and width × height. A texel index at or past count reads as 0 (transparent black).
struct SWTri_TextureInfo {
    const std::uint32_t* bits = nullptr;
    std::uint32_t width = 0;
    std::uint32_t count = 0;
};

// The drawing colour, each channel 0..255, in the order alpha, red, green, blue.
struct SWTri_ColorARGB {
    std::int32_t a = 255;
    std::int32_t r = 255;
    std::int32_t g = 255;
    std::int32_t b = 255;
};

// The pixels a filler may write: columns left .. right - 1 and rows top .. bottom - 1. Every
// span is clamped to it, so that even an edge whose slope overflows the fixed-point set-up
// (flatter than one row per 32768 pixels) cannot write outside. Bounds lie in 0 .. 32768.
struct SWTri_PixelClip {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A span filler: draws the triangle of three consecutive records into the destination whose
// row r begins r × pitch bytes after bits (r × (pitch >> 1) 16-bit pixels for the 16-bit
// formats). It changes nothing but destination pixels inside the triangle and the clip.
using SWTri_DrawFunc = void (*)(const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                                const SWTri_TextureInfo* texture, const SWTri_ColorARGB* color,
                                const SWTri_PixelClip* clip);

// Destination pixel-format codes. Any value other than the last three selects 0x8888.
inline constexpr std::int32_t SWTri_Format8888 = 0x8888; // 0xAARRGGBB, alpha kept and blended
inline constexpr std::int32_t SWTri_Format888 = 0x888;   // 0xAARRGGBB, opaque: alpha written 255
inline constexpr std::int32_t SWTri_Format565 = 0x565;   // 16-bit, red 0xF800 green 0x07E0 blue 0x001F
inline constexpr std::int32_t SWTri_Format555 = 0x555;   // 16-bit, red 0x7C00 green 0x03E0 blue 0x001F

// Table index = format base (0, 32, 64, 96 for 8888, 888, 565, 555) + 16 × textured
// + 8 × alpha + 4 × vertex colours + 2 × colour-modulated + 1 × bilinear.
inline constexpr int SWTri_Textured = 16;
inline constexpr int SWTri_Alpha = 8;
inline constexpr int SWTri_VertexColors = 4;
inline constexpr int SWTri_Modulated = 2;
inline constexpr int SWTri_Bilinear = 1;
inline constexpr int SWTri_DrawFuncCount = 128;

// Empty (null) until SWTri_InitDrawFuncs has run; never changed afterwards.
extern std::atomic<SWTri_DrawFunc> SWTri_DrawFuncs[SWTri_DrawFuncCount];

// Stores all 128 entries. Called once at start-up; calling it again stores the same entries.
void SWTri_InitDrawFuncs();

// The filler of the entries that neither texture nor carry vertex colours.
void SWTri_DrawNothing(const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                       const SWTri_TextureInfo* texture, const SWTri_ColorARGB* color,
                       const SWTri_PixelClip* clip);

// Turns the flags (any non-zero byte is set) and the format code into a table index and calls
// that entry; an empty entry draws nothing.
void SWTri_Dispatch(std::uint8_t textured, std::uint8_t vertexColors, std::uint8_t modulated,
                    std::uint8_t alpha, const SWTri_FixedVertex* vertices, void* bits, std::uint32_t pitch,
                    const SWTri_TextureInfo* texture, const SWTri_ColorARGB* color, std::int32_t format,
                    std::uint8_t bilinear, const SWTri_PixelClip* clip);

// The floor of a 16.16 value: its fraction bits cleared (two's complement, so -0.25 gives -1.0).
[[nodiscard]] constexpr std::int32_t SWTri_FloorFixed(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) & 0xFFFF0000u);
}

// What the rasteriser reads of a texture image. The image's owner brings its bits and its
// transparency flags up to date (commits them) before filling the view.
struct SWTri_TextureView {
    const std::uint32_t* bits = nullptr; // width × height 0xAARRGGBB pixels, no row gaps
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasAlpha = false; // some pixels are partly transparent
    bool hasTrans = false; // some pixels are fully transparent
};

// Draws count vertices as a triangle strip ((0,1,2), (1,3,2), (2,3,4), ...) into bits.
// clip: only pixels inside it are written; it must lie inside the destination. color: the
// drawing colour; anything but opaque white modulates. texture: null for untextured
// triangles, which draw only with vertex colours. pitch: bytes per destination row.
// format: one of the codes above. linearBlend: bilinear filtering (and blending) of the
// texture. vertexColors: interpolate the vertices' packed 0xAARRGGBB colours. window (may be
// null): pixels are written only inside it as well, while the triangles are still cut at clip,
// so every pixel inside the window comes out as without it.
void SWTri_DrawPolygon(const Kit::Rect& clip, const Kit::Color& color, const Kit::TriVertex* vertices,
                       int count, const SWTri_TextureView* texture, void* bits, int pitch, int format,
                       std::uint8_t linearBlend, std::uint8_t vertexColors,
                       const Kit::Rect* window = nullptr);
