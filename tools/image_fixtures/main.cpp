// Writes the seed corpora of the image fuzz harnesses and the malformed image samples.
//   image_fixtures <out>
// makes <out>/image_png, image_jpeg, image_gif, image_tga, image_jpeg2000 (copied to
// fuzz/<name>/corpus) and <out>/malformed (copied to tests/data/malformed/images).
#include "tools/image_fixtures/fixture_encoders.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace image_fixtures;

// A failed write is reported here and returned as false, while create_directories, called without
// an error code, throws when the folder cannot be made.
bool Put(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    if (WriteFile((dir / name).string(), bytes)) return true;
    std::fprintf(stderr, "cannot write %s\n", (dir / name).string().c_str());
    return false;
}

// Builds the options of a test picture whose content follows from its size alone. Palette entry 3
// is 0x030609, and pixel 10 with 4 colours gets (10 / 3 + 10 % 7) % 4 = 6 % 4 = 2. The last modulo
// keeps the indices inside the palette, so a caller that wants a bad index has to put it in
// afterwards.
GifOptions Gif(int width, int height, int colours) {
    GifOptions o;
    o.width = width;
    o.height = height;
    for (int i = 0; i < colours; ++i)
        o.palette.push_back(static_cast<std::uint32_t>(i * 0x010203));
    for (int i = 0; i < width * height; ++i)
        o.indices.push_back(static_cast<std::uint8_t>((i / 3 + i % 7) % colours));
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    // &= on a bool evaluates its right side even when ok is already false, so one failed write
    // does not stop the later files from being written.
    bool ok = true;

    const fs::path png = out / "image_png";
    // 9 × 7 is no multiple of 8 either way, which leaves partial blocks for the Adam7 passes. A
    // 4-bit row of 9 pixels takes 36 bits and so ends in the middle of a byte.
    ok &= Put(png, "rgba8.png", MakePng(PngKind::Rgba8, 9, 7).file);
    ok &= Put(png, "palette_trns.png", MakePng(PngKind::PaletteTrns, 9, 7).file);
    ok &= Put(png, "grey4.png", MakePng(PngKind::Grey4, 9, 7).file);
    ok &= Put(png, "grey_alpha8.png", MakePng(PngKind::GreyAlpha8, 9, 7).file);
    ok &= Put(png, "rgba16.png", MakePng(PngKind::Rgba16, 9, 7).file);
    ok &= Put(png, "rgba8_adam7.png", MakePng(PngKind::Rgba8Adam7, 9, 7).file);
    ok &= Put(png, "palette2_adam7.png", MakePng(PngKind::Palette2Adam7, 9, 7).file);

    const fs::path jpeg = out / "image_jpeg";
    ok &= Put(jpeg, "grey.jpg", MakeJpeg(JpegKind::Grey, 16, 8).file);
    ok &= Put(jpeg, "rgb.jpg", MakeJpeg(JpegKind::Rgb, 16, 16).file);
    ok &= Put(jpeg, "cmyk.jpg", MakeJpeg(JpegKind::CmykAdobe, 16, 8).file);

    const fs::path gif = out / "image_gif";
    GifOptions g87 = Gif(8, 6, 4);
    g87.gif89 = false;
    ok &= Put(gif, "87a.gif", MakeGif(g87));
    GifOptions gTrans = Gif(8, 8, 8);
    gTrans.transparentIndex = 5;
    gTrans.commentAndApplication = true;
    ok &= Put(gif, "89a_transparent.gif", MakeGif(gTrans));
    GifOptions gInter = Gif(5, 11, 16);
    gInter.interlaced = true;
    gInter.localTable = true;
    ok &= Put(gif, "interlaced_local.gif", MakeGif(gInter));
    // 5400 pixels are enough for the index pattern to run through all 256 palette entries.
    ok &= Put(gif, "full_table.gif", MakeGif(Gif(90, 60, 256)));

    const fs::path tga = out / "image_tga";
    ok &= Put(tga, "rgba.tga", MakeTga(6, 4, PatternArgb(6, 4, true)));

    const fs::path j2k = out / "image_jpeg2000";
    ok &= Put(j2k, "rgb.j2k", MakeJpeg2000(Jpeg2000Kind::Codestream, 8, 8, false).file);
    ok &= Put(j2k, "rgba.jp2", MakeJpeg2000(Jpeg2000Kind::Jp2, 8, 8, true).file);

    // Files the readers must reject cleanly or keep as far as they decoded.
    const fs::path bad = out / "malformed";
    GifOptions noTable = Gif(4, 4, 4);
    noTable.noTable = true;
    ok &= Put(bad, "gif_no_colour_table.gif", MakeGif(noTable));
    GifOptions bigCode = Gif(4, 4, 4);
    bigCode.rawMinCodeSize = 12;
    ok &= Put(bad, "gif_code_size_12.gif", MakeGif(bigCode));
    GifOptions beyond = Gif(8, 8, 4);
    // The 64 indices cycle through 0 to 7 while the palette holds 4 colours, so half the pixels
    // name a colour that is not there.
    for (std::size_t i = 0; i < beyond.indices.size(); ++i)
        beyond.indices[i] = static_cast<std::uint8_t>(i % 8);
    // Three bits are needed to write the indices 4 to 7; the four-colour palette alone would need
    // two.
    beyond.minCodeSize = 3;
    ok &= Put(bad, "gif_index_beyond_table.gif", MakeGif(beyond));
    GifOptions cut = Gif(32, 32, 4);
    // The inner MakeGif runs while truncateTo is still unset, so it gives the full size; the call
    // below then encodes again and cuts at half of that.
    cut.truncateTo = MakeGif(cut).size() / 2;
    ok &= Put(bad, "gif_truncated.gif", MakeGif(cut));
    Bytes tgaCut = MakeTga(8, 8, PatternArgb(8, 8, true));
    // 18 header bytes and 50 of the 256 pixel bytes: 12 whole pixels and half of the thirteenth.
    tgaCut.resize(18 + 50);
    ok &= Put(bad, "tga_truncated.tga", tgaCut);
    Bytes tgaHuge = MakeTga(1, 1, {0xFF000000u});
    // Bytes 12 to 15 of a TGA header are the width and height, low byte first, so the file claims
    // 65535 × 65535 pixels but carries one.
    tgaHuge[12] = tgaHuge[13] = tgaHuge[14] = tgaHuge[15] = 0xFF;
    ok &= Put(bad, "tga_huge.tga", tgaHuge);
    Bytes pngCut = MakePng(PngKind::Rgba8Adam7, 16, 16).file;
    // The cut goes by file size and not by chunk or row, so the start of the file stays intact.
    pngCut.resize(pngCut.size() / 2);
    ok &= Put(bad, "png_truncated.png", pngCut);
    Bytes jpegCut = MakeJpeg(JpegKind::Rgb, 32, 32).file;
    jpegCut.resize(jpegCut.size() / 3);
    ok &= Put(bad, "jpeg_truncated.jpg", jpegCut);
    Bytes j2kCut = MakeJpeg2000(Jpeg2000Kind::Codestream, 16, 16, false).file;
    j2kCut.resize(j2kCut.size() / 2);
    ok &= Put(bad, "j2k_truncated.j2k", j2kCut);
    // Run-length encoded (image type 10) with the 32-bit top-left layout: not decoded, so
    // rejected rather than read as raw pixels.
    Bytes tgaRle = MakeTga(75, 70, {});
    // MakeTga is called without pixels just for its header; the size stays in it, and what follows
    // the 18 bytes is replaced by the packets below.
    tgaRle.resize(18);
    tgaRle[2] = 10;
    // 75 × 70 is 5250 pixels, exactly 525 packets of ten. A row is no multiple of ten, so packets
    // cross row ends: the eighth covers pixels 70 to 79, and the first row ends at 74.
    for (int run = 0; run < 75 * 70 / 10; ++run) {
        tgaRle.push_back(0x80 | 9); // ten copies of the next pixel
        // From run 85 on the product needs more than 24 bits, but the alpha byte is already 0xFF,
        // so the OR leaves the pixel opaque.
        const std::uint32_t argb = 0xFF000000u | static_cast<std::uint32_t>(run * 0x030507);
        // Low byte first, which gives the blue, green, red, alpha order of TGA.
        for (int b = 0; b < 4; ++b)
            tgaRle.push_back(static_cast<std::uint8_t>(argb >> (8 * b)));
    }
    ok &= Put(bad, "tga_rle.tga", tgaRle);
    // 29 bytes claiming 16384 × 2048 pixels, with a colour table but no image data at all.
    const Bytes gifEmpty = {'G', 'I',  'F',  '8',  '9', 'a', 0x00, 0x40, 0x00, 0x08, 0x80, 0,    0,    0, 0,
                            0,   0xFF, 0xFF, 0xFF, ',', 0,   0,    0,    0,    0x00, 0x40, 0x00, 0x08, 0};
    // The bytes end with the flags of the image descriptor, just where the LZW minimum code size
    // would follow.
    ok &= Put(bad, "gif_no_image_data.gif", gifEmpty);
    // A 12-bit JPEG: the frame header's sample precision says 12.
    Bytes jpeg12 = MakeJpeg(JpegKind::Rgb, 16, 16).file;
    for (std::size_t i = 0; i + 4 < jpeg12.size(); ++i) {
        // FF C0 starts a baseline frame header. Two length bytes follow the marker, so the
        // precision is at i + 4, which the loop bound keeps inside the file.
        if (jpeg12[i] == 0xFF && jpeg12[i + 1] == 0xC0) {
            jpeg12[i + 4] = 12;
            break;
        }
    }
    ok &= Put(bad, "jpeg_12bit.jpg", jpeg12);
    // A PNG whose image data was damaged after its checksum was written.
    Bytes pngCorrupt = MakePng(PngKind::Rgba8, 9, 7).file;
    // Starts behind the 8-byte PNG signature.
    for (std::size_t i = 8; i + 8 < pngCorrupt.size(); ++i) {
        if (pngCorrupt[i] == 'I' && pngCorrupt[i + 1] == 'D' && pngCorrupt[i + 2] == 'A' &&
            pngCorrupt[i + 3] == 'T') {
            // i + 4 and i + 5 are the two zlib header bytes, so this damages the first byte of the
            // compressed stream itself and leaves the zlib header readable. The chunk's CRC no
            // longer matches either.
            pngCorrupt[i + 6] ^= 0x55;
            break;
        }
    }
    ok &= Put(bad, "png_corrupt.png", pngCorrupt);
    return ok ? 0 : 1;
}
