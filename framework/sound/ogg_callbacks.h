#pragma once

// The integer Vorbis decoder's file callbacks over a SoundByteSource (the data source pointer):
// read, seek, tell, and a close that leaves the source to its owner.

#include <tremor/ivorbisfile.h>

namespace Kit {

[[nodiscard]] ov_callbacks SoundByteSourceCallbacks();

} // namespace Kit
