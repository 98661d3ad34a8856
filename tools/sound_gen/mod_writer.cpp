/*
 * Builds a four-channel tracker module in memory, front to back: title, 31 sample headers, order
 * table, tag, patterns, sample data. WriteMod checks the limits as it goes and drops what it has
 * built when one is broken, so callers must test for an empty result. SquareSample and DemoSong
 * make a song that can be passed straight to it.
 */
#include "tools/sound_gen/mod_writer.h"

#include <algorithm>

namespace sound_gen {

namespace {

// High byte first; bits above the low 16 are lost, so callers must keep v within 65535.
void Put16Be(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Appends exactly size bytes: longer text is cut without a terminator, shorter text is filled with
// zeros.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

} // namespace

std::vector<std::uint8_t> WriteMod(const ModSong& song) {
    if (song.samples.size() > 31 || song.orders.empty() || song.orders.size() > 128 ||
        song.patterns.empty() || song.patterns.size() > 64)
        return {};
    for (const int order : song.orders)
        if (order < 0 || order >= static_cast<int>(song.patterns.size())) return {};
    std::vector<std::uint8_t> out;
    PutText(out, song.title, 20);
    for (std::size_t i = 0; i < 31; ++i) {
        ModSample empty;
        empty.volume = 0; // an unused slot is silent
        const ModSample& sample = i < song.samples.size() ? song.samples[i] : empty;
        // The length is stored as a 16-bit count of 2-byte words, and 0x1FFFE bytes make 65535
        // words, the most that fits.
        if (sample.data.size() > 0x1FFFE) return {};
        PutText(out, sample.name, 22);
        Put16Be(out, sample.data.size() / 2);
        out.push_back(0); // finetune
        out.push_back(static_cast<std::uint8_t>(std::clamp(sample.volume, 0, 64)));
        // A sample without a loop gets start 0 and a length of one word, not zero.
        const bool loops = sample.loopLength > 2;
        Put16Be(out, loops ? sample.loopStart / 2 : 0);
        Put16Be(out, loops ? sample.loopLength / 2 : 1);
    }
    out.push_back(static_cast<std::uint8_t>(song.orders.size()));
    out.push_back(127);
    for (std::size_t i = 0; i < 128; ++i)
        out.push_back(i < song.orders.size() ? static_cast<std::uint8_t>(song.orders[i]) : 0);
    for (const char c : std::string("M.K."))
        out.push_back(static_cast<std::uint8_t>(c));
    for (const std::vector<ModNote>& pattern : song.patterns) {
        std::vector<std::uint8_t> cells(64 * 4 * 4, 0);
        for (const ModNote& note : pattern) {
            if (note.row < 0 || note.row > 63 || note.channel < 0 || note.channel > 3) return {};
            // Row 1, channel 2 is cell 6, at byte 24. A later note for the same cell replaces the
            // earlier one.
            std::uint8_t* cell = cells.data() + (note.row * 4 + note.channel) * 4;
            // The sample number is split between bytes 0 and 2: sample 1 at period 428 (0x1AC)
            // gives 01 AC 10 00.
            cell[0] = static_cast<std::uint8_t>((note.sample & 0xF0) | ((note.period >> 8) & 0x0F));
            cell[1] = static_cast<std::uint8_t>(note.period & 0xFF);
            cell[2] = static_cast<std::uint8_t>(((note.sample & 0x0F) << 4) | (note.effect & 0x0F));
            cell[3] = static_cast<std::uint8_t>(note.param);
        }
        out.insert(out.end(), cells.begin(), cells.end());
    }
    for (const ModSample& sample : song.samples)
        for (const std::int8_t v : sample.data)
            out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

ModSample SquareSample(const std::string& name, int period, int cycles, int volume) {
    ModSample sample;
    sample.name = name;
    sample.volume = volume;
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < period; ++i)
            sample.data.push_back(static_cast<std::int8_t>(i < period / 2 ? 48 : -48));
    // Must come before loopLength is taken, so that the loop covers the padding too: 3 cycles of 5
    // make 15 bytes, padded to 16.
    if (sample.data.size() % 2 != 0) sample.data.push_back(0);
    sample.loopStart = 0;
    sample.loopLength = sample.data.size();
    return sample;
}

ModSong DemoSong(int orders) {
    ModSong song;
    song.title = "quendal demo";
    song.samples.push_back(SquareSample("square", 32, 8));
    for (int p = 0; p < orders; ++p) {
        std::vector<ModNote> pattern;
        // Each pattern climbs eight semitones, starting three higher than the one before: pattern
        // 0 at 428, pattern 1 at 360.
        for (int row = 0; row < 64; row += 8)
            pattern.push_back(ModNote{row, 0, 1, kPeriods[(row / 8 + p * 3) % 12], 0, 0});
        song.patterns.push_back(std::move(pattern));
        song.orders.push_back(p);
    }
    return song;
}

} // namespace sound_gen
