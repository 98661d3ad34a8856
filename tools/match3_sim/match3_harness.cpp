#include "tools/match3_sim/match3_harness.h"

#include "game/sound/abstract_sound_system.h"
#include "minigames/tiles/match3/match3_sounds.h"
#include "platform/crt_random.h"

#include <algorithm>
#include <memory>

namespace match3sim {

namespace {

constexpr float kTick = 0.01f;
// Random columns tried before the placement scans its row.
constexpr int kPlacementTries = 10000;

// Empties every matched cell and deletes its element (the initial fill's redraw).
class DiscardingHandler : public GameMatch3::Match3MatchHandler {
public:
    explicit DiscardingHandler(GameMatch3::Match3Grid& grid) : mGrid(grid) {}
    void onMatch(int column, int row, GameMatch3::Match3Element* element) override {
        mGrid.setCell(column, row, nullptr);
        const std::unique_ptr<GameMatch3::Match3Element> gone(element);
    }

private:
    GameMatch3::Match3Grid& mGrid;
};

} // namespace

Match3Harness::Match3Harness(const std::string& levelPath, int maxInitialRedraws) {
    const bool loaded = document.load(levelPath);
    keyPieces = std::make_unique<GameMatch3::KeyPieces>(levelPath);
    fallingKeyPieceAdder = std::make_unique<GameMatch3::NewKeyPieceInFalling>(
        document.child("NewKeyPieceInFalling").getFloat("coeff"), keyPieces.get());
    gridKeyPieceAdder = std::make_unique<GameMatch3::NewKeyPieceInFalling>(
        document.child("NewKeyPieceInGrid").getFloat("coeff"), keyPieces.get());
    for (XmlNode element = document.child("Element"); element.isValid(); element.next())
        types.add(element.getString("type"), element.getFloat("coeff"));
    int width = 0;
    int height = 0;
    if (loaded) GameMatch3::readGridSize(document.child("Grid"), width, height);
    grid = std::make_unique<GameMatch3::Match3Grid>(width, height);
    drawer = std::make_unique<GameMatch3::Match3Drawer>(document);
    types.drawer = drawer.get();
    gridDrawer = std::make_unique<GameMatch3::Match3GridDrawer>(document.child("Grid"), drawer.get());

    for (int x = 0; x < grid->width; ++x)
        for (int y = 0; y < grid->height; ++y) {
            GameMatch3::Match3Element* element = types.createRandomElement().release();
            if (element == nullptr) continue;
            element->column = x;
            element->row = y;
            grid->setCell(x, y, element);
        }
    DiscardingHandler discard(*grid);
    for (int round = 0; round < maxInitialRedraws && grid->findMatches(&discard) > 0; ++round)
        for (int x = 0; x < grid->width; ++x)
            for (int y = 0; y < grid->height; ++y)
                if (grid->getCell(x, y) == nullptr) {
                    GameMatch3::Match3Element* element = types.createRandomElement().release();
                    if (element == nullptr) continue;
                    element->column = x;
                    element->row = y;
                    grid->setCell(x, y, element);
                }

    swapper = std::make_unique<GridSwapper>(grid.get(), document.child("Swapper").getFloat("anim_time"), this);
    swapperDrawer = std::make_unique<GameMatch3::Match3SwapperDrawer>(swapper.get(), gridDrawer.get());
    selection = std::make_unique<GameMatch3::Match3Selection>(document.child("Selection"), &types, gridDrawer.get());
    remover = std::make_unique<GameMatch3::Match3Remover>(document.child("Remover").getFloat("anim_time"),
                                                          gridDrawer.get(), this);
    const XmlNode fall = document.child("FallingElements");
    falling = std::make_unique<GameMatch3::Match3FallingElements>(
        grid.get(), gridDrawer.get(), selection.get(), swapper.get(), remover.get(), this, fall.getFloat("fall_from_y"),
        fall.getFloat("acceleration"), fall.getFloat("max_speed"), fall.getFloat("initial_speed"));
    adder = std::make_unique<GameMatch3::Match3ElementsAdder>(falling.get(), &types, grid.get(), swapper.get(),
                                                              fallingKeyPieceAdder.get());
    shuffle = std::make_unique<Match3ShuffleRemover>(grid.get(), falling.get(), gridDrawer.get(), keyPieces.get());
    explosions = std::make_unique<TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>>(document.child("Particles"),
                                                                                              &types.types);
    if (AbstractSoundSystem* sounds = GameMatch3::effectSounds()) {
        sounds->loadSound("sounds/object_fly.ogg", "object_fly", "");
        sounds->setLooping("object_fly", true);
        sounds->setVolume("object_fly", 0.0f);
        sounds->play("object_fly");
    }
}

Match3Harness::~Match3Harness() {
    GameMatch3::deleteGridElements(*grid, swapper.get());
    if (AbstractSoundSystem* sounds = GameMatch3::effectSounds()) sounds->unloadSound("object_fly");
}

void Match3Harness::update() {
    gridDrawer->update(kTick, *grid);
    swapper->update(kTick);
    swapperDrawer->update(kTick);
    remover->update(kTick);
    falling->update(kTick);
    if (shuffle->active && shuffle->isDone()) shuffle->finish();
    shuffle->update(kTick);
    for (GameMatch3::KeyPiece* piece : collected) {
        piece->update(kTick);
        if (piece->graphic->effectorsFinished() && piece->particles && !piece->particles->isStopped()) {
            piece->particles->setSpawnCount(0);
            piece->particles->setStopped(true);
        }
    }
    for (const ParticlesWrapperPtr& effect : matchEffects)
        effect->update(kTick);
    matchEffects.erase(std::remove_if(matchEffects.begin(), matchEffects.end(),
                                      [](const ParticlesWrapperPtr& effect) { return effect->isStopped(); }),
                       matchEffects.end());
}

void Match3Harness::draw(Kit::Graphics* g) {
    gridDrawer->draw(g, *grid);
    swapperDrawer->draw(g);
    selection->draw(g);
    remover->draw(g);
    falling->draw(g);
    shuffle->draw(g);
    for (GameMatch3::KeyPiece* piece : collected) {
        if (piece->particles) piece->particles->draw(g);
        piece->graphic->draw(g);
    }
    for (const ParticlesWrapperPtr& effect : matchEffects)
        effect->draw(g);
}

void Match3Harness::click(int x, int y) {
    if (swapper->isRunning()) return;
    const GridDrawer& geometry = gridDrawer->geometry;
    int dx = x - geometry.left;
    if (dx < 0) dx -= geometry.cellWidth;
    int dy = y - geometry.top;
    if (dy < 0) dy -= geometry.cellHeight;
    GameMatch3::Match3Element* e = grid->getCell(dx / geometry.cellWidth, dy / geometry.cellHeight);
    GameMatch3::Match3Element* s = selection->selected;
    if (e == nullptr || e == s) {
        selection->deselect();
        return;
    }
    if (s == nullptr) {
        selection->select(e);
        return;
    }
    if (GameMatch3::areAdjacent(e, s) && !falling->isFalling(e) && !falling->isFalling(s) &&
        !remover->isRemovingBelow(*e) && !remover->isRemovingBelow(*s))
        swapper->start(s->column, s->row, e->column, e->row);
    selection->deselect();
}

bool Match3Harness::requestShuffle() {
    if (!remover->empty() || falling->fallingCount() > 0) return false;
    // An element leaving play while selected is deselected first.
    selection->deselect();
    swapper->complete();
    shuffle->start(this);
    return true;
}

bool Match3Harness::isAtRest() const {
    return falling->fallingCount() == 0 && remover->empty() && !swapper->isRunning() && !shuffle->active;
}

bool Match3Harness::findSwap(Swap& swap) const {
    GameMatch3::Match3Grid& cells = *grid;
    const auto makesRun = [&cells](int ax, int ay, int bx, int by) {
        return !cells.matchesAfterExchange(ax, ay, bx, by).empty();
    };
    for (int x = 0; x < cells.width; ++x)
        for (int y = 0; y < cells.height; ++y) {
            if (x + 1 < cells.width && makesRun(x, y, x + 1, y)) {
                swap = {x, y, x + 1, y};
                return true;
            }
            if (y + 1 < cells.height && makesRun(x, y, x, y + 1)) {
                swap = {x, y, x, y + 1};
                return true;
            }
        }
    return false;
}

int Match3Harness::elementCount() const {
    int n = 0;
    for (int x = 0; x < grid->width; ++x)
        n += grid->countInColumn(x);
    return n;
}

bool Match3Harness::allPiecesHome() const {
    if (collected.size() < keyPieces->allPieces.size()) return false;
    return std::all_of(collected.begin(), collected.end(),
                       [](const GameMatch3::KeyPiece* piece) { return piece->graphic->effectorsFinished(); });
}

Vec2f Match3Harness::cellCenter(int column, int row) const { return gridDrawer->geometry.cellCenter(column, row); }

void Match3Harness::onSwapFinished() {
    swapper->complete();
    if (checkMatches() > 0) return;
    swapper->swapBack();
}

int Match3Harness::checkMatches() {
    ++checks;
    const int n = grid->findMatches(this);
    matched += n;
    return n;
}

void Match3Harness::onMatch(int column, int row, GameMatch3::Match3Element* element) {
    // The sparkle dies out on the leaving element; the selection must not outlive it.
    if (selection->selected == element) selection->deselect();
    // At the cell's centre: an element that landed since the last draw has not been placed yet.
    const Vec2f at = gridDrawer->geometry.cellCenter(column, row);
    if (ParticlesWrapperPtr explosion = explosions->spawn(element->type, at.x, at.y))
        matchEffects.push_back(std::move(explosion));
    grid->setCell(column, row, nullptr);
    remover->add(std::unique_ptr<GameMatch3::Match3Element>(element));
}

void Match3Harness::onAllFallen() { checkMatches(); }

void Match3Harness::onAllRemoved() {
    for (int x = 0; x < grid->width; ++x) {
        for (int y = grid->height - 1; y >= 0; --y)
            falling->makeFall(x, y);
        falling->setStartDelays();
    }
    adder->fill();
    placeKeyPiece();
}

void Match3Harness::onKeyPieceReleased(GameMatch3::KeyPiece* piece) {
    piece->flyTo(platform::Rand() % 2 == 0 ? 50.0f : 750.0f);
    piece->setParticles(keyPieces->newFlyParticles());
    collected.push_back(piece);
    keyPieces->collectedPieces.push_back(piece);
}

void Match3Harness::onElementRemoved(GameMatch3::Match3Element*) {}

void Match3Harness::onShuffleDone() {
    ++shufflesDone;
    onAllRemoved();
}

void Match3Harness::placeKeyPiece() {
    if (GameMatch3::holdsKeyPiece(*grid)) return;
    if (grid->width < 1 || keyPieces->allPieces.empty()) return;
    // A level without element types fills nothing: with no element anywhere, the placement's
    // random tries could never find one, and a player shuffling such a grid would spend them
    // again after every shuffle.
    bool anyElement = false;
    for (int x = 0; x < grid->width && !anyElement; ++x)
        anyElement = grid->countInColumn(x) > 0;
    if (!anyElement) return;
    GameMatch3::Match3Element* target =
        GameMatch3::pickKeyPieceTarget(*grid, collected.size(), keyPieces->allPieces.size(), kPlacementTries);
    if (target == nullptr) return;
    GameMatch3::KeyPiece* piece = keyPieces->takeRandomPiece();
    keyPiecePlaced = true;
    if (piece == nullptr) return;
    target->setKeyPiece(piece);
    piece->setParticles(keyPieces->newOnElementParticles());
    piece->appear();
    ++piecesPlaced;
}

} // namespace match3sim
