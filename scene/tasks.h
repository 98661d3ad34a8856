#pragma once

// What a level keeps of its tasks: the task records of its meta file, in file order, and the
// dependency table that keeps a task locked until a flag condition holds and other tasks are
// gone from the task list. The task list of the hidden-object scene takes the records when
// it is built and asks the table, through `unlockTask`, whether a task may become active.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Texts;
class XmlNode;

namespace ispy {

class Flags;
class Level;
class Object;

// One `Task` element.
struct TaskRecord {
    std::string name;
    // The level object named by "object" when the record was read, or null.
    Object* object = nullptr;
    bool hidden = false;
    // Kind 4 in the task list when set, kind 2 otherwise.
    bool blocker = false;
    bool story = false;
    // The text of the "hint" id; empty without the attribute.
    std::string hint;
};

// Reads a `Task` element; the object is looked up in `level`, the hint in `texts`.
[[nodiscard]] TaskRecord readTaskRecord(const XmlNode& node, const Level& level, const Texts& texts);

// What must hold before a task may become active.
struct DependencyEntry {
    // Condition on the scene's current flags; empty is always true.
    std::string flags;
    // Names of tasks that must no longer be listed.
    std::vector<std::string> tasks;
    // The task to prefer activating when this one completes.
    std::string next;
    // Rank among unlocked tasks: the highest is activated.
    int priority = 0;
};

// The characters that separate the names of a dependency's "tasks" text.
inline constexpr std::string_view kDependencyTaskDelimiters = " .,;|";

// Task name -> dependency entry (names compared exactly).
class DependencyTable {
public:
    // Answers whether a task name is still in the caller's task list.
    using StillListed = std::function<bool(const std::string& task)>;

    // Reads a `Dependency` element into the entry of its "task", created when missing; an
    // existing entry is refilled whole (its earlier "tasks" list is replaced).
    void read(const XmlNode& node);

    // The unlock rule. A task without an entry is unlocked. Otherwise it is locked while the
    // entry's condition is false on `flags` (the flags of the scene's current level) or
    // while any of the entry's tasks is still listed; once unlocked its entry is removed,
    // so it is not tested again.
    bool unlockTask(const std::string& task, const Flags& flags, const StillListed& stillListed);

    // The entry of a task, or null.
    [[nodiscard]] const DependencyEntry* find(const std::string& task) const;
    // Drops the entry of a task (a completed task's own entry); nothing when there is none.
    void remove(const std::string& task) { mEntries.erase(task); }
    // Moves the other table's entries in, each replacing an entry of the same task; the other
    // is left empty.
    void takeOver(DependencyTable& other) {
        for (auto& [task, entry] : other.mEntries)
            mEntries[task] = std::move(entry);
        other.mEntries.clear();
    }

    [[nodiscard]] const std::map<std::string, DependencyEntry>& entries() const { return mEntries; }
    [[nodiscard]] bool empty() const { return mEntries.empty(); }

private:
    std::map<std::string, DependencyEntry> mEntries;
};

} // namespace ispy
