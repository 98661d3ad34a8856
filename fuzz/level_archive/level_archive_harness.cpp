// Fuzzes the level, object, flag and task-list declarations as readers. The first byte picks
// the archive kind (even: text, odd: binary), the rest is the archive: the fixture level
// ("Level") and then its task list ("TaskShower"), as a scene snapshot saves them. The level is
// then played for a second and destroyed with its task list, so whatever the load restored or
// created is updated and deleted. Exceptions, the tutorial's bare texts included, are results.

#include "app/wiring.h"
#include "fuzz/reader_probe.h"
#include "game/xml_document.h"
#include "hidden_object/ispy_task_shower.h"
#include "scene/level.h"
#include "serialization/archives.h"
#include "serialization/declarations.h"

#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

namespace {

void registerOnce() {
    static const bool registered = [] {
        quendal::registerGameFeatures();
        return true;
    }();
    (void)registered;
}

template <class Archive>
void loadScene(const std::string& data, ispy::Level& level, ispy::ISpyTaskShower& tasks) {
    std::istringstream in(data);
    Archive ar(in);
    ar >> boost::serialization::make_nvp("Level", level);
    ar >> boost::serialization::make_nvp("TaskShower", tasks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    registerOnce();
    const std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
    XmlDocument meta;
    ispy::Level level;
    level.load(std::string(TEST_DATA_DIR) + "/serialization/yard.xml", meta, true);
    ispy::ISpyTaskShower tasks(&level);
    static_cast<void>(tasks.loadTasks());
    fuzz::readerEntered();
    try {
        if ((data[0] & 1) == 0)
            loadScene<boost::archive::text_iarchive>(archive, level, tasks);
        else
            loadScene<boost::archive::binary_iarchive>(archive, level, tasks);
    } catch (const std::exception&) {
        return 0;
    } catch (const char*) {
        return 0;
    }
    for (int step = 0; step < 10; ++step)
        level.update(0.1f);
    return 0;
}
