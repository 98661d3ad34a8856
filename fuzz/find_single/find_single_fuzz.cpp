// Loads the find-single board from a fuzzed input of up to three files, separated by lines of
// "----": the level file, the flask outline and the flight path. In the level file "@FLASK@"
// and "@PATH@" stand for the paths the other two are written to. Then clicks taken from the
// input, some hundred ticks, the HUD skip and a draw every ten ticks. No application exists:
// pictures and sounds do not load.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kTicks = 240;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void replaceAll(std::string& text, const std::string& token, const std::string& with) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = fuzz_support::ScratchFolder("find_single");
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = input.find("\n----\n"); at != std::string::npos && parts.size() < 2;
         at = input.find("\n----\n", from)) {
        parts.push_back(input.substr(from, at - from));
        from = at + 6;
    }
    parts.push_back(input.substr(from));
    parts.resize(3);
    const std::string levelPath = folder + "/level.xml";
    const std::string flaskPath = folder + "/flask.xml";
    const std::string pathPath = folder + "/path.xml";
    replaceAll(parts[0], "@FLASK@", flaskPath);
    replaceAll(parts[0], "@PATH@", pathPath);
    writeText(levelPath, parts[0]);
    writeText(flaskPath, parts[1]);
    writeText(pathPath, parts[2]);

    fuzz::readerEntered();
    GameFindSingle::FindSinglePuzzle board(nullptr, std::string(), std::string());
    board.loadLevel(levelPath,
                    std::string(PROJECT_DATA_DIR) + "/interface/iface_xmls/iface_minigame_default.xml",
                    "minigame");
    board.Resize(0, 0, 1024, 768);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> black(64 * 64, 0xFF000000u);
    image->SetBits(black.data(), 64, 64, true);
    Kit::Graphics g(image.get());
    for (int tick = 0; tick < kTicks; ++tick) {
        board.Update();
        board.UpdateF(1.0f);
        if (size > 0 && tick % 3 == 0) {
            // Clicks on molecules (read from their bodies) and anywhere else, by the input.
            const std::uint8_t a = data[static_cast<std::size_t>(tick) % size];
            const std::uint8_t b = data[static_cast<std::size_t>(tick + 1) % size];
            const auto& molecules = board.molecules();
            if (!molecules.empty() && a % 4 != 0 && board.world() != nullptr) {
                const physics::Vec p = board.world()->position(molecules[b % molecules.size()]->body());
                board.MouseDown(static_cast<int>(p.x / 0.01f), static_cast<int>(768.0f - p.y / 0.01f), 1);
            } else {
                board.MouseDown(a * 4, b * 3, a % 2 == 0 ? 1 : -1);
            }
        }
        if (tick == kTicks / 2) board.skipPuzzle();
        if (tick % 10 == 0) board.Draw(&g);
    }
    return 0;
}
