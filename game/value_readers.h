#pragma once

// Typed readers that take several attributes of one XmlNode at once, and the colour
// notation of the data files. Missing attributes read as 0 (or "" for colours).

#include "base/color.h"
#include "base/geometry.h"
#include "game/text_parsing.h"
#include "game/vectors.h"
#include "game/xml_node.h"

#include <string>
#include <string_view>

[[nodiscard]] Kit::Rect readRect(const XmlNode& node, const std::string& x, const std::string& y,
                                 const std::string& width, const std::string& height);
[[nodiscard]] Vec2f readPointF(const XmlNode& node, const std::string& x, const std::string& y);
[[nodiscard]] Kit::TPoint<int> readIntPair(const XmlNode& node, const std::string& first,
                                           const std::string& second);
[[nodiscard]] Kit::Color readColor(const XmlNode& node, const std::string& attribute);
// Two numbers in one attribute ("-14 0", "10;20"), as parseIntPair reads them; a text that is there
// but does not hold two numbers as written ("nan", "1e3,250") reads what atoi makes of it, with
// one line naming the attribute, the element and the file.
[[nodiscard]] IntPair readIntPairAttribute(const XmlNode& node, const std::string& attribute);

// Eight hexadecimal digits in the order red, green, blue, alpha ("FF000080" is
// half-transparent red); characters after the eighth are ignored and a non-hex digit counts
// as 0. A shorter text (no "#" form, no six-digit form) gives opaque black.
[[nodiscard]] Kit::Color ParseColor(std::string_view text);
