// sound_gen: writes the game's placeholder interface sounds.
//
//   sound_gen SOUNDS_FOLDER
//
// Each sound is a few short tones (a sine with a little of its octave, a quick attack and an
// exponential decay, optionally gliding in pitch) and, for the noisy ones, a burst of seeded
// noise, mixed and scaled to a quiet peak, then encoded as Ogg Vorbis (mono, 22050 Hz, low
// quality: a few KB per file) through libvorbisenc. The stream serial numbers are fixed, so a
// rerun with the same library writes the same files. data/sounds/ holds its output.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// Peak level of every sound: about -14 dB below full scale, quiet beside music.
constexpr double kPeak = 0.2;

struct Tone {
    double start;      // seconds
    double length;     // seconds
    double fromHz;     // pitch at the start
    double toHz;       // pitch at the end (a glide when it differs)
    double level;      // relative loudness
    double decay = 6;  // exponential decay rate per second
};

struct Noise {
    double start;
    double length;
    double level;
    double decay;
};

struct Sound {
    const char* file;
    double length;  // seconds
    std::vector<Tone> tones;
    std::vector<Noise> noises;
    double tremoloHz = 0;  // amplitude wobble (the phone's ring)
};

// The eighteen interface sounds and the three narrator phrases.
std::vector<Sound> Sounds() {
    return {
        {"buttonhover.ogg", 0.08, {{0, 0.07, 1320, 1320, 0.6, 40}}, {}},
        {"buttonclick.ogg", 0.1, {{0, 0.09, 990, 880, 1, 35}, {0, 0.05, 1980, 1760, 0.3, 60}}, {}},
        {"ui_click.ogg", 0.06, {{0, 0.05, 1500, 1400, 0.8, 60}}, {}},
        {"popup.ogg", 0.18, {{0, 0.17, 520, 940, 1, 10}}, {}},
        {"pause.ogg", 0.3, {{0, 0.14, 660, 660, 1, 12}, {0.12, 0.17, 440, 440, 1, 12}}, {}},
        {"level_failed.ogg",
         0.7,
         {{0, 0.2, 440, 440, 1, 6}, {0.18, 0.2, 370, 370, 1, 6}, {0.36, 0.32, 294, 290, 1, 4}},
         {}},
        {"level_win.ogg",
         0.75,
         {{0, 0.2, 523.25, 523.25, 1, 6}, {0.12, 0.2, 659.26, 659.26, 1, 6}, {0.24, 0.2, 783.99, 783.99, 1, 6},
          {0.36, 0.38, 1046.5, 1046.5, 1, 4}},
         {}},
        {"select.ogg", 0.12, {{0, 0.11, 784, 784, 1, 25}, {0, 0.11, 1175, 1175, 0.4, 25}}, {}},
        {"counter_fly.ogg", 0.26, {{0, 0.25, 600, 1400, 0.8, 6}}, {}},
        {"fireworks.ogg",
         0.55,
         {{0.05, 0.3, 2093, 2093, 0.3, 12}, {0.15, 0.3, 2637, 2637, 0.25, 12}, {0.25, 0.28, 3136, 3136, 0.2, 14}},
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
         {{0, 0.2, 440, 440, 1, 5}, {0.18, 0.2, 523.25, 523.25, 1, 5}, {0.36, 0.2, 659.26, 659.26, 1, 5},
          {0.54, 0.3, 587.33, 587.33, 1, 4}},
         {}},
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_gen SOUNDS_FOLDER\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    int serial = 1;
    for (const Sound& sound : Sounds()) {
        const std::string path = (std::filesystem::path(argv[1]) / sound.file).string();
        if (!Encode(Synthesize(sound), serial++, path)) {
            std::fprintf(stderr, "sound_gen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
