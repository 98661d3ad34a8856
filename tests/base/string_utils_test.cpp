/*
 * Checks the text helpers: conversions between UTF-8, wide, code page and locale text, case
 * folding, number parsing, printf-style formatting and entity decoding. Many tests run tables of
 * input and expected output; the double and entity tables drive the narrow and the wide form
 * alike. Inputs sit where behaviour changes, such as buffer sizes, invalid bytes and half-written
 * numbers. The locale is shared by the whole process, so the test that changes it puts it back.
 */
#include "base/string_utils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <string>

namespace {

TEST(TextConversion, Utf8RoundTripAndReplacement) {
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x9F
    // and the letter e would be read as one number.
    EXPECT_EQ(Kit::Utf8ToWide("Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x82\xAC"),
              L"Gr\u00FC\u00DFe \u20AC");
    EXPECT_EQ(Kit::WideToUtf8(L"\u00FC\u20AC\U0001F600"), "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Kit::Utf8ToWide(""), L"");
    EXPECT_EQ(Kit::WideToUtf8(L""), "");
    // Invalid input never throws; it is replaced.
    EXPECT_EQ(Kit::Utf8ToWide("a\xFF"
                              "b"),
              L"a\uFFFDb");
    EXPECT_EQ(Kit::MultiByteToWide("\x80", 1252), L"\u20AC");
    EXPECT_EQ(Kit::MultiByteToWide("\xE2\x82\xAC", Kit::kCodePageUtf8), L"\u20AC");
}

TEST(TextConversion, GameConversionsSubstituteInsteadOfThrowing) {
    // A lone surrogate and a value past U+10FFFF have no UTF-8 form.
    std::wstring bad = L"a";
    // Added by cast, since a literal may not name a surrogate or a value past U+10FFFF. The value
    // below needs a wchar_t wider than 16 bits.
    bad.push_back(static_cast<wchar_t>(0xD800));
    bad.push_back(static_cast<wchar_t>(0x110000));
    bad.push_back(L'b');
    // EF BF BD is U+FFFD, written once for each bad value.
    EXPECT_EQ(wideToUtf8(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD"
                               "b");
    EXPECT_EQ(utf8ToWide("\xC3\xA9t\xC3\xA9"), L"\u00E9t\u00E9");
    // The first two bytes of a three-byte character give one replacement, not two.
    EXPECT_EQ(utf8ToWide("\xE2\x82"), L"\uFFFD");
    EXPECT_EQ(wideToUtf8(L""), "");
}

TEST(TextConversion, StringToWStringWidensEachByte) {
    // No code page: byte 0x80 becomes U+0080, not the euro sign.
    EXPECT_EQ(Kit::StringToWString("A\x80\xFF"), std::wstring(L"A\u0080\u00FF"));
    EXPECT_EQ(Kit::CopyString("same"), "same");
}

TEST(TextConversion, WStringToStringUsesTheCurrentLocale) {
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(Kit::WStringToString(L"plain ascii"), "plain ascii");
    // The C locale cannot represent U+00E9: the whole result is empty.
    EXPECT_EQ(Kit::WStringToString(L"caf\u00E9"), "");
    // A text longer than the 16,384-byte stack buffer is converted whole.
    const std::wstring longText(20000, L'x');
    EXPECT_EQ(Kit::WideToNarrowLocale(longText), std::string(20000, 'x'));
    // Exactly the buffer size, so the characters fit but a terminator would not.
    EXPECT_EQ(Kit::WideToNarrowLocale(std::wstring(16384, L'y')), std::string(16384, 'y'));
    // Not every system has this locale; without it the check is skipped.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        EXPECT_EQ(Kit::WStringToString(L"caf\u00E9"), "caf\xC3\xA9");
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Case, UpperLowerAndOrdering) {
    EXPECT_EQ(Kit::StringToUpper("abc-Xyz_9"), "ABC-XYZ_9");
    EXPECT_EQ(Kit::UpperCase("main.pak"), "MAIN.PAK");
    EXPECT_EQ(Kit::StringToLower("Fonts\\Windsor8.TXT"), "fonts\\windsor8.txt");
    EXPECT_EQ(Kit::WStringToUpper(L"abc"), L"ABC");
    EXPECT_TRUE(Kit::StringLessNoCase("apple", "Banana"));
    EXPECT_FALSE(Kit::StringLessNoCase("BANANA", "apple"));
    EXPECT_FALSE(Kit::StringLessNoCase("Same", "sAME"));
    // _stricmp folds to lower case, so '_' (0x5F) sorts before every letter.
    EXPECT_TRUE(Kit::StringLessNoCase("_", "Z"));

    std::map<std::string, int, Kit::StringLessNoCaseCompare> byName;
    byName["Level"] = 1;
    // Finds the entry made as "Level", since neither spelling is less than the other, and
    // overwrites its 1.
    byName["LEVEL"] = 2;
    EXPECT_EQ(byName.size(), 1u);
    EXPECT_EQ(byName["level"], 2);
}

TEST(Numbers, WStringToInt) {
    struct Case {
        const wchar_t* text;
        bool ok;
        std::int32_t value;
    };
    // A bare "-" or "0x" is accepted and gives 0. Hex needs its prefix and takes no sign; a plus
    // sign and leading spaces are refused.
    const Case cases[] = {
        {L"0x1F", true, 31}, {L"0XfF", true, 255}, {L"-12", true, -12},
        {L"42", true, 42},   {L"12x", false, 0},   {L"-0x5", false, 0},
        {L"", false, 0},     {L"-", true, 0},      {L"1x5", false, 0},
        {L"x5", false, 0},   {L"1F", false, 0},    {L" 1", false, 0},
        {L"+1", false, 0},   {L"0x", true, 0},     {L"2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << Kit::WideToUtf8(c.text));
        // A failed parse stores 0, so 77 must be gone in every case.
        std::int32_t value = 77;
        EXPECT_EQ(Kit::WStringToInt(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

TEST(Numbers, StringToDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // The point may lack digits on one side, but exponents, a plus sign and a second point are
    // refused, with 0 stored.
    const Case cases[] = {
        {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"1e3", false, 0},   {".5", true, 0.5}, {"5.", true, 5},
        {"", false, 0},       {"+1", false, 0},     {"1.2.3", false, 0}, {" 1", false, 0},  {"12", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 77;
        EXPECT_EQ(Kit::StringToDouble(c.text, value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.value);
        double wideValue = 77;
        EXPECT_EQ(Kit::WStringToDouble(Kit::Utf8ToWide(c.text), wideValue), c.ok);
        EXPECT_DOUBLE_EQ(wideValue, c.value);
    }
}

TEST(Numbers, CommaSeparate) {
    EXPECT_EQ(Kit::CommaSeparate(1234567), "1,234,567");
    EXPECT_EQ(Kit::CommaSeparate(999), "999");
    EXPECT_EQ(Kit::CommaSeparate(1000), "1,000");
    EXPECT_EQ(Kit::CommaSeparate(0), "0");
    // A negative number gives an empty text, while 0 still gives its digit.
    EXPECT_EQ(Kit::CommaSeparate(-5), "");
    EXPECT_EQ(Kit::CommaSeparate(2147483647), "2,147,483,647");
}

TEST(Format, NarrowLengthsAroundTheStackBuffer) {
    // 160 characters fit the stack buffer together with the terminator; 161 and more take
    // the heap path, which formats again from the same arguments; every result is whole.
    for (const int length : {1, 159, 160, 161, 320, 321, 2000}) {
        SCOPED_TRACE(length);
        // %*d takes the width from the arguments, so the result is exactly length characters: for
        // 160, 159 spaces and the 7.
        EXPECT_EQ(Kit::FormatString("%*d", length, 7),
                  std::string(static_cast<std::size_t>(length - 1), ' ') + "7");
    }
    EXPECT_EQ(Kit::FormatString("%*d|%s", 2000, 7, "end"), std::string(1999, ' ') + "7|end");
    EXPECT_EQ(Kit::FormatString("%d-%s-%.2f", 12, "x", 1.5), "12-x-1.50");
    EXPECT_EQ(Kit::FormatString("%s", ""), "");
}

TEST(Format, WideLengthsAroundTheStackBuffer) {
    for (const int length : {1, 160, 161, 2000}) {
        SCOPED_TRACE(length);
        const std::wstring fill(static_cast<std::size_t>(length), L'\u00E9');
        EXPECT_EQ(Kit::FormatWideString(L"%ls", fill.c_str()), fill);
    }
    // 2.25 is exact in binary, so %.1f meets a tie and rounds to the even digit, 2.2.
    EXPECT_EQ(Kit::FormatWideString(L"%d %ls %.1f", 5, L"w\u20AC", 2.25), L"5 w\u20AC 2.2");
    // Every argument is read again on each attempt: numbers after a long text survive.
    const std::wstring longText(2000, L'z');
    EXPECT_EQ(Kit::FormatWideString(L"%ls|%d|%ls", longText.c_str(), 42, L"end"), longText + L"|42|end");
}

TEST(Format, ResultsPastTheLastBufferAreCut) {
    // A result of kLimit characters is still whole; at kLimit + 5 the last 5 are dropped and the
    // rest is returned.
    constexpr int kLimit = 1310720;
    EXPECT_EQ(Kit::FormatString("%*d", kLimit + 5, 1).size(), static_cast<std::size_t>(kLimit));
    EXPECT_EQ(Kit::FormatString("%*d", kLimit, 1).size(), static_cast<std::size_t>(kLimit));
    const std::wstring cut = Kit::FormatWideString(L"%*d", kLimit + 5, 1);
    EXPECT_EQ(cut.size(), static_cast<std::size_t>(kLimit));
    // The digit stood at index kLimit + 4, past the cut, so only padding is left.
    EXPECT_EQ(cut.find_first_not_of(L' '), std::wstring::npos);
}

TEST(XmlDecode, Entities) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Everything from '&' to the next ';' is taken as one entity, spaces included. An unknown name
    // is dropped and only the '&' stays, so "& x ;y" gives "&y". With no ';' after it, the '&' is
    // plain text.
    const Case cases[] = {
        {"&lt;b&gt;", "<b>"},
        {"a&cr;b", "a\nb"},
        {"&bogus;x", "&x"},
        {"fish & chips", "fish & chips"},
        {"&amp;&quot;&apos;", "&\"'"},
        {"a&nbsp;b", "a b"},
        {"& x ;y", "&y"},
        {"&", "&"},
        {"&;", "&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Kit::XmlDecode(c.in), c.out);
        EXPECT_EQ(Kit::XmlDecodeWide(Kit::Utf8ToWide(c.in)), Kit::Utf8ToWide(c.out));
    }
}

} // namespace
