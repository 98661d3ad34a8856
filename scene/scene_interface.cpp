/*
 * Supplies the default drawing, which shows nothing without a current level.
 */
#include "scene/scene_interface.h"

#include "scene/level.h"

namespace ispy {

void SceneInterface::draw(Kit::Graphics* g) {
    if (Level* level = getCurrentLevel()) level->draw(g);
}

} // namespace ispy
