// GoalContainer::readGoal: the node's "Goal" before the document's, nothing kept from a missing
// element. Without a running game the text table answers the id itself.

#include "hidden_object/goal_container.h"

#include "game/xml_document.h"
#include "game/xml_node.h"

#include <gtest/gtest.h>

namespace {

struct GoalCase {
    const char* name;
    const char* document;
    bool passNode;
    const char* expected;
};

TEST(GoalContainerTest, ReadsTheNodesGoalThenTheDocumentsThenKeepsTheText) {
    const GoalCase cases[] = {
        {"node's goal wins", R"(<Goal id="DOC"/><Sub><Goal id="SUB"/></Sub>)", true, "SUB"},
        {"node without goal: document's", R"(<Goal id="DOC"/><Sub/>)", true, "DOC"},
        {"no node: document's", R"(<Goal id="DOC"/><Sub><Goal id="SUB"/></Sub>)", false, "DOC"},
        {"no goal anywhere: kept", R"(<Sub/>)", true, "BEFORE"},
        {"nested goal not read without the node", R"(<Sub><Goal id="SUB"/></Sub>)", false, "BEFORE"},
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        ASSERT_TRUE(document.loadFromText(c.document, "goal.xml"));
        GoalContainer container;
        container.setGoalText("BEFORE");
        const XmlNode sub = document.child("Sub");
        GoalContainer::readGoal(document, c.passNode ? &sub : nullptr, container);
        EXPECT_EQ(container.getGoalText(), c.expected);
    }
}

} // namespace
