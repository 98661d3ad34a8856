/*
 * Turns attributes of an XML node into rectangles, points, number pairs and colours. The readers
 * taking several names fetch one number per attribute from the node, while the pair and colour
 * readers fetch one text and split it here or in the text parser.
 */
#include "game/value_readers.h"

#include "base/data_number.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Needs at + 1 inside the text, since string_view indexing is unchecked. "80" gives 8 * 16 + 0 =
// 128.
int hexByte(std::string_view text, std::size_t at) {
    return hexDigit(text[at]) * 16 + hexDigit(text[at + 1]);
}

} // namespace

Kit::Rect readRect(const XmlNode& node, const std::string& x, const std::string& y, const std::string& width,
                   const std::string& height) {
    return Kit::Rect(node.getInt(x), node.getInt(y), node.getInt(width), node.getInt(height));
}

Vec2f readPointF(const XmlNode& node, const std::string& x, const std::string& y) {
    return Vec2f(node.getFloat(x), node.getFloat(y));
}

Kit::TPoint<int> readIntPair(const XmlNode& node, const std::string& first, const std::string& second) {
    return Kit::TPoint<int>(node.getInt(first), node.getInt(second));
}

IntPair readIntPairAttribute(const XmlNode& node, const std::string& attribute) {
    // A missing attribute gives 0, 0 here, before the check below could log it as malformed.
    if (!node.hasAttribute(attribute)) return {};
    const std::string text = node.getString(attribute);
    const std::string file = node.fileName();
    const Kit::DataSource where{attribute, file, node.name()};
    const IntPair pair = parseIntPair(text, where);
    // The check only adds a log line and leaves the pair as parsed. Texts over 40 characters are
    // quoted cut, with dots.
    if (!startsWithTwoNumbers(text))
        Kit::LogDataProblem("value \"" + text.substr(0, 40) + (text.size() > 40 ? "...\"" : "\"") + " of \"" +
                            attribute + "\" of <" + node.name() + "> in \"" + file +
                            "\" is not two numbers as written: read as " + std::to_string(pair.first) + ", " +
                            std::to_string(pair.second));
    return pair;
}

Kit::Color readColor(const XmlNode& node, const std::string& attribute) {
    return ParseColor(node.getString(attribute));
}

Kit::Color ParseColor(std::string_view text) {
    // Keeps the fixed positions 0 to 7 below in bounds, and also catches the empty text of a
    // missing attribute.
    if (text.size() < 8) return Kit::Color();
    return Kit::Color(hexByte(text, 0), hexByte(text, 2), hexByte(text, 4), hexByte(text, 6));
}
