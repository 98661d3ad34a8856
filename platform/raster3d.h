#pragma once

// The rasteriser of the software 3D device: points, lines and triangles of pre-transformed
// vertices onto a 32-bit render target, shaded by the vertex colour, optionally modulated by
// a texture, and blended into the target.
//
// Conventions (those of the device the callers were written for):
// - Pixel centres lie at integer coordinates: pixel (X, Y) covers the point (X, Y). Callers
//   that want a texel-exact blit subtract 0.5 from their corners.
// - Triangles follow the top-left rule: a pixel centre exactly on an edge is drawn when the
//   edge is a top edge (horizontal, the triangle below it) or a left edge, so two triangles
//   sharing an edge never draw a pixel twice. Both windings are drawn (no culling).
// - Texel i of a texture of width W has its centre at u = (i + 0.5) / W. Point sampling takes
//   texel floor(u × W); bilinear filtering mixes the four texels around (u × W - 0.5). Both
//   clamp the texel coordinates to the texture.
// - A line lights the pixels from its start up to, but not including, its end: along the
//   major axis the columns (or rows) round(start) .. round(end) - 1, rounding halves up. A
//   point lights the pixel round(x), round(y).
// - The texture and the vertex colour modulate each other channel by channel (alpha too);
//   without a texture the vertex colour is the source. Colours are interpolated linearly
//   across the primitive. The vertices' z, rhw and specular colour are not used.
// - Every pixel written gets alpha 255: render targets hold opaque X8R8G8B8 pixels.
// - A write window leaves the pixels outside it alone and writes inside it exactly the pixels the
//   primitive writes without one: spans start where the whole primitive's would and are
//   stepped on in whole steps to the window's edge, so a frame can be drawn again part by part.

#include <cstddef>
#include <cstdint>

namespace platform {

// One pre-transformed vertex, 32 bytes: screen position, depth and reciprocal w (unused),
// diffuse and specular colours (0xAARRGGBB), texture coordinates.
struct DeviceVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float u = 0;
    float v = 0;
};
static_assert(sizeof(DeviceVertex) == 32);

// The primitive codes the callers pass.
enum class PrimitiveType : int {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// A render target: pitch in pixels, rows from the top.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A texture: pitch in texels. An opaque texture (X8R8G8B8) samples with alpha 255.
struct TexelView {
    const std::uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool opaque = false;
};

// How the shaded colour s (alpha a) meets the target pixel d, per channel in 0..255:
// Replace: d = s. AlphaBlend: d = (s × a + d × (255 - a)) / 255. Additive: d = min(255, d + s × a / 255).
// Divisions by 255 round to nearest.
enum class BlendOp { Replace, AlphaBlend, Additive };

// Pixels left <= x < right, top <= y < bottom.
struct PixelWindow {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct RasterState {
    BlendOp blend = BlendOp::AlphaBlend;
    bool linearFilter = false;
    // Triangles are drawn as their three edges (lines).
    bool wireframe = false;
    // Null: untextured.
    const TexelView* texture = nullptr;
    // Null: the whole target.
    const PixelWindow* window = nullptr;
};

// Draws count vertices as the given primitive type. Incomplete trailing primitives are
// ignored (a line list of 3 vertices draws one line). Primitives with a non-finite
// coordinate are skipped; coordinates beyond ±2^20 pixels are clamped.
void RasterizePrimitive(const PixelView& target, const RasterState& state, PrimitiveType type,
                        const DeviceVertex* vertices, std::size_t count);

// The forms of the rasteriser's span loops: the scalar reference, which defines every pixel,
// and vector forms (SSE2 on every x86-64, AVX2 and AVX-512 where the processor has them) that
// the tests hold to the reference's results pixel for pixel. RasterizePrimitive above uses the fastest
// form this processor runs.
enum class RasterPath { Reference, Sse2, Avx2, Avx512 };
inline constexpr RasterPath kAllRasterPaths[] = {RasterPath::Reference, RasterPath::Sse2, RasterPath::Avx2,
                                                 RasterPath::Avx512};
[[nodiscard]] bool RasterPathAvailable(RasterPath path);
[[nodiscard]] RasterPath FastestRasterPath();
[[nodiscard]] const char* RasterPathName(RasterPath path);
// Draws with the given form (for tests and benchmarks); false, drawing nothing, when this
// build or processor cannot run it.
bool RasterizePrimitive(RasterPath path, const PixelView& target, const RasterState& state,
                        PrimitiveType type, const DeviceVertex* vertices, std::size_t count);

// The per-channel arithmetic, exposed for the tests' reference values.
// a × b / 255, rounded to nearest, for a and b in 0..255.
[[nodiscard]] constexpr std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace platform
