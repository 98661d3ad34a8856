// Loads a wire puzzle from a fuzzed configuration file, then replays moves and presses taken
// from the input over the grid (and a little beyond it), frame steps of varied length (one that
// lands a timer exactly on 0 among them), a hint, a draw every ten steps, a solve, a reset and
// more steps. No application exists: pictures and sounds do not load, the particle file is read
// directly.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 300;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz_support::ScratchPath("wire_puzzle");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    WirePuzzle puzzle(path);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    const int spanX = puzzle.columns() * puzzle.cellWidth() + 40;
    const int spanY = puzzle.rows() * puzzle.cellHeight() + 40;
    auto byte = [&](int i) -> std::uint8_t {
        return size > 0 ? data[static_cast<std::size_t>(i) % size] : 0;
    };
    for (int step = 0; step < kSteps; ++step) {
        if (step % 3 == 0) {
            const int x = puzzle.gridX() - 20 + byte(step) * spanX / 256;
            const int y = puzzle.gridY() - 20 + byte(step + 1) * spanY / 256;
            puzzle.MouseMove(x, y);
            if (byte(step + 2) % 2 == 0) puzzle.MouseDown(x, y, 1);
        }
        if (step == kSteps / 3) (void)puzzle.showSolutionHint("hint");
        if (step == kSteps / 2) puzzle.solve();
        if (step == 2 * kSteps / 3) puzzle.reset();
        // Mostly ticks; now and then a quarter second, which lands the 0.5 s check on 0.
        puzzle.update(byte(step + 3) % 8 == 0 ? 0.25f : 0.01f);
        if (step % 10 == 0) puzzle.Draw(&g);
    }
    puzzle.UpdateF(1.0f);
    (void)puzzle.layoutText();
    return 0;
}
