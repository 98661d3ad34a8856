// Reads one input as a level's meta document against the sample level "Sample Hall" of data/
// (its hall and its cabinet close-up, loaded once with the scene model's classes; no application
// exists, so pictures and sounds do not load): its "ISpyLevelGraph" into the location graph of
// that level, then the first step between every pair of the level's locations (and from and to
// none), the names of the graph's locations, and the load report. Its "TaskHints" go into the
// task hint table, and every task of the table is looked up on a task list over the level.
// Nothing is logged. Searches must end on any graph; the sanitizers watch every access.

#include "fuzz/reader_probe.h"
#include "fuzz/scratch_file.h"
#include "hidden_object/ispy_graph.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/task_hint_manager.h"

#include "game/xml_document.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

// The sample level, loaded from a copy of the data folder (the level's files name each other
// from there).
ispy::Level& sampleLevel() {
    static ispy::Level* level = [] {
        ispy::registerSceneKeys();
        std::filesystem::current_path(fuzz_support::DataCopy(QUENDAL_SAMPLE_DATA_DIR, "ispy_graph"));
        auto* loaded = new ispy::Level;
        XmlDocument meta;
        loaded->load("levels/sample_hall.xml", meta, true);
        // Without its close-up the searches would only ever see one location.
        if (loaded->findSublocation("cabinet") == nullptr) std::abort();
        return loaded;
    }();
    return *level;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    XmlDocument document;
    (void)document.loadFromText(input, "graph_meta.xml");

    ispy::Level& main = sampleLevel();
    std::vector<ispy::Level*> levels{&main, nullptr};
    for (const auto& sublocation : main.getSublocations())
        if (auto* embedded = dynamic_cast<ispy::Level*>(sublocation.get())) levels.push_back(embedded);

    std::size_t sum = 0;
    tb_ispy::ISpyGraph graph;
    fuzz::readerEntered();
    graph.load(document.child("ISpyLevelGraph"), &main);
    for (ispy::Level* start : levels) {
        for (ispy::Level* target : levels) {
            ispy::Object* gate = nullptr;
            std::optional<tb_ispy::ISpyGraph::HintPosition> pos;
            sum += static_cast<std::size_t>(graph.findFirstStep(start, gate, pos, target) + 200);
            sum += gate != nullptr ? 1 : 0;
            sum += pos ? static_cast<std::size_t>(pos->dir) : 0;
        }
    }
    for (const auto& location : graph.getLocations())
        sum += (graph.isLocationOpen(location->name) ? 1 : 0) + (graph.hasLocation(location->name) ? 1 : 0);
    sum += graph.describeUnlistedSublocations(&main).size();

    tb_ispy::TaskHintManager hints;
    hints.load(document);
    ispy::ISpyTaskShower tasks(&main);
    (void)tasks.loadTasks();
    for (const auto& [name, entries] : hints.getTasks()) {
        ispy::Object* object = nullptr;
        const tb_ispy::TaskHintManager::HintEntry* entry = nullptr;
        hints.lookup(tasks, name, object, entry);
        sum += (object != nullptr ? 1 : 0) + (entry != nullptr ? entry->text.size() : 0) + entries.size();
    }
    gSink = sum;
    return 0;
}
