#pragma once

// Readers that take a path get each fuzz input through one scratch file per process, made on
// first use under /tmp and removed when the process ends normally.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace fuzz_support
