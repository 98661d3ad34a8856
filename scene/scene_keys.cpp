#include "scene/scene_keys.h"

#include "game/creator_registry.h"

namespace ispy {

void registerSceneKeys() {
    // Each part of the scene model adds its keys here as it lands.
}

} // namespace ispy
