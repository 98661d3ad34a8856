/*
 * Creates image graphics on demand, each built around the shared image that its name or path
 * selects.
 */
#include "effects/app_images.h"

#include "effects/image_graphics.h"

graphic::ImageGraphic* createImageGraphic(const std::string& path) {
    return new graphic::ImageGraphic(path);
}

namespace graphic {

ImageGraphic::ImageGraphic(const std::string& imageName)
    : SharedImageGraphic(getSharedImageByName(imageName)) {}

} // namespace graphic
