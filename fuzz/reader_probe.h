#pragma once

// How a harness tells the corpus replay that an input reached the reader under test. A
// harness calls fuzz::readerEntered() where it hands the input to that reader, past its own
// set-up and early outs; the replay (fuzz/replay_main.cpp) fails when an input never got
// there, since replaying a harness that returns early proves nothing about the reader. The
// libFuzzer build ignores the count.

#include <cstddef>

namespace fuzz {

inline std::size_t gReaderEntries = 0;

inline void readerEntered() {
    ++gReaderEntries;
}

// Set by the corpus replay before the first input. A harness that drives many consumers of one
// input may give each fuzzed input only one of them (picked from the input) to keep the fuzzer
// fast, and still hand every corpus input to all of them in the replay.
inline bool gReplayingCorpus = false;

} // namespace fuzz
