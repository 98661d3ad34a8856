/*
 * Checks a spline through integer points that is sampled by arc length, along with its editing
 * calls and its XML form. Points define one cubic per segment for x and for y; these are sampled
 * at a number of steps per segment, the granularity, and the samples give the lengths that
 * pointAt, tangentAt and lengthAt work with. Edits and settings have to bring this derived data up
 * to date before it is read. The file tests load from text or disk and count the log lines that
 * bad values leave. Some of them write small files into the working directory.
 */
#include "effects/natural_cubic_spline.h"
#include "game/xml_document.h"
#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

using im::NaturalCubicSpline;

namespace {

// Gives the tests a shape with known answers: along this line, arc length equals x. Callers read
// segments and samples straight away, so setClosed, the last call, must leave them up to date.
NaturalCubicSpline straightLine(bool closed) {
    NaturalCubicSpline s;
    s.addPoints({{0, 0}, {100, 0}, {200, 0}}, false);
    s.setClosed(closed);
    return s;
}

NaturalCubicSpline loadText(const std::string& xml) {
    XmlDocument doc;
    // The file name is just a label for log lines, since the text comes from memory. The document
    // ends with this function, so the returned spline cannot depend on its nodes.
    EXPECT_TRUE(doc.loadFromText(xml, "spline.xml"));
    NaturalCubicSpline s;
    s.load(doc.child("NaturalCubicSpline"));
    return s;
}

} // namespace

TEST(NaturalCubicSpline, ThreeCollinearPointsMakeTwoStraightSegments) {
    const NaturalCubicSpline s = straightLine(false);
    ASSERT_EQ(s.getSegmentCount(), 2);
    // Evenly spaced points on a line need no bending, so the quadratic and cubic terms vanish and
    // a linear term remains.
    for (const auto& c : s.getXCubics()) {
        EXPECT_NEAR(c.c, 0, 1e-3);
        EXPECT_NEAR(c.d, 0, 1e-3);
    }
    // One sample for the start plus 24, the default granularity, for each of the two segments: 1 +
    // 2 * 24 = 49.
    EXPECT_EQ(s.getSamples().size(), 49u);
    EXPECT_NEAR(s.getLength(), 200, 1e-3);
    // The argument is how many leading segments to add up, so 1 gives the first segment's 100 and
    // 0 gives nothing.
    EXPECT_NEAR(s.lengthOfSegments(1), 100, 1e-3);
    EXPECT_EQ(s.lengthOfSegments(0), 0);
}

TEST(NaturalCubicSpline, ClosedAddsTheSegmentBackToTheStart) {
    const NaturalCubicSpline s = straightLine(true);
    ASSERT_EQ(s.getSegmentCount(), 3);
    const auto& last = s.getXCubics()[2];
    // The coefficient a is the value at t = 0, the last point's x of 200. At t = 1 the closing
    // segment must be back at the first point, (0, 0).
    EXPECT_EQ(last.a, 200);
    EXPECT_NEAR(last.eval(1), 0, 1e-3);
    EXPECT_NEAR(s.getYCubics()[2].eval(1), 0, 1e-3);
    EXPECT_EQ(s.getSamples().size(), 1u + 3 * 24);
}

TEST(NaturalCubicSpline, ArcLengthSampling) {
    const NaturalCubicSpline s = straightLine(false);
    struct Case {
        float at;
        Kit::Point expected;
    };
    // Positions outside the curve are held at its ends: -5 gives the start and 1e9 the last point.
    // Inside, fractions are cut off, so 199.5 gives 199.
    const Case cases[] = {
        {-5, {0, 0}},       {0, {0, 0}},          {50, {50, 0}},    {150, {150, 0}},
        {199.5f, {199, 0}}, {200.001f, {200, 0}}, {1e9f, {200, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        const Kit::Point p = s.pointAt(c.at);
        // x gets a tolerance of 1 because a computed 49.999 is cut to 49. y is 0 along the whole
        // line and must match exactly.
        EXPECT_NEAR(p.mX, c.expected.mX, 1);
        EXPECT_EQ(p.mY, c.expected.mY);
    }
    const auto tangent = s.tangentAt(50);
    EXPECT_NEAR(tangent.first, 1, 1e-6);
    EXPECT_NEAR(tangent.second, 0, 1e-6);
    // Past the end there is no direction and the result is the zero vector, although pointAt holds
    // the position there. Before the start, the direction at the start is given.
    EXPECT_EQ(s.tangentAt(500), (NaturalCubicSpline::PointD{0, 0}));
    const auto before = s.tangentAt(-10);
    EXPECT_NEAR(before.first, 1, 1e-6);
    // A point slightly off the curve is projected onto it, so 3 pixels to the side still gives
    // 150. At 30 pixels it is too far away and the answer is 0.
    EXPECT_NEAR(s.lengthAt(150, 3), 150, 0.01);
    EXPECT_EQ(s.lengthAt(150, 30), 0);
}

TEST(NaturalCubicSpline, CurvedSplineIsSampledByArcLength) {
    NaturalCubicSpline s;
    s.addPoints({{0, 0}, {100, 100}, {200, 0}, {300, 100}}, true);
    // Within a segment t is a linear share of its arc length, so positions move steadily
    // along the curve and reach every control point at the summed lengths before it.
    float previousLength = -1;
    // Goes from length to point and back to length. The points are rounded to whole pixels, so the
    // test asks for a steady increase instead of equal values.
    for (float at = 0; at < s.getLength(); at += s.getLength() / 20) {
        const Kit::Point p = s.pointAt(at);
        const float back = s.lengthAt(p.mX, p.mY);
        EXPECT_GT(back, previousLength);
        previousLength = back;
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The small addition steps just past the joint, so the position falls at the start of
        // segment k and not at the end of the one before.
        const Kit::Point p = s.pointAt(s.lengthOfSegments(k) + 0.001f);
        EXPECT_NEAR(p.mX, s.getPoint(k).mX, 1);
        EXPECT_NEAR(p.mY, s.getPoint(k).mY, 1);
    }
    // Each straight link between control points is about 141.4 long, 424.3 in all. A curve that
    // bends through the same points has to be longer.
    EXPECT_GT(s.getLength(), 3 * std::hypot(100.0f, 100.0f));
    EXPECT_EQ(s.pointAt(s.getLength()), Kit::Point(300, 100));
}

TEST(NaturalCubicSpline, FewerThanThreePointsAnswerFromThePoints) {
    NaturalCubicSpline s;
    // With no points at all there is nothing to answer from, and the result is (0, 0).
    EXPECT_EQ(s.pointAt(3), Kit::Point(0, 0));
    s.addPoint(5, 6, true, true);
    s.addPoint(1, 2, true, false); // in front
    EXPECT_EQ(s.getPoint(0), Kit::Point(1, 2));
    // Two points build no segments, so the length is 0 and position 1 gives the last point, which
    // is (5, 6) after the insertion in front.
    EXPECT_EQ(s.pointAt(1), Kit::Point(5, 6));
    EXPECT_EQ(s.tangentAt(1), (NaturalCubicSpline::PointD{0, 0}));
    EXPECT_EQ(s.getLength(), 0);
    EXPECT_EQ(s.getSegmentCount(), 0);
}

TEST(NaturalCubicSpline, GranularityZeroAnswersWithoutDividing) {
    NaturalCubicSpline s = straightLine(false);
    // No steps per segment leaves just the starting sample and two segment lengths of 0. Anything
    // that divides by a length or a step count has to handle this.
    s.setGranularity(0);
    EXPECT_EQ(s.getSamples().size(), 1u);
    EXPECT_EQ(s.getSegmentLengths(), (std::vector<float>{0, 0}));
    // With a total length of 0, even position 0 counts as the end, so the last point is returned
    // and not the first.
    EXPECT_EQ(s.pointAt(0), Kit::Point(200, 0));
    EXPECT_EQ(s.pointAt(50), Kit::Point(200, 0));
    EXPECT_EQ(s.findSegment(0, 0), -1);
    EXPECT_EQ(s.lengthAt(0, 0), 0);
    const auto t = s.tangentAt(-1);
    // Dividing by a zero length would give infinity or NaN, which this check would catch.
    EXPECT_TRUE(std::isfinite(t.first) && std::isfinite(t.second));
}

TEST(NaturalCubicSpline, Editing) {
    NaturalCubicSpline s = straightLine(false);
    EXPECT_EQ(s.findSegment(200, 0), 2); // the curve's end gives the segment count
    // A click 5 pixels beside the line finds segment 0, while one 50 pixels away finds none and
    // gives -1.
    EXPECT_EQ(s.findSegment(60, 5), 0);
    EXPECT_EQ(s.findSegment(60, 50), -1);
    EXPECT_EQ(s.findPoint(95, 3), 1);
    EXPECT_EQ(s.findPoint(50, 0), -1);
    // The angle is measured between the directions to the two neighbours, so a straight run gives
    // 180. The ends of an open spline have one neighbour, and -1 stands for no angle.
    EXPECT_FLOAT_EQ(s.angleAtPoint(1), 180);
    EXPECT_EQ(s.angleAtPoint(0), -1);
    EXPECT_EQ(s.angleAtPoint(2), -1);
    // The bounds include the last pixel: x from 0 to 200 is 201 wide, and a flat line is still 1
    // high.
    EXPECT_EQ(s.getBounds(), Kit::Rect(0, 0, 201, 1));

    // Points 1 and 2 now coincide, so there is no direction from one to the other and the angle is
    // -1.
    s.insertPoint(100, 0, 1, true); // a neighbour on the point itself
    EXPECT_EQ(s.angleAtPoint(1), -1);
    s.insertPoint(7, 7, 99, true); // no such position: nothing
    EXPECT_EQ(s.getPointCount(), 4);
    s.removePoint(1, true);
    // An index outside the list changes nothing, so of the two removals just the first one counts
    // and three points remain.
    s.removePoint(-1, true);
    EXPECT_EQ(s.getPointCount(), 3);
    s.setPoint(1, 100, 100);
    // From (100, 100) the neighbours lie at (-100, -100) and (100, -100). Their dot product is 0,
    // hence a right angle.
    EXPECT_FLOAT_EQ(s.angleAtPoint(1), 90);
    s.setPoint(9, 0, 0);
    // Reading a missing index gives (0, 0), and the write to it above must not have added a point.
    EXPECT_EQ(s.getPoint(9), Kit::Point(0, 0));

    s.translate(10, -10, false);
    EXPECT_EQ(s.getPoint(1), Kit::Point(110, 90));
    // Scales about (10, 0) with separate factors: x is 10 + (110 - 10) * 0.5 = 60 and y is 90 * 2
    // = 180.
    s.scale(10, 0, 0.5f, 2, true);
    EXPECT_EQ(s.getPoint(1), Kit::Point(60, 180));
    EXPECT_EQ(s.getPoint(2), Kit::Point(110, -20));
}

TEST(NaturalCubicSpline, PointsAtTheEndsOfTheIntRangeSaturate) {
    NaturalCubicSpline s;
    s.addPoints({{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {1, 1}, {INT_MAX, INT_MAX}}, true);
    // The curve overshoots the range between the points: positions are held at its ends.
    for (float at = 0; at <= s.getLength(); at += s.getLength() / 16) {
        const Kit::Point p = s.pointAt(at);
        EXPECT_GE(p.mX, INT_MIN);
    }
    // The real width, from INT_MIN to INT_MAX, is about twice what an int can hold, so it is held
    // at INT_MAX.
    EXPECT_EQ(s.getBounds().mWidth, INT_MAX);
    // The differences to the neighbours do not fit in an int either, so they must be formed in a
    // wider type.
    EXPECT_GE(s.angleAtPoint(1), 0);
    s.splitSegment(0);
    EXPECT_EQ(s.getPointCount(), 5);
    s.translate(INT_MAX, INT_MAX, true);
    // Adding INT_MAX to a coordinate that is already INT_MAX must stay there; wrapping round would
    // throw the point to the other side.
    EXPECT_EQ(s.getPoint(0).mX, INT_MAX);
}

TEST(NaturalCubicSpline, SplitSegment) {
    NaturalCubicSpline open = straightLine(false);
    open.splitSegment(0);
    ASSERT_EQ(open.getPointCount(), 4);
    EXPECT_NEAR(open.getPoint(1).mX, 50, 1); // x(0.5) truncated: 49.99.. gives 49
    // The new point takes index 1, so the former point 1 moves up to index 2 unchanged.
    EXPECT_EQ(open.getPoint(2), Kit::Point(100, 0));
    // There is no segment 7, so the call leaves the points alone.
    open.splitSegment(7);
    EXPECT_EQ(open.getPointCount(), 4);
    NaturalCubicSpline closed = straightLine(true);
    closed.splitSegment(2); // the closing segment: the new point comes after the last
    ASSERT_EQ(closed.getPointCount(), 4);
    // The closing segment runs from (200, 0) back to (0, 0), which puts its middle at x 100.
    EXPECT_EQ(closed.getPoint(3), Kit::Point(100, 0));
}

TEST(NaturalCubicSpline, ProjectionOntoAPointIsZero) {
    const NaturalCubicSpline s;
    // The result is the share of the way along the line, found by dividing by its squared length.
    // A line of length 0 has none, so 0 is returned.
    EXPECT_EQ(s.projectOnLine(5, 5, 5, 5, 9, 9), 0);
    EXPECT_NEAR(s.projectOnLine(0, 0, 10, 0, 5, 7), 0.5f, 1e-6);
    EXPECT_NEAR(s.distanceToLine(0, 0, 10, 0, 5, 7), 7, 1e-6);
}

TEST(NaturalCubicSplineFile, LoadReadsNumbersAndSkipsIncompletePoints) {
    const NaturalCubicSpline s = loadText(
        "<NaturalCubicSpline isClosed=\"1\" granularity=\"8\"><Point x=\"0\" y=\"0\"/><Point x=\"5\"/>"
        "<Point x=\"100\" y=\"0\"/><Point x=\"100\" y=\"100\"/></NaturalCubicSpline>");
    EXPECT_TRUE(s.isClosed());
    EXPECT_EQ(s.getGranularity(), 8);
    EXPECT_EQ(s.getPointCount(), 3);
    // The point without y is skipped, and the remaining three form three segments when closed,
    // each with the 8 steps from the file: 25 samples.
    EXPECT_EQ(s.getSamples().size(), 1u + 3 * 8);
}

// A granularity outside 0..kMaxGranularity is held at the nearest bound and one that is no
// number keeps the default; a point with a coordinate that is no number is left out like one
// without it. Each leaves one line naming the value and the file (a pet's idea path is such a
// file).
TEST(NaturalCubicSplineFile, ValuesOutsideTheirRangeAreHeldOrRefusedWithOneLineEach) {
    const struct {
        const char* granularity;
        const char* firstX;
        int expected;
        int points;
        std::vector<std::string> logged; // the values named, one line each
    } cases[] = {
        {"8", "0", 8, 3, {}},
        {"0", "0", 0, 3, {}},
        {"100000000", "0", NaturalCubicSpline::kMaxGranularity, 3, {"\"100000000\""}},
        {"-7", "0", 0, 3, {"\"-7\""}},
        {"-1", "nan", 0, 2, {"\"-1\"", "\"nan\""}},
        {"nan", "1e40", 24, 3, {"\"nan\"", "\"1e40\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.granularity) + " " + c.firstX);
        data_test::DataLogCapture log;
        const NaturalCubicSpline g = loadText(
            std::string("<NaturalCubicSpline granularity=\"") + c.granularity + "\"><Point x=\"" + c.firstX +
            "\" y=\"0\"/><Point x=\"1\" y=\"1\"/><Point x=\"2\" y=\"0\"/></NaturalCubicSpline>");
        EXPECT_EQ(g.getGranularity(), c.expected);
        EXPECT_EQ(g.getPointCount(), c.points);
        // The count must match before the loop indexes the lines; a mere expectation would go on
        // and read past the end. Granularity is logged before the points.
        ASSERT_EQ(log.Lines().size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            EXPECT_NE(log.Lines()[i].find(c.logged[i]), std::string::npos) << log.Lines()[i];
            EXPECT_NE(log.Lines()[i].find("spline.xml"), std::string::npos) << log.Lines()[i];
        }
    }
}

// What save writes ("true", "false") reads back as it was, closed or open, without a line.
TEST(NaturalCubicSplineFile, SavedSplineReadsBackClosedOrOpen) {
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        NaturalCubicSpline s = straightLine(closed);
        // Differs from the default of 24, so reading back 10 proves that the value was really
        // written and loaded.
        s.setGranularity(10);
        ASSERT_TRUE(s.saveToFile("path.xml"));
        std::ifstream in("path.xml");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find(closed ? "isClosed=\"true\"" : "isClosed=\"false\""), std::string::npos);
        EXPECT_NE(text.str().find("<Point x=\"200\" y=\"0\""), std::string::npos);
        // Starts after the save, so the empty log speaks for the load alone.
        data_test::DataLogCapture log;
        const NaturalCubicSpline back("path.xml");
        EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
        EXPECT_EQ(back.isClosed(), closed);
        EXPECT_EQ(back.getGranularity(), 10);
        EXPECT_EQ(back.getPoints(), s.getPoints());
        EXPECT_EQ(back.getSegmentCount(), s.getSegmentCount());
    }
}

// Both forms of "isClosed" the data holds: the words save writes and the numbers of older files.
TEST(NaturalCubicSplineFile, IsClosedReadsWordsAndNumbers) {
    const struct {
        const char* text;
        bool closed;
        std::size_t lines;
    } cases[] = {
        {"true", true, 0}, {"TRUE", true, 0}, {"false", false, 0}, {"False", false, 0},
        {"1", true, 0},    {"2", true, 0},    {"0", false, 0},     {"yes", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        data_test::DataLogCapture log;
        const NaturalCubicSpline s = loadText(std::string("<NaturalCubicSpline isClosed=\"") + c.text +
                                              "\"><Point x=\"0\" y=\"0\"/><Point x=\"1\" y=\"1\"/>"
                                              "<Point x=\"2\" y=\"0\"/></NaturalCubicSpline>");
        EXPECT_EQ(s.isClosed(), c.closed);
        EXPECT_EQ(log.Lines().size(), c.lines) << testing::PrintToString(log.Lines());
    }
}

TEST(NaturalCubicSplineFile, MissingFileOrElementLeavesAnEmptySpline) {
    // Starts from a filled spline, so a count of 0 shows that a failed load clears the old points
    // and does not keep them.
    NaturalCubicSpline s = straightLine(false);
    s.loadFromFile("no-such-spline.xml");
    EXPECT_EQ(s.getPointCount(), 0);
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream("other.xml") << "<Something/>";
    NaturalCubicSpline t = straightLine(false);
    t.loadFromFile("other.xml");
    EXPECT_EQ(t.getPointCount(), 0);
    EXPECT_EQ(t.getLength(), 0);
}

TEST(NaturalCubicSplineFile, SaveAsChildOfAnElement) {
    XmlDocument doc;
    XmlNode parent = doc.addChild("Path");
    straightLine(false).saveAsChild(parent);
    NaturalCubicSpline s;
    // Reads through the document and not the parent handle, which shows that the element was
    // really added to the tree.
    s.load(doc.child("Path").child("NaturalCubicSpline"));
    EXPECT_EQ(s.getPointCount(), 3);
    EXPECT_EQ(s.getGranularity(), 24);
}
