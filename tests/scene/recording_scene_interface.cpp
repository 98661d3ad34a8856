/*
 * Turns calls on the scene interface into lines of text and keeps just enough state to answer
 * later questions. Adding and removing items changes a set of names that hasItem and findItem
 * consult, and showing a sublocation changes the open one. Objects are looked up in the level the
 * test has set, and null objects are accepted and written as "(none)".
 */
#include "recording_scene_interface.h"

#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <cstdio>

namespace ispy {

std::string RecordingSceneInterface::nameOf(const Object* object) {
    return object != nullptr ? object->getName() : std::string("(none)");
}

void RecordingSceneInterface::setSublocationShown(SubLocationBase* sublocation, bool shown) {
    const std::string name = sublocation != nullptr ? sublocation->getName() : std::string("(none)");
    record("setSublocationShown " + name + (shown ? " 1" : " 0"));
    if (shown)
        mSublocation = name;
    else if (mSublocation == name)
        mSublocation.clear();
}

void RecordingSceneInterface::taskObjectFound(const std::string& task, Object* object) {
    record("taskObjectFound " + task + " " + nameOf(object));
}

// Leaves no line in the record, unlike the overload below, so lookups do not disturb an expected
// trace.
Object* RecordingSceneInterface::findObject(const std::string& name) const {
    return mLevel != nullptr ? mLevel->findObject(name) : nullptr;
}

// Does not search; it notes the object and reports success for anything but null.
bool RecordingSceneInterface::findObject(Object* object) {
    record("findObject " + nameOf(object));
    return object != nullptr;
}

void RecordingSceneInterface::showMessage(Object* object, const std::string& message,
                                          const std::string& sound) {
    record("showMessage " + nameOf(object) + " " + message + " " + sound);
}

void RecordingSceneInterface::showMessage(Object* object, const std::string& message) {
    record("showMessage " + nameOf(object) + " " + message);
}

void RecordingSceneInterface::addToInventory(Object* object) {
    // The set holds names, so adding the same object twice keeps one item but records two lines.
    if (object != nullptr) mItems.insert(object->getName());
    record("addToInventory " + nameOf(object));
}

void RecordingSceneInterface::itemRemoved(Object* object) {
    if (object != nullptr) mItems.erase(object->getName());
    record("itemRemoved " + nameOf(object));
}

void RecordingSceneInterface::callFunction(const std::string& name, Object* object,
                                           const std::string& params) {
    record("callFunction " + name + " " + nameOf(object) + " " + params);
}

void RecordingSceneInterface::setHoverTracking(bool enabled) {
    mHoverUpdates = enabled;
    record(enabled ? "setHoverTracking 1" : "setHoverTracking 0");
}

void RecordingSceneInterface::setHoverTrackingTime(float seconds) {
    // The time is only recorded, not stored. %g drops trailing zeros, so 0.5 is written as "0.5"
    // and 2 as "2".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "setHoverTrackingTime %g", static_cast<double>(seconds));
    record(buffer);
}

Object* RecordingSceneInterface::findItem(const std::string& name) const {
    // An item must be both held and present in the level; a held name gives null when no level is
    // set.
    return hasItem(name) ? findObject(name) : nullptr;
}

} // namespace ispy
