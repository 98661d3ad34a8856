#include "platform/raster3d.h"

#include "platform/raster3d_span.h"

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
// Columns of the row cache past the target's last: a span's last vector may reach them.
constexpr int kRowCachePadding = 16;

[[nodiscard]] std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { // b > 0
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
[[nodiscard]] std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { // b > 0
    const std::int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// std::llround, inline for |x| < 2^62 (the library call costs more than the rest of a span's
// set-up): the truncation t is a double itself, x - t is exact, and halves go away from zero.
[[nodiscard]] inline std::int64_t RoundToNearest(double x) {
    if (!(std::abs(x) < 4611686018427387904.0)) return std::llround(x);
    const auto t = static_cast<std::int64_t>(x);
    const double f = x - static_cast<double>(t);
    return t + (f >= 0.5 ? 1 : 0) - (f <= -0.5 ? 1 : 0);
}

using raster::Sampler;
using raster::SpanFn;
using raster::SpanInput;
using raster::SpanKernels;
using raster::Tint;

Sampler SamplerOf(const RasterState& state) {
    if (!state.texture) return Sampler::None;
    if (state.linearFilter) return state.texture->opaque ? Sampler::LinearOpaque : Sampler::Linear;
    return state.texture->opaque ? Sampler::PointOpaque : Sampler::Point;
}

[[nodiscard]] double Channel(std::uint32_t colour, int k) {
    return static_cast<double>((colour >> (24 - 8 * k)) & 0xFF);
}

// 16.16 colour values for count pixels running from start to end (both clamped to 0..255),
// offset by one half so that the shift in the span rounds to nearest. Stepping from the
// clamped ends keeps every pixel inside 0..255.
void SetColourRun(SpanInput& in, const double start[4], const double end[4], int count) {
    for (int k = 0; k < 4; ++k) {
        const auto a =
            static_cast<std::int32_t>(RoundToNearest(std::clamp(start[k], 0.0, 255.0) * 65536.0)) + 0x8000;
        const auto b =
            static_cast<std::int32_t>(RoundToNearest(std::clamp(end[k], 0.0, 255.0) * 65536.0)) + 0x8000;
        in.c[k] = a;
        in.dc[k] = count > 1 ? (b - a) / (count - 1) : 0;
    }
}

// 32.32 texel coordinates for count pixels from start stepping by step; spans that leave
// ±2^30 texels are clamped at both ends and stepped evenly between them.
void SetTexelRun(std::int64_t& value, std::int64_t& delta, double start, double step, int count) {
    const double end = start + step * (count - 1);
    if (std::abs(start) < kMaxTexel && std::abs(end) < kMaxTexel) {
        value = RoundToNearest(start * kFixed32);
        delta = RoundToNearest(step * kFixed32);
        return;
    }
    const double a = std::clamp(start, -kMaxTexel, kMaxTexel);
    const double b = std::clamp(end, -kMaxTexel, kMaxTexel);
    value = RoundToNearest(a * kFixed32);
    delta = count > 1 ? RoundToNearest((b - a) / (count - 1) * kFixed32) : 0;
}

// Everything a primitive shades with: the span function chosen for it and the texture.
struct Shader {
    const PixelView* target = nullptr;
    // The pixels that may be written: the target within the write window.
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    const TexelView* texture = nullptr;
    const SpanKernels* kernels = nullptr;
    SpanFn span = nullptr;
    Tint tint = Tint::White;
    // Bilinear triangles of the vector forms: the call's row cache.
    raster::RowCache* rows = nullptr;
};

Tint TintOf(const DeviceVertex* const* v, int n) {
    for (int i = 1; i < n; ++i)
        if (v[i]->diffuse != v[0]->diffuse) return Tint::Gouraud;
    return v[0]->diffuse == 0xFFFFFFFFu ? Tint::White : Tint::Flat;
}

bool Finite(const DeviceVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

double ClampCoordinate(float c) {
    return std::clamp(static_cast<double>(c), -kMaxCoordinate, kMaxCoordinate);
}

// One pixel with the attributes of a vertex-like blend of a and b at parameter f.
void ShadePixel(const Shader& sh, std::int64_t x, std::int64_t y, const DeviceVertex& a,
                const DeviceVertex& b, double f) {
    const PixelView& target = *sh.target;
    if (x < sh.left || y < sh.top || x >= sh.right || y >= sh.bottom) return;
    SpanInput in;
    if (sh.tint == Tint::Gouraud) {
        double c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = Channel(a.diffuse, k) + f * (Channel(b.diffuse, k) - Channel(a.diffuse, k));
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

[[nodiscard]] std::int64_t RoundHalfUp(double c) {
    return static_cast<std::int64_t>(std::floor(c + 0.5));
}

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

// One triangle ready to be drawn a row at a time: its edges, its rows inside the target and
// its attribute planes.
class Triangle {
public:
    // False when the triangle has no area or no row inside the target.
    bool Setup(const Shader& sh, SpanFn span, Tint tint, const DeviceVertex* v0, const DeviceVertex* v1,
               const DeviceVertex* v2);
    [[nodiscard]] std::int64_t RowFirst() const { return mRowFirst; }
    [[nodiscard]] std::int64_t RowLast() const { return mRowLast; }
    // The span of one row (in RowFirst .. RowLast), if the row has one.
    void DrawRow(const Shader& sh, std::int64_t row) const;
    void Draw(const Shader& sh) const {
        for (std::int64_t row = mRowFirst; row <= mRowLast; ++row)
            DrawRow(sh, row);
    }
    // Texels mapped one to one onto pixels with every pixel centre on a texel centre (a
    // picture drawn unscaled at a whole pixel): bilinear filtering gives exactly the texel
    // there, which the point span reads for a fraction of the cost.
    [[nodiscard]] bool TexelAligned() const;
    void UseSpan(SpanFn span) { mSpan = span; }

private:
    // Edge i runs from vertex i to vertex i + 1. E(px, py) = (bx - ax)(py - ay) - (by - ay)(px - ax)
    // for px = 256 × column: E = k × column + m(py), inside when E - bias >= 0, where the bias
    // is 0 for top and left edges (top-left rule) and 1 otherwise.
    struct Edge {
        std::int64_t k, ex, ey, ax, ay, bias;
    };
    Edge mEdges[3];
    // The rows are drawn in order: each edge's floor(m / |k|) for the last row drawn, with its
    // remainder, so that the next row's follows by adding the per-row step (m grows by
    // 256 ex a row) without a division. mNextRow is the row it is ready for.
    struct EdgeStep {
        std::int64_t quotient, remainder, stepQuotient, stepRemainder;
    };
    mutable EdgeStep mSteps[3] = {};
    mutable std::int64_t mNextRow = -1;
    std::int64_t mRowFirst = 0;
    std::int64_t mRowLast = -1;
    double mX0 = 0;
    double mY0 = 0;
    Plane mS, mT, mColour[4];
    SpanFn mSpan = nullptr;
    Tint mTint = Tint::White;
    std::uint32_t mFlat = 0;
    // Stretched taller (less than a texel row per target row): texel rows repeat from one
    // target row to the next, so the spans look them up in the row cache.
    raster::RowCache* mRows = nullptr;
};

bool Triangle::Setup(const Shader& sh, SpanFn span, Tint tint, const DeviceVertex* v0, const DeviceVertex* v1,
                     const DeviceVertex* v2) {
    auto snap = [](float c) { return RoundToNearest(ClampCoordinate(c) * static_cast<double>(kSubPixel)); };
    std::int64_t X[3] = {snap(v0->x), snap(v1->x), snap(v2->x)};
    std::int64_t Y[3] = {snap(v0->y), snap(v1->y), snap(v2->y)};
    const DeviceVertex* vs[3] = {v0, v1, v2};

    // Twice the signed area; make it positive, so that every edge function is positive inside.
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(vs[1], vs[2]);
        area = -area;
    }

    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t ex = X[j] - X[i];
        const std::int64_t ey = Y[j] - Y[i];
        const bool topLeft = ey < 0 || (ey == 0 && ex > 0);
        mEdges[i] = Edge{-ey * kSubPixel, ex, ey, X[i], Y[i], topLeft ? 0 : 1};
    }

    const std::int64_t minY = std::min({Y[0], Y[1], Y[2]});
    const std::int64_t maxY = std::max({Y[0], Y[1], Y[2]});
    mRowFirst = std::max<std::int64_t>(CeilDiv(minY, kSubPixel), sh.top);
    mRowLast = std::min<std::int64_t>(FloorDiv(maxY, kSubPixel), sh.bottom - 1);
    if (mRowFirst > mRowLast) return false;

    // Attribute planes over the snapped positions.
    const double x0 = static_cast<double>(X[0]) / kSubPixel, y0 = static_cast<double>(Y[0]) / kSubPixel;
    const double x1 = static_cast<double>(X[1]) / kSubPixel - x0,
                 y1 = static_cast<double>(Y[1]) / kSubPixel - y0;
    const double x2 = static_cast<double>(X[2]) / kSubPixel - x0,
                 y2 = static_cast<double>(Y[2]) / kSubPixel - y0;
    const double det = x1 * y2 - x2 * y1;
    auto plane = [&](double f0, double f1, double f2) {
        const double d1 = f1 - f0, d2 = f2 - f0;
        return Plane{f0, (d1 * y2 - d2 * y1) / det, (d2 * x1 - d1 * x2) / det};
    };
    if (sh.texture) {
        const double w = sh.texture->width, h = sh.texture->height;
        mS = plane(vs[0]->u * w, vs[1]->u * w, vs[2]->u * w);
        mT = plane(vs[0]->v * h, vs[1]->v * h, vs[2]->v * h);
    }
    if (tint == Tint::Gouraud)
        for (int k = 0; k < 4; ++k)
            mColour[k] =
                plane(Channel(vs[0]->diffuse, k), Channel(vs[1]->diffuse, k), Channel(vs[2]->diffuse, k));
    mRows = sh.rows != nullptr && std::abs(mT.dy) < 1.0 ? sh.rows : nullptr;
    mX0 = x0;
    mY0 = y0;
    mNextRow = -1;
    mSpan = span;
    mTint = tint;
    mFlat = vs[0]->diffuse;
    return true;
}

bool Triangle::TexelAligned() const {
    // Texture coordinates come as floats (u = texel / width), so a one-to-one mapping reaches
    // the planes a rounding step off. Within these bounds the exact bilinear mix of a texture
    // up to 2048 texels wide weighs the neighbours by less than 1/512, so it rounds to the
    // texel itself; the filter's 8-bit fraction would instead take 1/256 of the neighbour
    // where the rounding went below the texel centre.
    constexpr double kSlope = 1.0 / (1 << 22), kOffset = 1.0 / (1 << 12);
    if (std::abs(mS.dx - 1.0) > kSlope || std::abs(mS.dy) > kSlope || std::abs(mT.dx) > kSlope ||
        std::abs(mT.dy - 1.0) > kSlope)
        return false;
    // The texel coordinate at pixel (X, Y) is about X + (f0 - x0): a texel centre when that
    // offset is a whole number and a half.
    const double s = mS.f0 - mX0 - 0.5, t = mT.f0 - mY0 - 0.5;
    if (!(std::abs(s) < kMaxTexel && std::abs(t) < kMaxTexel)) return false;
    return std::abs(s - std::round(s)) <= kOffset && std::abs(t - std::round(t)) <= kOffset;
}

void Triangle::DrawRow(const Shader& sh, std::int64_t row) const {
    const PixelView& target = *sh.target;
    const std::int64_t py = row * kSubPixel;
    std::int64_t lo = 0;
    std::int64_t hi = target.width - 1;
    const bool next = row == mNextRow;
    mNextRow = row + 1;
    for (int i = 0; i < 3; ++i) {
        const Edge& e = mEdges[i];
        EdgeStep& step = mSteps[i];
        if (e.k == 0) {
            if (e.ex * (py - e.ay) + e.ey * e.ax - e.bias < 0) hi = -1;
            continue;
        }
        // floor(m / |k|); the column bound is -floor(m / k) = ceil(-m / k) from the left
        // (k > 0) and floor(m / -k) from the right.
        const std::int64_t divisor = e.k > 0 ? e.k : -e.k;
        if (next) {
            step.quotient += step.stepQuotient;
            step.remainder += step.stepRemainder;
            if (step.remainder >= divisor) {
                step.remainder -= divisor;
                ++step.quotient;
            }
        } else {
            const std::int64_t m = e.ex * (py - e.ay) + e.ey * e.ax - e.bias;
            step.quotient = FloorDiv(m, divisor);
            step.remainder = m - step.quotient * divisor;
            const std::int64_t perRow = e.ex * kSubPixel;
            step.stepQuotient = FloorDiv(perRow, divisor);
            step.stepRemainder = perRow - step.stepQuotient * divisor;
        }
        if (e.k > 0) {
            lo = std::max(lo, -step.quotient);
        } else {
            hi = std::min(hi, step.quotient);
        }
    }
    // Inside a write window the span is set up as the whole one and stepped on to its edge.
    const std::int64_t first = std::max(lo, sh.left), last = std::min(hi, sh.right - 1);
    if (first > last) return;
    const int count = static_cast<int>(hi - lo + 1);
    const std::int64_t skip = first - lo;
    const double fx = static_cast<double>(lo) - mX0;
    const double fy = static_cast<double>(row) - mY0;
    SpanInput in;
    in.flat = mFlat;
    in.below = target.pitch;
    if (sh.texture) {
        SetTexelRun(in.s, in.ds, mS.f0 + mS.dx * fx + mS.dy * fy, mS.dx, count);
        SetTexelRun(in.t, in.dt, mT.f0 + mT.dx * fx + mT.dy * fy, mT.dx, count);
        in.s += in.ds * skip;
        in.t += in.dt * skip;
        in.column = static_cast<int>(first);
        in.rows = mRows;
    }
    if (mTint == Tint::Gouraud) {
        double start[4], end[4];
        for (int k = 0; k < 4; ++k) {
            start[k] = mColour[k].f0 + mColour[k].dx * fx + mColour[k].dy * fy;
            end[k] = start[k] + mColour[k].dx * (count - 1);
        }
        SetColourRun(in, start, end, count);
        for (int k = 0; k < 4; ++k)
            in.c[k] += in.dc[k] * static_cast<std::int32_t>(skip);
    }
    mSpan(target.pixels + row * target.pitch + first, static_cast<int>(last - first + 1), in, sh.texture);
}

// Two triangles a row at a time, the first's span before the second's on each row. A pixel's
// blend reads that pixel alone, so every pixel gets the same blends in the same order as when
// the triangles are drawn one after the other; but the two halves of a quad walk the target
// and the texture once, row by row, instead of twice.
void DrawPair(const Shader& sh, const Triangle& first, const Triangle& second) {
    const std::int64_t rowFirst = std::min(first.RowFirst(), second.RowFirst());
    const std::int64_t rowLast = std::max(first.RowLast(), second.RowLast());
    for (std::int64_t row = rowFirst; row <= rowLast; ++row) {
        if (row >= first.RowFirst() && row <= first.RowLast()) first.DrawRow(sh, row);
        if (row >= second.RowFirst() && row <= second.RowLast()) second.DrawRow(sh, row);
    }
}

// The triangles of a list, strip or fan in order: each(a, b, c).
template <class Each>
void ForEachTriangle(PrimitiveType type, const DeviceVertex* vertices, std::size_t count, Each each) {
    switch (type) {
    case PrimitiveType::TriangleList:
        for (std::size_t i = 0; i + 2 < count; i += 3)
            each(&vertices[i], &vertices[i + 1], &vertices[i + 2]);
        break;
    case PrimitiveType::TriangleStrip:
        for (std::size_t i = 0; i + 2 < count; ++i)
            each(&vertices[i], &vertices[i + 1], &vertices[i + 2]);
        break;
    case PrimitiveType::TriangleFan:
        for (std::size_t i = 1; i + 1 < count; ++i)
            each(&vertices[0], &vertices[i], &vertices[i + 1]);
        break;
    default:
        break;
    }
}

// Solid triangles: one after the other, or (pairRows) two by two a row at a time.
void DrawTriangles(const RasterState& state, const Shader& sh, PrimitiveType type,
                   const DeviceVertex* vertices, std::size_t count, bool pairRows) {
    Triangle pending;
    bool hasPending = false;
    ForEachTriangle(
        type, vertices, count, [&](const DeviceVertex* a, const DeviceVertex* b, const DeviceVertex* c) {
            if (!Finite(*a) || !Finite(*b) || !Finite(*c)) return;
            const DeviceVertex* v[3] = {a, b, c};
            const Tint tint = TintOf(v, 3);
            Triangle triangle;
            const Sampler sampler = SamplerOf(state);
            if (!triangle.Setup(sh, sh.kernels->Select(sampler, tint, state.blend), tint, a, b, c)) return;
            const bool linear = sampler == Sampler::Linear || sampler == Sampler::LinearOpaque;
            if (linear && triangle.TexelAligned())
                triangle.UseSpan(sh.kernels->Select(
                    sampler == Sampler::Linear ? Sampler::Point : Sampler::PointOpaque, tint, state.blend));
            if (!pairRows) {
                triangle.Draw(sh);
            } else if (!hasPending) {
                pending = triangle;
                hasPending = true;
            } else {
                DrawPair(sh, pending, triangle);
                hasPending = false;
            }
        });
    if (hasPending) pending.Draw(sh);
}

void DrawOutlines(const RasterState& state, Shader& sh, PrimitiveType type, const DeviceVertex* vertices,
                  std::size_t count) {
    ForEachTriangle(type, vertices, count,
                    [&](const DeviceVertex* a, const DeviceVertex* b, const DeviceVertex* c) {
                        if (!Finite(*a) || !Finite(*b) || !Finite(*c)) return;
                        const DeviceVertex* v[3] = {a, b, c};
                        sh.tint = TintOf(v, 3);
                        sh.span = sh.kernels->Select(SamplerOf(state), sh.tint, state.blend);
                        DrawLine(sh, *a, *b);
                        DrawLine(sh, *b, *c);
                        DrawLine(sh, *c, *a);
                    });
}

void DrawLineChecked(const RasterState& state, Shader& sh, const DeviceVertex& a, const DeviceVertex& b) {
    if (!Finite(a) || !Finite(b)) return;
    const DeviceVertex* v[2] = {&a, &b};
    sh.tint = TintOf(v, 2);
    sh.span = sh.kernels->Select(SamplerOf(state), sh.tint, state.blend);
    DrawLine(sh, a, b);
}

void Rasterize(const SpanKernels& kernels, const PixelView& target, const RasterState& state,
               PrimitiveType type, const DeviceVertex* vertices, std::size_t count) {
    if (!target.pixels || target.width <= 0 || target.height <= 0 || !vertices) return;
    if (state.texture && (!state.texture->texels || state.texture->width <= 0 || state.texture->height <= 0))
        return;
    Shader sh;
    sh.target = &target;
    sh.right = target.width;
    sh.bottom = target.height;
    if (state.window != nullptr) {
        sh.left = std::max(state.window->left, 0);
        sh.top = std::max(state.window->top, 0);
        sh.right = std::min(state.window->right, target.width);
        sh.bottom = std::min(state.window->bottom, target.height);
        if (sh.left >= sh.right || sh.top >= sh.bottom) return;
    }
    sh.texture = state.texture;
    sh.kernels = &kernels;
    const bool reference = &kernels == &raster::reference::kSpanKernels;
    if (state.texture && state.linearFilter && !reference) {
        thread_local raster::RowCache rows;
        rows.Begin(target.width, kRowCachePadding);
        sh.rows = &rows;
    }
    switch (type) {
    case PrimitiveType::PointList:
        for (std::size_t i = 0; i < count; ++i) {
            if (!Finite(vertices[i])) continue;
            const DeviceVertex* v[1] = {&vertices[i]};
            sh.tint = TintOf(v, 1);
            sh.span = sh.kernels->Select(SamplerOf(state), sh.tint, state.blend);
            DrawPoint(sh, vertices[i]);
        }
        break;
    case PrimitiveType::LineList:
        for (std::size_t i = 0; i + 1 < count; i += 2)
            DrawLineChecked(state, sh, vertices[i], vertices[i + 1]);
        break;
    case PrimitiveType::LineStrip:
        for (std::size_t i = 0; i + 1 < count; ++i)
            DrawLineChecked(state, sh, vertices[i], vertices[i + 1]);
        break;
    case PrimitiveType::TriangleList:
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        if (state.wireframe) {
            DrawOutlines(state, sh, type, vertices, count);
        } else {
            // The reference draws each triangle whole, as the rasteriser always did.
            DrawTriangles(state, sh, type, vertices, count, !reference);
        }
        break;
    }
}

const SpanKernels& Fastest() {
    static const SpanKernels& kernels = *raster::SpanKernelsFor(FastestRasterPath());
    return kernels;
}

} // namespace

void RasterizePrimitive(const PixelView& target, const RasterState& state, PrimitiveType type,
                        const DeviceVertex* vertices, std::size_t count) {
    Rasterize(Fastest(), target, state, type, vertices, count);
}

bool RasterizePrimitive(RasterPath path, const PixelView& target, const RasterState& state,
                        PrimitiveType type, const DeviceVertex* vertices, std::size_t count) {
    const SpanKernels* kernels = raster::SpanKernelsFor(path);
    if (!kernels) return false;
    Rasterize(*kernels, target, state, type, vertices, count);
    return true;
}

} // namespace platform
