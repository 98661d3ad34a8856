/*
 * Runs the creator held in a slot; whatever it throws passes through to the caller.
 */
#include "game/board_creators.h"

std::unique_ptr<BoardInterface> BoardCreators::create(BoardSlot slot, const LevelRecord& record,
                                                      std::string interfaceFile) const {
    const BoardCreator& creator = get(slot);
    if (!creator) return nullptr;
    // The request borrows the record by reference.
    return creator(BoardRequest{record, std::move(interfaceFile)});
}

BoardCreators& getBoardCreators() {
    static BoardCreators creators;
    return creators;
}
