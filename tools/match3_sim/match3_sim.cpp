// match3_sim: plays a match-3 level file headless with fixed seeds and a scripted player, and
// writes frames as PNG.
//
//   match3_sim LEVEL.xml OUT_PREFIX [EVERY_TICKS] [SEED] [MAX_TICKS]
//
// Run from data/ (the pictures, particles and sounds are read from there). Both generators are
// seeded with SEED (default 1): the framework's Mersenne Twister and the 15-bit runtime one. The
// player (tools/match3_sim/scripted_player.h) makes runs until every key piece is home, with
// one shuffle after the second piece. Every EVERY_TICKS ticks (default 50; 0: none) and at the
// end, the 1024 × 768 screen is written as OUT_PREFIX_<tick>.png. A summary line goes to
// standard output; the exit code is 0 when every piece came home within MAX_TICKS (default
// 100000) and the grid held all its elements at every rest.

#include "base/mersenne_twister.h"
#include "framework/app/kit_app_base.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "platform/text.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "swrender/sw_tri.h"
#include "tools/match3_sim/match3_harness.h"
#include "tools/match3_sim/scripted_player.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// A dark slate behind the grid, so the gems and the sparks stand out.
constexpr std::uint32_t kBackground = 0xFF262A36u;

class SimApp : public BaseApp {
public:
    explicit SimApp(AppWiring& wiring) : BaseApp("", wiring) {
        mWidth = 1024;
        mHeight = 768;
        mTitle = "Match-3 simulator";
        mProductName = "Match3Sim";
        mRegistryKey = "Tools\\Match3Sim";
        mOnlyOneInstance = false;
    }
};

bool writeFrame(const std::string& prefix, int tick, match3sim::Match3Harness& harness) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    const std::vector<std::uint32_t> fill(static_cast<std::size_t>(kWidth) * kHeight, kBackground);
    image->SetBits(fill.data(), kWidth, kHeight, true);
    {
        Kit::Graphics g(image.get());
        harness.draw(&g);
    }
    char name[32];
    std::snprintf(name, sizeof name, "_%06d.png", tick);
    return platform::WriteArgbPng(prefix + name, image->GetBits(), kWidth, kHeight, kWidth);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 6) {
        std::fprintf(stderr, "usage: match3_sim LEVEL.xml OUT_PREFIX [EVERY_TICKS] [SEED] [MAX_TICKS]\n");
        return 2;
    }
    const std::string level = argv[1];
    const std::string prefix = argv[2];
    const int every = argc > 3 ? std::atoi(argv[3]) : 50;
    const auto seed = static_cast<std::uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1);
    const int maxTicks = argc > 5 ? std::atoi(argv[5]) : 100000;

    platform::InitLocale();
    platform::HeadlessWindowSystem windows;
    Kit::SetAppWindowSystem(&windows);
    int result = 0;
    {
        AppWiring wiring;
        SimApp app(wiring);
        app.Init();
        if (!app.mInitialized) {
            std::fprintf(stderr, "match3_sim: the application did not start\n");
            result = 1;
        } else {
            SWTri_InitDrawFuncs();
            Kit::SeedRand(seed);
            platform::SRand(seed);
            match3sim::Match3Harness harness(level);
            if (harness.grid->width == 0) {
                std::fprintf(stderr, "match3_sim: %s has no grid to play\n", level.c_str());
                result = 1;
            } else {
                match3sim::ScriptedPlayer player;
                bool written = true;
                while (!player.finished(harness) && player.ticks < maxTicks) {
                    player.step(harness);
                    if (every > 0 && player.ticks % every == 0)
                        written = writeFrame(prefix, player.ticks, harness) && written;
                }
                written = writeFrame(prefix, player.ticks, harness) && written;
                const int cells = harness.grid->width * harness.grid->height;
                bool full = true;
                for (int count : player.restCounts)
                    full = full && count == cells;
                std::printf("match3_sim: %d ticks, %d moves, %d elements matched, %zu of %zu pieces home, %d "
                            "shuffle(s), "
                            "grid full at every rest: %s\n",
                            player.ticks, player.moves, harness.matched, harness.collected.size(),
                            harness.keyPieces->allPieces.size(), harness.shufflesDone, full ? "yes" : "no");
                if (!written) std::fprintf(stderr, "match3_sim: cannot write frames at %s\n", prefix.c_str());
                result = player.finished(harness) && full && written ? 0 : 1;
            }
        }
        app.Shutdown();
    }
    Kit::SetAppWindowSystem(nullptr);
    return result;
}
