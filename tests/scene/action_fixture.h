#pragma once

// A small level for action tests: objects by name, the level's flag set, action elements
// parsed from text, and a sound system that records what it was asked to play and stop.

#include "scene/action.h"
#include "scene/action_list.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include "game/sound/abstract_sound_system.h"
#include "game/xml_document.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scene_test {

class ScriptScene {
public:
    ScriptScene();
    // A new object of the level under that name.
    ispy::Object* add(const std::string& name);
    [[nodiscard]] ispy::Flags& flags();
    // One level update, whose last step runs the queued lists.
    void runDeferred();

    ispy::Level level;
};

// Parses `xml` and addresses its first top-level element named `element`. The document must
// outlive the node.
XmlNode parseElement(XmlDocument& document, std::string_view xml, const std::string& element = "Action");

// One action built through the registry from the first `Action` element of `xml` (its "name"
// picks the type), owned by `owner`.
std::unique_ptr<ispy::Action> makeAction(std::string_view xml, ispy::Object* owner);

class RecordingSounds : public AbstractSoundSystem {
public:
    void play(std::string id) override { mCalls.push_back("play " + id); }
    void stop(std::string id) override { mCalls.push_back("stop " + id); }
    std::vector<std::string> mCalls;
};

} // namespace scene_test
