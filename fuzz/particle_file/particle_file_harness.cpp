// Fuzzes the particle file reader: the input is a ".ps" file, read through a recording drawing
// interface that serves a sprite, a strip and a mask by name; the system is then cloned,
// moved, run and drawn for a few steps.
#include "effects/particle_system.h"
#include "effects/particle_system_loader.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "tests/effects/recording_particle_api.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

particle_test::RecordingParticleAPI& Api() {
    static particle_test::RecordingParticleAPI api = [] {
        particle_test::RecordingParticleAPI made;
        made.recording = false;
        made.pictures["s"] = {8, 8, {}};
        made.pictures["strip"] = {24, 8, {}};
        made.pictures["m"] = {3, 2, {0xFF000000u, 0u, 0xFFFFFFFFu, 0x80000000u, 0xFF000000u, 1u}};
        return made;
    }();
    return api;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzz_support::ScratchPath("particle_file");
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    particle_test::RecordingParticleAPI& api = Api();
    api.createdImages.clear();
    fuzz::readerEntered();
    std::unique_ptr<ParticleSystem> system = LoadParticleSystem(path, api);
    if (!system) return 0;
    std::unique_ptr<ParticleSystem> copy = system->clone(api);
    copy->setPosition(40.5f, -12.25f);
    for (int step = 0; step < 12; ++step) {
        copy->update(step % 3 == 0 ? 7.0f : 1.0f);
        if (step % 4 == 3) copy->draw(api, step % 8 == 3);
        if (step == 6) copy->setPosition(-3, 90);
    }
    return 0;
}
