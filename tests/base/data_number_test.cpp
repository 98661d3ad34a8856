#include "base/data_number.h"

#include "tests/base/data_log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
