#include "recording_scene_interface.h"

#include "scene/level.h"
#include "scene/object.h"

#include <cstdio>

namespace ispy {

void RecordingSceneInterface::taskObjectFound(Object* object) {
    record("taskObjectFound " + (object != nullptr ? object->getName() : std::string("(none)")));
}

Object* RecordingSceneInterface::findObject(const std::string& name) const {
    return mLevel != nullptr ? mLevel->findObject(name) : nullptr;
}

void RecordingSceneInterface::showMessage(Object* object, const std::string& message,
                                          const std::string& sound) {
    record("showMessage " + (object != nullptr ? object->getName() : std::string("(none)")) + " " + message +
           " " + sound);
}

void RecordingSceneInterface::setHoverUpdates(bool enabled, float timeout) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "setHoverUpdates %d %g", enabled ? 1 : 0,
                  static_cast<double>(timeout));
    record(buffer);
}

Object* RecordingSceneInterface::findItem(const std::string& name) const {
    return hasItem(name) ? findObject(name) : nullptr;
}

} // namespace ispy
