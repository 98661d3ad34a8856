#pragma once

// GoalContainer: the goal text of a level, read from its "Goal" element. The mini-game board,
// the hidden-object board and the sublocations carry one as a base; the scene interface reads
// the goal text of the current board.

#include <string>

class XmlDocument;
class XmlNode;

class GoalContainer {
public:
    GoalContainer() = default;
    virtual ~GoalContainer() = default;

    // When `node` is given and has a child "Goal", the container's text becomes the text-table
    // entry for that child's "id"; otherwise, when the document has a top-level "Goal", the
    // same from that element; otherwise the text stays as it was.
    static void readGoal(const XmlDocument& level, const XmlNode* node, GoalContainer& container);

    [[nodiscard]] const std::string& getGoalText() const { return mGoalText; }
    void setGoalText(const std::string& text) { mGoalText = text; }

private:
    std::string mGoalText;
};
