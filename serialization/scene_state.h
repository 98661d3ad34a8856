#pragma once

// A scene's run-time state in one xml archive: the level (see level.cpp), then, when the scene
// has one, its task list (task_shower.cpp). What app/ installs in the hidden-object board's
// scene-state seam (hidden_object/scene_state_seam.h), so a level left in the middle comes back
// as it was left. The archive is meant for a level built from the same files.

#include <string>

namespace ispy {
class ISpyTaskShower;
class Level;
} // namespace ispy

namespace quendal::ser {

// The archive's text, headed by `owner` (who the state is kept for: the player's profile); false,
// with `error` set, when the scene holds what no archive can (an effect of a class without a
// type key).
[[nodiscard]] bool saveSceneState(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& owner,
                                  std::string& archive, std::string& error);
// Reads the archive into the level and the task list. False, with `error` set, when the text
// is no archive of ours, is cut short or damaged, was kept for another owner (nothing is read
// then), holds a task list where the scene has none (or none where it has one), holds a task
// count the scene's task cannot have, or names what the level does not have: the level and the
// task list may then be half read.
[[nodiscard]] bool loadSceneState(ispy::Level& level, ispy::ISpyTaskShower* tasks, const std::string& owner,
                                  const std::string& archive, std::string& error);

} // namespace quendal::ser
