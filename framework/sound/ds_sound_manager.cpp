#include "framework/sound/ds_sound_manager.h"

#include "framework/sound/sound_instance.h"
#include "base/logger.h"
#include "base/pak_file.h"

#include <cinttypes>
#include <cstdint>

namespace Kit {

DSoundManager::DSoundManager(platform::WindowHandle window, bool useFMod) : mWindow(window), mUseFMod(useFMod) {
    // The audio output device is not part of this layer yet: with a window there would be
    // one to open; without it every sound stays silent, which is also the fallback.
    if (window != platform::WindowHandle::None)
        GetGameLogger()->Log("DSoundManager", Logger::Error, "Failed to get DSound interface");
}

DSoundManager::~DSoundManager() {
    for (std::unique_ptr<SoundInstance>& instance : mInstances)
        if (instance)
            DeleteInstance(instance);
}

void DSoundManager::SetVolume(double volume) {
    mVolume = volume;
    for (const std::unique_ptr<SoundInstance>& instance : mInstances)
        if (instance)
            instance->SetVolume(volume);
}

SoundInstance* DSoundManager::GetSoundInstance(int soundId) {
    if (!ValidId(soundId))
        return nullptr;
    std::unique_ptr<SoundInstance>* slot = nullptr;
    for (std::unique_ptr<SoundInstance>& candidate : mInstances) {
        if (!candidate || candidate->IsFinished()) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr)
        return nullptr;
    if (mHasDevice && !mSounds[soundId].loaded)
        return nullptr;
    if (*slot)
        DeleteInstance(*slot);
    *slot = NewInstance(soundId, mSounds[soundId].baseVolume, mSounds[soundId].basePan);
    // The address as the other system's %p printed it: upper-case hex after our own "0x".
    GetGameLogger()->Log("DSoundManager", Logger::Debug, "created instance at 0x%" PRIXPTR ", from GetSoundInstance(%d)",
                         reinterpret_cast<std::uintptr_t>(slot->get()), soundId);
    return slot->get();
}

void DSoundManager::SetWindow(platform::WindowHandle window, bool windowed) {
    if (mHasDevice)
        mWindow = window;
}

void DSoundManager::StopAllSounds() {
    for (const std::unique_ptr<SoundInstance>& instance : mInstances)
        if (instance)
            instance->Stop();
}

int DSoundManager::GetNumSounds() {
    int count = 0;
    for (const Sound& sound : mSounds)
        count += sound.loaded ? 1 : 0;
    return count;
}

int DSoundManager::FindFreeSoundId() {
    for (int id = 0; id < kMaxSounds; ++id)
        if (!mSounds[id].loaded)
            return id;
    return -1;
}

bool DSoundManager::LoadSound(int soundId, const std::string& path) {
    if (!ValidId(soundId))
        return false;
    ReleaseSound(soundId);
    // Silent: the file only has to be there and readable (from "main.pak" or the disk).
    PakFileHandle* file = PakFileOpen(path, "rb");
    if (file == nullptr)
        return false;
    char probe[1];
    const bool readable = PakFileRead(probe, 1, 1, file) == 1;
    PakFileClose(file);
    if (!readable)
        return false;
    mSounds[soundId].loaded = true;
    mSounds[soundId].fileName = path;
    return true;
}

bool DSoundManager::LoadSoundFile(int soundId, const std::string& baseName) {
    for (const char* extension : {".wav", ".ogg", ".au"})
        if (LoadSound(soundId, baseName + extension))
            return true;
    return false;
}

void DSoundManager::DeleteInstance(std::unique_ptr<SoundInstance>& channel) {
    if (mDeletedHandler != nullptr)
        mDeletedHandler->instanceDeleted(channel.get());
    channel.reset();
}

void DSoundManager::MakeRoomForInstance() {
    for (std::unique_ptr<SoundInstance>& instance : mInstances)
        if (instance && instance->IsReleased())
            DeleteInstance(instance);
}

std::unique_ptr<SoundInstance> DSoundManager::NewInstance(int soundId, double baseVolume, int basePan) {
    return std::make_unique<SoundInstance>(baseVolume, basePan);
}

void DSoundManager::ReleaseLoopingInstances() {
    for (std::unique_ptr<SoundInstance>& instance : mInstances)
        if (instance && instance->IsLooping() && !instance->IsReleased())
            instance->Release();
    MakeRoomForInstance();
}

void DSoundManager::ReleaseSound(int soundId) {
    if (!ValidId(soundId))
        return;
    mSounds[soundId].loaded = false;
    mSounds[soundId].fileName.clear();
}

bool DSoundManager::SetBaseVolume(int soundId, double volume) {
    if (!ValidId(soundId))
        return false;
    mSounds[soundId].baseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(int soundId, int pan) {
    if (!ValidId(soundId))
        return false;
    mSounds[soundId].basePan = pan;
    return true;
}

const std::string& DSoundManager::GetSoundFileName(int soundId) const {
    static const std::string kNone;
    return ValidId(soundId) ? mSounds[soundId].fileName : kNone;
}

} // namespace Kit
