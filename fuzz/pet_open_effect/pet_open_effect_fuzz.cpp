// Writes one input as "./tama/tama_open_effect.xml" in the process's scratch folder (also its
// working folder) and hands it to the pet screen's opening effect: init, an opening run with
// ticks of a short and a long frame, a closing run the same way, a draw in every stage. No
// application exists: pictures do not load, the screen is not captured and the effect joins no
// manager. The pet view is a small widget that paints itself. The sanitizers and the checks
// below watch for infinite or undefined placements.

#include "effects/image_graphics.h"
#include "framework/widgets/widget.h"
#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "pet/tama_open_effect.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class PetView : public Kit::Widget {
public:
    void Draw(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(0, 160, 0, 255));
        g->FillRect(0, 0, 16, 16);
    }
};

void prepareFolder() {
    static const bool ready = [] {
        std::filesystem::current_path(fuzz_support::ScratchFolder("pet_open_effect"));
        std::filesystem::create_directories("tama");
        return true;
    }();
    (void)ready;
}

void checkPlaced(const graphic::Graphic* g) {
    if (g == nullptr) return;
    if (!std::isfinite(g->mXScale) || !std::isfinite(g->mYScale) || !std::isfinite(g->mLeftTop.x) ||
        !std::isfinite(g->mLeftTop.y))
        std::abort();
}

// Up to 200 ticks, alternating one frame and a long jump, until the stage is reached.
void run(TamagotchiStuff::TamaOpenEffect& effect, int stage, Kit::Graphics& g) {
    for (int i = 0; i < 200 && effect.stage != stage; ++i) {
        effect.UpdateF(i % 2 == 0 ? 1.0f : 5000.0f);
        effect.Draw(&g);
        checkPlaced(effect.phonePicture.get());
        checkPlaced(effect.petScreenPicture.get());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareFolder();
    {
        std::ofstream out(TamagotchiStuff::TamaOpenEffect::kFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz::readerEntered();
    PetView view;
    Kit::MemoryImage canvas;
    canvas.Create(64, 48);
    Kit::Graphics g(&canvas);
    TamagotchiStuff::TamaOpenEffect effect;
    effect.init(nullptr, TamagotchiStuff::TamaOpenEffect::kFile, &view);
    effect.start();
    run(effect, 4, g);
    effect.close();
    run(effect, 8, g);
    return 0;
}
