#pragma once

// Text conversions the platform decides. Wide strings hold Unicode code points (wchar_t is
// 32 bits here). Nothing throws: invalid input is replaced with U+FFFD (or '?' where the
// target encoding cannot hold a character).

#include <string>
#include <string_view>

namespace platform {

// UTF-8 → code points; every invalid or truncated sequence becomes one U+FFFD.
[[nodiscard]] std::wstring Utf8ToWide(std::string_view utf8);
// Code points → UTF-8; surrogates and values past U+10FFFF become U+FFFD.
[[nodiscard]] std::string WideToUtf8(std::wstring_view wide);

// Windows-1252 byte → code point, and back. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which
// the code page leaves undefined, map to the C1 controls of the same value as the system does.
[[nodiscard]] wchar_t Cp1252ToWide(unsigned char byte);
// Returns false when the code point has no Windows-1252 byte.
[[nodiscard]] bool WideToCp1252(wchar_t ch, unsigned char& byte);
[[nodiscard]] std::wstring Cp1252ToWide(std::string_view bytes);
// Characters without a byte become '?'.
[[nodiscard]] std::string WideToCp1252(std::wstring_view wide);

// Byte-wise ASCII case folding, as _stricmp / _strnicmp compare: <0, 0, >0.
[[nodiscard]] int CompareNoCase(std::string_view a, std::string_view b);
[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view b);
[[nodiscard]] std::string ToLowerAscii(std::string_view s);

// Start-up: a UTF-8 LC_CTYPE, so towupper, iswalnum and the multibyte conversions know every
// character, while numbers keep being parsed and printed in the C locale (LC_NUMERIC "C").
// False when the system has no UTF-8 locale (the character class then stays "C").
bool InitLocale();

} // namespace platform
