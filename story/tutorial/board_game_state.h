#pragma once

// tutorial::BoardGameState: what the tutorial model asks of the game, answered by a hidden-object
// board: whether a scene object is found, whether a task is still on the task list, the centre of
// an object's current layer, where a task's entry is (where its found objects fly) and where an
// inventory item is. The board must outlive it. Pulses are not played: nothing in the game runs
// the model, and the board has no effect for them. Main thread only.

#include "story/tutorial/tutorial_model.h"

class ISpyBaseBoard;

namespace tutorial {

class BoardGameState : public GameState {
public:
    explicit BoardGameState(ISpyBaseBoard& board) : mBoard(board) {}

    [[nodiscard]] bool isObjectFound(const std::string& object) const override;
    // True while a task of that name is listed.
    [[nodiscard]] bool taskListQuery(const std::string& task) const override;
    [[nodiscard]] std::optional<PointF> objectLayerCentre(const std::string& object) const override;
    [[nodiscard]] std::optional<PointF> taskEntry(const std::string& task) const override;
    [[nodiscard]] std::optional<PointF> inventoryItemPlace(const std::string& item) const override;

private:
    ISpyBaseBoard& mBoard;
};

} // namespace tutorial
