// Reads one input as an interface configuration document through CTbIspyInterface's and
// C2InterfaceSpot's loadConfig ("FoundEffect" with its "Spline" children naming any area,
// "WrongClickProcessing", "AppliedOkEffect", the base's elements) and as the spotlight's level
// settings ("Spotlight"); then both interfaces switch the spot, choose the cursor, take wrong
// clicks, run and draw a few frames with the cursor at points taken from the input, and are
// destroyed. No application exists: images and sounds do not load; particle and spline files
// named by the input are read from the working folder when they exist.

#include "fuzz/reader_probe.h"
#include "hidden_object/tb_interfaces.h"

#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

void exercise(CTbIspyInterface& scene, Kit::Graphics& g, int x, int y) {
    scene.mouseMove(x, y);
    scene.updateCursor();
    scene.clickedNothing(x, y, false);
    for (int i = 0; i < 3; ++i) {
        scene.update(0.25f);
        scene.everyFrame(0.25f);
    }
    scene.draw(&g);
    scene.drawTop(&g);
    std::size_t sum = static_cast<std::size_t>(scene.getWrongClicks());
    for (const C2FoundEffect::FlightArea& area : scene.flightAreas())
        sum += area.spline.getPoints().size() + static_cast<std::size_t>(area.rect.mWidth);
    gSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlDocument document;
    (void)document.loadFromText(text, "interface/fuzz_interface.xml");

    // The cursor somewhere on or beside the screen.
    const int x = size > 0 ? static_cast<int>(data[0]) * 5 - 100 : 0;
    const int y = size > 1 ? static_cast<int>(data[1]) * 4 - 100 : 0;

    boost::intrusive_ptr<Kit::MemoryImage> screen(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(64u * 48u, 0xFF000000u);
    screen->SetBits(bits.data(), 64, 48, true);
    Kit::Graphics g(screen.get());

    {
        fuzz::readerEntered();
        CTbIspyInterface scene(nullptr, nullptr);
        scene.loadConfig(document);
        exercise(scene, g, x, y);
    }
    {
        C2InterfaceSpot spot(nullptr, nullptr);
        spot.loadConfig(document);
        spot.loadLevelSettings(document);
        spot.setCursorSource([x, y](Kit::Point& point) {
            point = Kit::Point(x, y);
            return true;
        });
        spot.setSpotActive(true);
        exercise(spot, g, x, y);
        spot.setSpotActive(false);
        spot.updateCursor();
    }
    return 0;
}
