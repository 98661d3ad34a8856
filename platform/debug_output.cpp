/*
 * Writes developer text to standard error, asking the environment first and the process status
 * second on each call, so a debugger attached later turns the output on.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace platform {
namespace {

bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // 10 is the length of "TracerPid:"; strtol skips the blank after it, and 0 means no
        // tracer.
        if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}

} // namespace

bool IsDebugOutputOn() {
    const char* value = std::getenv("QUENDAL_DEBUG_OUTPUT");
    if (value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0) return true;
    return DebuggerAttached();
}

void OutputDebugString(std::string_view text) {
    if (text.empty() || !IsDebugOutputOn()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform
