/*
 * Fits a smooth curve through whole-pixel control points and answers questions about it by arc
 * length or by pixel. The points are held three times, as mPoints and as the float lists mXs and
 * mYs that the solvers read, and every edit must keep the three in step. From them rebuild derives
 * one cubic per segment and axis, then samples and segment lengths. Arc-length queries go through
 * locate to a segment and its parameter, while pixel queries search the samples or the points. An
 * edit made with rebuildNow false leaves the derived data behind until the next rebuild.
 */
#include "effects/natural_cubic_spline.h"

#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

namespace im {

namespace {

// In pixels; the shared reach of findPoint, findSegment and lengthAt.
constexpr double kNearDistance = 20.0;
constexpr Kit::DataRange kGranularityRange{0, NaturalCubicSpline::kMaxGranularity,
                                           Kit::DataRange::Outside::Clamp};
// Control points are whole pixels within the data range.
constexpr Kit::DataRange kPointRange{-Kit::kMaxDataReal, Kit::kMaxDataReal, Kit::DataRange::Outside::Clamp};
constexpr float kDegreesPerRadian = 57.29578f;

double distance(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// Truncation toward zero that saturates at the int range: curves through points near the
// ends of the range overshoot it, and those points come from files.
int toInt(double value) {
    // Tested first because NaN compares false with both bounds and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

// The index of the nearest of `count` positions strictly closer than the near distance (ties
// keep the earlier one); −1 for none.
template <class Position> int nearestWithin(std::size_t count, int x, int y, Position position) {
    int best = -1;
    // The starting value doubles as the limit, so a position exactly 20 away is not found.
    double bestDistance = kNearDistance;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [px, py] = position(i);
        const double d = distance(x, y, px, py);
        if (d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// The segment i from values i to i + 1 with derivatives d0, d1.
NaturalCubicSpline::Cubic segment(float x0, float x1, float d0, float d1) {
    // As coefficients of 1, t, t² and t³ these give x0 with slope d0 at t = 0 and x1 with slope d1
    // at t = 1. Neighbouring segments share the derivative at their common point, so they join
    // without a kink.
    return NaturalCubicSpline::Cubic{x0, d0, 3 * (x1 - x0) - 2 * d0 - d1, 2 * (x0 - x1) + d0 + d1};
}

} // namespace

NaturalCubicSpline::NaturalCubicSpline(const std::string& path) {
    loadFromFile(path);
}

// Späth's tridiagonal method for the derivatives D with zero second derivative at both ends.
std::vector<NaturalCubicSpline::Cubic> NaturalCubicSpline::solveOpen(const std::vector<float>& x) const {
    // Two points or fewer yield no cubics, which the rest of the class takes to mean that there is
    // no curve.
    if (x.size() < 3) return {};
    const std::size_t n = x.size() - 1;
    std::vector<float> gamma(n + 1), delta(n + 1), D(n + 1);
    gamma[0] = 0.5f;
    // Forward elimination: afterwards each row reads D[i] = delta[i] − gamma[i] × D[i + 1]. Inner
    // rows have 4 on the diagonal, the two end rows 2, which is what makes the second derivative
    // vanish there.
    for (std::size_t i = 1; i < n; ++i)
        gamma[i] = 1.0f / (4.0f - gamma[i - 1]);
    gamma[n] = 1.0f / (2.0f - gamma[n - 1]);
    delta[0] = 3 * (x[1] - x[0]) * gamma[0];
    for (std::size_t i = 1; i < n; ++i)
        delta[i] = (3 * (x[i + 1] - x[i - 1]) - delta[i - 1]) * gamma[i];
    delta[n] = (3 * (x[n] - x[n - 1]) - delta[n - 1]) * gamma[n];
    D[n] = delta[n];
    // Back substitution from n − 1 down to 0; the test decrements the unsigned index before use,
    // so it never wraps. For the values 0, 10, 20 the deltas are 15, 12.86 and 10, and every D
    // comes out as 10, a straight line.
    for (std::size_t i = n; i-- > 0;)
        D[i] = delta[i] - gamma[i] * D[i + 1];
    std::vector<Cubic> cubics;
    cubics.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        cubics.push_back(segment(x[i], x[i + 1], D[i], D[i + 1]));
    return cubics;
}

// The cyclic system (4 on the diagonal, 1 beside it and in the corners) by the same
// decomposition, carrying the corner terms in H, F and G.
std::vector<NaturalCubicSpline::Cubic> NaturalCubicSpline::solveClosed(const std::vector<float>& x) const {
    if (x.size() < 3) return {};
    const std::size_t n = x.size() - 1;
    std::vector<float> p(n + 1), q(n + 1), y(n + 1), D(n + 1);
    float z = 0.25f;
    p[1] = q[1] = z;
    // Row 0 has the last point as its left neighbour, hence x[n] where an inner row has x[k − 1].
    y[0] = z * 3 * (x[1] - x[n]);
    float H = 4, F = 3 * (x[0] - x[n - 1]), G = 1;
    // Each pass solves row k for D[k] in terms of D[k + 1] and D[n], and removes D[k − 1] from the
    // last row. H is that row's factor for D[n], F its right side and G its factor for the unknown
    // to be removed next, so H and F must be updated before G changes.
    for (std::size_t k = 1; k < n; ++k) {
        p[k + 1] = z = 1.0f / (4.0f - p[k]);
        q[k + 1] = -z * q[k];
        y[k] = z * (3 * (x[k + 1] - x[k - 1]) - y[k - 1]);
        H -= G * q[k];
        F -= G * y[k - 1];
        G = -p[k] * G;
    }
    // The last row now holds D[n − 1] twice, once from the elimination (G) and once as its direct
    // neighbour (1), hence G + 1.
    H -= (G + 1) * (p[n] + q[n]);
    y[n] = F - (G + 1) * y[n - 1];
    D[n] = y[n] / H;
    D[n - 1] = y[n - 1] - (p[n] + q[n]) * D[n];
    // D[n] and D[n − 1] are known, so this starts at n − 2. For the values 0, 10, 20 the result is
    // D = −10, 20, −10, and row 0 checks: 4 × −10 + 20 − 10 = 3 × (10 − 20).
    for (std::size_t k = n - 1; k-- > 0;)
        D[k] = y[k] - p[k + 1] * D[k + 1] - q[k + 1] * D[n];
    std::vector<Cubic> cubics;
    cubics.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        cubics.push_back(segment(x[i], x[i + 1], D[i], D[i + 1]));
    // The extra segment from the last point back to the first; a closed curve has as many segments
    // as points, an open one has one fewer.
    cubics.push_back(segment(x[n], x[0], D[n], D[0]));
    return cubics;
}

// The position of the foot of the perpendicular, as a fraction of the way from the first point to
// the second. It is not held to 0..1: for the line (0, 0)–(10, 0) the point (15, 3) gives 1.5.
// Coinciding end points give 0, which avoids dividing by zero.
float NaturalCubicSpline::projectOnLine(double x1, double y1, double x2, double y2, int px, int py) const {
    const double dx = x2 - x1, dy = y2 - y1;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0) return 0;
    return static_cast<float>(((px - x1) * dx + (py - y1) * dy) / lengthSquared);
}

// Measured to the endless line, not to the stretch between the two points: (15, 3) is 3 away from
// the line (0, 0)–(10, 0).
float NaturalCubicSpline::distanceToLine(double x1, double y1, double x2, double y2, int px, int py) const {
    const double t = projectOnLine(x1, y1, x2, y2, px, py);
    return static_cast<float>(distance(px, py, x1 + t * (x2 - x1), y1 + t * (y2 - y1)));
}

// --- control points ------------------------------------------------------------------------------------

void NaturalCubicSpline::addPoint(int x, int y, bool rebuildNow, bool append) {
    // Without append the point goes to the front, which shifts the index of each existing point by
    // one.
    const std::ptrdiff_t at = append ? static_cast<std::ptrdiff_t>(mPoints.size()) : 0;
    mPoints.insert(mPoints.begin() + at, Kit::Point(x, y));
    mXs.insert(mXs.begin() + at, static_cast<float>(x));
    mYs.insert(mYs.begin() + at, static_cast<float>(y));
    if (rebuildNow) rebuild();
}

void NaturalCubicSpline::addPoints(const std::vector<Kit::Point>& points, bool rebuildNow) {
    // The points are added without rebuilding, so the curve is solved once for the whole batch.
    for (const Kit::Point& p : points)
        addPoint(p.mX, p.mY, false, true);
    if (rebuildNow) rebuild();
}

void NaturalCubicSpline::insertPoint(int x, int y, int index, bool rebuildNow) {
    // An index equal to the count appends. Any other index outside the list changes nothing and
    // skips the rebuild too.
    if (index < 0 || index > getPointCount()) return;
    mPoints.insert(mPoints.begin() + index, Kit::Point(x, y));
    mXs.insert(mXs.begin() + index, static_cast<float>(x));
    mYs.insert(mYs.begin() + index, static_cast<float>(y));
    if (rebuildNow) rebuild();
}

void NaturalCubicSpline::removePoint(int index, bool rebuildNow) {
    if (index < 0 || index >= getPointCount()) return;
    std::vector<Kit::Point> others = mPoints;
    others.erase(others.begin() + index);
    // This also empties the derived curve, so with rebuildNow false the spline has points but no
    // samples and a length of 0 until someone rebuilds.
    clear();
    for (const Kit::Point& p : others)
        addPoint(p.mX, p.mY, false, true);
    if (rebuildNow) rebuild();
}

// The closed flag and the granularity survive. The rebuild finds no points and so drops the
// cubics, samples and segment lengths.
void NaturalCubicSpline::clear() {
    mPoints.clear();
    mXs.clear();
    mYs.clear();
    mLength = 0;
    rebuild();
}

Kit::Point NaturalCubicSpline::getPoint(int index) const {
    if (index < 0 || index >= getPointCount()) return Kit::Point(0, 0);
    return mPoints[static_cast<std::size_t>(index)];
}

void NaturalCubicSpline::setPoint(int index, int x, int y) {
    if (index < 0 || index >= getPointCount()) return;
    const auto i = static_cast<std::size_t>(index);
    mPoints[i] = Kit::Point(x, y);
    mXs[i] = static_cast<float>(x);
    mYs[i] = static_cast<float>(y);
    rebuild();
}

void NaturalCubicSpline::translate(int dx, int dy, bool rebuildNow) {
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        // The sum is formed in double, where two ints cannot overflow, and toInt then holds it at
        // the int range. The float lists are filled from the held value so that all three agree.
        mPoints[i] = Kit::Point(toInt(static_cast<double>(mPoints[i].mX) + dx),
                                toInt(static_cast<double>(mPoints[i].mY) + dy));
        mXs[i] = static_cast<float>(mPoints[i].mX);
        mYs[i] = static_cast<float>(mPoints[i].mY);
    }
    if (rebuildNow) rebuild();
}

void NaturalCubicSpline::scale(int cx, int cy, float sx, float sy, bool rebuildNow) {
    for (std::size_t i = 0; i < mPoints.size(); ++i) {
        // The distance from (cx, cy) is scaled and the result cut to a whole pixel, so scaling
        // back need not restore a point: 15 about 10 by 0.5 gives 12, and 12 by 2 gives 14.
        const int x =
            toInt((static_cast<float>(mPoints[i].mX) - static_cast<float>(cx)) * sx + static_cast<float>(cx));
        const int y =
            toInt((static_cast<float>(mPoints[i].mY) - static_cast<float>(cy)) * sy + static_cast<float>(cy));
        mPoints[i] = Kit::Point(x, y);
        mXs[i] = static_cast<float>(x);
        mYs[i] = static_cast<float>(y);
    }
    if (rebuildNow) rebuild();
}

// Covers the control points only; the curve between them may reach outside. The bounds include
// both edge pixels, so points at x 10 and 20 give a width of 11, and a single point gives 1 × 1.
Kit::Rect NaturalCubicSpline::getBounds() const {
    if (mPoints.empty()) return Kit::Rect();
    int left = mPoints[0].mX, right = left, top = mPoints[0].mY, bottom = top;
    for (const Kit::Point& p : mPoints) {
        left = std::min(left, p.mX);
        right = std::max(right, p.mX);
        top = std::min(top, p.mY);
        bottom = std::max(bottom, p.mY);
    }
    return Kit::Rect(left, top, toInt(static_cast<double>(right) - left + 1),
                     toInt(static_cast<double>(bottom) - top + 1));
}

void NaturalCubicSpline::setClosed(bool closed) {
    mClosed = closed;
    rebuild();
}

void NaturalCubicSpline::setGranularity(int granularity) {
    mGranularity = granularity;
    rebuild();
}

// --- the curve -------------------------------------------------------------------------------------------

void NaturalCubicSpline::rebuild() {
    // The solvers run only from three points on; below that the old cubics have to go, or the
    // curve of removed points would remain.
    if (mPoints.size() < 3) {
        mXCubics.clear();
        mYCubics.clear();
    } else {
        mXCubics = mClosed ? solveClosed(mXs) : solveOpen(mXs);
        mYCubics = mClosed ? solveClosed(mYs) : solveOpen(mYs);
    }
    mSamples.clear();
    mSegmentLengths.clear();
    mLength = 0;
    if (mXCubics.empty()) return;
    // One starting sample, then mGranularity per segment, with joints stored once. Segment i
    // therefore begins at sample i × mGranularity, which lengthAt, findSegment and drawSegment
    // rely on. Three open points at granularity 10 give 2 segments and 21 samples.
    mSamples.emplace_back(mXCubics[0].a, mYCubics[0].a);
    for (std::size_t i = 0; i < mXCubics.size(); ++i) {
        float segmentLength = 0;
        for (int h = 1; h <= mGranularity; ++h) {
            const float t = static_cast<float>(h) / static_cast<float>(mGranularity);
            // A copy, not a reference: the emplace_back that follows may move the vector's
            // storage.
            const PointD previous = mSamples.back();
            mSamples.emplace_back(mXCubics[i].eval(t), mYCubics[i].eval(t));
            const auto step = static_cast<float>(
                distance(previous.first, previous.second, mSamples.back().first, mSamples.back().second));
            // Lengths are sums of straight chords between samples, so a higher granularity brings
            // them closer to the true arc length.
            segmentLength += step;
            mLength += step;
        }
        mSegmentLengths.push_back(segmentLength);
    }
}

bool NaturalCubicSpline::locate(float s, int& segment, float& t) const {
    float rest = s;
    for (std::size_t i = 0; i < mSegmentLengths.size(); ++i) {
        // Strictly less, so an s exactly on a joint belongs to the next segment with t = 0, and an
        // s equal to the whole length is normally not found. With lengths 30 and 50, s = 40 leaves
        // a rest of 10 in segment 1, giving t = 0.2.
        if (rest - mSegmentLengths[i] < 0) {
            segment = static_cast<int>(i);
            // rest < length here, so a zero length only arrives with a negative rest.
            t = mSegmentLengths[i] > 0 ? rest / mSegmentLengths[i] : 0;
            return true;
        }
        rest -= mSegmentLengths[i];
    }
    return false;
}

// Does no range check; callers pass a segment that locate found or that they have tested
// themselves.
NaturalCubicSpline::PointD NaturalCubicSpline::evalAt(int segment, float t) const {
    const auto i = static_cast<std::size_t>(segment);
    return PointD(mXCubics[i].eval(t), mYCubics[i].eval(t));
}

NaturalCubicSpline::PointD NaturalCubicSpline::pointAtF(float s) const {
    if (mPoints.empty()) return PointD(0, 0);
    const Kit::Point last = mPoints.back();
    // Checked before the negative case: with fewer than three points there is no curve, and any s,
    // even one below 0, gives the last control point.
    if (mSamples.empty() || s > mLength || std::isnan(s)) return PointD(last.mX, last.mY);
    if (s < 0) return PointD(mPoints.front().mX, mPoints.front().mY);
    int segment = 0;
    float t = 0;
    if (!locate(s, segment, t)) return PointD(last.mX, last.mY);
    return evalAt(segment, t);
}

Kit::Point NaturalCubicSpline::pointAt(float s) const {
    const PointD p = pointAtF(s);
    return Kit::Point(toInt(p.first), toInt(p.second));
}

NaturalCubicSpline::PointD NaturalCubicSpline::tangentAt(float s) const {
    int segment = 0;
    float t = 0;
    // At or past the end there is no direction and the result is (0, 0), unlike pointAtF, which
    // falls back to the last point.
    if (!locate(s, segment, t)) return PointD(0, 0);
    t = std::max(t, 0.0f); // before the curve: the direction at its start
    const auto i = static_cast<std::size_t>(segment);
    const double dx = mXCubics[i].derivative(t), dy = mYCubics[i].derivative(t);
    const double length = std::hypot(dx, dy);
    // Written as a negation so that a NaN length is caught along with zero, before the division.
    if (!(length > 0)) return PointD(0, 0);
    return PointD(dx / length, dy / length);
}

// A count beyond the last segment gives the sum of all of them, and one of 0 or less gives 0.
float NaturalCubicSpline::lengthOfSegments(int count) const {
    float sum = 0;
    for (int i = 0; i < count && i < static_cast<int>(mSegmentLengths.size()); ++i)
        sum += mSegmentLengths[static_cast<std::size_t>(i)];
    return sum;
}

int NaturalCubicSpline::findPoint(int x, int y) const {
    return nearestWithin(mPoints.size(), x, y, [this](std::size_t i) {
        return std::pair<double, double>(mPoints[i].mX, mPoints[i].mY);
    });
}

float NaturalCubicSpline::lengthAt(int x, int y) const {
    if (mGranularity <= 0 || mSamples.size() < 2) return 0;
    std::size_t nearest = 0;
    double nearestDistance = 0;
    // Starts at 1 so that the nearest sample has one before it to form a chord with; that also
    // leaves 0 free to mean that none has been chosen yet.
    for (std::size_t e = 1; e < mSamples.size(); ++e) {
        const double d = distance(x, y, mSamples[e].first, mSamples[e].second);
        if (nearest == 0 || d < nearestDistance) {
            nearest = e;
            nearestDistance = d;
        }
    }
    // Too far away reads the same as the start of the curve: both return 0.
    if (nearestDistance >= kNearDistance) return 0;
    const std::size_t g = static_cast<std::size_t>(mGranularity);
    // With granularity 10 and nearest sample 23 this is segment 2. The result is then the lengths
    // of segments 0 and 1, the chords 20–21 and 21–22, and the part of chord 22–23 up to the
    // pixel's projection.
    const std::size_t segment = (nearest - 1) / g;
    float result = lengthOfSegments(static_cast<int>(segment));
    for (std::size_t k = segment * g; k + 1 < nearest; ++k)
        result += static_cast<float>(
            distance(mSamples[k].first, mSamples[k].second, mSamples[k + 1].first, mSamples[k + 1].second));
    const PointD& a = mSamples[nearest - 1];
    const PointD& b = mSamples[nearest];
    result += projectOnLine(a.first, a.second, b.first, b.second, x, y) *
              static_cast<float>(distance(a.first, a.second, b.first, b.second));
    return result;
}

int NaturalCubicSpline::findSegment(int x, int y) const {
    // Guards the division below. A nearest sample of 25 at granularity 10 means segment 2.
    if (mGranularity <= 0) return -1;
    const int best = nearestWithin(mSamples.size(), x, y, [this](std::size_t i) { return mSamples[i]; });
    return best < 0 ? -1 : best / mGranularity;
}

float NaturalCubicSpline::angleAtPoint(int index) const {
    // The angle needs a neighbour on both sides, so the first and last points have none; −1 cannot
    // be mistaken for an angle, as real results lie in 0..180.
    if (mPoints.size() < 3 || index <= 0 || index >= getPointCount() - 1) return -1;
    const auto i = static_cast<std::size_t>(index);
    const double x = mPoints[i].mX, y = mPoints[i].mY;
    const double ax = mPoints[i - 1].mX - x, ay = mPoints[i - 1].mY - y;
    const double bx = mPoints[i + 1].mX - x, by = mPoints[i + 1].mY - y;
    const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
    if (!(lengths > 0)) return -1;
    // Rounding can push the quotient just outside −1..1, where acos would return NaN. Neighbours
    // in opposite directions give 180 degrees, a right-angled corner 90.
    const double cosine = std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine)) * kDegreesPerRadian;
}

void NaturalCubicSpline::splitSegment(int index) {
    if (index < 0 || index >= getSegmentCount()) return;
    // Halfway in the parameter, which need not be half the arc length. Cutting to whole pixels can
    // shift the curve slightly. The point must be evaluated before the insertion, while the cubics
    // still match the segment.
    const PointD middle = evalAt(index, 0.5f);
    // For the closing segment of a closed curve index + 1 equals the point count, so the new point
    // is appended, between the last point and the first.
    insertPoint(toInt(middle.first), toInt(middle.second), index + 1, false);
    rebuild();
}

// --- drawing -----------------------------------------------------------------------------------------------

void NaturalCubicSpline::drawDebug(Kit::Graphics* g) const {
    g->SetColor(Kit::Color(170, 255, 170));
    for (int i = 0; i < getPointCount(); ++i)
        drawPoint(g, i, 4);
    g->SetColor(Kit::Color(170, 170, 255));
    // Without enough samples, as with two points, the control points are joined by straight lines
    // instead.
    if (mSamples.size() >= 3) {
        for (int i = 0; i < getSegmentCount(); ++i)
            drawSegment(g, i);
        return;
    }
    for (std::size_t i = 1; i < mPoints.size(); ++i)
        g->DrawLineAA(mPoints[i - 1].mX, mPoints[i - 1].mY, mPoints[i].mX, mPoints[i].mY);
}

void NaturalCubicSpline::drawPoint(Kit::Graphics* g, int index, int size) const {
    if (index < 0 || index >= getPointCount()) return;
    const Kit::Point p = mPoints[static_cast<std::size_t>(index)];
    // Centres the square on the point: size 4 at (100, 50) starts at (98, 48). Subtracting in
    // double keeps points at the end of the int range from overflowing.
    g->FillRect(toInt(static_cast<double>(p.mX) - size / 2), toInt(static_cast<double>(p.mY) - size / 2),
                size, size);
}

void NaturalCubicSpline::drawSegment(Kit::Graphics* g, int index) const {
    if (index < 0 || index >= getSegmentCount() || mGranularity <= 0) return;
    // Segment 2 at granularity 10 draws the ten chords between samples 20 and 30; the second loop
    // condition stops at the last sample.
    const std::size_t first = static_cast<std::size_t>(index) * static_cast<std::size_t>(mGranularity);
    for (std::size_t k = first; k < first + static_cast<std::size_t>(mGranularity) && k + 1 < mSamples.size();
         ++k)
        g->DrawLineAA(toInt(mSamples[k].first), toInt(mSamples[k].second), toInt(mSamples[k + 1].first),
                      toInt(mSamples[k + 1].second));
}

// --- files
// ---------------------------------------------------------------------------------------------------

namespace {

// "isClosed" as save writes it ("true", "false") or as a number (non-zero closed), the form the
// older files hold; anything else reads open, with the number reader's line.
bool readClosed(const XmlNode& node) {
    const std::string_view text = node.getString("isClosed");
    if (compareNoCase(text, "true") == 0) return true;
    if (compareNoCase(text, "false") == 0) return false;
    return node.getInt("isClosed") != 0;
}

} // namespace

void NaturalCubicSpline::load(const XmlNode& node) {
    // Removes the old points but not the closed flag or the granularity, so an attribute that is
    // absent keeps the value the object had.
    clear();
    // A granularity outside 0..kMaxGranularity is held at the nearest bound, one that is no
    // number keeps the default; a point with a coordinate that is no number is left out like
    // one without it. Each leaves one log line.
    mGranularity = node.getIntWithin("granularity", kGranularityRange, mGranularity);
    if (node.hasAttribute("isClosed")) mClosed = readClosed(node);
    for (XmlNode point = node.child("Point"); point.isValid(); point.next()) {
        const std::optional<double> x = point.findDouble("x", kPointRange);
        // y is looked up only once x was found, so a point lacking both leaves one log line
        // instead of two.
        const std::optional<double> y = x ? point.findDouble("y", kPointRange) : std::nullopt;
        if (x && y) addPoint(static_cast<int>(*x), static_cast<int>(*y), false, true);
    }
    // Once at the end, when the points, granularity and closed flag are all in place.
    rebuild();
}

// Writes the control points and settings only; samples and lengths are derived again by the
// rebuild in load.
void NaturalCubicSpline::save(XmlNode& node) const {
    node.setString("isClosed", mClosed ? "true" : "false");
    node.setInt("granularity", mGranularity);
    for (const Kit::Point& p : mPoints) {
        XmlNode point = node.addChild("Point");
        point.setInt("x", p.mX);
        point.setInt("y", p.mY);
    }
}

// The element name must match the one loadFromFile looks for.
void NaturalCubicSpline::saveAsChild(XmlNode& parent) const {
    XmlNode node = parent.addChild("NaturalCubicSpline");
    save(node);
}

void NaturalCubicSpline::saveAsChild(XmlDocument& document) const {
    XmlNode node = document.addChild("NaturalCubicSpline");
    save(node);
}

bool NaturalCubicSpline::saveToFile(const std::string& path) const {
    XmlDocument document;
    saveAsChild(document);
    return document.save(path);
}

void NaturalCubicSpline::loadFromFile(const std::string& path) {
    const XmlDocument document(path);
    const XmlNode node = document.child("NaturalCubicSpline");
    // A file that does not load or lacks the element leaves an empty spline rather than the
    // previous points.
    if (!document.isLoaded() || !node.isValid()) {
        clear();
        return;
    }
    load(node);
}

} // namespace im
