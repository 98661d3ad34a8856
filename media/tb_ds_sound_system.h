#pragma once

// tb::TbDSoundSoundSystem: the game's sound-effect system. Loads and unloads of an id count:
// each successful load locks the id once more, each unload unlocks it once, and the id is
// freed only when its count falls to 0 (two levels that share a sound keep it loaded while
// either holds it).

#include "media/ds_sound_system.h"

namespace tb {

class TbDSoundSoundSystem : public DSoundSoundSystem {
public:
    using DSoundSoundSystem::DSoundSoundSystem;
    ~TbDSoundSoundSystem() override;

    // The base load; on success the id's lock count grows by one.
    bool loadSound(std::string path, std::string id, std::string group) override;
    // For a loaded id: one unlock, then unloadIfUnlocked.
    void unloadSound(std::string id) override;
    void play(std::string id) override;
    // Nothing while the count is above 0; otherwise the base unload (which still needs
    // unloading allowed) and the id's count entry goes.
    void unloadIfUnlocked(std::string id) override;
};

} // namespace tb
