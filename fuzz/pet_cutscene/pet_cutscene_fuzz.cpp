// Writes one input as "./movies/movie_tamag.xml" in the process's scratch folder (also its
// working folder) and hands it to the pet's first cut-scene: loading (the parameters, the
// "Phone" element and the embedded movie board's description), the call's connection, then
// ticks of a short and a long frame through the stages, with a draw after each. No application
// exists: pictures do not load, the screen is not captured, the effect joins no manager and
// the loader counts as done. The checks below watch for infinite or undefined placements.

#include "effects/image_graphics.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "pet/first_cutscene_effect.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

// Kept by the harness: stage 7 only marks it.
class Cutscene : public TamagotchiStuff::FirstTamaCutsceneEffect {
protected:
    void deleteLater() override {}
};

void checkPlaced(const graphic::Graphic* g) {
    if (g == nullptr) return;
    if (!std::isfinite(g->mXScale) || !std::isfinite(g->mYScale) || !std::isfinite(g->mLeftTop.x) ||
        !std::isfinite(g->mLeftTop.y))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inScratch = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("pet_cutscene"));
        std::filesystem::create_directories("movies");
        return true;
    }();
    (void)inScratch;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A device named as the video would be read (and could block); no such input is kept.
    if (text.find("/dev/") != std::string_view::npos || text.find("/proc/") != std::string_view::npos)
        return 0;
    {
        std::ofstream out(TamagotchiStuff::FirstTamaCutsceneEffect::kFile,
                          std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    Kit::MemoryImage canvas;
    canvas.Create(64, 48);
    Kit::Graphics g(&canvas);
    fuzz::readerEntered();
    Cutscene effect;
    // A picture of the sample phone's size, unless the input names one (which does not load).
    boost::intrusive_ptr<Kit::MemoryImage> phone(new Kit::MemoryImage());
    phone->Create(59, 46);
    effect.phonePicture = new graphic::ImageGraphic(graphic::ImagePtr(phone.get()));
    effect.load("object", nullptr);
    effect.showCallerTooltip();
    effect.onCallConnected(nullptr);
    for (int i = 0; i < 200 && effect.stage() != 7; ++i) {
        effect.UpdateF(i % 2 == 0 ? 1.0f : 5000.0f);
        effect.Draw(&g);
        checkPlaced(effect.phonePicture.get());
    }
    return 0;
}
