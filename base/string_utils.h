#pragma once

// Text conversion, case, number parsing, printf-style formatting and XML entity decoding.
// Narrow strings are bytes; wide strings hold Unicode code points (wchar_t is 32 bits here).
// No conversion throws: text that cannot be converted is replaced (U+FFFD for UTF-8).

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kit {

inline constexpr unsigned int kCodePageUtf8 = 65001;

// Narrow UTF-8 → wide, as MultiByteToWide with code page 65001.
[[nodiscard]] std::wstring Utf8ToWide(std::string_view text);
// Code page 65001 reads the text as UTF-8; every other code page (the "ANSI" ones included)
// is read as Windows-1252, the only single-byte code page of this platform.
[[nodiscard]] std::wstring MultiByteToWide(std::string_view text, unsigned int codePage);
// Wide → narrow UTF-8; characters UTF-8 cannot hold become U+FFFD.
[[nodiscard]] std::string WideToUtf8(std::wstring_view text);
// Wide → narrow through the C runtime's wcstombs in the current locale. Text the locale
// cannot represent gives an empty result.
[[nodiscard]] std::string WStringToString(std::wstring_view text);
[[nodiscard]] std::string WideToNarrowLocale(std::wstring_view text);
// Narrow → wide by widening each byte to the character of the same value (0..255).
[[nodiscard]] std::wstring StringToWString(std::string_view text);
// The identity conversion, where a narrow text becomes the framework's narrow string.
[[nodiscard]] std::string CopyString(std::string_view text);

// Byte-wise toupper / tolower of the C runtime (the C locale's ASCII rules).
[[nodiscard]] std::string StringToUpper(std::string_view text);
[[nodiscard]] std::string UpperCase(std::string_view text);
[[nodiscard]] std::string StringToLower(std::string_view text);
[[nodiscard]] std::wstring WStringToUpper(std::wstring_view text);
// a sorts before b under a case-insensitive byte comparison (_stricmp): the ordering of the
// system's case-insensitive maps.
[[nodiscard]] bool StringLessNoCase(std::string_view a, std::string_view b);
// The first `shown` bytes of `text`, with "..." after them when there was more: how a log line
// quotes a text from a damaged file, which may be of any length.
[[nodiscard]] inline std::string ClippedText(std::string_view text, std::size_t shown) {
    std::string clipped(text.substr(0, shown));
    if (text.size() > shown) clipped += "...";
    return clipped;
}
// Whether `part` occurs in `text` (an empty part always does).
[[nodiscard]] constexpr bool StringContains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
struct StringLessNoCaseCompare {
    [[nodiscard]] bool operator()(const std::string& a, const std::string& b) const {
        return StringLessNoCase(a, b);
    }
};

// Decimal, or hexadecimal after a leading "0x"/"0X"; an optional leading '-' (not together
// with "0x"). Any other character fails with value 0. A lone '-' gives 0 and succeeds.
[[nodiscard]] bool WStringToInt(std::wstring_view text, std::int32_t& value);
// Digits with at most one '.', optional leading '-': no exponent, no '+', no blanks.
[[nodiscard]] bool StringToDouble(std::string_view text, double& value);
[[nodiscard]] bool WStringToDouble(std::wstring_view text, double& value);
// Thousands separated by ','; 0 gives "0", a negative number an empty text.
[[nodiscard]] std::string CommaSeparate(std::int32_t value);

// printf-style formatting. A result of up to 160 characters is formatted on the stack; longer
// ones on the heap, up to 1,310,720 characters, where a longer result is cut.
[[nodiscard]] std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[nodiscard]] std::string FormatStringV(const char* format, va_list args)
    __attribute__((format(printf, 1, 0)));
[[nodiscard]] std::wstring FormatWideString(const wchar_t* format, ...);
[[nodiscard]] std::wstring FormatWideStringV(const wchar_t* format, va_list args);

// Decodes &lt; &amp; &gt; &quot; &apos; &nbsp; (a plain space) and &cr; (a line feed); any other
// entity gives '&'. An '&' without a later ';' stays as it is.
[[nodiscard]] std::string XmlDecode(std::string_view text);
[[nodiscard]] std::wstring XmlDecodeWide(std::wstring_view text);

} // namespace Kit

// The one UTF-8 conversion pair of the game. Invalid input is replaced with U+FFFD; neither
// ever throws.
[[nodiscard]] std::wstring utf8ToWide(std::string_view text);
[[nodiscard]] std::string wideToUtf8(std::wstring_view text);
