// Reads one input as the journal's layout file ("Layout" with its click areas, numbers, flip
// list and "Appearing", "Default", the "Block"s) against the sample journal level, without an
// application: pictures and fonts do not load, so blocks measure from what they have. The
// journal then opens (its appear time run out), turns pages with every turn button and the
// click areas, runs its flip animation, draws itself into a small screen and is cleared.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "story/journal/c2_journal.h"

#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/scene_keys.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

volatile std::size_t gSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        ispy::registerSceneKeys();
        return true;
    }();
    (void)registered;
    const std::string folder = fuzz_support::ScratchFolder("journal_layout");
    const std::string layout = folder + "/layout.xml";
    const std::string config = folder + "/cfg.xml";
    std::ofstream(layout, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream(config) << "<Journal xml=\"" JOURNAL_LEVEL "\" path=\"" << layout << "\"/>";

    boost::intrusive_ptr<Kit::MemoryImage> screen(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(64u * 48u, 0xFF000000u);
    screen->SetBits(bits.data(), 64, 48, true);
    Kit::Graphics g(screen.get());

    fuzz::readerEntered();
    C2Journal journal(nullptr);
    journal.loadContent(config);
    std::size_t sum = journal.spreads().size();
    for (int i = 0; i < 80; ++i)
        journal.update(0.01f);
    for (const int id : {C2Journal::kForwardFour, C2Journal::kNext, C2Journal::kPrevious,
                         C2Journal::kBackFour, C2Journal::kForwardFour}) {
        journal.ButtonDepress(id);
        for (int i = 0; i < 40; ++i)
            journal.update(0.05f);
        journal.Draw(&g);
        sum += static_cast<std::size_t>(journal.currentSpread());
    }
    for (const C2Journal::ClickArea& area : journal.clickAreas()) {
        journal.MouseDown(area.rect.mX, area.rect.mY, 0, 1);
        journal.update(0.05f);
    }
    journal.MouseDown(size > 0 ? data[0] * 4 : 0, size > 1 ? data[1] * 3 : 0, 0, 1);
    for (int i = 0; i < 10; ++i)
        journal.update(0.1f);
    journal.Draw(&g);
    sum += C2Journal::formatPlayTime(journal.playTimeFormat(), static_cast<int>(size)).size();
    journal.clear();
    gSink = sum;
    return 0;
}
