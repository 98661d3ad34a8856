#include "effects/app_images.h"

#include "effects/image_graphics.h"

boost::intrusive_ptr<Kit::Image> loadImageEx(const std::string& path, bool commit) { return {}; }

boost::intrusive_ptr<Kit::Image> loadImage(const std::string& path) { return loadImageEx(path, true); }

boost::intrusive_ptr<Kit::Image> getSharedImageByName(const std::string& name) { return {}; }

graphic::ImageGraphic* createImageGraphic(const std::string& path) { return new graphic::ImageGraphic(path); }

namespace graphic {

ImageGraphic::ImageGraphic(const std::string& imageName) : SharedImageGraphic(getSharedImageByName(imageName)) {}

} // namespace graphic
