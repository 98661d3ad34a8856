// Random scenes drawn by every form of the rasteriser and compared pixel for pixel with the
// scalar reference, and a fingerprint of the reference's own output so that any change in
// what the device draws shows.
#include "platform/raster3d.h"

#include "platform/raster3d_span.h"
#include "platform/raster3d_stretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::BlendOp;
using platform::DeviceVertex;
using platform::PrimitiveType;
using platform::RasterPath;
using platform::RasterState;

// splitmix64, with our own conversions: the same scenes on every platform (the standard
// distributions are not portable). Each draw is a statement of its own: the order in which
// a compiler evaluates the operands of one expression is its own choice.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : mState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi, both included.
    int Int(int lo, int hi) {
        return static_cast<int>(
            lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(std::int64_t{hi} - lo + 1)));
    }
    // [lo, hi) in 2^24 steps.
    float Float(float lo, float hi) {
        return lo + (hi - lo) * (static_cast<float>(Next() >> 40) / 16777216.0f);
    }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    std::uint32_t Bits() { return static_cast<std::uint32_t>(Next() >> 32); }
    // Alpha 0, 255 or anything, each as likely.
    std::uint32_t Alpha() {
        switch (Int(0, 2)) {
        case 0:
            return 0;
        case 1:
            return 255;
        default:
            return Bits() & 0xFF;
        }
    }
    std::uint32_t Colour() {
        const std::uint32_t a = Alpha();
        return a << 24 | (Bits() & 0xFFFFFF);
    }
    // A sub-pixel offset: none, the usual fractions, a hair, or anything.
    float Fraction() {
        static constexpr float kFractions[] = {0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f / 256, 0.001f, 0.999f};
        const int i = Int(0, 8);
        return i < 8 ? kFractions[i] : Float(0, 1);
    }

private:
    std::uint64_t mState;
};

// A texture with runs of transparent, opaque and partly transparent texels, and a pitch
// wider than its rows.
struct Texture {
    int width;
    int height;
    int pitch;
    bool opaque;
    std::vector<std::uint32_t> texels;

    Texture(Rng& rng, int w, int h, bool isOpaque)
        : width(w), height(h), pitch(w + rng.Int(0, 3)), opaque(isOpaque) {
        texels.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h));
        std::size_t i = 0;
        while (i < texels.size()) {
            const std::size_t run = static_cast<std::size_t>(rng.Int(1, 40));
            const int kind = rng.Int(0, 2);
            for (std::size_t k = 0; k < run && i < texels.size(); ++k, ++i) {
                const std::uint32_t a = kind == 0 ? 0 : (kind == 1 ? 255 : rng.Bits() & 0xFF);
                texels[i] = a << 24 | (rng.Bits() & 0xFFFFFF);
            }
        }
    }
    [[nodiscard]] platform::TexelView View() const { return {texels.data(), width, height, pitch, opaque}; }
};

// A render target of random pixels, a few of them not opaque, with a pitch wider than its
// rows (the padding must stay as it is).
struct PathTarget {
    int width;
    int height;
    int pitch;
    std::vector<std::uint32_t> pixels;

    PathTarget(Rng& rng, int w, int h) : width(w), height(h), pitch(w + rng.Int(0, 5)) {
        pixels.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h));
        for (std::uint32_t& p : pixels)
            p = rng.Chance(12) ? rng.Bits() : (rng.Bits() | 0xFF000000u);
    }
    [[nodiscard]] platform::PixelView View() { return {pixels.data(), width, height, pitch}; }
};

enum class Sampler { None, Point, PointOpaque, Linear, LinearOpaque };
enum class TintKind { White, Flat, Gouraud };
enum class Shape { Blit, BlitList, TexelEdges, Scaled, Rotated, Triangles, Fan, Lines, Points, Wireframe };

constexpr BlendOp kBlends[] = {BlendOp::Replace, BlendOp::AlphaBlend, BlendOp::Additive};
constexpr Sampler kSamplers[] = {Sampler::None, Sampler::Point, Sampler::PointOpaque, Sampler::Linear,
                                 Sampler::LinearOpaque};
constexpr TintKind kTints[] = {TintKind::White, TintKind::Flat, TintKind::Gouraud};
constexpr Shape kShapes[] = {Shape::Blit,    Shape::BlitList,  Shape::TexelEdges, Shape::Scaled,
                             Shape::Rotated, Shape::Triangles, Shape::Fan,        Shape::Lines,
                             Shape::Points,  Shape::Wireframe};

const char* Name(BlendOp b) {
    switch (b) {
    case BlendOp::Replace:
        return "replace";
    case BlendOp::AlphaBlend:
        return "alpha";
    case BlendOp::Additive:
        return "additive";
    }
    return "?";
}
const char* Name(Sampler s) {
    static const char* const kNames[] = {"untextured", "point", "point-opaque", "linear", "linear-opaque"};
    return kNames[static_cast<int>(s)];
}
const char* Name(TintKind t) {
    static const char* const kNames[] = {"white", "flat", "gouraud"};
    return kNames[static_cast<int>(t)];
}
const char* Name(Shape s) {
    static const char* const kNames[] = {"blit",      "blit-list", "texel-edges", "scaled", "rotated",
                                         "triangles", "fan",       "lines",       "points", "wireframe"};
    return kNames[static_cast<int>(s)];
}

// Texture sizes: odd, tiny, wide, tall and one wider than most targets.
constexpr int kTextureSizes[][2] = {{1, 1}, {2, 3}, {5, 7}, {17, 9}, {33, 65}, {64, 64}, {130, 17}, {257, 5}};

struct Draw {
    PrimitiveType type;
    bool wireframe = false;
    std::vector<DeviceVertex> vertices;
};

class SceneMaker {
public:
    SceneMaker(Rng& rng, TintKind tint, const PathTarget& target, int texWidth, int texHeight)
        : mRng(rng), mTint(tint), mWidth(static_cast<float>(target.width)),
          mHeight(static_cast<float>(target.height)), mTexWidth(texWidth), mTexHeight(texHeight),
          mFlat(rng.Colour()) {}

    Draw Make(Shape shape) {
        switch (shape) {
        case Shape::Blit:
            return Strip(Blit(-0.5f));
        case Shape::BlitList:
            return List(Blit(-0.5f));
        case Shape::TexelEdges:
            return Strip(Blit(0.0f));
        case Shape::Scaled:
            return mRng.Chance(50) ? Strip(Scaled()) : List(Scaled());
        case Shape::Rotated:
            return Strip(Rotated());
        case Shape::Triangles:
            return Triangles(false);
        case Shape::Fan:
            return Fan();
        case Shape::Lines:
            return Lines();
        case Shape::Points:
            return Points();
        case Shape::Wireframe:
            return Triangles(true);
        }
        return {};
    }

private:
    // Corners left-top, left-bottom, right-top, right-bottom.
    using Quad = std::vector<DeviceVertex>;

    DeviceVertex Vertex(float x, float y, float u, float v) {
        std::uint32_t colour = 0xFFFFFFFFu;
        if (mTint == TintKind::Flat) colour = mFlat;
        if (mTint == TintKind::Gouraud) colour = mRng.Colour();
        return DeviceVertex{x, y, 0, 1, colour, 0, u, v};
    }
    Quad Corners(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        return {Vertex(x0, y0, u0, v0), Vertex(x0, y1, u0, v1), Vertex(x1, y0, u1, v0),
                Vertex(x1, y1, u1, v1)};
    }
    static Draw Strip(Quad q) { return Draw{PrimitiveType::TriangleStrip, false, std::move(q)}; }
    // The display's batcher turns each strip into a triangle list.
    static Draw List(const Quad& q) {
        return Draw{PrimitiveType::TriangleList, false, {q[0], q[1], q[2], q[1], q[2], q[3]}};
    }

    // A texel-exact blit of a part of the texture as the display draws it: corners shifted
    // by the given amount (one half: texel centres on pixel centres), at a whole or
    // sub-pixel position, partly off the target at times.
    Quad Blit(float shift) {
        const int w = mRng.Int(1, mTexWidth), h = mRng.Int(1, mTexHeight);
        const int sx = mRng.Int(0, mTexWidth - w), sy = mRng.Int(0, mTexHeight - h);
        const int column = mRng.Int(-w / 2 - 2, static_cast<int>(mWidth));
        const float x = static_cast<float>(column) + mRng.Fraction() + shift;
        const int row = mRng.Int(-h / 2 - 2, static_cast<int>(mHeight));
        const float y = static_cast<float>(row) + mRng.Fraction() + shift;
        const float tw = static_cast<float>(mTexWidth), th = static_cast<float>(mTexHeight);
        return Corners(x, y, x + static_cast<float>(w), y + static_cast<float>(h),
                       static_cast<float>(sx) / tw, static_cast<float>(sy) / th,
                       static_cast<float>(sx + w) / tw, static_cast<float>(sy + h) / th);
    }
    // Axis-aligned, magnified or minified, mirrored at times, texture coordinates reaching
    // past the texture (clamped).
    Quad Scaled() {
        const float x0 = mRng.Float(-8, mWidth), y0 = mRng.Float(-8, mHeight);
        const float x1 = x0 + mRng.Float(0.5f, mWidth), y1 = y0 + mRng.Float(0.5f, mHeight);
        const float u0 = mRng.Float(-0.3f, 0.7f), v0 = mRng.Float(-0.3f, 0.7f);
        const float u1 = mRng.Chance(20) ? u0 - mRng.Float(0.1f, 1) : u0 + mRng.Float(0.05f, 1.5f);
        const float v1 = mRng.Chance(20) ? v0 - mRng.Float(0.1f, 1) : v0 + mRng.Float(0.05f, 1.5f);
        return Corners(x0, y0, x1, y1, u0, v0, u1, v1);
    }
    // A quad turned by a random angle (cosine and sine from a normalised random vector).
    Quad Rotated() {
        const float cx = mRng.Float(0, mWidth), cy = mRng.Float(0, mHeight);
        const float hw = mRng.Float(1, mWidth / 2 + 2), hh = mRng.Float(1, mHeight / 2 + 2);
        const float a = mRng.Float(-1, 1), b = mRng.Float(-1, 1);
        const float n = std::sqrt(a * a + b * b) + 1e-6f;
        const float c = a / n, s = b / n;
        auto at = [&](float dx, float dy, float u, float v) {
            return Vertex(cx + c * dx - s * dy, cy + s * dx + c * dy, u, v);
        };
        return {at(-hw, -hh, 0, 0), at(-hw, hh, 0, 1), at(hw, -hh, 1, 0), at(hw, hh, 1, 1)};
    }
    DeviceVertex Anywhere() {
        const float x = mRng.Float(-10, mWidth + 10);
        const float y = mRng.Float(-10, mHeight + 10);
        const float u = mRng.Float(-0.5f, 1.5f);
        const float v = mRng.Float(-0.5f, 1.5f);
        return Vertex(x, y, u, v);
    }
    Draw Triangles(bool wireframe) {
        Draw d{PrimitiveType::TriangleList, wireframe, {}};
        for (int i = mRng.Int(1, 4) * 3; i > 0; --i)
            d.vertices.push_back(Anywhere());
        return d;
    }
    Draw Fan() {
        Draw d{PrimitiveType::TriangleFan, false, {Anywhere()}};
        const float cx = d.vertices[0].x, cy = d.vertices[0].y;
        for (int i = mRng.Int(2, 7); i > 0; --i) {
            DeviceVertex v = Anywhere();
            v.x = cx + (v.x - cx) * 0.7f;
            v.y = cy + (v.y - cy) * 0.7f;
            d.vertices.push_back(v);
        }
        return d;
    }
    Draw Lines() {
        Draw d{mRng.Chance(50) ? PrimitiveType::LineList : PrimitiveType::LineStrip, false, {}};
        for (int i = mRng.Int(2, 8); i > 0; --i)
            d.vertices.push_back(Anywhere());
        return d;
    }
    Draw Points() {
        Draw d{PrimitiveType::PointList, false, {}};
        for (int i = mRng.Int(1, 12); i > 0; --i)
            d.vertices.push_back(Anywhere());
        return d;
    }

    Rng& mRng;
    TintKind mTint;
    float mWidth;
    float mHeight;
    int mTexWidth;
    int mTexHeight;
    std::uint32_t mFlat;
};

// One scene: a target, a texture and a few draws of one shape with one state.
struct Scene {
    std::string name;
    PathTarget target;
    std::vector<Texture> texture; // none or one
    RasterState state;
    std::vector<Draw> draws;
};

Scene MakeScene(std::uint64_t seed, BlendOp blend, Sampler sampler, TintKind tint, Shape shape) {
    Rng rng(seed);
    // Mostly small targets; now and then one wide enough for long spans.
    const int width = rng.Chance(15) ? rng.Int(100, 300) : rng.Int(1, 70);
    Scene scene{std::string(Name(blend)) + "/" + Name(sampler) + "/" + Name(tint) + "/" + Name(shape) +
                    " seed " + std::to_string(seed),
                PathTarget(rng, width, rng.Int(1, 40)),
                {},
                {},
                {}};
    const auto& size = kTextureSizes[rng.Int(0, static_cast<int>(std::size(kTextureSizes)) - 1)];
    scene.state.blend = blend;
    if (sampler != Sampler::None) {
        scene.texture.emplace_back(rng, size[0], size[1],
                                   sampler == Sampler::PointOpaque || sampler == Sampler::LinearOpaque);
        scene.state.linearFilter = sampler == Sampler::Linear || sampler == Sampler::LinearOpaque;
    }
    SceneMaker maker(rng, tint, scene.target, size[0], size[1]);
    for (int i = rng.Int(1, 3); i > 0; --i)
        scene.draws.push_back(maker.Make(shape));
    return scene;
}

// Draws the scene with one form of the rasteriser; the pixels after every draw, one after
// the other (so that a difference hidden by a later draw still shows).
std::vector<std::uint32_t> Render(const Scene& scene, RasterPath path) {
    PathTarget target = scene.target;
    RasterState state = scene.state;
    platform::TexelView view;
    if (!scene.texture.empty()) {
        view = scene.texture.front().View();
        state.texture = &view;
    }
    std::vector<std::uint32_t> out;
    for (const Draw& d : scene.draws) {
        state.wireframe = d.wireframe;
        EXPECT_TRUE(platform::RasterizePrimitive(path, target.View(), state, d.type, d.vertices.data(),
                                                 d.vertices.size()));
        out.insert(out.end(), target.pixels.begin(), target.pixels.end());
    }
    return out;
}

// Calls f(scene) for every combination of blend, sampler, tint and shape, a few seeds each.
template <class F> void ForEachScene(F f) {
    std::uint64_t seed = 1;
    for (BlendOp blend : kBlends)
        for (Sampler sampler : kSamplers)
            for (TintKind tint : kTints)
                for (Shape shape : kShapes)
                    for (int k = 0; k < 4; ++k)
                        f(MakeScene(seed++, blend, sampler, tint, shape));
}

std::uint64_t Fnv1a(std::uint64_t hash, const std::vector<std::uint32_t>& pixels) {
    for (std::uint32_t p : pixels)
        for (int b = 0; b < 4; ++b)
            hash = (hash ^ ((p >> (8 * b)) & 0xFF)) * 0x100000001B3ull;
    return hash;
}

TEST(Raster3DPaths, EveryFormDrawsWhatTheReferenceDraws) {
    for (RasterPath path : platform::kAllRasterPaths) {
        if (path == RasterPath::Reference || !platform::RasterPathAvailable(path)) continue;
        SCOPED_TRACE(platform::RasterPathName(path));
        int failures = 0;
        ForEachScene([&](const Scene& scene) {
            if (failures >= 5) return;
            const std::vector<std::uint32_t> expected = Render(scene, RasterPath::Reference);
            const std::vector<std::uint32_t> actual = Render(scene, path);
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                if (actual[i] == expected[i]) continue;
                const std::size_t frame = scene.target.pixels.size();
                const std::size_t at = i % frame;
                char text[160];
                std::snprintf(text, sizeof text, "draw %zu, pixel (%zu, %zu): %08X, reference %08X",
                              i / frame, at % static_cast<std::size_t>(scene.target.pitch),
                              at / static_cast<std::size_t>(scene.target.pitch), actual[i], expected[i]);
                ADD_FAILURE() << scene.name << ": " << text;
                ++failures;
                break;
            }
        });
    }
}

// The span functions alone, on inputs the walks make rarely: texel walks one step off
// (ds = 2^32 ± a little, fractions at 0 and just below 1), coordinates far outside the
// texture, every length up to a few vectors past a chunk.
TEST(Raster3DPaths, SpanFunctionsMatchTheReferenceOnAnyInput) {
    namespace raster = platform::raster;
    constexpr std::int64_t kOne = std::int64_t{1} << 32;
    const raster::SpanKernels* reference = raster::SpanKernelsFor(RasterPath::Reference);
    ASSERT_NE(reference, nullptr);
    for (RasterPath path : platform::kAllRasterPaths) {
        const raster::SpanKernels* kernels = raster::SpanKernelsFor(path);
        if (path == RasterPath::Reference || !kernels) continue;
        SCOPED_TRACE(platform::RasterPathName(path));
        Rng rng(77);
        int failures = 0;
        for (int sampler = 0; sampler < raster::kSamplers; ++sampler)
            for (int tint = 0; tint < raster::kTints; ++tint)
                for (BlendOp blend : kBlends)
                    for (int trial = 0; trial < 60 && failures < 5; ++trial) {
                        const auto& size =
                            kTextureSizes[rng.Int(0, static_cast<int>(std::size(kTextureSizes)) - 1)];
                        const Texture texture(rng, size[0], size[1], rng.Chance(50));
                        const platform::TexelView view = texture.View();
                        const int count = rng.Chance(70) ? rng.Int(1, 40) : rng.Int(41, 150);
                        raster::SpanInput in;
                        // A coordinate and its step: a texel walk near one texel per pixel,
                        // any step, or far out.
                        auto coordinate = [&](std::int64_t& value, std::int64_t& step, int texels) {
                            switch (rng.Int(0, 3)) {
                            case 0:
                            case 1: {
                                static constexpr std::int64_t kFractions[] = {0, 1, kOne / 2, kOne - 1};
                                const std::int64_t fraction =
                                    rng.Chance(60) ? kFractions[rng.Int(0, 3)]
                                                   : static_cast<std::int64_t>(rng.Int(0, 1 << 30)) * 4;
                                value = static_cast<std::int64_t>(rng.Int(-3, texels + 2)) * kOne + fraction;
                                static constexpr std::int64_t kOff[] = {0, 0, 1, -1, 4096, -4096};
                                step = kOne +
                                       (rng.Chance(80) ? kOff[rng.Int(0, 5)] : rng.Int(-(1 << 30), 1 << 30));
                                // Now and then the last pixel's fraction lands on 0 or 1 exactly, or a hair
                                // off.
                                const std::int64_t drift = (step - kOne) * (count - 1);
                                const std::int64_t side = rng.Chance(50) ? kOne : 0;
                                const std::int64_t edge = side + rng.Int(-1, 0) - drift;
                                if (drift != 0 && rng.Chance(30) && edge >= 0 && edge < kOne)
                                    value = value - fraction + edge;
                                break;
                            }
                            case 2:
                                value = static_cast<std::int64_t>(rng.Int(-2 * texels, 3 * texels)) * kOne;
                                value += static_cast<std::int64_t>(rng.Int(0, 1 << 30)) * 4;
                                step = static_cast<std::int64_t>(rng.Int(-(1 << 30), 1 << 30)) * 8;
                                break;
                            default: {
                                const std::int64_t far = std::int64_t{1} << 61;
                                value = rng.Chance(50) ? far : -far;
                                step = static_cast<std::int64_t>(rng.Int(0, 1 << 30)) * 1024;
                                if (rng.Chance(50)) step = -step;
                                break;
                            }
                            }
                        };
                        coordinate(in.s, in.ds, texture.width);
                        coordinate(in.t, in.dt, texture.height);
                        if (rng.Chance(60)) in.dt = 0;
                        // Colour runs as the walks make them: ends in 0..255, 16.16 with one half.
                        for (int k = 0; k < 4; ++k) {
                            const std::int32_t a = rng.Int(0, 255) * 65536 + 0x8000;
                            const std::int32_t b = rng.Int(0, 255) * 65536 + 0x8000;
                            in.c[k] = a;
                            in.dc[k] = count > 1 ? (b - a) / (count - 1) : 0;
                        }
                        in.flat = tint == static_cast<int>(raster::Tint::White) ? 0xFFFFFFFFu : rng.Colour();
                        in.below = rng.Int(-200, 200);

                        const auto s = static_cast<raster::Sampler>(sampler);
                        const auto t = static_cast<raster::Tint>(tint);
                        const platform::TexelView* tex = s == raster::Sampler::None ? nullptr : &view;
                        std::vector<std::uint32_t> expected(static_cast<std::size_t>(count) + 16);
                        for (std::uint32_t& p : expected)
                            p = rng.Chance(12) ? rng.Bits() : (rng.Bits() | 0xFF000000u);
                        std::vector<std::uint32_t> actual = expected;
                        reference->Select(s, t, blend)(expected.data() + 8, count, in, tex);
                        kernels->Select(s, t, blend)(actual.data() + 8, count, in, tex);
                        if (actual != expected) {
                            ++failures;
                            std::size_t i = 0;
                            while (actual[i] == expected[i])
                                ++i;
                            ADD_FAILURE() << Name(kSamplers[sampler]) << "/" << Name(kTints[tint]) << "/"
                                          << Name(blend) << " trial " << trial << ", count " << count
                                          << ", s " << in.s << " ds " << in.ds << " t " << in.t << " dt "
                                          << in.dt << ": pixel " << static_cast<int>(i) - 8 << " is "
                                          << std::hex << actual[i] << ", reference " << expected[i];
                        }
                    }
    }
}

// Why a texel-aligned one-to-one drawing may take the point span: with every pixel centre on a
// texel centre the bilinear span gives exactly the point span's pixels, in every form, over
// textures with any alpha, every tint and blend, rows partly outside the texture.
TEST(Raster3DPaths, BilinearAtTexelCentresIsPointSampling) {
    namespace raster = platform::raster;
    constexpr std::int64_t kOne = std::int64_t{1} << 32;
    for (RasterPath path : platform::kAllRasterPaths) {
        const raster::SpanKernels* kernels = raster::SpanKernelsFor(path);
        if (!kernels) continue;
        SCOPED_TRACE(platform::RasterPathName(path));
        Rng rng(41);
        for (const bool opaque : {false, true})
            for (int tint = 0; tint < raster::kTints; ++tint)
                for (BlendOp blend : kBlends)
                    for (int trial = 0; trial < 30; ++trial) {
                        const auto& size =
                            kTextureSizes[rng.Int(0, static_cast<int>(std::size(kTextureSizes)) - 1)];
                        const Texture texture(rng, size[0], size[1], opaque);
                        const platform::TexelView view = texture.View();
                        const int count = rng.Chance(70) ? rng.Int(1, 40) : rng.Int(41, 150);
                        raster::SpanInput in;
                        in.s = static_cast<std::int64_t>(rng.Int(-3, texture.width + 2)) * kOne + kOne / 2;
                        in.ds = kOne;
                        in.t = static_cast<std::int64_t>(rng.Int(-2, texture.height + 1)) * kOne + kOne / 2;
                        in.dt = 0;
                        for (int k = 0; k < 4; ++k) {
                            const std::int32_t a = rng.Int(0, 255) * 65536 + 0x8000;
                            const std::int32_t b = rng.Int(0, 255) * 65536 + 0x8000;
                            in.c[k] = a;
                            in.dc[k] = count > 1 ? (b - a) / (count - 1) : 0;
                        }
                        in.flat = tint == static_cast<int>(raster::Tint::White) ? 0xFFFFFFFFu : rng.Colour();
                        in.below = 64;
                        std::vector<std::uint32_t> expected(static_cast<std::size_t>(count));
                        for (std::uint32_t& p : expected)
                            p = rng.Chance(12) ? rng.Bits() : (rng.Bits() | 0xFF000000u);
                        std::vector<std::uint32_t> actual = expected;
                        const auto t = static_cast<raster::Tint>(tint);
                        kernels->Select(opaque ? raster::Sampler::PointOpaque : raster::Sampler::Point, t,
                                        blend)(expected.data(), count, in, &view);
                        kernels->Select(opaque ? raster::Sampler::LinearOpaque : raster::Sampler::Linear, t,
                                        blend)(actual.data(), count, in, &view);
                        ASSERT_EQ(actual, expected) << Name(kTints[tint]) << "/" << Name(blend) << " trial "
                                                    << trial << (opaque ? " opaque" : "");
                    }
    }
}

// Pictures stretched with bilinear filtering, several quads of one call at once: the vector
// forms share horizontally mixed texel rows between the target rows of a call, which must
// never let one quad's rows, columns or fractions stand in for another's. Quads overlap,
// mirror, reach past the target's edges, and come as a presentation draws them (integer
// corners, half-texel offsets).
TEST(Raster3DPaths, StretchedPicturesInOneCallMatchTheReference) {
    for (RasterPath path : platform::kAllRasterPaths) {
        if (path == RasterPath::Reference || !platform::RasterPathAvailable(path)) continue;
        SCOPED_TRACE(platform::RasterPathName(path));
        Rng rng(4242);
        for (int trial = 0; trial < 24; ++trial) {
            const Texture texture(rng, rng.Int(1, 90), rng.Int(1, 70), rng.Chance(50));
            const platform::TexelView view = texture.View();
            PathTarget reference(rng, rng.Int(8, 150), rng.Int(8, 120));
            PathTarget actual = reference;
            std::vector<DeviceVertex> list;
            const int quads = rng.Int(1, 4);
            for (int q = 0; q < quads; ++q) {
                float x0, y0, x1, y1, u0 = 0, v0 = 0, u1 = 1, v1 = 1;
                if (rng.Chance(30)) {
                    // A fitted presentation: integer corners, half a texel in.
                    x0 = static_cast<float>(rng.Int(-4, reference.width / 2));
                    y0 = static_cast<float>(rng.Int(-4, reference.height / 2));
                    x1 = x0 + static_cast<float>(rng.Int(1, reference.width));
                    y1 = y0 + static_cast<float>(rng.Int(1, reference.height));
                    u0 = 0.5f / static_cast<float>(texture.width);
                    v0 = 0.5f / static_cast<float>(texture.height);
                    u1 = 1 + u0;
                    v1 = 1 + v0;
                } else {
                    x0 = rng.Float(-10, static_cast<float>(reference.width));
                    y0 = rng.Float(-10, static_cast<float>(reference.height));
                    x1 = x0 + rng.Float(1, static_cast<float>(reference.width) * 1.5f);
                    y1 = y0 + rng.Float(1, static_cast<float>(reference.height) * 1.5f);
                    u0 = rng.Float(-0.2f, 0.5f);
                    v0 = rng.Float(-0.2f, 0.5f);
                    u1 = rng.Chance(20) ? u0 - rng.Float(0.1f, 1) : u0 + rng.Float(0.05f, 1.2f);
                    v1 = rng.Chance(20) ? v0 - rng.Float(0.1f, 1) : v0 + rng.Float(0.05f, 1.2f);
                }
                const std::uint32_t colour = rng.Chance(60) ? 0xFFFFFFFFu : rng.Colour();
                const DeviceVertex a{x0, y0, 0, 1, colour, 0, u0, v0}, b{x1, y0, 0, 1, colour, 0, u1, v0};
                const DeviceVertex c{x0, y1, 0, 1, colour, 0, u0, v1}, d{x1, y1, 0, 1, colour, 0, u1, v1};
                for (const DeviceVertex& v : {a, c, b, c, b, d})
                    list.push_back(v);
            }
            RasterState state;
            state.blend = kBlends[rng.Int(0, 2)];
            state.linearFilter = true;
            state.texture = &view;
            platform::RasterizePrimitive(RasterPath::Reference, reference.View(), state,
                                         PrimitiveType::TriangleList, list.data(), list.size());
            ASSERT_TRUE(platform::RasterizePrimitive(path, actual.View(), state, PrimitiveType::TriangleList,
                                                     list.data(), list.size()));
            ASSERT_EQ(actual.pixels, reference.pixels) << "trial " << trial;
        }
    }
}

// The present's stretch in every form against its reference: pictures magnified and shrunk,
// of one texel and of odd sizes, padded pitches, rectangles reaching past every edge of the
// target. One stretcher serves all trials, so its per-size tables are rebuilt as sizes change.
TEST(Raster3DPaths, StretchFormsMatchTheReference) {
    for (RasterPath path : platform::kAllRasterPaths) {
        if (path == RasterPath::Reference || !platform::RasterPathAvailable(path)) continue;
        SCOPED_TRACE(platform::RasterPathName(path));
        Rng rng(77);
        platform::BilinearStretch stretch;
        for (int trial = 0; trial < 60; ++trial) {
            const int shape = trial % 4;
            const Texture texture(rng, shape == 0 ? 1 : rng.Int(1, 90), shape == 1 ? 1 : rng.Int(1, 70),
                                  true);
            PathTarget reference(rng, rng.Int(1, 140), rng.Int(1, 100));
            PathTarget actual = reference;
            const int width = shape == 2 ? texture.width : rng.Int(1, reference.width * 2);
            const int height = shape == 2 ? texture.height : rng.Int(1, reference.height * 2);
            const int left = rng.Int(-width, reference.width);
            const int top = rng.Int(-height, reference.height);
            platform::BilinearStretch().Draw(RasterPath::Reference, reference.View(), left, top, width,
                                             height, texture.View());
            ASSERT_TRUE(stretch.Draw(path, actual.View(), left, top, width, height, texture.View()));
            ASSERT_EQ(actual.pixels, reference.pixels) << "trial " << trial;
        }
    }
}

// The stretch is the filter of a fitted quad with half-texel coordinates: at 1:1 a copy, at
// 2:1 texels and their midpoints, and on any size within one step of the rasteriser's
// rounding of the same quad (whose fractions come from floating-point planes).
TEST(Raster3DPaths, StretchSamplesAsTheFittedQuad) {
    const std::uint32_t a = 0xFF102030u, b = 0xFF5060F0u;
    const std::uint32_t texels[2] = {a, b};
    const platform::TexelView pair{texels, 2, 1, 2, true};
    std::vector<std::uint32_t> row(6, 0x11111111u);
    platform::BilinearStretch().Draw(RasterPath::Reference, {row.data(), 6, 1, 6}, 1, 0, 4, 1, pair);
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0x11111111u, a, 0xFF304090u, b, b, 0x11111111u}));

    Rng rng(9);
    for (int trial = 0; trial < 12; ++trial) {
        Texture texture(rng, rng.Int(2, 60), rng.Int(2, 50), true);
        for (std::uint32_t& t : texture.texels)
            t |= 0xFF000000u;
        PathTarget quad(rng, rng.Int(10, 120), rng.Int(10, 100));
        PathTarget stretched = quad;
        const int width = trial == 0 ? texture.width : rng.Int(1, quad.width);
        const int height = trial == 0 ? texture.height : rng.Int(1, quad.height);
        const int left = rng.Int(0, quad.width - width), top = rng.Int(0, quad.height - height);
        const float x0 = static_cast<float>(left), y0 = static_cast<float>(top);
        const float x1 = x0 + static_cast<float>(width), y1 = y0 + static_cast<float>(height);
        const float du = 0.5f / static_cast<float>(texture.width),
                    dv = 0.5f / static_cast<float>(texture.height);
        const DeviceVertex strip[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, 0, du, dv},
                                       {x1, y0, 0, 1, 0xFFFFFFFFu, 0, 1 + du, dv},
                                       {x0, y1, 0, 1, 0xFFFFFFFFu, 0, du, 1 + dv},
                                       {x1, y1, 0, 1, 0xFFFFFFFFu, 0, 1 + du, 1 + dv}};
        const platform::TexelView view = texture.View();
        RasterState state;
        state.blend = BlendOp::Replace;
        state.linearFilter = true;
        state.texture = &view;
        platform::RasterizePrimitive(RasterPath::Reference, quad.View(), state, PrimitiveType::TriangleStrip,
                                     strip, 4);
        platform::BilinearStretch().Draw(RasterPath::Reference, stretched.View(), left, top, width, height,
                                         view);
        int worst = 0;
        for (std::size_t i = 0; i < quad.pixels.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((quad.pixels[i] >> shift) & 0xFF) -
                                                 static_cast<int>((stretched.pixels[i] >> shift) & 0xFF)));
        if (trial == 0) {
            EXPECT_EQ(worst, 0) << "a 1:1 stretch copies";
        } else {
            EXPECT_LE(worst, 2) << "trial " << trial;
        }
    }
}

// The reference's pixels for all the scenes above, fingerprinted. A change here means the
// device draws differently: update the value only for a change in output that is meant.
// A frame drawn again part by part: inside a write window every form writes exactly what the
// whole draw writes there (spans stepped on to the window's edge, not started afresh there),
// and outside it nothing. Windows cut through the primitives at any place, reach past the
// target, or miss it.
TEST(Raster3DPaths, AWriteWindowKeepsThePixelsOfTheWholeDrawInsideAndNothingOutside) {
    for (RasterPath path : platform::kAllRasterPaths) {
        if (!platform::RasterPathAvailable(path)) continue;
        SCOPED_TRACE(platform::RasterPathName(path));
        int failures = 0;
        std::uint64_t seed = 0;
        ForEachScene([&](const Scene& scene) {
            if (failures >= 5) return;
            Rng rng(++seed);
            const int w = scene.target.width, h = scene.target.height;
            const int left = rng.Int(-4, w - 1), top = rng.Int(-4, h - 1);
            const platform::PixelWindow window{left, top, rng.Int(left + 1, w + 4), rng.Int(top + 1, h + 4)};
            Scene windowed = scene;
            windowed.state.window = &window;
            const std::vector<std::uint32_t> whole = Render(scene, path);
            const std::vector<std::uint32_t> part = Render(windowed, path);
            ASSERT_EQ(part.size(), whole.size());
            const std::size_t frame = scene.target.pixels.size();
            const std::size_t pitch = static_cast<std::size_t>(scene.target.pitch);
            for (std::size_t i = 0; i < part.size(); ++i) {
                const int x = static_cast<int>(i % frame % pitch), y = static_cast<int>(i % frame / pitch);
                const bool inside =
                    x >= window.left && x < window.right && x < w && y >= window.top && y < window.bottom;
                const std::uint32_t expected = inside ? whole[i] : scene.target.pixels[i % frame];
                if (part[i] == expected) continue;
                char text[200];
                std::snprintf(
                    text, sizeof text,
                    "draw %zu, pixel (%d, %d) %s the window [%d, %d) x [%d, %d): %08X, expected %08X",
                    i / frame, x, y, inside ? "inside" : "outside", window.left, window.right, window.top,
                    window.bottom, part[i], expected);
                ADD_FAILURE() << scene.name << ": " << text;
                ++failures;
                break;
            }
        });
    }
}

TEST(Raster3DPaths, ReferenceOutputIsUnchanged) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    int scenes = 0;
    ForEachScene([&](const Scene& scene) {
        hash = Fnv1a(hash, Render(scene, RasterPath::Reference));
        ++scenes;
    });
    EXPECT_EQ(scenes, 3 * 5 * 3 * 10 * 4);
    EXPECT_EQ(hash, 0x796B3D2123DD3CC5ull) << std::hex << hash;
}

} // namespace

// The presenter draws again only the pixels that read a changed texel: the span it is given
// must hold exactly those pixels, worked out here one pixel at a time from the sampling of the
// reference (texels j and j + 1, the right one clamped to the edge).
TEST(Raster3DPaths, StretchedSpanHoldsExactlyThePixelsThatReadAChange) {
    Rng rng(31);
    for (int trial = 0; trial < 400; ++trial) {
        const int size = rng.Int(1, 80);
        const int length = trial % 3 == 0 ? size : rng.Int(1, 200);
        const int origin = rng.Int(-20, 20);
        const int first = rng.Int(0, size - 1);
        const int end = rng.Int(first + 1, size);
        int lo = length, hi = 0;
        for (int i = 0; i < length; ++i) {
            const int j = static_cast<int>(static_cast<std::int64_t>(i) * size * 256 / length >> 8);
            const int right = std::min(j + 1, size - 1);
            if ((j >= first && j < end) || (right >= first && right < end)) {
                lo = std::min(lo, i);
                hi = i + 1;
            }
        }
        const platform::StretchSpan span = platform::StretchedSpan(first, end, size, origin, length);
        SCOPED_TRACE(testing::Message()
                     << "size " << size << ", length " << length << ", changed " << first << ".." << end);
        if (hi == 0) {
            EXPECT_EQ(span.first, span.end) << "shrunk, no pixel reads the changed texels";
        } else {
            EXPECT_EQ(span.first, origin + lo);
            EXPECT_EQ(span.end, origin + hi);
        }
    }
    const platform::StretchSpan none = platform::StretchedSpan(4, 4, 10, 3, 20);
    EXPECT_EQ(none.first, none.end) << "nothing changed, nothing drawn";
}
