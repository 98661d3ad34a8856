#pragma once

// Readers that take a path get each fuzz input through one scratch file per process, made on
// first use under /tmp and removed when the process ends normally; harnesses that write
// several files get one scratch folder per process the same way.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

// The path of this process's scratch file; `tag` names it on the first call.
inline const std::string& ScratchPath(const char* tag = "fuzz") {
    static const std::string path = [tag] {
        std::string name = std::string("/tmp/") + tag + "_XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            std::abort();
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
            if (::mkdtemp(path.data()) == nullptr)
                std::abort();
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

} // namespace fuzz_support
