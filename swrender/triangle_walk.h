#pragma once

// The triangle set-up and scanline walk shared by every span filler of every pixel format.
//
// Fill rule: pixel (c, r) is drawn when ceil(top) <= r < ceil(bottom) and
// ceil(left(r)) <= c < ceil(right(r)), with left(r) and right(r) the edge positions on the
// line y = r: a pixel centre on a top or left edge is drawn, one on a bottom or right edge is
// not. The interpolated quantities (texel coordinates, colour channels) start from the long
// edge (top to bottom vertex) and step by constant horizontal gradients.

#include "swrender/fixed_point.h"
#include "swrender/sw_tri.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace swtri {

// Which record fields a filler interpolates, in the order its span loop reads them.
struct AttrColor {
    static constexpr int kCount = 4;
    static void Get(const SWTri_FixedVertex& v, std::int32_t* out) {
        out[0] = v.a;
        out[1] = v.r;
        out[2] = v.g;
        out[3] = v.b;
    }
};
struct AttrTexel {
    static constexpr int kCount = 2;
    static void Get(const SWTri_FixedVertex& v, std::int32_t* out) {
        out[0] = v.u;
        out[1] = v.v;
    }
};
struct AttrTexelColor {
    static constexpr int kCount = 6;
    static void Get(const SWTri_FixedVertex& v, std::int32_t* out) {
        out[0] = v.u;
        out[1] = v.v;
        out[2] = v.a;
        out[3] = v.r;
        out[4] = v.g;
        out[5] = v.b;
    }
};

// Walks the triangle of three records and calls span(row, column, count, q, gradient) for
// every non-empty span: row points at the first byte of the destination row, the span covers
// count pixels from column on, q holds the quantities at its first pixel and gradient what
// each pixel to the right adds (both Attr::kCount values, stepped modulo 2^32).
//
// Every step follows the set-up formulas exactly; the one intermediate that is kept in 64
// bits is the quantity difference of the horizontal gradient (identical to a 32-bit form
// except where that would overflow). Rows and spans are clamped to clip, the quantities then
// starting from the clamped first pixel, so that a triangle inside the clip is drawn exactly
// as without the clamp while an edge whose slope overflowed stays inside.
template <class Attr, class Span>
inline void WalkTriangle(const SWTri_FixedVertex* vertices, std::uint8_t* bits, std::size_t rowBytes,
                         const SWTri_PixelClip& clip, Span&& span) {
    constexpr int N = Attr::kCount;

    // Order by y with three compare-and-swaps; equal y keep their order.
    const SWTri_FixedVertex* top = &vertices[0];
    const SWTri_FixedVertex* mid = &vertices[1];
    const SWTri_FixedVertex* bot = &vertices[2];
    if (top->y > mid->y) std::swap(top, mid);
    if (mid->y > bot->y) std::swap(mid, bot);
    if (top->y > mid->y) std::swap(top, mid);

    const std::int32_t yTop = Ceil16(top->y);
    const std::int32_t yMid = Ceil16(mid->y);
    const std::int32_t yBot = Ceil16(bot->y);
    if (yTop == yBot) return; // no row centre inside

    std::int32_t qTop[N], qMid[N], qBot[N];
    Attr::Get(*top, qTop);
    Attr::Get(*mid, qMid);
    Attr::Get(*bot, qBot);

    // Long edge top -> bottom: R = 2^48 / height, slope = (difference × R) >> 32.
    const std::int64_t rLong = Reciprocal(Sub32(bot->y, top->y));
    const std::int32_t dxLong = Slope(Sub32(bot->x, top->x), rLong);
    std::int32_t dqLong[N];
    for (int i = 0; i < N; ++i)
        dqLong[i] = Slope(Sub32(qBot[i], qTop[i]), rLong);

    // Where the long edge passes the middle vertex's height; no area when it hits the vertex.
    const std::int32_t hMid = Sub32(mid->y, top->y);
    const std::int32_t xLongAtMid = Add32(top->x, MulFixed(dxLong, hMid));
    if (xLongAtMid == mid->x) return;

    // Horizontal gradients on the widest line: (q(mid) - q(long edge at mid)) × 2^48 / width.
    const std::int64_t rWide = Reciprocal(Sub32(mid->x, xLongAtMid));
    std::int32_t gradient[N];
    for (int i = 0; i < N; ++i) {
        const std::int64_t d = std::int64_t{qMid[i]} - ((std::int64_t{dqLong[i]} * hMid) >> 16) - qTop[i];
        gradient[i] = Low32(Mul64(d, rWide) >> 32);
    }
    const bool longIsLeft = xLongAtMid < mid->x;

    // Long edge at the first row.
    const std::int32_t preTop = Sub32(ToFixed16(yTop), top->y);
    const std::int32_t xLongStart = Add32(top->x, MulFixed(dxLong, preTop));
    std::int32_t qLongStart[N];
    for (int i = 0; i < N; ++i)
        qLongStart[i] = Add32(qTop[i], MulFixed(dqLong[i], preTop));

    // Rows [yFrom, yTo) of one half, with the short edge at xShort on row yFrom. The long
    // edge's state on any row r is its first-row state plus (r - yTop) steps, which is what
    // stepping row by row gives modulo 2^32; that lets clamped rows be skipped at once.
    auto drawPart = [&](std::int32_t yFrom, std::int32_t yTo, std::int32_t xShortStart,
                        std::int32_t dxShort) {
        const std::int32_t first = std::max(yFrom, clip.top);
        const std::int32_t last = std::min(yTo, clip.bottom);
        if (first >= last) return;
        const std::uint32_t longSteps = static_cast<std::uint32_t>(first) - static_cast<std::uint32_t>(yTop);
        const std::uint32_t shortSteps =
            static_cast<std::uint32_t>(first) - static_cast<std::uint32_t>(yFrom);
        std::int32_t xLong =
            Add32(xLongStart, static_cast<std::int32_t>(longSteps * static_cast<std::uint32_t>(dxLong)));
        std::int32_t xShort =
            Add32(xShortStart, static_cast<std::int32_t>(shortSteps * static_cast<std::uint32_t>(dxShort)));
        std::int32_t qLong[N];
        for (int i = 0; i < N; ++i)
            qLong[i] = Add32(qLongStart[i],
                             static_cast<std::int32_t>(longSteps * static_cast<std::uint32_t>(dqLong[i])));

        std::uint8_t* row = bits + static_cast<std::size_t>(first) * rowBytes;
        for (std::int32_t r = first; r < last; ++r) {
            const std::int32_t left = longIsLeft ? xLong : xShort;
            const std::int32_t right = longIsLeft ? xShort : xLong;
            // Span [ceil(left), ceil(right)), clamped to the clip's columns.
            std::int32_t x0 = CeilFixed(left) >> 16;
            std::int32_t x1 = CeilFixed(right) >> 16;
            x0 = std::max(x0, clip.left);
            x1 = std::min(x1, clip.right);
            if (x1 > x0) {
                // The quantities at the first pixel, from the long edge; the offset is
                // negative when the long edge is on the right.
                const std::int32_t offset = Sub32(ToFixed16(x0), xLong);
                std::int32_t q[N];
                for (int i = 0; i < N; ++i)
                    q[i] = Add32(qLong[i], MulFixed(gradient[i], offset));
                span(row, x0, x1 - x0, q, gradient);
            }
            xLong = Add32(xLong, dxLong);
            for (int i = 0; i < N; ++i)
                qLong[i] = Add32(qLong[i], dqLong[i]);
            xShort = Add32(xShort, dxShort);
            row += rowBytes;
        }
    };

    // Upper half: short edge top -> middle.
    if (yMid != yTop) {
        const std::int32_t dxShort = Slope(Sub32(mid->x, top->x), Reciprocal(Sub32(mid->y, top->y)));
        drawPart(yTop, yMid, Add32(top->x, MulFixed(dxShort, preTop)), dxShort);
    }
    // Lower half: short edge middle -> bottom; the long edge continues.
    if (yBot != yMid) {
        const std::int32_t dxShort = Slope(Sub32(bot->x, mid->x), Reciprocal(Sub32(bot->y, mid->y)));
        const std::int32_t preMid = Sub32(ToFixed16(yMid), mid->y);
        drawPart(yMid, yBot, Add32(mid->x, MulFixed(dxShort, preMid)), dxShort);
    }
}

} // namespace swtri
