#pragma once

// im::NaturalCubicSpline: a smooth curve through integer control points, open or closed, for
// paths that objects, effects, hints and ropes follow at constant speed. One natural cubic
// spline is solved for x and one for y; the curve is sampled `granularity` times per segment
// and position, tangent and length queries work by arc length over those samples.
//
// File format: element "NaturalCubicSpline" with "isClosed" and "granularity", and one
// "Point" child (integer "x", "y") per control point in curve order.

#include "base/geometry.h"

#include <string>
#include <utility>
#include <vector>

class XmlDocument;
class XmlNode;

namespace quendal::ser {
struct Access;
}

namespace Kit {
class Graphics;
}

namespace im {

class NaturalCubicSpline {
public:
    // One segment of one coordinate: a + b t + c t² + d t³ for t in 0..1.
    struct Cubic {
        float a = 0;
        float b = 0;
        float c = 0;
        float d = 0;
        [[nodiscard]] float eval(float t) const { return ((d * t + c) * t + b) * t + a; }
        // b + 2 c t + 3 d t².
        [[nodiscard]] float derivative(float t) const { return b + (2 * c + 3 * d * t) * t; }
    };
    using PointD = std::pair<double, double>;

    // Granularities read from files are brought into 0..kMaxGranularity: the sample list grows
    // with it, and 0 (no samples beyond the first) is a value files use.
    static constexpr int kMaxGranularity = 1024;

    NaturalCubicSpline() = default;
    // The empty spline, then loadFromFile.
    explicit NaturalCubicSpline(const std::string& path);
    NaturalCubicSpline(const NaturalCubicSpline&) = default;
    NaturalCubicSpline& operator=(const NaturalCubicSpline&) = default;

    // Natural (zero second derivative at both ends) and periodic splines of a coordinate list
    // of at least 3 values; n values give n − 1 and n segments.
    [[nodiscard]] virtual std::vector<Cubic> solveOpen(const std::vector<float>& values) const;
    [[nodiscard]] virtual std::vector<Cubic> solveClosed(const std::vector<float>& values) const;
    // t of the projection of (px, py) on the line (x1, y1) + t (x2 − x1, y2 − y1), unclamped;
    // 0 when the two points coincide.
    [[nodiscard]] virtual float projectOnLine(double x1, double y1, double x2, double y2, int px,
                                              int py) const;
    [[nodiscard]] virtual float distanceToLine(double x1, double y1, double x2, double y2, int px,
                                               int py) const;
    virtual ~NaturalCubicSpline() = default;

    [[nodiscard]] virtual const std::vector<Kit::Point>& getPoints() const { return mPoints; }
    virtual void addPoint(int x, int y, bool rebuildNow, bool append);
    virtual void addPoints(const std::vector<Kit::Point>& points, bool rebuildNow);
    // Before position index (index = count appends); nothing for another index.
    virtual void insertPoint(int x, int y, int index, bool rebuildNow);
    virtual void removePoint(int index, bool rebuildNow);
    virtual void clear();
    [[nodiscard]] virtual Kit::Point getPoint(int index) const;
    virtual void setPoint(int index, int x, int y);
    // The curve point at arc length s, truncated; the first point before the curve, the last
    // after it (and the last point when there are no samples; (0, 0) without points).
    [[nodiscard]] virtual Kit::Point pointAt(float s) const;
    [[nodiscard]] virtual PointD pointAtF(float s) const;
    // The control point nearest to (x, y) among those closer than 20; −1 for none.
    [[nodiscard]] virtual int findPoint(int x, int y) const;
    // The arc length of the curve position nearest to (x, y); 0 when none is closer than 20.
    [[nodiscard]] virtual float lengthAt(int x, int y) const;
    virtual void translate(int dx, int dy, bool rebuildNow);
    virtual void scale(int cx, int cy, float sx, float sy, bool rebuildNow);
    [[nodiscard]] virtual Kit::Rect getBounds() const;
    virtual void rebuild();
    // The unit direction at arc length s; (0, 0) past the curve or where the curve stands still.
    // A negative s gives the direction at the start.
    [[nodiscard]] virtual PointD tangentAt(float s) const;
    [[nodiscard]] virtual float lengthOfSegments(int count) const;
    // Degrees between the vectors to the two neighbours; −1 for the ends, fewer than 3 points,
    // or a neighbour on the point itself.
    [[nodiscard]] virtual float angleAtPoint(int index) const;
    // Inserts the segment's middle (t = 0.5, truncated) after point index; nothing when index
    // is not a segment.
    virtual void splitSegment(int index);
    // The nearest sample closer than 20, divided by the granularity (the curve's last sample
    // gives the segment count); −1 for none.
    [[nodiscard]] virtual int findSegment(int x, int y) const;
    [[nodiscard]] virtual int getPointCount() const { return static_cast<int>(mPoints.size()); }
    [[nodiscard]] virtual int getSegmentCount() const { return static_cast<int>(mXCubics.size()); }
    [[nodiscard]] virtual float getLength() const { return mLength; }
    virtual void setClosed(bool closed);
    [[nodiscard]] virtual bool isClosed() const { return mClosed; }
    [[nodiscard]] virtual int getGranularity() const { return mGranularity; }
    virtual void setGranularity(int granularity);
    virtual void drawDebug(Kit::Graphics* g) const;
    virtual void drawPoint(Kit::Graphics* g, int index, int size) const;
    virtual void drawSegment(Kit::Graphics* g, int index) const;
    virtual void load(const XmlNode& node);
    // "isClosed" is written as "true" or "false"; reading takes those and numbers (non-zero is
    // closed), so a saved spline reads back as it was saved.
    virtual void save(XmlNode& node) const;
    virtual void saveAsChild(XmlNode& parent) const;
    virtual void saveAsChild(XmlDocument& document) const;
    // False when the file could not be written.
    virtual bool saveToFile(const std::string& path) const;
    // A file without the element, or one that does not load, leaves an empty spline.
    virtual void loadFromFile(const std::string& path);

    [[nodiscard]] const std::vector<PointD>& getSamples() const { return mSamples; }
    [[nodiscard]] const std::vector<float>& getSegmentLengths() const { return mSegmentLengths; }
    [[nodiscard]] const std::vector<Cubic>& getXCubics() const { return mXCubics; }
    [[nodiscard]] const std::vector<Cubic>& getYCubics() const { return mYCubics; }

private:
    // The save and load declarations read and refill the private lists.
    friend struct quendal::ser::Access;

    // The segment and its t at arc length s; false past the curve.
    bool locate(float s, int& segment, float& t) const;
    [[nodiscard]] PointD evalAt(int segment, float t) const;

    std::vector<Cubic> mYCubics;
    std::vector<Cubic> mXCubics;
    std::vector<float> mXs;
    std::vector<float> mYs;
    std::vector<Kit::Point> mPoints;
    std::vector<PointD> mSamples;
    std::vector<float> mSegmentLengths;
    float mLength = 0;
    int mGranularity = 24;
    bool mClosed = false;
};

} // namespace im
