#include "scene/sublocation_keys.h"

#include "scene/embedded_ispy.h"
#include "scene/embedded_text.h"
#include "scene/minigame_object.h"
#include "scene/rope_layer.h"
#include "scene/screenshot_layer.h"

#include "game/creator_registry.h"

#include <memory>

namespace ispy {

namespace {

template <class T> std::unique_ptr<im::FactoryObject> make() { return std::make_unique<T>(); }

} // namespace

void registerSublocationAndRopeKeys() {
    ClassRegistry& classes = getClassRegistry();
    classes.registerCreator("screenshot", make<ScreenShotLayer>);
    classes.registerCreator("minigame_handler", make<MinigameObject>);
    // The game replaces this one with its own embedded scene at start-up.
    classes.registerCreator("embedded_ispy", make<EmbeddedISpy>);
    classes.registerCreator("embedded_text", make<EmbeddedText>);
    classes.registerCreator("rope_layer", make<RopeLayer>);
}

} // namespace ispy
