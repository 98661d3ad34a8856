#pragma once

// A tiny vector painter for the placeholder art: shapes are signed distance functions (negative
// inside, in pixels), a picture is a stack of layers (shape, paint) composited front over back
// at every sample point, and each pixel is the average of a grid of samples. Everything is
// plain double arithmetic in a fixed order, so the same build writes the same pixels every time.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace artgen {

// Straight (not premultiplied) colour, channels 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// An 8-bit colour with an alpha factor.
[[nodiscard]] Rgba Colour(int r, int g, int b, double alpha = 1.0);
// Linear mix from a (t = 0) to b (t = 1), t clamped.
[[nodiscard]] Rgba Mix(const Rgba& a, const Rgba& b, double t);

// Signed distance at a point; negative inside. A shape given to Picture::Add must change no
// faster than the point moves (exact distances and their unions, differences and growths do):
// the painter relies on it to skip whole pixels.
using Shape = std::function<double(double x, double y)>;
// Colour at a point (lets a layer carry a gradient).
using Paint = std::function<Rgba(double x, double y)>;

[[nodiscard]] Shape RoundRect(double x0, double y0, double x1, double y1, double radius);
[[nodiscard]] Shape Circle(double cx, double cy, double radius);
// A segment with round ends: a stroke of the given half width.
[[nodiscard]] Shape Capsule(double x0, double y0, double x1, double y1, double halfWidth);
// A closed polygon (even-odd rule).
[[nodiscard]] Shape Polygon(std::vector<std::pair<double, double>> points);

[[nodiscard]] Shape Union(Shape a, Shape b);
[[nodiscard]] Shape Union(std::vector<Shape> shapes);
[[nodiscard]] Shape Subtract(Shape a, Shape b);
// Grown by `by` pixels (shrunk when negative).
[[nodiscard]] Shape Grow(Shape a, double by);
[[nodiscard]] Shape Translate(Shape a, double dx, double dy);
// A shape repeated every `step` pixels along x, `count` times from its place (one layer for a
// whole row, so the big backgrounds stay quick to render).
[[nodiscard]] Shape RepeatX(Shape shape, double step, int count);

[[nodiscard]] Paint Solid(const Rgba& colour);
// From `top` at y0 to `bottom` at y1.
[[nodiscard]] Paint VerticalGradient(const Rgba& top, const Rgba& bottom, double y0, double y1);

class Picture {
public:
    Picture(int width, int height) : mWidth(width), mHeight(height) {}

    Picture& Add(Shape shape, Paint paint) {
        mLayers.push_back({std::move(shape), std::move(paint), true});
        return *this;
    }
    Picture& Add(Shape shape, const Rgba& colour) { return Add(std::move(shape), Solid(colour)); }
    // A layer whose shape only tells inside (<= 0) from outside, or may change faster than the
    // point moves (an indicator, a squashed ellipse): asked at every sample.
    Picture& AddRegion(Shape shape, Paint paint) {
        mLayers.push_back({std::move(shape), std::move(paint), false});
        return *this;
    }
    Picture& AddRegion(Shape shape, const Rgba& colour) { return AddRegion(std::move(shape), Solid(colour)); }

    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }

    // ARGB pixels (straight alpha; fully transparent pixels are 0), row by row. Each pixel
    // averages samples × samples points, composited in premultiplied form.
    [[nodiscard]] std::vector<std::uint32_t> Render(int samples = 6) const;

private:
    struct Layer {
        Shape shape;
        Paint paint;
        bool distance; // see Add and AddRegion
    };
    int mWidth;
    int mHeight;
    std::vector<Layer> mLayers;
};

// The rows in reverse order.
[[nodiscard]] std::vector<std::uint32_t> FlipVertical(const std::vector<std::uint32_t>& pixels, int width,
                                                      int height);

} // namespace artgen
