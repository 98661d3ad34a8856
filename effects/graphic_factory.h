#pragma once

// The graphic an interface element describes by its "type", placed by its "x" and "y".

#include "effects/graphic.h"

class XmlNode;

// Type "ImageGraphic": an image graphic of the application's image named by "path"; any
// other type, or none: an empty graphic. Either is placed with setLeftTop at ("x", "y")
// (missing values 0).
[[nodiscard]] graphic::GraphicPtr createGraphicFromXml(const XmlNode& node);
