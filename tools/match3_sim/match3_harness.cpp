/*
 * Runs the match-3 engine on one level file without a board around it. The constructor loads the
 * level, builds the grid and starts a silent looping sound that the destructor unloads; after that
 * the caller alternates update with clicks or shuffle requests. The overrides add to the public
 * counters and pass the work on to the engine.
 */
#include "tools/match3_sim/match3_harness.h"

#include "base/logic_tick.h"
#include "game/sound/abstract_sound_system.h"
#include "minigames/tiles/match3/match3_sounds.h"

namespace match3sim {

Match3Harness::Match3Harness(const std::string& levelPath, int maxInitialRedraws) {
    (void)document.load(levelPath);
    // Runs even when the load failed; the grid is then empty, and a caller tells by its width of
    // 0.
    buildKeyPieceGame(levelPath, document, types, maxInitialRedraws);
    if (AbstractSoundSystem* sounds = GameMatch3::effectSounds()) {
        sounds->loadSound("sounds/object_fly.ogg", "object_fly", "");
        sounds->setLooping("object_fly", true);
        // Set before play, so that the loop is never heard.
        sounds->setVolume("object_fly", 0.0f);
        sounds->play("object_fly");
    }
}

Match3Harness::~Match3Harness() {
    if (AbstractSoundSystem* sounds = GameMatch3::effectSounds()) sounds->unloadSound("object_fly");
}

void Match3Harness::update() {
    updateParts(Kit::kTickSeconds);
    updateCollected(Kit::kTickSeconds);
    updateMatchEffects(Kit::kTickSeconds);
}

void Match3Harness::draw(Kit::Graphics* g) {
    drawParts(g);
    drawCollected(g);
    drawMatchEffects(g);
}

void Match3Harness::click(int x, int y) {
    if (swapper->isRunning()) return;
    clickElement(elementAt(x, y));
}

bool Match3Harness::requestShuffle() {
    if (!isSettled()) return false;
    startShuffle();
    return true;
}

Vec2f Match3Harness::cellCenter(int column, int row) const {
    return gridDrawer->geometry.cellCenter(column, row);
}

void Match3Harness::onMatchesChecked(const GameMatch3::Match3Matches& matches) {
    ++checks;
    matched += matches.count;
}

void Match3Harness::onShuffleDone() {
    ++shufflesDone;
    // Without this call the shuffle would be counted but the grid not refilled.
    onAllRemoved();
}

bool Match3Harness::placeKeyPiece() {
    if (elementCount() == 0) return false;
    const bool placed = Match3Engine::placeKeyPiece();
    if (placed) ++piecesPlaced;
    return placed;
}

} // namespace match3sim
