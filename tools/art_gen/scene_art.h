#pragma once

// The picture layers of the sample scene "levels/demo_a.xml": a room, its door closed and
// open, a key lying on the floor, plain and glinting, an oil lamp whose flame flickers in a
// strip of frames, the lamp's light, and a coin.

#include "tools/art_gen/interface_art.h"

#include <string>
#include <vector>

namespace artgen {

// "levels/demo_a/room.png" (1024 × 768, opaque, a wall without a door), "levels/demo_a/door_closed.png"
// and "door_open.png" (228 × 384: the door, 200 × 370, in its casing, opaque, set into the
// wall by the scene's layout),
// "levels/demo_a/key.png" and "key_glint.png" (96 × 40, transparent round the key).
// "levels/demo_a/lamp_strip.png" (5 frames of 48 × 64 side by side, transparent round the
// lamp: four of the flame, one of the lamp put out), "levels/demo_a/lamp_glow.png" (160 × 120, a soft warm
// light, transparent at its edge), "levels/demo_a/coin.png" (28 × 28, transparent round the coin).
[[nodiscard]] std::vector<ArtFile> MakeSceneArt();

// A text file the generator writes beside its pictures.
struct TextFile {
    std::string path; // relative to the data folder
    std::string text;
};

// "animations/demo_a_lamp.xml": the lamp strip's animation description, as the frame
// animation reads it (one `Animation` element cutting the strip into its frames and playing
// the flame's four).
[[nodiscard]] std::vector<TextFile> MakeSceneTexts();

// Writes the texts under `folder` (sub-folders made as needed). False, with the reason in
// `error`, when a file cannot be written.
bool WriteTexts(const std::vector<TextFile>& files, const std::string& folder, std::string& error);

} // namespace artgen
