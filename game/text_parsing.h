#pragma once

// Text helpers shared by the game's loaders: C-locale number conversions, trimming,
// splitting, number lists and case-insensitive comparison. Nothing here reports errors:
// bad or missing input gives zeros, defaults or empty results.

#include "base/data_number.h"
#include "base/geometry.h"

#include <string>
#include <string_view>
#include <vector>

// The runtime library's atoi: leading white space, an optional sign, then decimal digits up
// to the first other character ("12px" -> 12, "abc" and "0x10" -> 0). Values beyond the int
// range saturate.
[[nodiscard]] int cAtoi(std::string_view text);
// The runtime library's atof in the C locale whatever the process locale: the leading
// numeric part, else 0.0.
[[nodiscard]] double cAtof(std::string_view text);
// "%f" in the C locale: six decimals.
[[nodiscard]] std::string formatFixed6(double value);

// Blanks and tabs only; carriage returns and line feeds stay.
void trimLeft(std::string& text);
void trimRight(std::string& text);
void trimString(std::string& text);

// _stricmp: byte-wise, ASCII letters folded; negative, 0 or positive.
[[nodiscard]] int compareNoCase(std::string_view a, std::string_view b);

// Clears `out`, then appends the non-empty pieces of `text` between characters of
// `delimiters`, each trimmed of blanks and tabs.
void SplitString(std::vector<std::string>& out, std::string_view text, std::string_view delimiters);

// Number lists split on blanks, commas and semicolons.
inline constexpr std::string_view kNumberDelimiters = " ,;";

struct IntPair {
    int first = 0;
    int second = 0;
    friend bool operator==(const IntPair&, const IntPair&) = default;
};
struct FloatPair {
    float first = 0;
    float second = 0;
    friend bool operator==(const FloatPair&, const FloatPair&) = default;
};

// The numbers read as XmlNode reads attributes: atoi or atof, held inside the data range of
// base/data_number.h (a clamped value leaves one log line).
// Both 0 unless the text holds at least two numbers; pieces past the second are ignored.
[[nodiscard]] IntPair parseIntPair(std::string_view text);
// The same, the log line naming `where` (its name and file).
[[nodiscard]] IntPair parseIntPair(std::string_view text, const Kit::DataSource& where);
// Whether the text's first two pieces are numbers that parseIntPair reads as written (a fraction
// cut off): not words ("nan", "2abc"), and not numbers that atoi reads as something else ("inf"
// reads 0, "1e3" reads 1).
[[nodiscard]] bool startsWithTwoNumbers(std::string_view text);
[[nodiscard]] FloatPair parseFloatPair(std::string_view text);
// x, y, width, height; all 0 unless the text holds at least four numbers.
[[nodiscard]] Kit::Rect parseRect(std::string_view text);
// Appends every number (the list is not cleared); always true.
bool parseIntList(std::string_view text, std::vector<int>& values);
