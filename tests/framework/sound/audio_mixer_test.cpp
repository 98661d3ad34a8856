/*
 * Checks the mixer by pulling interleaved stereo frames and comparing single samples with values
 * worked out by hand. In most tests the feeder is synchronous, so the test thread drives the sound
 * itself and each pull goes on where the last one stopped. One test runs the feeder on a thread of
 * its own and has to poll for sound, and the last one moves a null output along with a manual
 * clock instead of pulling. Voices and streams add up in one output, so a test that goes on using
 * a mixer must first let the old sounds end or stop them.
 */
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/clock.h"

#include "tests/framework/sound/test_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using platform::AudioMixer;
using platform::AudioSamples;

// Two samples are written per frame: frame n is out[2n] on the left and out[2n + 1] on the right.
// Calling this again continues the playing sounds, so the order and the lengths of the pulls
// matter to the tests.
std::vector<std::int16_t> Pull(AudioMixer& mixer, std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    mixer.Pull(out.data(), frames);
    return out;
}

// With one value throughout, a pulled sample depends on gain and pan but not on the position in
// the sound. FromPcm takes the size in bytes, hence the sample count times two.
platform::AudioSamplesRef Constant16(std::int16_t value, std::size_t frames, int channels = 1,
                                     int rate = 44100) {
    std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels), value);
    return AudioSamples::FromPcm(pcm.data(), pcm.size() * 2, channels, 16, rate);
}

// Turns hundredths of a decibel into an amplitude factor of 10^(hundredths / 2000). For 10000 at
// -605 that is 10000 * 0.4983, so 4983; at -2000 it is 1000.
std::int16_t Expected(double value, int hundredths) {
    return static_cast<std::int16_t>(std::lrint(value * std::pow(10.0, hundredths / 2000.0)));
}

// Pan only takes away: a positive value lowers the left side and a negative one the right, while
// the other side keeps its full level. At -10000 volume or pan gives exact zeros, not just a very
// small signal.
TEST(AudioMixer, VolumeAndPanInHundredthsOfADecibel) {
    struct Case {
        const char* name;
        int volume;
        int pan;
        std::int16_t left;
        std::int16_t right;
    };
    const Case cases[] = {
        {"full", 0, 0, 10000, 10000},
        {"-605 (volume product 0.5)", -605, 0, Expected(10000, -605), Expected(10000, -605)},
        {"silence", -10000, 0, 0, 0},
        {"pan right lowers only the left", 0, 1000, Expected(10000, -1000), 10000},
        {"pan left lowers only the right", 0, -2000, 10000, Expected(10000, -2000)},
        {"hard left", 0, -10000, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
        const int voice = mixer.CreateVoice(Constant16(10000, 1000));
        mixer.SetVoiceVolume(voice, c.volume);
        mixer.SetVoicePan(voice, c.pan);
        mixer.PlayVoice(voice, false);
        const std::vector<std::int16_t> out = Pull(mixer, 100);
        // Samples 20 and 21 are the left and right sides of frame 10.
        EXPECT_EQ(out[20], c.left);
        EXPECT_EQ(out[21], c.right);
    }
}

TEST(AudioMixer, FrequencyResamplesAndClamps) {
    AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
    // A 22,050 Hz ramp lasts 2000 output frames; at 44,100 Hz it plays twice as fast.
    std::vector<std::int16_t> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(i * 10);
    const int voice = mixer.CreateVoice(AudioSamples::FromPcm(ramp.data(), ramp.size() * 2, 1, 16, 22050));
    EXPECT_EQ(mixer.GetVoiceFrequency(voice), 22050);
    mixer.SetVoiceFrequency(voice, 44100);
    mixer.PlayVoice(voice, false);
    // At the doubled rate the 1000 source frames last 1000 output frames. Pulling 999 leaves one
    // to go, so the voice still counts as playing, and the next ten run past the end and stop it.
    std::vector<std::int16_t> out = Pull(mixer, 999);
    EXPECT_EQ(out[2 * 10], 100); // frame 10 is source frame 10, not 5
    EXPECT_TRUE(mixer.IsVoicePlaying(voice));
    out = Pull(mixer, 10);
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));

    // Rates out of range are not refused: 5 is raised to the minimum and 1000000 is cut to the
    // maximum, and the getter returns the limited value.
    mixer.SetVoiceFrequency(voice, 5);
    EXPECT_EQ(mixer.GetVoiceFrequency(voice), AudioMixer::kMinFrequency);
    mixer.SetVoiceFrequency(voice, 1000000);
    EXPECT_EQ(mixer.GetVoiceFrequency(voice), AudioMixer::kMaxFrequency);
    // Half a source frame per output frame: linear interpolation between neighbours.
    mixer.SetVoiceFrequency(voice, 22050);
    // Playing a voice that has ended starts it from its first frame. The output frames fall on
    // source positions 0, 0.5 and 1, where the ramp holds 0, the midpoint 5, and 10.
    mixer.PlayVoice(voice, false);
    out = Pull(mixer, 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[4], 10);
}

TEST(AudioMixer, LoopingWrapsWithoutAGapAndFromTheLoopStart) {
    AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
    // The ramp begins at 1, so a gap of silence at the wrap would show up as a zero. At 44100 Hz
    // each output frame is exactly one source frame, which lets the test compare without a
    // tolerance.
    std::vector<std::int16_t> ramp(100);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(i + 1);
    const auto samples = AudioSamples::FromPcm(ramp.data(), ramp.size() * 2, 1, 16, 44100);
    const int whole = mixer.CreateVoice(samples);
    mixer.PlayVoice(whole, true);
    std::vector<std::int16_t> out = Pull(mixer, 350);
    for (std::size_t i = 0; i < 350; ++i)
        ASSERT_EQ(out[i * 2], static_cast<std::int16_t>(i % 100 + 1)) << i;
    EXPECT_TRUE(mixer.IsVoicePlaying(whole));
    // The first voice has to stop here, or its samples would be added to those of the next one.
    mixer.StopVoice(whole);
    EXPECT_FALSE(mixer.IsVoicePlaying(whole));

    // An intro of 40 frames, then frames 40..99 over and over.
    const int joined = mixer.CreateVoice(samples, 40);
    mixer.PlayVoice(joined, true);
    out = Pull(mixer, 250);
    for (std::size_t i = 0; i < 250; ++i) {
        // The first 100 frames play straight through, then the position wraps to 40 and not to 0.
        // Output frame 100 is source frame 40 with value 41, frame 159 is source frame 99, and
        // frame 160 is 40 again.
        const std::size_t expected = i < 100 ? i : 40 + (i - 100) % 60;
        ASSERT_EQ(out[i * 2], static_cast<std::int16_t>(expected + 1)) << i;
    }
}

TEST(AudioMixer, EightBitUnsignedStereoAndTheMasterGain) {
    AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
    // Unsigned 8-bit sound has its zero at 128, and a sample becomes (value - 128) * 256. So 255
    // gives 32512, 0 gives -32768 and 192 gives 16384. A mono sound goes to both sides alike,
    // which the last pair checks.
    const std::uint8_t eight[] = {128, 255, 0, 192};
    const int mono8 = mixer.CreateVoice(AudioSamples::FromPcm(eight, sizeof eight, 1, 8, 44100));
    mixer.PlayVoice(mono8, false);
    std::vector<std::int16_t> out = Pull(mixer, 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 127 * 256);
    EXPECT_EQ(out[4], -128 * 256);
    EXPECT_EQ(out[6], 64 * 256);
    EXPECT_EQ(out[7], 64 * 256);

    const std::int16_t stereo[] = {1000, -2000, 3000, -4000};
    const int voice = mixer.CreateVoice(AudioSamples::FromPcm(stereo, sizeof stereo, 2, 16, 44100));
    mixer.PlayVoice(voice, false);
    // The gain is an integer scale on which 65535 / 2 = 32767 comes out as about one half. The
    // tolerance of one leaves room for rounding. The 8-bit voice was used up by the four frames
    // pulled before, so only the stereo one is heard.
    mixer.SetMasterGain(65535 / 2);
    out = Pull(mixer, 2);
    EXPECT_NEAR(out[0], 500, 1);
    EXPECT_NEAR(out[1], -1000, 1);
    EXPECT_NEAR(out[2], 1500, 1);
    EXPECT_NEAR(out[3], -2000, 1);

    // Formats outside 1..2 channels and 8 or 16 bits are refused.
    EXPECT_EQ(AudioSamples::FromPcm(eight, sizeof eight, 3, 8, 44100), nullptr);
    EXPECT_EQ(AudioSamples::FromPcm(eight, sizeof eight, 1, 24, 44100), nullptr);
    // A rate of zero is refused too, with a null result like the others.
    EXPECT_EQ(AudioSamples::FromPcm(eight, sizeof eight, 1, 8, 0), nullptr);
}

TEST(AudioMixer, ASampleOutlivesItsSlotWhileAVoicePlaysIt) {
    AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
    platform::AudioSamplesRef slot = Constant16(1234, 1000);
    // A weak pointer shows whether an owner is left without being one. After the slot lets go, the
    // voice's reference alone keeps the samples alive, and destroying the voice frees them at
    // once.
    const std::weak_ptr<const AudioSamples> watch = slot;
    const int voice = mixer.CreateVoice(slot);
    mixer.PlayVoice(voice, true);
    slot.reset(); // the sound's slot lets go
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(Pull(mixer, 10)[4], 1234);
    mixer.DestroyVoice(voice);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Pull(mixer, 10)[4], 0);
}

TEST(AudioMixer, StreamsAndEffectsMixTogether) {
    AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
    const int stream = mixer.OpenStream(
        [] { return std::make_unique<test_sound::RampSource>(44100, 2000, 1, 44100); }, "music");
    ASSERT_GE(stream, 0);
    EXPECT_EQ(mixer.GetStreamActive(stream), 0);
    EXPECT_TRUE(Pull(mixer, 10) == std::vector<std::int16_t>(20, 0)); // loaded, not playing

    const int voice = mixer.CreateVoice(Constant16(100, 1000));
    mixer.PlayVoice(voice, false);
    mixer.PlayStream(stream, true);
    EXPECT_EQ(mixer.GetStreamActive(stream), 1);
    // The idle pull before did not move the stream, so it begins at ramp frame 0, and each output
    // sample is the effect's 100 plus the ramp.
    std::vector<std::int16_t> out = Pull(mixer, 10);
    EXPECT_EQ(out[0], 100 + test_sound::RampSource::ValueAt(0));
    EXPECT_EQ(out[18], 100 + test_sound::RampSource::ValueAt(9));

    // Stream volume and the music volume scale the stream only.
    mixer.SetStreamVolume(stream, 50);
    mixer.SetMusicVolume(50);
    out = Pull(mixer, 1);
    EXPECT_NEAR(out[0], 100 + test_sound::RampSource::ValueAt(10) / 4.0, 1);
    mixer.SetMusicVolume(100);
    mixer.SetStreamVolume(stream, 100);

    // Pause and stop keep the position; play without restart goes on from there.
    mixer.PauseStream(stream);
    // State 3 means paused, 1 playing and 0 stopped. The hundred frames pulled during the pause
    // still use up the effect, but the stream goes on at frame 11.
    EXPECT_EQ(mixer.GetStreamActive(stream), 3);
    (void)Pull(mixer, 100);
    mixer.ResumeStream(stream);
    EXPECT_EQ(Pull(mixer, 1)[0], 100 + test_sound::RampSource::ValueAt(11));
    mixer.StopStream(stream);
    EXPECT_EQ(mixer.GetStreamActive(stream), 0);
    mixer.PlayStream(stream, false);
    EXPECT_EQ(Pull(mixer, 1)[0], 100 + test_sound::RampSource::ValueAt(12));
    // With restart set the stream goes back to frame 0, where the call before continued at 12.
    mixer.PlayStream(stream, true);
    EXPECT_EQ(Pull(mixer, 1)[0], 100 + test_sound::RampSource::ValueAt(0));
    EXPECT_EQ(mixer.GetStreamPosition(stream), 0);

    // Not looping: stopped at the end. Looping: on and on.
    (void)Pull(mixer, 3000);
    EXPECT_EQ(mixer.GetStreamActive(stream), 0);
    mixer.SetStreamLoop(stream, true);
    mixer.PlayStream(stream, true);
    (void)Pull(mixer, 5000);
    EXPECT_EQ(mixer.GetStreamActive(stream), 1);
    mixer.SetStreamPosition(stream, 1500 * 2); // bytes of decoded mono PCM
    // The effect's 1000 frames ran out during the long pulls, so here the stream is heard alone.
    // Two bytes per mono frame make byte 3000 frame 1500.
    EXPECT_EQ(Pull(mixer, 1)[0], test_sound::RampSource::ValueAt(1500));
    mixer.CloseStream(stream);
    EXPECT_EQ(mixer.GetStreamActive(stream), 0);
}

// The feeder thread waits without a timeout while no stream plays, and while the output rests.
// A paused stream that resumes, or the end of a rest, asks nothing else of the feeder, so it must
// wake it itself, or the music stops once the ring it filled before is played out.
TEST(AudioMixer, AResumedStreamOrTheEndOfARestWakesTheWaitingFeeder) {
    struct Case {
        const char* name;
        void (*stop)(AudioMixer&, int);
        void (*resume)(AudioMixer&, int);
    };
    const Case cases[] = {
        {"a paused stream resumed", [](AudioMixer& m, int s) { m.PauseStream(s); },
         [](AudioMixer& m, int s) { m.ResumeStream(s); }},
        {"the output's rest ended", [](AudioMixer& m, int) { m.SetResting(true); },
         [](AudioMixer& m, int) { m.SetResting(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioMixer mixer(AudioMixer::Feeder::Threaded, false);
        constexpr std::size_t ring = AudioMixer::kRingBlocks * AudioMixer::kBlockFrames;
        const int stream =
            mixer.OpenStream([] { return std::make_unique<test_sound::RampSource>(44100, ring * 8, 1); });
        // The source is eight rings long, while the two long pulls below take four rings at most,
        // so it can't have reached its end when the search for sound begins.
        ASSERT_GE(stream, 0);
        mixer.PlayStream(stream, true);
        c.stop(mixer, stream);
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the feeder finds nothing to do
        (void)Pull(mixer, ring * 2);                                // past what the ring held
        c.resume(mixer, stream);
        (void)Pull(mixer, ring * 2); // the rest is the feeder's new work
        // One sample other than zero is enough to count as sounding.
        const auto silent = [](const std::vector<std::int16_t>& pcm) {
            return std::all_of(pcm.begin(), pcm.end(), [](std::int16_t v) { return v == 0; });
        };
        bool sounding = false;
        // The feeder works on its own thread, so the moment its sound arrives is not known. The
        // loop stops at the first sound and otherwise gives up after 5000 tries with a pause of at
        // least a millisecond each.
        for (int i = 0; i < 5000 && !sounding; ++i) {
            sounding = !silent(Pull(mixer, 64));
            if (!sounding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(sounding);
        mixer.CloseStream(stream);
    }
}

TEST(AudioMixer, AStreamAtAnotherRateIsResampled) {
    AudioMixer mixer(AudioMixer::Feeder::Synchronous, false);
    const int stream =
        mixer.OpenStream([] { return std::make_unique<test_sound::RampSource>(22050, 1000, 2, 22050); });
    mixer.PlayStream(stream, true);
    // Each source frame lasts two output frames: frame 0 is source 0, frame 1 lies midway and
    // frame 2 is source 1. The 1000 source frames fill 2000 output frames, so 1990 stay inside the
    // stream and the next 100 pass its end.
    const std::vector<std::int16_t> out = Pull(mixer, 1990);
    EXPECT_EQ(out[0], test_sound::RampSource::ValueAt(0));
    EXPECT_NEAR(out[2], (test_sound::RampSource::ValueAt(0) + test_sound::RampSource::ValueAt(1)) / 2.0, 1);
    EXPECT_EQ(out[4], test_sound::RampSource::ValueAt(1));
    (void)Pull(mixer, 100);
    EXPECT_EQ(mixer.GetStreamActive(stream), 0);
}

TEST(AudioMixer, TheNullSinkMixesAsTheClockAdvancesAndRecords) {
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    platform::NullAudioOutput output;
    AudioMixer& mixer = output.Mixer();
    // 4410 frames at 44100 Hz last 100 ms, so the voice is still playing at 90 ms and over at 110
    // ms.
    const int voice = mixer.CreateVoice(Constant16(1, 4410), 0, "click"); // 100 ms
    mixer.PlayVoice(voice, false);
    clock.Advance(90);
    EXPECT_TRUE(mixer.IsVoicePlaying(voice));
    clock.Advance(20);
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));
    mixer.SetVoiceVolume(voice, -605);

    const std::vector<platform::AudioRecord> records = mixer.Records();
    // Only playing the voice and setting its volume leave records; creating it does not. A record
    // carries the clock's tick, here 90 + 20 = 110, and setting the volume of an ended voice is
    // recorded as well.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, platform::AudioRecord::Kind::VoicePlay);
    EXPECT_EQ(records[0].name, "click");
    EXPECT_EQ(records[1].kind, platform::AudioRecord::Kind::VoiceVolume);
    EXPECT_EQ(records[1].value, -605);
    EXPECT_EQ(records[1].tick, 110u);

    // Another clock that starts earlier: the sink counts from there.
    platform::ManualClock later(5);
    platform::ScopedClock scopedLater(later);
    mixer.PlayVoice(voice, false);
    later.Advance(90);
    EXPECT_TRUE(mixer.IsVoicePlaying(voice));
    later.Advance(20);
    EXPECT_FALSE(mixer.IsVoicePlaying(voice));
}

} // namespace
