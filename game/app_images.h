#pragma once

// The game code's image loaders. Images come from the application object (its image loader and
// its shared images by name).

#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

// The application's image loader with the commit flag passed through; when the display is
// 3D-accelerated the value 8 is set in the new image's flag word. Empty when it fails.
[[nodiscard]] boost::intrusive_ptr<Kit::Image> loadImageEx(const std::string& path, bool commit);
// loadImageEx with the commit flag on.
[[nodiscard]] boost::intrusive_ptr<Kit::Image> loadImage(const std::string& path);
// The application's shared image of that name; empty when it does not load.
[[nodiscard]] boost::intrusive_ptr<Kit::Image> getSharedImageByName(const std::string& name);
