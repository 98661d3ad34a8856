// sound_gen: writes the game's placeholder sounds, music and ambient sets.
//
//   sound_gen DATA_FOLDER
//
// Each sound is a few short tones (a sine with a little of its octave, a quick attack and an
// exponential decay, optionally gliding in pitch) and, for the noisy ones, a burst of seeded
// noise, mixed and scaled to a quiet peak, then encoded as Ogg Vorbis (mono, 22050 Hz, low
// quality: a few KB per file) through libvorbisenc. Each stream's serial number is a hash of
// its path under the data folder, so a rerun with the same library writes the same files
// whatever the order of the lists or the sounds added to them. Besides the interface sounds of
// DATA_FOLDER/sounds it writes one WAV and one mu-law AU effect, the door sound with its
// parameter file, a dialog voice, the harbour dialogs' voices and the swap sound, two level tracks and a
// tracker module (DATA_FOLDER/music), the ambient sounds (DATA_FOLDER/ambients), one ambient set per test
// level (DATA_FOLDER/environmentals), the second sample scene's close-up sounds and sets, and the match-3
// boards' and board clock's sounds, and the word seek's.

#include "media_writers.h"
#include "mod_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// Peak level of every sound: about -14 dB below full scale, quiet beside music.
constexpr double kPeak = 0.2;

struct Tone {
    double start;     // seconds
    double length;    // seconds
    double fromHz;    // pitch at the start
    double toHz;      // pitch at the end (a glide when it differs)
    double level;     // relative loudness
    double decay = 6; // exponential decay rate per second
};

struct Noise {
    double start;
    double length;
    double level;
    double decay;
};

struct Sound {
    const char* file;
    double length; // seconds
    std::vector<Tone> tones;
    std::vector<Noise> noises;
    double tremoloHz = 0; // amplitude wobble (the phone's ring)
};

// The interface sounds and the three narrator phrases.
std::vector<Sound> Sounds() {
    return {
        {"buttonhover.ogg", 0.08, {{0, 0.07, 1320, 1320, 0.6, 40}}, {}},
        {"buttonclick.ogg", 0.1, {{0, 0.09, 990, 880, 1, 35}, {0, 0.05, 1980, 1760, 0.3, 60}}, {}},
        {"ui_click.ogg", 0.06, {{0, 0.05, 1500, 1400, 0.8, 60}}, {}},
        {"popup.ogg", 0.18, {{0, 0.17, 520, 940, 1, 10}}, {}},
        // The journal opening: paper rustle over a soft falling tone.
        {"page_turn.ogg", 0.32, {{0, 0.3, 330, 190, 0.5, 8}}, {{0, 0.28, 0.7, 10}}},
        {"pause.ogg", 0.3, {{0, 0.14, 660, 660, 1, 12}, {0.12, 0.17, 440, 440, 1, 12}}, {}},
        {"level_failed.ogg",
         0.7,
         {{0, 0.2, 440, 440, 1, 6}, {0.18, 0.2, 370, 370, 1, 6}, {0.36, 0.32, 294, 290, 1, 4}},
         {}},
        {"level_win.ogg",
         0.75,
         {{0, 0.2, 523.25, 523.25, 1, 6},
          {0.12, 0.2, 659.26, 659.26, 1, 6},
          {0.24, 0.2, 783.99, 783.99, 1, 6},
          {0.36, 0.38, 1046.5, 1046.5, 1, 4}},
         {}},
        {"select.ogg", 0.12, {{0, 0.11, 784, 784, 1, 25}, {0, 0.11, 1175, 1175, 0.4, 25}}, {}},
        {"select_item_hover.ogg", 0.07, {{0, 0.06, 1046.5, 1174.7, 0.5, 45}}, {}},
        {"counter_fly.ogg", 0.26, {{0, 0.25, 600, 1400, 0.8, 6}}, {}},
        {"fireworks.ogg",
         0.55,
         {{0.05, 0.3, 2093, 2093, 0.3, 12},
          {0.15, 0.3, 2637, 2637, 0.25, 12},
          {0.25, 0.28, 3136, 3136, 0.2, 14}},
         {{0, 0.5, 1, 9}}},
        {"object_fly.ogg", 0.3, {{0, 0.29, 1000, 500, 0.8, 5}}, {}},
        {"type.ogg", 0.035, {{0, 0.03, 2400, 2200, 0.6, 120}}, {{0, 0.02, 0.3, 200}}},
        {"use_hint.ogg", 0.45, {{0, 0.44, 1046.5, 1046.5, 1, 7}, {0.06, 0.38, 1568, 1568, 0.6, 8}}, {}},
        {"use_hint_goto.ogg", 0.45, {{0, 0.2, 784, 784, 1, 9}, {0.14, 0.3, 1175, 1175, 1, 8}}, {}},
        {"use_hint_minigame.ogg",
         0.5,
         {{0, 0.18, 659.26, 659.26, 1, 9}, {0.12, 0.18, 880, 880, 1, 9}, {0.24, 0.25, 1318.5, 1318.5, 1, 8}},
         {}},
        {"phone_ring.ogg", 0.62, {{0, 0.6, 1200, 1200, 0.7, 2}, {0, 0.6, 1500, 1500, 0.5, 2}}, {}, 20},
        {"penalty.ogg", 0.36, {{0, 0.35, 180, 160, 1, 5}, {0, 0.35, 540, 480, 0.5, 6}}, {}},
        {"skip_puzzle.ogg", 0.36, {{0, 0.34, 300, 1200, 0.6, 5}}, {{0, 0.34, 0.4, 8}}},
        {"shuffle.ogg",
         0.4,
         {{0, 0.12, 700, 900, 0.6, 14}, {0.1, 0.12, 900, 700, 0.6, 14}, {0.2, 0.18, 1100, 1300, 0.6, 10}},
         {{0, 0.38, 0.35, 10}}},
        {"orvelaine_phrase_1.ogg",
         0.85,
         {{0, 0.22, 392, 392, 1, 5}, {0.2, 0.22, 440, 440, 1, 5}, {0.4, 0.42, 523.25, 523.25, 1, 4}},
         {}},
        {"orvelaine_phrase_2.ogg",
         0.85,
         {{0, 0.22, 523.25, 523.25, 1, 5}, {0.2, 0.22, 493.88, 493.88, 1, 5}, {0.4, 0.42, 392, 392, 1, 4}},
         {}},
        {"orvelaine_phrase_3.ogg",
         0.85,
         {{0, 0.2, 440, 440, 1, 5},
          {0.18, 0.2, 523.25, 523.25, 1, 5},
          {0.36, 0.2, 659.26, 659.26, 1, 5},
          {0.54, 0.3, 587.33, 587.33, 1, 4}},
         {}},
        // The options box: its check boxes, its sliders and the sound-effects volume test.
        {"checkbox_hover.ogg", 0.06, {{0, 0.05, 1760, 1760, 0.4, 50}}, {}},
        {"checkbox_click.ogg", 0.08, {{0, 0.07, 1180, 1040, 0.9, 45}}, {{0, 0.02, 0.3, 150}}},
        {"slider_click.ogg", 0.06, {{0, 0.05, 900, 900, 0.8, 60}}, {{0, 0.02, 0.2, 150}}},
        {"sound_test.ogg", 0.3, {{0, 0.12, 880, 880, 1, 10}, {0.1, 0.18, 1318.5, 1318.5, 0.8, 9}}, {}},
    };
}

// A small linear congruential generator: the same noise on every run and every machine.
class NoiseSource {
public:
    double next() {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<double>(mState >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

private:
    std::uint32_t mState = 0x51ab1e5u;
};

std::vector<float> Synthesize(const Sound& sound) {
    const auto frames = static_cast<std::size_t>(sound.length * kRate);
    std::vector<double> mix(frames, 0.0);
    for (const Tone& tone : sound.tones) {
        double phase = 0;
        const auto first = static_cast<std::size_t>(tone.start * kRate);
        const auto count = static_cast<std::size_t>(tone.length * kRate);
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double progress = static_cast<double>(i) / static_cast<double>(count);
            const double hz = tone.fromHz + (tone.toHz - tone.fromHz) * progress;
            phase += 2 * kPi * hz / kRate;
            // 4 ms attack, exponential decay, and a 10 ms fade at the end so nothing clicks.
            const double attack = std::min(1.0, t / 0.004);
            const double release = std::min(1.0, static_cast<double>(count - i) / (0.01 * kRate));
            const double envelope = attack * release * std::exp(-tone.decay * t);
            mix[first + i] += tone.level * envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
        }
    }
    NoiseSource noise;
    for (const Noise& burst : sound.noises) {
        const auto first = static_cast<std::size_t>(burst.start * kRate);
        const auto count = static_cast<std::size_t>(burst.length * kRate);
        double smoothed = 0;
        for (std::size_t i = 0; i < count && first + i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double release = std::min(1.0, static_cast<double>(count - i) / (0.01 * kRate));
            // A one-pole low-pass takes the hiss off the noise.
            smoothed += 0.35 * (noise.next() - smoothed);
            mix[first + i] += burst.level * release * std::exp(-burst.decay * t) * smoothed;
        }
    }
    if (sound.tremoloHz > 0)
        for (std::size_t i = 0; i < frames; ++i)
            mix[i] *= 0.6 + 0.4 * std::sin(2 * kPi * sound.tremoloHz * static_cast<double>(i) / kRate);

    double peak = 0;
    for (const double v : mix)
        peak = std::max(peak, std::fabs(v));
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(peak > 0 ? mix[i] / peak * kPeak : 0.0);
    return samples;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The libvorbisenc pipeline: headers, then the samples in blocks, then the end of stream.
// The Ogg stream serial number of a file: FNV-1a of its path under the data folder, kept
// positive.
int StreamSerial(const std::string& relativePath) {
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : relativePath)
        hash = (hash ^ c) * 16777619u;
    return static_cast<int>(hash & 0x7fffffffu);
}

bool Encode(const std::vector<float>& samples, int serial, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out) return false;

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.0f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Quendal interface sound");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    bool ok = true;
    ogg_page page;
    ogg_packet packet;
    const auto writePage = [&] {
        ok = ok && std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out.get()) ==
                       static_cast<std::size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out.get()) ==
                       static_cast<std::size_t>(page.body_len);
    };

    ogg_packet header, commentHeader, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codebooks);
    // The audio starts on a page of its own.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();

    constexpr std::size_t kBlock = 1024;
    std::size_t position = 0;
    bool ended = false;
    while (!ended) {
        const std::size_t n = std::min(kBlock, samples.size() - position);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(position), n, buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            position += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page) != 0) ended = true;
                }
            }
        }
        if (n == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

// The sounds written after the interface sounds, with paths under the data folder.
std::vector<Sound> MoreOggSounds() {
    return {
        {"sounds/door.ogg",
         0.9,
         {{0, 0.7, 210, 260, 0.7, 2}, {0.05, 0.6, 420, 520, 0.3, 3}, {0.7, 0.12, 90, 70, 1, 25}},
         {{0.7, 0.15, 0.8, 30}}},
        {"sounds/voice_hello.ogg",
         0.8,
         {{0, 0.22, 190, 240, 1, 3},
          {0, 0.22, 570, 720, 0.3, 3},
          {0.28, 0.3, 250, 180, 1, 3},
          {0.28, 0.3, 750, 540, 0.3, 3}},
         {}},
        // The harbour dialogs' voices (a few syllables each) and the speaker swap's whoosh.
        {"sounds/dialogs/harbour_guide_1.ogg",
         0.7,
         {{0, 0.18, 200, 250, 1, 3}, {0.22, 0.2, 260, 210, 1, 3}, {0.46, 0.2, 230, 170, 1, 3}},
         {}},
        {"sounds/dialogs/harbour_keeper_1.ogg",
         0.7,
         {{0, 0.2, 130, 150, 1, 3}, {0.24, 0.22, 160, 120, 1, 3}, {0.5, 0.18, 140, 110, 1, 3}},
         {}},
        {"sounds/dialogs/harbour_guide_2.ogg",
         0.5,
         {{0, 0.2, 240, 300, 1, 3}, {0.24, 0.22, 300, 200, 1, 3}},
         {}},
        {"sounds/char_swap.ogg", 0.5, {{0, 0.45, 300, 1200, 0.5, 4}}, {{0, 0.45, 0.6, 5}}},
        {"ambients/wind.ogg", 3.0, {}, {{0, 3.0, 1, 0.1}}, 0.5},
        {"ambients/bird.ogg",
         0.6,
         {{0, 0.08, 3200, 4200, 1, 20}, {0.12, 0.08, 3400, 4400, 1, 20}, {0.3, 0.2, 4200, 2800, 0.8, 10}},
         {}},
    };
}

// The sounds of the second sample scene's close-ups (their show and hide sounds, and the two
// ambient sounds of their sets).
std::vector<Sound> CloseUpSounds() {
    return {
        {"sounds/toolbox_open.ogg",
         0.4,
         {{0, 0.05, 1800, 1600, 0.8, 60}, {0.06, 0.3, 300, 420, 0.5, 6}},
         {{0, 0.04, 0.6, 80}}},
        {"sounds/toolbox_close.ogg", 0.3, {{0, 0.2, 140, 100, 1, 15}}, {{0, 0.06, 0.7, 50}}},
        {"sounds/window_open.ogg", 0.5, {{0, 0.45, 400, 800, 0.4, 5}}, {{0, 0.5, 0.6, 3}}},
        {"sounds/window_close.ogg",
         0.45,
         {{0, 0.35, 700, 350, 0.4, 5}, {0.35, 0.08, 220, 180, 0.8, 40}},
         {{0, 0.4, 0.6, 4}}},
        {"ambients/tick.ogg",
         1.0,
         {{0, 0.03, 2500, 2500, 1, 150}, {0.5, 0.03, 2000, 2000, 0.8, 150}},
         {{0, 0.02, 0.3, 200}, {0.5, 0.02, 0.3, 200}}},
        {"ambients/leaves.ogg", 3.0, {}, {{0, 3.0, 1, 0.1}}, 3},
    };
}

// The hidden-object scene's own sounds, which the sample levels load with their level files:
// the find, the wrong click and the footsteps between open-world locations.
std::vector<Sound> SceneSounds() {
    return {
        {"sounds/object_found.ogg",
         0.4,
         {{0, 0.2, 880, 880, 1, 9}, {0.08, 0.3, 1318.5, 1318.5, 0.8, 8}, {0.08, 0.3, 1760, 1760, 0.3, 10}},
         {}},
        {"sounds/wrong_click.ogg", 0.2, {{0, 0.18, 220, 180, 1, 14}, {0, 0.18, 233, 190, 0.6, 14}}, {}},
        {"sounds/openworld_steps.ogg",
         0.7,
         {{0, 0.08, 120, 90, 1, 40}, {0.22, 0.08, 120, 90, 1, 40}, {0.44, 0.08, 120, 90, 1, 40}},
         {{0, 0.06, 0.6, 70}, {0.22, 0.06, 0.6, 70}, {0.44, 0.06, 0.6, 70}}},
    };
}

// The match-3 engine's landing knock, played each time a falling element comes to rest.
std::vector<Sound> Match3Sounds() {
    return {
        {"sounds/collide.ogg",
         0.12,
         {{0, 0.1, 320, 210, 1, 35}, {0, 0.06, 1250, 900, 0.25, 60}},
         {{0, 0.03, 0.4, 90}}},
    };
}

// The match-3 boards' own sounds: a run of three, a longer run, a freed key piece, a new element,
// a swap; and the board clock's tick and its looping low-time pulse (one second, so the loop
// keeps the beat).
std::vector<Sound> Match3BoardSounds() {
    return {
        {"sounds/match3.ogg",
         0.3,
         {{0, 0.1, 784, 784, 1, 18}, {0.07, 0.1, 988, 988, 1, 18}, {0.14, 0.14, 1175, 1175, 1, 14}},
         {}},
        {"sounds/match4.ogg",
         0.42,
         {{0, 0.1, 784, 784, 1, 18},
          {0.07, 0.1, 988, 988, 1, 18},
          {0.14, 0.1, 1175, 1175, 1, 16},
          {0.21, 0.2, 1568, 1568, 1, 10}},
         {}},
        {"sounds/match_key.ogg",
         0.6,
         {{0, 0.58, 880, 1760, 0.8, 5}, {0.1, 0.48, 1318.5, 1318.5, 0.5, 7}},
         {}},
        {"sounds/object_spawn.ogg", 0.12, {{0, 0.11, 600, 1100, 0.8, 30}}, {}},
        {"sounds/swap.ogg", 0.22, {{0, 0.2, 500, 700, 0.4, 12}}, {{0, 0.2, 0.5, 14}}},
        {"sounds/time_dec.ogg", 0.06, {{0, 0.05, 2000, 1900, 0.7, 80}}, {{0, 0.01, 0.3, 300}}},
        {"sounds/low_time.ogg", 1.0, {{0, 0.2, 440, 440, 1, 14}, {0.5, 0.2, 440, 440, 0.7, 14}}, {}},
    };
}

// The word seek's sounds: a found word (two rising notes), the solved puzzle (a rising arpeggio)
// and the clue dialog's chord.
std::vector<Sound> WordSeekSounds() {
    return {
        {"sounds/combination_right.ogg",
         0.32,
         {{0, 0.14, 880, 880, 1, 14}, {0.1, 0.2, 1318.5, 1318.5, 1, 10}},
         {}},
        {"sounds/puzzle_win.ogg",
         0.8,
         {{0, 0.2, 523.25, 523.25, 1, 8},
          {0.15, 0.2, 659.26, 659.26, 1, 8},
          {0.3, 0.2, 783.99, 783.99, 1, 8},
          {0.45, 0.33, 1046.5, 1046.5, 1, 5}},
         {}},
        {"sounds/clue_found.ogg",
         0.9,
         {{0, 0.88, 392, 392, 0.8, 3}, {0, 0.88, 493.88, 493.88, 0.6, 3}, {0, 0.88, 587.33, 587.33, 0.6, 3}},
         {}},
    };
}

// The juicer's own sounds: the mixer's hum while the cup shakes (it loops), juice pouring into a
// glass, a glass full, and the last glass full.
std::vector<Sound> JuicerSounds() {
    return {
        {"sounds/mixer_run.ogg",
         1.0,
         {{0, 1.0, 110, 110, 0.6, 1}, {0, 1.0, 220, 220, 0.3, 1}},
         {{0, 1.0, 0.25, 1}},
         25},
        {"sounds/juice_glass.ogg", 0.6, {{0, 0.55, 300, 180, 0.3, 4}}, {{0, 0.55, 0.5, 5}}},
        {"sounds/glass_complete.ogg",
         0.5,
         {{0, 0.15, 1046.5, 1046.5, 1, 12}, {0.12, 0.3, 1568, 1568, 1, 8}},
         {}},
        {"sounds/game_complete.ogg",
         1.0,
         {{0, 0.2, 784, 784, 1, 10},
          {0.18, 0.2, 988, 988, 1, 10},
          {0.36, 0.2, 1175, 1175, 1, 10},
          {0.54, 0.4, 1568, 1568, 1, 5}},
         {}},
    };
}

// The move puzzle's sounds: a car rolling into its bay (the sample cars' move sound) and the
// knock of a car that changed bays.
std::vector<Sound> ParkingSounds() {
    return {
        {"sounds/car_move.ogg", 0.3, {{0, 0.28, 140, 90, 0.6, 10}}, {{0, 0.25, 0.25, 12}}},
        {"sounds/car_remove.ogg", 0.25, {{0, 0.2, 330, 220, 0.7, 18}}, {{0, 0.06, 0.4, 40}}},
    };
}

// The maze's footsteps: two soft scuffs a second, a whole second so that the sound loops.
std::vector<Sound> MazeSounds() {
    return {
        {"sounds/maze_steps.ogg",
         1.0,
         {{0, 0.12, 120, 90, 0.4, 20}, {0.5, 0.12, 110, 85, 0.4, 20}},
         {{0, 0.1, 0.5, 30}, {0.5, 0.1, 0.5, 30}}},
    };
}

// The splash screen's title pulse: two quick rising chimes.
std::vector<Sound> SplashSounds() {
    return {
        {"sounds/puzzlematch.ogg",
         0.32,
         {{0, 0.14, 880, 1046.5, 1, 14}, {0.1, 0.2, 1318.5, 1568, 0.8, 10}},
         {}},
    };
}

// A level track: a melody over a slow bass, a few seconds long (it loops).
Sound Track(const char* file, const std::vector<double>& melody, const std::vector<double>& bass) {
    Sound track{file, 0.5 * static_cast<double>(melody.size()), {}, {}};
    for (std::size_t i = 0; i < melody.size(); ++i)
        track.tones.push_back({0.5 * static_cast<double>(i), 0.48, melody[i], melody[i], 0.8, 3});
    for (std::size_t i = 0; i < bass.size(); ++i)
        track.tones.push_back({2.0 * static_cast<double>(i), 1.95, bass[i], bass[i], 1, 1});
    return track;
}

std::vector<Sound> Tracks() {
    return {
        Track("music/level_a.ogg",
              {523.25, 659.26, 783.99, 659.26, 587.33, 698.46, 880, 698.46, 523.25, 659.26, 783.99, 1046.5},
              {130.81, 174.61, 130.81}),
        Track("music/level_b.ogg",
              {440, 523.25, 659.26, 523.25, 392, 493.88, 587.33, 493.88, 440, 523.25, 659.26, 880},
              {110, 98, 110}),
        // The song under the credits of a finished story: a slow falling line that comes home.
        Track("music/final_song.ogg",
              {783.99, 659.26, 587.33, 523.25, 659.26, 587.33, 493.88, 392, 440, 493.88, 523.25, 659.26,
               587.33, 493.88, 523.25, 523.25},
              {130.81, 110, 98, 130.81}),
    };
}

// The tracker module: a one-cycle waveform looped as an instrument, two patterns of a simple
// tune with a bass line, played in the order 0 1 0 1.
sound_gen::ModSong MenuTheme() {
    sound_gen::ModSong song;
    song.title = "Quendal menu";
    sound_gen::ModSample lead;
    lead.name = "lead";
    lead.volume = 48;
    sound_gen::ModSample bass;
    bass.name = "bass";
    bass.volume = 56;
    for (int i = 0; i < 32; ++i) {
        const double phase = 2 * kPi * i / 32;
        lead.data.push_back(
            static_cast<std::int8_t>(std::lround(90 * std::sin(phase) + 25 * std::sin(2 * phase))));
        bass.data.push_back(static_cast<std::int8_t>(i < 16 ? 70 : -70));
    }
    // Both loop whole.
    lead.loopLength = lead.data.size();
    bass.loopLength = bass.data.size();
    song.samples = {lead, bass};
    // Amiga periods of octave 2 and 3: C D E F G A B, then C.
    const int c2 = 428, d2 = 381, e2 = 339, f2 = 320, g2 = 285, a2 = 254, c3 = 214;
    const std::vector<std::vector<int>> tunes = {{c3, 0, g2, 0, e2, 0, g2, 0, a2, 0, g2, 0, f2, 0, e2, 0},
                                                 {d2, 0, f2, 0, a2, 0, f2, 0, g2, 0, e2, 0, d2, 0, c2, 0}};
    const std::vector<int> basses = {856, 640, 762, 570}; // C1 G1 D1 A1... an octave below
    for (std::size_t p = 0; p < tunes.size(); ++p) {
        std::vector<sound_gen::ModNote> notes;
        notes.push_back({.row = 0, .channel = 3, .effect = 0xF, .param = 6}); // speed 6
        for (int row = 0; row < 64; row += 4) {
            const int period = tunes[p][static_cast<std::size_t>(row / 4) % tunes[p].size()];
            if (period != 0) notes.push_back({.row = row, .channel = 0, .sample = 1, .period = period});
        }
        for (int row = 0; row < 64; row += 16)
            notes.push_back({.row = row,
                             .channel = 1,
                             .sample = 2,
                             .period = basses[(static_cast<std::size_t>(row / 16) + p) % basses.size()]});
        song.patterns.push_back(notes);
    }
    song.orders = {0, 1, 0, 1};
    return song;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_gen DATA_FOLDER\n");
        return 2;
    }
    const std::filesystem::path data(argv[1]);
    std::error_code ec;
    for (const char* folder : {"sounds", "sounds/dialogs", "music", "ambients", "environmentals"})
        std::filesystem::create_directories(data / folder, ec);
    bool ok = true;
    for (const Sound& sound : Sounds())
        ok = ok && Encode(Synthesize(sound), StreamSerial(std::string("sounds/") + sound.file),
                          (data / "sounds" / sound.file).string());
    std::vector<Sound> more = MoreOggSounds();
    for (Sound& track : Tracks())
        more.push_back(std::move(track));
    for (Sound& sound : CloseUpSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : SceneSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : Match3Sounds())
        more.push_back(std::move(sound));
    for (Sound& sound : Match3BoardSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : WordSeekSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : JuicerSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : SplashSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : ParkingSounds())
        more.push_back(std::move(sound));
    for (Sound& sound : MazeSounds())
        more.push_back(std::move(sound));
    for (const Sound& sound : more)
        ok = ok && Encode(Synthesize(sound), StreamSerial(sound.file), (data / sound.file).string());

    // The two uncompressed effects: a chime as 16-bit WAV, a knock as 8 kHz mu-law AU.
    const Sound chime{
        "sounds/chime.wav", 0.5, {{0, 0.48, 1318.5, 1318.5, 1, 6}, {0, 0.48, 1975.5, 1975.5, 0.4, 8}}, {}};
    ok = ok && sound_gen::WriteWav((data / chime.file).string(), Synthesize(chime), kRate);
    const Sound knock{"sounds/knock.au",
                      0.4,
                      {{0, 0.1, 160, 110, 1, 30}, {0.18, 0.1, 160, 110, 1, 30}},
                      {{0, 0.05, 0.6, 60}}};
    std::vector<float> knockSamples = Synthesize(knock);
    std::vector<float> knock8k; // every 22050 / 8000th sample: the tones sit far below 4 kHz
    for (std::size_t i = 0; i * kRate / 8000 < knockSamples.size(); ++i)
        knock8k.push_back(knockSamples[i * kRate / 8000]);
    ok = ok && sound_gen::WriteMuLawAu((data / knock.file).string(), knock8k, 8000);
    {
        const std::vector<std::uint8_t> module = sound_gen::WriteMod(MenuTheme());
        std::ofstream out(data / "music/menu_theme.mod", std::ios::binary);
        out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
        ok = ok && !module.empty() && static_cast<bool>(out);
    }

    // The door's parameter file: base volume 80 %, the music lowered by 30 % for 1.5 s.
    ok = ok && WriteText(data / "sounds/door.ogg.xml", "<params lp=\"0\" v=\"80\" m=\"30\" t=\"1.5\"/>\n");
    // One ambient set per test level: a looping wind with a fade-in, a bird at random times.
    ok = ok && WriteText(data / "environmentals/tollamberine_01_fruits.ini",
                         "; the orchard: a light wind and a bird now and then\r\n"
                         "[wind]\r\nloop=1\r\nfade=2\r\nvolume=0.4/0.6\r\npan=-0.2/0.2\r\n"
                         "[bird]\r\nvolume=0.5/0.8,1\r\ndelay=1/3\r\npause=4/9\r\npan=-0.8/0.8\r\n");
    ok = ok && WriteText(data / "environmentals/tollamberine_02_harbour.ini",
                         "; the harbour: a stronger wind, birds more often\r\n"
                         "[wind]\r\nloop=1\r\nfade=3\r\nvolume=0.7/0.9\r\npan=0\r\n"
                         "[bird]\r\nvolume=0.6/1\r\ndelay=0.5/2\r\npause=2/5\r\npan=-1/-0.3,0.3/1\r\n");
    ok = ok && WriteText(data / "environmentals/demo_a.ini",
                         "; the locked room: a draught under the door, a bird outside now and then\r\n"
                         "[wind]\r\nloop=1\r\nfade=2\r\nvolume=0.2/0.3\r\npan=0.3\r\n"
                         "[bird]\r\nvolume=0.3/0.5\r\ndelay=2/4\r\npause=6/12\r\npan=-0.6/-0.2\r\n");
    ok = ok && WriteText(data / "environmentals/demo_b.ini",
                         "; the workshop: a still room, a bird at the far window\r\n"
                         "[wind]\r\nloop=1\r\nfade=2\r\nvolume=0.1/0.2\r\npan=-0.3\r\n"
                         "[bird]\r\nvolume=0.2/0.4\r\ndelay=3/5\r\npause=8/14\r\npan=0.4/0.8\r\n");
    // The sets of its two close-ups, switched to while one is open.
    ok = ok && WriteText(data / "environmentals/demo_b_toolbox.ini",
                         "; the toolbox close-up: the workshop clock ticking close by\r\n"
                         "[tick]\r\nloop=1\r\nfade=1\r\nvolume=0.3/0.4\r\npan=-0.2\r\n");
    ok = ok && WriteText(data / "environmentals/demo_b_window.ini",
                         "; the view through the window: leaves in the wind\r\n"
                         "[leaves]\r\nloop=1\r\nfade=2\r\nvolume=0.4/0.6\r\npan=-0.3/0.3\r\n");
    // The game's two sample hidden-object levels.
    ok = ok && WriteText(data / "environmentals/sample_hall.ini",
                         "; the hall: a draught along the floor, a bird at the window now and then\r\n"
                         "[wind]\r\nloop=1\r\nfade=2\r\nvolume=0.15/0.25\r\npan=-0.4\r\n"
                         "[bird]\r\nvolume=0.2/0.4\r\ndelay=2/4\r\npause=7/12\r\npan=0.2/0.6\r\n");
    ok = ok && WriteText(data / "environmentals/sample_rooms.ini",
                         "; the corridor: a cold draught, a bird far away\r\n"
                         "[wind]\r\nloop=1\r\nfade=3\r\nvolume=0.3/0.4\r\npan=0.2\r\n"
                         "[bird]\r\nvolume=0.1/0.3\r\ndelay=3/6\r\npause=9/15\r\npan=-0.8/-0.4\r\n");
    ok = ok && WriteText(data / "environmentals/sample_parking.ini",
                         "; the car park: an open wind, a bird on the lamp posts now and then\r\n"
                         "[wind]\r\nloop=1\r\nfade=2\r\nvolume=0.25/0.35\r\npan=-0.3\r\n"
                         "[bird]\r\nvolume=0.2/0.4\r\ndelay=2/5\r\npause=8/14\r\npan=-0.6/0.6\r\n");
    if (!ok) {
        std::fprintf(stderr, "sound_gen: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
