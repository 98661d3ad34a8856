// Loads a maze from a fuzzed level file (its "Maze": size, gates, rows, decals, particles, the
// party, the minimap), then replays clicks taken from the input around the party, whole-maze
// searches from the party to the exit and to fuzzed cells (the hint's search), a few hundred
// frame steps and a draw every ten. No application exists: pictures and sounds do not load, so
// every tile, decal and look is an image graphic or animation without pictures, made and
// placed as with them; particle files are read directly.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/xml_document.h"
#include "minigames/puzzles/maze/maze.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz_support::ScratchPath("maze");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    XmlDocument document(path);
    GameMaze::Maze maze;
    maze.setBaseFolder(std::string(PROJECT_DATA_DIR) + "/images/maze/");
    maze.load(document);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    auto byte = [&](int at) {
        return size > 0 ? data[static_cast<std::size_t>(at) % size] : std::uint8_t{0};
    };
    for (int tick = 0; tick < kTicks; ++tick) {
        if (tick % 20 == 0) {
            // Clicks up to four cells around the screen's centre, where the party stands.
            const int x = 512 + (byte(tick) - 128) * 1760 / 256;
            const int y = 384 + (byte(tick + 1) - 128) * 1760 / 256;
            maze.mouseDown(x, y);
        }
        if (tick % 50 == 25) {
            GameMaze::Maze::Path path;
            const int column = maze.partyColumn();
            const int row = maze.partyRow();
            if (maze.findPath(path, column, row, column, row, maze.exitColumn(), maze.exitRow(), 0, 0, 0))
                maze.buildSegments(path);
            GameMaze::Maze::Path other;
            (void)maze.findPath(other, column, row, column, row, byte(tick) % 140, byte(tick + 2) % 140, 0, 0,
                                0);
            maze.drawPath(path, &g, false);
        }
        maze.update(byte(tick + 3) % 16 == 0 ? 0.0f : 0.02f);
        if (tick % 10 == 0) {
            maze.draw(&g, nullptr);
            maze.drawMinimap(&g);
        }
    }
    return 0;
}
