// Reads one input as a level's meta document: its "ISpyLevelGraph" into the location graph of
// a small level built here (a main level with the objects "door", "hatch" and "lever", three
// embedded scenes "cabinet", "attic", "cellar" and a plain sublocation "box"), then searches
// the first step between every pair of levels (and from and to none), asks the names of the
// locations, and builds the load report. Its "TaskHints" go into the task hint table, and
// every task of the table is looked up on a task list over the level. No application exists,
// so nothing is logged. Searches must end on any graph; the sanitizers watch every access.

#include "hidden_object/ispy_graph.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/task_hint_manager.h"

#include "game/xml_document.h"
#include "scene/embedded_ispy.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    XmlDocument document;
    (void)document.loadFromText(input, "graph_meta.xml");

    ispy::Level main;
    for (const char* name : {"door", "hatch", "lever"}) {
        auto object = std::make_unique<ispy::Object>(&main);
        object->setName(name);
        object->taskName = "key";
        object->hasClicker = true;
        main.addObject(std::move(object));
    }
    std::vector<ispy::Level*> levels{&main, nullptr};
    for (const char* name : {"cabinet", "attic", "cellar"}) {
        auto embedded = std::make_unique<ispy::EmbeddedISpy>();
        embedded->mName = name;
        levels.push_back(embedded.get());
        main.addSublocation(std::move(embedded));
    }
    auto plain = std::make_unique<ispy::SubLocationBase>();
    plain->mName = "box";
    main.addSublocation(std::move(plain));

    std::size_t sum = 0;
    tb_ispy::ISpyGraph graph;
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
