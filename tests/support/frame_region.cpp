// frame_region FILE X Y W H: a digest of the pixels of a rectangle of a PNG picture (the frames
// the headless back end writes at "snap"), as 16 hex digits on standard output. Scripts compare
// what two frames show in one place: equal digests, equal pixels. Status 2, with a line, when the
// file cannot be read or the rectangle does not lie inside the picture.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool readWhole(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    long rect[4] = {};
    if (argc != 6 || !readWhole(argv[2], rect[0]) || !readWhole(argv[3], rect[1]) ||
        !readWhole(argv[4], rect[2]) || !readWhole(argv[5], rect[3])) {
        std::fprintf(stderr, "usage: frame_region FILE X Y W H\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, argv[1]) == 0) {
        std::fprintf(stderr, "frame_region: %s: %s\n", argv[1], image.message);
        return 2;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "frame_region: %s: %s\n", argv[1], image.message);
        return 2;
    }
    const long x = rect[0];
    const long y = rect[1];
    const long w = rect[2];
    const long h = rect[3];
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > static_cast<long>(image.width) ||
        y + h > static_cast<long>(image.height)) {
        std::fprintf(stderr, "frame_region: %ld,%ld %ldx%ld is not inside the %ux%u picture\n", x, y, w, h,
                     image.width, image.height);
        return 2;
    }
    // FNV-1a over the rectangle's rows.
    std::uint64_t digest = 14695981039346656037ULL;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (long row = y; row < y + h; ++row) {
        const png_byte* at =
            pixels.data() + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * 4;
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * 4; ++i) {
            digest ^= at[i];
            digest *= 1099511628211ULL;
        }
    }
    std::printf("%016llx\n", static_cast<unsigned long long>(digest));
    return 0;
}
