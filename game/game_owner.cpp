/*
 * Holds the installed owner in an atomic pointer that different threads may read and set.
 */
#include "game/game_owner.h"

#include <atomic>

namespace {
std::atomic<GameOwner*> gOwner{nullptr};
}

GameOwner* getGameOwner() {
    return gOwner.load();
}
void setGameOwner(GameOwner* owner) {
    gOwner.store(owner);
}

void logToGameOwner(const std::string& text) {
    // Read once, so the pointer tested is the one called.
    if (GameOwner* owner = getGameOwner()) owner->logToFile(text);
}
