#pragma once

// Encoders for the image fixtures of the tests and the seed corpora of the fuzz harnesses.
// Everything here is made from pixel patterns in code; no picture comes from elsewhere.
// PNG, JPEG and JPEG 2000 go through their libraries' encoders; GIF and TGA are written
// byte by byte, with switches that make the malformed variants the readers must reject.

#include <cstdint>
#include <string>
#include <vector>

namespace image_fixtures {

using Bytes = std::vector<std::uint8_t>;

// A deterministic pattern of w × h ARGB pixels: colour gradients with an alpha ramp.
std::vector<std::uint32_t> PatternArgb(int width, int height, bool withAlpha);

enum class PngKind {
    Rgba8,         // 8-bit RGBA
    Rgb8,          // 8-bit RGB, no alpha
    PaletteTrns,   // 8-bit palette with a transparency chunk
    Grey8,         // 8-bit grey
    Grey4,         // 4-bit grey
    GreyAlpha8,    // 8-bit grey with alpha
    Rgba16,        // 16-bit RGBA
    Rgba8Adam7,    // 8-bit RGBA, interlaced
    Palette2Adam7, // 2-bit palette, interlaced, with tRNS
};

// The image as the PNG stores it, and the ARGB the reader must give back.
struct Fixture {
    Bytes file;
    std::vector<std::uint32_t> expected;
    int width = 0;
    int height = 0;
};

Fixture MakePng(PngKind kind, int width, int height);

enum class JpegKind { Grey, Rgb, CmykAdobe };
// Flat colour blocks of 8 × 8 pixels, so the expected colours survive compression within a
// step or two.
Fixture MakeJpeg(JpegKind kind, int width, int height);

struct GifOptions {
    bool gif89 = true;
    int width = 8;
    int height = 8;
    std::vector<std::uint32_t> palette; // RGB entries; size rounded up to a power of two
    bool localTable = false;            // table after the image descriptor instead of the screen
    bool noTable = false;               // neither table (malformed)
    int transparentIndex = -1;          // graphic control extension when >= 0
    bool interlaced = false;
    std::vector<std::uint8_t> indices;  // width × height, row order
    int minCodeSize = 0;                // 0: from the palette size
    int rawMinCodeSize = -1;            // written as is, with no data (malformed)
    bool commentAndApplication = false; // a comment and a NETSCAPE2.0 block before the image
    std::size_t truncateTo = 0;         // cut the file to this many bytes when not 0
};
Bytes MakeGif(const GifOptions& options);
// The ARGB the reader gives for those options (before any truncation).
std::vector<std::uint32_t> ExpectedGif(const GifOptions& options);

// 32-bit top-left TGA; depth and descriptor can be changed to make rejected variants.
Bytes MakeTga(int width, int height, const std::vector<std::uint32_t>& argb, int depth = 32,
              int descriptor = 0x28);

enum class Jpeg2000Kind { Codestream, Jp2 };
// Lossless RGB (or RGBA when withAlpha) via OpenJPEG.
Fixture MakeJpeg2000(Jpeg2000Kind kind, int width, int height, bool withAlpha);

bool WriteFile(const std::string& path, const Bytes& bytes);

} // namespace image_fixtures
