#include "boards/board_stand_ins.h"


void registerBoardStandIns(BoardSeamCreators& creators) {
    creators.createGeneralHint = [](GeneralHintListener*, float) { return std::make_unique<StandInGeneralHint>(); };
}

