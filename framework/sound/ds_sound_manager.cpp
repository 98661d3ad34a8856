/*
 * Loads sounds into numbered slots, hands out playing instances in channels, and controls their
 * volume. A load picks an id, reads the sound from the cache or a source file into a DecodedSound,
 * and Install turns that into mixer samples in the slot; GetSoundInstance then pairs those samples
 * with a free channel. Calls that touch slots or channels open a Hold, which nests, so they can
 * call each other. Instances taken out of a channel pass through mRetired and are destroyed when
 * the outermost Hold ends. A null mOutput selects the silent mode.
 */
#include "framework/sound/ds_sound_manager.h"

#include "base/logger.h"
#include "base/path_utils.h"
#include "framework/sound/sound_file_readers.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/path.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace Kit {

namespace {

// The address as the other system's %p printed it: upper-case hex after our own "0x".
std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// A name of up to two characters counts as absolute and so gets no cache file. That test comes
// first so that name[1] exists when it is read. "C:\snd\hit" is caught by its colon, while
// "snd\hit" is relative.
bool IsAbsoluteName(const std::string& name) {
    return name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':';
}

} // namespace

DSoundManager::Hold::Hold(DSoundManager& manager) : mManager(manager) {
    // The lock comes first because mHoldDepth has no protection but mLock.
    mManager.mLock.lock();
    ++mManager.mHoldDepth;
}

DSoundManager::Hold::~Hold() {
    std::vector<std::unique_ptr<DSoundInstance>> retired;
    DSoundInstanceDeletedHandler* handler = nullptr;
    if (--mManager.mHoldDepth == 0) {
        // The list and the handler pointer are both taken while the lock is still held. After the
        // unlock another thread may refill mRetired or set a new handler without touching these
        // local copies.
        retired.swap(mManager.mRetired);
        handler = mManager.mDeletedHandler;
    }
    mManager.mLock.unlock();
    // The local list is destroyed when this destructor returns, after the loop, so each instance
    // still exists while the handler looks at it.
    if (handler != nullptr)
        for (const std::unique_ptr<DSoundInstance>& instance : retired)
            handler->instanceDeleted(instance.get());
}

// Without a window no device is asked for and nothing is logged; a failed request is logged.
// Construction completes either way, with mOutput left null.
DSoundManager::DSoundManager(platform::WindowHandle window, bool useFMod) : mUseFMod(useFMod) {
    if (window == platform::WindowHandle::None) return;
    mOutput = platform::AcquireAudioOutput();
    if (!mOutput) GetGameLogger()->Log("DSoundManager", Logger::Error, "Failed to get DSound interface");
}

DSoundManager::~DSoundManager() {
    // The handler's owner may be gone by now (the application deletes the manager last).
    mDeletedHandler = nullptr;
    // The Hold in ReleaseChannels empties mRetired here, while mOutput is still held. The
    // instances were given a plain pointer to its mixer, and mRetired as a member is destroyed
    // after mOutput.
    ReleaseChannels();
    ReleaseSounds();
}

platform::AudioMixer* DSoundManager::Mixer() const {
    return mOutput ? &mOutput->Mixer() : nullptr;
}

bool DSoundManager::IsInitialized() {
    return mOutput != nullptr;
}

int DSoundManager::DeviceVolume(double product) {
    // 0 or less is silent; fades overshoot below 0, where the logarithm is not defined.
    if (!(product > 0.0)) return platform::AudioMixer::kSilence;
    // A product of 1 gives log10(10) - 1 = 0, full level. 0.5 gives -0.2596 × 2333, cut to -605.
    // 0.01 gives -2245, which the next test turns into silence.
    const int hundredths = static_cast<int>(std::trunc((std::log10(9.0 * product + 1.0) - 1.0) * 2333.0));
    if (hundredths < -2000) return platform::AudioMixer::kSilence;
    // A product above 1 comes out positive, such as 650 for 2, and is held at 0.
    return std::min(hundredths, 0);
}

bool DSoundManager::SlotInUse(const Slot& slot) const {
    // Without a device a load holds only the name, and that name keeps the id taken.
    return slot.samples != nullptr || (!mOutput && !slot.fileName.empty());
}

// A name already in a slot gives back its id without reading the file again; the comparison is
// exact, letter case included. The Hold covers both the search and the load, so two threads cannot
// pick the same free id. -1 means that no id is free or that the load failed.
int DSoundManager::LoadSoundByName(const std::string& fileName) {
    Hold guard(*this);
    for (int id = 0; id < kMaxSounds; ++id)
        if (!mSlots[id].fileName.empty() && mSlots[id].fileName == fileName) return id;
    // Ids are taken from the top down here, while FindFreeSoundId searches from 0 up, so the two
    // ways of choosing an id meet only when the slots run short.
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (SlotInUse(mSlots[id])) continue;
        return LoadSoundFile(id, fileName) ? id : -1;
    }
    return -1;
}

int DSoundManager::LoadGeneratedSound(const std::string& name, const std::vector<std::int16_t>& samples,
                                      int rate) {
    Hold guard(*this);
    for (int id = 0; id < kMaxSounds; ++id)
        if (!mSlots[id].fileName.empty() && mSlots[id].fileName == name) return id;
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (SlotInUse(mSlots[id])) continue;
        // Install fills in the samples and the length but not the name, so the name is set first.
        // When Install fails it clears the name, and the id is free again.
        mSlots[id].fileName = name;
        if (!mOutput) return id;
        DecodedSound sound;
        sound.channels = 1;
        sound.bitsPerSample = 16;
        sound.rate = rate;
        sound.data.resize(samples.size() * sizeof(std::int16_t));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Little-endian, as a WAV file holds them.
            const auto value = static_cast<std::uint16_t>(samples[i]);
            // For example, -2 is 0xFFFE and is stored as FE, then FF.
            sound.data[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
            sound.data[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        return Install(id, sound, name) ? id : -1;
    }
    return -1;
}

std::string DSoundManager::CachePathFor(const std::string& baseName) {
    if (IsAbsoluteName(baseName)) return {};
    const std::string folder = GetAppDataFolder() + "cached";
    const std::string path = folder + "\\" + baseName + ".wav";
    // The base name comes from level data: a name with ".." must not reach outside the cache.
    if (!platform::IsInsideFolder(folder, path)) {
        GetGameLogger()->Log("DSoundManager", Logger::Warning,
                             "Sound %s would be cached outside the cache folder; not cached",
                             baseName.c_str());
        return {};
    }
    return path;
}

// Tries the cached WAV, then baseName with .wav, .ogg and .au. The slot's earlier sound is dropped
// first, so a failed load leaves the slot empty. The lock stays held through reading and decoding,
// and calls from other threads that need a Hold wait until the load is done.
bool DSoundManager::LoadSoundFile(int soundId, const std::string& baseName) {
    if (!ValidId(soundId)) return false;
    Hold guard(*this);
    ReleaseSound(soundId);
    if (!mOutput) {
        mSlots[soundId].fileName = baseName;
        return true;
    }
    mSlots[soundId].fileName = baseName;

    DecodedSound sound;
    const SoundFileTimeFunction fileTime = [](const std::string& name) { return SoundSourceFileTime(name); };
    const std::string cachePath = CachePathFor(baseName);
    if (!cachePath.empty()) {
        if (std::unique_ptr<PakByteSource> file = PakByteSource::Open(cachePath)) {
            // A file that cannot be read as a sound lets the search go on. Once one has been read,
            // the result of Install is final and no other format is tried.
            if (ReadWavSound(*file, cachePath, fileTime, sound)) return Install(soundId, sound, baseName);
        }
        // The base name may contain folders of its own, so the cache file's folder is made here,
        // ahead of the WriteCache below.
        MakeDirectories(GetFileDirectory(cachePath));
    }

    if (std::unique_ptr<PakByteSource> file = PakByteSource::Open(baseName + ".wav")) {
        if (ReadWavSound(*file, baseName + ".wav", fileTime, sound)) return Install(soundId, sound, baseName);
    }
    // The MP3 step belongs to the FMOD-style interface; no MP3 decoder is used here, so it
    // finds nothing and the load goes on.

    const struct {
        const char* extension;
        bool (*read)(SoundByteSource&, const std::string&, DecodedSound&);
    } compressed[] = {{".ogg", &ReadOggSound}, {".au", &ReadAuSound}};
    for (const auto& reader : compressed) {
        const std::string source = baseName + reader.extension;
        std::unique_ptr<PakByteSource> file = PakByteSource::Open(source);
        if (!file || !reader.read(*file, source, sound)) continue;
        // The decoded data is complete, so the source is let go before WriteCache asks for the
        // file time of that same source.
        file.reset();
        if (!cachePath.empty()) WriteCache(cachePath, sound, source);
        return Install(soundId, sound, baseName);
    }
    mSlots[soundId].fileName.clear();
    return false;
}

// The caller must hold the lock, have set the slot's name and have a device, since Mixer() is used
// without a test.
bool DSoundManager::Install(int soundId, const DecodedSound& sound, const std::string& label) {
    platform::AudioSamplesRef samples = platform::AudioSamples::FromPcm(
        sound.data.data(), sound.data.size(), sound.channels, sound.bitsPerSample, sound.rate);
    if (!samples) {
        mSlots[soundId].fileName.clear();
        return false;
    }
    // The frame count is read before samples is moved into the slot.
    Mixer()->RecordSoundLoad(label, samples->Frames());
    mSlots[soundId].samples = std::move(samples);
    mSlots[soundId].dataLength = static_cast<std::uint32_t>(sound.data.size());
    return true;
}

void DSoundManager::WriteCache(const std::string& cachePath, const DecodedSound& sound,
                               const std::string& sourceName) {
    const std::vector<std::uint8_t> bytes =
        BuildSoundCacheFile(sound, sourceName, SoundSourceFileTime(sourceName));
    // A cache file that cannot be created is skipped silently.
    std::FILE* file = platform::OpenFile(cachePath.c_str(), "wb");
    if (file == nullptr) return;
    // fwrite may only fill a buffer, so a full disk can show up as late as fclose; both results
    // count. A partial file is removed so that a later load does not find it in the cache.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) std::remove(platform::ResolvePath(cachePath).c_str());
}

// The base volume and base pan are not reset: they stay with the id and apply to the next sound
// loaded into it. Without a device, clearing the name is what frees the id.
void DSoundManager::ReleaseSound(int soundId) {
    if (!ValidId(soundId)) return;
    Hold guard(*this);
    // Playing instances hold their own reference: they play to their end.
    mSlots[soundId].samples.reset();
    mSlots[soundId].fileName.clear();
    mSlots[soundId].dataLength = 0;
}

void DSoundManager::SetVolume(double volume) {
    Hold guard(*this);
    // The volume is stored before the loop, since UpdateDeviceVolume is passed no value.
    mMasterVolume = volume;
    for (const std::unique_ptr<DSoundInstance>& instance : mChannels)
        if (instance) instance->UpdateDeviceVolume();
}

double DSoundManager::GetVolume() {
    Hold guard(*this);
    return mMasterVolume;
}

// Applies to instances created later: GetSoundInstance hands the value to the new instance, and
// those already in channels are not touched. SetBasePan works the same way.
bool DSoundManager::SetBaseVolume(int soundId, double volume) {
    if (!ValidId(soundId)) return false;
    Hold guard(*this);
    mSlots[soundId].baseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(int soundId, int pan) {
    if (!ValidId(soundId)) return false;
    Hold guard(*this);
    mSlots[soundId].basePan = pan;
    return true;
}

// Returns null for a bad id, when no channel is free, or when there is a device but the slot has
// no samples. Without a device it goes on with empty samples. The manager keeps ownership: the
// pointer ends with its channel, which a later sweep may delete once the instance is released.
SoundInstance* DSoundManager::GetSoundInstance(int soundId) {
    if (!ValidId(soundId)) return nullptr;
    Hold guard(*this);
    const int channel = FindFreeChannel();
    if (channel < 0) return nullptr;
    if (mOutput && !mSlots[soundId].samples) return nullptr;
    // The channel is empty at this point, so the assignment destroys no earlier instance, which
    // would bypass mRetired and the handler.
    mChannels[channel] =
        std::make_unique<DSoundInstance>(this, Mixer(), mSlots[soundId].samples, mSlots[soundId].fileName);
    DSoundInstance* instance = mChannels[channel].get();
    GetGameLogger()->Log("DSoundManager", Logger::Debug,
                         "created instance at 0x%" PRIXPTR ", from GetSoundInstance(%d)", Address(instance),
                         soundId);
    instance->SetBasePan(mSlots[soundId].basePan);
    instance->SetBaseVolume(mSlots[soundId].baseVolume);
    return instance;
}

// The caller must have a Hold, as mChannels and mRetired are changed without taking one here. The
// channel is free at once, but the object lives on until the outermost Hold ends.
void DSoundManager::DeleteChannel(int channel, const char* from) {
    std::unique_ptr<DSoundInstance> instance = std::move(mChannels[channel]);
    if (!instance) return;
    if (from != nullptr)
        GetGameLogger()->Log("DSoundManager", Logger::Debug, "deleted instance at 0x%" PRIXPTR ", from %s",
                             Address(instance.get()), from);
    else
        GetGameLogger()->Log("DSoundManager", Logger::Debug, "deleted instance at 0x%" PRIXPTR,
                             Address(instance.get()));
    // The handler hears of it once the lock is released (see Hold).
    mRetired.push_back(std::move(instance));
}

// The returned channel is not reserved. GetSoundInstance keeps its own Hold around this call and
// the assignment, so no other thread can take the channel in between.
int DSoundManager::FindFreeChannel() {
    Hold guard(*this);
    const std::uint32_t now = platform::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000200 it is 0x300, or 768 ms, so no sweep is due yet.
    if (now - mLastSweepTick > 1000) {
        ReleaseFreeChannels();
        mLastSweepTick = now;
    }
    for (int channel = 0; channel < kMaxInstances; ++channel) {
        if (!mChannels[channel]) return channel;
        if (mChannels[channel]->IsReleased()) {
            DeleteChannel(channel, "FindFreeChannel()");
            return channel;
        }
    }
    return -1;
}

void DSoundManager::ReleaseFreeChannels() {
    Hold guard(*this);
    for (int channel = 0; channel < kMaxInstances; ++channel)
        if (mChannels[channel] && mChannels[channel]->IsReleased())
            DeleteChannel(channel, "ReleaseFreeChannels()");
}

void DSoundManager::ReleaseLoopingInstances() {
    Hold guard(*this);
    for (const std::unique_ptr<DSoundInstance>& instance : mChannels)
        if (instance && instance->IsLooping() && !instance->IsReleased()) instance->Release();
    ReleaseFreeChannels();
}

void DSoundManager::MakeRoomForInstance() {
    Hold guard(*this);
    if (FindFreeChannel() >= 0) return;
    int quietest = -1;
    // Starting at 1.0 with <= lets an instance at exactly 1.0 qualify, but none above it. With
    // 0.5, 0.3 and 0.3 on channels 0 to 2, channel 2 is released. If every instance loops, none is
    // released.
    double lowest = 1.0;
    for (int channel = 0; channel < kMaxInstances; ++channel) {
        DSoundInstance* instance = mChannels[channel].get();
        if (instance == nullptr || instance->IsLooping()) continue;
        // On equal volumes the higher channel wins.
        if (instance->GetVolume() <= lowest) {
            lowest = instance->GetVolume();
            quietest = channel;
        }
    }
    if (quietest >= 0) mChannels[quietest]->Release();
    ReleaseFreeChannels();
}

void DSoundManager::SetInstanceDeletedHandler(DSoundInstanceDeletedHandler* handler) {
    Hold guard(*this);
    mDeletedHandler = handler;
}

void DSoundManager::ReleaseSounds() {
    Hold guard(*this);
    for (int id = 0; id < kMaxSounds; ++id)
        ReleaseSound(id);
}

// Deletes playing instances too, with no test of IsReleased, so instance pointers that callers
// still keep end here.
void DSoundManager::ReleaseChannels() {
    Hold guard(*this);
    for (int channel = 0; channel < kMaxInstances; ++channel)
        DeleteChannel(channel, nullptr);
}

double DSoundManager::GetMasterVolume() {
    platform::AudioMixer* mixer = Mixer();
    return mixer != nullptr ? mixer->GetMasterGain() / 65535.0 : mSilentMasterVolume;
}

void DSoundManager::SetMasterVolume(double volume) {
    // The gain is stored in steps of 1/65535: 0.5 becomes 32767.5, is rounded to 32768, and reads
    // back as about 0.500008.
    const double clamped = std::clamp(volume, 0.0, 1.0);
    if (platform::AudioMixer* mixer = Mixer())
        mixer->SetMasterGain(static_cast<unsigned>(std::lround(clamped * 65535.0)));
    else
        mSilentMasterVolume = clamped;
}

void DSoundManager::SetCooperativeWindow(platform::WindowHandle window, bool windowed) {
    // Our output is not bound to a window.
}

void DSoundManager::StopAllSounds() {
    Hold guard(*this);
    for (const std::unique_ptr<DSoundInstance>& instance : mChannels)
        if (instance) instance->Stop();
}

// Reserves nothing: until a load fills the slot, the next call returns the same id.
int DSoundManager::FindFreeSoundId() {
    Hold guard(*this);
    for (int id = 0; id < kMaxSounds; ++id)
        if (!SlotInUse(mSlots[id])) return id;
    return -1;
}

int DSoundManager::GetNumSounds() {
    Hold guard(*this);
    int count = 0;
    for (const Slot& slot : mSlots)
        count += SlotInUse(slot) ? 1 : 0;
    return count;
}

std::string DSoundManager::GetSoundFileName(int soundId) {
    Hold guard(*this);
    return ValidId(soundId) ? mSlots[soundId].fileName : std::string();
}

// Counts bytes of decoded samples, not the size of the file. It is 0 for a bad id, an empty slot
// or a load without a device.
std::size_t DSoundManager::GetDataLength(int soundId) {
    Hold guard(*this);
    return ValidId(soundId) ? mSlots[soundId].dataLength : 0;
}

DSoundInstance* DSoundManager::GetChannel(int channel) {
    Hold guard(*this);
    return channel >= 0 && channel < kMaxInstances ? mChannels[channel].get() : nullptr;
}

} // namespace Kit
