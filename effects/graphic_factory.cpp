/*
 * Picks the graphic by its type string and falls back to an empty one, so the caller gets a placed
 * object whatever the element holds, never null.
 */
#include "effects/graphic_factory.h"

#include "effects/image_graphics.h"
#include "game/value_readers.h"
#include "game/xml_node.h"

#include <string>

graphic::GraphicPtr createGraphicFromXml(const XmlNode& node) {
    graphic::GraphicPtr made;
    if (std::string(node.getString("type")) == "ImageGraphic")
        made = new graphic::ImageGraphic(std::string(node.getString("path")));
    if (!made) made = new graphic::EmptyGraphic();
    const Vec2f place = readPointF(node, "x", "y");
    made->setLeftTop(place.x, place.y);
    return made;
}
