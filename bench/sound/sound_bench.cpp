// The mixer's real-time path and its feeder: one 10 ms pull (441 frames) of 32 playing voices,
// each resampled from 22,050 Hz at its own pitch, with two music stream rings; and the feeder's
// work for 10 ms of music, Ogg decoding and module rendering. A pull must stay far below its
// 10 ms; the feeder's 10 ms of decoding must too, or the rings run dry.

#include "framework/sound/music_sources.h"
#include "framework/sound/sound_file_readers.h"
#include "platform/audio_mixer.h"
#include "tools/sound_gen/mod_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kTenMs = 441;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A stream source that never ends: a stereo sine at the output rate.
class SineSource final : public platform::AudioStreamSource {
public:
    int Channels() const override { return 2; }
    int Rate() const override { return platform::kAudioOutputRate; }
    std::size_t Render(std::int16_t* out, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] = out[2 * i + 1] =
                static_cast<std::int16_t>(8000 * std::sin(0.05 * static_cast<double>(mFrame++)));
        }
        return frames;
    }
    bool Seek(std::int64_t) override { return true; }
    std::int64_t Position() const override { return static_cast<std::int64_t>(mFrame) * 4; }

private:
    std::size_t mFrame = 0;
};

void BM_PullTenMilliseconds(benchmark::State& state) {
    platform::AudioMixer mixer(platform::AudioMixer::Feeder::Synchronous, false);
    std::vector<std::int16_t> pcm(22050 * 2);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(6000 * std::sin(0.01 * static_cast<double>(i)));
    const auto samples = platform::AudioSamples::FromPcm(pcm.data(), pcm.size() * 2, 1, 16, 22050);
    for (int v = 0; v < 32; ++v) {
        const int voice = mixer.CreateVoice(samples);
        mixer.SetVoiceFrequency(voice, 20000 + v * 900);
        mixer.SetVoiceVolume(voice, -v * 20);
        mixer.SetVoicePan(voice, (v % 5 - 2) * 1000);
        mixer.PlayVoice(voice, true);
    }
    for (int s = 0; s < 2; ++s) {
        const int stream = mixer.OpenStream([] { return std::make_unique<SineSource>(); });
        mixer.SetStreamLoop(stream, true);
        mixer.PlayStream(stream, true);
    }
    std::vector<std::int16_t> out(kTenMs * 2);
    // Fill the rings, then measure only the pull (the feeder is not part of the callback): the
    // rings are refilled outside the timed region.
    mixer.Feed();
    for (auto _ : state) {
        mixer.Pull(out.data(), kTenMs);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        mixer.Feed();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PullTenMilliseconds);

void BM_FeederOggTenMilliseconds(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = ReadFile(std::string(TEST_DATA_DIR) + "/sound/music.ogg");
    std::unique_ptr<platform::AudioStreamSource> ogg =
        Kit::OpenOggStream(std::make_unique<Kit::MemoryByteSource>(bytes.data(), bytes.size()));
    if (!ogg) {
        state.SkipWithError("cannot open music.ogg");
        return;
    }
    std::vector<std::int16_t> out(kTenMs * 2);
    for (auto _ : state) {
        if (ogg->Render(out.data(), kTenMs) == 0) (void)ogg->Seek(0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FeederOggTenMilliseconds);

void BM_FeederModuleTenMilliseconds(benchmark::State& state) {
    sound_gen::ModSong song = sound_gen::DemoSong(2);
    // Four busy channels.
    for (std::vector<sound_gen::ModNote>& pattern : song.patterns)
        for (int row = 0; row < 64; row += 2)
            for (int channel = 1; channel < 4; ++channel)
                pattern.push_back(
                    sound_gen::ModNote{row, channel, 1, sound_gen::kPeriods[(row + channel) % 12], 0, 0});
    std::unique_ptr<platform::AudioStreamSource> module = Kit::OpenModule(sound_gen::WriteMod(song));
    if (!module) {
        state.SkipWithError("cannot load the module");
        return;
    }
    std::vector<std::int16_t> out(kTenMs * 2);
    for (auto _ : state) {
        (void)module->Render(out.data(), kTenMs);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FeederModuleTenMilliseconds);

} // namespace

BENCHMARK_MAIN();
