// particle_viewer: runs a particle system file headless and writes frames as PNG.
//
//   particle_viewer <file.ps> <out prefix> [frames] [seconds between frames] [seed]
//
// Run from the game's data folder: image paths in the file are relative to it. The random
// generator is seeded (default 1), so a run always draws the same frames. The system stands in
// the middle of a 640 × 480 canvas; collision lines, drawn in the editor's 1024 × 768 screen,
// are made relative to it as the game's wrapper does. Frame n is written to
// "<prefix>_<n>.png" after n × the interval, stepped 0.01 s at a time. Ends with 1 when the
// file does not load or the last frame shows no particle.

#include "effects/particle_kit_api.h"
#include "effects/particle_system.h"
#include "effects/particle_system_loader.h"
#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "render/graphics/graphics.h"
#include "render/images/image_host.h"
#include "render/images/memory_image.h"
#include "swrender/sw_tri.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::uint32_t kBackground = 0xFF182028u;

// Images from the built-in image host, as there is no application object.
class ViewerApi : public ParticleKitAPI {
public:
    explicit ViewerApi(Kit::Graphics* graphics) : ParticleKitAPI(nullptr, graphics) {}
    std::unique_ptr<Image> createImage(const std::string& name) override {
        return std::make_unique<KitImage>(Kit::GetImageHost()->GetSharedImage(name, ""), name);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: particle_viewer <file.ps> <out prefix> [frames] [seconds] [seed]\n");
        return 2;
    }
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 4;
    const double interval = argc > 4 ? std::atof(argv[4]) : 0.25;
    const unsigned seed = argc > 5 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 1u;
    SWTri_InitDrawFuncs();
    platform::SRand(seed);

    std::unique_ptr<ParticleSystem> system;
    {
        ViewerApi loader(nullptr);
        system = LoadParticleSystem(argv[1], loader);
    }
    if (!system) {
        std::fprintf(stderr, "particle_viewer: %s does not load\n", argv[1]);
        return 1;
    }
    for (const auto& emitter : system->emitters())
        for (CollisionLine& line : emitter->mCollisionLines)
            for (CollisionPoint& point : line.points) {
                point.relX -= 512.0f;
                point.relY -= 384.0f;
            }
    system->setPosition(kWidth / 2.0f, kHeight / 2.0f);

    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    const std::vector<std::uint32_t> background(static_cast<std::size_t>(kWidth) * kHeight, kBackground);
    int live = 0;
    const int steps = static_cast<int>(interval * 100.0 + 0.5);
    for (int frame = 1; frame <= frames; ++frame) {
        for (int step = 0; step < steps; ++step)
            system->update(1.0f); // one hundredth of a second
        canvas->SetBits(background.data(), kWidth, kHeight, true);
        {
            Kit::Graphics g(canvas.get());
            ViewerApi api(&g);
            system->draw(api, true);
        }
        live = 0;
        for (const auto& emitter : system->emitters())
            live += emitter->liveCount();
        const std::string path = std::string(argv[2]) + "_" + std::to_string(frame) + ".png";
        if (!platform::WriteArgbPng(path, canvas->GetBits(), kWidth, kHeight, kWidth)) {
            std::fprintf(stderr, "particle_viewer: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("particle_viewer: frame %d at %.2f s, %d particles, written to %s\n", frame,
                    frame * interval, live, path.c_str());
    }
    return live > 0 ? 0 : 1;
}
