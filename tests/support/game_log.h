#pragma once

// The process-wide game log ("game_log.html") as tests read it: through the file the logger
// holds open. The logger opens it in the working folder of whichever test logs first, and the
// sandbox empties that folder before every test (test_main.cpp), so by the time a later test
// looks, the name may be gone while the rows still reach the open file.

#include "base/logger.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace test_support {

// The log's text so far. The logger keeps its first rows in a buffer; ten filler rows first
// make sure every row logged before reaches the file.
inline std::string GameLogText() {
    for (int i = 0; i < 10; ++i)
        Kit::GetGameLogger()->Log("Test", Kit::Logger::Debug, "test log filler %d", i);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (error || target.find("game_log.html") == std::string::npos) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return {};
}

} // namespace test_support
