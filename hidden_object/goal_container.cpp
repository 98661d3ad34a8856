/*
 * Chooses which Goal element supplies a level's text, the more specific node winning over the
 * document, and looks its id up in the text table.
 */
#include "hidden_object/goal_container.h"

#include "boards/board_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

void GoalContainer::readGoal(const XmlDocument& level, const XmlNode* node, GoalContainer& container) {
    XmlNode goal;
    if (node != nullptr && node->hasChild("Goal"))
        goal = node->child("Goal");
    else if (level.hasChild("Goal"))
        goal = level.child("Goal");
    else
        return;
    container.mGoalText = boards::textFor(goal.getString("id"));
}
