/*
 * Draws pictures from layers, each a shape with a paint, and turns them into 32-bit pixels. A
 * shape is a function of a point giving its signed distance to the edge: negative inside, zero on
 * the edge, positive outside. The builders keep their arguments by value and return new functions,
 * so shapes can be nested freely. Render asks the shapes and paints at several points per pixel,
 * lays the layers over each other from back to front and averages the result.
 */
#include "tools/art_gen/art_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace artgen {

// Channels come in as 0 to 255 and are kept as 0 to 1; alpha is given as 0 to 1 already.
Rgba Colour(int r, int g, int b, double alpha) {
    return Rgba{r / 255.0, g / 255.0, b / 255.0, alpha};
}

// Clamping t makes a gradient hold its end colours beyond its ends.
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// With (0, 0, 10, 10) and radius 2 the inner half sizes are 3. The point (12, 5) gives qx = 4 and
// qy = -3, so 4 + 0 - 2 = 2, its distance from the side x = 10. The radius should be at most half
// the shorter side, so that hx and hy do not go negative.
Shape RoundRect(double x0, double y0, double x1, double y1, double radius) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](double x, double y) {
        // Distance to the inner rectangle, minus the corner radius.
        const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
    };
}

Shape Circle(double cx, double cy, double radius) {
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) - radius; };
}

namespace {

// Projects the point on the segment and holds the foot between the ends: for (0, 0) to (10, 0) and
// the point (13, 4), t is 1.3, held to 1, and the distance is 5. A segment of no length is treated
// as a point, which avoids dividing by zero.
double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

} // namespace

Shape Capsule(double x0, double y0, double x1, double y1, double halfWidth) {
    return [=](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1) - halfWidth; };
}

// The size is the distance to the nearest side and the sign comes from counting crossings. The
// last point joins the first by itself, and an empty list is outside everywhere.
Shape Polygon(std::vector<std::pair<double, double>> points) {
    return [points = std::move(points)](double x, double y) {
        double distance = 1e9;
        bool inside = false;
        const std::size_t n = points.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            distance = std::min(distance, SegmentDistance(x, y, xj, yj, xi, yi));
            // Flips for each side that a ray to the right crosses. The first test holds only when
            // yi and yj differ, so the division is never by zero, and a corner exactly at y is not
            // counted twice where the outline passes through it.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -distance : distance;
    };
}

Shape Union(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return std::min(a(x, y), b(x, y)); };
}

Shape Union(std::vector<Shape> shapes) {
    return [shapes = std::move(shapes)](double x, double y) {
        double d = 1e9;
        for (const Shape& s : shapes)
            d = std::min(d, s(x, y));
        return d;
    };
}

// Negating b swaps its inside and outside. Taking the maximum, like the minimum in Union, never
// makes the value change faster than its parts do, which is what Render's shortcut relies on.
Shape Subtract(Shape a, Shape b) {
    return [a = std::move(a), b = std::move(b)](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Grow(Shape a, double by) {
    return [a = std::move(a), by](double x, double y) { return a(x, y) - by; };
}

Shape Translate(Shape a, double dx, double dy) {
    return [a = std::move(a), dx, dy](double x, double y) { return a(x - dx, y - dy); };
}

// Asks the copy in the point's cell and the one to its left, since a shape may reach past the
// right end of its cell. The copy to the right is not asked, so the shape must not reach left of x
// = 0. With step 7 and 8 copies, x = 15 falls in cell 2 and asks the shape at 1 and 8.
Shape RepeatX(Shape shape, double step, int count) {
    return [shape = std::move(shape), step, count](double x, double y) {
        const double cell = std::floor(x / step);
        const double at = cell < 0 ? 0 : (cell >= count ? count - 1 : cell);
        return std::min(shape(x - at * step, y), shape(x - (at > 0 ? at - 1 : at) * step, y));
    };
}

Paint Solid(const Rgba& colour) {
    return [colour](double, double) { return colour; };
}

// y0 and y1 must differ, as their difference is the divisor.
Paint VerticalGradient(const Rgba& top, const Rgba& bottom, double y0, double y1) {
    return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

std::vector<std::uint32_t> Picture::Render(int samples) const {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight),
                                      0);
    const double step = 1.0 / samples;
    const double count = static_cast<double>(samples) * samples;
    // Every sample lies within this distance of its pixel's centre (plus a margin for rounding).
    // A distance shape changes no faster than the point moves, so a layer whose shape at the
    // centre is farther than that from its edge covers all of the pixel's samples or none, and its
    // shape need not be asked at each sample: the same pixels for a fraction of the work.
    const double reach = (0.5 - 0.5 * step) * std::sqrt(2.0) + 0.01;
    // With 2 samples a side, reach is about 0.364: a layer 0.4 outside at the centre is skipped,
    // one 0.4 inside is painted unasked, and one at 0.2 is asked at each sample.
    enum class Cover : std::uint8_t { None, All, Some };
    std::vector<Cover> cover(mLayers.size());
    for (int py = 0; py < mHeight; ++py) {
        for (int px = 0; px < mWidth; ++px) {
            bool any = false;
            for (std::size_t i = 0; i < mLayers.size(); ++i) {
                if (!mLayers[i].distance) {
                    cover[i] = Cover::Some;
                } else {
                    const double d = mLayers[i].shape(px + 0.5, py + 0.5);
                    cover[i] = d > reach ? Cover::None : (d < -reach ? Cover::All : Cover::Some);
                }
                // The loop goes on after a hit because the samples below read the cover of each
                // layer, and a stale entry from the previous pixel would be used otherwise.
                any = any || cover[i] != Cover::None;
            }
            if (!any) continue;
            // Premultiplied sums over the samples.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = px + (sx + 0.5) * step, y = py + (sy + 0.5) * step;
                    // Back to front: each layer that covers the point goes over what is there.
                    double pr = 0, pg = 0, pb = 0, pa = 0;
                    for (std::size_t i = 0; i < mLayers.size(); ++i) {
                        const Layer& layer = mLayers[i];
                        if (cover[i] == Cover::None || (cover[i] == Cover::Some && layer.shape(x, y) > 0))
                            continue;
                        const Rgba c = layer.paint(x, y);
                        const double keep = 1.0 - c.a;
                        pr = c.r * c.a + pr * keep;
                        pg = c.g * c.a + pg * keep;
                        pb = c.b * c.a + pb * keep;
                        pa = c.a + pa * keep;
                    }
                    r += pr;
                    g += pg;
                    b += pb;
                    a += pa;
                }
            }
            a /= count;
            // Alpha that would round to 0 leaves the pixel fully zero, and the division by a below
            // never meets zero.
            if (a * 255.0 < 0.5) continue;
            // Back to straight alpha for the file.
            const auto channel = [a, count](double premultipliedSum) {
                return static_cast<std::uint32_t>(
                    std::lround(std::clamp(premultipliedSum / count / a, 0.0, 1.0) * 255.0));
            };
            const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255.0));
            // Packed as alpha, red, green, blue from the top byte down. If opaque red covers 1 of
            // 4 samples, a is 0.25 and red is 1 / 4 / 0.25 = 1, giving 0x40FF0000: the edge fades
            // without darkening.
            pixels[static_cast<std::size_t>(py) * mWidth + px] =
                alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    return pixels;
}

// Moves whole rows, so left and right stay as they are; the vector must hold at least width ×
// height pixels.
std::vector<std::uint32_t> FlipVertical(const std::vector<std::uint32_t>& pixels, int width, int height) {
    std::vector<std::uint32_t> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    flipped.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
    return flipped;
}

} // namespace artgen
