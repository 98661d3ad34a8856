#pragma once

// The game's level factory: the game's own board types first, then LevelFactory's.

#include "game/level_factory.h"

class LevelFactory2 : public LevelFactory {
public:
    LevelFactory2(GameOwner* owner, const std::string& levelsFile,
                  const BoardCreators& creators = getBoardCreators());

protected:
    [[nodiscard]] std::unique_ptr<BoardInterface> createBoard(const LevelRecord& record) override;
};
