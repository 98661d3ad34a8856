// Loads the juicer from a fuzzed level file (the scene's layout and the board file in one, as the
// game reads it) with the sample scene's meta file beside it and data/'s default mini-game
// interface, both generators seeded. Then 1.6 s of play (the glasses' particle layers take most
// of each tick, so a longer play lets the fuzzer try only a few inputs a second): clicks and
// drags on cells taken from the input, the hint, the skip, and a draw every twenty ticks. No application
// exists: pictures, fonts and sounds do not load; splines and particle files are read from a copy of data/,
// where the harness works. The input, the meta copy and the data copy live in its scratch folder.

#include "base/mersenne_twister.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/tiles/juicer/juicer_board.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 160;

// The scratch folder, with the sample scene's meta file copied in once; the harness works in its
// copy of data/ from then on.
const std::string& levelPath() {
    static const std::string path = [] {
        const std::string folder = fuzz_support::ScratchFolder("juicer_board");
        std::filesystem::copy_file(QUENDAL_SAMPLE_DATA_DIR "/minigames/juicer/sample_juicer_meta.xml",
                                   folder + "/juicer_meta.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(fuzz_support::DataCopy(QUENDAL_SAMPLE_DATA_DIR, "juicer_board"));
        return folder + "/juicer.xml";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = levelPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    Kit::SeedRand(1);
    platform::SRand(1);
    GameMatch3Juicer::Match3 board(nullptr, std::string(), std::string());
    board.loadLevel(path, "./interface/iface_xmls/iface_minigame_default.xml", "minigame");
    board.Resize(0, 0, 1024, 768);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    for (int tick = 0; tick < kTicks; ++tick) {
        board.Update();
        board.UpdateF(1.0f);
        if (size > 0 && tick % 7 == 0 && board.grid && board.grid->width > 0) {
            const std::uint8_t a = data[static_cast<std::size_t>(tick) % size];
            const std::uint8_t b = data[static_cast<std::size_t>(tick + 1) % size];
            // A cell of the grid (or one step outside it) and a neighbour, by the input.
            const int column = a % (board.grid->width + 2) - 1;
            const int row = b % (board.grid->height + 2) - 1;
            const Vec2f from = board.gridDrawer->geometry.cellCenter(column, row);
            const Vec2f to = board.gridDrawer->geometry.cellCenter(column + (a & 1), row + (a & 1 ? 0 : 1));
            const int x0 = static_cast<int>(from.x);
            const int y0 = static_cast<int>(from.y);
            board.MouseMove(x0, y0);
            board.MouseDown(x0, y0, b % 5 == 0 ? 2 : 1);
            if (b & 1) board.MouseDrag(static_cast<int>(to.x), static_cast<int>(to.y));
            board.MouseUp(x0, y0, 1);
        }
        if (tick == kTicks / 8) board.useHint("Minigame");
        if (tick == kTicks / 4) board.skipPuzzle();
        if (tick % 20 == 0) board.Draw(&g);
    }
    return 0;
}
