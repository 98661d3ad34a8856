/*
 * Finds what a hint for a task should point at. load fills a table of hint entries by task name;
 * lookup takes the first entry whose condition holds in the level on screen, and turns to the
 * task's own objects when none does. The level on screen may be a close-up rather than the panel's
 * level, so both are searched for the entry's target.
 */
#include "hidden_object/task_hint_manager.h"

#include "game/xml_document.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"

namespace tb_ispy {

void TaskHintManager::load(const XmlDocument& meta) {
    // Loading replaces the whole table, so entry pointers handed out by lookup are invalid from
    // here on.
    tasks.clear();
    const XmlNode hints = meta.child("TaskHints");
    for (XmlNode task = hints.child("Task"); task.isValid(); task.next()) {
        // Tasks that repeat a name add to one list, in document order, and that order is the
        // priority in lookup.
        std::vector<HintEntry>& entries = tasks[task.getString("name")];
        for (XmlNode hint = task.child("Hint"); hint.isValid(); hint.next()) {
            HintEntry entry;
            entry.condition = hint.getString("condition");
            entry.type = hint.getString("type");
            entry.objTarget = hint.getString("objTarget");
            // An absent text or time keeps the entry's default.
            if (hint.hasAttribute("text")) entry.text = hint.getString("text");
            if (hint.hasAttribute("time")) entry.time = hint.getFloat("time");
            entries.push_back(std::move(entry));
        }
    }
}

ispy::Level* TaskHintManager::shownLevel(const ispy::ISpyTaskShower& taskPanel) {
    ispy::Level* level = taskPanel.getLevel();
    if (level == nullptr) return nullptr;
    ispy::SceneInterface* sceneInterface = level->getSceneInterface();
    ispy::Level* shown = sceneInterface != nullptr ? sceneInterface->getCurrentLevel() : nullptr;
    // Falls back to the panel's own level when no interface or current level is there.
    return shown != nullptr ? shown : level;
}

void TaskHintManager::lookup(const ispy::ISpyTaskShower& taskPanel, const std::string& taskName,
                             ispy::Object*& objectOut, const HintEntry*& entryOut) const {
    objectOut = nullptr;
    entryOut = nullptr;
    ispy::Level* shown = shownLevel(taskPanel);
    if (const auto found = tasks.find(taskName); found != tasks.end()) {
        for (const HintEntry& entry : found->second) {
            // Without a level there are no flags: only an entry without condition holds.
            const bool holds = shown != nullptr ? shown->getFlags().checkCondition(entry.condition)
                                                : entry.condition.empty();
            if (!holds) continue;
            objectOut = shown != nullptr ? shown->findObject(entry.objTarget) : nullptr;
            // Named in the scene but not in the close-up shown (the vase in the hall, asked for
            // in the cabinet): the object of the panel's own level, to which the hint shows the
            // way. Without it the pick would show nothing at all.
            if (objectOut == nullptr && shown != nullptr && taskPanel.getLevel() != shown)
                objectOut = taskPanel.getLevel()->findObject(entry.objTarget);
            // The first entry that holds settles the search even if its target was found in
            // neither level; the caller then gets an entry with a null object.
            entryOut = &entry;
            return;
        }
    }
    // Reached when no entry holds: the object comes from the panel's task and the entry stays
    // null.
    for (const ispy::ISpyTaskShower::TaskData* task : taskPanel.getTasks()) {
        if (task->name != taskName) continue;
        objectOut = chooseTaskObject(task, shown);
        return;
    }
}

// Prefers an object still to be found in the shown level, then the first one still to be found
// elsewhere, then the first without a clicker. For A without clicker, B found, C unfound elsewhere
// and D unfound here, the answer is D; without D it is C, and without C it is A. Null when all
// have clickers and are found.
ispy::Object* TaskHintManager::chooseTaskObject(const ispy::ISpyTaskShower::TaskData* task,
                                                const ispy::Level* shown) {
    if (task == nullptr) return nullptr;
    ispy::Object* firstToFind = nullptr;
    ispy::Object* firstNotCounting = nullptr;
    for (ispy::Object* object : task->objects) {
        if (object == nullptr) continue;
        if (!object->hasClicker) {
            if (firstNotCounting == nullptr) firstNotCounting = object;
            continue;
        }
        if (object->Found) continue;
        if (shown != nullptr && object->getLevel() == shown) return object;
        if (firstToFind == nullptr) firstToFind = object;
    }
    return firstToFind != nullptr ? firstToFind : firstNotCounting;
}

} // namespace tb_ispy
