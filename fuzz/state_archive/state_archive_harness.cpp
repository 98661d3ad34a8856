// Fuzzes the object, task list and tutorial declarations as readers. The first byte picks the
// archive kind (even: text, odd: binary), the rest is the archive: the fixture level's "crow"
// object, its task list and a two-frame tutorial (tests/serialization/state_snapshot.h), with
// the level registered for the archive. The level then plays a second, the task list refreshes
// and counts a find, and the tutorial hears an event and moves on, so restored indices and
// counts are used. Archive exceptions and the tutorial's mismatch texts are results.

#include "app/wiring.h"
#include "fuzz/reader_probe.h"
#include "tests/serialization/state_snapshot.h"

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

template <class Archive> void loadState(const std::string& data, ser_test::StateYard& yard) {
    std::istringstream in(data);
    Archive ar(in);
    quendal::ser::ArchiveLevelGuard guard(ar, &yard.level);
    ser_test::StateItems items{yard};
    ar >> boost::serialization::make_nvp("State", items);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    registerOnce();
    const std::string archive(reinterpret_cast<const char*>(data) + 1, size - 1);
    ser_test::StateYard yard;
    fuzz::readerEntered();
    try {
        if ((data[0] & 1) == 0)
            loadState<boost::archive::text_iarchive>(archive, yard);
        else
            loadState<boost::archive::binary_iarchive>(archive, yard);
    } catch (const std::exception&) {
        return 0;
    } catch (const char*) {
        return 0;
    }
    for (int step = 0; step < 10; ++step)
        yard.level.update(0.1f);
    yard.shower.refreshHiddenTasks();
    (void)yard.shower.objectFound("crow", &yard.object("crow"));
    yard.tutorial.deliverEvent(tutorial::Event{});
    (void)yard.tutorial.nextFrame();
    (void)yard.tutorial.currentFrame();
    return 0;
}
