// Builds the match-3 engine's parts from a fuzzed level document through the simulator's
// harness (types, pictures, grid and geometry, the initial fill, swapper, selection, remover,
// falling set, refill, shuffle-out, key pieces, explosions), then plays a few hundred ticks:
// the scripted player's swaps, clicks taken from the input, one shuffle, and a draw every ten
// ticks. Then the match-3 board with end places is built from the same document with the
// sample's HUD files of data/ and played: updates, clicks on cells and on the shuffle button
// taken from the input, the win, the end pictures clicked through, drawing every ten ticks. No
// application exists: pictures and sounds do not load, particle files are read directly. Grids
// above 16 × 16 are only read, so one input stays within the fuzzer's time.

#include "base/mersenne_twister.h"
#include "boards/minigame_interface_hint.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "game/xml_document.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tools/match3_sim/match3_harness.h"
#include "tools/match3_sim/scripted_player.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMaxCells = 256;
constexpr int kTicks = 300;

// The board with end places on the fuzzed file: a scripted session driven by the input's bytes.
void playBoard(const std::string& path, const std::uint8_t* data, std::size_t size, Kit::Graphics& g) {
    GameMatch3::Match3ManyBoard board(nullptr, path,
                                      std::string(PROJECT_DATA_DIR) + "/interface/minigames.xml", 20);
    board.Resize(0, 0, 800, 600);
    const GameMatch3::Match3GridDrawer* geometry = board.getGridDrawer();
    for (int tick = 0; tick < kTicks; ++tick) {
        board.Update();
        if (size > 0 && tick % 5 == 0 && geometry != nullptr) {
            const std::uint8_t byte = data[static_cast<std::size_t>(tick) % size];
            const Vec2f at = geometry->geometry.cellCenter(byte % 17 - 1, (byte >> 4) % 17 - 1);
            board.MouseMove(static_cast<int>(at.x), static_cast<int>(at.y));
            board.MouseDown(static_cast<int>(at.x), static_cast<int>(at.y), byte % 3 == 0 ? -1 : 1);
        }
        if (tick == kTicks / 3) (void)board.onHintButtonPressed();
        if (tick % 10 == 0) board.Draw(&g);
    }
    // The win, its end pictures clicked through and drawn.
    board.levelCompleted();
    board.onLevelFinishedEffectDone();
    for (int click = 0; click < 6; ++click) {
        for (int tick = 0; tick < 60; ++tick)
            board.Update();
        board.Draw(&g);
        board.MouseDown(400, 300, 1);
    }
    (void)board.getCounter(0);
    (void)board.getCounter(4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz_support::ScratchPath("match3_level");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    XmlDocument probe;
    if (!probe.loadFromText(std::string(reinterpret_cast<const char*>(data), size), path)) return 0;
    int width = 0;
    int height = 0;
    GameMatch3::readGridSize(probe.child("Grid"), width, height);
    if (width * height > kMaxCells) return 0;

    Kit::SeedRand(static_cast<std::uint32_t>(size));
    platform::SRand(static_cast<std::uint32_t>(size));
    match3sim::Match3Harness harness(path, 20);
    match3sim::ScriptedPlayer player(1);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    for (int tick = 0; tick < kTicks; ++tick) {
        player.step(harness);
        if (size > 0 && tick % 7 == 0) {
            const std::uint8_t byte = data[static_cast<std::size_t>(tick) % size];
            const Vec2f at = harness.cellCenter(byte % 17 - 1, (byte >> 4) % 17 - 1);
            harness.click(static_cast<int>(at.x), static_cast<int>(at.y));
        }
        if (tick == kTicks / 2) (void)harness.requestShuffle();
        if (tick % 10 == 0) harness.draw(&g);
    }
    playBoard(path, data, size, g);
    return 0;
}
