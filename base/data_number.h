#pragma once

// The one way numbers from data files (XML attributes, ini values, font descriptors, text
// tables) become ints and floating-point values. Every value is held inside a range that
// leaves room for the arithmetic done on it afterwards (x + width, 525 - y, a scale of a
// few times, a sum of a few dozen such values), so no data file can make that arithmetic
// overflow or a float-to-int conversion leave the int range. A value outside the range is
// clamped to it; a floating-point text that is not a number is refused and the caller's
// default used. Either writes one line naming the value, where it came from and what was
// done.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kit {

// ±2^24: far beyond any coordinate, size, count or duration in milliseconds (4.6 hours) a
// data file holds, and 64 times below the int limit.
inline constexpr std::int32_t kMaxDataInt = 1 << 24;
inline constexpr double kMaxDataReal = static_cast<double>(kMaxDataInt);

// Where the readers of data files report a clamped or refused value, or a refused file: one
// line each. By default a warning row of the game log under "DataFile". A null function
// restores the default. Tests install their own to see the lines.
using DataLogFunction = void (*)(const std::string& line);
void SetDataLogFunction(DataLogFunction function);
void LogDataProblem(const std::string& line);
// The shortest form of a number for a log line ("0.5", "0.006", "1": printf's %g).
[[nodiscard]] std::string FormatReal(double value);

// What the log line names: the value's name (an attribute, a key) and the file it is in; for an
// XML attribute also the element that carries it.
struct DataSource {
    std::string_view name;
    std::string_view file;
    std::string_view element = {};
};

// The values a reader allows for one setting, and what it does with a value outside them:
// refuse it (the caller's default is used) or hold it at the nearest bound.
struct DataRange {
    enum class Outside { Refuse, Clamp };
    double low;
    double high;
    Outside outside = Outside::Refuse;
};

// The runtime library's atoi (leading white space, an optional sign, decimal digits up to
// the first other character; "12px" reads 12, "abc" and "1e20" read 0 and 1), held inside
// ±kMaxDataInt.
[[nodiscard]] std::int32_t ReadDataInt(std::string_view text, const DataSource& where);
// atof in the C locale (so "inf", "nan", exponents and hexadecimal forms are understood),
// held inside ±kMaxDataReal: an infinity or a value beyond the range is clamped; "nan"
// gives `fallback`.
[[nodiscard]] double ReadDataReal(std::string_view text, const DataSource& where, double fallback = 0.0);

// The one check of a value a reader allows only within `range` (a size, a count, a divisor, a
// time that must not run backwards). Parses like ReadDataReal, but the whole text must be the
// number (blanks around it aside): a text that holds no number ("yes", "", "nan") or more than
// one ("2abc", "10px") is refused, and a value outside the range is refused or clamped as the
// range says. A refused value gives nothing: the caller keeps its default, which `fallback`
// names in the log line when given. Every refusal or clamp writes one line naming the text,
// its name, its element and its file.
[[nodiscard]] std::optional<double> ReadDataRealIn(std::string_view text, const DataSource& where,
                                                   const DataRange& range,
                                                   std::optional<double> fallback = std::nullopt);
// The same check for a value a reader has parsed with a syntax of its own from `text`.
[[nodiscard]] std::optional<double> CheckDataReal(double value, std::string_view text,
                                                  const DataSource& where, const DataRange& range,
                                                  std::optional<double> fallback = std::nullopt);

// A boolean as the data files write it, a number: non-zero is on (ReadDataInt's syntax). A text
// that holds no number ("yes", "true") reads off, with one line saying so.
[[nodiscard]] bool ReadDataBool(std::string_view text, const DataSource& where);
// A switch that only "1" turns on: "0" and "1" are read silently, anything else reads off with
// one line.
[[nodiscard]] bool ReadDataSwitch(std::string_view text, const DataSource& where);

// The same bound for readers with a syntax of their own: `value` is what they parsed from
// `text`.
[[nodiscard]] std::int32_t BoundDataInt(std::int64_t value, std::string_view text, const DataSource& where);
[[nodiscard]] double BoundDataReal(double value, std::string_view text, const DataSource& where,
                                   double fallback = 0.0);

} // namespace Kit
