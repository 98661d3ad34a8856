/*
 * Converts, parses, formats and decodes narrow and wide text. UTF-8 and Windows-1252 conversions
 * are handed to the platform layer, while case mapping and WideToNarrowLocale use the C runtime
 * and so follow its current locale. Number parsing, formatting and entity decoding each have one
 * template behind their narrow and wide forms, so a change there affects both. The functions keep
 * no state of their own between calls.
 */
#include "base/string_utils.h"

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace Kit {

std::wstring Utf8ToWide(std::string_view text) {
    return MultiByteToWide(text, kCodePageUtf8);
}

std::wstring MultiByteToWide(std::string_view text, unsigned int codePage) {
    if (codePage == kCodePageUtf8) return platform::Utf8ToWide(text);
    return platform::Cp1252ToWide(text);
}

std::string WideToUtf8(std::wstring_view text) {
    return platform::WideToUtf8(text);
}

std::string WStringToString(std::wstring_view text) {
    return WideToNarrowLocale(text);
}

// Unlike WideToUtf8, the result depends on the C locale in force at the time of the call.
std::string WideToNarrowLocale(std::wstring_view text) {
    if (text.empty()) return {};
    // wcstombs needs a terminated text, which a view does not promise. It also stops at the first
    // zero character, so anything after one is dropped.
    const std::wstring terminated(text);
    // Most texts fit the stack buffer; only longer ones are measured and allocated.
    constexpr std::size_t kStackBytes = 16384;
    char stackBuffer[kStackBytes];
    const std::size_t n = std::wcstombs(stackBuffer, terminated.c_str(), kStackBytes);
    // wcstombs returns this value when a character has no form in the locale.
    if (n == static_cast<std::size_t>(-1)) return {};
    if (n < kStackBytes) return std::string(stackBuffer, n);
    // With no destination, wcstombs only counts the bytes, terminator excluded.
    const std::size_t needed = std::wcstombs(nullptr, terminated.c_str(), 0);
    if (needed == static_cast<std::size_t>(-1)) return {};
    std::string result(needed, '\0');
    const std::size_t written = std::wcstombs(result.data(), terminated.c_str(), needed + 1);
    result.resize(written == static_cast<std::size_t>(-1) ? 0 : written);
    return result;
}

std::wstring StringToWString(std::string_view text) {
    std::wstring result;
    result.reserve(text.size());
    // The step through unsigned char keeps bytes above 127 positive where char is signed: 0xE9
    // becomes 233.
    for (const char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

std::string CopyString(std::string_view text) {
    return std::string(text);
}

namespace {

// Hands map each byte as unsigned char, because toupper and tolower are undefined for negative
// values other than EOF.
template <class Map> std::string MapBytes(std::string_view text, Map map) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

std::string StringToUpper(std::string_view text) {
    return MapBytes(text, [](unsigned char c) { return std::toupper(c); });
}

std::string UpperCase(std::string_view text) {
    return StringToUpper(text);
}

std::string StringToLower(std::string_view text) {
    return MapBytes(text, [](unsigned char c) { return std::tolower(c); });
}

// Maps one character to one character, so the length never changes.
std::wstring WStringToUpper(std::wstring_view text) {
    std::wstring result(text);
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    return result;
}

// Texts that differ only in case are not less than each other either way, so a map ordered by this
// treats them as one key.
bool StringLessNoCase(std::string_view a, std::string_view b) {
    return platform::CompareNoCase(a, b) < 0;
}

bool WStringToInt(std::wstring_view text, std::int32_t& value) {
    // Set first and written again only on success, so every failure leaves 0.
    value = 0;
    if (text.empty()) return false;
    bool negative = false;
    std::uint32_t base = 10;
    // Accumulated on unsigned words so that long inputs wrap instead of overflowing.
    std::uint32_t result = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        std::uint32_t digit = 0;
        if (i == 0 && c == L'-') {
            negative = true;
            continue;
        }
        // At index 1 a zero result tells "0x" from a text such as "1x", which fails. "0x1F"
        // switches to base 16 here, then gives 1 and 1 * 16 + 15 = 31.
        if ((c == L'x' || c == L'X') && i == 1 && result == 0) {
            base = 16;
            continue;
        }
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<std::uint32_t>(c - L'0');
        } else if (base == 16 && c >= L'A' && c <= L'F') {
            digit = static_cast<std::uint32_t>(c - L'A' + 10);
        } else if (base == 16 && c >= L'a' && c <= L'f') {
            digit = static_cast<std::uint32_t>(c - L'a' + 10);
        } else {
            return false;
        }
        // Wraps modulo 2^32 and does not fail: "4294967297" gives 1.
        result = result * base + digit;
    }
    // Negated while still unsigned, so "-2147483648" reaches the smallest value without signed
    // overflow.
    if (negative) result = 0u - result;
    value = static_cast<std::int32_t>(result);
    return true;
}

namespace {

// Reads the digits directly, so the decimal point is '.' in every locale. For "-12.5" result goes
// 1, 12, then 12 + 5 * 0.1 = 12.5, and the sign is applied last. A text of just "-" or "."
// succeeds with 0.
template <class Char> bool ParseDouble(std::basic_string_view<Char> text, double& value) {
    value = 0;
    if (text.empty()) return false;
    bool negative = false;
    bool fraction = false;
    // The value of the next digit after the point, divided by ten after each one.
    double weight = 0.1;
    double result = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        if (i == 0 && c == Char('-')) {
            negative = true;
        } else if (!fraction && c == Char('.')) {
            fraction = true;
        } else if (c >= Char('0') && c <= Char('9')) {
            const int digit = static_cast<int>(c - Char('0'));
            if (fraction) {
                result += digit * weight;
                weight /= 10;
            } else {
                result = result * 10 + digit;
            }
        } else {
            // A second '.' also ends here, since the point is accepted only while fraction is
            // false.
            return false;
        }
    }
    value = negative ? -result : result;
    return true;
}

} // namespace

bool StringToDouble(std::string_view text, double& value) {
    return ParseDouble(text, value);
}

bool WStringToDouble(std::wstring_view text, double& value) {
    return ParseDouble(text, value);
}

std::string CommaSeparate(std::int32_t value) {
    if (value == 0) return "0";
    if (value < 0) return {};
    const std::string digits = std::to_string(value);
    std::string result;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits is left, but not at the front: "1234567"
        // gets one with 6 and one with 3 digits left, giving "1,234,567".
        if (i != 0 && (digits.size() - i) % 3 == 0) result.push_back(',');
        result.push_back(digits[i]);
    }
    return result;
}

namespace {

// The formatting rule shared by the narrow and the wide form. A result of up to 160
// characters is formatted into a stack buffer that also has room for the terminator.
// Longer results go to a heap buffer that doubles while the text does not fit, up to
// 160 × 2^13 = 1,310,720 characters; a still longer text is cut there.
// The argument list is consumed once per attempt, so each attempt formats from a copy.
// glibc's wide formatter reports truncation as -1 instead of a length, so a negative
// result also means "try a larger buffer".
template <class Char, class Formatter>
std::basic_string<Char> FormatGrowing(const Char* format, va_list args, Formatter vformat) {
    if (format == nullptr) return {};
    constexpr int kStackChars = 160;
    // Tested before doubling, so the last buffer may exceed it: 655360 is still below the limit
    // and doubles to 1310720.
    constexpr int kHeapLimit = 1000000;
    auto attempt = [&](Char* buffer, int capacity) {
        va_list copy;
        va_copy(copy, args);
        // The formatters count the terminator, capacity does not, hence the extra one.
        const int length = vformat(buffer, static_cast<std::size_t>(capacity) + 1, format, copy);
        va_end(copy);
        return length;
    };

    Char stackBuffer[kStackChars + 1];
    int length = attempt(stackBuffer, kStackChars);
    if (length >= 0 && length <= kStackChars)
        return std::basic_string<Char>(stackBuffer, static_cast<std::size_t>(length));

    int size = kStackChars;
    std::vector<Char> heap;
    // Doubling works for both formatters, as the wide one does not report the length needed. A
    // narrow text of 500 characters is tried at 160, 320 and 640.
    while ((length < 0 || length > size) && size < kHeapLimit) {
        size *= 2;
        heap.assign(static_cast<std::size_t>(size) + 1, Char(0));
        length = attempt(heap.data(), size);
    }
    if (length >= 0 && length <= size)
        return std::basic_string<Char>(heap.data(), static_cast<std::size_t>(length));
    // Still too long for the last buffer: keep what was written, at most `size` characters.
    heap[static_cast<std::size_t>(size)] = Char(0);
    // The loop has run at least once when this is reached, so heap is not empty. Each new buffer
    // is filled with zeros, so the text ends where writing stopped.
    return std::basic_string<Char>(heap.data());
}

// vsnprintf returns the length of the whole text even when it was cut, which is what the caller
// compares with the capacity.
int NarrowFormat(char* buffer, std::size_t count, const char* format, va_list args) {
    return std::vsnprintf(buffer, count, format, args);
}

int WideFormat(wchar_t* buffer, std::size_t count, const wchar_t* format, va_list args) {
    return std::vswprintf(buffer, count, format, args);
}

} // namespace

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

// Only copies of args are read, so the caller's list is not advanced and its va_end stays with the
// caller.
std::string FormatStringV(const char* format, va_list args) {
    return FormatGrowing(format, args, NarrowFormat);
}

std::wstring FormatWideString(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring result = FormatWideStringV(format, args);
    va_end(args);
    return result;
}

std::wstring FormatWideStringV(const wchar_t* format, va_list args) {
    return FormatGrowing(format, args, WideFormat);
}

namespace {

// Decodes in one pass and does not look at its own output again, so "&amp;lt;" gives "&lt;" and
// not '<'.
template <class Char> std::basic_string<Char> DecodeEntities(std::basic_string_view<Char> text) {
    struct Entity {
        const char* name;
        char value;
    };
    // Names and values are plain ASCII, so one table serves both character types. The comparison
    // is case-sensitive.
    static constexpr Entity kEntities[] = {
        {"lt", '<'}, {"amp", '&'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}, {"cr", '\n'},
    };
    std::basic_string<Char> result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != Char('&')) {
            result.push_back(text[i]);
            continue;
        }
        // The ';' may be any distance away, and the text up to it is taken as the name: "a & b; c"
        // becomes "a & c".
        const std::size_t end = text.find(Char(';'), i + 1);
        if (end == std::basic_string_view<Char>::npos) {
            result.push_back(text[i]);
            continue;
        }
        const std::basic_string_view<Char> name = text.substr(i + 1, end - i - 1);
        // Stays when no name matches, which includes numeric references such as "&#65;".
        Char decoded = Char('&');
        for (const Entity& entity : kEntities) {
            const std::string_view entityName(entity.name);
            // The sizes must be compared first, because std::equal reads as many characters from
            // entityName as name has.
            if (name.size() == entityName.size() &&
                std::equal(name.begin(), name.end(), entityName.begin(),
                           [](Char a, char b) { return a == static_cast<Char>(b); })) {
                decoded = static_cast<Char>(entity.value);
                break;
            }
        }
        result.push_back(decoded);
        // Moves to the ';', which the loop's own step then passes.
        i = end;
    }
    return result;
}

} // namespace

std::string XmlDecode(std::string_view text) {
    return DecodeEntities(text);
}

std::wstring XmlDecodeWide(std::wstring_view text) {
    return DecodeEntities(text);
}

} // namespace Kit

std::wstring utf8ToWide(std::string_view text) {
    return Kit::Utf8ToWide(text);
}

std::string wideToUtf8(std::wstring_view text) {
    return Kit::WideToUtf8(text);
}
