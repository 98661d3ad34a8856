// JPEG 2000 reading through the decoder library, looked up by entry-point name on first use.
#include "render/images/image_lib.h"

#include "render/images/image_file.h"
#include "render/images/j2k_codec.h"

#include <mutex>

namespace ImageLib {

namespace {

// Oldest decoder version whose calls the reader relies on.
constexpr int kMinimumVersion = 0x120000;

// One record shared by the whole process. The lock covers module, resolved and the entry pointers
// while they are filled in; the pointers may be called only after ResolveLocked has returned true.
struct Library {
    std::mutex lock;
    void* module = nullptr;
    bool resolved = false;
    J2KCodec::GetVersionFn getVersion = nullptr;
    J2KCodec::OpenCustomFn openCustom = nullptr;
    J2KCodec::OpenFileFn openFile = nullptr;
    J2KCodec::CloseFn close = nullptr;
    J2KCodec::GetInfoFn getInfo = nullptr;
    J2KCodec::GetResolutionDimensionsFn getResolutionDimensions = nullptr;
    J2KCodec::DecodeFn decode = nullptr;
    J2KCodec::GetLastErrorFn getLastError = nullptr;
    J2KCodec::GetErrorStrFn getErrorStr = nullptr;
};

// A function-local static is constructed on the first call, and the language makes that
// construction thread-safe, so readers on several threads get one record and one mutex.
Library& TheLibrary() {
    static Library library;
    return library;
}

// Writes the looked-up address even when it is null and reports success, so calls can be chained
// with &&. The cast is unchecked: Fn has to match the real signature of the named entry point.
template <class Fn> bool Resolve(void* module, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(J2KCodec::FindEntryPoint(module, name));
    return out != nullptr;
}

// The caller holds lib.lock. The mutex is not recursive, so locking here would deadlock when
// ResolveLocked calls in. Clearing module makes a second call harmless.
void FreeLocked(Library& lib) {
    if (lib.module != nullptr) J2KCodec::FreeCodecLibrary(lib.module);
    lib.module = nullptr;
}

// Looks the entry points up once; a missing one or an old version unloads the library.
bool ResolveLocked(Library& lib) {
    if (lib.module == nullptr) return false;
    if (lib.resolved) return true;
    // The chain stops at the first missing name, leaving the later pointers unset, so none of them
    // may be used unless all is true.
    const bool all = Resolve(lib.module, "_J2K_getVersion@0", lib.getVersion) &&
                     Resolve(lib.module, "_J2K_OpenCustom@8", lib.openCustom) &&
                     Resolve(lib.module, "_J2K_OpenFile@4", lib.openFile) &&
                     Resolve(lib.module, "_J2K_Close@4", lib.close) &&
                     Resolve(lib.module, "_J2K_GetInfo@16", lib.getInfo) &&
                     Resolve(lib.module, "_J2K_GetResolutionDimensions@16", lib.getResolutionDimensions) &&
                     Resolve(lib.module, "_J2K_Decode@20", lib.decode) &&
                     Resolve(lib.module, "_J2K_getLastError@0", lib.getLastError) &&
                     Resolve(lib.module, "_J2K_getErrorStr@4", lib.getErrorStr);
    // The order of the test matters: getVersion is called only when every lookup succeeded, as it
    // could be null otherwise. A reported 0x200000 passes the 0x120000 minimum.
    if (!all || lib.getVersion() < kMinimumVersion) {
        // With module null again, ReadJPEG2000 gives up at its first check until
        // LoadJPEG2000Library is called once more.
        FreeLocked(lib);
        return false;
    }
    lib.resolved = true;
    return true;
}

int SeekCallback(void* file, long offset) {
    return static_cast<ImageFile*>(file)->Seek(offset);
}

int ReadCallback(void* buffer, int count, void* file) {
    // A negative count would become a huge size_t in the cast below.
    if (count <= 0) return 0;
    return static_cast<int>(static_cast<ImageFile*>(file)->Read(buffer, 1, static_cast<std::size_t>(count)));
}

void CloseCallback(void*) {}

} // namespace

// Calling it again keeps the module already loaded. True means only that a module is present;
// entry points and version are checked by the first ReadJPEG2000 that gets its file open.
bool LoadJPEG2000Library() {
    Library& lib = TheLibrary();
    std::lock_guard guard(lib.lock);
    if (lib.module == nullptr) lib.module = J2KCodec::LoadCodecLibrary();
    return lib.module != nullptr;
}

void FreeJPEG2000Library() {
    Library& lib = TheLibrary();
    std::lock_guard guard(lib.lock);
    FreeLocked(lib);
}

std::unique_ptr<Image> ReadJPEG2000(const std::string& path) {
    Library& lib = TheLibrary();
    {
        // A cheap early exit that avoids opening the file when there is no library. The lock is
        // dropped while the file opens, so ResolveLocked tests module again afterwards.
        std::lock_guard guard(lib.lock);
        if (lib.module == nullptr) return nullptr;
    }
    std::unique_ptr<ImageFile> file = OpenImageFile(path);
    if (!file) return nullptr;
    {
        std::lock_guard guard(lib.lock);
        if (!ResolveLocked(lib)) return nullptr;
    }
    static const J2KCodec::Callbacks kCallbacks{SeekCallback, ReadCallback, CloseCallback};
    // The handle reads through file, which this function owns, so each later exit closes the
    // handle before file goes out of scope.
    void* handle = lib.openCustom(file.get(), &kCallbacks);
    if (handle == nullptr) {
        const char* message = lib.getErrorStr(lib.getLastError());
        LogImageError(
            path,
            ("JPEG 2000 rejected: " + std::string(message != nullptr ? message : "unknown error")).c_str());
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    // The full-resolution size comes from the resolution query; when that query fails its
    // sizes are not trusted either, and the file is rejected.
    if (lib.getInfo(handle, &width, &height, &components) != 0 ||
        lib.getResolutionDimensions(handle, 0, &width, &height) != 0) {
        LogImageError(path, "JPEG 2000 rejected: the decoder gives no image size");
        lib.close(handle);
        return nullptr;
    }
    if (width <= 0 || height <= 0 || !IsAllowedImageSize(width, height)) {
        LogImageError(path, "JPEG 2000 image size is not allowed");
        lib.close(handle);
        return nullptr;
    }
    auto image = std::make_unique<Image>(width, height);
    // The decoder writes straight into the image's own storage, so no copy follows. A 100 x 50
    // image gives a pitch of 400 and a size of 20000 bytes.
    auto* buffer = reinterpret_cast<unsigned char*>(image->mBits.data());
    int size = width * height * 4;
    int pitch = width * 4;
    if (lib.decode(handle, &buffer, &size, "bpp=4,rl=0", &pitch) != 0) {
        const char* message = lib.getErrorStr(lib.getLastError());
        LogImageError(
            path,
            ("JPEG 2000 rejected: " + std::string(message != nullptr ? message : "decoding failed")).c_str());
        lib.close(handle);
        return nullptr;
    }
    lib.close(handle);
    // Whatever alpha the decoder delivered is replaced by full opacity: 0x00123456 becomes
    // 0xFF123456.
    for (std::uint32_t& p : image->mBits)
        p |= 0xFF000000u;
    return image;
}

} // namespace ImageLib
