#pragma once

// The game's level factory: the game's own board types first, then LevelFactory's.

#include "game/level_factory.h"

class LevelFactory2 : public LevelFactory {
public:
    LevelFactory2(GameOwner* owner, const std::string& levelsFile,
                  const BoardCreators& creators = getBoardCreators());

    // The game's rows first (the pet's row whatever the pet switch says), then the base's.
    [[nodiscard]] std::optional<SlotRow> slotOf(const std::string& type) const override;

protected:
    [[nodiscard]] std::unique_ptr<BoardInterface> createBoard(const LevelRecord& record) override;
};
