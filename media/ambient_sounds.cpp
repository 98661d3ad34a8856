/*
 * Builds sets of background sounds from ini files and plays them by elapsed time. Each section's
 * values become lists of ranges, and a fresh random value is drawn from them whenever a sound
 * starts. A pause count decides whether a set runs: the holder loads a set with one pause on it,
 * and activating it takes one away while the other running sets are paused. The two folders are
 * shared state under a lock and are copied into a holder when it is made, so they have to be
 * stored beforehand.
 */
#include "media/ambient_sounds.h"

#include "game/sound/abstract_sound_system.h"
#include "platform/crt_random.h"
#include "platform/ini_file.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Ambients {

namespace {

// The profile functions read into buffers of this size; a listing that does not fit answers
// size − 2, a value that does not fit size − 1 (or size − 2 when cut inside a pair of quotes).
constexpr std::uint32_t kBufferSize = 1024;

// Decimal floating-point text in the C locale; no number reads as 0. Held inside the data
// range, so "pan" or "volume" in hundredths of decibels cannot leave the int range.
float parseNumber(const std::string& text, const Kit::DataSource& where) {
    return static_cast<float>(Kit::ReadDataReal(text, where));
}

// Strips spaces and tabs only. Text made of nothing else comes back empty, which parseRangeList
// then skips.
std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Guards both folder strings together, so a holder made on another thread cannot get one old and
// one new folder.
std::mutex gFoldersLock;
std::string gSettingsFolder;
std::string gSoundsFolder;

} // namespace

RangeList parseRangeList(const std::string& text, const Kit::DataSource& where) {
    RangeList list;
    std::size_t start = 0;
    // In "0.3/0.6, 0.9" the first item ends at the comma at 7 and the second runs from 8 to the
    // end at 12. The start then becomes 13, which is past the size and ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = trim(text.substr(start, end - start));
        // Blank items add no pair, so "1,,2" gives two.
        if (!item.empty()) {
            const std::size_t slash = item.find('/');
            if (slash == std::string::npos) {
                const float value = parseNumber(item, where);
                list.emplace_back(value, value);
            } else {
                list.emplace_back(parseNumber(item.substr(0, slash), where),
                                  parseNumber(item.substr(slash + 1), where));
            }
        }
        start = end + 1;
    }
    return list;
}

float randomValue(const RangeList& list) {
    // Also keeps the modulo below from dividing by zero.
    if (list.empty()) return 0.0f;
    const auto& [low, high] = list[static_cast<std::size_t>(platform::Rand()) % list.size()];
    // The factor runs from 0 to 0.9999 in 10000 steps, so the draw stops just short of the high
    // end. For the pair (2, 4), a remainder of 5000 gives 3.
    return low + static_cast<float>(platform::Rand() % 10000) * (high - low) * 0.0001f;
}

// --- a set ---------------------------------------------------------------------------------------

AmbientSounds::AmbientSounds(AbstractSoundSystem* system) : mSystem(system) {}

// Unloads by the same ids that load registered, so the sound system has to outlive the set.
AmbientSounds::~AmbientSounds() {
    if (mSystem != nullptr)
        for (const std::unique_ptr<AmbientSound>& sound : mSounds)
            mSystem->unloadSound(sound->id);
}

int AmbientSounds::load(const std::string& iniPath, const std::string& soundsFolder) {
    std::vector<char> buffer(kBufferSize);
    const std::uint32_t listed = platform::GetIniSectionNames(buffer.data(), kBufferSize, iniPath);
    if (listed == 0) return 1;
    if (listed == kBufferSize - 2) {
        std::printf(
            "AmbientSounds FAIL! Not enough space in buffer to load sections from file! (current buffer "
            "size too small)\n");
        std::fflush(stdout);
        return 2;
    }
    std::vector<std::string> sections;
    // The names lie one after another, each with its own terminator, and an empty name ends the
    // list. The extra 1 steps over the terminator.
    for (const char* name = buffer.data(); *name != '\0'; name += std::char_traits<char>::length(name) + 1)
        sections.emplace_back(name);

    std::vector<char> value(kBufferSize);
    // All reads share one buffer, so each value is parsed before the next read overwrites it. A
    // value that does not fit is logged and gives an empty list, and loading carries on.
    const auto readKey = [&](const std::string& section, const char* key) {
        const std::uint32_t length =
            platform::GetIniString(section, key, "", value.data(), kBufferSize, iniPath);
        if (length == kBufferSize - 2 || length == kBufferSize - 1) {
            std::printf(
                "AmbientSounds FAIL! Not enough space in buffer to load param string from file! (current "
                "buffer size too small)\n");
            std::fflush(stdout);
            return RangeList();
        }
        return parseRangeList(std::string(value.data(), length), {key, iniPath});
    };

    for (const std::string& section : sections) {
        auto sound = std::make_unique<AmbientSound>();
        sound->id = soundsFolder + section;
        // Without a sound system the entry is still built, but nothing is loaded for it.
        if (mSystem != nullptr) mSystem->loadSound(soundsFolder + section + ".ogg", sound->id, "amb");
        sound->volume = readKey(section, "volume");
        sound->delay = readKey(section, "delay");
        sound->pause = readKey(section, "pause");
        sound->loop = readKey(section, "loop");
        sound->pan = readKey(section, "pan");
        sound->fade = readKey(section, "fade");
        // A sound that does not loop and gives no pause plays every 15 seconds.
        if (!sound->isLooping() && sound->pause.empty()) sound->pause.emplace_back(15.0f, 15.0f);
        // The delay list sets only the wait before the first play. Later waits come from the pause
        // list.
        sound->nextDelay = randomValue(sound->delay);
        mSounds.push_back(std::move(sound));
    }
    return 0;
}

void AmbientSounds::update(float seconds) {
    if (mPauseCount > 0 || mSystem == nullptr) return;
    for (const std::unique_ptr<AmbientSound>& sound : mSounds) {
        if (sound->isLooping()) {
            // The flag keeps a loop from being restarted every frame. Pausing clears it, so the
            // loop starts again with newly drawn values.
            if (!sound->started) {
                mSystem->setLooping(sound->id, true);
                mSystem->setVolume(sound->id, randomValue(sound->volume));
                mSystem->setPan(sound->id, randomValue(sound->pan));
                fadeSoundIn(sound->id, randomValue(sound->fade), *mSystem);
                mSystem->play(sound->id);
                sound->started = true;
            }
        } else if (sound->nextDelay <= sound->timer) {
            mSystem->setVolume(sound->id, randomValue(sound->volume));
            mSystem->setPan(sound->id, randomValue(sound->pan));
            mSystem->play(sound->id);
            sound->timer = 0.0f;
            sound->nextDelay = randomValue(sound->pause);
        }
        sound->timer += seconds;
    }
}

// The drawn wait is kept while the timer returns to 0, so a sound that does not loop waits its
// full time again after resuming.
void AmbientSounds::pause() {
    if (mPauseCount < 1) {
        for (const std::unique_ptr<AmbientSound>& sound : mSounds) {
            if (mSystem != nullptr) mSystem->stop(sound->id);
            sound->timer = 0.0f;
            sound->started = false;
        }
    }
    ++mPauseCount;
}

// Starts nothing itself. The next update does so once the count has reached 0.
void AmbientSounds::resume() {
    if (mPauseCount > 0) --mPauseCount;
}

// --- the holder ----------------------------------------------------------------------------------

AmbientsHolder::AmbientsHolder() = default;

AmbientsHolder::~AmbientsHolder() = default;

void AmbientsHolder::setup(AbstractSoundSystem* system, const std::string& settingsFolder,
                           const std::string& soundsFolder) {
    mSystem = system;
    mSettingsFolder = settingsFolder;
    mSoundsFolder = soundsFolder;
}

int AmbientsHolder::loadAmbient(const std::string& name) {
    if (name.empty()) return 1;
    if (mSets.contains(name)) return 2;
    auto set = std::make_unique<AmbientSounds>(mSystem);
    const int result = set->load(mSettingsFolder + name + ".ini", mSoundsFolder);
    // Silent until activated.
    set->pause();
    // A failed set is dropped here and its name stays free, so the same name can be tried again.
    if (result != 0) return 3;
    mSets[name] = std::move(set);
    return 0;
}

// Sets already paused are left alone, so their count does not grow and a single activation is
// enough to start them. A name that is not held pauses every running set.
void AmbientsHolder::activate(const std::string& name) {
    if (!mEnabled) return;
    for (auto& [setName, set] : mSets) {
        if (setName == name)
            set->resume();
        else if (set->getPauseCount() == 0)
            set->pause();
    }
}

bool AmbientsHolder::contains(const std::string& name) const {
    return mSets.contains(name);
}

// The holder keeps ownership, so the pointer is valid only as long as the holder.
AmbientSounds* AmbientsHolder::find(const std::string& name) const {
    const auto it = mSets.find(name);
    return it != mSets.end() ? it->second.get() : nullptr;
}

void AmbientsHolder::update(float seconds) {
    // While disabled, the timers stand still and no new sound starts.
    if (!mEnabled) return;
    for (auto& [name, set] : mSets)
        set->update(seconds);
}

void setAmbientFolders(const std::string& settingsFolder, const std::string& soundsFolder) {
    std::lock_guard lock(gFoldersLock);
    gSettingsFolder = settingsFolder;
    gSoundsFolder = soundsFolder;
}

std::unique_ptr<AmbientsHolder> createAmbientsHolder(AbstractSoundSystem* system) {
    auto holder = std::make_unique<AmbientsHolder>();
    // Held while setup copies both strings. Folders stored later do not reach this holder.
    std::lock_guard lock(gFoldersLock);
    holder->setup(system, gSettingsFolder, gSoundsFolder);
    return holder;
}

} // namespace Ambients
