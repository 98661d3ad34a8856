#include "serialization/scene_state.h"

#include "serialization/archive_levels.h"
#include "serialization/archives.h"
#include "serialization/declarations.h"

#include "hidden_object/ispy_task_shower.h"
#include "scene/level.h"

#include <exception>
#include <sstream>
#include <string>

namespace {

// Who the state is kept for, then the level and, after it in the same archive, the task list of
// its scene; whether there is a task list is stored, so that an archive read into the wrong kind
// of scene stops at once. The owner comes first: a state kept for another player is refused
// before anything of it is read.
struct SceneState {
    ispy::Level* level;
    ispy::ISpyTaskShower* tasks;
    const std::string* owner;

    template <class Archive> void save(Archive& ar, unsigned int) const {
        ar << boost::serialization::make_nvp("Owner", *owner);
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
        std::string keptFor;
        ar >> boost::serialization::make_nvp("Owner", keptFor);
        if (keptFor != *owner)
            throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception,
                                                    "the state was kept for another player");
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
    } catch (const boost::archive::archive_exception& e) {
        // The archive's own text for a stream that failed carries whatever errno last held,
        // which has nothing to do with a text held in memory.
        if (e.code == boost::archive::archive_exception::input_stream_error)
            return "the text ends early or is not a well-formed archive";
        return e.what();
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

bool saveSceneState(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& owner,
                    std::string& archive, std::string& error) {
    std::ostringstream out;
    try {
        {
            boost::archive::xml_oarchive ar(out);
            const SceneState state{&level, tasks, &owner};
            ar << boost::serialization::make_nvp("SceneState", state);
        }
        archive = out.str();
        return true;
    } catch (...) {
        error = describe(std::current_exception());
        return false;
    }
}

bool loadSceneState(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& owner,
                    const std::string& archive, std::string& error) {
    std::istringstream in(archive);
    try {
        boost::archive::xml_iarchive ar(in);
        SceneState state{&level, tasks, &owner};
        ar >> boost::serialization::make_nvp("SceneState", state);
        return true;
    } catch (...) {
        error = describe(std::current_exception());
        return false;
    }
}

} // namespace quendal::ser
