/*
 * Decodes JPEG 2000 data through OpenJPEG and offers the work as functions looked up by name, as
 * if they came from a loaded library. An opener reads the whole file into memory, sets up a
 * decoder over that buffer, reads the header and returns an opaque handle. The size queries answer
 * from the header alone, while Decode runs the decoder and writes 32-bit pixels into the caller's
 * buffer, once per handle. Close frees everything the handle holds. Openers report failure as null
 * and leave a code and a message for the calling thread.
 */
#include "render/images/j2k_codec.h"

#include "platform/file.h"
#include "render/images/image_lib.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ImageLib::J2KCodec {

namespace {

// Largest file the decoder takes into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

enum Error {
    kNoError = 0,
    kReadFailed = 1,
    kNotJpeg2000 = 2,
    kBadHeader = 3,
    kBadArgument = 4,
    kDecodeFailed = 5
};

// Kept per thread, so the code and message must be asked for on the thread where the call failed.
thread_local int tLastError = kNoError;
thread_local std::string tLastMessage;

struct CodecDeleter {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

// Read cursor over the file bytes, which it doesn't own. Position stays within 0..size: the skip
// and seek callbacks keep it there, and StreamRead relies on it when it subtracts.
struct MemoryReader {
    const std::vector<std::uint8_t>* data = nullptr;
    std::size_t position = 0;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const std::size_t left = r->data->size() - r->position;
    // OpenJPEG takes the all-ones value, not 0, as the end of the stream.
    if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(count, left);
    std::memcpy(buffer, r->data->data() + r->position, n);
    r->position += n;
    return n;
}

// Moves the cursor by count, clamped to the data, and returns the distance really moved. With 100
// bytes and the cursor at 90, a skip of 20 moves to 100 and returns 10.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<OPJ_OFF_T>(r->data->size());
    OPJ_OFF_T target = static_cast<OPJ_OFF_T>(r->position) + count;
    target = std::clamp<OPJ_OFF_T>(target, 0, size);
    const OPJ_OFF_T moved = target - static_cast<OPJ_OFF_T>(r->position);
    r->position = static_cast<std::size_t>(target);
    return moved;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    // An offset equal to the size is accepted: it is the end position, where the next read reports
    // the end of the stream.
    if (offset < 0 || static_cast<std::size_t>(offset) > r->data->size()) return OPJ_FALSE;
    r->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

// Each error replaces the one before, so the last one reported is kept. Trailing newlines are cut
// so that the text fits into a log line.
void StoreMessage(const char* message, void*) {
    tLastMessage = message != nullptr ? message : "";
    while (!tLastMessage.empty() && tLastMessage.back() == '\n')
        tLastMessage.pop_back();
}

void IgnoreMessage(const char*, void*) {}

// Everything one open image needs. Members are destroyed in reverse order, so the image, stream
// and codec go before the reader and the bytes they draw on; keep data and reader declared first.
struct Handle {
    std::vector<std::uint8_t> data;
    MemoryReader reader;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream;
    std::unique_ptr<opj_image_t, ImageDeleter> image;
    bool decoded = false;
};

// Records the error and returns null, so an opener can fail in a single return statement.
void* Fail(int code, const char* message) {
    tLastError = code;
    tLastMessage = message;
    return nullptr;
}

int GetVersion() {
    return kVersion;
}

// Sets up a decoder for the data: a JP2 file by its signature box, else a bare codestream.
void* OpenData(std::vector<std::uint8_t> data) {
    static constexpr std::uint8_t kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
    static constexpr std::uint8_t kCodestream[] = {0xFF, 0x4F, 0xFF, 0x51};
    OPJ_CODEC_FORMAT format;
    if (data.size() >= sizeof kJp2Signature &&
        std::memcmp(data.data(), kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (data.size() >= sizeof kCodestream &&
             std::memcmp(data.data(), kCodestream, sizeof kCodestream) == 0)
        format = OPJ_CODEC_J2K;
    else
        return Fail(kNotJpeg2000, "not a JPEG 2000 file");

    auto h = std::make_unique<Handle>();
    h->data = std::move(data);
    // The reader points into the Handle itself. This holds because the Handle stays at one heap
    // address and its data isn't changed after this point.
    h->reader.data = &h->data;
    h->codec.reset(opj_create_decompress(format));
    if (!h->codec) return Fail(kDecodeFailed, "cannot create the decoder");
    // Installed before setup and header reading, so that an error in either step leaves its text
    // in tLastMessage. Warnings and information are dropped and can't overwrite that text.
    opj_set_error_handler(h->codec.get(), StoreMessage, nullptr);
    opj_set_warning_handler(h->codec.get(), IgnoreMessage, nullptr);
    opj_set_info_handler(h->codec.get(), IgnoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(h->codec.get(), &parameters))
        return Fail(kDecodeFailed, "cannot set up the decoder");

    h->stream.reset(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!h->stream) return Fail(kDecodeFailed, "cannot create the stream");
    // No free function is passed, because the reader belongs to the Handle and not to the stream.
    opj_stream_set_user_data(h->stream.get(), &h->reader, nullptr);
    // The stream can't work out its length from the callbacks, so OpenJPEG is told how many bytes
    // there are.
    opj_stream_set_user_data_length(h->stream.get(), h->data.size());
    opj_stream_set_read_function(h->stream.get(), StreamRead);
    opj_stream_set_skip_function(h->stream.get(), StreamSkip);
    opj_stream_set_seek_function(h->stream.get(), StreamSeek);

    opj_image_t* image = nullptr;
    if (!opj_read_header(h->stream.get(), h->codec.get(), &image)) {
        // The image isn't in the Handle yet, so it is destroyed by hand; the codec and stream go
        // with h.
        opj_image_destroy(image);
        tLastError = kBadHeader;
        // The decoder's own message is more exact and is kept. This depends on the openers
        // clearing the message first, or an older error would appear here.
        if (tLastMessage.empty()) tLastMessage = "bad header";
        return nullptr;
    }
    h->image.reset(image);
    // GetResolutionDimensions subtracts these unsigned corners and relies on x1 > x0 and y1 > y0.
    if (image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0)
        return Fail(kBadHeader, "image has no pixels");
    tLastError = kNoError;
    return h.release();
}

// Reads the whole file through the caller's callbacks from the start. Close is optional, and it is
// called before decoding since the decoder works from the copy in memory.
void* OpenCustom(void* file, const Callbacks* callbacks) {
    if (callbacks == nullptr || callbacks->read == nullptr || callbacks->seek == nullptr)
        return Fail(kBadArgument, "no callbacks");
    tLastMessage.clear();
    if (callbacks->seek(file, 0) != 0) return Fail(kReadFailed, "cannot seek");
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[16384];
    for (;;) {
        const int n = callbacks->read(chunk, static_cast<int>(sizeof chunk), file);
        if (n <= 0) break;
        // Checked before the chunk is added, so the buffer never grows past the limit.
        if (data.size() + static_cast<std::size_t>(n) > kMaxFileBytes)
            return Fail(kReadFailed, "file is too large");
        data.insert(data.end(), chunk, chunk + n);
    }
    if (callbacks->close != nullptr) callbacks->close(file);
    return OpenData(std::move(data));
}

// Does the same as OpenCustom for a file on disk. A null name fails like a file that can't be
// opened.
void* OpenFile(const char* fileName) {
    tLastMessage.clear();
    std::FILE* f = fileName != nullptr ? platform::OpenFile(fileName, "rb") : nullptr;
    if (f == nullptr) return Fail(kReadFailed, "cannot open the file");
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[16384];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (data.size() + n > kMaxFileBytes) {
            std::fclose(f);
            return Fail(kReadFailed, "file is too large");
        }
        data.insert(data.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return OpenData(std::move(data));
}

// Accepts null, which delete ignores. The handle must not be used afterwards.
void Close(void* handle) {
    delete static_cast<Handle*>(handle);
}

int GetResolutionDimensions(void* handle, int level, int* width, int* height) {
    auto* h = static_cast<Handle*>(handle);
    // The upper bound on level keeps the shift below and the later cast to OPJ_UINT32 in range.
    if (h == nullptr || !h->image || width == nullptr || height == nullptr || level < 0 || level > 31)
        return kBadArgument;
    const opj_image_t& image = *h->image;
    // Each resolution level halves the size, rounding up.
    const std::uint64_t scale = std::uint64_t{1} << level;
    // Adding scale - 1 before dividing rounds up: a width of 101 at level 1 gives (101 + 1) / 2 =
    // 51, at level 2 (101 + 3) / 4 = 26. The 64-bit arithmetic keeps the sum from overflowing.
    const std::uint64_t w = (std::uint64_t{image.x1} - image.x0 + scale - 1) / scale;
    const std::uint64_t hh = (std::uint64_t{image.y1} - image.y0 + scale - 1) / scale;
    if (w > 0x7FFFFFFF || hh > 0x7FFFFFFF) return kBadHeader;
    *width = static_cast<int>(w);
    *height = static_cast<int>(hh);
    return kNoError;
}

// Level 0 is the full size, so the width and height are those of the undivided image.
int GetInfo(void* handle, int* width, int* height, int* components) {
    auto* h = static_cast<Handle*>(handle);
    if (h == nullptr || !h->image || components == nullptr) return kBadArgument;
    *components = static_cast<int>(h->image->numcomps);
    return GetResolutionDimensions(handle, 0, width, height);
}

// One component sample scaled to 0..255.
std::uint32_t Sample(const opj_image_comp_t& c, int x, int y) {
    // A component may be stored at lower resolution, one sample for every dx by dy pixels: with dx
    // = 2, pixel 5 reads sample 2. The minimum keeps the last pixels inside the component when the
    // division runs past its edge.
    const int cx =
        std::min<int>(static_cast<int>(x / std::max<OPJ_UINT32>(c.dx, 1)), static_cast<int>(c.w) - 1);
    const int cy =
        std::min<int>(static_cast<int>(y / std::max<OPJ_UINT32>(c.dy, 1)), static_cast<int>(c.h) - 1);
    long long v = c.data[static_cast<std::size_t>(cy) * c.w + static_cast<std::size_t>(cx)];
    const int precision = std::clamp<int>(static_cast<int>(c.prec), 1, 31);
    // Shifts signed samples to start at zero: at 8 bits, -128 becomes 0 and 127 becomes 255.
    if (c.sgnd) v += 1LL << (precision - 1);
    // Deep samples lose their low bits, shallow ones are stretched over the full range: the 12-bit
    // 4095 becomes 4095 >> 4 = 255, the 4-bit 5 becomes 5 * 255 / 15 = 85.
    if (precision > 8)
        v >>= precision - 8;
    else if (precision < 8)
        v = v * 255 / ((1LL << precision) - 1);
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, 255));
}

// Finds the level in the option text: "bpp=4,rl=2" gives 2. Without "rl=", or without a number
// after it, the level is 0; a negative number is turned down by GetResolutionDimensions.
int ParseResolutionLevel(const char* options) {
    if (options == nullptr) return 0;
    std::string_view text(options);
    const std::size_t at = text.find("rl=");
    if (at == std::string_view::npos) return 0;
    return std::atoi(options + at + 3);
}

// Writes the image into a buffer the caller has allocated. The caller passes its size and pitch in
// bytes, and both are only read here. Null options mean full size; other options must name 4 bytes
// per pixel.
int Decode(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch) {
    auto* h = static_cast<Handle*>(handle);
    if (h == nullptr || buffer == nullptr || *buffer == nullptr || size == nullptr || pitch == nullptr)
        return kBadArgument;
    if (options != nullptr && std::string_view(options).find("bpp=4") == std::string_view::npos)
        return kBadArgument;
    const int level = ParseResolutionLevel(options);
    int width = 0;
    int height = 0;
    if (GetResolutionDimensions(handle, level, &width, &height) != kNoError) return kBadHeader;
    if (!IsAllowedImageSize(width, height)) return kBadArgument;
    // Each row needs four bytes per pixel and all rows must fit: 100 by 50 pixels need a pitch of
    // at least 400 and, at that pitch, 20000 bytes. The product is taken in 64 bits so that it
    // can't overflow.
    if (*pitch < width * 4 || static_cast<long long>(*pitch) * height > *size) return kBadArgument;
    // Decoding uses up the stream, so a handle decodes once. The flag is set before the attempt,
    // so a failed decode can't be repeated either, while calls refused by the checks above don't
    // count.
    if (h->decoded) return kDecodeFailed;
    h->decoded = true;
    // The reduction has to be set before opj_decode, so that the decoder produces components of
    // the size computed above.
    if (level != 0 && !opj_set_decoded_resolution_factor(h->codec.get(), static_cast<OPJ_UINT32>(level)))
        return kDecodeFailed;
    if (!opj_decode(h->codec.get(), h->stream.get(), h->image.get()) ||
        !opj_end_decompress(h->codec.get(), h->stream.get())) {
        tLastError = kDecodeFailed;
        return kDecodeFailed;
    }
    const opj_image_t& image = *h->image;
    for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        // Sample reads the data and uses w - 1 and h - 1 as its limits, so every component must
        // have samples.
        if (c.data == nullptr || c.w == 0 || c.h == 0) return kDecodeFailed;
    }
    const int n = static_cast<int>(image.numcomps);
    for (int y = 0; y < height; ++y) {
        // Rows are placed by the pitch, not the width; bytes beyond the last pixel of a row are
        // left untouched.
        auto* row = reinterpret_cast<std::uint32_t*>(*buffer + static_cast<std::size_t>(y) *
                                                                   static_cast<std::size_t>(*pitch));
        for (int x = 0; x < width; ++x) {
            std::uint32_t r, g, b, a = 255;
            // One or two components are grey, the second being alpha; three or more are red, green
            // and blue, with a fourth as alpha. Without an alpha component the pixel is opaque.
            if (n < 3) {
                r = g = b = Sample(image.comps[0], x, y);
                if (n == 2) a = Sample(image.comps[1], x, y);
            } else {
                r = Sample(image.comps[0], x, y);
                g = Sample(image.comps[1], x, y);
                b = Sample(image.comps[2], x, y);
                if (n >= 4) a = Sample(image.comps[3], x, y);
            }
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return kNoError;
}

int GetLastError() {
    return tLastError;
}

// The argument is ignored: the text is that of this thread's last message. The pointer holds only
// until that message changes, so copy the text to keep it.
const char* GetErrorStr(int) {
    return tLastMessage.c_str();
}

struct Entry {
    const char* name;
    void* address;
};

// Names are compared exactly, suffix included. The casts drop the function types, so a caller must
// cast each address back to the signature of the function listed here; the compiler can't check a
// change on either side.
const Entry kEntries[] = {
    {"_J2K_getVersion@0", reinterpret_cast<void*>(&GetVersion)},
    {"_J2K_OpenCustom@8", reinterpret_cast<void*>(&OpenCustom)},
    {"_J2K_OpenFile@4", reinterpret_cast<void*>(&OpenFile)},
    {"_J2K_Close@4", reinterpret_cast<void*>(&Close)},
    {"_J2K_GetInfo@16", reinterpret_cast<void*>(&GetInfo)},
    {"_J2K_GetResolutionDimensions@16", reinterpret_cast<void*>(&GetResolutionDimensions)},
    {"_J2K_Decode@20", reinterpret_cast<void*>(&Decode)},
    {"_J2K_getLastError@0", reinterpret_cast<void*>(&GetLastError)},
    {"_J2K_getErrorStr@4", reinterpret_cast<void*>(&GetErrorStr)},
};

// Only its address matters: it is the non-null module handle that FindEntryPoint recognises.
int gModuleToken = 0;

} // namespace

void* LoadCodecLibrary() {
    return &gModuleToken;
}

// Nothing was loaded, so there is nothing to free, and handles opened earlier stay valid.
void FreeCodecLibrary(void*) {}

// Returns null for a foreign module or an unknown name, so a caller can test each lookup.
void* FindEntryPoint(void* module, const char* name) {
    if (module != &gModuleToken || name == nullptr) return nullptr;
    for (const Entry& e : kEntries)
        if (std::strcmp(e.name, name) == 0) return e.address;
    return nullptr;
}

} // namespace ImageLib::J2KCodec
