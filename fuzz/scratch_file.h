#pragma once

// Readers that take a path get each fuzz input through one scratch file per process, made on
// first use under /tmp and removed when the process ends normally; harnesses that write
// several files get one scratch folder per process the same way. Harnesses that load the game's
// sample data by relative paths work in a copy of it there, never in data/ itself.

#include "tests/support/game_data.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace fuzz_support {

// The path of this process's scratch file; `tag` names it on the first call.
inline const std::string& ScratchPath(const char* tag = "fuzz") {
    static const std::string path = [tag] {
        std::string name = std::string("/tmp/") + tag + "_XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return name;
    }();
    return path;
}

// The path of this process's scratch folder; `tag` names it on the first call.
inline const std::string& ScratchFolder(const char* tag = "fuzz") {
    struct Folder {
        explicit Folder(const char* tag) : path(std::string("/tmp/") + tag + "_XXXXXX") {
            if (::mkdtemp(path.data()) == nullptr) std::abort();
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::string path;
    };
    static const Folder folder(tag);
    return folder.path;
}

// A copy of the game's data folder `data` in this process's scratch folder (`tag` names the
// folder on its first use), made on the first call. A harness that works in it keeps what the
// code under test writes in its working folder (the game log) out of the source tree.
inline const std::string& DataCopy(const char* data, const char* tag = "fuzz") {
    static const std::string copy = [data, tag] {
        const std::string folder = ScratchFolder(tag) + "/data";
        test_support::CopyGameData(data, folder);
        return folder;
    }();
    return copy;
}

// A whole file as text (empty when it cannot be read).
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "Layer" lines of a sample level file: harnesses write them before the fuzzed elements, so
// the board's layer lookups meet the sample scene's layers.
inline std::string SceneLayerLines(const std::string& levelFile) {
    std::istringstream in(ReadText(levelFile));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("<Layer ", 0) == 0) out += line + "\n";
    return out;
}

} // namespace fuzz_support
