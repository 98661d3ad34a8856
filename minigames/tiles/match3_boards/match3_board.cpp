#include "minigames/tiles/match3_boards/match3_board.h"

#include "base/logger.h"
#include "boards/minigame_interface_hint.h"
#include "effects/app_images.h"
#include "effects/effectors.h"
#include "effects/time_modifiers.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "minigames/tiles/hud/interface_items.h"
#include "minigames/tiles/hud/interface_score.h"
#include "minigames/tiles/hud/interface_timer.h"
#include "minigames/tiles/hud/minigames_buttons.h"
#include "minigames/tiles/match3/match3_sounds.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>

namespace GameMatch3 {

namespace {

// The board's own sounds, in the order they are unloaded.
constexpr const char* kBoardSounds[] = {"swap", "object_spawn", "match_key", "match4", "match3"};

// Empties every matched cell and deletes its element (the initial fill's redraw).
class DiscardingHandler : public Match3MatchHandler {
public:
    explicit DiscardingHandler(Match3Grid& grid) : mGrid(grid) {}
    void onMatch(int column, int row, Match3Element* element) override {
        mGrid.setCell(column, row, nullptr);
        const std::unique_ptr<Match3Element> gone(element);
    }

private:
    Match3Grid& mGrid;
};

void fillEmptyCells(Match3Grid& grid, const Match3ElementTypes& types) {
    for (int x = 0; x < grid.width; ++x)
        for (int y = 0; y < grid.height; ++y) {
            if (grid.getCell(x, y) != nullptr) continue;
            Match3Element* element = types.createRandomElement().release();
            if (element == nullptr) continue;
            element->column = x;
            element->row = y;
            grid.setCell(x, y, element);
        }
}

boost::intrusive_ptr<graphic::ImageGraphic> optionalPicture(const XmlNode& node) {
    if (!node.isValid()) return {};
    boost::intrusive_ptr<graphic::ImageGraphic> picture(createImageGraphic(node.getString("path")));
    if (picture) picture->setLeftTop(node.getFloat("x"), node.getFloat("y"));
    return picture;
}

} // namespace

Match3Board::Match3Board(BaseApp* app, const std::string& levelFile, const std::string& interfaceFile,
                         int maxInitialRedraws)
    : BaseBoard(app, levelFile, levelFile), mInterfaceFile(interfaceFile) {
    XmlDocument document;
    if (document.load(levelFile)) {
        background = loadImage(document.child("Background").getString("path"));
        backgroundParticles.reset(new ParticlesWrapper(document.child("BackgroundParticles").getString("path")));
        backgroundParticles->moveByHalfScreen();
        specialPicture = optionalPicture(document.child("special_pic"));
        interfacePicture = loadImage(document.child("Interface").getString("path"));
        keyPieces = std::make_unique<KeyPieces>(levelFile);
        fallingKeyPieceAdder = std::make_unique<NewKeyPieceInFalling>(
            document.child("NewKeyPieceInFalling").getFloat("coeff"), keyPieces.get());
        gridKeyPieceAdder = std::make_unique<NewKeyPieceInFalling>(document.child("NewKeyPieceInGrid").getFloat("coeff"),
                                                                   keyPieces.get());
        for (XmlNode element = document.child("Element"); element.isValid(); element.next())
            types.add(element.getString("type"), element.getFloat("coeff"));
        int width = 0;
        int height = 0;
        readGridSize(document.child("Grid"), width, height);
        grid = std::make_unique<Match3Grid>(width, height);
        drawer = std::make_unique<Match3Drawer>(document);
        types.drawer = drawer.get();
        gridDrawer = std::make_unique<Match3GridDrawer>(document.child("Grid"), drawer.get());

        fillEmptyCells(*grid, types);
        DiscardingHandler discard(*grid);
        for (int round = 0; round < maxInitialRedraws && grid->findMatches(&discard) > 0; ++round)
            fillEmptyCells(*grid, types);

        swapper = std::make_unique<GridSwapper>(grid.get(), document.child("Swapper").getFloat("anim_time"), this);
        swapperDrawer = std::make_unique<Match3SwapperDrawer>(swapper.get(), gridDrawer.get());
        selection = std::make_unique<Match3Selection>(document.child("Selection"), &types, gridDrawer.get());
        remover = std::make_unique<Match3Remover>(document.child("Remover").getFloat("anim_time"), gridDrawer.get(), this);
        const XmlNode fall = document.child("FallingElements");
        falling = std::make_unique<Match3FallingElements>(grid.get(), gridDrawer.get(), selection.get(), swapper.get(),
                                                          remover.get(), this, fall.getFloat("fall_from_y"),
                                                          fall.getFloat("acceleration"), fall.getFloat("max_speed"),
                                                          fall.getFloat("initial_speed"));
        adder = std::make_unique<Match3ElementsAdder>(falling.get(), &types, grid.get(), swapper.get(),
                                                      fallingKeyPieceAdder.get());
        shuffle = std::make_unique<Match3ShuffleRemover>(grid.get(), falling.get(), gridDrawer.get(), keyPieces.get());
        explosions = std::make_unique<TDifferentParticlesWrapperVector<ParticlesAutoStopWrapper>>(
            document.child("Particles"), &types.types);
        clock = std::make_unique<InterfaceTimer>(document.child("leveltime").getFloat("time"),
                                                 static_cast<InterfaceTimerHandler*>(this));
        items = std::make_unique<InterfaceItems>(interfaceFile);
        score = std::make_unique<InterfaceScore>(interfaceFile);
        items->itemsTotal = static_cast<int>(keyPieces->allPieces.size());
        trafaret = optionalPicture(document.child("trafaret"));
        endPictures = std::make_unique<ShowingPictures>(document.child("EndPics"),
                                                        static_cast<ShowingPicturesHandler*>(this));
        buttons = std::make_unique<MinigamesButtons>(static_cast<LevelButtonsHandler*>(this), interfaceFile);
        setInterfaceWidget(buttons.get());
        setClock(clock.get());
        setScore(score.get());
        timeLeftAtStart = std::max(0.0f, clock->totalSeconds - clock->elapsedSeconds);
        makeMinigameHint("shuffle");
    } else {
        Kit::GetGameLogger()->Log("Match3", Kit::Logger::Warning, "level file not loaded, nothing to play: %s",
                                  levelFile.c_str());
    }

    if (AbstractSoundSystem* sounds = effectSounds()) {
        sounds->loadSound("sounds/match3.ogg", "match3", "");
        sounds->loadSound("sounds/match4.ogg", "match4", "");
        sounds->loadSound("sounds/match_key.ogg", "match_key", "");
        sounds->loadSound("sounds/object_spawn.ogg", "object_spawn", "");
        sounds->loadSound("sounds/swap.ogg", "swap", "");
        sounds->setLooping("object_fly", true);
        sounds->setVolume("object_fly", 0.0f);
        sounds->play("object_fly");
    }
}

Match3Board::~Match3Board() {
    if (AbstractSoundSystem* sounds = effectSounds())
        for (const char* id : kBoardSounds)
            sounds->unloadSound(id);
    // The base keeps plain references to the HUD parts; they go with this board.
    setInterfaceWidget(nullptr);
    setClock(nullptr);
    setScore(nullptr);
    if (grid) deleteGridElements(*grid, swapper.get());
}

// --- update ---------------------------------------------------------------------------------------

bool Match3Board::collectedAtRest() const {
    return std::all_of(collected.begin(), collected.end(),
                       [](const KeyPiece* piece) { return piece->graphic->effectorsFinished(); });
}

bool Match3Board::isGoalReached() const {
    const std::size_t total = keyPieces ? keyPieces->allPieces.size() : 0;
    return collected.size() >= total && collectedAtRest();
}

void Match3Board::dropStoppedEffects() {
    matchEffects.erase(std::remove_if(matchEffects.begin(), matchEffects.end(),
                                      [](const ParticlesWrapperPtr& effect) { return effect->isStopped(); }),
                       matchEffects.end());
}

void Match3Board::Update() {
    BaseBoard::Update();
    if (isGoalReached()) levelCompleted();
    if (canInteract()) {
        // A lost level stands still as a won one does: nothing more falls, matches or scores.
        if (!isCompletionStarted() && !isFailed() && grid) {
            if (backgroundParticles) backgroundParticles->update(kTick);
            gridDrawer->update(kTick, *grid);
            swapper->update(kTick);
            swapperDrawer->update(kTick);
            remover->update(kTick);
            falling->update(kTick);
            if (shuffle->active && shuffle->isDone()) shuffle->finish();
            shuffle->update(kTick);
            updatePrompts();
        }
        for (KeyPiece* piece : collected) {
            piece->update(kTick);
            if (piece->graphic->effectorsFinished() && piece->particles && !piece->particles->isStopped()) {
                piece->particles->setSpawnCount(0);
                piece->particles->setStopped(true);
            }
        }
        for (const ParticlesWrapperPtr& effect : matchEffects)
            effect->update(kTick);
        dropStoppedEffects();
        if (!isCompletionStarted()) {
            if (clock && clock->pauseCount() == 0) clock->elapsedSeconds += kTick;
            if (clock && !isFailed() && clock->getTimeLeft() <= 0.0f) onClockRanOut();
        } else if (endPictures && collectedAtRest()) {
            endPictures->update(kTick);
        }
        if (score) score->update(kTick);
    }
    if (items) {
        items->itemsDone = static_cast<int>(collected.size());
        items->itemsTotal = keyPieces ? static_cast<int>(keyPieces->allPieces.size()) : 0;
    }
}

void Match3Board::onClockRanOut() {
    // The board base's time-up: "level_failed", the failed mark and the statistic; from now on a
    // click leaves for the level map. The help "TimeUp", when the level has one, tells the player.
    if (InterfaceTimerHandler* handler = clock->timeUpHandler()) handler->onTimeRanOut();
    if (!isFailed()) return;
    selection->deselect();
    if (hasHelp(kTimeUpHelp, false)) showHelp(kTimeUpHelp, true);
}

void Match3Board::updatePrompts() {
    if (!canInteract()) return;
    if (firstPartPending && keyPiecePlaced && keyPieces &&
        std::all_of(keyPieces->releasedPieces.begin(), keyPieces->releasedPieces.end(),
                    [](const KeyPiece* piece) { return piece->graphic->effectorsFinished(); })) {
        firstPartPending = false;
        showHelp("FirstPart", false);
    }
    if (shufflePromptPending && shufflePromptTicks > 0) {
        --shufflePromptTicks;
        if (shufflePromptTicks == 0) {
            shufflePromptPending = false;
            showHelp("Shuffle", false);
        }
    }
}

// --- input ----------------------------------------------------------------------------------------

void Match3Board::MouseMove(int x, int y) { BaseBoard::MouseMove(x, y); }

void Match3Board::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    // A lost level: the base has sent the player to the level map.
    if (isFailed()) return;
    if (signedClickCount < 1 || signedClickCount == 3) return;
    if (endPicturesShown())
        endPictures->next();
    else if (swapper && !swapper->isRunning())
        onGridClick(x, y);
}

void Match3Board::onGridClick(int x, int y) {
    // Once the level is won the grid stands still: a swap started now would never run.
    if (!grid || isCompletionStarted()) return;
    const GridDrawer& geometry = gridDrawer->geometry;
    int dx = x - geometry.left;
    if (dx < 0) dx -= geometry.cellWidth;
    int dy = y - geometry.top;
    if (dy < 0) dy -= geometry.cellHeight;
    Match3Element* e = grid->getCell(dx / geometry.cellWidth, dy / geometry.cellHeight);
    Match3Element* s = selection->selected;
    if (e == nullptr || e == s) {
        selection->deselect();
        return;
    }
    if (s == nullptr) {
        selection->select(e);
        if (AbstractSoundSystem* sounds = effectSounds()) sounds->play("select");
        return;
    }
    if (areAdjacent(e, s) && !falling->isFalling(e) && !falling->isFalling(s) && !remover->isRemovingBelow(*e) &&
        !remover->isRemovingBelow(*s)) {
        if (AbstractSoundSystem* sounds = effectSounds()) sounds->play("swap");
        swapper->start(s->column, s->row, e->column, e->row);
    }
    selection->deselect();
}

// --- matching -------------------------------------------------------------------------------------

void Match3Board::onSwapFinished() {
    swapper->complete();
    if (checkMatches() > 0) return;
    swapper->swapBack();
}

int Match3Board::checkMatches() {
    if (!grid) return 0;
    matchSumX = 0;
    matchSumY = 0;
    keyMatched = false;
    const int n = grid->findMatches(this);
    if (n > 0) {
        if (score)
            score->addPoints(n * kPointsPerElement, matchSumX / static_cast<float>(n), matchSumY / static_cast<float>(n));
        if (AbstractSoundSystem* sounds = effectSounds())
            sounds->play(keyMatched ? "match_key" : (n <= 3 ? "match3" : "match4"));
    }
    return n;
}

void Match3Board::onMatch(int column, int row, Match3Element* element) {
    // The sparkle dies with the leaving element; the selection must not outlive it.
    if (selection->selected == element) selection->deselect();
    // The cell's centre: an element that landed since the last draw has not been placed yet.
    const Vec2f at = gridDrawer->geometry.cellCenter(column, row);
    matchSumX += at.x;
    matchSumY += at.y;
    if (ParticlesWrapperPtr explosion = explosions->spawn(element->type, at.x, at.y))
        matchEffects.push_back(std::move(explosion));
    grid->setCell(column, row, nullptr);
    remover->add(std::unique_ptr<Match3Element>(element));
}

void Match3Board::onAllFallen() { checkMatches(); }

void Match3Board::onAllRemoved() {
    if (isCompletionStarted() || !grid) return;
    for (int x = 0; x < grid->width; ++x) {
        for (int y = grid->height - 1; y >= 0; --y)
            falling->makeFall(x, y);
        falling->setStartDelays();
    }
    adder->fill();
    placeKeyPiece();
}

void Match3Board::onKeyPieceReleased(KeyPiece* piece) {
    keyMatched = true;
    piece->flyTo(platform::Rand() % 2 == 0 ? 50.0f : 750.0f);
    piece->setParticles(keyPieces->newFlyParticles());
    collected.push_back(piece);
    keyPieces->collectedPieces.push_back(piece);
    if (collected.size() == keyPieces->allPieces.size()) pauseLevelTimer();
    resetHelpReminder();
}

void Match3Board::placeKeyPiece() {
    if (!grid || !keyPieces) return;
    if (holdsKeyPiece(*grid)) return;
    // No piece to place or no column to place it in: the attempt counts, nothing is divided.
    if (keyPieces->allPieces.empty() || grid->width < 1) {
        keyPiecePlaced = true;
        return;
    }
    Match3Element* target = pickKeyPieceTarget(*grid, collected.size(), keyPieces->allPieces.size(), kPlacementTries);
    if (target == nullptr) return;
    KeyPiece* piece = keyPieces->takeRandomPiece();
    keyPiecePlaced = true;
    if (piece == nullptr) return;
    target->setKeyPiece(piece);
    piece->setParticles(keyPieces->newOnElementParticles());
    piece->appear();
}

// --- shuffle --------------------------------------------------------------------------------------

bool Match3Board::onShuffleRequested() {
    if (!grid || !remover->empty() || falling->fallingCount() > 0 || isCompletionStarted() || isFailed())
        return false;
    if (MinigameInterfaceHint* hint = minigameHint()) hint->usedUp = true;
    swapper->complete();
    // An element leaving play while selected is deselected first.
    selection->deselect();
    shuffle->start(this);
    stats().add(kStatHintsUsed, 1);
    return true;
}

void Match3Board::onShuffleDone() {
    if (MinigameInterfaceHint* hint = minigameHint()) hint->usedUp = hint->usesLeft <= 0;
    onAllRemoved();
    shufflePromptPending = false;
}

// --- level end ------------------------------------------------------------------------------------

void Match3Board::finishLevel() { startEndPictures(); }

void Match3Board::startEndPictures() {
    // Without end pictures the closing dialog follows at once.
    if (!endPictures) {
        onPicturesFinished();
        return;
    }
    endPictures->next();
}

void Match3Board::onPicturesFinished() { startEndDialog(); }

void Match3Board::onFinishEffectDone() {
    if (score) score->completeAnimations();
    finishLevel();
}

int Match3Board::getCounter(int key) const {
    if (key == kCounterShufflesLeft) return minigameHint() != nullptr ? minigameHint()->usesLeft : 0;
    if (key == kCounterTimeLeft) return clock ? static_cast<int>(clock->getTimeLeft()) * 10 : 0;
    return 0;
}

// --- drawing --------------------------------------------------------------------------------------

void Match3Board::drawBoard(Kit::Graphics* g) {
    // The level's pictures may be smaller than the screen: what they leave is black, never the
    // last screen's pixels.
    g->SetColor(Kit::Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    if (background) g->DrawImage(background.get(), 0, 0);
    if (backgroundParticles) backgroundParticles->draw(g);
    if (specialPicture && (!endPictures || endPictures->currentIndex() < 1)) specialPicture->draw(g);
    if (grid) {
        gridDrawer->draw(g, *grid);
        swapperDrawer->draw(g);
        selection->draw(g);
        remover->draw(g);
        falling->draw(g);
        shuffle->draw(g);
    }
    if (endPictures) endPictures->draw(g);
}

void Match3Board::drawBoardOverlay(Kit::Graphics* g) {
    if (interfacePicture) g->DrawImage(interfacePicture.get(), 0, 0);
    if (trafaret) trafaret->draw(g);
    for (KeyPiece* piece : collected) {
        if (piece->particles) piece->particles->draw(g);
        piece->graphic->draw(g);
    }
    for (const ParticlesWrapperPtr& effect : matchEffects)
        effect->draw(g);
    if (clock) clock->draw(g);
    if (items) items->draw(g);
    if (score) score->drawScore(g);
}

} // namespace GameMatch3
