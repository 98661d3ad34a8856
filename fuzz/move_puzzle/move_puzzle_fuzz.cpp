// Loads the move-puzzle board from a fuzzed level file (its "Parking" with cars, particles and a
// character) with data/'s default mini-game interface, then replays presses, drags and releases
// taken from the input over the grid, a solve-at-once, the HUD skip, a few hundred ticks and a
// draw every ten. No application exists: pictures and sounds do not load, particle files are read
// directly.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz_support::ScratchPath("move_puzzle");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    GameMovePuzzle::MovePuzzle board(nullptr, std::string(), std::string());
    board.loadLevel(path, std::string(PROJECT_DATA_DIR) + "/interface/iface_xmls/iface_minigame_default.xml",
                    "minigame");
    board.Resize(0, 0, 1024, 768);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    // Points spread over the grid rectangle (and a little beyond it), so presses find cars.
    const Kit::Rect& grid = board.gridRect();
    const int spanX = grid.mWidth > 0 ? grid.mWidth + 40 : 1024;
    const int spanY = grid.mHeight > 0 ? grid.mHeight + 40 : 768;
    auto point = [&](std::uint8_t a, std::uint8_t b) {
        return Kit::Point(grid.mX - 20 + a * spanX / 256, grid.mY - 20 + b * spanY / 256);
    };
    for (int tick = 0; tick < kTicks; ++tick) {
        board.Update();
        board.UpdateF(1.0f);
        if (size > 0 && tick % 4 == 0) {
            const std::uint8_t a = data[static_cast<std::size_t>(tick) % size];
            const std::uint8_t b = data[static_cast<std::size_t>(tick + 1) % size];
            const std::uint8_t c = data[static_cast<std::size_t>(tick + 2) % size];
            const Kit::Point from = point(a, b);
            const Kit::Point to = point(c, static_cast<std::uint8_t>(a ^ c));
            const int button = a % 7 == 0 ? -1 : (a % 11 == 0 ? 3 : 1);
            board.MouseMove(from.mX, from.mY);
            board.MouseDown(from.mX, from.mY, button);
            board.MouseDrag((from.mX + to.mX) / 2, (from.mY + to.mY) / 2);
            board.MouseDrag(to.mX, to.mY);
            // Now and then the release comes with the other button first.
            if (b % 5 == 0) board.MouseUp(to.mX, to.mY, button == 1 ? -1 : 1);
            board.MouseUp(to.mX, to.mY, button);
        }
        if (tick == kTicks / 2 && size > 0 && data[0] % 2 == 0) board.skipPuzzleAtOnce();
        if (tick == 3 * kTicks / 4) board.skipPuzzle();
        if (tick % 10 == 0) board.Draw(&g);
    }
    (void)board.findTargetCell();
    board.hideNamedObjects();
    return 0;
}
