/*
 * Turns text from data files into bounded numbers and switches, and reports each value it had to
 * change or refuse. The readers parse the text, then pass the result to BoundDataInt,
 * BoundDataReal or CheckDataReal, which decide what the caller gets. Problem lines go through
 * LogDataProblem to one replaceable function, the only mutable state shared here. Parsing of reals
 * uses a fixed C locale, so the process locale cannot change what a file means.
 */
#include "base/data_number.h"

#include "base/logger.h"
#include "base/string_utils.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace Kit {

namespace {

void LogToGameLog(const std::string& line) {
    // The line goes in as an argument and not as the format, since it quotes file text that may
    // contain percent signs.
    GetGameLogger()->Log("DataFile", Logger::Warning, "%s", line.c_str());
}

// Atomic, so the function can be replaced while another thread reports a problem. It is never
// null: SetDataLogFunction stores the default instead.
std::atomic<DataLogFunction> gDataLogFunction{LogToGameLog};

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

locale_t CLocale() {
    // Created once, on first use, and kept for the life of the process. Under a locale with a
    // decimal comma, plain strtod would stop at the point of "0.5" and give 0.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Long texts are cut in the log line: a damaged file may hold a value of any length.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    return "\"" + ClippedText(text, kShown) + "\"";
}

// Bounds and defaults as written in the data: whole numbers in full ("16777216", not
// "1.67772e+07").
std::string FormatBound(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Builds a phrase such as "width" of <Image> in "a.xml", leaving out the element or the file when
// it is empty.
std::string Named(const DataSource& where) {
    // Appended piece by piece: GCC 12 takes `"\"" + std::string(...)` for an overlapping copy.
    std::string named = "\"";
    named.append(where.name).append("\"");
    if (!where.element.empty()) named.append(" of <").append(where.element).append(">");
    if (!where.file.empty()) named.append(" in \"").append(where.file).append("\"");
    return named;
}

void LogClamped(std::string_view text, const DataSource& where, const std::string& bound) {
    LogDataProblem("value " + Quoted(text) + " of " + Named(where) + " out of range: clamped to " + bound);
}

} // namespace

std::string FormatReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void SetDataLogFunction(DataLogFunction function) {
    gDataLogFunction.store(function != nullptr ? function : LogToGameLog);
}

void LogDataProblem(const std::string& line) {
    gDataLogFunction.load()(line);
}

std::int32_t BoundDataInt(std::int64_t value, std::string_view text, const DataSource& where) {
    if (value > kMaxDataInt) {
        LogClamped(text, where, std::to_string(kMaxDataInt));
        return kMaxDataInt;
    }
    if (value < -kMaxDataInt) {
        LogClamped(text, where, std::to_string(-kMaxDataInt));
        return -kMaxDataInt;
    }
    return static_cast<std::int32_t>(value);
}

double BoundDataReal(double value, std::string_view text, const DataSource& where, double fallback) {
    // NaN must be tested first: it compares false with both bounds and would otherwise be returned
    // as a good value.
    if (std::isnan(value)) {
        LogDataProblem("value " + Quoted(text) + " of " + Named(where) +
                       " is not a number: " + FormatReal(fallback) + " used");
        return fallback;
    }
    if (value > kMaxDataReal) {
        // The integer constant prints as 16777216, where FormatReal would shorten the same bound
        // to 1.67772e+07.
        LogClamped(text, where, std::to_string(kMaxDataInt));
        return kMaxDataReal;
    }
    if (value < -kMaxDataReal) {
        LogClamped(text, where, std::to_string(-kMaxDataInt));
        return -kMaxDataReal;
    }
    return value;
}

std::optional<double> CheckDataReal(double value, std::string_view text, const DataSource& where,
                                    const DataRange& range, std::optional<double> fallback) {
    const std::string used = fallback ? ", " + FormatBound(*fallback) + " used" : std::string();
    if (std::isnan(value)) {
        LogDataProblem("value " + Quoted(text) + " of " + Named(where) + " refused: not a number" + used);
        return std::nullopt;
    }
    // Both bounds are allowed values. With a range of 0..1, 1 passes, while 1.5 is clamped to 1 or
    // refused, as the range says.
    if (value >= range.low && value <= range.high) return value;
    if (range.outside == DataRange::Outside::Clamp) {
        const double bound = value < range.low ? range.low : range.high;
        LogClamped(text, where, FormatBound(bound));
        return bound;
    }
    LogDataProblem("value " + Quoted(text) + " of " + Named(where) + " refused: outside " +
                   FormatBound(range.low) + ".." + FormatBound(range.high) + used);
    return std::nullopt;
}

std::optional<double> ReadDataRealIn(std::string_view text, const DataSource& where, const DataRange& range,
                                     std::optional<double> fallback) {
    // Gives strtod_l a terminated string. An embedded NUL cuts the copy short, which the size
    // comparison below detects, so such a text is refused.
    const std::string copy(text.substr(0, text.find('\0')));
    char* end = nullptr;
    const double value = strtod_l(copy.c_str(), &end, CLocale());
    // Only blanks may follow the number. No number at all, or one with more after it ("2abc"),
    // reads as NaN: atof's 0, or its 2, would pass as a value the file never gave.
    const char* rest = end;
    while (*rest != '\0' && IsCSpace(*rest))
        ++rest;
    // end still equals the start when no number was found, as for "" or "yes". Leading blanks need
    // no loop here because strtod_l skips them itself.
    const bool whole = end != copy.c_str() && *rest == '\0' && copy.size() == text.size();
    return CheckDataReal(whole ? value : std::nan(""), text, where, range, fallback);
}

bool ReadDataBool(std::string_view text, const DataSource& where) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // The scan above only looks for a first digit after blanks and a sign; ReadDataInt then parses
    // the text from its start. So "2abc" is on, and "0.5" is off without a log line, because
    // parsing stops at the point.
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') return ReadDataInt(text, where) != 0;
    LogDataProblem("value " + Quoted(text) + " of " + Named(where) + " is not a number: read as 0 (off)");
    return false;
}

bool ReadDataSwitch(std::string_view text, const DataSource& where) {
    // The comparison is exact, so " 1" and "01" read as off and are logged.
    if (text == "1") return true;
    if (text != "0")
        LogDataProblem("value " + Quoted(text) + " of " + Named(where) +
                       " is neither 0 nor 1: read as 0 (off)");
    return false;
}

std::int32_t ReadDataInt(std::string_view text, const DataSource& where) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulation stops just past the bound, so any number of digits is safe.
    std::int64_t value = 0;
    // For "99999999999" the value grows to 99999999, which is past 16777216, and the remaining
    // digits are skipped. It is then still above the bound, so BoundDataInt clamps and logs it.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= kMaxDataInt) value = value * 10 + (text[i] - '0');
    return BoundDataInt(negative ? -value : value, text, where);
}

double ReadDataReal(std::string_view text, const DataSource& where, double fallback) {
    // strtod needs a terminated string; the text ends at an embedded NUL as a C string would.
    const std::string copy(text.substr(0, text.find('\0')));
    // No end pointer is passed, so trailing text is ignored: "12px" gives 12 and "abc" gives 0,
    // both without a log line. Only NaN yields the fallback; a number too large for a double
    // becomes an infinity and is clamped.
    return BoundDataReal(strtod_l(copy.c_str(), nullptr, CLocale()), text, where, fallback);
}

} // namespace Kit
