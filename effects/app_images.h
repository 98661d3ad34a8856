#pragma once

// The graphic factory over the game's image loaders (game/app_images.h).

#include "game/app_images.h"

#include <string>

namespace graphic {
class ImageGraphic;
}

// A new image graphic for the path, held by nobody yet.
[[nodiscard]] graphic::ImageGraphic* createImageGraphic(const std::string& path);
