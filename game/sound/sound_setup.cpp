/*
 * Supplies the fixed interface sound tables, loads and unloads them, and picks the sound-effect
 * system they can go into. Both tables are put together at compile time from one shared block plus
 * their own rows, and are handed out as views. createSfxSystemWithFallback gives its caller a
 * system in every case, so the load and unload functions can take a reference.
 */
#include "game/sound/sound_setup.h"

#include <array>
#include <utility>

namespace {

// The first twelve rows are the same in both lists.
constexpr std::array<InterfaceSound, 12> kSharedSounds = {{
    {"buttonhover", "sounds/buttonhover.ogg"},
    {"buttonclick", "sounds/buttonclick.ogg"},
    {"ui_click", "sounds/ui_click.ogg"},
    {"popup", "sounds/popup.ogg"},
    {"pause", "sounds/pause.ogg"},
    {"level_failed", "sounds/level_failed.ogg"},
    {"level_win", "sounds/level_win.ogg"},
    {"select", "sounds/select.ogg"},
    {"counter_fly", "sounds/counter_fly.ogg"},
    {"fireworks", "sounds/fireworks.ogg"},
    {"object_fly", "sounds/object_fly.ogg"},
    {"char_type", "sounds/type.ogg"},
}};

// Shared rows come first and own rows start at index 12, so six own rows give 18 entries and three
// give 15. The literal 12 must stay equal to the size of kSharedSounds, here and in both loops.
template <std::size_t N>
constexpr std::array<InterfaceSound, 12 + N> WithSharedSounds(const std::array<InterfaceSound, N>& own) {
    std::array<InterfaceSound, 12 + N> all{};
    for (std::size_t i = 0; i < 12; ++i)
        all[i] = kSharedSounds[i];
    for (std::size_t i = 0; i < N; ++i)
        all[12 + i] = own[i];
    return all;
}

// The game's list.
constexpr auto kTbSounds = WithSharedSounds(std::array<InterfaceSound, 6>{{
    {"hint_showobject", "sounds/use_hint.ogg"},
    {"hint_goto", "sounds/use_hint_goto.ogg"},
    {"hint_minigame", "sounds/use_hint_minigame.ogg"},
    {"phoneRing", "sounds/phone_ring.ogg"},
    {"penalty_freezer", "sounds/penalty.ogg"},
    {"skip_puzzle", "sounds/skip_puzzle.ogg"},
}});

// The application layer's list.
constexpr auto kBaseSounds = WithSharedSounds(std::array<InterfaceSound, 3>{{
    {"n_phrase_1", "sounds/orvelaine_phrase_1.ogg"},
    {"n_phrase_2", "sounds/orvelaine_phrase_2.ogg"},
    {"n_phrase_3", "sounds/orvelaine_phrase_3.ogg"},
}});

} // namespace

// The view refers to an array with static storage, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const InterfaceSound> tbInterfaceSounds() {
    return kTbSounds;
}

std::span<const InterfaceSound> baseInterfaceSounds() {
    return kBaseSounds;
}

void loadInterfaceSounds(AbstractSoundSystem& system, std::span<const InterfaceSound> sounds) {
    for (const InterfaceSound& sound : sounds)
        system.loadSound(sound.path, sound.id, "");
}

// Calls unloadSound directly and not unloadIfUnlocked, so lock counts are not consulted here.
void unloadInterfaceSounds(AbstractSoundSystem& system, std::span<const InterfaceSound> sounds) {
    for (const InterfaceSound& sound : sounds)
        system.unloadSound(sound.id);
}

std::unique_ptr<AbstractSoundSystem> createSfxSystemWithFallback(const SfxSystemCreator& creator,
                                                                 MusicController* music, SfxUnloadRule rule) {
    std::unique_ptr<AbstractSoundSystem> system;
    // An empty creator and one that returns null both end in the silent system below.
    if (creator) system = creator(music);
    // A system whose device did not open is deleted; the silent one takes its place.
    if (system && !system->isValid()) system.reset();
    if (!system) system = std::make_unique<AbstractSoundSystem>();
    // Comes after the fallback, so the switch is set on the system that is really returned, the
    // silent one included. With another rule the system keeps the setting it was created with.
    if (rule == SfxUnloadRule::AllowUnloading) system->setUnloadAllowed(true);
    return system;
}
