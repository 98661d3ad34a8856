/*
 * Checks the conversions between UTF-8, wide strings and Windows-1252, the ASCII-only case
 * folding, and the locale set-up. Input that cannot be converted is replaced by a substitute
 * character instead of failing.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace {

TEST(Utf8, RoundTripsAndReplacesInvalidInput) {
    const std::wstring wide = L"Gr\u00fc\u00dfe \u20ac \U0001F600";
    EXPECT_EQ(platform::Utf8ToWide(platform::WideToUtf8(wide)), wide);
    struct Case {
        const char* name;
        std::string in;
        std::wstring out;
    };
    // The first literal is in two pieces because a hex escape would otherwise swallow the b.
    const Case cases[] = {
        {"lone continuation",
         "a\x80"
         "b",
         L"a\uFFFDb"},
        {"truncated at end", "a\xE2\x82", L"a\uFFFD"},
        {"overlong", "\xC0\xAF", L"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD"},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Utf8ToWide(c.in), c.out);
    }
    // One past the last code point, 0x10FFFF; the expected bytes are U+FFFD in UTF-8.
    EXPECT_EQ(platform::WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(Cp1252, MapsTheHighBlock) {
    EXPECT_EQ(platform::Cp1252ToWide(0x80), L'\u20AC');
    EXPECT_EQ(platform::Cp1252ToWide(0xE9), L'\u00E9');
    // Windows-1252 assigns no character to 0x81, so it keeps its number.
    EXPECT_EQ(platform::Cp1252ToWide(0x81), L'\u0081');
    EXPECT_EQ(platform::WideToCp1252(L"\u20AC\u00E9\u4E00"), "\x80\xE9?");
}

TEST(CaseFolding, IsAsciiOnly) {
    EXPECT_EQ(platform::CompareNoCase("Images\\Bg.PNG", "images\\bg.png"), 0);
    EXPECT_LT(platform::CompareNoCase("abc", "abd"), 0);
    EXPECT_LT(platform::CompareNoCase("ab", "abc"), 0);
    EXPECT_FALSE(platform::EqualsNoCase("\xC9", "\xE9")); // no folding outside ASCII
    EXPECT_EQ(platform::ToLowerAscii("MiXeD"), "mixed");
}

} // namespace

namespace {

TEST(Locale, CharacterClassesAreUnicodeAndNumbersStayC) {
    // Changes the locale of the whole process, yet the decimal separator must stay a point:
    // "1.50", not "1,50".
    ASSERT_TRUE(platform::InitLocale());
    EXPECT_EQ(std::towupper(L'\u00e9'), L'\u00c9');
    EXPECT_TRUE(std::iswalnum(L'\u00df'));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 1.5);
    EXPECT_STREQ(buf, "1.50");
    EXPECT_DOUBLE_EQ(std::strtod("2.25", nullptr), 2.25);
}

} // namespace
