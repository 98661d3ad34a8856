// font_gen: writes the sample image fonts.
//
//   font_gen OUTPUT_FOLDER [FONT_FILE]
//
// For each size it renders the printable ASCII characters and the Latin-1 letters and signs
// of the outline font (by default /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf) at 96 dpi
// into one white image whose alpha is the glyph coverage, and writes a UTF-8 descriptor:
// rows of glyph cells, advances, horizontal bearings, the font's kerning pairs, and a second
// "Shadow" layer that only a font tagged SHADOW draws (offset by one pixel, half-transparent
// black, under the main layer).
//
// It also writes "timerFont", the board clock's digits: the digits, the colon and the space of
// the bold face next to the outline font (DejaVuSans-Bold.ttf by default) at 10 points, so
// "00:00" fits inside the dial.

#include "platform/frame_sink.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    char32_t code = 0;
    int width = 0; // bitmap
    int rows = 0;
    int left = 0; // bearing from the pen to the bitmap's left edge
    int top = 0;  // from the baseline up to the bitmap's top row
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

constexpr int kImageWidth = 256;

std::vector<char32_t> CharacterSet() {
    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        codes.push_back(c);
    for (char32_t c = 0xA1; c <= 0xFF; ++c)
        if (c != 0xAD) // the soft hyphen has no picture
            codes.push_back(c);
    return codes;
}

// A character as descriptor text: quoted, with the quote and the backslash escaped.
std::string Quoted(char32_t c) {
    std::string utf8;
    if (c < 0x80) {
        utf8 = static_cast<char>(c);
    } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    if (c == U'\'' || c == U'\\') return "'\\" + utf8 + "'";
    return "'" + utf8 + "'";
}

// The clock shows only minutes and seconds.
std::vector<char32_t> DigitSet() {
    std::vector<char32_t> codes = {U' ', U':'};
    for (char32_t c = U'0'; c <= U'9'; ++c)
        codes.push_back(c);
    return codes;
}

bool WriteFont(FT_Face face, int pointSize, const std::string& folder, const std::string& fontName = {},
               const std::vector<char32_t>& characters = CharacterSet(),
               const std::string& faceName = "DejaVu Sans") {
    FT_Set_Char_Size(face, 0, pointSize * 64, 96, 96);
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int cellHeight = ascent + descent;

    std::vector<Glyph> glyphs;
    for (char32_t code : characters) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        Glyph g;
        g.code = code;
        g.width = static_cast<int>(bitmap.width);
        g.rows = static_cast<int>(bitmap.rows);
        g.left = face->glyph->bitmap_left;
        g.top = face->glyph->bitmap_top;
        g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, g.width,
                        g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
        glyphs.push_back(std::move(g));
    }

    // Rows of cells as tall as the line, each one transparent column wider than its bitmap, so
    // that filtered scaling never mixes neighbouring glyphs.
    std::vector<std::vector<std::size_t>> rows(1);
    int x = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (x + glyphs[i].width + 1 > kImageWidth) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(i);
        x += glyphs[i].width + 1;
    }
    const int imageHeight = static_cast<int>(rows.size()) * (cellHeight + 1);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kImageWidth) * imageHeight, 0x00FFFFFF);

    const std::string name = fontName.empty() ? "Windsor" + std::to_string(pointSize) : fontName;
    std::ostringstream d;
    d << "# " << name << ": " << faceName << " at " << pointSize
      << " points (96 dpi), made by tools/font_gen.\n"
      << "# Glyphs are white; the drawing colour tints them.\n\n"
      << "SetDefaultPointSize " << pointSize << ";\n"
      << "CreateLayer Main;\n"
      << "LayerSetImage Main '" << name << ".png';\n"
      << "LayerSetPointSize Main " << pointSize << ";\n"
      << "LayerSetAscent Main " << ascent << ";\n"
      << "LayerSetHeight Main " << cellHeight << ";\n"
      << "LayerSetLineSpacingOffset Main " << (static_cast<int>(face->size->metrics.height >> 6) - cellHeight)
      << ";\n\n";

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = static_cast<int>(r) * (cellHeight + 1);
        std::ostringstream chars, widths, advances, offsets;
        int cellX = 0;
        const char* sep = "";
        for (std::size_t i : rows[r]) {
            const Glyph& g = glyphs[i];
            const int top = ascent - g.top;
            for (int gy = 0; gy < g.rows; ++gy) {
                const int py = y + top + gy;
                if (py < y || py >= y + cellHeight) continue;
                for (int gx = 0; gx < g.width; ++gx)
                    pixels[static_cast<std::size_t>(py) * kImageWidth + cellX + gx] =
                        (static_cast<std::uint32_t>(g.coverage[static_cast<std::size_t>(gy) * g.width + gx])
                         << 24) |
                        0x00FFFFFF;
            }
            chars << sep << Quoted(g.code);
            widths << sep << g.width + 1;
            advances << sep << g.advance;
            offsets << sep << "(" << g.left << " 0)";
            cellX += g.width + 1;
            sep = " ";
        }
        d << "Define Chars" << r << " (" << chars.str() << ");\n"
          << "CreateHorzSpanRectList Cells" << r << " (0 " << y << " 0 " << cellHeight << ") ("
          << widths.str() << ");\n"
          << "LayerSetImageMap Main Chars" << r << " Cells" << r << ";\n"
          << "LayerSetCharWidths Main Chars" << r << " (" << advances.str() << ");\n"
          << "LayerSetCharOffsets Main Chars" << r << " (" << offsets.str() << ");\n\n";
    }

    std::ostringstream pairs, values;
    const char* sep = "";
    for (const Glyph& left : glyphs) {
        for (const Glyph& right : glyphs) {
            FT_Vector kern{};
            FT_Get_Kerning(face, FT_Get_Char_Index(face, left.code), FT_Get_Char_Index(face, right.code),
                           FT_KERNING_DEFAULT, &kern);
            const int k = static_cast<int>((kern.x + (kern.x < 0 ? -32 : 32)) / 64);
            if (k == 0) continue;
            std::string pair = Quoted(left.code);
            pair.insert(pair.size() - 1, Quoted(right.code).substr(1, Quoted(right.code).size() - 2));
            pairs << sep << pair;
            values << sep << k;
            sep = " ";
        }
    }
    if (*sep) d << "LayerSetKerningPairs Main (" << pairs.str() << ") (" << values.str() << ");\n\n";

    d << "# A drop shadow for fonts tagged SHADOW.\n"
      << "CreateLayerFrom Shadow Main;\n"
      << "LayerRequireTags Shadow ('SHADOW');\n"
      << "LayerSetOffset Shadow (1 1);\n"
      << "LayerSetColorMult Shadow (0 0 0 0.5);\n"
      << "LayerSetBaseOrder Shadow -1;\n";

    if (!platform::WriteArgbPng(folder + "/" + name + ".png", pixels.data(), kImageWidth, imageHeight,
                                kImageWidth))
        return false;
    std::ofstream out(folder + "/" + name + ".txt", std::ios::binary);
    out << "\xEF\xBB\xBF" << d.str(); // UTF-8 with its byte-order mark
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: font_gen OUTPUT_FOLDER [FONT_FILE]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const char* fontFile = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return 1;
    std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(raw);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontFile, 0, &rawFace) != 0) {
        std::fprintf(stderr, "font_gen: cannot open %s\n", fontFile);
        return 1;
    }
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face(rawFace);
    for (int size : {8, 15, 16}) {
        if (!WriteFont(face.get(), size, folder)) {
            std::fprintf(stderr, "font_gen: cannot write size %d into %s\n", size, folder.c_str());
            return 1;
        }
    }

    std::string boldFile = fontFile;
    if (const std::size_t ext = boldFile.rfind(".ttf"); ext != std::string::npos && argc <= 2)
        boldFile.insert(ext, "-Bold");
    FT_Face rawBold = nullptr;
    if (FT_New_Face(library.get(), boldFile.c_str(), 0, &rawBold) != 0) {
        std::fprintf(stderr, "font_gen: cannot open %s\n", boldFile.c_str());
        return 1;
    }
    std::unique_ptr<FT_FaceRec_, FaceDeleter> bold(rawBold);
    if (!WriteFont(bold.get(), 10, folder, "timerFont", DigitSet(),
                   argc > 2 ? "The outline font" : "DejaVu Sans Bold")) {
        std::fprintf(stderr, "font_gen: cannot write the timer font into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
