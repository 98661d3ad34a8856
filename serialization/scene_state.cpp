#include "serialization/scene_state.h"

#include "serialization/archive_levels.h"
#include "serialization/archives.h"
#include "serialization/declarations.h"

#include "hidden_object/ispy_task_shower.h"
#include "scene/level.h"

#include <exception>
#include <sstream>

namespace {

// The level and, after it in the same archive, the task list of its scene; whether there is a
// task list is stored, so that an archive read into the wrong kind of scene stops at once.
struct SceneState {
    ispy::Level* level;
    ispy::ISpyTaskShower* tasks;

    template <class Archive> void save(Archive& ar, unsigned int) const {
        const ispy::Level& stored = *level;
        ar << boost::serialization::make_nvp("Level", stored);
        const bool hasTasks = tasks != nullptr;
        ar << boost::serialization::make_nvp("HasTasks", hasTasks);
        if (hasTasks) {
            const ispy::ISpyTaskShower& list = *tasks;
            ar << boost::serialization::make_nvp("TaskShower", list);
        }
    }
    template <class Archive> void load(Archive& ar, unsigned int) {
        ar >> boost::serialization::make_nvp("Level", *level);
        bool hasTasks = false;
        ar >> boost::serialization::make_nvp("HasTasks", hasTasks);
        if (hasTasks != (tasks != nullptr))
            throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception,
                                                    hasTasks ? "the archive holds a task list the scene lacks"
                                                             : "the archive holds no task list");
        if (hasTasks) ar >> boost::serialization::make_nvp("TaskShower", *tasks);
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

// What an exception of any kind says.
std::string describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const char* text) {
        return text;
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

BOOST_CLASS_IMPLEMENTATION(SceneState, boost::serialization::object_serializable)
BOOST_CLASS_TRACKING(SceneState, boost::serialization::track_never)

namespace quendal::ser {

bool saveSceneState(ispy::Level& level, ispy::ISpyTaskShower* tasks, std::string& archive,
                    std::string& error) {
    std::ostringstream out;
    try {
        {
            boost::archive::xml_oarchive ar(out);
            const SceneState state{&level, tasks};
            ar << boost::serialization::make_nvp("SceneState", state);
        }
        archive = out.str();
        return true;
    } catch (...) {
        error = describe(std::current_exception());
        return false;
    }
}

bool loadSceneState(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& archive,
                    std::string& error) {
    std::istringstream in(archive);
    try {
        boost::archive::xml_iarchive ar(in);
        SceneState state{&level, tasks};
        ar >> boost::serialization::make_nvp("SceneState", state);
        return true;
    } catch (...) {
        error = describe(std::current_exception());
        return false;
    }
}

} // namespace quendal::ser
