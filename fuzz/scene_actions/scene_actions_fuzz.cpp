// Loads an action list from every top-level element of arbitrary XML (the "action" attribute
// and `Action` children, with every registered key) and runs it against a small level: once
// allowing deferral, through the level's update (the deferred step), once more without
// deferral, and again after a reset. The level's variables refer to objects, to lists and
// numbers, and to themselves; it has two layers and a layer group. Zoom handlers are driven
// through every state of the board's protocol and clicked. The sanitizers watch every access.

#include "scene/action_list.h"
#include "scene/flags.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "scene/zoom_action.h"

#include "game/xml_document.h"

#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

ispy::Object* addObject(ispy::Level& level, const char* name) {
    auto object = std::make_unique<ispy::Object>(&level);
    object->setName(name);
    return level.addObject(std::move(object));
}

void addLayer(ispy::Level& level, const char* name) {
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    level.addLayer(std::move(layer));
}

// The states a board takes a zoom handler through, and a click on its spot.
std::size_t driveZoom(ispy::ZoomAction& zoom) {
    ispy::ISpyZoomActionHandler* handler = zoom.mHandler.get();
    if (handler == nullptr) return 0;
    std::size_t sum = 0;
    for (int state : {0, 1, 2, 5, 3, 4}) {
        sum += static_cast<std::size_t>(handler->onState(state));
        sum += static_cast<std::size_t>(handler->update(state, 0.01f));
        if (state == 5) handler->ButtonDepress(100);
    }
    return sum + handler->mActions.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        ispy::registerSceneKeys();
        return true;
    }();
    (void)registered;

    XmlDocument document;
    if (!document.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml"))
        return 0;

    ispy::Level level;
    ispy::Object* owner = addObject(level, "owner");
    addObject(level, "door");
    addObject(level, "[top]");
    addLayer(level, "a");
    addLayer(level, "b");
    auto group = std::make_unique<ispy::LayerGroup>();
    group->setName("grp");
    group->addLayer(level.findLayer("a"), true);
    level.addLayer(std::move(group));
    ispy::Flags& flags = level.getFlags();
    flags.setVariable("chosen", "door");
    flags.setVariable("list", "a, b, c");
    flags.setVariable("n", "2147483647");
    flags.setVariable("i", "1");
    flags.setFlags("a,b");
    flags.Variables["self"].Value = "{self}";
    flags.Variables["loop"].Value = "x{loop}y";

    std::vector<std::unique_ptr<ispy::ActionList>> lists;
    const TiXmlNode* root = document.root().ToNode();
    for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        auto list = std::make_unique<ispy::ActionList>();
        list->load(owner, XmlNode(document.root(), e->ValueStr(), e));
        lists.push_back(std::move(list));
    }

    std::size_t sum = 0;
    for (auto& list : lists) {
        sum += list->run(owner, true) ? 1 : 0;
        level.update(0.01f);
        sum += list->run(owner, false) ? 1 : 0;
        for (const auto& action : *list) {
            sum += action->describe().size();
            if (auto* zoom = dynamic_cast<ispy::ZoomAction*>(action.get())) sum += driveZoom(*zoom);
            action->reset();
        }
        sum += list->run(nullptr, true) ? 1 : 0;
    }
    level.update(0.01f);
    sum += flags.describe().size();
    gSink = sum;
    return 0;
}
