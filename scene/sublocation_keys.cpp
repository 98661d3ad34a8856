#include "scene/sublocation_keys.h"

#include "scene/embedded_ispy.h"
#include "scene/embedded_text.h"
#include "scene/minigame_object.h"
#include "scene/rope_layer.h"
#include "scene/screenshot_layer.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

void registerSublocationAndRopeKeys() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerClass<ScreenShotLayer>("screenshot");
    classes.registerClass<MinigameObject>("minigame_handler");
    // The game replaces this one with its own embedded scene at start-up.
    classes.registerClass<EmbeddedISpy>("embedded_ispy");
    classes.registerClass<EmbeddedText>("embedded_text");
    classes.registerClass<RopeLayer>("rope_layer");
}

} // namespace ispy
