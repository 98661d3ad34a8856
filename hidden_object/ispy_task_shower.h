#pragma once

// ispy::ISpyTaskShower: the list of things the player must find in one hidden-object scene.
// It owns the tasks, builds them from the level (clicker objects, then Task records), counts
// finds down, decides which tasks are active and which comes next, picks the object a hint
// points at, and raises the task flags "[name_changed]", "[name_completed]" and
// "[name_activated]" that the level's lists react to. The game's task panel derives from it;
// a board without a panel uses it as it is.

#include "base/geometry.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace quendal::ser {
struct Access;
}

namespace ispy {

class Flags;
class Level;
class Object;
struct HintRequest;

class ISpyTaskShower {
public:
    // How a task was made.
    enum TaskKind {
        kClickerTask = 1,
        kRecordTask = 2,
        kBlockerTask = 4,
    };

    // One task; owned by the list from creation until the find that completes it.
    struct TaskData {
        // Empty, for the save and load declarations.
        TaskData() = default;
        // The name with its level texts: the display text (the name when the level table has
        // none) and the plural text (name + "_multiple", empty when missing).
        explicit TaskData(const std::string& taskName);
        virtual ~TaskData() = default;
        TaskData(const TaskData&) = delete;
        TaskData& operator=(const TaskData&) = delete;

        bool active = false;
        bool hidden = false;
        bool story = false;
        bool lastAvailable = true;
        std::string name;
        std::string displayText;
        std::string pluralText;
        std::string nextTask;
        std::string hintText;
        int count = 1;
        // The count the level's files gave the task (0 for a record a state load made): a
        // saved count is a count of this task only within 1 .. this.
        int builtCount = 0;
        int kind = kClickerTask;
        int priority = 0;
        // The objects still to find (not owned).
        std::list<Object*> objects;
    };

    // A test the scene interface gives `pickHintObject`: whether the object may be hinted now.
    class HintFilter {
    public:
        virtual ~HintFilter() = default;
        [[nodiscard]] virtual bool accepts(Object* object) = 0;
    };

    // The level may be null: then no flag is raised and every task is available.
    explicit ISpyTaskShower(Level* level);
    // Deletes every task.
    virtual ~ISpyTaskShower();
    ISpyTaskShower(const ISpyTaskShower&) = delete;
    ISpyTaskShower& operator=(const ISpyTaskShower&) = delete;

    // remaining = countRemaining, total = the stored total; answers remaining.
    virtual int getCounts(int& remaining, int& total);
    // The tasks that are not hidden.
    [[nodiscard]] virtual int countRemaining();
    // One object of a task found (the object may be null). True when it completed the task,
    // which is then deleted.
    virtual bool objectFound(const std::string& name, Object* object);
    virtual void activateAllTasks();
    // Clicker objects in level order, then Task records in file order; stores and answers
    // the total (countRemaining).
    virtual int loadTasks();
    // A name already listed only counts one more (and keeps the object); a new one takes
    // "next" and "priority" from the level's dependency entry.
    virtual void addTask(const std::string& name, Object* object, int kind, bool hidden, bool story,
                         const std::string& hintText);
    // The finished task's next task when it is listed, available and not hidden; else a
    // random candidate (blockers first, else the best priority); null when none.
    [[nodiscard]] virtual TaskData* chooseNextTask(TaskData* finished);
    // A random object of the active, not hidden tasks, preferring those without a special
    // hint that the filter accepts; remembered as the last hint object.
    [[nodiscard]] virtual Object* pickHintObject(HintFilter* filter);
    // Fills the hint of the picked object; see the .cpp for the three outcomes.
    virtual bool getHint(HintFilter* filter, HintRequest& out);
    [[nodiscard]] virtual bool isEmpty() { return tasks.empty(); }
    // Where a found object flies; (0, 0) here.
    [[nodiscard]] virtual Kit::Point getTargetPoint(const std::string& name, Object* object) {
        return {0, 0};
    }
    // The board asks this before it finishes the scene; nothing is ever pending here.
    [[nodiscard]] virtual bool isIdle() { return true; }
    // Sets the task's and its objects' enabled state; activation raises "[name_activated]".
    // A null task does nothing.
    virtual void setTaskActive(TaskData* task, bool active);
    // Called after every counted find with the task and the task to show next (either may
    // be null).
    virtual void onTaskProgress(TaskData* task, TaskData* next) {}
    // Whether a task (or a special "[…]" name) is still listed with something to find.
    [[nodiscard]] virtual bool isNeeded(const std::string& name, Object* object);
    [[nodiscard]] virtual bool isObjectNeeded(Object* object);
    // "[all_clickers]": a task still holds a clicker object; "[last]": more than one task
    // that is not hidden remains; anything else: false.
    [[nodiscard]] virtual bool checkSpecialName(const std::string& name);
    // Developer switch: on activates every task; off keeps active the shown and hidden ones.
    virtual void toggleAllTasksActive();
    [[nodiscard]] virtual bool hasTask(const std::string& name, Object* object);
    [[nodiscard]] virtual bool isTaskShown(TaskData* task) { return true; }
    // The level's unlock rule, with isNeeded as its "still listed" test. Without a level:
    // true. Once true, always true (the dependency entry is gone).
    [[nodiscard]] virtual bool isTaskAvailable(TaskData* task);
    // Hidden tasks follow their availability, every other task goes inactive; then `count`
    // tasks are chosen and activated.
    virtual void startTasks(int count);
    virtual void onTaskCountChanged(bool completed, TaskData* task) {}
    // Called just before a completed task is deleted.
    virtual void onTaskCompleted(TaskData* task, const std::string& name, Object* object) {}
    // A hidden task whose availability changed since the last pass becomes active or
    // inactive with it.
    virtual void refreshHiddenTasks();
    // By name (exact); by object, falling back to the object's task name; else the end.
    [[nodiscard]] virtual std::list<TaskData*>::iterator findTask(const std::string& name, Object* object);
    [[nodiscard]] virtual TaskData* createTaskData(const std::string& name, Object* object, int kind,
                                                   bool hidden, bool story, const std::string& hintText);

    // Takes a record out of the list (a no-op for one not listed) and keeps it until the list
    // itself goes: a state load drops tasks its archive does not name, and the task panel's
    // entries may still point at them. A record nobody listed is kept the same way.
    void retireTask(TaskData* task);
    // Keeps an object that only the retired or listed records point at until the list goes.
    void retireObject(Object* object);
    // A state load has replaced the records' state and unlisted the finished tasks: what shows
    // the list follows it. Nothing in the plain list.
    virtual void afterStateLoad() {}
    [[nodiscard]] const std::vector<std::unique_ptr<TaskData>>& getRetiredTasks() const {
        return retiredTasks;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Object>>& getRetiredObjects() const {
        return retiredObjects;
    }

    [[nodiscard]] const std::list<TaskData*>& getTasks() const { return tasks; }
    [[nodiscard]] Level* getLevel() const { return level; }
    [[nodiscard]] Object* getLastHintObject() const { return lastHintObject; }
    [[nodiscard]] int getTotal() const { return total; }
    void setTotal(int value) { total = value; }
    [[nodiscard]] bool areAllTasksActive() const { return allTasksActive; }

protected:
    // The flag set of the level the scene interface shows (the level's own without one);
    // null without a level.
    [[nodiscard]] Flags* currentFlags() const;
    // Raises "[name + suffix]" on the current flag set; nothing without a level.
    void raiseTaskFlag(const std::string& name, const char* suffix) const;

    Object* lastHintObject = nullptr;
    int total = 0;
    Level* level = nullptr;
    std::list<TaskData*> tasks;
    bool allTasksActive = false;

private:
    friend struct quendal::ser::Access;

    std::vector<std::unique_ptr<TaskData>> retiredTasks;
    std::vector<std::unique_ptr<Object>> retiredObjects;
};

} // namespace ispy
