/*
 * Turns the opening and closing of sublocations into effects on the current board and the sound
 * system. The board is looked up again at each call, so no pointer to it is kept between calls.
 * The stack's new top drives the ambient set, while skip button and help page follow the
 * sublocation handed in.
 */
#include "hidden_object/sublocation_handler.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "media/ambient_sounds.h"
#include "scene/sublocation_base.h"

#include <string>

namespace ispy {

BaseBoard* BoardSublocationHandler::currentBoard() const {
    BaseApp* app = boards::gameApp();
    // A current board of another class casts to null, which the callers treat as no board.
    return app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
}

void BoardSublocationHandler::shown(SubLocationBase* top, SubLocationBase* sublocation, bool shown) {
    if (BaseBoard* board = currentBoard()) {
        if (Ambients::AmbientsHolder* holder = board->ambients())
            holder->activate(top != nullptr ? top->getAmbientsId() : board->ambientSetName());
    }
    if (sublocation == nullptr) return;
    // The top decides, not the flag: closing an inner sublocation while its outer one stays open
    // picks the inner one's show sound.
    const std::string& sound = top != nullptr ? sublocation->mShowSound : sublocation->mHideSound;
    BaseApp* app = boards::gameApp();
    AbstractSoundSystem* sounds = app != nullptr ? app->sfxSystem.get() : nullptr;
    if (sounds != nullptr && !sound.empty() && !sounds->isPlaying(sound)) sounds->play(sound);
}

void BoardSublocationHandler::opened(SubLocationBase* sublocation) {
    BaseBoard* board = currentBoard();
    if (board == nullptr || sublocation == nullptr) return;
    if (sublocation->mSkipAllowed) board->showSkipButton(true, sublocation->mSkipTime);
    const std::string name = sublocation->getName();
    if (board->hasHelp(name, false)) board->showHelp(name, false);
}

void BoardSublocationHandler::closed(SubLocationBase* sublocation) {
    BaseBoard* board = currentBoard();
    if (board == nullptr || sublocation == nullptr) return;
    if (sublocation->mSkipAllowed) board->showSkipButton(false, sublocation->mSkipTime);
}

} // namespace ispy
