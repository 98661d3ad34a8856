#include "framework/sound/ogg_callbacks.h"

#include "framework/sound/sound_file_readers.h"

#include <cerrno>
#include <cstdint>

namespace Kit {

namespace {

std::size_t ReadCallback(void* destination, std::size_t size, std::size_t count, void* source) {
    // The decoder takes a short read with errno set for a read error: clear it, so the end of
    // the data reads as the end, whatever an earlier call left there.
    errno = 0;
    if (size == 0) return 0;
    return static_cast<SoundByteSource*>(source)->Read(destination, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int origin) {
    return static_cast<SoundByteSource*>(source)->Seek(offset, origin) ? 0 : -1;
}

int CloseCallback(void*) {
    return 0;
}

long TellCallback(void* source) {
    return static_cast<long>(static_cast<SoundByteSource*>(source)->Tell());
}

} // namespace

ov_callbacks SoundByteSourceCallbacks() {
    ov_callbacks callbacks{};
    callbacks.read_func = &ReadCallback;
    callbacks.seek_func = &SeekCallback;
    callbacks.close_func = &CloseCallback;
    callbacks.tell_func = &TellCallback;
    return callbacks;
}

} // namespace Kit
