// PNG reading and writing over libpng.
#include "render/images/image_lib.h"

#include "render/images/image_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace ImageLib {

namespace {

// libpng's messages go to the record (never to standard error): a failed or damaged read
// becomes one log row naming the file and what libpng said.
struct Messages {
    std::string text;
    void Add(png_const_charp message) {
        if (!text.empty()) text += "; ";
        text += message != nullptr ? message : "unknown error";
    }
};

void ErrorCallback(png_structp png, png_const_charp message) {
    if (auto* messages = static_cast<Messages*>(png_get_error_ptr(png))) messages->Add(message);
    png_longjmp(png, 1);
}

void WarningCallback(png_structp png, png_const_charp message) {
    if (auto* messages = static_cast<Messages*>(png_get_error_ptr(png))) messages->Add(message);
}

struct PngRead {
    ImageFile* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<Image> image;
    Messages messages;
};

void ReadCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<ImageFile*>(png_get_io_ptr(png));
    if (file->Read(data, 1, length) != length) png_error(png, "Read Error");
}

// Everything after setjmp works on the record, never on locals that change, so nothing is
// indeterminate after libpng's error exit jumps back here.
bool DecodePng(PngRead& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(r.png, r.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!IsAllowedImageSize(width, height)) {
        r.messages.Add("image is too large");
        return false;
    }
    // Every pixel arrives as blue, green, red, alpha: 0xAARRGGBB in memory. 16-bit channels
    // are scaled to 8 bits so that each pixel fits its 4 bytes.
    png_set_expand(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_scale_16(r.png);
    const int passes = png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != static_cast<png_size_t>(width) * 4) {
        r.messages.Add("pixel layout is not supported");
        return false;
    }
    // Every pixel is written (by the last pass of an interlaced file), and a file that ends
    // early gives no image: nothing needs an initial value.
    r.image = std::make_unique<Image>(static_cast<int>(width), static_cast<int>(height),
                                      PixelArray::Uninitialized{});
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(
                r.png,
                reinterpret_cast<png_bytep>(r.image->mBits.data() + static_cast<std::size_t>(y) * width),
                nullptr);
    }
    png_read_end(r.png, nullptr);
    return true;
}

struct PngWrite {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const Image* image = nullptr;
    Messages messages;
};

bool EncodePng(PngWrite& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_init_io(w.png, w.file);
    png_color_8 sig{};
    sig.red = 8;
    sig.green = 8;
    sig.blue = 8;
    sig.alpha = 8;
    sig.gray = 0;
    png_set_sBIT(w.png, w.info, &sig);
    png_set_bgr(w.png);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(w.image->mWidth),
                 static_cast<png_uint_32>(w.image->mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    const std::uint32_t* bits = w.image->GetBits();
    for (int y = 0; y < w.image->mHeight; ++y)
        png_write_row(
            w.png, reinterpret_cast<png_const_bytep>(bits + static_cast<std::size_t>(y) * w.image->mWidth));
    png_write_end(w.png, nullptr);
    return true;
}

} // namespace

std::unique_ptr<Image> ReadPNG(const std::string& path) {
    std::unique_ptr<ImageFile> file = OpenImageFile(path);
    if (!file) return nullptr;
    PngRead r;
    r.file = file.get();
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.messages, ErrorCallback, WarningCallback);
    if (r.png == nullptr) return nullptr;
    r.info = png_create_info_struct(r.png);
    if (r.info == nullptr) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        return nullptr;
    }
    png_set_read_fn(r.png, r.file, ReadCallback);
    const bool ok = DecodePng(r);
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    if (!r.messages.text.empty())
        LogImageError(path, ((ok ? "PNG read with warnings: " : "PNG rejected: ") + r.messages.text).c_str());
    if (!ok) return nullptr;
    return std::move(r.image);
}

bool WritePNGImage(const std::string& fileName, const Image& image) {
    if (image.mWidth <= 0 || image.mHeight <= 0 || image.GetBits() == nullptr) return false;
    PngWrite w;
    w.image = &image;
    w.file = std::fopen(fileName.c_str(), "wb");
    if (w.file == nullptr) return false;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w.messages, ErrorCallback, WarningCallback);
    if (w.png == nullptr) {
        std::fclose(w.file);
        return false;
    }
    w.info = png_create_info_struct(w.png);
    if (w.info == nullptr) {
        png_destroy_write_struct(&w.png, nullptr);
        std::fclose(w.file);
        return false;
    }
    const bool ok = EncodePng(w);
    png_destroy_write_struct(&w.png, &w.info);
    if (!w.messages.text.empty()) LogImageError(fileName, ("PNG writing: " + w.messages.text).c_str());
    const bool closed = std::fclose(w.file) == 0;
    return ok && closed;
}

} // namespace ImageLib
