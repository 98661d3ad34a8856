#pragma once

// One level of "./levels.xml": seven strings and the level-option byte.

#include <cstdint>
#include <string>
#include <vector>

struct LevelRecord {
    std::string name;         // the key the game asks for
    std::string type;         // chooses the board class
    std::string xml_cfg_path; // the level file; also the key of the level's saved state
    std::string story_path;   // story or dialog file of mini-game and pet boards
    std::string level_after;  // next level on the story chain
    std::string next_part;    // next part of the same episode; wins over level_after
    std::string music;        // empty: the factory's default music
    std::uint8_t option = 0;  // the level-option byte, 0 when read
};

// The records of every top-level `Level` element, in file order; other elements are ignored.
// A file that does not load gives an empty list.
[[nodiscard]] std::vector<LevelRecord> readLevelRecords(const std::string& path);
