// The task list's state: each stored task is read into the listed task of its name, the tasks
// the archive does not name leave the list, and the hidden tasks then follow their restored
// availability. The list's order is never changed by a load.
//
// Nothing the load unlists or makes is deleted: the task panel's entries may still point at
// those records, so the task list keeps them (retireTask) until it goes itself, and with them
// the objects a record's load had to create.

#include "serialization/access.h"
#include "serialization/declarations.h"
#include "serialization/registration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TaskData = ispy::ISpyTaskShower::TaskData;

// Reads one stored record into the task, and hands the objects its "RefObjects" created
// (no level before the task list in the archive) to the task list. On an error those objects
// leave the record and are deleted.
template <class Archive> void loadTask(Archive& ar, ispy::ISpyTaskShower& shower, TaskData* task) {
    const std::size_t mark = quendal::ser::pendingMark();
    auto item = quendal::ser::inPlace(task);
    try {
        ar >> boost::serialization::make_nvp("Task", item);
        // A count the task cannot have: none left (the task would count as done with its
        // objects still there, and open what waits for it) or more than the level gave it (it
        // would never end).
        if (task != nullptr && task->builtCount > 0 && (task->count < 1 || task->count > task->builtCount))
            throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception,
                                                    "a task count the task cannot have");
    } catch (...) {
        if (task != nullptr)
            task->objects.remove_if(
                [mark](const ispy::Object* o) { return quendal::ser::isPendingSince(mark, o); });
        quendal::ser::dropPendingSince(mark);
        throw;
    }
    if (task == nullptr) return;
    for (ispy::Object* object : task->objects) {
        if (!quendal::ser::isPendingSince(mark, object)) continue;
        quendal::ser::adoptPendingAt(object);
        shower.retireObject(object);
    }
}

} // namespace

namespace boost::serialization {

template <class Archive> void serialize(Archive& ar, ispy::ISpyTaskShower& s, const unsigned int version) {
    quendal::ser::checkVersion<ispy::ISpyTaskShower>(ar, version);
    if (version == 0) return;
    std::list<TaskData*>& tasks = quendal::ser::Access::tasksOf(s);
    if constexpr (Archive::is_saving::value) {
        const auto count = static_cast<std::int32_t>(tasks.size());
        ar << make_nvp("Tasks", count);
        for (TaskData* task : tasks) {
            const std::string name = task != nullptr ? task->name : std::string();
            ar << make_nvp("Name", name);
            const auto item = quendal::ser::inPlace(task);
            ar << make_nvp("Task", item);
        }
    } else {
        std::int32_t count = 0;
        ar >> make_nvp("Tasks", count);
        std::set<const TaskData*> matched;
        // The count sizes nothing: the loop ends with the stream when it is forged.
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            ar >> make_nvp("Name", name);
            const auto listed = std::find_if(tasks.begin(), tasks.end(), [&name](const TaskData* t) {
                return t != nullptr && t->name == name;
            });
            TaskData* task = nullptr;
            if (listed != tasks.end()) {
                task = *listed;
                matched.insert(task);
            } else {
                // A name the list lacks: its record is read into a fresh one so the items that
                // follow stay in step, and the list keeps that record out of sight.
                task = s.createTaskData(name, nullptr, 0, false, false, "");
                s.retireTask(task);
            }
            loadTask(ar, s, task);
        }
        const std::vector<TaskData*> listedNow(tasks.begin(), tasks.end());
        for (TaskData* task : listedNow) {
            if (matched.count(task) != 0) continue;
            s.setTaskActive(task, false);
            if (task != nullptr)
                s.retireTask(task);
            else
                tasks.remove(nullptr);
        }
        s.refreshHiddenTasks();
    }
}

// The record's name stands beside it in the task list's items, not among its own.
template <class Archive> void serialize(Archive& ar, TaskData& t, const unsigned int version) {
    quendal::ser::checkVersion<TaskData>(ar, version);
    ar& make_nvp("Active", t.active);
    ar& make_nvp("Count", t.count);
    ar& make_nvp("Unlocked", t.lastAvailable);
    ar& make_nvp("RefObjects", t.objects);
}

// A task list a pointer load builds works for no level.
template <class Archive>
void load_construct_data(Archive&, ispy::ISpyTaskShower* object, const unsigned int) {
    ::new (object) ispy::ISpyTaskShower(nullptr);
    quendal::ser::notePendingObject<ispy::ISpyTaskShower>(object);
}

} // namespace boost::serialization

namespace quendal::ser {

std::list<ispy::ISpyTaskShower::TaskData*>& Access::tasksOf(ispy::ISpyTaskShower& s) {
    return s.tasks;
}

} // namespace quendal::ser

QUENDAL_SER_INSTANTIATE_CONSTRUCT(ispy::ISpyTaskShower)
QUENDAL_SER_SCENE_CONSTRUCT(ispy::ISpyTaskShower::TaskData, ispy::ISpyTaskShower::TaskData)

#define QUENDAL_SER_CLASSES(X)                                                                               \
    X(ispy::ISpyTaskShower)                                                                                  \
    X(ispy::ISpyTaskShower::TaskData)

QUENDAL_SER_CLASSES(QUENDAL_SER_INSTANTIATE_SERIALIZE)
QUENDAL_SER_CLASSES(BOOST_CLASS_EXPORT_IMPLEMENT)

namespace quendal::ser {

void registerTaskShowerKeys() {
    QUENDAL_SER_CLASSES(QUENDAL_SER_REGISTER)
}

} // namespace quendal::ser

// The class lists are this file's own; the next file of a unity batch defines its own.
#undef QUENDAL_SER_CLASSES
