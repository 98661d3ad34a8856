/*
 * Carries sound lists from XML into a sound system and out again. The overloads without a system
 * argument look up the application's one and forward to the explicit versions, which do the work.
 * The ids collected by a load are in the form that unloadSoundList takes.
 */
#include "game/sound/sound_list.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_node.h"

namespace {

// Null when there is no application object, when it is not a BaseApp, or when it holds no system;
// the functions it feeds accept null.
AbstractSoundSystem* applicationSfxSystem() {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    return app != nullptr ? app->sfxSystem.get() : nullptr;
}

} // namespace

void loadSoundsFromXml(AbstractSoundSystem* system, const XmlNode& node, std::vector<std::string>* ids) {
    for (XmlNode sound = node.child("Sound"); sound.isValid(); sound.next()) {
        const std::string id = sound.getString("id");
        if (system != nullptr) {
            system->loadSound(sound.getString("path"), id, sound.getString("group"));
            if (sound.hasAttribute("loop")) system->setLooping(id, sound.getBool("loop"));
            // The cast comes before the division, so 80 gives 0.8 and not an integer 0.
            if (sound.hasAttribute("volume"))
                system->setBaseVolume(id, static_cast<float>(sound.getInt("volume")) / 100.0f);
        }
        if (ids != nullptr) ids->push_back(id);
    }
}

void loadSoundsFromXml(const XmlNode& node, std::vector<std::string>* ids) {
    loadSoundsFromXml(applicationSfxSystem(), node, ids);
}

void unloadSoundList(AbstractSoundSystem* system, const std::vector<std::string>& ids) {
    if (system == nullptr) return;
    for (const std::string& id : ids)
        system->unloadSound(id);
}

void unloadSoundList(const std::vector<std::string>& ids) {
    unloadSoundList(applicationSfxSystem(), ids);
}
