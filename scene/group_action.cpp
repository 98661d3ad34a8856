/*
 * Finds a layer group in the owner's level and applies the add list before the remove list, so
 * removal has the last word on a layer named in both.
 */
#include "scene/group_action.h"

#include "scene/layer_group.h"
#include "scene/level.h"

#include "game/text_parsing.h"

#include <vector>

namespace ispy {

void GroupAction::load(XmlNode node) {
    Action::load(node);
    mGroup = node.getString("group");
    mAdd = node.getString("add");
    mRemove = node.getString("remove");
}

void GroupAction::execute() {
    Level* level = getOwnerLevel();
    if (level == nullptr) return;
    auto* group = dynamic_cast<LayerGroup*>(level->findLayer(expandText(mGroup)));
    if (group == nullptr) return;
    std::vector<std::string> names;
    SplitString(names, mAdd, ",;");
    for (const std::string& name : names) {
        // Empty pieces were skipped, so front() has a character to read. The plus is tested before
        // expansion, so one inside a variable's value stays part of the name.
        const bool assign = name.front() == '+';
        group->addLayer(level->findLayer(expandText(assign ? name.substr(1) : name)), assign);
    }
    SplitString(names, mRemove, ",;");
    for (const std::string& name : names)
        group->removeLayer(level->findLayer(expandText(name)));
}

} // namespace ispy
