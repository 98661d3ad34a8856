#pragma once

// The font, colour and text rectangle of message boxes: the Message element of
// "interface/fonts.xml". The values stay as they were when the element is missing.

#include "base/color.h"
#include "base/geometry.h"

#include <string>

class XmlDocument;

struct MessageFontConfig {
    std::string messageFontName;
    // RRGGBBAA; opaque black when the attribute is missing or short.
    Kit::Color messageColor;
    // Four numbers x, y, width, height; all 0 unless there are four.
    Kit::Rect messageRect;

    // False (and nothing changed) when the document has no Message element.
    bool read(const XmlDocument& fonts);
};
