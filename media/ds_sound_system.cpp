#include "media/ds_sound_system.h"

#include "base/logger.h"
#include "framework/sound/sound_instance.h"
#include "framework/sound/sound_manager.h"
#include "game/read_file.h"
#include "game/sound/music_controller.h"
#include "game/xml_document.h"

#include <cinttypes>
#include <cstdint>
#include <mutex>
#include <utility>

namespace {

constexpr const char* kCategory = "DSoundSoundSystem";

// The device takes the pan in hundredths of a decibel.
int devicePan(float pan) {
    return static_cast<int>(pan * 100.0f);
}

} // namespace

DSoundSoundSystem::DSoundSoundSystem(MusicController* music, Kit::SoundManager* manager, Kit::Logger* logger)
    : mManager(manager), mDSoundManager(dynamic_cast<Kit::DSoundManager*>(manager)), mMusicController(music),
      mLogger(logger) {
    if (mDSoundManager != nullptr) mDSoundManager->SetInstanceDeletedHandler(this);
}

DSoundSoundSystem::~DSoundSoundSystem() {
    if (mDSoundManager != nullptr) mDSoundManager->SetInstanceDeletedHandler(nullptr);
}

Kit::Logger& DSoundSoundSystem::logger() {
    return mLogger != nullptr ? *mLogger : *Kit::GetGameLogger();
}

bool DSoundSoundSystem::isValid() {
    return mManager != nullptr;
}

DSoundSoundSystem::Sound* DSoundSoundSystem::findSound(const std::string& id) {
    const auto it = mSounds.find(id);
    return it != mSounds.end() ? it->second.get() : nullptr;
}

void DSoundSoundSystem::prune() {
    for (auto& [id, sound] : mSounds) {
        Kit::SoundInstance* instance = sound->instance;
        if (instance == nullptr) continue;
        // IsReleased first: it lets a finished auto-release instance release itself.
        if (instance->IsReleased() || !instance->IsPlaying()) sound->instance = nullptr;
    }
}

void DSoundSoundSystem::update(float) {
    std::lock_guard lock(systemLock());
    prune();
    for (auto& [id, sound] : mSounds) {
        if (sound->instance == nullptr) continue;
        // The comparison leaves a small margin; values are not clamped, so the last step may
        // pass the target (a fade-out ends slightly below 0, which plays as silence). A record
        // that never faded re-sends its volume every update: that is how setVolume reaches a
        // playing instance.
        const bool applies = sound->fadingUp ? sound->volume < sound->fadeTarget + 0.000001f
                                             : sound->volume > sound->fadeTarget - 0.000001f;
        if (!applies) continue;
        sound->volume += sound->fadeStep;
        sound->instance->SetVolume(sound->volume);
    }
}

bool DSoundSoundSystem::isPlaying(std::string id) {
    std::lock_guard lock(systemLock());
    const Sound* sound = findSound(id);
    return sound != nullptr && sound->instance != nullptr && sound->instance->IsPlaying();
}

bool DSoundSoundSystem::loadSound(std::string path, std::string id, std::string group) {
    std::lock_guard lock(systemLock());
    if (findSound(id) != nullptr) {
        // Loaded already: the file is not read again and the groups stay as they are.
        stop(id);
        setLooping(id, false);
        setVolume(id, 1.0f);
        return true;
    }

    // "sounds/voice.ogg?dlg": the text after the last "?" names the default group.
    std::string query;
    if (const std::size_t mark = path.rfind('?'); mark != std::string::npos && mark + 1 < path.size()) {
        query = path.substr(mark + 1);
        path.erase(mark);
    }

    // The manager tries its own extensions: it is given the path without its last four
    // characters.
    const int slot = mManager != nullptr ? mManager->FindFreeSoundId() : -1;
    const std::string baseName = path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string();
    if (slot < 0 || baseName.empty() || !mManager->LoadSoundFile(slot, baseName)) {
        logger().Log(kCategory, Kit::Logger::Error, "could not load sound \"%s\" by path \"%s\"", id.c_str(),
                     path.c_str());
        return false;
    }

    auto sound = std::make_unique<Sound>();
    sound->managerSoundId = slot;
    mSounds[id] = std::move(sound);
    setLooping(id, false);
    setVolume(id, 1.0f);

    // The parameter file: sounds/door.ogg has sounds/door.ogg.xml. Most sounds have none, so a
    // missing one is not read at all (the XML layer would report it as an error); one that is
    // there goes through the XML layer with its usual reports.
    XmlDocument document;
    std::string bytes;
    const bool hasParams =
        readFileBytes(path + ".xml", XmlDocument::kMaxFileSize, bytes) == ReadFileResult::Ok &&
        document.loadFromText(bytes, path + ".xml");
    if (hasParams) {
        const XmlNode params = document.child("params");
        SoundParams record;
        record.looping = params.getInt("lp") != 0;
        record.duckSeconds = params.getFloat("t");
        record.duckAmount = params.getFloat("m") / 100.0f;
        record.baseVolume = params.getFloat("v") / 100.0f;
        mParams[id] = record;
        setLooping(id, record.looping);
    }

    if (group.empty()) group = query.empty() ? mName : query;
    addToGroup(id, group);
    return true;
}

bool DSoundSoundSystem::hasSound(std::string id) {
    std::lock_guard lock(systemLock());
    return findSound(id) != nullptr;
}

void DSoundSoundSystem::unloadSound(std::string id) {
    std::lock_guard lock(systemLock());
    if (!isUnloadAllowed()) return;
    const auto it = mSounds.find(id);
    if (it == mSounds.end()) return;
    if (mManager != nullptr) mManager->ReleaseSound(it->second->managerSoundId);
    mSounds.erase(it);
    removeFromAllGroups(id);
}

void DSoundSoundSystem::play(std::string id) {
    std::lock_guard lock(systemLock());
    Sound* sound = findSound(id);
    if (sound == nullptr || mManager == nullptr) return;

    // A sound with a parameter file always ducks the music, by 0 when it gives no "m".
    const auto params = mParams.find(id);
    if (params != mParams.end() && mMusicController != nullptr)
        mMusicController->duckMusic(params->second.duckAmount, params->second.duckSeconds);

    prune();
    Kit::SoundInstance* instance = mManager->GetSoundInstance(sound->managerSoundId);
    if (instance == nullptr) {
        // All channels busy: the manager drops its quietest non-looping instance, once.
        if (mDSoundManager != nullptr) mDSoundManager->MakeRoomForInstance();
        instance = mManager->GetSoundInstance(sound->managerSoundId);
    }
    if (instance == nullptr) {
        logger().Log(kCategory, Kit::Logger::Warning, "failed to get new sound instance for sound %s",
                     id.c_str());
        return;
    }
    // The address as the other system's %p printed it: upper-case hex after our own "0x".
    logger().Log(kCategory, Kit::Logger::Debug, "got new sound instance at 0x%" PRIXPTR ", for sound %s",
                 reinterpret_cast<std::uintptr_t>(instance), id.c_str());

    instance->SetVolume(sound->volume);
    if (params != mParams.end()) instance->SetBaseVolume(params->second.baseVolume);
    instance->SetPan(devicePan(sound->pan));
    instance->Play(sound->looping, true);
    // An earlier instance of the id is not stopped: repeated plays overlap.
    sound->instance = instance;
}

void DSoundSoundSystem::stopLocked(Sound& sound) {
    Kit::SoundInstance* instance = sound.instance;
    if (instance == nullptr) return;
    if (!instance->IsReleased() && instance->IsPlaying()) instance->Stop();
    sound.instance = nullptr;
}

void DSoundSoundSystem::stop(std::string id) {
    std::lock_guard lock(systemLock());
    if (Sound* sound = findSound(id)) stopLocked(*sound);
}

void DSoundSoundSystem::setLooping(std::string id, bool looping) {
    std::lock_guard lock(systemLock());
    if (Sound* sound = findSound(id)) sound->looping = looping;
    if (const auto params = mParams.find(id); params != mParams.end()) params->second.looping = looping;
}

void DSoundSoundSystem::setVolume(std::string id, float volume) {
    std::lock_guard lock(systemLock());
    if (Sound* sound = findSound(id)) {
        sound->volume = volume;
        sound->fadeTarget = volume;
    }
}

void DSoundSoundSystem::setBaseVolume(std::string id, float volume) {
    std::lock_guard lock(systemLock());
    if (const auto params = mParams.find(id); params != mParams.end()) params->second.baseVolume = volume;
}

void DSoundSoundSystem::setPan(std::string id, float pan) {
    std::lock_guard lock(systemLock());
    Sound* sound = findSound(id);
    if (sound == nullptr) return;
    sound->pan = pan;
    if (sound->instance != nullptr) sound->instance->SetPan(devicePan(pan));
}

float DSoundSoundSystem::getVolume(std::string id) {
    std::lock_guard lock(systemLock());
    const Sound* sound = findSound(id);
    return sound != nullptr ? sound->volume : 0.0f;
}

void DSoundSoundSystem::fadeIn(std::string id, float rate) {
    std::lock_guard lock(systemLock());
    Sound* sound = findSound(id);
    if (sound == nullptr) return;
    // From silence up to the volume it has now.
    const float target = sound->volume;
    setVolume(id, 0.0f);
    sound->fadeTarget = target;
    sound->fadeStep = rate;
    sound->fadingUp = true;
}

void DSoundSoundSystem::fadeOut(std::string id, float rate) {
    std::lock_guard lock(systemLock());
    Sound* sound = findSound(id);
    if (sound == nullptr) return;
    sound->fadeTarget = 0.0f;
    sound->fadeStep = -rate;
    sound->fadingUp = false;
}

void DSoundSoundSystem::stopAll() {
    std::lock_guard lock(systemLock());
    for (auto& [id, sound] : mSounds)
        stopLocked(*sound);
    if (mManager != nullptr) mManager->StopAllSounds();
    prune();
}

void DSoundSoundSystem::setMasterVolume(float volume) {
    if (mManager != nullptr) mManager->SetMasterVolume(volume);
}

void DSoundSoundSystem::instanceDeleted(Kit::SoundInstance* instance) {
    std::lock_guard lock(systemLock());
    for (auto& [id, sound] : mSounds)
        if (sound->instance == instance) sound->instance = nullptr;
}

void DSoundSoundSystem::releaseLoopingInstances() {
    std::lock_guard lock(systemLock());
    if (mDSoundManager != nullptr) mDSoundManager->ReleaseLoopingInstances();
}

bool DSoundSoundSystem::getParams(const std::string& id, SoundParams& params) const {
    std::lock_guard lock(systemLock());
    const auto it = mParams.find(id);
    if (it == mParams.end()) return false;
    params = it->second;
    return true;
}

int DSoundSoundSystem::getManagerSoundId(const std::string& id) const {
    std::lock_guard lock(systemLock());
    const auto it = mSounds.find(id);
    return it != mSounds.end() ? it->second->managerSoundId : -1;
}
