#pragma once

// How a hidden-object board saves and loads its scene's run-time state (the level: flags, time,
// timers, objects, texts, layers, sublocations; then the task list the scene interface keeps),
// so that a level left in the middle comes back as it was left. The archive that holds it lives
// above this library (serialization/), which app/ installs here at start-up; an empty slot
// leaves a board with the plain level-state document, which holds nothing.
//
// Main thread only; the table is written before the first board is built.

#include <functional>
#include <string>

namespace ispy {
class ISpyTaskShower;
class Level;
} // namespace ispy

struct SceneStateSeam {
    // The state of `level` and, when given, of `tasks` after it, as the text of an archive that
    // names `owner` (the player it is kept for). False, with `error` saying why, when the
    // archive cannot hold them.
    std::function<bool(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& owner,
                       std::string& archive, std::string& error)>
        save;
    // Reads an archive `save` wrote for `owner` into the same level (built from the same files)
    // and task list. False, with `error` saying why, on an archive that is damaged, truncated,
    // foreign, kept for another owner (nothing read then) or made for other level files: the
    // level and the task list may then be half read.
    std::function<bool(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& owner,
                       const std::string& archive, std::string& error)>
        load;
};

// The one table of the process.
[[nodiscard]] SceneStateSeam& sceneStateSeam();
