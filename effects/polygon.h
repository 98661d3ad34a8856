#pragma once

// im::Polygon: an outline kept as an ordered list of vertices (the physics puzzle keeps its
// object outlines in it). The area and centroid sum over consecutive pairs of the list as
// stored, with no pair from the last vertex back to the first: an outline is closed by
// repeating its first vertex at the end.

#include "base/geometry.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace im {

template <class T> class Polygon {
public:
    Polygon() = default;
    Polygon(const Polygon&) = default;
    Polygon& operator=(const Polygon&) = default;
    virtual ~Polygon() = default;

    void addPoint(T x, T y) { mPoints.emplace_back(x, y); }
    [[nodiscard]] std::size_t size() const { return mPoints.size(); }
    [[nodiscard]] const Kit::TPoint<T>& point(std::size_t index) const { return mPoints[index]; }

    void translate(T dx, T dy) {
        for (Kit::TPoint<T>& p : mPoints) {
            p.mX += dx;
            p.mY += dy;
        }
    }

    // Every vertex becomes (trunc((x − cx) × sx + cx), trunc((y − cy) × sy + cy)).
    void scaleAround(float sx, float sy, T cx, T cy) {
        for (Kit::TPoint<T>& p : mPoints) {
            p.mX = static_cast<T>(static_cast<float>(p.mX - cx) * sx + static_cast<float>(cx));
            p.mY = static_cast<T>(static_cast<float>(p.mY - cy) * sy + static_cast<float>(cy));
        }
    }

    // trunc(0.5 × Σ (xi yi+1 − xi+1 yi)). Counter-clockwise on screen (y downward) is negative.
    [[nodiscard]] int signedArea() const { return static_cast<int>(0.5 * static_cast<double>(crossSum())); }

    // (Σ cross_i (xi + xi+1), Σ cross_i (yi + yi+1)) / (6 A), each truncated, with A the signed
    // area. An outline of area 0 (a line, a point, too few vertices) has no centroid by that
    // formula: it answers its first vertex, and (0, 0) without vertices.
    [[nodiscard]] Kit::TPoint<T> centroid() const {
        if (mPoints.empty()) return Kit::TPoint<T>();
        const int area = signedArea();
        if (area == 0) return mPoints.front();
        Wide sx = 0, sy = 0;
        for (std::size_t i = 0; i + 1 < mPoints.size(); ++i) {
            const Kit::TPoint<T>& a = mPoints[i];
            const Kit::TPoint<T>& b = mPoints[i + 1];
            const Wide cross = cross2(a, b);
            sx += cross * (Wide(a.mX) + Wide(b.mX));
            sy += cross * (Wide(a.mY) + Wide(b.mY));
        }
        const double divisor = 6.0 * area;
        return Kit::TPoint<T>(static_cast<T>(static_cast<double>(sx) / divisor),
                              static_cast<T>(static_cast<double>(sy) / divisor));
    }

    std::vector<Kit::TPoint<T>> mPoints;

private:
    // Integer outlines sum in 64 bits, so products of screen coordinates cannot overflow.
    using Wide = std::conditional_t<std::is_integral_v<T>, long long, double>;

    static Wide cross2(const Kit::TPoint<T>& a, const Kit::TPoint<T>& b) {
        return Wide(a.mX) * Wide(b.mY) - Wide(b.mX) * Wide(a.mY);
    }
    [[nodiscard]] Wide crossSum() const {
        Wide sum = 0;
        for (std::size_t i = 0; i + 1 < mPoints.size(); ++i)
            sum += cross2(mPoints[i], mPoints[i + 1]);
        return sum;
    }
};

// Deletes every polygon of the list and empties it.
template <class T> void destroyPolygonVector(std::vector<Polygon<T>*>& polygons) {
    for (Polygon<T>* polygon : polygons)
        delete polygon;
    polygons.clear();
}

} // namespace im
