// The sound-effect system interface: the silent system's answers, the group table (volumes and
// muting, with and without allMuted), lock counts and unloading, fades given in seconds, the
// rule that picks the sound-effect system, and the interface sound lists.

#include "game/sound/abstract_sound_system.h"
#include "game/sound/recording_sound_system.h"
#include "game/sound/sound_setup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Used directly, the base class gives answers that do not follow the calls made before: an id that
// was never loaded is reported as present, while isPlaying and getVolume stay at false and 0 after
// play and setVolume. These answers cannot tell a caller whether a sound was heard.
TEST(AbstractSoundSystem, SilentSystemAcceptsEverythingAndPlaysNothing) {
    AbstractSoundSystem sfx;
    EXPECT_EQ(sfx.getName(), "sfx");
    EXPECT_TRUE(sfx.isValid());
    EXPECT_TRUE(sfx.hasSound("never_loaded"));
    EXPECT_TRUE(sfx.isTrackPlaying("x"));
    EXPECT_TRUE(sfx.loadSound("sounds/missing.ogg", "a", "sfx"));
    EXPECT_TRUE(sfx.loadTrack("music/missing.ogg", "t", ""));
    sfx.play("a");
    sfx.setVolume("a", 0.7f);
    EXPECT_FALSE(sfx.isPlaying("a"));
    EXPECT_EQ(sfx.getVolume("a"), 0.0f);
    EXPECT_EQ(sfx.reservedQuery("a"), 0.0f);
    EXPECT_FALSE(sfx.isUnloadAllowed());
    sfx.setUnloadAllowed(true);
    EXPECT_TRUE(sfx.isUnloadAllowed());
    // Groups are kept even without output, so the options dialog can show and store them.
    sfx.addToGroup("a", "dlg");
    sfx.setGroupVolume("dlg", 0.25f);
    ASSERT_NE(sfx.findGroup("dlg"), nullptr);
    EXPECT_EQ(sfx.findGroup("dlg")->volume, 0.25f);
}

// Every member volume reaches the system through its own setVolume, which the recording
// system logs; a case lists the log of its operations.
struct GroupCase {
    const char* name;
    std::function<void(AbstractSoundSystem&)> act;
    Calls expected;
};

const GroupCase kGroupCases[] = {
    {"a new group gives its member volume 1",
     [](AbstractSoundSystem& s) { s.addToGroup("a", "g"); },
     {"setVolume a 1"}},
    {"a muted group gives its new member volume 0",
     [](AbstractSoundSystem& s) {
         // setGroupMuted ignores an unknown group, so the query has to come first. Without it the
         // mute would be lost and the new member would get 1 instead of 0.
         EXPECT_FALSE(s.isGroupMuted("g")); // creates the group
         s.setGroupMuted("g", true);
         s.addToGroup("a", "g");
     },
     {"setVolume a 0"}},
    {"group volume reaches every member in order, duplicates included",
     [](AbstractSoundSystem& s) {
         s.addToGroup("b", "g");
         s.addToGroup("a", "g");
         // The second b is stored as another member and not merged, so the one volume change below
         // writes b, a, b and logs three calls.
         s.addToGroup("b", "g");
         s.setGroupVolume("g", 0.5f);
     },
     {"setVolume b 1", "setVolume a 1", "setVolume b 1", "setVolume b 0.5", "setVolume a 0.5",
      "setVolume b 0.5"}},
    {"a muted group stores its volume and gives it back when unmuted",
     [](AbstractSoundSystem& s) {
         s.addToGroup("a", "g");
         s.setGroupMuted("g", true);
         // No call is logged here: the member stays at 0, and 0.3 waits in the group until the
         // unmute below applies it.
         s.setGroupVolume("g", 0.3f);
         s.setGroupMuted("g", true); // no change: nothing
         s.setGroupMuted("g", false);
     },
     {"setVolume a 1", "setVolume a 0", "setVolume a 0.3"}},
    {"a later group volume replaces the member's own",
     [](AbstractSoundSystem& s) {
         s.setGroupVolume("g", 0.4f); // no group yet: ignored
         EXPECT_FALSE(s.isGroupMuted("g"));
         // The query above has created the group by now, so this 0.4 is kept. The group is still
         // empty, so nothing is logged until a joins and takes 0.4 in place of the default 1.
         s.setGroupVolume("g", 0.4f);
         s.addToGroup("a", "g");
     },
     {"setVolume a 0.4"}},
    {"every group in name order",
     [](AbstractSoundSystem& s) {
         s.addToGroup("z", "zeta");
         s.addToGroup("a", "alpha");
         s.setAllGroupsVolume(0.75f);
     },
     {"setVolume z 1", "setVolume a 1", "setVolume a 0.75", "setVolume z 0.75"}},
    {"all muted: volumes stored not applied, no unmute, new groups muted, then all restored",
     [](AbstractSoundSystem& s) {
         s.addToGroup("a", "g");
         s.addToGroup("b", "h");
         // The first argument is the mute state given to every group, the second an overall state
         // that stays in force. While it is on, the new 0.2 and the unmute of g log nothing, and
         // the new group k starts muted, so c gets 0. The last call lifts both and writes the
         // stored volumes: 0.2 for g, 1 for h and k.
         s.setAllGroupsMuted(true, true);
         s.setGroupVolume("g", 0.2f);
         s.setGroupMuted("g", false);
         s.addToGroup("c", "k");
         EXPECT_TRUE(s.isGroupMuted("k"));
         EXPECT_TRUE(s.areAllGroupsMuted());
         s.setAllGroupsMuted(false, false);
     },
     {"setVolume a 1", "setVolume b 1", "setVolume a 0", "setVolume b 0", "setVolume c 0", "setVolume a 0.2",
      "setVolume b 1", "setVolume c 1"}},
    {"all muted still lets one group be muted",
     [](AbstractSoundSystem& s) {
         s.addToGroup("a", "g");
         // This unmutes the groups while switching the overall state on, so a is written once more
         // with 1. That state holds back the 0.6 below but not a mute, which still brings a down
         // to 0.
         s.setAllGroupsMuted(false, true);
         s.setGroupVolume("g", 0.6f); // stored only
         s.setGroupMuted("g", true);
     },
     {"setVolume a 1", "setVolume a 1", "setVolume a 0"}},
    {"muting every group sets every member even without a change",
     [](AbstractSoundSystem& s) {
         s.addToGroup("a", "g");
         s.setAllGroupsMuted(false, false);
     },
     {"setVolume a 1", "setVolume a 1"}},
    {"names without a group are ignored",
     [](AbstractSoundSystem& s) {
         s.setGroupVolume("none", 0.5f);
         s.setGroupMuted("none", true);
         EXPECT_EQ(s.findGroup("none"), nullptr);
     },
     {}},
};

TEST(AbstractSoundSystem, GroupVolumesAndMuting) {
    for (const GroupCase& c : kGroupCases) {
        SCOPED_TRACE(c.name);
        RecordingSoundSystem system;
        c.act(system);
        EXPECT_EQ(system.calls(), c.expected);
    }
}

TEST(AbstractSoundSystem, GroupQueries) {
    AbstractSoundSystem sfx;
    // With no group there is none that is unmuted, so the answer is true. It turns false once the
    // query below has created an unmuted amb.
    EXPECT_TRUE(sfx.areAllGroupsMuted()); // no group at all
    EXPECT_EQ(sfx.findGroup("amb"), nullptr);
    EXPECT_FALSE(sfx.isGroupMuted("amb")); // asking creates the group with the defaults
    // This pointer is kept across the later addToGroup calls and must show the new members, so a
    // group may not be moved or replaced when it changes.
    const SoundGroup* amb = sfx.findGroup("amb");
    ASSERT_NE(amb, nullptr);
    EXPECT_TRUE(amb->members.empty());
    EXPECT_EQ(amb->volume, 1.0f);
    EXPECT_FALSE(sfx.areAllGroupsMuted());
    sfx.addToGroup("wind", "amb");
    sfx.addToGroup("wind", "amb");
    EXPECT_EQ(amb->members, (Calls{"wind", "wind"}));
    sfx.setGroupMuted("amb", true);
    EXPECT_TRUE(sfx.areAllGroupsMuted());
}

// Logs unloads; forgets an id's lock count when it unloads it, as a system that frees the id.
class ForgettingSystem : public AbstractSoundSystem {
public:
    void unloadSound(std::string id) override {
        unloaded.push_back(id);
        forgetLockCount(id);
    }
    Calls unloaded;
};

struct LockCase {
    const char* name;
    std::function<void(AbstractSoundSystem&)> act;
    int countBefore; // the count unloadIfUnlocked reads
    bool unloads;
};

const LockCase kLockCases[] = {
    {"never locked", [](AbstractSoundSystem&) {}, 0, true},
    {"unlocked without a lock stays at 0", [](AbstractSoundSystem& s) { s.unlockSound("x"); }, 0, true},
    {"locked once", [](AbstractSoundSystem& s) { s.lockSound("x"); }, 1, false},
    {"locked twice, unlocked once",
     [](AbstractSoundSystem& s) {
         s.lockSound("x");
         s.lockSound("x");
         s.unlockSound("x");
     },
     1, false},
    {"locked and unlocked",
     [](AbstractSoundSystem& s) {
         s.lockSound("x");
         s.unlockSound("x");
     },
     0, true},
    {"unlocked below zero",
     [](AbstractSoundSystem& s) {
         // The first unlock of an unknown id leaves it at 0 and only the second takes it to -1. A
         // negative count is treated like 0, so the sound can still go.
         s.unlockSound("x");
         s.unlockSound("x");
     },
     -1, true},
};

TEST(AbstractSoundSystem, LockCountsDecideUnloading) {
    for (const LockCase& c : kLockCases) {
        SCOPED_TRACE(c.name);
        ForgettingSystem system;
        c.act(system);
        // Read before the unload, because ForgettingSystem drops the count together with the
        // sound.
        EXPECT_EQ(system.getLockCount("x"), c.countBefore);
        system.unloadIfUnlocked("x");
        EXPECT_EQ(system.unloaded, c.unloads ? Calls{"x"} : Calls{});
    }
}

TEST(AbstractSoundSystem, UnloadAllUnlockedWalksACopyOfTheIds) {
    ForgettingSystem system;
    system.lockSound("kept");
    // One unlock without a lock is enough to enter b with count 0, so the walk finds it. a returns
    // to 0 and c ends at -1, so these three are unloaded, in id order.
    system.unlockSound("b");
    system.lockSound("a");
    system.unlockSound("a");
    system.unlockSound("c");
    system.unlockSound("c");
    system.unloadAllUnlocked(); // each unload removes the entry the walk stands on
    EXPECT_EQ(system.unloaded, (Calls{"a", "b", "c"}));
    EXPECT_EQ(system.getLockCount("kept"), 1);
}

TEST(AbstractSoundSystem, FadesInSecondsBecomeRatesOrJumps) {
    struct Case {
        const char* name;
        float volume; // set before the fade (the recording system answers it from getVolume)
        float seconds;
        bool out;
        Calls expected;
    };
    // The rate is the current volume divided by seconds times 100: 0.5 / (2 * 100) = 0.0025 and 1
    // / (0.5 * 100) = 0.02. With zero or negative seconds, or a volume of 0, the fade becomes one
    // setVolume instead: to 0 when going out, to the volume already set when coming in, such as
    // 0.5.
    const Case cases[] = {
        {"out over two seconds", 0.5f, 2.0f, true, {"fadeOut a 0.0025"}},
        {"in over half a second", 1.0f, 0.5f, false, {"fadeIn a 0.02"}},
        {"out at once", 0.5f, 0.0f, true, {"setVolume a 0"}},
        {"in at once", 0.5f, -1.0f, false, {"setVolume a 0.5"}},
        {"a silent sound jumps", 0.0f, 3.0f, true, {"setVolume a 0"}},
        {"a silent sound jumps in", 0.0f, 3.0f, false, {"setVolume a 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSoundSystem system;
        system.setVolume("a", c.volume);
        (void)system.takeCalls();
        if (c.out)
            fadeSoundOut("a", c.seconds, system);
        else
            fadeSoundIn("a", c.seconds, system);
        EXPECT_EQ(system.calls(), c.expected);
    }
}

// The loading thread adds sounds to groups and locks them while the options dialog changes
// the groups on the main thread.
TEST(AbstractSoundSystem, GroupsAndLocksFromTwoThreads) {
    RecordingSoundSystem system;
    constexpr int kSounds = 300;
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < kSounds; ++i) {
            const std::string id = "s" + std::to_string(i);
            // The 300 sounds are split by parity, 150 for each group. An id joins its group first
            // and is locked after, while the other thread may already be changing that group.
            system.addToGroup(id, i % 2 == 0 ? "amb" : "dlg");
            system.lockSound(id);
        }
        done = true;
    });
    int rounds = 0;
    // Goes on until the loader has finished, and for at least ten rounds even if it finishes
    // early. Volume and mute calls that come before the loader has created the group are ignored.
    while (!done || rounds < 10) {
        system.setGroupVolume("amb", 0.5f);
        system.setGroupMuted("dlg", rounds % 2 == 0);
        system.setAllGroupsVolume(0.25f);
        (void)system.areAllGroupsMuted();
        system.unloadAllUnlocked();
        ++rounds;
    }
    // The join has to come before the checks, because they read the member lists through plain
    // pointers and the loader could still be adding to them.
    loader.join();
    ASSERT_NE(system.findGroup("amb"), nullptr);
    EXPECT_EQ(system.findGroup("amb")->members.size() + system.findGroup("dlg")->members.size(),
              static_cast<std::size_t>(kSounds));
    EXPECT_EQ(system.getLockCount("s0"), 1);
}

TEST(SfxSystemFallback, TheRealSystemOnlyWhenItWorks) {
    RecordingSoundSystem music;
    struct Case {
        const char* name;
        bool hasCreator;
        bool returnsSystem;
        bool valid;
        // AllowUnloading switches unloading on for whichever system is returned, the silent one
        // included; KeepSwitch leaves it off, as it starts.
        SfxUnloadRule rule;
        bool expectReal;
    };
    const Case cases[] = {
        {"no creator", false, false, false, SfxUnloadRule::AllowUnloading, false},
        {"creator gives nothing", true, false, false, SfxUnloadRule::AllowUnloading, false},
        {"no device", true, true, false, SfxUnloadRule::AllowUnloading, false},
        {"working device", true, true, true, SfxUnloadRule::AllowUnloading, true},
        {"working device, switch kept", true, true, true, SfxUnloadRule::KeepSwitch, true},
        {"no device, switch kept", true, true, false, SfxUnloadRule::KeepSwitch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AbstractSoundSystem* made = nullptr;
        MusicController* handed = nullptr;
        SfxSystemCreator creator;
        if (c.hasCreator)
            creator = [&](MusicController* controller) -> std::unique_ptr<AbstractSoundSystem> {
                handed = controller;
                if (!c.returnsSystem) return nullptr;
                auto system = std::make_unique<RecordingSoundSystem>(c.valid);
                // A plain pointer for the identity check below. It does not own the system, which
                // may be gone by then, so made is compared but not read through.
                made = system.get();
                return system;
            };
        const std::unique_ptr<AbstractSoundSystem> sfx = createSfxSystemWithFallback(creator, &music, c.rule);
        ASSERT_NE(sfx, nullptr);
        if (c.hasCreator) {
            EXPECT_EQ(handed, &music);
        }
        EXPECT_EQ(sfx.get() == made, c.expectReal);
        EXPECT_EQ(dynamic_cast<RecordingSoundSystem*>(sfx.get()) != nullptr, c.expectReal);
        EXPECT_EQ(sfx->getName(), "sfx");
        // Holds for every row: when the created system reports itself invalid, the caller gets the
        // silent one, which answers true.
        EXPECT_TRUE(sfx->isValid());
        EXPECT_EQ(sfx->isUnloadAllowed(), c.rule == SfxUnloadRule::AllowUnloading);
    }
}

TEST(InterfaceSounds, ListsLoadUnderTheirIdsWithoutGroup) {
    RecordingSoundSystem system;
    loadInterfaceSounds(system, tbInterfaceSounds());
    EXPECT_EQ(system.loadedIds().size(), 18u);
    const std::pair<const char*, const char*> samples[] = {
        {"buttonhover", "sounds/buttonhover.ogg"},  {"char_type", "sounds/type.ogg"},
        {"hint_showobject", "sounds/use_hint.ogg"}, {"phoneRing", "sounds/phone_ring.ogg"},
        {"penalty_freezer", "sounds/penalty.ogg"},  {"skip_puzzle", "sounds/skip_puzzle.ogg"},
    };
    for (const auto& [id, path] : samples) {
        SCOPED_TRACE(id);
        EXPECT_EQ(system.pathOf(id), path);
        EXPECT_EQ(system.groupOf(id), "");
    }
    EXPECT_EQ(system.calls().front(), "loadSound sounds/buttonhover.ogg buttonhover ");

    const auto base = baseInterfaceSounds();
    const auto tb = tbInterfaceSounds();
    ASSERT_EQ(base.size(), 15u);
    // Both lists begin with the same twelve entries in the same order. The base list adds three to
    // them (15), the other list six (18).
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_STREQ(base[i].id, tb[i].id);
        EXPECT_STREQ(base[i].path, tb[i].path);
    }
    EXPECT_STREQ(base[14].id, "n_phrase_3");
    EXPECT_STREQ(base[14].path, "sounds/orvelaine_phrase_3.ogg");

    (void)system.takeCalls();
    unloadInterfaceSounds(system, base);
    const Calls calls = system.calls();
    // Every base entry is passed to unloadSound, even the three that were never loaded here. Only
    // the shared twelve are removed, which leaves 18 - 12 = 6.
    ASSERT_EQ(calls.size(), 15u);
    EXPECT_EQ(calls.front(), "unloadSound buttonhover");
    EXPECT_EQ(calls.back(), "unloadSound n_phrase_3");
    EXPECT_EQ(system.loadedIds().size(), 6u); // the game's own six stay
}

TEST(RecordingSoundSystem, KeepsABoundedLog) {
    RecordingSoundSystem system;
    // Goes ten calls past the limit. The check below is only that the log does not outgrow
    // kMaxCalls, not which calls are kept.
    for (std::size_t i = 0; i < RecordingSoundSystem::kMaxCalls + 10; ++i)
        system.play("x");
    EXPECT_LE(system.calls().size(), RecordingSoundSystem::kMaxCalls);
    system.update(0.01f);
    system.update(0.01f);
    EXPECT_EQ(system.updateCount(), 2);
    EXPECT_FALSE(system.isPlaying("x")); // never loaded
}

} // namespace
