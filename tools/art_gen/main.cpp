// art_gen: writes the game's placeholder interface art.
//
//   art_gen DATA_FOLDER [GROUP...]
//
// Draws the dialog and button frames, the tooltip arrows, the talking-character dialog frames,
// the cursor set, the sample character portrait, the level transition's brush, the particle
// sprites, the sample scenes' layers, the ambience scene's pictures, the penalty mark and the
// hint animations' frames, and writes them as PNG files under the folder (interface/...,
// interface/cursors/..., interface/transitions/..., interface/tb_ispy/..., characters/...,
// particles/..., data/particles/..., levels/demo_a/..., levels/demo_b/..., levels/ambience/...),
// and the animation descriptions (animations/demo_a_lamp.xml and the two hint animations). The
// files in data/ are its output; the tools tests check that they are what this program draws.
// With group names (ArtGroups(), e.g. "Frames" "Splash") it draws and writes only those groups'
// pictures, a quick way to redraw what one change touches.

#include "tools/art_gen/interface_art.h"
#include "tools/art_gen/ispy_interface_art.h"
#include "tools/art_gen/scene_art.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: art_gen DATA_FOLDER [GROUP...]\n");
        return 2;
    }
    std::string error;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) {
            const artgen::ArtGroup* found = nullptr;
            for (const artgen::ArtGroup& group : artgen::ArtGroups())
                if (std::string(group.name) == argv[i]) found = &group;
            if (found == nullptr) {
                std::fprintf(stderr, "art_gen: no group \"%s\"\n", argv[i]);
                return 2;
            }
            if (!artgen::WriteArt(found->make(), argv[1], error)) {
                std::fprintf(stderr, "art_gen: %s\n", error.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (!artgen::WriteArt(artgen::MakeInterfaceArt(), argv[1], error) ||
        !artgen::WriteTexts(artgen::MakeSceneTexts(), argv[1], error) ||
        !artgen::WriteTexts(artgen::MakeIspyInterfaceTexts(), argv[1], error)) {
        std::fprintf(stderr, "art_gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
