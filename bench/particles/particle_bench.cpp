// The particle engine's hot paths with a few thousand live particles: one update step (spawn,
// ramps, motion, a collision line, dead particles compacted out) and one draw, both through a
// drawing interface that does nothing, so only the engine is measured; and a draw of squares
// and sprites into a 1024 × 768 memory image through the game's adapter.
#include "effects/particle_kit_api.h"
#include "effects/particle_system.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "swrender/sw_tri.h"

#include <benchmark/benchmark.h>
#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace {

class NullApi : public ParticleSystemAPI {
public:
    class NullImage : public Image {
    public:
        int getWidth() const override { return 64; }
        int getHeight() const override { return 16; }
        std::unique_ptr<std::uint32_t[]> copyPixels() const override { return nullptr; }
        std::string getFileName() const override { return "strip"; }
    };
    std::unique_ptr<Image> createImage(const std::string& name) override {
        return name == "strip" ? std::make_unique<NullImage>() : nullptr;
    }
    void setBlendMode(int) override {}
    void setColor(float r, float, float, float) override { benchmark::DoNotOptimize(r); }
    void fillRect(int x, int, int, int) override { benchmark::DoNotOptimize(x); }
    void drawImageRect(Image*, const ParticleRect& d, const ParticleRect&) override {
        benchmark::DoNotOptimize(d.x);
    }
    void drawImageStretched(Image*, int x, int, int, int) override { benchmark::DoNotOptimize(x); }
    void drawImageRotatedRect(Image*, int x, int, float, float, const ParticleRect&) override {
        benchmark::DoNotOptimize(x);
    }
    void drawImageRotated(Image*, int x, int, float, float) override { benchmark::DoNotOptimize(x); }
};

// A system whose emitter holds about `live` particles in its steady state: a batch every
// 0.01 s that lives one second, a strip sprite, wind, gravity and a floor line.
std::unique_ptr<ParticleSystem> steadySystem(ParticleSystemAPI& api, int live, int partType) {
    auto system = std::make_unique<ParticleSystem>();
    auto emitter = std::make_unique<ParticleEmitter>(api, system.get());
    emitter->setSprite(api, "strip");
    emitter->mPartType = partType;
    emitter->mMaxParticles = live + 100;
    emitter->mTimeForGenerate = 0;
    emitter->mNumGenerateParticle = live / 100;
    emitter->mMinLifeTime = emitter->mMaxLifeTime = 1.0f;
    emitter->mTypeResp = 1;
    emitter->mGravityForce = 5;
    emitter->mWindForce = 3;
    emitter->mSpeedRotation = 1;
    emitter->mCollisionLines.push_back({{{0, 0, -300, 200}, {0, 0, 300, 220}}});
    system->addEmitter(std::move(emitter));
    system->setPosition(512, 384);
    for (int i = 0; i < 110; ++i)
        system->update(1);
    return system;
}

void BM_ParticleUpdate(benchmark::State& state) {
    platform::SRand(1);
    NullApi api;
    std::unique_ptr<ParticleSystem> system = steadySystem(api, static_cast<int>(state.range(0)), 2);
    for (auto _ : state)
        system->update(1);
    state.SetItemsProcessed(state.iterations() * system->emitters()[0]->liveCount());
}
BENCHMARK(BM_ParticleUpdate)->Arg(1000)->Arg(4000);

void BM_ParticleDrawCalls(benchmark::State& state) {
    platform::SRand(1);
    NullApi api;
    std::unique_ptr<ParticleSystem> system = steadySystem(api, static_cast<int>(state.range(0)), 2);
    for (auto _ : state)
        system->draw(api, true);
    state.SetItemsProcessed(state.iterations() * system->emitters()[0]->liveCount());
}
BENCHMARK(BM_ParticleDrawCalls)->Arg(1000)->Arg(4000);

// Squares through the adapter into a screen-sized memory image (blend type 2: two passes).
void BM_ParticleDrawSquaresToImage(benchmark::State& state) {
    platform::SRand(1);
    SWTri_InitDrawFuncs();
    NullApi api;
    std::unique_ptr<ParticleSystem> system = steadySystem(api, static_cast<int>(state.range(0)), 0);
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    canvas->Create(1024, 768);
    Kit::Graphics g(canvas.get());
    for (auto _ : state) {
        ParticleKitAPI kit(nullptr, &g);
        system->draw(kit, true);
    }
    state.SetItemsProcessed(state.iterations() * system->emitters()[0]->liveCount());
}
BENCHMARK(BM_ParticleDrawSquaresToImage)->Arg(4000);

} // namespace

BENCHMARK_MAIN();
