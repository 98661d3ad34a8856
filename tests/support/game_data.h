#pragma once

// A copy of the game's data folder to run the game on: everything of its top level but what a
// run of the game writes there beside the data (its logs, a crash report, ...; the names in
// tests/support/run_outputs.txt, which the scripts' copy, tests/support/game_data.sh, reads
// too). A game played in data/ leaves its log there, and a run that reads its own log must not
// find the old one; the generated clips of movies/ are data and are copied.

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

namespace test_support {

// The names of tests/support/run_outputs.txt, found from the data folder: `data` is the
// repository's data/ (PROJECT_DATA_DIR). Throws when the list cannot be read: a copy that left
// nothing out would pass unnoticed.
inline std::set<std::string> RunOutputNames(const std::filesystem::path& data) {
    const std::filesystem::path list = (data / ".." / "tests/support/run_outputs.txt").lexically_normal();
    std::ifstream in(list);
    if (!in) throw std::runtime_error("cannot read the list of run outputs " + list.string());
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') names.insert(line);
    return names;
}

// Copies the data folder `data` into `to` (made when missing), entry by entry of its top level,
// leaving out the run outputs, over what `to` already holds (the fixtures copy it over files
// of their own); folders are copied whole.
inline void CopyGameData(const std::filesystem::path& data, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    const std::set<std::string> outputs = RunOutputNames(data);
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (outputs.count(name) != 0) continue;
        fs::copy(entry.path(), to / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

} // namespace test_support
