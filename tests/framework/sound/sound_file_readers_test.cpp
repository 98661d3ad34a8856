/*
 * Hand-built WAV and AU bytes and one real Ogg file go through in-memory byte sources into the
 * readers, and the tests check the decoded format and size or that the read fails. Tables hold the
 * many small variants, most of them built with helpers that can make a header lie about what
 * follows it. A WAV read also takes a callback that answers a time for a name found in the file,
 * so a test decides whether a cached sound still matches its origin. The cache test closes the
 * loop by building a file from decoded samples and reading it back.
 */
#include "framework/sound/sound_file_readers.h"
#include "tests/framework/sound/sound_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace test_sound;

// The callback gives the same time for whatever name it is asked about, so a "dep " chunk passes
// when its stored time equals the argument. With the default of 0, a chunk storing 0 matches and
// one storing 99 is stale.
bool ReadWav(const std::vector<std::uint8_t>& bytes, Kit::DecodedSound& out, std::uint64_t time = 0) {
    Kit::MemoryByteSource source(bytes.data(), bytes.size());
    return Kit::ReadWavSound(
        source, "test.wav", [time](const std::string&) { return time; }, out);
}

bool ReadAu(const std::vector<std::uint8_t>& bytes, Kit::DecodedSound& out) {
    Kit::MemoryByteSource source(bytes.data(), bytes.size());
    return Kit::ReadAuSound(source, "test.au", out);
}

Chunk Data(std::size_t bytes, std::uint8_t value = 0x11) {
    return Chunk{"data", std::vector<std::uint8_t>(bytes, value)};
}

// The body is a 16-bit name length, the name without a terminator and the 64-bit time, low half
// first. The length is written as passed and not taken from the name, so a case can claim 400
// letters where the chunk holds 5.
Chunk Dep(const std::string& name, std::uint64_t time, std::size_t declaredLength) {
    Chunk chunk{"dep ", {}};
    Put16(chunk.body, static_cast<std::uint32_t>(declaredLength));
    // Byte by byte: GCC 12's -Warray-bounds misreads a range insert after Put16 when optimising.
    for (const char c : name)
        chunk.body.push_back(static_cast<std::uint8_t>(c));
    Put32(chunk.body, static_cast<std::uint32_t>(time));
    Put32(chunk.body, static_cast<std::uint32_t>(time >> 32));
    return chunk;
}

TEST(WavReader, Cases) {
    const std::string longName(300, 'n');
    // The last three fields are compared only when ok is true; refused cases fill them with zeros.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        bool ok;
        std::size_t bytes;
        int channels;
        int bits;
    };
    // A stereo 16-bit frame is 4 bytes, so 10 bytes of data keep 2 whole frames, which is 8 bytes.
    // In "huge chunk before data" the body starts at offset 20, after 12 bytes of file header and
    // 8 of chunk header, and 20 + 0xFFFFFFF0 wraps round to 4 in 32 bits: the declared size must
    // be held against the bytes left, or the walk would go backwards.
    const Case cases[] = {
        {"plain 16-bit", Riff({FormatChunk(2, 16, 44100), Data(8)}), true, 8, 2, 16},
        {"defaults without fmt", Riff({Data(6)}), true, 6, 1, 16},
        {"cut to whole frames", Riff({FormatChunk(2, 16, 44100), Data(10)}), true, 8, 2, 16},
        {"8-bit", Riff({FormatChunk(1, 8, 8000), Data(3)}), true, 3, 1, 8},
        {"odd chunk skipped unpadded", Riff({FormatChunk(1, 8, 8000), Chunk{"junk", {1, 2, 3}}, Data(2)}),
         true, 2, 1, 8},
        {"float refused", Riff({FormatChunk(1, 32, 8000, 3), Data(8)}), false, 0, 0, 0},
        {"three channels", Riff({FormatChunk(3, 16, 8000), Data(12)}), false, 0, 0, 0},
        {"24 bits", Riff({FormatChunk(1, 24, 8000), Data(12)}), false, 0, 0, 0},
        {"rate 0", Riff({FormatChunk(1, 16, 0), Data(4)}), false, 0, 0, 0},
        {"data beyond the file", Riff({FormatChunk(1, 16, 8000), Chunk{"data", {1, 2}, 0x7FFFFFF0}}), false,
         0, 0, 0},
        {"huge chunk before data", Riff({Chunk{"junk", {}, 0xFFFFFFF0}, Data(4)}), false, 0, 0, 0},
        {"short fmt", Riff({Chunk{"fmt ", {1, 0, 1, 0}}, Data(4)}), false, 0, 0, 0},
        {"no data", Riff({FormatChunk(1, 16, 8000)}), false, 0, 0, 0},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0, 0},
        {"dep matching", Riff({FormatChunk(1, 16, 8000), Dep("a.ogg", 0, 5), Data(4)}), true, 4, 1, 16},
        {"dep stale", Riff({FormatChunk(1, 16, 8000), Dep("a.ogg", 99, 5), Data(4)}), false, 0, 0, 0},
        // A name of 300 bytes is cut to 255, but the time is read after all 300 and the walk
        // goes on from the chunk's end.
        {"dep long name", Riff({FormatChunk(1, 16, 8000), Dep(longName, 0, 300), Data(4)}), true, 4, 1, 16},
        {"dep length beyond its chunk", Riff({FormatChunk(1, 16, 8000), Dep("a.ogg", 0, 400), Data(4)}),
         false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::DecodedSound out;
        // A wrong verdict ends the whole test here, since the fields checked below mean nothing
        // after it; the trace names the case.
        ASSERT_EQ(ReadWav(c.file, out), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(out.data.size(), c.bytes);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.bitsPerSample, c.bits);
    }
}

// The time passed to the builder must come back from the callback, as a different one would make
// the stored "dep " chunk stale and the read fail.
TEST(WavReader, CacheFilesRoundTripWithTheirKeyAndOddNames) {
    Kit::DecodedSound sound;
    sound.channels = 2;
    sound.bitsPerSample = 16;
    sound.rate = 32000;
    sound.data = {1, 2, 3, 4, 5, 6, 7, 8};
    // "abc.ogg" has 7 letters: the "dep " chunk has an odd size.
    const std::vector<std::uint8_t> file = Kit::BuildSoundCacheFile(sound, "abc.ogg", 0x0123456789ABCDEFull);
    EXPECT_NE(std::vector<std::uint8_t>(file.end() - 8, file.end()),
              sound.data); // stored combined with the key
    Kit::DecodedSound back;
    Kit::MemoryByteSource source(file.data(), file.size());
    // Catches the name the reader asks about, which proves that it was stored and read back whole.
    std::string asked;
    ASSERT_TRUE(Kit::ReadWavSound(
        source, "cache",
        [&](const std::string& name) {
            asked = name;
            return 0x0123456789ABCDEFull;
        },
        back));
    EXPECT_EQ(asked, "abc.ogg");
    EXPECT_EQ(back.data, sound.data);
    EXPECT_EQ(back.rate, 32000);
    EXPECT_EQ(back.channels, 2);
}

TEST(AuReader, MuLawAsTheFormulaSays) {
    // The top bit carries the sign: 0x80 gives 1020 and 0x00 gives -1020. The last two rows spell
    // out the arithmetic: 4 * (22368 - 18432) = 15744 and 4 * (40672 - 33024) = 30592, both within
    // 16 bits.
    const struct {
        std::uint8_t in;
        std::int16_t out;
    } cases[] = {{0x80, 1020},
                 {0x00, -1020},
                 {0xFF, 0},
                 {0x7F, 0},
                 {0x90, 4 * (22368 - 128 * 144)},
                 {0x81, 4 * (40672 - 256 * 129)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        EXPECT_EQ(Kit::MuLawSample(c.in), c.out);
    }
    Kit::DecodedSound out;
    ASSERT_TRUE(ReadAu(Au(1, {0x80, 0x00, 0xFF, 0x7F, 0x90}), out));
    // Each input byte becomes one 16-bit sample, so 5 bytes give 10.
    ASSERT_EQ(out.data.size(), 10u);
    EXPECT_EQ(out.bitsPerSample, 16);
    // The fifth sample, from 0x90, lies in bytes 8 and 9 with the low byte first: 0x80 and 0x3D
    // make 0x3D80, which is 15744.
    EXPECT_EQ(static_cast<std::int16_t>(out.data[8] | (out.data[9] << 8)), 15744);
}

TEST(AuReader, LinearEightBitBecomesUnsignedAndBadHeadersFail) {
    Kit::DecodedSound out;
    ASSERT_TRUE(ReadAu(Au(2, {0x00, 0x7F, 0x80, 0xFF}, 2, 11025), out));
    EXPECT_EQ(out.bitsPerSample, 8);
    EXPECT_EQ(out.channels, 2);
    // Signed samples are moved up by 128, modulo 256: 0x00 becomes 0x80, 0x7F becomes 0xFF, and
    // 0x80, the lowest value, becomes 0x00.
    EXPECT_EQ(out.data, (std::vector<std::uint8_t>{0x80, 0xFF, 0x00, 0x7F}));

    // The entries made with Au spoil one header field each and leave the others at values the
    // reader accepts.
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } bad[] = {
        {"encoding 3", Au(3, {1, 2})},
        {"no channels", Au(1, {1, 2}, 0)},
        {"three channels", Au(1, {1, 2, 3}, 3)},
        {"rate 0", Au(1, {1, 2}, 1, 0)},
        {"size beyond the file", Au(1, {1, 2}, 1, 8000, 0xFFFFFFF0)},
        {"not .snd", {'.', 's', 'n', 'x', 0, 0, 0, 24}},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        Kit::DecodedSound none;
        EXPECT_FALSE(ReadAu(c.file, none));
    }
}

TEST(OggReader, DecodesTheWholeFileAndRefusesDamage) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/sound/tone.ogg", std::ios::binary);
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Kit::DecodedSound out;
    Kit::MemoryByteSource source(bytes.data(), bytes.size());
    ASSERT_TRUE(Kit::ReadOggSound(source, "tone.ogg", out));
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.channels, 1);
    // The integer division comes first: 22050 / 4 = 5512 frames, times 2 bytes for mono 16-bit, is
    // 11024 bytes.
    EXPECT_EQ(out.data.size(), 22050u / 4 * 2);

    // Cut short: the total the headers promise is never reached.
    std::vector<std::uint8_t> cut(bytes.begin(),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    Kit::MemoryByteSource shortSource(cut.data(), cut.size());
    Kit::DecodedSound none;
    EXPECT_FALSE(Kit::ReadOggSound(shortSource, "cut.ogg", none));
    // 0x4F is the letter O that opens the Ogg page mark "OggS", but the whole mark never occurs in
    // these bytes.
    std::vector<std::uint8_t> garbage(200, 0x4F);
    Kit::MemoryByteSource garbageSource(garbage.data(), garbage.size());
    EXPECT_FALSE(Kit::ReadOggSound(garbageSource, "garbage.ogg", none));
}

} // namespace
