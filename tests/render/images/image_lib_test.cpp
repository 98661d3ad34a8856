// Image files: every format the game ships decodes to the expected ARGB, GetImage finds
// files and alpha companions as the game names them, the writers round-trip, and malformed
// files are rejected or kept as far as they decoded.
#include "render/images/image_lib.h"

#include "base/logger.h"
#include "tests/support/game_log.h"
#include "tools/image_fixtures/fixture_encoders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using image_fixtures::Bytes;

// Gives each test an empty directory of its own and a loaded JPEG 2000 library. Tests write
// generated files there with Put, read them back through ImageLib and compare the result with the
// pixels the generator expects.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running at the same time out of
        // each other's files.
        mDir = fs::temp_directory_path() / ("image_lib_test_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A crashed run can leave its directory behind and the system may reuse its process id, so
        // old contents are cleared first. Stale files would change what GetImage finds.
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        // Done for every test because one of them unloads the library. If loading fails, the
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(ImageLib::LoadJPEG2000Library());
    }
    void TearDown() override { fs::remove_all(mDir); }

    // Creates the parent directories too, so names such as "img/rock.png" work. A failed write is
    // recorded as a test failure, but the path is still returned and the test goes on.
    std::string Put(const std::string& name, const Bytes& bytes) {
        const fs::path p = mDir / name;
        fs::create_directories(p.parent_path());
        EXPECT_TRUE(image_fixtures::WriteFile(p.string(), bytes));
        return p.string();
    }
    // Gives the path without creating anything, for output files, names without extension and
    // files that are meant to be missing.
    std::string Path(const std::string& name) const { return (mDir / name).string(); }

    fs::path mDir;
};

// Compares size and pixels, with the tolerance applied to each channel separately. A failed
// assertion leaves just this function, so a caller that needs the image afterwards has to check it
// itself.
void ExpectPixels(const ImageLib::Image* image, int width, int height,
                  const std::vector<std::uint32_t>& expected, int tolerance = 0) {
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), width);
    ASSERT_EQ(image->GetHeight(), height);
    // Guards the loop below, which reads as many image pixels as there are expected ones.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(width) * height);
    int mismatches = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::uint32_t got = image->GetBits()[i];
        bool ok = true;
        // Takes blue, green, red and alpha in turn. Comparing whole pixels would let a difference
        // of 1 in red count as 65536.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((got >> shift) & 0xFF);
            const int b = static_cast<int>((expected[i] >> shift) & 0xFF);
            if (std::abs(a - b) > tolerance) ok = false;
        }
        // Counts every wrong pixel but prints just the first five, so a wholly wrong image does
        // not flood the output. The count is checked at the end.
        if (!ok && ++mismatches <= 5)
            ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": got " << std::hex << got
                          << " expected " << expected[i];
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ImageFiles, PngKindsDecodeToArgb) {
    using image_fixtures::PngKind;
    const struct {
        const char* name;
        PngKind kind;
    } cases[] = {
        {"rgba8", PngKind::Rgba8},
        {"rgb8", PngKind::Rgb8},
        {"palette_trns", PngKind::PaletteTrns},
        {"grey8", PngKind::Grey8},
        {"grey4", PngKind::Grey4},
        {"grey_alpha8", PngKind::GreyAlpha8},
        {"rgba16", PngKind::Rgba16},
        {"rgba8_adam7", PngKind::Rgba8Adam7},
        {"palette2_adam7", PngKind::Palette2Adam7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd size 13 x 11 leaves packed rows ending inside a byte: 13 pixels of 4 bits take
        // 6.5 bytes. It also gives the Adam7 passes uneven widths and heights.
        const auto fixture = image_fixtures::MakePng(c.kind, 13, 11);
        const std::string path = Put(std::string(c.name) + ".png", fixture.file);
        const auto image = ImageLib::ReadPNG(path);
        ExpectPixels(image.get(), 13, 11, fixture.expected);
    }
}

TEST_F(ImageFiles, JpegKindsDecodeToArgb) {
    using image_fixtures::JpegKind;
    const struct {
        const char* name;
        JpegKind kind;
    } cases[] = {{"grey", JpegKind::Grey}, {"rgb", JpegKind::Rgb}, {"cmyk", JpegKind::CmykAdobe}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fixture = image_fixtures::MakeJpeg(c.kind, 48, 32);
        const std::string path = Put(std::string(c.name) + ".jpg", fixture.file);
        const auto image = ImageLib::ReadJPEG(path);
        // JPEG is lossy and decoders round differently, so each channel may be off by 3.
        ExpectPixels(image.get(), 48, 32, fixture.expected, 3);
    }
}

TEST_F(ImageFiles, FlatGreyJpegIsExact) {
    // An 8 x 8 grey image is a single block, and 128 is the level JPEG subtracts before its
    // transform. All coefficients are then zero, nothing is rounded and the comparison can be
    // exact.
    const auto fixture = image_fixtures::MakeJpeg(image_fixtures::JpegKind::Grey, 8, 8);
    const auto image = ImageLib::ReadJPEG(Put("g.jpg", fixture.file));
    ExpectPixels(image.get(), 8, 8, std::vector<std::uint32_t>(64, 0xFF808080u));
}

// Builds the options for a GIF with a made-up palette and index pattern. The number of colours
// must lie between 1 and 256, since it is used as a divisor and the indices are stored in bytes.
image_fixtures::GifOptions GifWithPalette(int width, int height, int colours) {
    image_fixtures::GifOptions o;
    o.width = width;
    o.height = height;
    // Blue falls by one per entry, so no two of up to 256 colours are equal and a wrong index
    // shows as a wrong pixel. Entry 1 is 0x3B07FE.
    for (int i = 0; i < colours; ++i)
        o.palette.push_back(static_cast<std::uint32_t>((i * 0x3B) & 0xFF) << 16 |
                            static_cast<std::uint32_t>((i * 7) & 0xFF) << 8 |
                            static_cast<std::uint32_t>(255 - i));
    // The remainder keeps each index inside the palette. With 4 colours, the pixel at x 4, y 1
    // gets (1 + 5 + 4) % 4 = 2. On row 0 the x / 3 term gives runs of three equal pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            o.indices.push_back(static_cast<std::uint8_t>((x / 3 + y * 5 + x * y) % colours));
    return o;
}

TEST_F(ImageFiles, GifVariantsDecodeToArgb) {
    struct Case {
        const char* name;
        image_fixtures::GifOptions options;
    };
    std::vector<Case> cases;
    cases.push_back({"87a", GifWithPalette(10, 7, 4)});
    // Each change through back() applies to the case pushed just before it, so these pairs of
    // lines must stay together.
    cases.back().options.gif89 = false;
    cases.push_back({"89a transparent 5", GifWithPalette(9, 9, 8)});
    cases.back().options.transparentIndex = 5;
    // 19 rows put work into all four interlace passes: 3 rows from row 0 in steps of 8, 2 from row
    // 4, 5 from row 2 in steps of 4, and the 9 odd rows.
    cases.push_back({"interlaced", GifWithPalette(7, 19, 16)});
    cases.back().options.interlaced = true;
    cases.push_back({"local table", GifWithPalette(12, 5, 32)});
    cases.back().options.localTable = true;
    cases.push_back({"extensions before image", GifWithPalette(6, 6, 2)});
    cases.back().options.commentAndApplication = true;
    // Enough distinct runs to fill the code table, grow to 12 bits and clear it.
    cases.push_back({"full table", GifWithPalette(200, 150, 256)});
    cases.push_back({"one pixel", GifWithPalette(1, 1, 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put("a.gif", image_fixtures::MakeGif(c.options));
        const auto image = ImageLib::ReadGIF(path);
        ExpectPixels(image.get(), c.options.width, c.options.height, image_fixtures::ExpectedGif(c.options));
    }
}

TEST_F(ImageFiles, GifTransparentIndexGivesTransparentBlack) {
    auto o = GifWithPalette(16, 4, 8);
    o.transparentIndex = 5;
    const auto image = ImageLib::ReadGIF(Put("t.gif", image_fixtures::MakeGif(o)));
    ASSERT_NE(image, nullptr);
    // A transparent pixel must be 0 as a whole, not merely have alpha 0: its palette colour must
    // not remain in the image.
    for (std::size_t i = 0; i < o.indices.size(); ++i) {
        if (o.indices[i] == 5)
            EXPECT_EQ(image->GetBits()[i], 0u);
        else
            EXPECT_EQ(image->GetBits()[i] >> 24, 0xFFu);
    }
}

TEST_F(ImageFiles, GifIndicesBeyondTableReadTransparent) {
    // The palette has 4 entries, but the indices run from 0 to 7, so half of the pixels point past
    // its end.
    auto o = GifWithPalette(8, 8, 4);
    for (std::size_t i = 0; i < o.indices.size(); ++i)
        o.indices[i] = static_cast<std::uint8_t>(i % 8);
    // Four colours would need just 2 bits, which cannot express indices 4 to 7. With 3 bits they
    // are valid codes that lack a colour.
    o.minCodeSize = 3;
    const auto image = ImageLib::ReadGIF(Put("b.gif", image_fixtures::MakeGif(o)));
    ExpectPixels(image.get(), 8, 8, image_fixtures::ExpectedGif(o));
}

TEST_F(ImageFiles, MalformedGifsAreRejected) {
    auto noTable = GifWithPalette(4, 4, 4);
    noTable.noTable = true;
    auto bigCode = GifWithPalette(4, 4, 4);
    // GIF codes are at most 12 bits wide and the first ones are one bit wider than this value, so
    // 12 would ask for 13 bits.
    bigCode.rawMinCodeSize = 12;
    auto zeroSize = GifWithPalette(4, 4, 4);
    zeroSize.width = 0;
    // A width of 0 leaves no pixels, so the indices have to go as well.
    zeroSize.indices.clear();
    // The first sample has a version other than 87a or 89a. The second has a complete 13-byte
    // header for a 1 x 1 screen, but the end marker follows at once, with no image between.
    const Bytes notGif = {'G', 'I', 'F', '9', '0', 'a', 0, 0};
    const Bytes noImage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    EXPECT_EQ(ImageLib::ReadGIF(Put("n.gif", image_fixtures::MakeGif(noTable))), nullptr);
    EXPECT_EQ(ImageLib::ReadGIF(Put("c.gif", image_fixtures::MakeGif(bigCode))), nullptr);
    EXPECT_EQ(ImageLib::ReadGIF(Put("z.gif", image_fixtures::MakeGif(zeroSize))), nullptr);
    EXPECT_EQ(ImageLib::ReadGIF(Put("x.gif", notGif)), nullptr);
    EXPECT_EQ(ImageLib::ReadGIF(Put("e.gif", noImage)), nullptr);
}

TEST_F(ImageFiles, TruncatedGifKeepsWhatDecoded) {
    auto o = GifWithPalette(32, 32, 4);
    const Bytes whole = image_fixtures::MakeGif(o);
    // The whole file is built first to learn its length, then the same options are used again with
    // a cut at half of it.
    o.truncateTo = whole.size() / 2;
    const auto image = ImageLib::ReadGIF(Put("h.gif", image_fixtures::MakeGif(o)));
    ASSERT_NE(image, nullptr);
    const auto expected = image_fixtures::ExpectedGif(o);
    std::size_t decoded = 0;
    // Counts the leading pixels that came out right. No transparent index is set, so the expected
    // pixels are opaque and an untouched pixel of 0 cannot match by chance.
    while (decoded < expected.size() && image->GetBits()[decoded] == expected[decoded])
        ++decoded;
    EXPECT_GT(decoded, 0u);
    EXPECT_LT(decoded, expected.size());
    // Starts one further on, because the pixel at the stop is already known to differ. The rest
    // must still be transparent.
    for (std::size_t i = decoded + 1; i < expected.size(); ++i)
        ASSERT_EQ(image->GetBits()[i], 0u) << i;
}

TEST_F(ImageFiles, TgaTopLeft32BitOnly) {
    const auto pixels = image_fixtures::PatternArgb(5, 3, true);
    ExpectPixels(ImageLib::ReadTGA(Put("ok.tga", image_fixtures::MakeTga(5, 3, pixels))).get(), 5, 3, pixels);
    // Bit 5 of the descriptor marks a top-left origin: 0x28 has it, 0x08 does not. The low bits
    // give 8 bits of alpha in both. Rows stored bottom-up are rejected, not flipped.
    EXPECT_EQ(ImageLib::ReadTGA(Put("bl.tga", image_fixtures::MakeTga(5, 3, pixels, 32, 0x08))), nullptr);
    EXPECT_EQ(ImageLib::ReadTGA(Put("24.tga", image_fixtures::MakeTga(5, 3, pixels, 24, 0x28))), nullptr);
    // Ten bytes are less than the 18-byte TGA header, so there is nothing to read a size from.
    EXPECT_EQ(ImageLib::ReadTGA(Put("short.tga", Bytes(10, 0))), nullptr);
    EXPECT_EQ(ImageLib::ReadTGA(Path("missing.tga")), nullptr);
    // Only uncompressed true colour (type 2) is read: a run-length encoded file of the same
    // layout is rejected, not taken for raw pixels.
    Bytes rle = image_fixtures::MakeTga(5, 3, pixels);
    rle[2] = 10;
    EXPECT_EQ(ImageLib::ReadTGA(Put("rle.tga", rle)), nullptr);
    // An ID field and a colour map (3 entries of 24 bits) come before the pixels.
    Bytes withId = image_fixtures::MakeTga(5, 3, pixels);
    // Three ID bytes and 3 * 3 bytes of colour map make 12 bytes, inserted right after the 18-byte
    // header.
    const Bytes extra = {'i', 'd', '!', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    withId.insert(withId.begin() + 18, extra.begin(), extra.end());
    // Byte 0 is the ID length, byte 1 says that a colour map is there, byte 5 is the low byte of
    // its entry count and byte 7 the bits per entry. If the reader skipped fewer than 12 bytes,
    // the pixels would come out shifted.
    withId[0] = 3;
    withId[1] = 1;
    withId[5] = 3;
    withId[7] = 24;
    ExpectPixels(ImageLib::ReadTGA(Put("id.tga", withId)).get(), 5, 3, pixels);
}

TEST_F(ImageFiles, TruncatedTgaKeepsImageWithTransparentRest) {
    const auto pixels = image_fixtures::PatternArgb(4, 4, false);
    Bytes file = image_fixtures::MakeTga(4, 4, pixels);
    file.resize(18 + 5 * 4 + 2); // five whole pixels and half of the sixth
    // The sixth pixel is expected to be 0 like the rest: its two bytes must not appear as a
    // half-filled colour.
    std::vector<std::uint32_t> expected(16, 0);
    std::copy(pixels.begin(), pixels.begin() + 5, expected.begin());
    ExpectPixels(ImageLib::ReadTGA(Put("t.tga", file)).get(), 4, 4, expected);
}

TEST_F(ImageFiles, OversizedImagesAreRejectedBeforeAllocating) {
    // One real pixel is enough, since the header is then changed to claim 4,294,836,225 pixels,
    // about 17 GB at four bytes each. That count does not fit a signed 32-bit integer either.
    Bytes tga = image_fixtures::MakeTga(1, 1, {0xFF000000u});
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF; // 65535 × 65535
    EXPECT_EQ(ImageLib::ReadTGA(Put("big.tga", tga)), nullptr);
    // Two colours keep the global table at 6 bytes. The offsets 24 to 27 used below depend on
    // that.
    auto gif = GifWithPalette(2, 2, 2);
    Bytes gifBytes = image_fixtures::MakeGif(gif);
    // Descriptor width and height follow the global table: 13 + 6 + 1 + 4 bytes in.
    gifBytes[24] = gifBytes[25] = gifBytes[26] = gifBytes[27] = 0xFF;
    EXPECT_EQ(ImageLib::ReadGIF(Put("big.gif", gifBytes)), nullptr);
    // GIF canvases are held to 2048 × 2048 pixels (the decoder writes each one), whatever shape:
    // a few bytes of codes could otherwise keep it busy for seconds.
    const struct {
        int width, height;
        bool read;
    } gifSizes[] = {{2048, 2048, true}, {4096, 1024, true}, {2049, 2048, false}, {16384, 257, false}};
    // The first two sizes both have exactly 4,194,304 pixels, so the limit itself is allowed and
    // neither side is limited to 2048. The other two exceed it by 2048 and 16384 pixels, the last
    // with a height of just 257.
    for (const auto& c : gifSizes) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The codes still describe a 2 x 2 image, so an accepted file runs out of data early. That
        // is why just the result and the width are checked.
        Bytes sized = gifBytes;
        // Sizes are stored low byte first: 2049 is 0x0801 and is written as 0x01, 0x08.
        sized[24] = static_cast<std::uint8_t>(c.width & 0xFF);
        sized[25] = static_cast<std::uint8_t>(c.width >> 8);
        sized[26] = static_cast<std::uint8_t>(c.height & 0xFF);
        sized[27] = static_cast<std::uint8_t>(c.height >> 8);
        const auto image = ImageLib::ReadGIF(Put("sized.gif", sized));
        EXPECT_EQ(image != nullptr, c.read);
        if (image) {
            EXPECT_EQ(image->GetWidth(), c.width);
        }
    }
    auto png = image_fixtures::MakePng(image_fixtures::PngKind::Rgb8, 2, 2).file;
    // IHDR width at byte 16; a forged size fails the CRC unless libpng is told otherwise,
    // so it must be rejected either way.
    png[16] = 0x7F;
    EXPECT_EQ(ImageLib::ReadPNG(Put("big.png", png)), nullptr);
}

TEST_F(ImageFiles, Jpeg2000ReadsOpaque) {
    using image_fixtures::Jpeg2000Kind;
    for (auto kind : {Jpeg2000Kind::Codestream, Jpeg2000Kind::Jp2}) {
        for (bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(kind == Jpeg2000Kind::Jp2 ? "jp2" : "j2k") + (alpha ? " rgba" : " rgb"));
            const auto fixture = image_fixtures::MakeJpeg2000(kind, 17, 9, alpha);
            // Both kinds are written under the .j2k name, so the reader has to tell a JP2
            // container from a bare codestream by its contents.
            const auto image = ImageLib::ReadJPEG2000(Put("a.j2k", fixture.file));
            ExpectPixels(image.get(), 17, 9, fixture.expected);
        }
    }
}

TEST_F(ImageFiles, Jpeg2000NeedsTheLibrary) {
    const auto fixture = image_fixtures::MakeJpeg2000(image_fixtures::Jpeg2000Kind::Codestream, 4, 4, false);
    const std::string path = Put("a.j2k", fixture.file);
    // The same file is read without the library and again after reloading it, which shows that the
    // first null came from the library and not from the file.
    ImageLib::FreeJPEG2000Library();
    EXPECT_EQ(ImageLib::ReadJPEG2000(path), nullptr);
    ASSERT_TRUE(ImageLib::LoadJPEG2000Library());
    EXPECT_NE(ImageLib::ReadJPEG2000(path), nullptr);
    // These bytes are the start marker and the size marker of a codestream, followed by a zero
    // length: it looks like JPEG 2000 but has no usable header.
    EXPECT_EQ(ImageLib::ReadJPEG2000(Put("b.j2k", Bytes{0xFF, 0x4F, 0xFF, 0x51, 0, 0})), nullptr);
}

// The colour image of every format with an alpha companion image beside it.
TEST_F(ImageFiles, EveryFormatTakesAlphaFromItsCompanion) {
    const int w = 16, h = 16;
    // The companion is grey, so its red, green and blue are equal and the low byte of an expected
    // pixel can serve as the alpha value.
    auto alphaFixture = image_fixtures::MakePng(image_fixtures::PngKind::Grey8, w, h);
    struct Case {
        const char* ext;
        Bytes file;
        std::vector<std::uint32_t> expected;
        // Just the JPEG needs one. The other formats here are compared exactly.
        int tolerance;
    };
    std::vector<Case> cases;
    {
        auto f = image_fixtures::MakePng(image_fixtures::PngKind::Rgb8, w, h);
        cases.push_back({".png", f.file, f.expected, 0});
    }
    {
        auto f = image_fixtures::MakeJpeg(image_fixtures::JpegKind::Rgb, w, h);
        cases.push_back({".jpg", f.file, f.expected, 3});
    }
    {
        auto o = GifWithPalette(w, h, 16);
        cases.push_back({".gif", image_fixtures::MakeGif(o), image_fixtures::ExpectedGif(o), 0});
    }
    {
        auto p = image_fixtures::PatternArgb(w, h, false);
        cases.push_back({".tga", image_fixtures::MakeTga(w, h, p), p, 0});
    }
    {
        auto f = image_fixtures::MakeJpeg2000(image_fixtures::Jpeg2000Kind::Codestream, w, h, false);
        cases.push_back({".j2k", f.file, f.expected, 0});
    }
    {
        auto f = image_fixtures::MakeJpeg2000(image_fixtures::Jpeg2000Kind::Jp2, w, h, false);
        cases.push_back({".jp2", f.file, f.expected, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Clears the previous format's files. The name is looked up without extension, so a
        // leftover rock.jpg would be found before a later rock.gif or similar and the wrong reader
        // would be tested.
        fs::remove_all(mDir / "img");
        Put(std::string("img/rock") + c.ext, c.file);
        Put("img/_rock.png", alphaFixture.file);
        std::vector<std::uint32_t> expected = c.expected;
        // Keeps the colour's lower 24 bits and takes alpha from the companion: 0xFF102030 with
        // grey 0xFF404040 becomes 0x40102030.
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = (expected[i] & 0xFFFFFFu) | ((alphaFixture.expected[i] & 0xFF) << 24);
        // Named without extension, both the colour image and its companion are searched in
        // every format.
        ExpectPixels(ImageLib::GetImage(Path("img/rock"), true).get(), w, h, expected, c.tolerance);
    }
}

TEST_F(ImageFiles, GetImageChoosesTheReaderByExtension) {
    // The three images are 3, 8 and 5 pixels wide, so the width alone tells which file was read.
    const auto png = image_fixtures::MakePng(image_fixtures::PngKind::Rgb8, 3, 2);
    const auto jpg = image_fixtures::MakeJpeg(image_fixtures::JpegKind::Grey, 8, 8);
    auto gifOptions = GifWithPalette(5, 5, 4);
    Put("sprites/Hero.png", png.file); // only the lower-case name exists below
    fs::rename(mDir / "sprites/Hero.png", mDir / "sprites/hero.png");
    // The canonical lower-case extension is put on the base.
    auto image = ImageLib::GetImage(Path("sprites/hero.PNG"), false);
    ExpectPixels(image.get(), 3, 2, png.expected);
    // No extension: the JPEG comes before the PNG.
    Put("sprites/hero.jpg", jpg.file);
    image = ImageLib::GetImage(Path("sprites/hero"), false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 8);
    // An unknown extension reads nothing, even when another format exists.
    EXPECT_EQ(ImageLib::GetImage(Path("sprites/hero.bmp"), false), nullptr);
    // Only a GIF.
    Put("other/hero.gif", image_fixtures::MakeGif(gifOptions));
    image = ImageLib::GetImage(Path("other/hero"), false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 5);
    // A dot before the last separator is no extension.
    Put("folder.v2/hero.png", png.file);
    // Were the dot in "folder.v2" taken for the start of an extension, the name would count as an
    // unknown format and give null.
    image = ImageLib::GetImage(Path("folder.v2/hero"), false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    // Backslashes in the base become slashes.
    image = ImageLib::GetImage(mDir.string() + "\\folder.v2\\\\hero.png", false);
    ASSERT_NE(image, nullptr);
    // With companions enabled, null means that neither a colour image nor an alpha image was
    // found.
    EXPECT_EQ(ImageLib::GetImage(Path("nothing/here"), true), nullptr);
}

TEST_F(ImageFiles, AlphaCompanionRules) {
    const auto colour = image_fixtures::MakePng(image_fixtures::PngKind::Rgb8, 4, 4);
    const auto alpha = image_fixtures::MakePng(image_fixtures::PngKind::Grey8, 4, 4);
    // One pixel wider than the colour image, which is enough to make it unusable as a companion.
    const auto otherSize = image_fixtures::MakePng(image_fixtures::PngKind::Grey8, 5, 4);
    // Without extension and without img/_rock.*, the companion is img/rock_.*.
    Put("img/rock.png", colour.file);
    Put("img/rock_.png", alpha.file);
    auto image = ImageLib::GetImage(Path("img/rock"), true);
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image->GetBits()[i] >> 24, alpha.expected[i] & 0xFF);
    // A companion of another size leaves the colour image as read.
    Put("b/rock.png", colour.file);
    Put("b/_rock.png", otherSize.file);
    // The whole pixel is compared, so the alpha read from the colour file must be untouched too,
    // not just partly overwritten.
    ExpectPixels(ImageLib::GetImage(Path("b/rock.png"), true).get(), 4, 4, colour.expected);
    // A companion without colour image gives the alpha colour with the companion's blue as alpha.
    Put("c/_ghost.png", alpha.file);
    // The alpha colour is global, so it is set just for this one read and put back before the
    // first assertion that could leave the test. A companion pixel with blue 0x40 becomes
    // 0x40123456.
    ImageLib::SetAlphaColor(0x123456);
    image = ImageLib::GetImage(Path("c/ghost.png"), true);
    ImageLib::SetAlphaColor(0xFFFFFF);
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image->GetBits()[i], ((alpha.expected[i] & 0xFF) << 24) | 0x123456u);
    EXPECT_EQ(ImageLib::GetAlphaColor(), 0xFFFFFFu);
}

// PNG is lossless and stores alpha, so its round trip must be exact. JPEG does neither and is
// checked with a flat colour and a small tolerance.
TEST_F(ImageFiles, WritersRoundTrip) {
    ImageLib::Image image(7, 5);
    const auto pattern = image_fixtures::PatternArgb(7, 5, true);
    std::copy(pattern.begin(), pattern.end(), image.mBits.begin());
    ASSERT_TRUE(ImageLib::WritePNGImage(Path("out.png"), image));
    ExpectPixels(ImageLib::ReadPNG(Path("out.png")).get(), 7, 5, pattern);

    // Flat colour survives quality 80 within a step; alpha is dropped.
    ImageLib::Image flat(16, 16);
    // Alpha 0x40 goes in and 0xFF is expected back, because an image read from a JPEG is opaque.
    std::fill(flat.mBits.begin(), flat.mBits.end(), 0x40336699u);
    ASSERT_TRUE(ImageLib::WriteJPEGImage(Path("out.jpg"), flat));
    ExpectPixels(ImageLib::ReadJPEG(Path("out.jpg")).get(), 16, 16,
                 std::vector<std::uint32_t>(256, 0xFF336699u), 2);

    // The writers do not create directories: a path that cannot be opened gives false.
    EXPECT_FALSE(ImageLib::WritePNGImage(Path("no/such/dir/out.png"), image));
    EXPECT_FALSE(ImageLib::WriteJPEGImage(Path("no/such/dir/out.jpg"), image));
}

TEST_F(ImageFiles, BrokenFilesGiveNull) {
    const auto png = image_fixtures::MakePng(image_fixtures::PngKind::Rgba8, 8, 8).file;
    const auto jpg = image_fixtures::MakeJpeg(image_fixtures::JpegKind::Rgb, 64, 64).file;
    // A PNG cut in half gives null, whereas GIF and TGA keep the part that was read. Callers
    // cannot count on a partial PNG.
    EXPECT_EQ(
        ImageLib::ReadPNG(Put("t.png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)))),
        nullptr);
    // Each reader judges the bytes, not the name: JPEG data called .png and PNG data called .jpg
    // are both rejected, as is an empty file.
    EXPECT_EQ(ImageLib::ReadPNG(Put("j.png", jpg)), nullptr);
    EXPECT_EQ(ImageLib::ReadJPEG(Put("p.jpg", png)), nullptr);
    EXPECT_EQ(ImageLib::ReadJPEG(Put("e.jpg", Bytes{})), nullptr);
    // A JPEG cut short still decodes: the missing end reads as a fake end marker.
    const auto cut = ImageLib::ReadJPEG(Put("c.jpg", Bytes(jpg.begin(), jpg.end() - 40)));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetWidth(), 64);
}

} // namespace

namespace {

// Rows of the game log that name `path`.
std::vector<std::string> LogRowsNaming(const std::string& path) {
    // Reads the log afresh on each call, so rows written since the last call are included.
    std::istringstream in(test_support::GameLogText());
    std::string line;
    std::vector<std::string> rows;
    // Needs both the ImageLib cell and the path in quotes. The quotes keep a path from matching a
    // longer one that contains it.
    while (std::getline(in, line))
        if (line.find("<td>ImageLib</td>") != std::string::npos &&
            line.find("\"" + path + "\"") != std::string::npos)
            rows.push_back(line);
    return rows;
}

// Every malformed sample is rejected or kept as far as it decoded; none crashes or reads out
// of bounds (the sanitizers watch). Each writes exactly one log row saying what was wrong, and
// nothing reaches standard error (libpng's and libjpeg's messages go into that row).
TEST(MalformedImages, ReplayGivesTheDocumentedResultAndOneLogRow) {
    // This test does not use the ImageFiles fixture, so it has to load the library itself. Without
    // it the JPEG 2000 sample would fail for the wrong reason.
    ASSERT_TRUE(ImageLib::LoadJPEG2000Library());
    const struct {
        const char* file;
        bool image;      // an image comes back (decoded as far as the data went)
        const char* log; // part of the file's one log row
    } cases[] = {
        {"gif_no_colour_table.gif", false, "no colour table"},
        {"gif_code_size_12.gif", false, "code size is above 11"},
        {"gif_index_beyond_table.gif", true, "beyond the colour table"},
        {"gif_truncated.gif", true, "stops before the last pixel"},
        {"gif_no_image_data.gif", false, "no pixel data"},
        {"tga_truncated.tga", true, "pixel data is truncated"},
        {"tga_huge.tga", false, "too large"},
        {"tga_rle.tga", false, "image type 10"},
        {"png_truncated.png", false, "PNG rejected: "},
        {"png_corrupt.png", false, "PNG rejected: IDAT"},
        {"jpeg_truncated.jpg", false, "JPEG rejected: "},
        {"jpeg_12bit.jpg", false, "precision 12"},
        {"j2k_truncated.j2k", false, "JPEG 2000"},
    };
    const fs::path dir = fs::path(TEST_DATA_DIR) / "malformed" / "images";
    std::size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) ++seen;
    }
    // Catches a sample added to the directory without an entry in the table. It does not stop the
    // test, so the listed samples are still checked.
    EXPECT_EQ(seen, std::size(cases)) << "every malformed sample has an expected result here";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        // Capturing has to start before the read and is ended by the call that fetches the text,
        // so each sample is checked separately for stray output.
        testing::internal::CaptureStderr();
        // Companions are off, so no second file is searched for and the log rows concern this
        // sample alone.
        const auto image = ImageLib::GetImage(path, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(image != nullptr, c.image);
        const std::vector<std::string> rows = LogRowsNaming(path);
        // Has to be an assertion because the next line reads the first row. More than one row is a
        // failure as well, since a problem must be reported once.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NE(rows[0].find(c.log), std::string::npos) << rows[0];
    }
}

} // namespace
