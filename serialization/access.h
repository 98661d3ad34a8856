#pragma once

// quendal::ser::Access: the one friend the saveable classes grant to the declarations, so
// that effects/ and scene/ include nothing of the serialization library. A class names it
// with a forward declaration and `friend struct quendal::ser::Access;`.

#include "effects/natural_cubic_spline.h"

#include <vector>

namespace quendal::ser {

struct Access {
    // The spline's control points, switches and the coordinate lists its curve is solved from.
    static std::vector<Kit::Point>& points(im::NaturalCubicSpline& s) { return s.mPoints; }
    static std::vector<float>& xs(im::NaturalCubicSpline& s) { return s.mXs; }
    static std::vector<float>& ys(im::NaturalCubicSpline& s) { return s.mYs; }
    static bool& closed(im::NaturalCubicSpline& s) { return s.mClosed; }
    static int& granularity(im::NaturalCubicSpline& s) { return s.mGranularity; }
};

} // namespace quendal::ser
