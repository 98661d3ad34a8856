#pragma once

// A level load given up because the game is quitting. For the time it builds a board, the
// loading thread names the flag that says so (LoadAbandonScope); the XML reader asks on every
// step of a walk over a list, before it reads a file and while it parses a large one, and once
// the flag is up it ends the walk, reads nothing, or leaves the parse behind. A board with long
// lists or large files (a story file of thousands of frames) then comes out of its build at
// once, incomplete, and is thrown away by the quit. Threads without a scope never see a flag.

#include <atomic>
#include <string>
#include <string_view>

class LoadAbandonScope {
public:
    // The calling thread's load is abandoned once `flag` is true, until the scope ends.
    explicit LoadAbandonScope(const std::atomic<bool>& flag);
    ~LoadAbandonScope();
    LoadAbandonScope(const LoadAbandonScope&) = delete;
    LoadAbandonScope& operator=(const LoadAbandonScope&) = delete;

    // The first file whose reading was cut short on this thread in the scope, "" when none.
    [[nodiscard]] static std::string cutFile();
};

// Whether the calling thread's load is being abandoned.
[[nodiscard]] bool isLoadAbandoned();
// Whether the calling thread is building in a scope, so that its load can be abandoned.
[[nodiscard]] bool isLoadAbandonable();
// Notes the file being read when the abandonment cut it short (the first one is kept).
void noteAbandonedRead(std::string_view file);
