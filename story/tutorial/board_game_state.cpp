/*
 * Answers each question by reading the board afresh, with nothing cached between calls. A query
 * walks from the board to its level or its interface and on to the named thing, so a board that
 * has no level or no interface yet gives false or an empty optional. Places come back as float
 * points.
 */
#include "story/tutorial/board_game_state.h"

#include "hidden_object/interface.h"
#include "hidden_object/inventory.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/ispy_task_shower.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

namespace tutorial {

namespace {

PointF toPointF(const Kit::Point& p) {
    return PointF(static_cast<float>(p.mX), static_cast<float>(p.mY));
}

} // namespace

bool BoardGameState::isObjectFound(const std::string& object) const {
    ispy::Level* level = mBoard.getLevel();
    ispy::Object* found = level != nullptr ? level->findObject(object) : nullptr;
    // A name the level does not have also gives false, so the caller cannot tell it from an object
    // still to be found.
    return found != nullptr && found->Found;
}

bool BoardGameState::taskListQuery(const std::string& task) const {
    ispy::Interface* scene = mBoard.getInterface();
    ispy::ISpyTaskShower* tasks = scene != nullptr ? scene->getTaskList() : nullptr;
    if (tasks == nullptr) return false;
    for (const ispy::ISpyTaskShower::TaskData* entry : tasks->getTasks())
        if (entry != nullptr && entry->name == task) return true;
    return false;
}

std::optional<PointF> BoardGameState::objectLayerCentre(const std::string& object) const {
    ispy::Level* level = mBoard.getLevel();
    ispy::Object* target = level != nullptr ? level->findObject(object) : nullptr;
    ispy::Layer* layer = target != nullptr ? target->currentLayer() : nullptr;
    if (layer == nullptr) return std::nullopt;
    const Kit::Rect bounds = layer->getBounds();
    // Halving in float keeps the half unit of an odd size: x 10 and width 5 give 12.5, not 12.
    return PointF(static_cast<float>(bounds.mX) + static_cast<float>(bounds.mWidth) / 2.0f,
                  static_cast<float>(bounds.mY) + static_cast<float>(bounds.mHeight) / 2.0f);
}

std::optional<PointF> BoardGameState::taskEntry(const std::string& task) const {
    if (!taskListQuery(task)) return std::nullopt;
    // Neither pointer is tested again here: the query above returns true only after reaching the
    // task list through this same interface.
    ispy::Interface* scene = mBoard.getInterface();
    return toPointF(scene->getTaskList()->getTargetPoint(task, nullptr));
}

std::optional<PointF> BoardGameState::inventoryItemPlace(const std::string& item) const {
    ispy::Interface* scene = mBoard.getInterface();
    ispy::Inventory* inventory = scene != nullptr ? scene->getInventory() : nullptr;
    ispy::Object* held = inventory != nullptr ? inventory->findItem(item) : nullptr;
    if (held == nullptr) return std::nullopt;
    return toPointF(inventory->getFlyTarget(held));
}

} // namespace tutorial
