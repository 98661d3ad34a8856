#pragma once

// tb::SharedImagesManager: the application's cache of framework images by name, kept until
// the application ends.

#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>

namespace tb {

class SharedImagesManager {
public:
    SharedImagesManager() = default;
    virtual ~SharedImagesManager() = default;
    SharedImagesManager(const SharedImagesManager&) = delete;
    SharedImagesManager& operator=(const SharedImagesManager&) = delete;

    // The cached image, else loaded with loadImageEx and kept; empty (nothing kept, tried
    // again next time) when it does not load.
    [[nodiscard]] boost::intrusive_ptr<Kit::Image> getImage(const std::string& name);

    std::map<std::string, boost::intrusive_ptr<Kit::Image>> mImages;
};

// The application's manager, for the graphics that take their images from it; null until the
// application sets one (it owns it).
[[nodiscard]] SharedImagesManager* GetAppSharedImagesManager();
void SetAppSharedImagesManager(SharedImagesManager* manager);

} // namespace tb
