#pragma once

// The JPEG 2000 decoder library the image reader expects, built over OpenJPEG. The reader
// finds it the way it finds a library loaded at run time: it "loads" it, looks its entry
// points up by name and checks its version, so the reader's own handling of a missing
// library, a missing entry point or an old version stays real code.

#include <cstdint>

namespace ImageLib::J2KCodec {

// Callbacks through which the decoder reads a file that the caller opened: seek from the
// start (0 on success), read up to count bytes (bytes read), close (the reader's own close
// does nothing; the caller closes the file itself).
struct Callbacks {
    int (*seek)(void* file, long offset);
    int (*read)(void* buffer, int count, void* file);
    void (*close)(void* file);
};

// Entry-point signatures, by the names "_J2K_getVersion@0" and so on.
using GetVersionFn = int (*)();
using OpenCustomFn = void* (*)(void* file, const Callbacks* callbacks);
using OpenFileFn = void* (*)(const char* fileName);
using CloseFn = void (*)(void* handle);
// Width, height and component count of the full image; 0 on success.
using GetInfoFn = int (*)(void* handle, int* width, int* height, int* components);
// Size at a resolution level (0 = full); 0 on success.
using GetResolutionDimensionsFn = int (*)(void* handle, int level, int* width, int* height);
// Decodes into *buffer (size bytes, rows pitch bytes apart) as 32-bit pixels, bytes blue,
// green, red, alpha; options "bpp=4,rl=N" (N = resolution level). 0 on success.
using DecodeFn = int (*)(void* handle, unsigned char** buffer, int* size, const char* options, int* pitch);
using GetLastErrorFn = int (*)();
using GetErrorStrFn = const char* (*)(int code);

// Version this build reports: 2.0 in the library's 0xMMmm00 form.
inline constexpr int kVersion = 0x200000;

// Stand-ins for loading and freeing the library and looking up an entry point by name
// (null when there is none).
[[nodiscard]] void* LoadCodecLibrary();
void FreeCodecLibrary(void* module);
[[nodiscard]] void* FindEntryPoint(void* module, const char* name);

} // namespace ImageLib::J2KCodec
