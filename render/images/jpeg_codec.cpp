// JPEG reading and writing over libjpeg.
#include "render/images/image_lib.h"

#include "render/images/image_file.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <string>
#include <vector>

namespace ImageLib {

namespace {

constexpr std::size_t kSourceBufferSize = 4096;

// libjpeg's standard error manager, with its messages collected for the one log row of the
// file (never printed to standard error) and its fatal-error exit replaced by a jump back to
// the reader or writer after the message has been collected.
struct ErrorManager {
    // Has to stay the first member: libjpeg hands back a pointer to it, and the handlers cast that
    // pointer to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // Not owned; it points at the messages string of the same JpegRead or JpegWrite record.
    std::string* messages;
};

void AddMessage(std::string& messages, const char* message) {
    if (!messages.empty()) messages += "; ";
    messages += message;
}

void OutputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    AddMessage(*reinterpret_cast<ErrorManager*>(cinfo->err)->messages, text);
}

// libjpeg requires that this handler does not return. The jump lands in the setjmp of DecodeJpeg
// or EncodeJpeg, which must still be running, and skips destructors in between; that is why their
// working data lives in a record outside.
void ErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// jpeg_std_error fills in the whole of pub, so the two handlers are replaced after it; the other
// way round they would be overwritten.
void InstallErrorManager(ErrorManager& err, std::string& messages) {
    (void)jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = OutputMessage;
    err.messages = &messages;
}

// Source manager that reads through the image file layer in blocks of 4096 bytes.
struct Source {
    // First member for the same reason as in ErrorManager: the callbacks cast cinfo->src back to
    // Source.
    jpeg_source_mgr pub;
    ImageFile* file;
    bool startOfFile;
    JOCTET buffer[kSourceBufferSize];
};

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<Source*>(cinfo->src)->startOfFile = true;
}

// libjpeg calls this when the buffer is used up. It returns TRUE even at the end of the file, so
// the decoder is never asked to suspend and wait for more data.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    std::size_t n = src->file->Read(src->buffer, 1, kSourceBufferSize);
    if (n == 0) {
        // An empty file is fatal, and ERREXIT does not come back. Running dry later is only a
        // warning, so a truncated picture can still be delivered.
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker lets the decoder finish what it has.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    // Skips may reach past the buffer. To skip 5000 bytes with 1000 left, the first pass leaves
    // 4000 and refills; with 4096 new bytes the loop ends and 96 remain. Past the end of the file
    // each refill still yields two bytes, so the loop finishes.
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        (void)(*src->fill_input_buffer)(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Lives on the heap in ReadJPEG, outside the function that calls setjmp. Its members therefore
// keep their values after a longjmp, where changed locals would be indeterminate, and its
// destructors run normally.
struct JpegRead {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    // Allocated from libjpeg's permanent pool and released by jpeg_destroy_decompress, so it is
    // not deleted here.
    Source* source = nullptr;
    ImageFile* file = nullptr;
    std::unique_ptr<Image> image;
    std::vector<JSAMPLE> row;
    std::string messages;
};

// Ink values of CMYK data as libjpeg delivers them: files with an Adobe marker store them
// inverted (0 = full ink), as the usual writers do; others store them plainly.
std::uint32_t CmykToArgb(const JSAMPLE* p, bool inverted) {
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    // From here on 255 means no ink in every channel, which lets ink and black simply be
    // multiplied.
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    // Adding 127 rounds to the nearest value: 150 and 100 give 15127 / 255 = 59, where plain
    // division would give 58.
    const unsigned r = (c * k + 127) / 255;
    const unsigned g = (m * k + 127) / 255;
    const unsigned b = (y * k + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Works only on the record after setjmp (see DecodePng).
bool DecodeJpeg(JpegRead& r) {
    // Has to come before the first libjpeg call that can fail. A fatal error returns here with 1,
    // and ReadJPEG then does the cleanup and logging.
    if (setjmp(r.err.jump)) return false;
    // Creation clears the structure but keeps err, so ReadJPEG can, and must, install the error
    // manager beforehand.
    jpeg_create_decompress(&r.cinfo);
    r.source = static_cast<Source*>((*r.cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&r.cinfo),
                                                                JPOOL_PERMANENT, sizeof(Source)));
    r.source->file = r.file;
    r.source->pub.init_source = InitSource;
    r.source->pub.fill_input_buffer = FillInputBuffer;
    r.source->pub.skip_input_data = SkipInputData;
    r.source->pub.resync_to_restart = jpeg_resync_to_restart;
    r.source->pub.term_source = TermSource;
    // An empty buffer makes the first request for data go through FillInputBuffer.
    r.source->pub.bytes_in_buffer = 0;
    r.source->pub.next_input_byte = nullptr;
    r.cinfo.src = &r.source->pub;
    (void)jpeg_read_header(&r.cinfo, TRUE);
    // Tested on the header alone, before jpeg_start_decompress and the Image allocate memory in
    // proportion to the size.
    if (!IsAllowedImageSize(r.cinfo.image_width, r.cinfo.image_height)) {
        AddMessage(r.messages, "image is too large");
        return false;
    }
    (void)jpeg_start_decompress(&r.cinfo);
    const int components = r.cinfo.output_components;
    const bool cmyk = r.cinfo.out_color_space == JCS_CMYK && components == 4;
    if (components != 1 && components != 3 && !cmyk) {
        AddMessage(r.messages, "colour space is not supported");
        return false;
    }
    const JDIMENSION width = r.cinfo.output_width;
    // The rows are written as they are decoded; those a damaged file never delivers are
    // cleared below.
    r.image = std::make_unique<Image>(static_cast<int>(width), static_cast<int>(r.cinfo.output_height),
                                      PixelArray::Uninitialized{});
    r.row.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    const bool inverted = r.cinfo.saw_Adobe_marker != 0;
    while (r.cinfo.output_scanline < r.cinfo.output_height) {
        // The position is taken before jpeg_read_scanlines, which advances output_scanline.
        std::uint32_t* out =
            r.image->mBits.data() + static_cast<std::size_t>(r.cinfo.output_scanline) * width;
        JSAMPROW rowPointer = r.row.data();
        if (jpeg_read_scanlines(&r.cinfo, &rowPointer, 1) != 1) {
            // out points at the row that failed, so the fill covers it and every row below while
            // the decoded rows above stay. The array began uninitialized and would otherwise show
            // stray memory.
            std::fill(out, r.image->mBits.end(), 0u);
            break;
        }
        const JSAMPLE* p = r.row.data();
        // Grey is spread over three channels by multiplication: 0x80 * 0x010101 = 0x808080.
        for (JDIMENSION x = 0; x < width; ++x, p += components) {
            if (components == 1)
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[0]) * 0x010101u);
            else if (components == 3)
                out[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[0]) << 16) |
                         (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
            else
                out[x] = CmykToArgb(p, inverted);
        }
    }
    (void)jpeg_finish_decompress(&r.cinfo);
    return true;
}

// The counterpart of JpegRead, kept outside EncodeJpeg for the same reason. WriteJPEGImage closes
// file, and image is only borrowed.
struct JpegWrite {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    std::FILE* file = nullptr;
    const Image* image = nullptr;
    std::vector<JSAMPLE> row;
    std::string messages;
};

bool EncodeJpeg(JpegWrite& w) {
    if (setjmp(w.err.jump)) return false;
    jpeg_create_compress(&w.cinfo);
    jpeg_stdio_dest(&w.cinfo, w.file);
    w.cinfo.image_width = static_cast<JDIMENSION>(w.image->mWidth);
    w.cinfo.image_height = static_cast<JDIMENSION>(w.image->mHeight);
    w.cinfo.input_components = 3;
    w.cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; the quality call then replaces
    // the default quantization tables and has to follow.
    jpeg_set_defaults(&w.cinfo);
    jpeg_set_quality(&w.cinfo, 80, TRUE);
    jpeg_start_compress(&w.cinfo, TRUE);
    w.row.resize(static_cast<std::size_t>(w.image->mWidth) * 3);
    const std::uint32_t* bits = w.image->GetBits();
    // next_scanline is advanced by jpeg_write_scanlines, so the loop needs no counter of its own.
    while (w.cinfo.next_scanline < w.cinfo.image_height) {
        const std::uint32_t* in = bits + static_cast<std::size_t>(w.cinfo.next_scanline) * w.image->mWidth;
        for (int x = 0; x < w.image->mWidth; ++x) {
            // Alpha is dropped without blending: 0x80112233 is written as 0x11, 0x22, 0x33.
            w.row[x * 3 + 0] = static_cast<JSAMPLE>(in[x] >> 16);
            w.row[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            w.row[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rowPointer = w.row.data();
        (void)jpeg_write_scanlines(&w.cinfo, &rowPointer, 1);
    }
    // Flushes what is still buffered; a write error found here also jumps back to setjmp and makes
    // the result false.
    jpeg_finish_compress(&w.cinfo);
    return true;
}

} // namespace

std::unique_ptr<Image> ReadJPEG(const std::string& path) {
    std::unique_ptr<ImageFile> file = OpenImageFile(path);
    if (!file) return nullptr;
    // Value initialization zeroes cinfo, so the destroy call below finds no memory manager and
    // does nothing if creation itself failed.
    auto r = std::make_unique<JpegRead>();
    r->file = file.get();
    InstallErrorManager(r->err, r->messages);
    r->cinfo.err = &r->err.pub;
    const bool ok = DecodeJpeg(*r);
    jpeg_destroy_decompress(&r->cinfo);
    if (!r->messages.empty())
        LogImageError(path, ((ok ? "JPEG read with warnings: " : "JPEG rejected: ") + r->messages).c_str());
    if (!ok) return nullptr;
    return std::move(r->image);
}

bool WriteJPEGImage(const std::string& fileName, const Image& image) {
    if (image.mWidth <= 0 || image.mHeight <= 0 || image.GetBits() == nullptr) return false;
    auto w = std::make_unique<JpegWrite>();
    w->image = &image;
    w->file = std::fopen(fileName.c_str(), "wb");
    if (w->file == nullptr) return false;
    InstallErrorManager(w->err, w->messages);
    w->cinfo.err = &w->err.pub;
    const bool ok = EncodeJpeg(*w);
    jpeg_destroy_compress(&w->cinfo);
    if (!w->messages.empty()) LogImageError(fileName, ("JPEG writing: " + w->messages).c_str());
    // Closed whether or not encoding succeeded. fclose may still have data to flush, so its
    // failure counts as a failed write.
    const bool closed = std::fclose(w->file) == 0;
    return ok && closed;
}

} // namespace ImageLib
