/*
 * Checks the readers that turn text into values: colours, attribute groups of an XML node, flat
 * key and value lists, nested records and wide text converted to UTF-8. Malformed input is
 * expected to give defaults or partial results, not errors. KeyValueMap and StructString accept
 * similar text but differ in details, such as how a second equals sign is read.
 */
#include "game/key_value_map.h"
#include "game/struct_string.h"
#include "game/value_readers.h"
#include "game/xml_document.h"

#include "base/string_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueReaders, ParseColorReadsRedGreenBlueAlpha) {
    struct Case {
        const char* text;
        Kit::Color color;
    };
    // Eight digits are read in pairs and more are ignored; fewer give opaque black. A character
    // that is no hex digit counts as 0 and keeps its place: "#FF8000F" splits into "#F", "F8",
    // "00" and "0F", which is 15, 248, 0, 15.
    const Case cases[] = {
        {"ff8000ff", {255, 128, 0, 255}},
        {"FF8000FF", {255, 128, 0, 255}},
        {"FF000080", {255, 0, 0, 128}},
        {"FF8000", {0, 0, 0, 255}},
        {"GG8000FF", {0, 128, 0, 255}},
        {"FF8000FF12", {255, 128, 0, 255}},
        {"", {0, 0, 0, 255}},
        {"#FF8000F", {15, 248, 0, 15}},
        {"00000000", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseColor(c.text), c.color);
    }
}

TEST(ValueReaders, ReadSeveralAttributesOfOneNode) {
    XmlDocument document;
    ASSERT_TRUE(document.loadFromText(
        "<R x=\"1\" y=\"-2\" w=\"30\" h=\"40px\" fx=\"0.5\" fy=\"2.25\" c=\"10203040\"/>", "r.xml"));
    const XmlNode r = document.child("R");
    // "40px" reads as 40, since conversion stops at the first character that is no digit.
    EXPECT_EQ(readRect(r, "x", "y", "w", "h"), Kit::Rect(1, -2, 30, 40));
    // A missing attribute reads as 0 and leaves the other three alone.
    EXPECT_EQ(readRect(r, "x", "missing", "w", "h"), Kit::Rect(1, 0, 30, 40));
    EXPECT_EQ(readPointF(r, "fx", "fy"), Vec2f(0.5f, 2.25f));
    // The values come in the order the names are passed, not in the order of the attributes.
    EXPECT_EQ(readIntPair(r, "w", "x"), Kit::TPoint<int>(30, 1));
    EXPECT_EQ(readColor(r, "c"), Kit::Color(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(readColor(r, "missing"), Kit::Color(0, 0, 0, 255));
    // A node that does not exist gives an empty rectangle.
    EXPECT_EQ(readRect(document.child("None"), "x", "y", "w", "h"), Kit::Rect());
}

TEST(KeyValueMap, ParsesTrimmedEntries) {
    KeyValueMap map("x = 1; y=2;flag; z=a=b ;; x=3");
    // Six pieces, four keys: the empty piece is dropped and the second "x" overwrites the first.
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map["x"], "3");
    EXPECT_EQ(map["y"], "2");
    EXPECT_EQ(map["flag"], "");
    // Split at the first equals sign; later ones belong to the value.
    EXPECT_EQ(map["z"], "a=b");
    map.parse("only");
    // Parsing again replaces the earlier entries.
    EXPECT_EQ(map.size(), 1u);
    map.parse("");
    EXPECT_TRUE(map.empty());
}

TEST(StructString, ReadsNestedRecords) {
    const StructString record("a=1; b={c=2; d=3}; e = 4");
    EXPECT_EQ(record.size(), 3u);
    EXPECT_EQ(record.getValue("a", "x"), "1");
    EXPECT_EQ(record.getInt("e", 0), 4);
    EXPECT_TRUE(record.has("b"));
    // A nested record has no number, so the caller's default of 7 is returned.
    EXPECT_EQ(record.getInt("b", 7), 7);
    // As text the nested record reads empty and not as the default, because the entry does exist.
    EXPECT_EQ(record.getValue("b", "x"), "");
    ASSERT_NE(record.getStruct("b"), nullptr);
    EXPECT_EQ(record.getStruct("b")->getInt("c", 0), 2);
    EXPECT_EQ(record.getStruct("b")->getValue("d", ""), "3");
    // A plain value is not a record, so the result is null; check it before going deeper.
    EXPECT_EQ(record.getStruct("a"), nullptr);
    EXPECT_EQ(record.getValue("missing", "fallback"), "fallback");
    EXPECT_FALSE(record.has("missing"));
}

TEST(StructString, EdgeCases) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<std::string, std::string>> values;
    };
    // The text is read character by character with a current name and value. In "a=b=c" the second
    // equals sign makes "b" the name, and in "a=1; 2" the name "a" is still set after the store,
    // but the stray "2" does not change its value.
    const Case cases[] = {
        {"top-level brace ends the text", "a=1} b=2", {{"a", "1"}}},
        {"later entry replaces", "a=1; a=2", {{"a", "2"}}},
        {"second equals starts a new name", "a=b=c", {{"b", "c"}}},
        {"names are not cleared after a store", "a=1; 2", {{"a", "1"}}},
        {"quotes have no meaning", "s=\"x;y\"", {{"s", "\"x"}}},
        {"empty", "", {}},
        {"name without value", "a", {}},
        {"value runs to the end", "a = x y ", {{"a", "x y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StructString record(c.text);
        // The size check makes sure there are no entries beyond those listed.
        EXPECT_EQ(record.size(), c.values.size());
        for (const auto& [name, value] : c.values)
            EXPECT_EQ(record.getValue(name, "<none>"), value);
    }
}

TEST(StructString, ReplacedNestedRecordIsFreed) {
    // Leak checking (the sanitizer run) shows whether the first nested record is released.
    const StructString record("b={c=1; d={e=2}}; b=3");
    // The later plain "b=3" takes the place of the nested record, so the name no longer leads to
    // one.
    EXPECT_EQ(record.getStruct("b"), nullptr);
    EXPECT_EQ(record.getInt("b", 0), 3);
}

TEST(StructString, NestingIsBounded) {
    std::string deep;
    // 100,000 levels, far beyond the limit, so a reader that called itself for each level without
    // a bound could run out of stack.
    for (int i = 0; i < 100000; ++i)
        deep += "a={";
    deep += "x=1";
    for (int i = 0; i < 100000; ++i)
        deep += "}";
    deep += "; after=2";
    // The record too deep to hold is skipped up to its own closing brace, so the entries
    // after the whole nest are still read.
    const StructString record("z=0; " + deep);
    EXPECT_EQ(record.getInt("z", -1), 0);
    EXPECT_EQ(record.getInt("after", -1), 2);
    const StructString* level = &record;
    int depth = 0;
    // Goes down one level at a time until a record has no "a"; the number of steps is the depth
    // actually kept.
    while (const StructString* next = level->getStruct("a")) {
        level = next;
        ++depth;
    }
    EXPECT_EQ(depth, StructString::kMaxDepth);
    // The deepest record kept is empty: its only entry was the record that was skipped.
    EXPECT_EQ(level->size(), 0u);
}

TEST(TextEncoding, WideToUtf8ReplacesWhatItCannotEncode) {
    // Lone surrogates and values past U+10FFFF have no UTF-8 form: they become U+FFFD
    // instead of an exception.
    const std::wstring wide{L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'\x00E9'};
    // Each of the two bad values becomes its own EF BF BD, the UTF-8 form of U+FFFD, and the
    // characters around them are kept.
    EXPECT_EQ(wideToUtf8(wide), "a\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9");
    EXPECT_EQ(wideToUtf8(L""), "");
}

} // namespace
