#include "platform/raster3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

// Vertex positions are snapped to 1/256 pixel. With coordinates clamped to ±2^20 pixels the
// edge-function products stay below 2^60.
constexpr int kSubBits = 8;
constexpr std::int64_t kSubPixel = std::int64_t{1} << kSubBits;
constexpr double kMaxCoordinate = 1048576.0;
// Texel coordinates are stepped in 32.32 fixed point; spans whose coordinates leave ±2^30
// texels are clamped there first (clamp addressing makes the difference invisible).
constexpr double kMaxTexel = 1073741824.0;
constexpr double kFixed32 = 4294967296.0;

[[nodiscard]] std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { // b > 0
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
[[nodiscard]] std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { // b > 0
    const std::int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// How the vertex colour enters: all vertices white (no modulation needed), one colour for
// the whole primitive, or interpolated.
enum class Tint { White, Flat, Gouraud };

// What a span needs at its first pixel, and what each pixel to the right adds.
struct SpanInput {
    std::int64_t s = 0; // texel coordinates, 32.32
    std::int64_t t = 0;
    std::int64_t ds = 0;
    std::int64_t dt = 0;
    std::int32_t c[4] = {}; // alpha, red, green, blue in 16.16, already offset for rounding
    std::int32_t dc[4] = {};
    std::uint32_t flat = 0xFFFFFFFF;
};

using SpanFn = void (*)(std::uint32_t* dst, int count, const SpanInput& in, const TexelView* texture);

// Channel-wise a × b / 255 of two ARGB values.
[[nodiscard]] inline std::uint32_t Modulate(std::uint32_t a, std::uint32_t b) {
    return (Mul255(a >> 24, b >> 24) << 24) | (Mul255((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16) |
           (Mul255((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) | Mul255(a & 0xFF, b & 0xFF);
}

// (a × (256 - f) + b × f) / 256 for each channel, rounded, f in 0..255; two channels per
// multiply (each 16-bit lane holds at most 255 × 256 + 128).
[[nodiscard]] inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f + 0x00800080) >> 8) & 0x00FF00FF;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f + 0x00800080) & 0xFF00FF00;
    return rb | ag;
}

[[nodiscard]] inline int ClampTexel(std::int64_t i, int size) {
    return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i));
}

[[nodiscard]] inline std::uint32_t SamplePoint(const TexelView& tex, std::int64_t s, std::int64_t t) {
    const int x = ClampTexel(s >> 32, tex.width);
    const int y = ClampTexel(t >> 32, tex.height);
    return tex.texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.pitch) + static_cast<std::size_t>(x)];
}

[[nodiscard]] inline std::uint32_t SampleLinear(const TexelView& tex, std::int64_t s, std::int64_t t) {
    // The four texels around (s - 0.5, t - 0.5), weighted by the fraction in 1/256.
    const std::int64_t sc = s - (std::int64_t{1} << 31);
    const std::int64_t tc = t - (std::int64_t{1} << 31);
    const std::int64_t i = sc >> 32;
    const std::int64_t j = tc >> 32;
    const auto fx = static_cast<std::uint32_t>((sc >> 24) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((tc >> 24) & 0xFF);
    const int x0 = ClampTexel(i, tex.width);
    const int x1 = ClampTexel(i + 1, tex.width);
    const std::size_t pitch = static_cast<std::size_t>(tex.pitch);
    const std::uint32_t* row0 = tex.texels + static_cast<std::size_t>(ClampTexel(j, tex.height)) * pitch;
    const std::uint32_t* row1 = tex.texels + static_cast<std::size_t>(ClampTexel(j + 1, tex.height)) * pitch;
    return Lerp(Lerp(row0[x0], row0[x1], fx), Lerp(row1[x0], row1[x1], fx), fy);
}

// x / 255 rounded to nearest in both 16-bit lanes of t (each lane at most 255 × 255 + 255):
// (t + 128 + ((t + 128) >> 8)) >> 8, exact for every lane value that occurs.
[[nodiscard]] inline std::uint32_t Div255Lanes(std::uint32_t t) {
    t += 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

template <BlendOp B>
[[nodiscard]] inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t src) {
    if constexpr (B == BlendOp::Replace) {
        return src | 0xFF000000u;
    } else {
        const std::uint32_t a = src >> 24;
        if constexpr (B == BlendOp::AlphaBlend) {
            if (a == 255) return src | 0xFF000000u;
            if (a == 0) return dst | 0xFF000000u;
            // (s a + d (255 - a)) / 255 per channel, red and blue in one word, green in another.
            const std::uint32_t ia = 255 - a;
            const std::uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia);
            const std::uint32_t g = Div255Lanes(((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * ia);
            return 0xFF000000u | rb | (g << 8);
        } else {
            if (a == 0) return dst | 0xFF000000u;
            // d + s a / 255 per channel, saturating at 255.
            const std::uint32_t rb = Div255Lanes((src & 0x00FF00FFu) * a) + (dst & 0x00FF00FFu);
            const std::uint32_t g = Div255Lanes(((src >> 8) & 0xFFu) * a) + ((dst >> 8) & 0xFFu);
            const std::uint32_t r = std::min<std::uint32_t>(rb >> 16, 255);
            const std::uint32_t b = std::min<std::uint32_t>(rb & 0x1FF, 255);
            return 0xFF000000u | (r << 16) | (std::min<std::uint32_t>(g, 255) << 8) | b;
        }
    }
}

// One span's colour at each pixel, before blending.
template <bool Textured, bool Linear, bool Opaque, Tint T>
struct SpanShader {
    const SpanInput& in;
    const TexelView* texture;
    std::int64_t s;
    std::int64_t t;
    std::int32_t c[4];

    SpanShader(const SpanInput& input, const TexelView* tex)
        : in(input), texture(tex), s(input.s), t(input.t), c{input.c[0], input.c[1], input.c[2], input.c[3]} {}

    [[nodiscard]] std::uint32_t Colour() {
        if constexpr (T == Tint::Gouraud) {
            const std::uint32_t colour =
                (static_cast<std::uint32_t>(c[0] >> 16) << 24) | (static_cast<std::uint32_t>(c[1] >> 16) << 16) |
                (static_cast<std::uint32_t>(c[2] >> 16) << 8) | static_cast<std::uint32_t>(c[3] >> 16);
            for (int k = 0; k < 4; ++k) c[k] += in.dc[k];
            return colour;
        } else {
            return in.flat;
        }
    }
    // The shaded source of the next pixel, texel from the given lookup.
    template <class Fetch>
    [[nodiscard]] std::uint32_t Next(Fetch fetch) {
        const std::uint32_t colour = Colour();
        if constexpr (!Textured) {
            return colour;
        } else {
            std::uint32_t texel = fetch();
            if constexpr (Opaque) texel |= 0xFF000000u;
            s += in.ds;
            t += in.dt;
            return T == Tint::White ? texel : Modulate(texel, colour);
        }
    }
};

template <bool Textured, bool Linear, bool Opaque, Tint T, BlendOp B>
void ShadeSpan(std::uint32_t* dst, int count, const SpanInput& in, const TexelView* texture) {
    SpanShader<Textured, Linear, Opaque, T> sh(in, texture);
    if constexpr (Textured && !Linear) {
        // Point sampling along one texel row (every axis-aligned draw): the row is fixed and,
        // when the whole span stays inside the texture, no texel needs clamping.
        if (in.dt == 0) {
            const std::uint32_t* row = texture->texels + static_cast<std::size_t>(ClampTexel(in.t >> 32, texture->height)) *
                                                             static_cast<std::size_t>(texture->pitch);
            const std::int64_t first = in.s >> 32;
            const std::int64_t last = (in.s + in.ds * (count - 1)) >> 32;
            if (first >= 0 && last >= 0 && first < texture->width && last < texture->width) {
                for (int i = 0; i < count; ++i) dst[i] = BlendPixel<B>(dst[i], sh.Next([&] { return row[sh.s >> 32]; }));
            } else {
                for (int i = 0; i < count; ++i)
                    dst[i] = BlendPixel<B>(dst[i], sh.Next([&] { return row[ClampTexel(sh.s >> 32, texture->width)]; }));
            }
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        dst[i] = BlendPixel<B>(dst[i], sh.Next([&] {
            if constexpr (Textured) {
                return Linear ? SampleLinear(*texture, sh.s, sh.t) : SamplePoint(*texture, sh.s, sh.t);
            } else {
                return 0u;
            }
        }));
    }
}

template <bool Textured, bool Linear, bool Opaque, Tint T>
SpanFn SelectByBlend(BlendOp blend) {
    switch (blend) {
    case BlendOp::Replace: return &ShadeSpan<Textured, Linear, Opaque, T, BlendOp::Replace>;
    case BlendOp::AlphaBlend: return &ShadeSpan<Textured, Linear, Opaque, T, BlendOp::AlphaBlend>;
    case BlendOp::Additive: break;
    }
    return &ShadeSpan<Textured, Linear, Opaque, T, BlendOp::Additive>;
}

template <bool Textured, bool Linear, bool Opaque>
SpanFn SelectByTint(Tint tint, BlendOp blend) {
    switch (tint) {
    case Tint::White: return SelectByBlend<Textured, Linear, Opaque, Tint::White>(blend);
    case Tint::Flat: return SelectByBlend<Textured, Linear, Opaque, Tint::Flat>(blend);
    case Tint::Gouraud: break;
    }
    return SelectByBlend<Textured, Linear, Opaque, Tint::Gouraud>(blend);
}

SpanFn SelectSpan(const RasterState& state, Tint tint) {
    if (!state.texture) return SelectByTint<false, false, false>(tint, state.blend);
    const bool opaque = state.texture->opaque;
    if (state.linearFilter)
        return opaque ? SelectByTint<true, true, true>(tint, state.blend) : SelectByTint<true, true, false>(tint, state.blend);
    return opaque ? SelectByTint<true, false, true>(tint, state.blend) : SelectByTint<true, false, false>(tint, state.blend);
}

[[nodiscard]] double Channel(std::uint32_t colour, int k) { return static_cast<double>((colour >> (24 - 8 * k)) & 0xFF); }

// 16.16 colour values for count pixels running from start to end (both clamped to 0..255),
// offset by one half so that the shift in the span rounds to nearest. Stepping from the
// clamped ends keeps every pixel inside 0..255.
void SetColourRun(SpanInput& in, const double start[4], const double end[4], int count) {
    for (int k = 0; k < 4; ++k) {
        const auto a = static_cast<std::int32_t>(std::lround(std::clamp(start[k], 0.0, 255.0) * 65536.0)) + 0x8000;
        const auto b = static_cast<std::int32_t>(std::lround(std::clamp(end[k], 0.0, 255.0) * 65536.0)) + 0x8000;
        in.c[k] = a;
        in.dc[k] = count > 1 ? (b - a) / (count - 1) : 0;
    }
}

// 32.32 texel coordinates for count pixels from start stepping by step; spans that leave
// ±2^30 texels are clamped at both ends and stepped evenly between them.
void SetTexelRun(std::int64_t& value, std::int64_t& delta, double start, double step, int count) {
    const double end = start + step * (count - 1);
    if (std::abs(start) < kMaxTexel && std::abs(end) < kMaxTexel) {
        value = std::llround(start * kFixed32);
        delta = std::llround(step * kFixed32);
        return;
    }
    const double a = std::clamp(start, -kMaxTexel, kMaxTexel);
    const double b = std::clamp(end, -kMaxTexel, kMaxTexel);
    value = std::llround(a * kFixed32);
    delta = count > 1 ? std::llround((b - a) / (count - 1) * kFixed32) : 0;
}

// Everything a primitive shades with: the span function chosen for it and the texture.
struct Shader {
    const PixelView* target = nullptr;
    const TexelView* texture = nullptr;
    SpanFn span = nullptr;
    Tint tint = Tint::White;
};

Tint TintOf(const DeviceVertex* const* v, int n) {
    for (int i = 1; i < n; ++i)
        if (v[i]->diffuse != v[0]->diffuse) return Tint::Gouraud;
    return v[0]->diffuse == 0xFFFFFFFFu ? Tint::White : Tint::Flat;
}

bool Finite(const DeviceVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v); }

double ClampCoordinate(float c) { return std::clamp(static_cast<double>(c), -kMaxCoordinate, kMaxCoordinate); }

// One pixel with the attributes of a vertex-like blend of a and b at parameter f.
void ShadePixel(const Shader& sh, std::int64_t x, std::int64_t y, const DeviceVertex& a, const DeviceVertex& b,
                double f) {
    const PixelView& target = *sh.target;
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    SpanInput in;
    if (sh.tint == Tint::Gouraud) {
        double c[4];
        for (int k = 0; k < 4; ++k) c[k] = Channel(a.diffuse, k) + f * (Channel(b.diffuse, k) - Channel(a.diffuse, k));
        SetColourRun(in, c, c, 1);
    } else {
        in.flat = a.diffuse;
    }
    if (sh.texture) {
        const double u = a.u + f * (static_cast<double>(b.u) - a.u);
        const double v = a.v + f * (static_cast<double>(b.v) - a.v);
        SetTexelRun(in.s, in.ds, u * sh.texture->width, 0, 1);
        SetTexelRun(in.t, in.dt, v * sh.texture->height, 0, 1);
    }
    sh.span(target.pixels + y * target.pitch + x, 1, in, sh.texture);
}

[[nodiscard]] std::int64_t RoundHalfUp(double c) { return static_cast<std::int64_t>(std::floor(c + 0.5)); }

void DrawLine(const Shader& sh, const DeviceVertex& a, const DeviceVertex& b) {
    const double ax = ClampCoordinate(a.x), ay = ClampCoordinate(a.y);
    const double bx = ClampCoordinate(b.x), by = ClampCoordinate(b.y);
    const double dx = bx - ax, dy = by - ay;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const double major0 = xMajor ? ax : ay, dMajor = xMajor ? dx : dy;
    const double minor0 = xMajor ? ay : ax, dMinor = xMajor ? dy : dx;
    if (dMajor == 0) return;
    const std::int64_t first = RoundHalfUp(major0);
    const std::int64_t last = RoundHalfUp(major0 + dMajor);
    const std::int64_t dir = dMajor > 0 ? 1 : -1;
    // Only the part of the run inside the target matters: [from, to) in the direction of travel.
    const std::int64_t limit = xMajor ? sh.target->width : sh.target->height;
    std::int64_t from = first, to = last;
    if (dir > 0) {
        from = std::max<std::int64_t>(from, 0);
        to = std::min(to, limit);
        if (from >= to) return;
    } else {
        from = std::min(from, limit - 1);
        to = std::max<std::int64_t>(to, -1);
        if (from <= to) return;
    }
    for (std::int64_t m = from; m != to; m += dir) {
        const double f = std::clamp((static_cast<double>(m) - major0) / dMajor, 0.0, 1.0);
        const std::int64_t n = RoundHalfUp(minor0 + f * dMinor);
        ShadePixel(sh, xMajor ? m : n, xMajor ? n : m, a, b, f);
    }
}

void DrawPoint(const Shader& sh, const DeviceVertex& a) {
    ShadePixel(sh, RoundHalfUp(ClampCoordinate(a.x)), RoundHalfUp(ClampCoordinate(a.y)), a, a, 0);
}

// A linear function of the screen position: f(x, y) = f0 + dx × (x - x0) + dy × (y - y0).
struct Plane {
    double f0 = 0;
    double dx = 0;
    double dy = 0;
};

void DrawTriangle(const Shader& sh, const DeviceVertex* v0, const DeviceVertex* v1, const DeviceVertex* v2) {
    const PixelView& target = *sh.target;
    auto snap = [](float c) { return std::llround(ClampCoordinate(c) * static_cast<double>(kSubPixel)); };
    std::int64_t X[3] = {snap(v0->x), snap(v1->x), snap(v2->x)};
    std::int64_t Y[3] = {snap(v0->y), snap(v1->y), snap(v2->y)};
    const DeviceVertex* vs[3] = {v0, v1, v2};

    // Twice the signed area; make it positive, so that every edge function is positive inside.
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(vs[1], vs[2]);
        area = -area;
    }

    // Edge i runs from vertex i to vertex i + 1. E(px, py) = (bx - ax)(py - ay) - (by - ay)(px - ax)
    // for px = 256 × column: E = k × column + m(py), inside when E - bias >= 0, where the bias
    // is 0 for top and left edges (top-left rule) and 1 otherwise.
    struct Edge {
        std::int64_t k, ex, ey, ax, ay, bias;
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t ex = X[j] - X[i];
        const std::int64_t ey = Y[j] - Y[i];
        const bool topLeft = ey < 0 || (ey == 0 && ex > 0);
        edges[i] = Edge{-ey * kSubPixel, ex, ey, X[i], Y[i], topLeft ? 0 : 1};
    }

    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]});
    const std::int64_t maxY = std::max({Y[0], Y[1], Y[2]});
    const std::int64_t rowFirst = std::max<std::int64_t>(CeilDiv(minY, kSubPixel), 0);
    const std::int64_t rowLast = std::min<std::int64_t>(FloorDiv(maxY, kSubPixel), target.height - 1);
    if (rowFirst > rowLast) return;

    // Attribute planes over the snapped positions.
    const double x0 = static_cast<double>(X[0]) / kSubPixel, y0 = static_cast<double>(Y[0]) / kSubPixel;
    const double x1 = static_cast<double>(X[1]) / kSubPixel - x0, y1 = static_cast<double>(Y[1]) / kSubPixel - y0;
    const double x2 = static_cast<double>(X[2]) / kSubPixel - x0, y2 = static_cast<double>(Y[2]) / kSubPixel - y0;
    const double det = x1 * y2 - x2 * y1;
    auto plane = [&](double f0, double f1, double f2) {
        const double d1 = f1 - f0, d2 = f2 - f0;
        return Plane{f0, (d1 * y2 - d2 * y1) / det, (d2 * x1 - d1 * x2) / det};
    };
    Plane s, t, colour[4];
    if (sh.texture) {
        const double w = sh.texture->width, h = sh.texture->height;
        s = plane(vs[0]->u * w, vs[1]->u * w, vs[2]->u * w);
        t = plane(vs[0]->v * h, vs[1]->v * h, vs[2]->v * h);
    }
    if (sh.tint == Tint::Gouraud)
        for (int k = 0; k < 4; ++k)
            colour[k] = plane(Channel(vs[0]->diffuse, k), Channel(vs[1]->diffuse, k), Channel(vs[2]->diffuse, k));

    SpanInput in;
    in.flat = vs[0]->diffuse;
    for (std::int64_t row = rowFirst; row <= rowLast; ++row) {
        const std::int64_t py = row * kSubPixel;
        std::int64_t lo = 0;
        std::int64_t hi = target.width - 1;
        for (const Edge& e : edges) {
            const std::int64_t m = e.ex * (py - e.ay) + e.ey * e.ax - e.bias;
            if (e.k > 0) {
                lo = std::max(lo, CeilDiv(-m, e.k));
            } else if (e.k < 0) {
                hi = std::min(hi, FloorDiv(m, -e.k));
            } else if (m < 0) {
                hi = -1;
            }
        }
        if (lo > hi) continue;
        const int count = static_cast<int>(hi - lo + 1);
        const double fx = static_cast<double>(lo) - x0;
        const double fy = static_cast<double>(row) - y0;
        if (sh.texture) {
            SetTexelRun(in.s, in.ds, s.f0 + s.dx * fx + s.dy * fy, s.dx, count);
            SetTexelRun(in.t, in.dt, t.f0 + t.dx * fx + t.dy * fy, t.dx, count);
        }
        if (sh.tint == Tint::Gouraud) {
            double start[4], end[4];
            for (int k = 0; k < 4; ++k) {
                start[k] = colour[k].f0 + colour[k].dx * fx + colour[k].dy * fy;
                end[k] = start[k] + colour[k].dx * (count - 1);
            }
            SetColourRun(in, start, end, count);
        }
        sh.span(target.pixels + row * target.pitch + lo, count, in, sh.texture);
    }
}

void DrawTriangleOrOutline(const RasterState& state, Shader& sh, const DeviceVertex* a, const DeviceVertex* b,
                           const DeviceVertex* c) {
    if (!Finite(*a) || !Finite(*b) || !Finite(*c)) return;
    const DeviceVertex* v[3] = {a, b, c};
    sh.tint = TintOf(v, 3);
    sh.span = SelectSpan(state, sh.tint);
    if (state.wireframe) {
        DrawLine(sh, *a, *b);
        DrawLine(sh, *b, *c);
        DrawLine(sh, *c, *a);
    } else {
        DrawTriangle(sh, a, b, c);
    }
}

void DrawLineChecked(const RasterState& state, Shader& sh, const DeviceVertex& a, const DeviceVertex& b) {
    if (!Finite(a) || !Finite(b)) return;
    const DeviceVertex* v[2] = {&a, &b};
    sh.tint = TintOf(v, 2);
    sh.span = SelectSpan(state, sh.tint);
    DrawLine(sh, a, b);
}

} // namespace

void RasterizePrimitive(const PixelView& target, const RasterState& state, PrimitiveType type,
                        const DeviceVertex* vertices, std::size_t count) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !vertices) return;
    if (state.texture && (!state.texture->texels || state.texture->width <= 0 || state.texture->height <= 0)) return;
    Shader sh;
    sh.target = &target;
    sh.texture = state.texture;
    switch (type) {
    case PrimitiveType::PointList:
        for (std::size_t i = 0; i < count; ++i) {
            if (!Finite(vertices[i])) continue;
            const DeviceVertex* v[1] = {&vertices[i]};
            sh.tint = TintOf(v, 1);
            sh.span = SelectSpan(state, sh.tint);
            DrawPoint(sh, vertices[i]);
        }
        break;
    case PrimitiveType::LineList:
        for (std::size_t i = 0; i + 1 < count; i += 2) DrawLineChecked(state, sh, vertices[i], vertices[i + 1]);
        break;
    case PrimitiveType::LineStrip:
        for (std::size_t i = 0; i + 1 < count; ++i) DrawLineChecked(state, sh, vertices[i], vertices[i + 1]);
        break;
    case PrimitiveType::TriangleList:
        for (std::size_t i = 0; i + 2 < count; i += 3)
            DrawTriangleOrOutline(state, sh, &vertices[i], &vertices[i + 1], &vertices[i + 2]);
        break;
    case PrimitiveType::TriangleStrip:
        for (std::size_t i = 0; i + 2 < count; ++i)
            DrawTriangleOrOutline(state, sh, &vertices[i], &vertices[i + 1], &vertices[i + 2]);
        break;
    case PrimitiveType::TriangleFan:
        for (std::size_t i = 1; i + 1 < count; ++i)
            DrawTriangleOrOutline(state, sh, &vertices[0], &vertices[i], &vertices[i + 1]);
        break;
    }
}

} // namespace platform
