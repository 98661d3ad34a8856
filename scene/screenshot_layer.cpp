/*
 * Gives the layer its screen capture at construction; the node passed is empty because loadGraphic
 * ignores it.
 */
#include "scene/screenshot_layer.h"

#include "effects/screenshot_image.h"

namespace ispy {

ScreenShotLayer::ScreenShotLayer() {
    Graphic = ScreenShotLayer::loadGraphic(XmlNode());
}

graphic::GraphicPtr ScreenShotLayer::loadGraphic(const XmlNode& node) {
    return graphic::GraphicPtr(new graphic::ScreenshotImage(1, 1));
}

} // namespace ispy
