#pragma once

// The game's placeholder interface art: dialog and button frames, tooltip arrows, the
// talking-character dialog frame and its pointers, the cursor set and a character portrait.
// One palette (slate panels, gold rims, heather buttons, parchment cursors) so that the pieces
// look as if they belong together.

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct ArtFile {
    std::string path; // relative to the data folder, with ".png"
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // ARGB, straight alpha, row by row
};

// The pictures in groups that draw independently of each other, so that a check can draw and
// compare one group at a time.
struct ArtGroup {
    const char* name;
    std::vector<ArtFile> (*make)();
};
[[nodiscard]] const std::vector<ArtGroup>& ArtGroups();

// Every picture, drawn: the groups in order.
[[nodiscard]] std::vector<ArtFile> MakeInterfaceArt();

// Writes the pictures as PNG under `folder` (sub-folders made as needed). False, with the
// reason in `error`, when a file cannot be written.
bool WriteArt(const std::vector<ArtFile>& files, const std::string& folder, std::string& error);

} // namespace artgen
