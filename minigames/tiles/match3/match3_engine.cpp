/*
 * Runs the board as a loop of callbacks: a step advances the parts, and a part that finishes calls
 * back into the engine, which starts the next stage. The grid holds plain pointers, so an
 * element's ownership passes by hand: the initial fill releases it into a cell, and a match moves
 * it from the cell to the remover, which fades it. One check's findings gather in mMatches while
 * the grid reports its runs through onMatch. Parts keep raw pointers to parts built earlier, so
 * the building order matters, and stepping or drawing needs them built.
 */
#include "minigames/tiles/match3/match3_engine.h"

#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cstdint>

namespace GameMatch3 {

namespace {

// Empties every matched cell and deletes its element (the initial fill's redraw).
class DiscardingHandler final : public Match3MatchHandler {
public:
    explicit DiscardingHandler(Match3Grid& grid) : mGrid(grid) {}
    void onMatch(int column, int row, Match3Element* element) override {
        // The cell is cleared before the element dies at the end of this scope, so the grid does
        // not keep a dangling pointer.
        mGrid.setCell(column, row, nullptr);
        const std::unique_ptr<Match3Element> gone(element);
    }

private:
    Match3Grid& mGrid;
};

// Ownership goes from the table's unique_ptr to the grid's raw cell pointer. Occupied cells are
// left alone, so after a discarding pass only the emptied cells are drawn again.
void fillEmptyCells(Match3Grid& grid, const Match3ElementTypes& types) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y) {
            if (grid.getCell(x, y) != nullptr) continue;
            Match3Element* element = types.createRandomElement().release();
            // A table that yields no element leaves the cell empty.
            if (element == nullptr) continue;
            element->column = x;
            element->row = y;
            grid.setCell(x, y, element);
        }
}

// ⌊offset / side⌋ as a cell index, or −1 for any cell outside [0, count): computed in 64 bits,
// so no screen point overflows.
int cellIndex(int point, int origin, int side, int count) {
    const std::int64_t offset = static_cast<std::int64_t>(point) - origin;
    // Tested before the division, which truncates toward zero: with side 40 an offset of -5 would
    // give cell 0. With origin 100, point 185 gives 85 / 40 = 2, which is a cell only if count is
    // at least 3.
    if (offset < 0) return -1;
    const std::int64_t index = offset / side;
    return index < count ? static_cast<int>(index) : -1;
}

} // namespace

// The grid's elements are deleted by hand here, in the destructor's body, while the swapper and
// the key pieces still exist. The members go afterwards in reverse order of declaration.
Match3Engine::~Match3Engine() {
    if (grid) deleteGridElements(*grid, swapper.get());
}

// --- building ---------------------------------------------------------------------------------------

void Match3Engine::buildKeyPieceGame(const std::string& levelPath, const XmlDocument& document,
                                     Match3ElementTypes& types, int maxInitialRedraws) {
    buildKeyPieces(levelPath, document);
    // The table must have its types before the fill below draws from it.
    for (XmlNode element = document.child("Element"); element.isValid(); element.next())
        types.add(element.getString("type"), element.getFloat("coeff"));
    buildGrid(document);
    // The caller's table now points to a drawer this engine owns, so that pointer is good only as
    // long as the engine keeps it.
    types.drawer = elementDrawer.get();
    fillWithoutRuns(types, maxInitialRedraws);
    buildParts(document, types);
}

void Match3Engine::buildKeyPieces(const std::string& levelPath, const XmlDocument& document) {
    keyPieces = std::make_unique<KeyPieces>(levelPath);
    fallingKeyPieceAdder = std::make_unique<NewKeyPieceInFalling>(
        document.child("NewKeyPieceInFalling").getFloat("coeff"), keyPieces.get());
    gridKeyPieceAdder = std::make_unique<NewKeyPieceInFalling>(
        document.child("NewKeyPieceInGrid").getFloat("coeff"), keyPieces.get());
}

void Match3Engine::buildGrid(const XmlDocument& document) {
    const XmlNode gridNode = document.child("Grid");
    int width = 0;
    int height = 0;
    readGridSize(gridNode, width, height);
    grid = std::make_unique<Match3Grid>(width, height);
    elementDrawer = std::make_unique<Match3Drawer>(document);
    gridDrawer = std::make_unique<Match3GridDrawer>(gridNode, elementDrawer.get());
}

void Match3Engine::fillWithoutRuns(const Match3ElementTypes& types, int maxRedraws) {
    fillEmptyCells(*grid, types);
    DiscardingHandler discard(*grid);
    // The pass limit is tested first, so once it is spent findMatches is not called again and
    // remaining runs stay on the board. A call that finds runs empties their cells through the
    // handler, and the loop's body refills them at once, which may form new runs for the next
    // check.
    for (int round = 0; round < maxRedraws && grid->findMatches(&discard) > 0; ++round)
        fillEmptyCells(*grid, types);
}

// Each part takes raw pointers to the ones before it: the falling set needs the selection, swapper
// and remover, and the refill needs the falling set. Without buildKeyPieces the key-piece pointers
// passed here are null.
void Match3Engine::buildParts(const XmlDocument& document, const Match3ElementTypes& types) {
    swapper =
        std::make_unique<GridSwapper>(grid.get(), document.child("Swapper").getFloat("anim_time"), this);
    swapperDrawer = std::make_unique<Match3SwapperDrawer>(swapper.get(), gridDrawer.get());
    selection = std::make_unique<Match3Selection>(document.child("Selection"), &types, gridDrawer.get());
    remover = std::make_unique<Match3Remover>(document.child("Remover").getFloat("anim_time"),
                                              gridDrawer.get(), this);
    const XmlNode fall = document.child("FallingElements");
    falling = std::make_unique<Match3FallingElements>(
        grid.get(), gridDrawer.get(), selection.get(), swapper.get(), remover.get(), this,
        fall.getFloat("fall_from_y"), fall.getFloat("acceleration"), fall.getFloat("max_speed"),
        fall.getFloat("initial_speed"));
    adder = std::make_unique<Match3ElementsAdder>(falling.get(), &types, grid.get(), swapper.get(),
                                                  fallingKeyPieceAdder.get());
    shuffleRemover =
        std::make_unique<Match3ShuffleRemover>(grid.get(), falling.get(), gridDrawer.get(), keyPieces.get());
    explosions = std::make_unique<TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>>(
        document.child("Particles"), &types.types);
}

// --- a step and a frame -----------------------------------------------------------------------------

void Match3Engine::updateParts(float dt) {
    gridDrawer->update(dt, *grid);
    swapper->update(dt);
    swapperDrawer->update(dt);
    remover->update(dt);
    falling->update(dt);
    // Tested before the update below, so a shuffle-out that becomes done in that update is
    // finished on the next step.
    if (shuffleRemover->active && shuffleRemover->isDone()) shuffleRemover->finish();
    shuffleRemover->update(dt);
}

void Match3Engine::updateCollected(float dt) {
    for (KeyPiece* piece : collected) {
        piece->update(dt);
        // The isStopped test makes this happen once per particle effect, and a piece without
        // particles is skipped.
        if (piece->graphic->effectorsFinished() && piece->particles && !piece->particles->isStopped()) {
            piece->particles->setSpawnCount(0);
            piece->particles->setStopped(true);
        }
    }
}

void Match3Engine::updateMatchEffects(float dt) {
    for (const ParticlesWrapperPtr& effect : matchEffects)
        effect->update(dt);
    // Erased after the update, so an effect that stopped in this step is not drawn again.
    matchEffects.erase(std::remove_if(matchEffects.begin(), matchEffects.end(),
                                      [](const ParticlesWrapperPtr& effect) { return effect->isStopped(); }),
                       matchEffects.end());
}

void Match3Engine::drawParts(Kit::Graphics* g, Kit::Graphics* clipped) {
    Kit::Graphics* inside = clipped != nullptr ? clipped : g;
    gridDrawer->draw(inside, *grid);
    swapperDrawer->draw(inside);
    if (drawsSelectionFrame) selection->draw(inside);
    remover->draw(g);
    falling->draw(inside);
    shuffleRemover->draw(inside);
}

void Match3Engine::drawCollected(Kit::Graphics* g) {
    for (KeyPiece* piece : collected) {
        if (piece->particles) piece->particles->draw(g);
        piece->graphic->draw(g);
    }
}

void Match3Engine::drawMatchEffects(Kit::Graphics* g) {
    for (const ParticlesWrapperPtr& effect : matchEffects)
        effect->draw(g);
}

// --- play -------------------------------------------------------------------------------------------

int Match3Engine::checkMatches() {
    if (!grid) return 0;
    // Cleared before the scan, because onMatch and onKeyPieceReleased add to it while findMatches
    // runs. Only the count is written afterwards.
    mMatches = Match3Matches();
    mMatches.count = grid->findMatches(this);
    onMatchesChecked(mMatches);
    return mMatches.count;
}

Match3Element* Match3Engine::elementAt(int x, int y) const {
    if (!grid) return nullptr;
    const GridDrawer& geometry = gridDrawer->geometry;
    // A point outside gives -1, which is passed on to getCell as it is. With left 100 and cell
    // width 40, x = 130 is column 0.
    const int column = cellIndex(x, geometry.left, geometry.cellWidth, grid->width);
    const int row = cellIndex(y, geometry.top, geometry.cellHeight, grid->height);
    return grid->getCell(column, row);
}

bool Match3Engine::mayMove(const Match3Element* a, const Match3Element* b) const {
    return areAdjacent(a, b) && !falling->isFalling(a) && !falling->isFalling(b) &&
           !remover->isRemovingBelow(*a) && !remover->isRemovingBelow(*b);
}

void Match3Engine::startSwap(Match3Element* from, Match3Element* to) {
    playSound("swap");
    // start forgets the undo pair of the last swap.
    swapper->start(from->column, from->row, to->column, to->row);
}

bool Match3Engine::clickElement(Match3Element* clicked) {
    Match3Element* selected = selection->selected;
    if (clicked == nullptr || clicked == selected) {
        selection->deselect();
        return false;
    }
    if (selected == nullptr) {
        selection->select(clicked);
        playSound("select");
        return false;
    }
    // A click on an element that cannot swap with the selected one only drops the selection; it
    // does not select the new element.
    const bool swaps = mayMove(selected, clicked);
    if (swaps) startSwap(selected, clicked);
    selection->deselect();
    return swaps;
}

void Match3Engine::startShuffle() {
    // An element leaving play while selected is deselected first.
    selection->deselect();
    // A running swap keeps its two elements out of the grid's cells, so they are put back before
    // the shuffle-out starts.
    swapper->complete();
    shuffleRemover->start(this);
}

bool Match3Engine::placeKeyPiece() {
    if (!grid || !keyPieces) return false;
    // At most one key piece is on the grid at a time, so a second call changes nothing while one
    // is carried.
    if (holdsKeyPiece(*grid)) return false;
    // No piece to place or no column to place it in: the attempt counts, nothing is divided.
    if (keyPieces->allPieces.empty() || grid->width < 1) {
        keyPiecePlaced = true;
        return false;
    }
    Match3Element* target =
        pickKeyPieceTarget(*grid, collected.size(), keyPieces->allPieces.size(), kPlacementTries);
    // The target is found before a piece is taken, so a failed search uses up no piece and leaves
    // keyPiecePlaced unchanged for a later attempt.
    if (target == nullptr) return false;
    KeyPiece* piece = keyPieces->takeRandomPiece();
    keyPiecePlaced = true;
    if (piece == nullptr) return false;
    target->setKeyPiece(piece);
    piece->setParticles(keyPieces->newOnElementParticles());
    piece->appear();
    return true;
}

bool Match3Engine::findMove(MoveMode mode, int length, const std::string& specialType,
                            Kit::TPoint<int>& first, Kit::TPoint<int>& second) const {
    if (!grid) return false;
    std::vector<CandidateMove> moves = grid->candidateMoves(length, specialType);
    if (moves.empty()) return false;
    std::size_t chosen = 0;
    // The stable sort keeps the grid's order within both groups, so index 0 is the first plain
    // move. For special, plain A, plain B it picks A; if all are special, it picks the first of
    // them.
    if (mode == MoveMode::Best)
        std::stable_sort(moves.begin(), moves.end(), [](const CandidateMove& a, const CandidateMove& b) {
            return !a.movesSpecial && b.movesSpecial;
        });
    else
        chosen = static_cast<std::size_t>(platform::Rand()) % moves.size();
    first = moves[chosen].first;
    second = moves[chosen].second;
    return true;
}

// --- state ------------------------------------------------------------------------------------------

bool Match3Engine::isSettled() const {
    return falling->fallingCount() == 0 && remover->empty();
}

bool Match3Engine::isAtRest() const {
    return isSettled() && !swapper->isRunning() && !shuffleRemover->active;
}

bool Match3Engine::collectedAtRest() const {
    return std::all_of(collected.begin(), collected.end(),
                       [](const KeyPiece* piece) { return piece->graphic->effectorsFinished(); });
}

// Without key pieces the total is 0 and the collected list is empty, so both conditions hold.
bool Match3Engine::allPiecesHome() const {
    const std::size_t total = keyPieces ? keyPieces->allPieces.size() : 0;
    return collected.size() >= total && collectedAtRest();
}

// --- the parts' handlers ----------------------------------------------------------------------------

void Match3Engine::onSwapFinished() {
    // Completed first, so that the check sees the two elements in their new cells.
    swapper->complete();
    if (checkMatches() > 0) return;
    swapper->swapBack();
}

void Match3Engine::onMatch(int column, int row, Match3Element* element) {
    // The sparkle dies with the leaving element; the selection must not outlive it.
    if (selection->selected == element) selection->deselect();
    // The cell's centre: an element that landed since the last draw has not been placed yet.
    const Vec2f at = gridDrawer->geometry.cellCenter(column, row);
    mMatches.centreSum.x += at.x;
    mMatches.centreSum.y += at.y;
    if (placeMatchedAtCellCentre) element->setPosition(at.x, at.y);
    // A type the particle list does not name explodes with nothing.
    if (ParticlesWrapperPtr explosion = explosions->spawn(element->type, at.x, at.y))
        matchEffects.push_back(std::move(explosion));
    // The cell is emptied before the remover takes ownership, so the element has one holder. The
    // steps above still use the raw pointer and must stay ahead of this handover.
    grid->setCell(column, row, nullptr);
    remover->add(std::unique_ptr<Match3Element>(element));
}

void Match3Engine::onAllRemoved() {
    if (!grid) return;
    // Rows go from the bottom up, so the lowest element of a column is offered first. The refill's
    // plan relies on that order when it stacks a column's falling elements upward. In a column of
    // height 5 with row 3 cleared, the element of row 2 comes first and is planned into row 3.
    for (int x = 0; x < grid->width; ++x)
        for (int y = grid->height - 1; y >= 0; --y)
            falling->makeFall(x, y);
    // Run before the refill, so it sees the elements already falling and not the new ones. The
    // refill in turn counts the falling elements to know how many a column lacks.
    falling->setStartDelays();
    adder->fill();
    placeKeyPiece();
}

void Match3Engine::onKeyPieceReleased(KeyPiece* piece) {
    mMatches.keyPieceFreed = true;
    // An even number sends the piece to x = 50, an odd one to x = 750.
    piece->flyTo(platform::Rand() % 2 == 0 ? 50.0f : 750.0f);
    piece->setParticles(keyPieces->newFlyParticles());
    // Both lists get the piece before the hook runs, so an override that asks allPiecesHome or the
    // collected count already has it included. The size of this list also steers where the next
    // piece is placed.
    collected.push_back(piece);
    keyPieces->collectedPieces.push_back(piece);
    onKeyPieceCollected(piece);
}

} // namespace GameMatch3
