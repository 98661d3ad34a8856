// The segment placer and the juicer's half-match refill on fuzzed numbers. The first bytes give
// the placer's rows, columns (up to 24 each), shuffle count (up to 255), direction flags and up to
// 16 lengths (0 to 31): placeSegments must return, with every placed cell inside the grid and
// taken once. The rest gives the refill's grid (up to 10 × 10), pattern count, minimum run and a
// type table (up to 8 types, weights 0 to 3): the first fill and a reshuffle drop must return.
// No application exists: pictures and sounds do not load.

#include "base/mersenne_twister.h"
#include "fuzz/reader_probe.h"
#include "game/xml_node.h"
#include "minigames/tiles/common/segment_placer.h"
#include "minigames/tiles/juicer/juicer_elements_adder.h"
#include "minigames/tiles/match3/grid_swapper.h"
#include "minigames/tiles/match3/match3_falling_elements.h"
#include "minigames/tiles/match3/match3_grid_drawer.h"
#include "minigames/tiles/match3/match3_remover.h"
#include "minigames/tiles/match3/match3_selection.h"
#include "platform/crt_random.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    int next() { return mPos < mSize ? mData[mPos++] : 0; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

class Quiet : public GameMatch3::Match3FallingElementsHandler, public GameMatch3::Match3RemoverHandler {
public:
    void onAllFallen() override {}
    void onAllRemoved() override {}
    void onKeyPieceReleased(GameMatch3::KeyPiece*) override {}
    void onElementRemoved(GameMatch3::Match3Element*) override {}
};

void place(Bytes& in) {
    const int rows = in.next() % 25;
    const int cols = in.next() % 25;
    const int shuffles = in.next();
    const int flags = in.next() % 4;
    std::vector<int> lengths(static_cast<std::size_t>(in.next() % 17));
    for (int& n : lengths)
        n = in.next() % 32;
    SegmentPlacer placer;
    (void)placer.placeSegments(rows, cols, shuffles, flags, lengths);
    std::set<std::pair<int, int>> seen;
    for (const Segment& s : placer.placements)
        for (const Kit::TPoint<int>& c : s.cells)
            if (c.mX < 0 || c.mX >= cols || c.mY < 0 || c.mY >= rows || !seen.insert({c.mX, c.mY}).second)
                std::abort();
}

void fill(Bytes& in) {
    const int width = in.next() % 11;
    const int height = in.next() % 11;
    const int patterns = in.next() % 8;
    const int minRun = in.next() % 5;
    Match3ElementTypes types;
    const int typeCount = in.next() % 9;
    for (int i = 0; i < typeCount; ++i)
        types.add(std::to_string(i), static_cast<float>(in.next() % 4));
    GameMatch3::Match3Grid grid(width, height);
    GameMatch3::Match3GridDrawer drawer(0, 0, 40, 40, nullptr);
    GridSwapper swapper(&grid, 0.1f, nullptr);
    Quiet quiet;
    GameMatch3::Match3Selection selection(XmlNode(), &types, &drawer);
    GameMatch3::Match3Remover remover(0.1f, &drawer, &quiet);
    GameMatch3::Match3FallingElements falling(&grid, &drawer, &selection, &swapper, &remover, &quiet, -40,
                                              1000, 2000, 100);
    GameMatch3Juicer::JuicerElementsAdder adder(&falling, &types, &grid, &swapper, nullptr);
    std::vector<GameMatch3Juicer::HALF_MATCH> halfMatches;
    adder.fullfillGenerationGrid(minRun, patterns, &grid, false, &halfMatches);
    adder.fullfillGenerationGrid(minRun, patterns, nullptr, true, nullptr);
    GameMatch3::deleteGridElements(grid, &swapper);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    Kit::SeedRand(static_cast<std::uint32_t>(size));
    platform::SRand(static_cast<std::uint32_t>(size));
    Bytes in(data, size);
    place(in);
    fill(in);
    return 0;
}
