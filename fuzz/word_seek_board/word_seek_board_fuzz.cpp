// Loads the word-seek board from a fuzzed board file with data/'s word-seek interface and
// generates its field with a fixed seed (the placer's failure result bounds the generation: a
// word that fits nowhere is dropped, never searched for without end). Then drags taken from the
// input, the hint, the skip, a few hundred ticks and a draw every ten. No application exists:
// pictures, fonts and sounds do not load, particle files are read directly.

#include "base/mersenne_twister.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/tiles/word_seek/word_seek_board.h"
#include "platform/crt_random.h"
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
    const std::string& path = fuzz_support::ScratchPath("word_seek_board");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    Kit::SeedRand(1);
    platform::SRand(1);
    GameWordSeek::WordSeekBoard board(nullptr, std::string(), std::string());
    board.loadLevel(path, std::string(PROJECT_DATA_DIR) + "/interface/iface_xmls/iface_wordseek.xml",
                    "minigame");
    board.Resize(0, 0, 1024, 768);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    for (int tick = 0; tick < kTicks; ++tick) {
        board.Update();
        if (size > 0 && tick % 5 == 0) {
            const std::uint8_t a = data[static_cast<std::size_t>(tick) % size];
            const std::uint8_t b = data[static_cast<std::size_t>(tick + 1) % size];
            const int x0 = a * 4;
            const int y0 = b * 3;
            board.MouseMove(x0, y0);
            board.MouseDown(x0, y0, a % 5 == 0 ? -1 : 1);
            board.MouseDrag(x0 + (b % 9) * 20, y0 + (a % 7) * 20);
            board.MouseUp(x0 + (b % 9) * 20, y0 + (a % 7) * 20, 1);
        }
        if (tick == kTicks / 3) board.useHint("WordSeek");
        if (tick == 2 * kTicks / 3) board.skipPuzzle();
        if (tick % 10 == 0) board.Draw(&g);
    }
    return 0;
}
