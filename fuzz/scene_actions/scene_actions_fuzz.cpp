// Loads an action list from every top-level element of arbitrary XML (the "action" attribute
// and `Action` children, with every registered key) and runs it against a small level: once
// allowing deferral, through the level's update (the deferred step), once more without
// deferral, and again after a reset. The level's variables refer to objects, to lists and
// numbers, and to themselves; its scene interface is the game's kind (small hints, task
// counter) with a sublocation that never closes; it has two layers and a layer group. Zoom
// handlers are driven through every state of the board's protocol and clicked. The sanitizers
// watch every access.

#include "fuzz/reader_probe.h"
#include "scene/action_list.h"
#include "scene/flags.h"
#include "scene/game_interface_hooks.h"
#include "scene/interface_actions.h"
#include "scene/layer_group.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"
#include "scene/scene_keys.h"
#include "scene/sublocation_base.h"
#include "scene/zoom_action.h"

#include "game/creator_registry.h"
#include "game/tutorial_events.h"
#include "game/xml_document.h"

#include <tinyxml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

volatile std::size_t gSink;

// The game's scene interface, answering from small state: a sublocation stays open (so a
// sublocation action that waits for a close waits), the inventory holds "key".
class FuzzSceneInterface : public ispy::SceneInterface, public SmallHintHost, public TaskTotalHost {
public:
    explicit FuzzSceneInterface(ispy::Level& level) : mLevel(&level) {}
    [[nodiscard]] ispy::Level* getCurrentLevel() const override { return mLevel; }
    void setCurrentLevel(ispy::Level* level) override { mLevel = level; }
    void setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) override {
        if (shown && sublocation != nullptr) mOpen = sublocation->getName();
    }
    void taskObjectFound(const std::string& task, ispy::Object*) override { mCalls += task.size(); }
    [[nodiscard]] ispy::Object* findObject(const std::string& name) const override {
        return mLevel->findObject(name);
    }
    bool findObject(ispy::Object* object) override { return object != nullptr; }
    void showMessage(ispy::Object*, const std::string& message, const std::string&) override {
        mCalls += message.size();
    }
    void showMessage(ispy::Object*, const std::string& message) override { mCalls += message.size(); }
    void addToInventory(ispy::Object*) override { ++mCalls; }
    void itemRemoved(ispy::Object*) override { ++mCalls; }
    void callFunction(const std::string& name, ispy::Object*, const std::string& params) override {
        mCalls += name.size() + params.size();
    }
    [[nodiscard]] std::string currentSublocation() const override { return mOpen; }
    [[nodiscard]] bool isHoverTracking() const override { return mHover; }
    void setHoverTracking(bool enabled) override { mHover = enabled; }
    void setHoverTrackingTime(float) override { ++mCalls; }
    void setSpotActive(bool) override { ++mCalls; }
    void dropHeldItem() override { ++mCalls; }
    [[nodiscard]] bool hasItem(const std::string& name) const override { return name == "key"; }
    [[nodiscard]] ispy::Object* findItem(const std::string& name) const override {
        return mLevel->findObject(name);
    }
    [[nodiscard]] ispy::SublocationHandler* getSublocationHandler() const override { return nullptr; }
    void showSmallHint(const SmallHintRequest& request) override { mCalls += request.text.size(); }
    void hideSmallHint() override { ++mCalls; }
    void setTotalTasksCount(int) override { ++mCalls; }

    ispy::Level* mLevel;
    std::string mOpen = "attic";
    bool mHover = true;
    std::size_t mCalls = 0;
};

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
        // As the application's constructor does.
        getActionRegistry().registerCreator(
            "Message", [] { return std::unique_ptr<ispy::Action>(new TbMessageAction); });
        return true;
    }();
    (void)registered;

    // The document is the first thing read from the input, so a file that does not parse
    // has reached the reader too.
    fuzz::readerEntered();
    XmlDocument document;
    if (!document.loadFromText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml"))
        return 0;

    ispy::Level level;
    FuzzSceneInterface sceneInterface(level);
    level.setSceneInterface(&sceneInterface);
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
            if (auto* zoom = dynamic_cast<ispy::ZoomAction*>(action)) sum += driveZoom(*zoom);
            action->reset();
        }
        sum += list->run(nullptr, true) ? 1 : 0;
    }
    level.update(0.01f);
    sum += flags.describe().size() + sceneInterface.mCalls;
    gSink = sum;
    // Posted tutorial events would pile up from one input to the next.
    getTutorialEventQueue().clear();
    return 0;
}
