#pragma once

// The play state the state-archive harness (fuzz/state_archive) restores: the yard fixture's
// "crow" object, a task list on the level (the crow's task and a hidden record task) and a
// tutorial of two frames, saved together with the level registered for the archive.

#include "tests/serialization/scene_archive_fixture.h"

#include "hidden_object/ispy_task_shower.h"
#include "story/tutorial/tutorial_model.h"

#include <memory>

namespace ser_test {

struct StateYard : Yard {
    StateYard() : shower(&level) {
        shower.addTask("crow", &object("crow"), ispy::ISpyTaskShower::kClickerTask, false, false, "");
        shower.addTask("frog", nullptr, ispy::ISpyTaskShower::kRecordTask, true, false, "");
        for (int i = 0; i < 2; ++i) {
            tutorial.frames.push_back(std::make_unique<tutorial::PositionFrame>());
            tutorial.frames.back()->conditions.push_back(std::make_unique<tutorial::MsgCondition>());
        }
    }

    ispy::ISpyTaskShower shower;
    tutorial::Sequence tutorial;
};

// The archive's one item.
struct StateItems {
    StateYard& yard;

    template <class Archive> void serialize(Archive& ar, unsigned int) {
        ar& boost::serialization::make_nvp("Object", yard.object("crow"));
        ar& boost::serialization::make_nvp("Tasks", yard.shower);
        ar& boost::serialization::make_nvp("Tutorial", yard.tutorial);
    }
};

} // namespace ser_test
