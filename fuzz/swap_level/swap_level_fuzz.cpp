// Loads the swap board from a level file made of the sample swap scene's layers (the "Layer"
// lines of data/'s sample_swap.xml) followed by the fuzzed input ("Swap" with its "Cell"s,
// "FinalEffect" with its "Point"s, "Recharge", "Sounds", or anything else), beside the sample's
// "_meta.xml" (the "Finisher"), with data/'s default mini-game interface; the shuffle draws from a
// fixed seed. Then clicks on every cell's tile and on points taken from the input, a hint, the
// developer key F on some inputs, the skip on others, a few hundred ticks and a draw every ten.
// No application exists: pictures, fonts and sounds do not load, particle files are read
// directly.

#include "base/mersenne_twister.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/tiles/swap/c2_swap_board.h"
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

constexpr int kTicks = 400;

// The sample scene's "Layer" lines (their pictures do not load without an application).
const std::string& sampleLayers() {
    static const std::string layers =
        fuzz_support::SceneLayerLines(std::string(PROJECT_DATA_DIR) + "/minigames/swap/sample_swap.xml");
    return layers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = fuzz_support::ScratchFolder("swap_level");
    const std::string path = folder + "/swap_level.xml";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << sampleLayers();
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        std::ofstream meta(folder + "/swap_level_meta.xml", std::ios::binary | std::ios::trunc);
        meta << fuzz_support::ReadText(std::string(PROJECT_DATA_DIR) +
                                       "/minigames/swap/sample_swap_meta.xml");
    }
    fuzz::readerEntered();
    Kit::SeedRand(1);
    platform::SRand(1);
    C2SwapBoard board(nullptr, std::string(), std::string());
    board.Resize(0, 0, 1024, 768);
    board.loadLevel(path, std::string(PROJECT_DATA_DIR) + "/interface/iface_xmls/iface_minigame_default.xml",
                    "minigame");
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        board.Update();
        if (tick % 20 == 5) {
            // Every cell's tile where it stands now, in order: pairs get swapped.
            for (std::size_t i = 0; i < board.getCells().size(); ++i) {
                const Vec2f at = board.getCells()[i].current;
                board.MouseDown(static_cast<int>(at.x), static_cast<int>(at.y), 1);
            }
            if (size > 1) {
                const std::uint8_t a = data[static_cast<std::size_t>(tick) % size];
                const std::uint8_t b = data[static_cast<std::size_t>(tick + 1) % size];
                board.MouseDown(a * 4, b * 3, a % 3 == 0 ? -1 : 1);
            }
        }
        if (tick == kTicks / 4) board.useHint("Swap");
        if (tick == kTicks / 2 && mode % 3 == 1) (void)board.handleHotKey(C2SwapBoard::kKeyFinish);
        if (tick == kTicks / 2 && mode % 3 == 2) board.skipPuzzle();
        if (tick % 10 == 0) board.Draw(&g);
    }
    return 0;
}
