#pragma once

// The application's sound set-up: the interface sounds it registers under fixed ids, and the
// rule by which it picks its sound-effect system (the real one when its device works, else
// the silent "sfx" system).

#include "game/sound/abstract_sound_system.h"

#include <functional>
#include <memory>
#include <span>

class MusicController;

// One interface sound: its id and its file.
struct InterfaceSound {
    const char* id;
    const char* path;
};

// The game's interface sounds (18), loaded by TbApp::registerSounds.
[[nodiscard]] std::span<const InterfaceSound> tbInterfaceSounds();
// The application layer's own list (15): the first twelve of the game's list and three
// narrator phrases. TbApp loads its own list in place of this one; the application's
// destructor unloads the ids of this list.
[[nodiscard]] std::span<const InterfaceSound> baseInterfaceSounds();

// Loads every sound of the list under its id, with no group.
void loadInterfaceSounds(AbstractSoundSystem& system, std::span<const InterfaceSound> sounds);
// Unloads every id of the list.
void unloadInterfaceSounds(AbstractSoundSystem& system, std::span<const InterfaceSound> sounds);

// Makes the real sound-effect system, given the music controller it ducks (may be null); may
// return null.
using SfxSystemCreator = std::function<std::unique_ptr<AbstractSoundSystem>(MusicController* music)>;

// What becomes of the unload switch once the system is chosen: the game allows unloading,
// the application layer leaves the switch as the system has it.
enum class SfxUnloadRule { AllowUnloading, KeepSwitch };

// The real system when the creator exists and makes a valid one; otherwise (no creator, a
// null system, or one whose isValid is false, which is deleted) a plain silent
// AbstractSoundSystem named "sfx". Then the unload rule applies. Never null.
[[nodiscard]] std::unique_ptr<AbstractSoundSystem>
createSfxSystemWithFallback(const SfxSystemCreator& creator, MusicController* music, SfxUnloadRule rule);
