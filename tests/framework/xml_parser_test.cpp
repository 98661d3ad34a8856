// The framework's XML reader: each input is read to its end, and what it yields is written
// out one element a line ("S name {attr=value} @section", "E name @section", "T text",
// "I name|text", "C text"), then either "end" or the error with its line.

#include "framework/resources/xml_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Attributes are walked through mAttributeOrder, because the order in the source is part of what
// the cases check; mAttributes serves only to look up each value. A name listed in the order but
// absent from the map would make at() throw. Text, instruction and comment elements return early,
// so only start and end elements can show a section.
std::string Describe(const Kit::XMLElement& e) {
    std::string out;
    switch (e.mType) {
    case Kit::XMLElement::TYPE_START:
        out = "S " + e.mValue;
        if (!e.mAttributeOrder.empty()) {
            out += " {";
            for (std::size_t i = 0; i < e.mAttributeOrder.size(); ++i)
                out += (i ? "," : "") + e.mAttributeOrder[i] + "=" + e.mAttributes.at(e.mAttributeOrder[i]);
            out += "}";
        }
        break;
    case Kit::XMLElement::TYPE_END:
        out = "E " + e.mValue;
        break;
    case Kit::XMLElement::TYPE_TEXT:
        // The closing bar makes trailing white space visible: text that ends in a folded space
        // prints as "T one two |".
        return "T " + e.mValue + "|";
    case Kit::XMLElement::TYPE_INSTRUCTION:
        // mValue holds the instruction's name and mInstruction its whole text, name included:
        // "xml|xml version="1.0"".
        return "I " + e.mValue + "|" + e.mInstruction;
    case Kit::XMLElement::TYPE_COMMENT:
        return "C " + e.mInstruction;
    default:
        return "?";
    }
    // A top-level element has an empty section and gets no suffix. Otherwise this is the path of
    // the enclosing tags, so c in <a><b><c/> prints "@a/b".
    if (!e.mSection.empty()) out += " @" + e.mSection;
    return out;
}

// ReadElement returns false both at a clean end and on an error, so HasFailed must be asked
// afterwards to tell them apart. The elements read before an error stay in the result. The bound
// of 1000 also means that the nesting limit must stay below it, or the depth case in
// LimitsFailCleanly would stop before its error.
std::string ReadAll(Kit::XMLParser& parser) {
    std::string out;
    Kit::XMLElement element;
    // A bound on the loop: every input here has far fewer elements.
    for (int i = 0; i < 1000 && parser.ReadElement(&element); ++i)
        out += Describe(element) + "\n";
    if (parser.HasFailed())
        return out + "error: " + parser.GetErrorText() + " @" + std::to_string(parser.GetLineNumber());
    return out + "end";
}

// Each call uses a new parser, so no open section or error passes from one input to the next.
std::string Parse(const std::string& text, bool comments = false) {
    Kit::XMLParser parser;
    parser.AllowComments(comments);
    parser.SetStringSource(text, "test.xml");
    return ReadAll(parser);
}

// The expected text is Describe's lines joined by line feeds, with no line feed after the final
// "end" or error. Input is a C string, so a zero byte in a case would cut it short.
struct Case {
    const char* name;
    const char* input;
    const char* expected;
};

// A self-closing tag yields a start and an end. Entities are decoded once, so "&amp;lt;" becomes
// "&lt;". Text before an illegal '>' is dropped with the error, while text cut off by the end of
// the file is still yielded first. When adding cases, note that a \x escape swallows every hex
// digit after it, so it must be followed by something else, as '<' is here.
const Case kCases[] = {
    {"empty input", "", "end"},
    {"white space only", " \r\n\t ", "end"},
    {"nested with sections", "<a><b><c/></b></a>", "S a\nS b @a\nS c @a/b\nE c @a/b\nE b @a\nE a\nend"},
    {"self-closing after a name", "<br/>", "S br\nE br\nend"},
    {"self-closing after a quoted value", "<a x=\"1\"/>", "S a {x=1}\nE a\nend"},
    {"self-closing after an unquoted value", "<img path=a.png/>", "S img {path=a.png}\nE img\nend"},
    {"self-closing with a space", "<a x=\"1\" />", "S a {x=1}\nE a\nend"},
    {"attributes in order, a bare name is empty", "<Image nopal path=\"a.png\" id = \"B\" rows=2/>",
     "S Image {nopal=,path=a.png,id=B,rows=2}\nE Image\nend"},
    {"repeated attribute keeps the first", "<a x=\"1\" x=\"2\"></a>", "S a {x=1}\nE a\nend"},
    {"quotes enclose anything", "<a v=\"x>y</z/\" w=\"a\nb\"></a>", "S a {v=x>y</z/,w=a\nb}\nE a\nend"},
    {"quoted '/' does not close", "<a v=\"/\"></a>", "S a {v=/}\nE a\nend"},
    {"entities in attributes and text", "<a t=\"&lt;b&gt; &amp; &quot;q&quot;\">x &amp;lt; &cr;y</a>",
     "S a {t=<b> & \"q\"}\nT x &lt; \ny|\nE a\nend"},
    {"white space folds, leading dropped", "<a>  one \n\t two  </a>", "S a\nT one two |\nE a\nend"},
    {"text ends at a tag", "<a>x<b/>y</a>", "S a\nT x|\nS b @a\nE b @a\nT y|\nE a\nend"},
    {"text after the last tag", "<a/>tail", "S a\nE a\nT tail|\nend"},
    {"comments skipped", "<a><!-- one --><!--two--></a>", "S a\nE a\nend"},
    {"instruction", "<?xml version=\"1.0\"?><a/>", "I xml|xml version=\"1.0\"\nS a\nE a\nend"},
    {"byte-order mark and UTF-8", "\xEF\xBB\xBF<a n=\"\xC3\xA9\xE2\x82\xAC\"/>",
     "S a {n=\xC3\xA9\xE2\x82\xAC}\nE a\nend"},
    {"end tag with trailing space", "<a></a >", "S a\nE a\nend"},
    {"mismatched end", "<a>\n<b>\n</a>", "S a\nS b @a\nerror: End 'a' Doesn't Match Start 'a/b' @3"},
    {"end without start", "</a>", "error: Unexpected End @1"},
    {"end of file inside a tag", "<a x=\"1\"", "error: Unexpected End of File @1"},
    {"end of file inside quotes", "<a x=\"1>", "error: Unexpected End of File @1"},
    {"end of file in an open section", "<a>text", "S a\nT text|\nerror: Unexpected End of File @1"},
    {"end of file in a comment", "<a><!-- x", "S a\nerror: Unexpected End of File @1"},
    {"end of file in an instruction", "<?xml", "error: Unexpected End of File @1"},
    {"'<' inside a tag", "<a <b>", "error: Unexpected '<' @1"},
    {"'>' in text", "<a>x > y</a>", "S a\nerror: Unexpected '>' @1"},
    {"empty tag", "<>", "error: Unexpected '>' @1"},
    {"'=' without a name", "<a =\"1\">", "error: Illegal Character @1"},
    {"control character in text", "<a>\x01</a>", "S a\nerror: Illegal Character @1"},
    {"control character in a tag", "<a\x02>", "error: Illegal Character @1"},
    {"control character in quotes is kept", "<a v=\"\x01\"/>", "S a {v=\x01}\nE a\nend"},
    {"invalid UTF-8", "<a>\xFF</a>", "S a\nerror: Illegal Character @1"},
    {"overlong UTF-8", "<a>\xC0\xAF</a>", "S a\nerror: Illegal Character @1"},
    {"truncated UTF-8", "<a>\xE2\x82", "S a\nerror: Illegal Character @1"},
    {"broken byte-order mark", "\xEF\xBB<a/>", "error: Illegal Character @1"},
    {"space inside an end tag", "<a></a b>", "S a\nerror: Illegal Character @1"},
    {"line of the error", "<a>\n\n\n<b>\n</c>", "S a\nS b @a\nerror: End 'c' Doesn't Match Start 'a/b' @5"},
};

TEST(XMLParser, Cases) {
    for (const Case& c : kCases) {
        // Names the case in a failure message, since all rows share the one comparison below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.input), c.expected);
    }
}

// Comment text is neither trimmed nor folded: " one " prints with two spaces after the C, one from
// Describe and one from the comment. An empty comment still yields an element.
TEST(XMLParser, CommentsKeptWhenAsked) {
    EXPECT_EQ(Parse("<a><!-- one --><!--two--><!----></a>", true), "S a\nC  one \nC two\nC \nE a\nend");
}

// After the stray end tag nothing more is read, so the well-formed <b/> behind it is never
// reached.
TEST(XMLParser, ErrorsStopTheReader) {
    Kit::XMLParser parser;
    parser.SetStringSource("</a><b/>");
    Kit::XMLElement element;
    EXPECT_FALSE(parser.ReadElement(&element));
    // The first error wins: a later SetError must not replace the text that tells what really
    // stopped the reader.
    parser.SetError("later");
    EXPECT_FALSE(parser.ReadElement(&element));
    EXPECT_EQ(parser.GetErrorText(), "Unexpected End");
}

// A repeated name returns false and changes neither the value nor the order. The size check
// matters because a name listed twice would be printed twice by Describe.
TEST(XMLParser, AddAttributeTellsWhetherTheNameWasNew) {
    Kit::XMLParser parser;
    Kit::XMLElement element;
    EXPECT_TRUE(parser.AddAttribute(&element, "a", "1"));
    EXPECT_FALSE(parser.AddAttribute(&element, "a", "2"));
    EXPECT_EQ(element.mAttributes.at("a"), "1");
    EXPECT_EQ(element.mAttributeOrder.size(), 1u);
}

// What an element may grow to is bounded: names, values and text, attributes, depth.
TEST(XMLParser, LimitsFailCleanly) {
    // Each input goes exactly one past its limit. The parentheses choose the string constructor
    // that takes a count and a character; braces would choose a list of characters.
    const std::string longName(Kit::XMLParser::kMaxNameLength + 1, 'n');
    const std::string longValue(Kit::XMLParser::kMaxValueLength + 1, 'v');
    std::string manyAttributes = "<a";
    // The names x0, x1 and so on must differ, since a repeated name is not added to the element.
    // With <= the loop writes kMaxAttributes + 1 of them.
    for (std::size_t i = 0; i <= Kit::XMLParser::kMaxAttributes; ++i)
        manyAttributes += " x" + std::to_string(i) + "=1";
    manyAttributes += ">";
    std::string deep;
    // No end tags are needed: the error must come at the first start tag too many, before the end
    // of the input.
    for (std::size_t i = 0; i <= Kit::XMLParser::kMaxSectionDepth; ++i)
        deep += "<d>";

    const struct {
        const char* name;
        std::string input;
        const char* error;
    } cases[] = {
        {"tag name", "<" + longName + ">", "Name Too Long"},
        {"end tag name", "</" + longName + ">", "Name Too Long"},
        {"attribute name", "<a " + longName + "=1>", "Name Too Long"},
        {"attribute value", "<a v=\"" + longValue + "\">", "Value Too Long"},
        {"text", "<a>" + longValue + "</a>", "Value Too Long"},
        {"comment", "<!--" + longValue + "-->", "Value Too Long"},
        {"attributes", manyAttributes, "Too Many Attributes"},
        {"depth", deep, "Sections Nested Too Deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = Parse(c.input);
        // The depth case yields many start lines before it fails, so only the part from the error
        // on is compared. Without an error, the first 100 characters are shown, which keeps a
        // failure message short for these very long inputs.
        const std::size_t at = result.rfind("error: ");
        EXPECT_EQ(at == std::string::npos ? result.substr(0, 100) : result.substr(at),
                  std::string("error: ") + c.error + " @1");
    }
    // The longest name still passes.
    const std::string name(Kit::XMLParser::kMaxNameLength, 'n');
    // With the cases one character longer, this fixes the limit as inclusive, for start and end
    // tags alike.
    EXPECT_EQ(Parse("<" + name + "></" + name + ">"), "S " + name + "\nE " + name + "\nend");
}

TEST(XMLParser, ReadsFilesThroughThePakLayer) {
    {
        // Binary mode keeps "\r\n" as written on every platform. The inner block closes the
        // stream, so the content is on disk before the parser opens the file.
        std::ofstream out("list.xml", std::ios::binary);
        out << "<a>\r\n  <b x=\"1\"/>\r\n</a>\r\n";
    }
    Kit::XMLParser parser;
    ASSERT_TRUE(parser.OpenFile("list.xml"));
    EXPECT_EQ(parser.GetFileName(), "list.xml");
    // The line breaks and indentation between the tags yield no text elements.
    EXPECT_EQ(ReadAll(parser), "S a\nS b {x=1} @a\nE b @a\nE a\nend");
    EXPECT_EQ(parser.GetLineNumber(), 4);

    Kit::XMLParser missing;
    EXPECT_FALSE(missing.OpenFile("missing.xml"));
    EXPECT_EQ(missing.GetErrorText(), "Unable to open file");
    // Lines count from 1 once there is a source; 0 says that nothing was opened.
    EXPECT_EQ(missing.GetLineNumber(), 0);
}

} // namespace
