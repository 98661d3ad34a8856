/*
 * A sound manager without a window or device is checked for its bookkeeping: which ids are taken,
 * how instances share a fixed set of slots, and which volume and pan they start with. No audio
 * hardware is needed, and playing a sound once ends at once, which lets the slot tests run without
 * waiting.
 */
#include "framework/sound/ds_sound_manager.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_instance.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SoundManagerTest : public kit_test::HeadlessAppTest {};

TEST_F(SoundManagerTest, WindowlessManagerKeeps256Ids) {
    // Four bytes are enough to load here: without a device the file must exist and not be empty,
    // but need not be a complete WAV.
    writeFile("click.wav", "RIFF");
    Kit::DSoundManager manager(platform::WindowHandle::None, false);
    EXPECT_FALSE(manager.HasDevice());
    EXPECT_EQ(manager.FindFreeSoundId(), 0);
    EXPECT_EQ(manager.GetNumSounds(), 0);

    EXPECT_TRUE(manager.LoadSound(0, "click.wav"));
    EXPECT_TRUE(manager.LoadSound(255, "click.wav"));
    // The lowest free id is wanted: 0 and 255 are taken, so the answer is 1.
    EXPECT_EQ(manager.FindFreeSoundId(), 1);
    EXPECT_EQ(manager.GetNumSounds(), 2);

    // Out of range ids are refused; an unreadable file leaves the id free.
    EXPECT_FALSE(manager.LoadSound(256, "click.wav"));
    EXPECT_FALSE(manager.LoadSound(-1, "click.wav"));
    EXPECT_FALSE(manager.LoadSound(1, "missing.wav"));
    writeFile("empty.wav", "");
    EXPECT_FALSE(manager.LoadSound(1, "empty.wav"));
    EXPECT_EQ(manager.GetNumSounds(), 2);

    // Loading over a loaded id replaces it.
    EXPECT_FALSE(manager.LoadSound(0, "missing.wav"));
    // The old sound is let go before the new file is tried, so a failed load leaves id 0 empty and
    // the count falls from 2 to 1.
    EXPECT_EQ(manager.GetNumSounds(), 1);

    for (int id = 0; id < 256; ++id)
        manager.LoadSound(id, "click.wav");
    // With all 256 ids taken there is no free one, and -1 says so.
    EXPECT_EQ(manager.FindFreeSoundId(), -1);
    manager.ReleaseSound(7);
    EXPECT_EQ(manager.FindFreeSoundId(), 7);
    EXPECT_EQ(manager.GetSoundFileName(7), "");
    EXPECT_EQ(manager.GetNumSounds(), 255);
}

TEST_F(SoundManagerTest, InstancesStartWithTheBaseValuesAndShare32Slots) {
    Kit::DSoundManager manager(platform::WindowHandle::None, false);
    EXPECT_FALSE(manager.SetBaseVolume(300, 0.5));
    EXPECT_FALSE(manager.SetBasePan(300, 10));
    EXPECT_TRUE(manager.SetBaseVolume(3, 0.25));
    EXPECT_TRUE(manager.SetBasePan(3, -200));
    // Valid ids end at 255; the limit also holds when there is no device.
    EXPECT_EQ(manager.GetSoundInstance(256), nullptr);

    // Without a device even an empty id hands out (silent) instances.
    Kit::SoundInstance* first = manager.GetSoundInstance(3);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->GetVolume(), 0.25);
    EXPECT_EQ(first->GetPan(), -200);

    // The first instance already fills a slot, so the loop asks for one fewer than the maximum.
    std::vector<Kit::SoundInstance*> held{first};
    for (int i = 1; i < Kit::SoundManager::kMaxInstances; ++i)
        held.push_back(manager.GetSoundInstance(0));
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);  // every slot holds a live instance

    // A sound played once with release-when-done is over at once; its slot is reused.
    held[5]->Play(false, true);
    EXPECT_FALSE(held[5]->IsPlaying());
    // Just one slot came free: this request takes it and the next one gets null again.
    EXPECT_NE(manager.GetSoundInstance(0), nullptr);
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);

    manager.SetVolume(0.5);
    // The instance had 0.25 from its base volume and now reports 0.5: the manager's volume
    // replaced the old value and was not multiplied with it.
    EXPECT_DOUBLE_EQ(first->GetVolume(), 0.5);
    manager.StopAllSounds();
    EXPECT_FALSE(first->GetReleaseWhenDone());
}

TEST_F(SoundManagerTest, MasterVolumeIsOurOwnGain) {
    Kit::DSoundManager manager(platform::WindowHandle::None, false);
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 1.0);
    manager.SetMasterVolume(0.4);
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 0.4);
}

} // namespace
