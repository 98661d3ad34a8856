/*
 * Builds small PNG, JPEG, GIF, TGA and JPEG 2000 files in memory from computed pixels. The PNG,
 * JPEG and JPEG 2000 makers return the file together with the ARGB pixels to compare a decoder
 * against, worked out from the source pixels and not by decoding the result. For GIF, MakeGif
 * writes the file and ExpectedGif derives the pixels from the same options, so a change to one
 * usually needs a matching change in the other. The helpers in the unnamed namespace collect the
 * output of libpng and OpenJPEG in a byte vector and do the bit packing and LZW coding. Nothing is
 * shared between calls, and WriteFile is the only function that touches the disk.
 */
#include "tools/image_fixtures/fixture_encoders.h"

#include <cstdio>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

namespace image_fixtures {

namespace {

// Pixels are 32-bit values with alpha in the top byte, then red, green and blue. These four
// accessors rely on the cast to drop the bits above the wanted byte.
std::uint8_t A(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 24);
}
std::uint8_t R(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 16);
}
std::uint8_t G(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 8);
}
std::uint8_t B(std::uint32_t p) {
    return static_cast<std::uint8_t>(p);
}
// The arguments are not masked: red, green or blue above 255 would spill into the channel above,
// while extra bits of alpha are shifted out of the word.
std::uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// ---------------------------------------------------------------- PNG

void PngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the vector that EncodePng registers with png_set_write_fn.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although there is nothing to flush: given a null flush function, libpng falls back
// to its own, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// What EncodePng needs besides the size. The rows must match bitDepth and colorType and there must
// be one for each line of the image, since libpng reads them through bare pointers. An empty
// palette or trns leaves that chunk out.
struct PngSpec {
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    std::vector<std::vector<png_byte>> rows; // packed as the PNG stores them
};

Bytes EncodePng(int width, int height, PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must be set up before the calls that can
    // fail. The structures are freed first, then the error goes on as an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), spec.bitDepth,
                 spec.colorType, spec.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    // With a palette image the alpha values are matched to palette entries by position, so the
    // last argument, a single transparent colour, stays null.
    if (!spec.trns.empty())
        png_set_tRNS(png, info, spec.trns.data(), static_cast<int>(spec.trns.size()), nullptr);
    // libpng keeps these pointers and does not copy the pixels here, so both this vector and
    // spec.rows must stay unchanged until png_write_png returns.
    std::vector<png_bytep> pointers;
    for (auto& row : spec.rows)
        pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    // The identity transform writes the rows as they are, which is why they must already be
    // packed. For Adam7 the rows are still given whole and in normal order; libpng splits them
    // into passes.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Packs sub-byte samples most significant first, as PNG rows store them.
std::vector<png_byte> PackRow(const std::vector<int>& samples, int bitDepth) {
    // Rounds up to whole bytes and starts from zero, so unused bits at the end of the row are
    // zero. Five 2-bit samples take (10 + 7) / 8 = 2 bytes.
    std::vector<png_byte> row((samples.size() * static_cast<std::size_t>(bitDepth) + 7) / 8, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t bit = i * static_cast<std::size_t>(bitDepth);
        // Samples must fit in bitDepth, as higher bits would run into their neighbour. At depth 2
        // the samples 1, 2, 3 are shifted by 6, 4 and 2 and give 0x40 | 0x20 | 0x0C = 0x6C. At
        // depth 8 the shift is 0 and each sample fills one byte.
        row[bit / 8] |= static_cast<png_byte>(samples[i] << (8 - bitDepth - static_cast<int>(bit % 8)));
    }
    return row;
}

// ---------------------------------------------------------------- GIF

class BitWriter {
public:
    // Packs codes least significant bit first, as GIF wants them. Fewer than 8 bits remain between
    // calls, so a 12-bit code needs at most 19 of the 32 bits in mBits. The code must fit in width
    // because it is not masked. Putting 4, 1 and 5 at width 3 gives 4 + 8 + 320 = 0x14C: byte 0x4C
    // goes out and one bit stays for Finish.
    void Put(int code, int width) {
        mBits |= static_cast<std::uint32_t>(code) << mCount;
        mCount += width;
        while (mCount >= 8) {
            mBytes.push_back(static_cast<std::uint8_t>(mBits));
            mBits >>= 8;
            mCount -= 8;
        }
    }
    // Writes the leftover bits as a last byte padded with zeros, then moves the bytes out, so it
    // must be the last call on a writer.
    Bytes Finish() {
        if (mCount > 0) mBytes.push_back(static_cast<std::uint8_t>(mBits));
        return std::move(mBytes);
    }

private:
    Bytes mBytes;
    std::uint32_t mBits = 0;
    int mCount = 0;
};

// A plain LZW encoder: the code width grows once the next free code passes the current
// width, and the table is cleared before it would need entry 4095.
Bytes LzwEncode(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    // Codes below clear stand for single indices, so each index must be less than clear. With
    // minCodeSize 2, clear is 4, end is 5, new strings are numbered from 6, and codes start 3 bits
    // wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int next = clear + 2;
    int width = minCodeSize + 1;
    // Maps a known string's code plus one more index to the code of the longer string, so strings
    // are never stored in full.
    std::map<std::pair<int, int>, int> table;
    BitWriter out;
    out.Put(clear, width);
    if (indices.empty()) {
        out.Put(end, width);
        return out.Finish();
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        auto it = table.find({prefix, k});
        if (it != table.end()) {
            // The longer string is known too, so keep extending it and write nothing yet.
            prefix = it->second;
            continue;
        }
        out.Put(prefix, width);
        if (next < 4095) {
            table[{prefix, k}] = next++;
            // The decoder adds each entry one code later than this loop, so the width grows only
            // once next has passed the power of two. At width 3, handing out code 7 makes next 8
            // and the width stays; handing out code 8 makes it 9 and the next code takes 4 bits.
            if (next > (1 << width) && width < 12) ++width;
        } else {
            // The clear code still goes out at the old width; only afterwards do both sides
            // restart with the short one. The string just found is not stored, and k begins the
            // next string as usual.
            out.Put(clear, width);
            table.clear();
            next = clear + 2;
            width = minCodeSize + 1;
        }
        prefix = k;
    }
    // The loop writes a string only when the next index breaks it, so the last string is still
    // pending here.
    out.Put(prefix, width);
    // The decoder adds one more entry for the last code before it reads the end code.
    if (next < 4095 && next + 1 > (1 << width) && width < 12) ++width;
    out.Put(end, width);
    return out.Finish();
}

void PutLE16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Returns the smallest number of bits, at least 1, whose table holds that many entries: 2 gives 1,
// 5 gives 3 and 16 gives 4. GIF tables can only have power-of-two sizes.
int TableBits(std::size_t entries) {
    int bits = 1;
    while ((std::size_t{1} << bits) < entries)
        ++bits;
    return bits;
}

// Pads the table with black up to 2^bits entries, because a reader takes the table's length from
// the bits in the header. ExpectedGif counts on that black for indices past the palette.
void PutTable(Bytes& b, const std::vector<std::uint32_t>& palette, int bits) {
    for (int i = 0; i < (1 << bits); ++i) {
        const std::uint32_t c =
            i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : 0;
        b.push_back(R(c));
        b.push_back(G(c));
        b.push_back(B(c));
    }
}

// ---------------------------------------------------------------- JPEG 2000

struct VectorStream {
    // Borrowed, not owned: the vector must outlive the OpenJPEG stream that uses it.
    Bytes* out;
    std::size_t position = 0;
};

// Writes at the current position and grows the vector only when needed, so bytes written earlier
// can be replaced after a seek back. With 100 bytes stored, 8 bytes at position 40 replace 40 to
// 47 and the size stays 100.
OPJ_SIZE_T J2kWrite(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* s = static_cast<VectorStream*>(user);
    if (s->out->size() < s->position + count) s->out->resize(s->position + count);
    std::memcpy(s->out->data() + s->position, buffer, count);
    s->position += count;
    return count;
}

// Moves relative to the current position, in signed arithmetic as count may be negative. Moving
// past the end fills the gap with zeros; moving back does not shorten the data.
OPJ_OFF_T J2kSkip(OPJ_OFF_T count, void* user) {
    auto* s = static_cast<VectorStream*>(user);
    s->position = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->position) + count);
    if (s->out->size() < s->position) s->out->resize(s->position);
    return count;
}

OPJ_BOOL J2kSeek(OPJ_OFF_T offset, void* user) {
    auto* s = static_cast<VectorStream*>(user);
    // Absolute offset. The JP2 writer goes back this way to fill in a box length once the
    // codestream is complete, so the data behind the new position must be kept.
    s->position = static_cast<std::size_t>(offset);
    if (s->out->size() < s->position) s->out->resize(s->position);
    return OPJ_TRUE;
}

} // namespace

std::vector<std::uint32_t> PatternArgb(int width, int height, bool withAlpha) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The ramp reaches 0 and 255 at the two edges: at width 8, x = 3 gives 765 / 7 = 109
            // and x = 7 gives 255. std::max avoids a division by zero for a single column or row.
            const unsigned r = static_cast<unsigned>(x * 255 / std::max(1, width - 1));
            const unsigned g = static_cast<unsigned>(y * 255 / std::max(1, height - 1));
            // Wraps instead of clamping, so neighbouring pixels differ sharply: x = 3, y = 2 gives
            // 293, which is kept as 37.
            const unsigned b = static_cast<unsigned>((x * 37 + y * 91) & 0xFF);
            const unsigned a =
                withAlpha ? static_cast<unsigned>((x + y * width) * 255 / std::max(1, width * height - 1))
                          : 255u;
            p[static_cast<std::size_t>(y) * width + x] = Argb(a, r, g, b);
        }
    }
    return p;
}

// Fills one PngSpec per kind and notes in the same loop what each pixel should decode to, so
// stored and expected values come from the same numbers. Pixels that lose precision or alpha in
// the chosen format are expected in their reduced form.
Fixture MakePng(PngKind kind, int width, int height) {
    Fixture f;
    f.width = width;
    f.height = height;
    PngSpec spec;
    const std::vector<std::uint32_t> pattern = PatternArgb(width, height, true);
    auto at = [&](int x, int y) { return pattern[static_cast<std::size_t>(y) * width + x]; };
    f.expected.resize(pattern.size());
    auto expect = [&](int x, int y, std::uint32_t v) {
        f.expected[static_cast<std::size_t>(y) * width + x] = v;
    };

    switch (kind) {
    case PngKind::Rgba8:
    case PngKind::Rgba8Adam7:
    case PngKind::Rgb8:
    case PngKind::Rgba16: {
        const bool alpha = kind != PngKind::Rgb8;
        const bool wide = kind == PngKind::Rgba16;
        spec.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        spec.bitDepth = wide ? 16 : 8;
        if (kind == PngKind::Rgba8Adam7) spec.interlace = PNG_INTERLACE_ADAM7;
        for (int y = 0; y < height; ++y) {
            std::vector<png_byte> row;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = at(x, y);
                std::vector<std::uint8_t> channels = {R(p), G(p), B(p)};
                if (alpha) channels.push_back(A(p));
                for (std::uint8_t c : channels) {
                    if (wide) {
                        // v × 257 scales back to v exactly; the low byte differs from the high
                        // one, so a reader that keeps 16 bits per channel shows.
                        const unsigned v = c * 257u;
                        row.push_back(static_cast<png_byte>(v >> 8));
                        row.push_back(static_cast<png_byte>(v));
                    } else {
                        row.push_back(c);
                    }
                }
                // Without an alpha channel the pattern's alpha is lost, so the pixel is expected
                // to be opaque.
                expect(x, y, alpha ? p : (p | 0xFF000000u));
            }
            spec.rows.push_back(std::move(row));
        }
        break;
    }
    case PngKind::PaletteTrns:
    case PngKind::Palette2Adam7: {
        const bool small = kind == PngKind::Palette2Adam7;
        const int entries = small ? 4 : 16;
        spec.colorType = PNG_COLOR_TYPE_PALETTE;
        spec.bitDepth = small ? 2 : 8;
        if (small) spec.interlace = PNG_INTERLACE_ADAM7;
        std::vector<std::uint32_t> argb;
        for (int i = 0; i < entries; ++i) {
            const unsigned r = static_cast<unsigned>(i * 255 / (entries - 1));
            const unsigned g = static_cast<unsigned>(255 - i * 13);
            const unsigned b = static_cast<unsigned>((i * 71) & 0xFF);
            spec.palette.push_back(
                png_color{static_cast<png_byte>(r), static_cast<png_byte>(g), static_cast<png_byte>(b)});
            // tRNS covers the first entries only; the rest stay opaque.
            unsigned a = 255;
            // The alpha ramp wraps past 255: in the 16-entry palette, entry 7 gives 280. The byte
            // cast here and the shift in Argb both keep 24, so file and expected pixels agree.
            if (i < entries / 2) {
                a = static_cast<unsigned>(i * 40);
                spec.trns.push_back(static_cast<png_byte>(a));
            }
            argb.push_back(Argb(a, r, g, b));
        }
        for (int y = 0; y < height; ++y) {
            std::vector<int> samples;
            for (int x = 0; x < width; ++x) {
                // 3 shares no factor with 4 or 16, so a run of that many pixels along a row uses
                // each palette entry once.
                const int index = (x * 3 + y * 5) % entries;
                samples.push_back(index);
                expect(x, y, argb[static_cast<std::size_t>(index)]);
            }
            spec.rows.push_back(PackRow(samples, spec.bitDepth));
        }
        break;
    }
    case PngKind::Grey8:
    case PngKind::Grey4:
    case PngKind::GreyAlpha8: {
        const bool four = kind == PngKind::Grey4;
        const bool alpha = kind == PngKind::GreyAlpha8;
        spec.colorType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
        spec.bitDepth = four ? 4 : 8;
        for (int y = 0; y < height; ++y) {
            std::vector<int> samples;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = at(x, y);
                // Four bits hold 16 levels, which widen to 8 bits as level × 17. Red 109 becomes
                // level 6, so 6 is stored and 102 expected; level 15 gives 255.
                const unsigned grey = four ? (R(p) >> 4) * 17u : G(p);
                samples.push_back(four ? static_cast<int>(grey / 17) : static_cast<int>(grey));
                // Alpha follows its grey value directly, so such a row has two samples per pixel.
                if (alpha) samples.push_back(A(p));
                expect(x, y, Argb(alpha ? A(p) : 255u, grey, grey, grey));
            }
            spec.rows.push_back(four ? PackRow(samples, 4)
                                     : std::vector<png_byte>(samples.begin(), samples.end()));
        }
        break;
    }
    }
    f.file = EncodePng(width, height, spec);
    return f;
}

Fixture MakeJpeg(JpegKind kind, int width, int height) {
    static const std::uint32_t kBlocks[] = {0x808080, 0xC04020, 0x2060A0, 0xF0F0F0, 0x101010, 0x40C060};
    Fixture f;
    f.width = width;
    f.height = height;
    const int components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Rgb ? 3 : 4;
    // Flat 8 × 8 blocks; chroma is not subsampled (see below), so no colour bleeds across.
    const int block = 8;
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The colour changes along diagonals: x = 17, y = 9 is block 2 + 1 = 3, the light
            // grey. The blocks line up with JPEG's own 8 × 8 transform blocks, so each of those
            // holds a single colour and loses very little.
            const std::uint32_t c = kBlocks[static_cast<std::size_t>((x / block + y / block) % 6)];
            std::uint32_t expected = 0;
            if (kind == JpegKind::Grey) {
                samples.push_back(G(c));
                expected = Argb(255, G(c), G(c), G(c));
            } else if (kind == JpegKind::Rgb) {
                samples.insert(samples.end(), {R(c), G(c), B(c)});
                expected = c | 0xFF000000u;
            } else {
                // Adobe-style inverted inks: the stored value is 255 − ink. K takes the grey
                // part, so stored C, M, Y, K give R = C × K / 255 and so on.
                const unsigned k = std::max({R(c), G(c), B(c)});
                // Scales the colour up so that its largest channel becomes 255. For 0xC04020, k is
                // 192 and the channels are 255, 85 and 42. Black has k = 0 and would divide by
                // zero, hence the special case.
                const auto channel = [k](unsigned v) { return k == 0 ? 0u : v * 255u / k; };
                const unsigned cc = channel(R(c)), mm = channel(G(c)), yy = channel(B(c));
                samples.insert(samples.end(), {static_cast<std::uint8_t>(cc), static_cast<std::uint8_t>(mm),
                                               static_cast<std::uint8_t>(yy), static_cast<std::uint8_t>(k)});
                // Adding 127 rounds to the nearest value instead of down. The example above comes
                // back as 192, 64 and 32, the colour it started from.
                expected = Argb(255, (cc * k + 127) / 255, (mm * k + 127) / 255, (yy * k + 127) / 255);
            }
            f.expected.push_back(expected);
        }
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null makes libjpeg allocate the buffer and enlarge it as needed. It belongs to
    // this function afterwards, and jpeg_destroy_compress does not release it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Picks its defaults from in_color_space, so that must be set first; quality and sampling come
    // after, or they would be overwritten. For CMYK input it also turns on the Adobe marker and
    // stores the four channels unconverted.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    // For colour input the default gives luma twice the chroma resolution in both directions. A
    // factor of 1 puts all components at full size.
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = samples.data() + static_cast<std::size_t>(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The pointer and the size are final only after jpeg_finish_compress, so the copy has to wait
    // until here.
    f.file.assign(buffer, buffer + size);
    std::free(buffer);
    return f;
}

// Writes the blocks in file order: header, global table, optional extensions, image descriptor,
// local table, compressed data, trailer. The options are not checked against each other, so odd
// combinations are written as asked; gif89 changes nothing but the signature.
Bytes MakeGif(const GifOptions& o) {
    // Built from the signature rather than inserted into an empty vector, which GCC 12 at -O2
    // wrongly reports as overflowing.
    const char* signature = o.gif89 ? "GIF89a" : "GIF87a";
    Bytes b(signature, signature + 6);
    const int bits = TableBits(std::max<std::size_t>(o.palette.size(), 2));
    PutLE16(b, o.width);
    PutLE16(b, o.height);
    const bool global = !o.noTable && !o.localTable;
    // The top bit announces a global table and the low three bits hold its size as bits - 1. Five
    // colours need 3 bits, so the byte is 0x80 | 0x70 | 2 = 0xF2 and eight entries follow.
    b.push_back(static_cast<std::uint8_t>((global ? 0x80 : 0) | 0x70 | (bits - 1)));
    b.push_back(0); // background
    b.push_back(0); // aspect
    if (global) PutTable(b, o.palette, bits);
    if (o.commentAndApplication) {
        const char* comment = "made by image_fixtures";
        b.insert(b.end(), {0x21, 0xFE, static_cast<std::uint8_t>(std::strlen(comment))});
        b.insert(b.end(), comment, comment + std::strlen(comment));
        b.push_back(0);
        const char* app = "NETSCAPE2.0";
        b.insert(b.end(), {0x21, 0xFF, 11});
        b.insert(b.end(), app, app + 11);
        // A 3-byte sub-block with id 1 and a loop count of 0, meaning repeat forever, then the
        // terminator.
        b.insert(b.end(), {3, 1, 0, 0, 0});
    }
    if (o.transparentIndex >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 0x01, 0, 0, static_cast<std::uint8_t>(o.transparentIndex), 0});
    b.push_back(',');
    PutLE16(b, 0);
    PutLE16(b, 0);
    PutLE16(b, o.width);
    PutLE16(b, o.height);
    // Bit 0x40 marks interlaced rows. The table flag and size are set only when a local table
    // really follows, so that a reader stays in step with the data.
    b.push_back(static_cast<std::uint8_t>((o.localTable && !o.noTable ? 0x80 | (bits - 1) : 0) |
                                          (o.interlaced ? 0x40 : 0)));
    if (o.localTable && !o.noTable) PutTable(b, o.palette, bits);
    // Writes the given code size with two 0xFF bytes as its data and returns early, so indices,
    // minCodeSize and truncateTo have no effect here.
    if (o.rawMinCodeSize >= 0) {
        b.insert(b.end(), {static_cast<std::uint8_t>(o.rawMinCodeSize), 2, 0xFF, 0xFF, 0, ';'});
        return b;
    }
    // GIF does not allow a code size below 2, even for two colours. A larger explicit size allows
    // indices beyond the colour table, which ExpectedGif turns into transparent pixels.
    const int minCodeSize = o.minCodeSize > 0 ? o.minCodeSize : std::max(2, bits);
    // Interlaced files store rows in pass order.
    std::vector<std::uint8_t> stream;
    std::vector<int> rows;
    if (o.interlaced) {
        // The four passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every
        // 2nd from 1. For height 8 the order is 0, 4, 2, 6, 1, 3, 5, 7.
        for (int pass = 0; pass < 4; ++pass) {
            static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
            for (int y = kStart[pass]; y < o.height; y += kStep[pass])
                rows.push_back(y);
        }
    } else {
        for (int y = 0; y < o.height; ++y)
            rows.push_back(y);
    }
    // Copies whole rows without a bounds check, so indices must hold at least width × height
    // entries.
    for (int y : rows)
        stream.insert(stream.end(), o.indices.begin() + static_cast<long>(y) * o.width,
                      o.indices.begin() + static_cast<long>(y + 1) * o.width);
    const Bytes data = LzwEncode(stream, minCodeSize);
    b.push_back(static_cast<std::uint8_t>(minCodeSize));
    // Sub-blocks carry at most 255 bytes behind a length byte: 600 bytes become 255, 255 and 90. A
    // length of 0 then ends the data.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    b.push_back(0);
    b.push_back(';');
    // A limit at or beyond the real size leaves the file whole.
    if (o.truncateTo != 0 && o.truncateTo < b.size()) b.resize(o.truncateTo);
    return b;
}

std::vector<std::uint32_t> ExpectedGif(const GifOptions& o) {
    const int bits = TableBits(std::max<std::size_t>(o.palette.size(), 2));
    std::vector<std::uint32_t> out;
    for (std::uint8_t index : o.indices) {
        // Indices beyond the padded table count as transparent, like the transparent index itself;
        // both give 0, not just zero alpha. A transparentIndex of -1 matches nothing, as index is
        // unsigned. With five colours, 6 falls in the padding and gives opaque black, while 8 is
        // outside and gives 0.
        if (index == o.transparentIndex || index >= (1 << bits))
            out.push_back(0);
        else
            out.push_back(index < o.palette.size() ? (o.palette[index] | 0xFF000000u) : 0xFF000000u);
    }
    return out;
}

// Depth and descriptor change only their header bytes; pixels are written as four bytes, B, G, R,
// A, whatever depth says. The order of argb is kept, so the default descriptor expects the top row
// first. The caller must keep the length of argb equal to width × height.
Bytes MakeTga(int width, int height, const std::vector<std::uint32_t>& argb, int depth, int descriptor) {
    Bytes b(18, 0);
    b[2] = 2; // uncompressed true colour
    b[12] = static_cast<std::uint8_t>(width);
    b[13] = static_cast<std::uint8_t>(width >> 8);
    b[14] = static_cast<std::uint8_t>(height);
    b[15] = static_cast<std::uint8_t>(height >> 8);
    b[16] = static_cast<std::uint8_t>(depth);
    b[17] = static_cast<std::uint8_t>(descriptor);
    for (std::uint32_t p : argb)
        b.insert(b.end(), {B(p), G(p), R(p), A(p)});
    return b;
}

Fixture MakeJpeg2000(Jpeg2000Kind kind, int width, int height, bool withAlpha) {
    Fixture f;
    f.width = width;
    f.height = height;
    const std::vector<std::uint32_t> pattern = PatternArgb(width, height, withAlpha);
    // Expected pixels are opaque even when withAlpha stores an alpha channel: the fixture expects
    // the colours back but not the alpha.
    for (std::uint32_t p : pattern)
        f.expected.push_back(p | 0xFF000000u);
    const int n = withAlpha ? 4 : 3;
    std::vector<opj_image_cmptparm_t> parms(static_cast<std::size_t>(n));
    for (auto& c : parms) {
        c = {};
        c.dx = 1;
        c.dy = 1;
        c.w = static_cast<OPJ_UINT32>(width);
        c.h = static_cast<OPJ_UINT32>(height);
        c.prec = 8;
        c.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(n), parms.data(), OPJ_CLRSPC_SRGB);
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    // Marks the fourth component as opacity; otherwise it would be just another channel.
    if (withAlpha) image->comps[3].alpha = 1;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        image->comps[0].data[i] = R(pattern[i]);
        image->comps[1].data[i] = G(pattern[i]);
        image->comps[2].data[i] = B(pattern[i]);
        if (withAlpha) image->comps[3].data[i] = A(pattern[i]);
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    // Two resolutions mean a single halving of the image. Each further level needs a larger image,
    // so a higher number would make the encoder refuse small fixtures.
    parameters.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(kind == Jpeg2000Kind::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &parameters, image);
    VectorStream vs{&f.file};
    // OPJ_FALSE makes this an output stream. The user data gets no free function because vs lives
    // on the stack.
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &vs, nullptr);
    opj_stream_set_write_function(stream, J2kWrite);
    opj_stream_set_skip_function(stream, J2kSkip);
    opj_stream_set_seek_function(stream, J2kSeek);
    // Stops at the first step that fails. The result is kept and tested only after the stream,
    // codec and image are released, so the exception leaks none of them.
    const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) throw std::runtime_error("JPEG 2000 encoding failed");
    return f;
}

// Replaces an existing file. An empty vector gives an empty file and counts as success.
bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // own result matters too, since buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

} // namespace image_fixtures
