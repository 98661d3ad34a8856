#pragma once

#include <string>

// The path of a fixture under tests/data/game.
[[nodiscard]] inline std::string fixturePath(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/game/" + name;
}
