#include "base/data_number.h"

#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

using data_test::DataLogCapture;

constexpr Kit::DataSource kWhere{"y", "levels/hall.xml"};

// The extreme values a damaged file holds, as every integer reader meets them: atoi's syntax
// first (so "1e20" is 1 and "inf" 0), then the data range.
TEST(ReadDataInt, ExtremesAreClampedWithOneLineAndOrdinaryValuesAreSilent) {
    const struct {
        const char* text;
        std::int32_t value;
        bool logged;
    } cases[] = {
        {"1e20", 1, false},
        {"-1e20", -1, false},
        {"2147483647", Kit::kMaxDataInt, true},
        {"-2147483648", -Kit::kMaxDataInt, true},
        {"99999999999999999999999999999999", Kit::kMaxDataInt, true},
        {"nan", 0, false},
        {"inf", 0, false},
        {"16777216", Kit::kMaxDataInt, false},
        {"-16777216", -Kit::kMaxDataInt, false},
        {"16777217", Kit::kMaxDataInt, true},
        {" \t-12px", -12, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataLogCapture log;
        EXPECT_EQ(Kit::ReadDataInt(c.text, kWhere), c.value);
        if (c.logged)
            EXPECT_TRUE(log.OneLineWith({"\"y\"", "levels/hall.xml", c.text, "clamped"}))
                << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
}

TEST(ReadDataReal, ExtremesAreClampedNanIsRefusedWithOneLine) {
    const double max = Kit::kMaxDataReal;
    const struct {
        const char* text;
        double value;
        const char* logged; // a piece of the one line, or null for none
    } cases[] = {
        {"1e20", max, "clamped"},
        {"-1e20", -max, "clamped"},
        {"2147483647", max, "clamped"},
        {"-2147483648", -max, "clamped"},
        {"-99999999999.4", -max, "clamped"},
        {"inf", max, "clamped"},
        {"-INF", -max, "clamped"},
        {"nan", 7.5, "not a number"},
        {"-nan", 7.5, "not a number"},
        {"16777216", max, nullptr},
        {"0.25", 0.25, nullptr},
        {"1e-300", 1e-300, nullptr},
        {"abc", 0.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataLogCapture log;
        EXPECT_EQ(Kit::ReadDataReal(c.text, kWhere, 7.5), c.value);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.OneLineWith({"\"y\"", "levels/hall.xml", c.logged}))
                << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
}

// The bound leaves room for what is done downstream: two extremes summed, and an extreme
// subtracted from a small constant, still fit an int; so does a float extreme converted.
TEST(DataRange, LeavesHeadroomForDownstreamArithmetic) {
    static_assert(2 * static_cast<std::int64_t>(Kit::kMaxDataInt) * 32 < INT32_MAX);
    EXPECT_LT(2.0 * Kit::kMaxDataReal * 32, static_cast<double>(INT32_MAX));
    DataLogCapture log;
    const int y = static_cast<int>(Kit::ReadDataReal("-1e20", kWhere));
    EXPECT_EQ(525 - y, 525 + Kit::kMaxDataInt);
}

TEST(ReadDataText, LongValuesAreCutInTheLogLine) {
    DataLogCapture log;
    const std::string huge(10000, '9');
    EXPECT_EQ(Kit::ReadDataInt(huge, {"width", {}}), Kit::kMaxDataInt);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_LT(log.Lines().front().size(), 200u);
    EXPECT_EQ(log.Lines().front().find(" in "), std::string::npos); // no file, no " in "
}

// The checked read of a value a reader allows only within a range: the number in full ("1e20"
// is 1e20), no number at all refused, outside the range refused or clamped; one line each that
// names the text, the attribute, the element and the file, and the default when given.
TEST(ReadDataRealIn, RefusesOrClampsWithOneLineNamingTheValue) {
    constexpr Kit::DataRange kRefuse{0, 10};
    constexpr Kit::DataRange kClamp{1, 10, Kit::DataRange::Outside::Clamp};
    const Kit::DataSource where{"coef", "globals.xml", "blur"};
    const struct {
        const char* text;
        Kit::DataRange range;
        std::optional<double> value;
        const char* logged; // a piece of the one line, or null for none
    } cases[] = {
        {"5", kRefuse, 5.0, nullptr},
        {"0", kRefuse, 0.0, nullptr},
        {" 10 ", kRefuse, 10.0, nullptr},
        {" 10px", kRefuse, std::nullopt, "refused: not a number, 7 used"},
        {"2abc", kClamp, std::nullopt, "refused: not a number"},
        {"2.5", kRefuse, 2.5, nullptr},
        {"-1", kRefuse, std::nullopt, "refused: outside 0..10, 7 used"},
        {"1e20", kRefuse, std::nullopt, "refused: outside 0..10"},
        {"inf", kRefuse, std::nullopt, "refused: outside 0..10"},
        {"nan", kRefuse, std::nullopt, "refused: not a number, 7 used"},
        {"NaN", kClamp, std::nullopt, "refused: not a number"},
        {"yes please", kRefuse, std::nullopt, "refused: not a number"},
        {"", kRefuse, std::nullopt, "refused: not a number"},
        {"0", kClamp, 1.0, "clamped to 1"},
        {"-1", kClamp, 1.0, "clamped to 1"},
        {"1e40", kClamp, 10.0, "clamped to 10"},
        {"-inf", kClamp, 1.0, "clamped to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataLogCapture log;
        EXPECT_EQ(Kit::ReadDataRealIn(c.text, where, c.range, 7.0), c.value);
        if (c.logged)
            EXPECT_TRUE(log.OneLineWith(
                {std::string("\"") + c.text + "\"", "\"coef\" of <blur>", "\"globals.xml\"", c.logged}))
                << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
    // Bounds of the data range are written in full.
    DataLogCapture log;
    EXPECT_EQ(Kit::ReadDataRealIn("1e9", where, {-Kit::kMaxDataReal, Kit::kMaxDataReal}), std::nullopt);
    EXPECT_TRUE(log.OneLineWith({"outside -16777216..16777216"})) << testing::PrintToString(log.Lines());
}

// Booleans: numbers (non-zero on), a text without one reads off with a line; a switch that only
// "1" turns on says so for anything but "0" and "1".
TEST(ReadDataBool, TextsWithoutANumberReadOffWithOneLine) {
    const struct {
        const char* text;
        bool boolean;
        bool boolLogged;
        bool switchLogged;
    } cases[] = {
        {"1", true, false, false},   {"0", false, false, false}, {"2", true, false, true},
        {"-1", true, false, true},   {" 3x", true, false, true}, {"yes please", false, true, true},
        {"true", false, true, true}, {"", false, true, true},    {"nan", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DataLogCapture log;
        EXPECT_EQ(Kit::ReadDataBool(c.text, kWhere), c.boolean);
        EXPECT_EQ(log.Lines().size(), c.boolLogged ? 1u : 0u) << testing::PrintToString(log.Lines());
        log.Clear();
        EXPECT_EQ(Kit::ReadDataSwitch(c.text, kWhere), std::string_view(c.text) == "1");
        EXPECT_EQ(log.Lines().size(), c.switchLogged ? 1u : 0u) << testing::PrintToString(log.Lines());
        for (const std::string& line : log.Lines())
            EXPECT_NE(line.find("levels/hall.xml"), std::string::npos) << line;
    }
}

} // namespace
