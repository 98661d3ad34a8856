/*
 * Runs the find list of one hidden-object scene: it builds named tasks from the level, counts
 * finds down, and picks the tasks to activate and the objects to hint at. loadTasks must come
 * before startTasks, which can only choose among listed tasks; after that objectFound drives the
 * flow, one find at a time. These steps share the task list, searched through findTask by name or
 * by object. Whether a task may start is decided by the level's dependencies, which ask back
 * through isNeeded whether other tasks are still open. Progress goes out as flags on the level
 * being shown and through virtual hooks, so listeners can act on the list while a method is still
 * running.
 */
#include "hidden_object/ispy_task_shower.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/level_texts.h"
#include "platform/crt_random.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"
#include "scene/spec_layer.h"

#include <algorithm>
#include <vector>

namespace ispy {

namespace {

BaseApp* currentApp() {
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

std::string resolved(const std::string& id) {
    BaseApp* app = currentApp();
    return app != nullptr ? app->resolveText(id) : id;
}

// A uniform index below n (n > 0) from the runtime library's generator.
template <class T> T* pickRandom(const std::vector<T*>& list) {
    // The empty test must come first, because a remainder by size 0 is undefined. With 5 entries,
    // a drawn 17 gives index 2.
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(platform::Rand()) % list.size()];
}

} // namespace

// Without an app or a text table the name itself is displayed and the plural text stays empty.
ISpyTaskShower::TaskData::TaskData(const std::string& taskName) : name(taskName) {
    BaseApp* app = currentApp();
    if (app != nullptr && app->levelTexts != nullptr) {
        displayText = app->levelTexts->getText(name);
        pluralText = *app->levelTexts->findText(name + "_multiple");
    } else {
        displayText = name;
    }
}

ISpyTaskShower::ISpyTaskShower(Level* taskLevel) : level(taskLevel) {}

// Only listed tasks need a delete here. Retired ones belong to unique pointers, and retireTask
// unlists a task before keeping it, so the two groups stay apart.
ISpyTaskShower::~ISpyTaskShower() {
    for (TaskData* task : tasks)
        delete task;
}

void ISpyTaskShower::retireTask(TaskData* task) {
    if (task == nullptr) return;
    tasks.remove(task);
    const bool kept =
        std::any_of(retiredTasks.begin(), retiredTasks.end(),
                    [task](const std::unique_ptr<TaskData>& held) { return held.get() == task; });
    // A second unique pointer to the same task would delete it twice, hence the search before
    // keeping it.
    if (!kept) retiredTasks.emplace_back(task);
}

void ISpyTaskShower::retireObject(Object* object) {
    if (object == nullptr) return;
    const bool kept =
        std::any_of(retiredObjects.begin(), retiredObjects.end(),
                    [object](const std::unique_ptr<Object>& held) { return held.get() == object; });
    if (!kept) retiredObjects.emplace_back(object);
}

Flags* ISpyTaskShower::currentFlags() const {
    if (level == nullptr) return nullptr;
    // While a sublocation with its own level is open, the interface shows that level, and the
    // scene's lists listen on its flags.
    SceneInterface* sceneInterface = level->getSceneInterface();
    Level* shown = sceneInterface != nullptr ? sceneInterface->getCurrentLevel() : nullptr;
    return &(shown != nullptr ? shown : level)->getFlags();
}

void ISpyTaskShower::raiseTaskFlag(const std::string& name, const char* suffix) const {
    // A task "key" with the suffix "_changed" raises "[key_changed]".
    if (Flags* flags = currentFlags()) flags->setFlags("[" + name + suffix + "]");
}

int ISpyTaskShower::getCounts(int& remaining, int& totalOut) {
    remaining = countRemaining();
    totalOut = total;
    return remaining;
}

// Counts tasks, not objects: a visible task with three objects left adds 1.
int ISpyTaskShower::countRemaining() {
    return static_cast<int>(
        std::count_if(tasks.begin(), tasks.end(), [](const TaskData* t) { return !t->hidden; }));
}

bool ISpyTaskShower::objectFound(const std::string& name, Object* object) {
    // A multitask object is switched off by the find itself, even when no task matches it.
    if (object != nullptr && object->multitask) object->Enabled = false;
    const auto found = findTask(name, object);
    if (found == tasks.end()) return false;
    TaskData* task = *found;
    // The count drops before the refresh because isNeeded tests for a count above 0. A task going
    // from 1 to 0 therefore already reads as done, and hidden tasks waiting for it can activate
    // within this same find.
    --task->count;
    refreshHiddenTasks();
    // The object leaves the list only after findTask has run, since a find without a name is
    // matched through these lists. A null or unlisted object erases nothing, yet the find still
    // counts.
    const auto listed = std::find(task->objects.begin(), task->objects.end(), object);
    if (listed != task->objects.end()) task->objects.erase(listed);
    // A count of 3 falls to 2 and ends here with "_changed"; only the find that brings it to 0
    // goes on to complete the task.
    if (task->count > 0) {
        raiseTaskFlag(task->name, "_changed");
        onTaskCountChanged(false, task);
        onTaskProgress(task, task);
        return false;
    }
    onTaskCountChanged(true, task);
    if (isTaskShown(task)) {
        TaskData* next = chooseNextTask(task);
        onTaskProgress(task, next);
        if (next != nullptr) setTaskActive(next, true);
    }
    if (level != nullptr) level->getDependencies().remove(task->name);
    raiseTaskFlag(task->name, "_completed");
    // The name is passed by reference from the task itself, so the task must outlive this call. A
    // hook that wants to keep the name needs its own copy.
    onTaskCompleted(task, task->name, object);
    // The hooks above may have changed the list; take the task out wherever it is now.
    tasks.remove(task);
    delete task;
    return true;
}

void ISpyTaskShower::activateAllTasks() {
    for (TaskData* task : tasks)
        setTaskActive(task, true);
}

int ISpyTaskShower::loadTasks() {
    if (level != nullptr) {
        for (const auto& object : level->getObjects())
            if (object->hasClicker)
                addTask(object->taskName, object.get(), kClickerTask, false, false, std::string());
        for (const TaskRecord& record : level->getTasks())
            addTask(record.name, record.object, record.blocker ? kBlockerTask : kRecordTask, record.hidden,
                    record.story, record.hint);
    }
    // Taken after merging and without hidden tasks: three clickers sharing one name and one hidden
    // record give a total of 1.
    total = countRemaining();
    return total;
}

void ISpyTaskShower::addTask(const std::string& name, Object* object, int kind, bool hidden, bool story,
                             const std::string& hintText) {
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [&](const TaskData* t) { return t->name == name; });
    if (found != tasks.end()) {
        (*found)->builtCount = ++(*found)->count;
        if (object != nullptr) (*found)->objects.push_back(object);
        return;
    }
    TaskData* task = createTaskData(name, object, kind, hidden, story, hintText);
    task->builtCount = task->count;
    tasks.push_back(task);
    if (level != nullptr) {
        if (const DependencyEntry* entry = level->getDependencies().find(name)) {
            task->nextTask = entry->next;
            task->priority = entry->priority;
        }
    }
}

ISpyTaskShower::TaskData* ISpyTaskShower::chooseNextTask(TaskData* finished) {
    // A named follower is returned before blockers and priorities are looked at. If it is
    // unlisted, locked or hidden, the choice falls through to the general rules.
    if (finished != nullptr && !finished->nextTask.empty()) {
        const auto next = findTask(finished->nextTask, nullptr);
        if (next != tasks.end() && isTaskAvailable(*next) && !(*next)->hidden) return *next;
    }
    std::vector<TaskData*> candidates;
    if (allTasksActive) {
        for (TaskData* task : tasks)
            if (!isTaskShown(task)) candidates.push_back(task);
        return pickRandom(candidates);
    }
    bool anyBlocker = false;
    for (TaskData* task : tasks) {
        if (task->kind != kBlockerTask) continue;
        anyBlocker = true;
        if (!task->active && isTaskAvailable(task)) candidates.push_back(task);
    }
    // A blocker holds every other task back, even while it is itself locked.
    if (anyBlocker) return pickRandom(candidates);
    // Priorities 0, 2, 2, 1 leave the two tasks with 2: the first 2 clears the list, the second
    // joins it, and 1 is ignored. Since the best starts at 0, a task with a negative priority is
    // never drawn here.
    int best = 0;
    for (TaskData* task : tasks) {
        if (task->active || task->hidden || !isTaskAvailable(task)) continue;
        if (task->priority > best) {
            best = task->priority;
            candidates.clear();
            candidates.push_back(task);
        } else if (task->priority == best) {
            candidates.push_back(task);
        }
    }
    return pickRandom(candidates);
}

Object* ISpyTaskShower::pickHintObject(HintFilter* filter) {
    std::vector<Object*> preferred;
    std::vector<Object*> fallback;
    const Flags* flags = currentFlags();
    for (TaskData* task : tasks) {
        if (!task->active || task->hidden) continue;
        for (Object* object : task->objects) {
            if (object->Found) continue;
            if (object->hint != nullptr && !object->hint->enablementCondition.empty() && flags != nullptr &&
                !flags->checkCondition(object->hint->enablementCondition))
                continue;
            // Objects with a special hint skip the filter and serve only when no preferred object
            // exists. The remaining objects must pass the filter, if there is one.
            if (object->canHint() && !object->isDefaultHint()) {
                fallback.push_back(object);
            } else if (filter == nullptr || filter->accepts(object)) {
                preferred.push_back(object);
            }
        }
    }
    Object* chosen = pickRandom(preferred.empty() ? fallback : preferred);
    // An empty draw leaves the earlier hint object remembered.
    if (chosen != nullptr) lastHintObject = chosen;
    return chosen;
}

// Answers true when there is nothing to hint at or the object filled in its own hint, and false
// for the two default hints, so false does not mean that the request is empty.
bool ISpyTaskShower::getHint(HintFilter* filter, HintRequest& out) {
    Object* object = pickHintObject(filter);
    if (object == nullptr) {
        out.mKind = HintRequest::kShowText;
        out.mObject = nullptr;
        out.mValue = 0;
        out.mText = resolved("NO_OBJECT_FOR_HINT");
        return true;
    }
    if (object->getHint(out)) return true;
    if (object->specialFind) {
        out.mKind = HintRequest::kShowText;
        out.mText = resolved("TRY_TO_USE_INVENTORY");
    } else {
        out.mKind = HintRequest::kShowObject;
        out.mObject = object;
        out.mValue = 25000;
    }
    return false;
}

void ISpyTaskShower::setTaskActive(TaskData* task, bool active) {
    if (task == nullptr) return;
    task->active = active;
    for (Object* object : task->objects)
        object->Enabled = active;
    // Raised last, so listeners find the task and its objects already switched. It is raised again
    // when an active task is activated once more.
    if (active) raiseTaskFlag(task->name, "_activated");
}

bool ISpyTaskShower::isNeeded(const std::string& name, Object* object) {
    if (!name.empty() && name.front() == '[') return checkSpecialName(name);
    const auto found = findTask(name, object);
    return found != tasks.end() && (*found)->count > 0;
}

bool ISpyTaskShower::isObjectNeeded(Object* object) {
    // The empty name skips the special-name test and makes findTask search by object.
    return isNeeded(std::string(), object);
}

bool ISpyTaskShower::checkSpecialName(const std::string& name) {
    if (name == "[all_clickers]") {
        return std::any_of(tasks.begin(), tasks.end(), [](const TaskData* t) {
            return std::any_of(t->objects.begin(), t->objects.end(),
                               [](const Object* o) { return o->hasClicker; });
        });
    }
    // Two visible tasks give true, a single one gives false.
    if (name == "[last]") return countRemaining() > 1;
    return false;
}

void ISpyTaskShower::toggleAllTasksActive() {
    allTasksActive = !allTasksActive;
    for (TaskData* task : tasks)
        setTaskActive(task, allTasksActive || isTaskShown(task) || task->hidden);
}

bool ISpyTaskShower::hasTask(const std::string& name, Object* object) {
    return findTask(name, object) != tasks.end();
}

bool ISpyTaskShower::isTaskAvailable(TaskData* task) {
    if (level == nullptr) return true;
    // Cannot be null here, because currentFlags falls back to the level's own flags and the level
    // was checked above.
    const Flags* flags = currentFlags();
    return level->getDependencies().unlockTask(
        task->name, *flags, [this](const std::string& name) { return isNeeded(name, nullptr); });
}

void ISpyTaskShower::startTasks(int count) {
    // Visible tasks are all switched off first, so that leftovers from an earlier state do not
    // count as active when the choice below skips active tasks.
    for (TaskData* task : tasks) {
        if (task->hidden) {
            const bool available = isTaskAvailable(task);
            setTaskActive(task, available);
            task->lastAvailable = available;
        } else {
            setTaskActive(task, false);
        }
    }
    for (int i = 0; i < count; ++i) {
        TaskData* task = chooseNextTask(nullptr);
        // Activating each pick at once keeps the next round from drawing it again. When nothing is
        // left the pick is null: activation ignores it, but the progress hook is still called.
        setTaskActive(task, true);
        onTaskProgress(nullptr, task);
    }
}

void ISpyTaskShower::refreshHiddenTasks() {
    // Activation raises flags that level lists may answer by finding objects; walk a copy.
    const std::vector<TaskData*> snapshot(tasks.begin(), tasks.end());
    for (TaskData* task : snapshot) {
        const bool available = isTaskAvailable(task);
        // Only a change of availability switches a hidden task, so "_activated" is not raised
        // again on every find.
        if (task->hidden && available != task->lastAvailable) setTaskActive(task, available);
        task->lastAvailable = available;
    }
}

std::list<ISpyTaskShower::TaskData*>::iterator ISpyTaskShower::findTask(const std::string& name,
                                                                        Object* object) {
    // A given name decides alone: if it is not listed the answer is the end, even when the object
    // belongs to another task.
    if (!name.empty())
        return std::find_if(tasks.begin(), tasks.end(), [&](const TaskData* t) { return t->name == name; });
    if (object == nullptr) return tasks.end();
    const auto found = std::find_if(tasks.begin(), tasks.end(), [&](const TaskData* t) {
        return std::find(t->objects.begin(), t->objects.end(), object) != t->objects.end();
    });
    if (found != tasks.end()) return found;
    // An object already found (or never listed) still names its task.
    if (object->taskName.empty()) return tasks.end();
    // Recurses at most once, as the non-empty name takes the first branch.
    return findTask(object->taskName, nullptr);
}

ISpyTaskShower::TaskData* ISpyTaskShower::createTaskData(const std::string& name, Object* object, int kind,
                                                         bool hidden, bool story,
                                                         const std::string& hintText) {
    auto* task = new TaskData(name);
    if (object != nullptr) task->objects.push_back(object);
    task->kind = kind;
    task->hidden = hidden;
    task->story = story;
    task->hintText = hintText;
    return task;
}

} // namespace ispy
