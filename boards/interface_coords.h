#pragma once

// Positions and sizes as interface files give them. They are held to ±kMaxInterfaceCoord:
// far beyond any screen, yet small enough that the sums the widgets form from a few of them
// (a place plus its parent's, an edge plus a size, a point less a layer's place) stay inside
// the int range.

#include "game/xml_node.h"

#include <algorithm>
#include <string>

inline constexpr int kMaxInterfaceCoord = 1 << 20;

[[nodiscard]] inline int boundInterfaceCoord(int value) {
    return std::clamp(value, -kMaxInterfaceCoord, kMaxInterfaceCoord);
}

// The attribute's integer (0 when absent or not a number), held to the bound.
[[nodiscard]] inline int readInterfaceCoord(const XmlNode& node, const std::string& attribute) {
    return boundInterfaceCoord(node.getInt(attribute));
}
