// Fuzzes the graphic and effector declarations as readers. The first byte picks the archive
// kind (even: text, odd: binary), the rest is the archive: one graphic held through an
// intrusive pointer, as the round trips save it. The loaded graphic is then updated, drawn
// and hit-tested, so effectors without a proper target and animations whose sequence names
// frames they lack are run too. Archive exceptions are results.

#include "fuzz/reader_probe.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "serialization/archives.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

namespace {

void registerOnce() {
    static const bool registered = [] {
        quendal::ser::registerEffectorBaseKeys();
        quendal::ser::registerEffectorKeys();
        quendal::ser::registerGraphicKeys();
        return true;
    }();
    (void)registered;
}

template <class Archive> graphic::GraphicPtr loadGraphic(const std::string& data) {
    std::istringstream in(data);
    Archive ar(in);
    graphic::GraphicPtr graphic;
    ar >> boost::serialization::make_nvp("Item", graphic);
    return graphic;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    registerOnce();
    const std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzz::readerEntered();
    graphic::GraphicPtr graphic;
    try {
        graphic = (data[0] & 1) == 0 ? loadGraphic<boost::archive::text_iarchive>(archive)
                                     : loadGraphic<boost::archive::binary_iarchive>(archive);
    } catch (const std::exception&) {
        return 0;
    }
    if (graphic == nullptr) return 0;
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    canvas->Create(32, 32);
    Kit::Graphics g(canvas.get());
    for (int step = 0; step < 8; ++step) {
        graphic->update(0.05f);
        graphic->draw(&g);
        (void)graphic->hitTest(10, 10, true, 128);
    }
    graphic->releaseResources();
    return 0;
}
