// Fuzzes the layer and level-effect declarations as readers. The first byte picks the archive
// kind (even: text, odd: binary), the rest is the archive: the fixture level's "hill" layer
// (its effect lists) and its "breeze" effect layer (scrollers and shakers) in place, as the
// serialization tests save them, with the level registered for the archive. The level is then
// played for a second and destroyed, so the effects the load created are updated, drawn by
// nothing, and deleted by their layers. Archive exceptions are results.

#include "app/wiring.h"
#include "fuzz/reader_probe.h"
#include "game/xml_document.h"
#include "scene/level.h"
#include "serialization/archive_levels.h"
#include "serialization/archives.h"
#include "serialization/declarations.h"
#include "serialization/in_place.h"

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

void registerOnce() {
    static const bool registered = [] {
        quendal::registerGameFeatures();
        return true;
    }();
    (void)registered;
}

template <class Archive>
void loadLayers(const std::string& data, ispy::Level& level, std::vector<ispy::Layer*>& layers) {
    std::istringstream in(data);
    Archive ar(in);
    quendal::ser::ArchiveLevelGuard guard(ar, &level);
    auto list = quendal::ser::inPlaceList(layers, "LayerState");
    ar >> boost::serialization::make_nvp("Layers", list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    registerOnce();
    const std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
    XmlDocument meta;
    ispy::Level level;
    level.load(std::string(TEST_DATA_DIR) + "/serialization/yard.xml", meta, true);
    std::vector<ispy::Layer*> layers{level.findLayer("hill"), level.findLayer("breeze")};
    if (layers[0] == nullptr || layers[1] == nullptr) return 0;
    fuzz::readerEntered();
    try {
        if ((data[0] & 1) == 0)
            loadLayers<boost::archive::text_iarchive>(archive, level, layers);
        else
            loadLayers<boost::archive::binary_iarchive>(archive, level, layers);
    } catch (const std::exception&) {
        return 0;
    }
    for (int step = 0; step < 10; ++step)
        level.update(0.1f);
    return 0;
}
