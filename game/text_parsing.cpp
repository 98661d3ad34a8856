/*
 * Turns text, mostly attribute values and number lists from data files, into integers, floats,
 * pairs, rectangles and lists, and formats doubles back to text. The list parsers share one path:
 * SplitString cuts the text into trimmed, non-empty pieces at kNumberDelimiters, then each piece
 * goes through Kit's data readers. The pair and rectangle parsers answer a default value when
 * pieces are missing, so startsWithTwoNumbers exists to tell a real pair from that default.
 */
#include "game/text_parsing.h"

#include "base/data_number.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace {

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// Narrower than isCSpace on purpose of the trims below: a line break at either end of a text
// survives them.
bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Created on the first call and kept for the whole run. It pins the decimal point to '.', whatever
// locale the process has set.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

// Reads like atoi but with defined results out of range: no digits give 0, "12px" gives 12, and
// too large a number stops at the nearest int limit.
int cAtoi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT_MAX so that a negative number can still reach INT_MIN:
        // "-2147483648" negates 2147483648 exactly, while the same digits without the sign fall to
        // INT_MAX.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1) {
            value = static_cast<std::int64_t>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double cAtof(std::string_view text) {
    // strtod needs a terminated string; attribute texts are short.
    const std::string copy(text.substr(0, text.find('\0')));
    return strtod_l(copy.c_str(), nullptr, cLocale());
}

std::string formatFixed6(double value) {
    // The longest double in fixed form takes 317 characters (sign, 309 digits, point, 6 decimals),
    // so to_chars cannot run out of room.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

void trimLeft(std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isBlankOrTab(text[i]))
        ++i;
    text.erase(0, i);
}

void trimRight(std::string& text) {
    std::size_t n = text.size();
    while (n > 0 && isBlankOrTab(text[n - 1]))
        --n;
    text.resize(n);
}

void trimString(std::string& text) {
    trimLeft(text);
    trimRight(text);
}

int compareNoCase(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b);
}

// Empty pieces are dropped, so with "," as delimiter "1, ,2" yields two pieces and later ones move
// up. The text must not view a string inside out, which is cleared first.
void SplitString(std::vector<std::string>& out, std::string_view text, std::string_view delimiters) {
    out.clear();
    std::size_t position = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(delimiters, position);
        std::string piece(
            text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position));
        trimString(piece);
        if (!piece.empty()) out.push_back(std::move(piece));
        if (end == std::string_view::npos) break;
        position = end + 1;
    }
}

namespace {

// Numbers in lists come from data files as well: held in range like every attribute.
constexpr Kit::DataSource kListSource{"number list", {}};

int listInt(const std::string& piece) {
    return Kit::ReadDataInt(piece, kListSource);
}
float listFloat(const std::string& piece) {
    return static_cast<float>(Kit::ReadDataReal(piece, kListSource));
}

} // namespace

IntPair parseIntPair(std::string_view text) {
    return parseIntPair(text, kListSource);
}

IntPair parseIntPair(std::string_view text, const Kit::DataSource& where) {
    std::vector<std::string> pieces;
    SplitString(pieces, text, kNumberDelimiters);
    if (pieces.size() < 2) return {};
    return {Kit::ReadDataInt(pieces[0], where), Kit::ReadDataInt(pieces[1], where)};
}

bool startsWithTwoNumbers(std::string_view text) {
    std::vector<std::string> pieces;
    SplitString(pieces, text, kNumberDelimiters);
    if (pieces.size() < 2) return false;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& piece = pieces[i];
        // from_chars takes no leading '+', which atoi does.
        const std::size_t start = piece.size() > 1 && piece[0] == '+' ? 1 : 0;
        double value = 0;
        const auto [end, error] = std::from_chars(piece.data() + start, piece.data() + piece.size(), value);
        // The whole piece must be a number: "12px" fails here, though cAtoi would read 12.
        if (error != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value)) return false;
        // atoi stops at the first character that is no digit: "1e3" reads 1 and "inf" 0. Such a
        // piece is a number, but not the one the pair holds. A fraction is cut off as intended,
        // and a value beyond the data range is held to it (with a line of its own).
        const double written = std::clamp(std::trunc(value), -Kit::kMaxDataReal, Kit::kMaxDataReal);
        const int read = std::clamp(cAtoi(piece), -Kit::kMaxDataInt, Kit::kMaxDataInt);
        if (written != static_cast<double>(read)) return false;
    }
    return true;
}

FloatPair parseFloatPair(std::string_view text) {
    std::vector<std::string> pieces;
    SplitString(pieces, text, kNumberDelimiters);
    if (pieces.size() < 2) return {};
    return {listFloat(pieces[0]), listFloat(pieces[1])};
}

Kit::Rect parseRect(std::string_view text) {
    std::vector<std::string> pieces;
    SplitString(pieces, text, kNumberDelimiters);
    if (pieces.size() < 4) return {};
    return Kit::Rect(listInt(pieces[0]), listInt(pieces[1]), listInt(pieces[2]), listInt(pieces[3]));
}

// Appends to values without clearing them; a text with no pieces adds nothing and still returns
// true.
bool parseIntList(std::string_view text, std::vector<int>& values) {
    std::vector<std::string> pieces;
    SplitString(pieces, text, kNumberDelimiters);
    for (const std::string& piece : pieces)
        values.push_back(listInt(piece));
    return true;
}
