// The descriptor command language: file reading in its three encodings, command assembly,
// tokenizing with its errors, and the value readers over defines.
#include "render/fonts/desc_parser.h"

#include "base/string_utils.h"
#include "tests/base/data_log_capture.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

using Kit::DataElement;
using Kit::DescParser;
using Kit::ListDataElement;
using Kit::SingleDataElement;

// Records each command formatted, with the line it started on; "Fail" fails.
class RecordingParser : public DescParser {
public:
    // Stands in for a real command handler. Besides recording, it carries out "Define", so that
    // the reader tests have names to look up. Returning false is what makes ParseCommandText or
    // LoadFile fail.
    bool HandleCommand(const ListDataElement& command) override {
        std::wstring text = FormatElement(command);
        // Recorded before anything can fail, so a refused command and its line still show up in
        // the lists.
        mCommands.push_back(text);
        mLines.push_back(mCurrentLineNum);
        // The cast is unchecked: it relies on the command having at least one element and on the
        // first being a single word, not a list.
        const auto& first = static_cast<const SingleDataElement&>(*command.mElementVector[0]);
        if (first.mString == L"Define" && command.mElementVector.size() == 3) {
            ListDataElement value;
            if (command.mElementVector[2]->mIsList) {
                // Lists are resolved when defined, not when read: names inside are replaced by
                // their values at this moment, so a name has to be defined before a list that uses
                // it. The key is upper case, which lets lookups ignore case. Duplicate is needed
                // because value is a local that ends with this block.
                if (!ResolveList(static_cast<const ListDataElement&>(*command.mElementVector[2]), value))
                    return false;
                mDefineMap[Kit::WStringToUpper(
                    static_cast<const SingleDataElement&>(*command.mElementVector[1]).mString)] =
                    value.Duplicate();
            } else {
                // A single value is stored as written, with its quotes and without following a
                // name it may hold; ReadText strips the quotes later.
                mDefineMap[Kit::WStringToUpper(
                    static_cast<const SingleDataElement&>(*command.mElementVector[1]).mString)] =
                    command.mElementVector[2]->Duplicate();
            }
        }
        return first.mString != L"Fail";
    }
    std::vector<std::wstring> mCommands;
    // Runs parallel to mCommands: entry i is the line on which command i began.
    std::vector<int> mLines;
};

// Binary mode keeps "\r\n", byte order marks and zero bytes exactly as given, which the line and
// encoding tests depend on.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Builds an element directly, bypassing the tokenizer, so any quotes in the text stay part of it.
std::unique_ptr<SingleDataElement> Word(const wchar_t* text) {
    return std::make_unique<SingleDataElement>(text);
}

TEST(DescParser, TokenizesWordsQuotesAndLists) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"Cmd a b,c\td", L"(Cmd, a, b, c, d)"},
        {L"Cmd (1 2 (3 4)) x", L"(Cmd, (1, 2, (3, 4)), x)"},
        {L"Cmd 'a b;(c)' \"d 'e'\"", L"(Cmd, 'a b;(c)', \"d 'e'\")"},
        {L"Cmd a\\ b \\(x", L"(Cmd, a b, (x)"},
        {L"Cmd 'it''s'", L"(Cmd, 'it''s')"},
        {L"   ", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.in)));
        RecordingParser parser;
        ASSERT_TRUE(parser.ParseCommandText(c.in));
        // Blank text succeeds without reaching HandleCommand, hence the check for an empty list
        // before reading entry 0.
        EXPECT_EQ(parser.mCommands.empty() ? L"" : parser.mCommands[0], c.out);
    }
}

TEST(DescParser, TokenizerErrors) {
    struct Case {
        std::wstring in;
        const char* error;
    };
    // A "(" directly after a word is an error, so a list needs a separator before it. The first
    // item has to be a word, which is why "(Cmd) a" has no command.
    const Case cases[] = {
        {L"Cmd a)", "Unexpected List End"},
        {L"Cmd ab(c)", "Unexpected List Start"},
        {L"Cmd 'abc", "Unterminated Single Quotes"},
        {L"Cmd \"abc", "Unterminated Double Quotes"},
        {L"Cmd (a (b)", "Unterminated List"},
        {L"(Cmd) a", "Missing Command"},
        // Nesting is bounded: the 64th "(" still parses, the 65th is refused.
        {L"Cmd " + std::wstring(64, L'(') + std::wstring(64, L')'), ""},
        {L"Cmd " + std::wstring(65, L'(') + std::wstring(65, L')'), "Unexpected List Start"},
        {L"Cmd " + std::wstring(100000, L'('), "Unexpected List Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        RecordingParser parser;
        // An empty expected error marks a case that must parse.
        EXPECT_EQ(parser.ParseCommandText(c.in), *c.error == 0);
        EXPECT_EQ(parser.mError, c.error);
    }
}

TEST(DescParser, StripQuotesAndLiterals) {
    // Only the enclosing kind of quote is halved when doubled, and text that doesn't open with a
    // quote is returned unchanged.
    EXPECT_EQ(DescParser::StripQuotes(L"'it''s'"), L"it's");
    EXPECT_EQ(DescParser::StripQuotes(L"\"say \"\"hi\"\"\""), L"say \"hi\"");
    EXPECT_EQ(DescParser::StripQuotes(L"\"it's\""), L"it's");
    EXPECT_EQ(DescParser::StripQuotes(L"plain'"), L"plain'");
    // A leading digit, sign or quote is enough: "+x" counts although it is no number. Text that is
    // not a literal is taken as the name of a define.
    for (const wchar_t* literal : {L"0", L"-3", L"+x", L"'q'", L"\"q\""})
        EXPECT_TRUE(DescParser::IsLiteral(literal)) << literal;
    for (const wchar_t* name : {L"", L"Row", L"_x"})
        EXPECT_FALSE(DescParser::IsLiteral(name));
}

TEST(DescParser, ReadersResolveDefines) {
    RecordingParser parser;
    ASSERT_TRUE(parser.ParseCommandText(L"Define Widths (5 7 6)"));
    ASSERT_TRUE(parser.ParseCommandText(L"Define Name 'Main'"));
    ASSERT_TRUE(parser.ParseCommandText(L"Define Nested (Widths 'a' 1)"));

    std::vector<std::int32_t> ints;
    EXPECT_TRUE(parser.ReadIntList(*Word(L"widths"), ints));
    EXPECT_EQ(ints, (std::vector<std::int32_t>{5, 7, 6}));
    std::wstring text;
    EXPECT_TRUE(parser.ReadText(*Word(L"NAME"), text));
    EXPECT_EQ(text, L"Main");
    EXPECT_TRUE(parser.ReadText(*Word(L"'x''y'"), text));
    EXPECT_EQ(text, L"x'y");
    EXPECT_FALSE(parser.ReadText(*Word(L"Widths"), text)); // a defined list is no text

    DataElement* nested = parser.LookupDefine(L"nested");
    ASSERT_NE(nested, nullptr);
    // Widths was expanded in place, and 'a' lost its quotes while the list was resolved, unlike in
    // a command that is only tokenized.
    EXPECT_EQ(DescParser::FormatElement(*nested), L"((5, 7, 6), a, 1)");

    // A single naming nothing: ReadTextList reports the dereference error, ReadList is silent;
    // a single naming a single value fails silently in both.
    std::vector<std::wstring> texts;
    // Cleared so that the next check sees this call's error and not one left by an earlier read.
    parser.mError.clear();
    EXPECT_FALSE(parser.ReadTextList(*Word(L"Missing"), texts));
    EXPECT_EQ(parser.mError, "Unable to Dereference \"Missing\"");
    parser.mError.clear();
    ListDataElement list;
    EXPECT_FALSE(parser.ReadList(*Word(L"Missing"), list));
    EXPECT_FALSE(parser.ReadTextList(*Word(L"Name"), texts));
    EXPECT_EQ(parser.mError, "");
    // A list item that is itself a list is no text.
    EXPECT_FALSE(parser.ReadTextList(*nested, texts));

    std::vector<double> numbers;
    ListDataElement values;
    values.mElementVector.push_back(Word(L"1"));
    values.mElementVector.push_back(Word(L"0.5"));
    EXPECT_TRUE(parser.ReadNumberList(values, numbers));
    EXPECT_EQ(numbers, (std::vector<double>{1.0, 0.5}));
    values.mElementVector.push_back(Word(L"1e3"));
    // Exponents are not part of the accepted number syntax, and one bad item fails the whole list.
    EXPECT_FALSE(parser.ReadNumberList(values, numbers));
}

TEST(DescParser, ResolvedValuesCannotGrowWithoutBound) {
    // Each define doubles the previous one; copying must stop before memory runs out.
    RecordingParser parser;
    ASSERT_TRUE(parser.ParseCommandText(L"Define A0 (1 2 3 4 5 6 7 8)"));
    bool failed = false;
    // A0 holds 8 numbers and each step doubles that, so A10 would hold 8 × 1024 = 8192 and A39
    // over four trillion. The loop ends at the first refusal.
    for (int i = 1; i < 40 && !failed; ++i) {
        std::wstring prev = L"A" + std::to_wstring(i - 1);
        failed =
            !parser.ParseCommandText(L"Define A" + std::to_wstring(i) + L" (" + prev + L" " + prev + L")");
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(parser.mError, "List Size Mismatch");

    // Each define wraps the previous one once more; depth is bounded too.
    RecordingParser deep;
    ASSERT_TRUE(deep.ParseCommandText(L"Define B0 (1)"));
    failed = false;
    // Each command has just one pair of parentheses, so the tokenizer's nesting limit is never
    // reached; the depth comes from resolving. B1 is ((1)), and Bn is n + 1 lists deep.
    for (int i = 1; i < 200 && !failed; ++i)
        failed =
            !deep.ParseCommandText(L"Define B" + std::to_wstring(i) + L" (B" + std::to_wstring(i - 1) + L")");
    EXPECT_TRUE(failed);
    EXPECT_EQ(deep.mError, "Unexpected List Start");
}

TEST(DescParser, AssemblesCommandsFromLines) {
    // A "#" starts a comment only as the first non-blank character of a line. A line end merely
    // separates words; a semicolon outside quotes, or the end of the file, closes a command.
    const std::string text = "# a comment line\n"
                             "First a; Second 'x;y'\n"
                             "  b\n"
                             "    # comment inside a command\n"
                             "  c;Third #not-a-comment;\r\n"
                             "\n"
                             "Fourth";
    WriteFile("plain.txt", text);
    RecordingParser parser;
    ASSERT_TRUE(parser.LoadFile("plain.txt"));
    EXPECT_EQ(parser.mCommands, (std::vector<std::wstring>{L"(First, a)", L"(Second, 'x;y', b, c)",
                                                           L"(Third, #not-a-comment)", L"(Fourth)"}));
    EXPECT_EQ(parser.mLines, (std::vector<int>{2, 2, 5, 7}));
    EXPECT_EQ(parser.mCurrentLine, L"");
}

TEST(DescParser, ReportsTheLineACommandStartsOn) {
    std::string text;
    for (int i = 1; i < 12; ++i)
        text += "Ok;\n";
    text += "Fail a\nb\nc;\nNever;";
    WriteFile("lines.txt", text);
    RecordingParser parser;
    EXPECT_FALSE(parser.LoadFile("lines.txt"));
    EXPECT_EQ(parser.mLines.back(), 12);
    EXPECT_EQ(parser.mCommands.back(), L"(Fail, a, b, c)"); // nothing after the failure runs
}

TEST(DescParser, ReadsThreeEncodingsAlike) {
    const std::string ascii = "Cmd 'caf\xE9' (1 2);"; // é in Windows-1252
    // The literal is split after the byte order mark because "C" is a hex digit and would
    // otherwise be read as part of the \xBF escape.
    const std::string utf8 = "\xEF\xBB\xBF"
                             "Cmd 'caf\xC3\xA9' (1 2);";
    std::string utf16 = "\xFF\xFE";
    // Low byte first, matching the FF FE mark. Every character here fits one 16-bit unit, so no
    // surrogates are needed.
    for (wchar_t c : std::wstring(L"Cmd 'caf\u00E9' (1 2);"))
        utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    // A surrogate pair (U+1F600) becomes one code point.
    std::string pair = "\xFF\xFE"
                       "C\0m\0d\0 \0\x3D\xD8\x00\xDE"s;
    WriteFile("ansi.txt", ascii);
    WriteFile("utf8.txt", utf8);
    WriteFile("utf16.txt", utf16);
    WriteFile("pair.txt", pair);
    for (const char* path : {"ansi.txt", "utf8.txt", "utf16.txt"}) {
        RecordingParser parser;
        EXPECT_TRUE(parser.LoadFile(path)) << path;
        EXPECT_EQ(parser.mCommands, (std::vector<std::wstring>{L"(Cmd, 'caf\u00E9', (1, 2))"})) << path;
    }
    RecordingParser parser;
    EXPECT_TRUE(parser.LoadFile("pair.txt"));
    // The units 0xD83D and 0xDE00 combine as 0x10000 + 0x3D × 0x400 + 0x200 = 0x1F600.
    EXPECT_EQ(parser.mCommands, (std::vector<std::wstring>{L"(Cmd, \U0001F600)"}));
}

// Each refused file leaves one log line naming it and the reason. A FIFO would block the
// open and /dev/zero never ends; both are refused at once.
TEST(DescParser, RefusedFilesFailWithOneLogLine) {
    const platform_test::TempFolder folder;
    const std::string shortFile = folder.Write("short.txt", "Ab");
    const std::string fifo = folder / "fifo.txt";
    // Has to be an ASSERT: a missing file gives the same reason as a FIFO, so a failed creation
    // would otherwise pass unnoticed. The same goes for the link below.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = folder / "zero.txt";
    // The link itself is harmless to open; the refusal depends on the type of the file it leads
    // to.
    ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
    // One byte over the limit. All blanks would also count as holding no command, so the expected
    // reason shows that the size is checked first.
    std::string big(DescParser::kMaxFileSize + 1, ' ');
    const std::string bigFile = folder.Write("big.txt", big);
    big = std::string();
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {shortFile, "shorter than three bytes"},
        {folder / "missing.txt", "missing, or not a regular file"},
        {fifo, "missing, or not a regular file"},
        {zero, "missing, or not a regular file"},
        {bigFile, "larger than"},
        // Cut short after its opening comment: nothing but comments and blanks.
        {folder.Write("comment.txt", "# Font descriptor of the title font\n"), "holds no command"},
        {folder.Write("cut.txt", "# Font descriptor\n# of the title font\n  \n;;\n# Def"),
         "holds no command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh capture for each case, set up before LoadFile, keeps the one-line count to a
        // single file.
        data_test::DataLogCapture log;
        RecordingParser parser;
        EXPECT_FALSE(parser.LoadFile(c.path));
        EXPECT_TRUE(parser.mCommands.empty());
        EXPECT_TRUE(log.OneLineWith({"\"" + c.path + "\"", c.reason})) << testing::PrintToString(log.Lines());
    }
}

// Numbers are held inside the data range rather than wrapped (a wrapped line spacing or size
// could be anything), each clamp with one log line; numbers in range read as before.
TEST(DescParser, NumbersAreHeldInTheDataRange) {
    RecordingParser parser;
    // The range is symmetric, from -max to max. The last row shows its bound: 16777216 is returned
    // as it is and logs nothing, since only values beyond the bound are clamped.
    const int max = Kit::kMaxDataInt;
    const struct {
        const wchar_t* text;
        std::int32_t value;
        bool logged;
    } ints[] = {
        {L"99999999999999999999", max, true},
        {L"-2147483648", -max, true},
        {L"2147483647", max, true},
        {L"0xFFFFFFFFFF", max, true},
        {L"0x7FFFFFFF", max, true},
        {L"0x10", 16, false},
        {L"-5", -5, false},
        {L"16777216", max, false},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(Kit::WideToUtf8(c.text));
        data_test::DataLogCapture log;
        std::int32_t value = 0;
        // A clamped number still counts as read, so the caller gets true and only the log tells of
        // the change.
        EXPECT_TRUE(parser.ReadDataInt(c.text, value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u);
    }
    data_test::DataLogCapture log;
    std::int32_t value = 0;
    EXPECT_FALSE(parser.ReadDataInt(L"1e20", value)); // not this syntax: refused as before

    ListDataElement values;
    values.mElementVector.push_back(Word(L"99999999999999999999"));
    values.mElementVector.push_back(Word(L"-99999999999"));
    std::vector<std::int32_t> intList;
    EXPECT_TRUE(parser.ReadIntList(values, intList));
    EXPECT_EQ(intList, (std::vector<std::int32_t>{max, -max}));
    std::vector<double> numbers;
    EXPECT_TRUE(parser.ReadNumberList(values, numbers));
    EXPECT_EQ(numbers, (std::vector<double>{Kit::kMaxDataReal, -Kit::kMaxDataReal}));
    // Two values clamped by each of two readers make four lines; the refused "1e20" above falls
    // under the same capture and adds none.
    EXPECT_EQ(log.Lines().size(), 4u);
}

} // namespace
