/*
 * Builds script actions from XML and gives them their shared behaviour: a sound, a one-time switch
 * and name lookups through the owner's level. createAction picks the class by key, sets the owner
 * and then calls the virtual load. Later execute plays or stops the sound and may clear Active,
 * which reset sets again. Target names and variable text are resolved at each call, so they follow
 * the level's present state.
 */
#include "scene/action.h"

#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/sound/abstract_sound_system.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace ispy {

void Action::execute() {
    playSound();
    if (mOnce) Active = false;
}

void Action::playSound() const {
    if (mSound.empty()) return;
    // The cast of a null gAppBase gives null too, so one test covers both a missing application
    // and one of another class.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app == nullptr || !app->sfxSystem) return;
    if (mSoundAction == kStopSound)
        app->sfxSystem->stop(mSound);
    else
        app->sfxSystem->play(mSound);
}

void Action::load(XmlNode node) {
    mDefer = node.getBool("defer");
    mCondition = node.getString("condition");
    mTarget = node.getString("target");
    mOnce = node.getBool("once");
    mSound = node.getString("sound");
    if (node.hasAttribute("soundAction"))
        mSoundAction = std::strcmp(node.getString("soundAction"), "stop") == 0 ? kStopSound : kPlaySound;
}

void Action::reset() {
    Active = true;
}

std::string Action::describe() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence free and not delete; the text is
    // copied into a std::string before that.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    if (status != 0 || demangled == nullptr) {
        std::free(demangled);
        return "Action";
    }
    std::string name(demangled);
    std::free(demangled);
    return name;
}

Level* Action::getOwnerLevel() const {
    return mOwner != nullptr ? mOwner->getLevel() : nullptr;
}

Object* Action::getTarget() const {
    if (mTarget.empty()) return mOwner;
    Level* level = getOwnerLevel();
    if (level == nullptr) return nullptr;
    return level->findObject(expandText(mTarget));
}

std::string Action::expandText(const std::string& text) const {
    if (text.find('{') == std::string::npos) return text;
    Level* level = getOwnerLevel();
    if (level == nullptr) return text;
    return level->getFlags().expandVariables(text);
}

std::unique_ptr<Action> createAction(std::string_view type, Object* owner, XmlNode node) {
    std::unique_ptr<Action> action = getActionRegistry().create<Action>(type);
    action->mOwner = owner;
    action->load(node);
    return action;
}

} // namespace ispy
