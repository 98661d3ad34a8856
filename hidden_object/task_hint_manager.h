#pragma once

// tb_ispy::TaskHintManager: the level's conditional hints per task, read from the "TaskHints"
// element of the level's meta document. For a task the player asks a hint on, it tells which
// object to point at and which entry (type, text, time) applies now; without an applying
// entry it picks one of the task's objects still to find.

#include "hidden_object/ispy_task_shower.h"

#include <map>
#include <string>
#include <vector>

class XmlDocument;

namespace ispy {
class Level;
class Object;
} // namespace ispy

namespace tb_ispy {

class TaskHintManager {
public:
    struct HintEntry {
        // Flag expression that must hold on the shown location's flags; empty always holds.
        std::string condition;
        // The object to point at, looked up in the shown location.
        std::string objTarget;
        // "ShowText", "ShowObject" or "ShowObjectAndText".
        std::string type;
        std::string text;
        // Seconds the text shows; 0 or less: the bubble's default.
        float time = 0.0f;
    };

    TaskHintManager() = default;
    virtual ~TaskHintManager() = default;
    TaskHintManager(const TaskHintManager&) = delete;
    TaskHintManager& operator=(const TaskHintManager&) = delete;

    // Empties the table, then reads the "TaskHints" element: every "Task" ("name") makes its
    // (possibly empty) list, every "Hint" under it appends an entry. A "Task" of a name met
    // before appends to that name's list.
    void load(const XmlDocument& meta);

    // The first entry of the task whose condition holds on the flags of the location the
    // scene interface shows decides: the object named objTarget there, else in the panel's own
    // level (a close-up is shown and the object lies in the scene: the hint shows the way), null
    // when neither has one (the search still ends), and the entry. Without one the entry is null and the
    // object is chooseTaskObject of the panel's task of that name (null when the panel no longer lists it,
    // e.g. a completed task whose entry is still fading).
    void lookup(const ispy::ISpyTaskShower& taskPanel, const std::string& taskName, ispy::Object*& objectOut,
                const HintEntry*& entryOut) const;

    // Among the task's objects: the first still to find that counts for the task and lies in
    // `shown`, else the first still to find that counts, else the first that does not count
    // for the task; null when none.
    [[nodiscard]] static ispy::Object* chooseTaskObject(const ispy::ISpyTaskShower::TaskData* task,
                                                        const ispy::Level* shown);

    // The level the scene interface of the panel's level shows (the panel's level without an
    // interface); null without a level.
    [[nodiscard]] static ispy::Level* shownLevel(const ispy::ISpyTaskShower& taskPanel);

    [[nodiscard]] const std::map<std::string, std::vector<HintEntry>>& getTasks() const { return tasks; }

private:
    std::map<std::string, std::vector<HintEntry>> tasks;
};

} // namespace tb_ispy
