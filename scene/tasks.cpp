/*
 * Reads task records and dependency entries from XML and decides when a task may become active.
 * `read` fills a map keyed by task name, and `unlockTask` tests an entry's flags first, then its
 * task list. A successful test erases the entry, so asking changes the table, while `find` only
 * looks.
 */
#include "scene/tasks.h"

#include "scene/flags.h"
#include "scene/level.h"

#include "game/text_parsing.h"
#include "game/texts.h"
#include "game/xml_node.h"

#include <algorithm>

namespace ispy {

TaskRecord readTaskRecord(const XmlNode& node, const Level& level, const Texts& texts) {
    TaskRecord record;
    record.name = node.getString("name");
    record.object = level.findObject(node.getString("object"));
    record.hidden = node.getBool("hidden");
    record.blocker = node.getBool("blocker");
    record.story = node.getBool("story");
    if (node.hasAttribute("hint")) record.hint = texts.getText(node.getString("hint"));
    return record;
}

void DependencyTable::read(const XmlNode& node) {
    DependencyEntry& entry = mEntries[node.getString("task")];
    entry.flags = node.getString("flags");
    SplitString(entry.tasks, node.getString("tasks"), kDependencyTaskDelimiters);
    entry.next = node.getString("next");
    entry.priority = node.getInt("priority");
}

bool DependencyTable::unlockTask(const std::string& task, const Flags& flags,
                                 const StillListed& stillListed) {
    const auto found = mEntries.find(task);
    if (found == mEntries.end()) return true;
    const DependencyEntry& entry = found->second;
    if (!flags.checkCondition(entry.flags)) return false;
    // With an empty task list this is false, so the flag condition alone decides.
    if (std::any_of(entry.tasks.begin(), entry.tasks.end(), stillListed)) return false;
    mEntries.erase(found);
    return true;
}

// The pointer leads into the map, so it dangles once that entry is erased, including by a
// successful `unlockTask`.
const DependencyEntry* DependencyTable::find(const std::string& task) const {
    const auto found = mEntries.find(task);
    return found == mEntries.end() ? nullptr : &found->second;
}

} // namespace ispy
