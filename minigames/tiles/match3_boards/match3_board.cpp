/*
 * Runs one match-3 level on top of the engine and the board base. The constructor builds the parts
 * from the level file; Update then tests the goal, advances the parts while play is open, runs the
 * clock and refreshes the item counts. Clicks go to the end pictures or to the grid, and the
 * engine's callbacks add score, sounds and the timer pause. A win leads through finishLevel and
 * the end pictures to the closing dialog, while running out of time leads through the help to the
 * level map.
 */
#include "minigames/tiles/match3_boards/match3_board.h"

#include "base/logger.h"
#include "base/logic_tick.h"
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
#include "render/graphics/graphics.h"
#include "story/tutorial/tutorial_sequence.h"

#include <algorithm>

namespace GameMatch3 {

namespace {

// The board's own sounds, in the order they are unloaded.
constexpr const char* kBoardSounds[] = {"swap", "object_spawn", "match_key", "match4", "match3"};

// Gives null both for a missing node and when no picture could be created, so callers test the
// result before drawing.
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
        backgroundParticles.reset(
            new ParticlesWrapper(document.child("BackgroundParticles").getString("path")));
        backgroundParticles->moveByHalfScreen();
        specialPicture = optionalPicture(document.child("special_pic"));
        interfacePicture = loadImage(document.child("Interface").getString("path"));
        // Must come before the item total is set below, which reads keyPieces.
        buildKeyPieceGame(levelFile, document, types, maxInitialRedraws);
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
        // Held at 0 or above: 120 seconds in total with none elapsed gives 120.
        timeLeftAtStart = std::max(0.0f, clock->totalSeconds - clock->elapsedSeconds);
        makeMinigameHint("shuffle");
    } else {
        // The parts created in the branch above do not exist after a failed load, which is why
        // updating, input and drawing test them before use.
        Kit::GetGameLogger()->Log("Match3", Kit::Logger::Warning,
                                  "level file not loaded, nothing to play: %s", levelFile.c_str());
    }

    if (AbstractSoundSystem* sounds = effectSounds()) {
        sounds->loadSound("sounds/match3.ogg", "match3", "");
        sounds->loadSound("sounds/match4.ogg", "match4", "");
        sounds->loadSound("sounds/match_key.ogg", "match_key", "");
        sounds->loadSound("sounds/object_spawn.ogg", "object_spawn", "");
        sounds->loadSound("sounds/swap.ogg", "swap", "");
        sounds->setLooping("object_fly", true);
        // Set before play, so the loop starts silently.
        sounds->setVolume("object_fly", 0.0f);
        sounds->play("object_fly");
    }
}

// Members are destroyed after this body and the base class after them, so the base's references
// have to be cleared here, while the HUD parts still exist.
Match3Board::~Match3Board() {
    if (AbstractSoundSystem* sounds = effectSounds())
        for (const char* id : kBoardSounds)
            sounds->unloadSound(id);
    // The base keeps plain references to the HUD parts; they go with this board.
    setInterfaceWidget(nullptr);
    setClock(nullptr);
    setScore(nullptr);
}

// --- update ---------------------------------------------------------------------------------------

void Match3Board::Update() {
    BaseBoard::Update();
    // Tested outside canInteract, so a goal already reached is acted on even while interaction is
    // blocked, and ahead of the clock check in the same update.
    if (isGoalReached()) levelCompleted();
    if (canInteract()) {
        // A lost level stands still as a won one does: nothing more falls, matches or scores.
        if (!isCompletionStarted() && !isFailed() && grid) {
            if (backgroundParticles) backgroundParticles->update(Kit::kTickSeconds);
            updateParts(Kit::kTickSeconds);
            updatePrompts();
        }
        // These run after a win or a loss too, so collected pieces and match effects still in
        // motion can come to an end.
        updateCollected(Kit::kTickSeconds);
        updateMatchEffects(Kit::kTickSeconds);
        // The clock runs only until completion starts, and only with no pause outstanding. The
        // isFailed test keeps the time-up from being raised again on later updates. After a win
        // the end pictures wait until the collected pieces are at rest.
        if (!isCompletionStarted()) {
            if (clock && clock->pauseCount() == 0) clock->elapsedSeconds += Kit::kTickSeconds;
            if (clock && !isFailed() && clock->getTimeLeft() <= 0.0f) onClockRanOut();
        } else if (endPictures && collectedAtRest()) {
            endPictures->update(Kit::kTickSeconds);
        }
        if (score) score->update(Kit::kTickSeconds);
    }
    if (items) {
        // Both numbers are derived anew on each update, so code that collects a piece need not
        // touch the HUD.
        items->itemsDone = static_cast<int>(collected.size());
        items->itemsTotal = keyPieces ? static_cast<int>(keyPieces->allPieces.size()) : 0;
    }
}

void Match3Board::onClockRanOut() {
    // The board base's time-up: "level_failed", the failed mark and the statistic; from now on a
    // click leaves for the level map. The help "TimeUp", when the level has one, tells the player.
    if (InterfaceTimerHandler* handler = clock->timeUpHandler()) handler->onTimeRanOut();
    // The handler decides whether the level is lost. If it did not mark it failed, the selection
    // stays and no help is shown.
    if (!isFailed()) return;
    selection->deselect();
    if (hasHelp(kTimeUpHelp, false)) showHelp(kTimeUpHelp, true);
}

void Match3Board::aimFirstPartHelp() {
    // The piece rests in a random cell: the help's spot and arrow move onto that gem, the arrow's
    // tip on its lower edge, so the gem itself stays in sight.
    auto* player = dynamic_cast<TutorialSequence*>(help());
    if (player == nullptr || !grid || !gridDrawer) return;
    const int sequence = player->findSequenceIndex("FirstPart");
    if (sequence < 0) return;
    // The search goes column by column and stops at the first element that carries a key piece; if
    // none does, the help keeps its own spot and arrow.
    for (int column = 0; column < grid->width; ++column)
        for (int row = 0; row < grid->height; ++row) {
            const Match3Element* element = grid->getCell(column, row);
            if (element == nullptr || element->keyPiece == nullptr) continue;
            const Vec2f at = gridDrawer->geometry.cellCenter(column, row);
            const int x = Kit::truncToInt32(at.x);
            const int y = Kit::truncToInt32(at.y);
            // With a cell width of 60 and a gem centred at (300, 200), half is 30, the spot is the
            // 60 by 60 square from (270, 170) and the arrow's tip is at (300, 230).
            const int half = gridDrawer->geometry.cellWidth / 2;
            player->setGroupSpot(sequence, 0, Kit::Rect(x - half, y - half, 2 * half, 2 * half));
            player->setFirstFramePoint(sequence, 0, x, y + half);
            return;
        }
}

void Match3Board::onHelpFinished() {
    BaseBoard::onHelpFinished();
    // Which help has ended is not checked: on a lost level the end of one is enough to leave. The
    // flag is set before the call, so the level map is requested once.
    if (!isFailed() || leftAfterTimeUp) return;
    leftAfterTimeUp = true;
    if (mApp != nullptr) mApp->goToLevelMap();
}

void Match3Board::updatePrompts() {
    if (!canInteract()) return;
    // Waits for the released pieces to stop moving, because the help is aimed at the cell where a
    // piece rests. An empty list counts as at rest, hence the separate test of keyPiecePlaced.
    if (firstPartPending && keyPiecePlaced && keyPieces &&
        std::all_of(keyPieces->releasedPieces.begin(), keyPieces->releasedPieces.end(),
                    [](const KeyPiece* piece) { return piece->graphic->effectorsFinished(); })) {
        firstPartPending = false;
        // The aim has to be set before the help is shown.
        aimFirstPartHelp();
        showHelp("FirstPart", false);
    }
    // Counts only the updates that reach this point, so the delay stands still while interaction
    // is blocked or the level is over. A count of 3 shows the help on the third such update; a
    // pending prompt with a count of 0 shows nothing.
    if (shufflePromptPending && shufflePromptTicks > 0) {
        --shufflePromptTicks;
        if (shufflePromptTicks == 0) {
            shufflePromptPending = false;
            showHelp("Shuffle", false);
        }
    }
}

// --- input ----------------------------------------------------------------------------------------

void Match3Board::MouseMove(int x, int y) {
    BaseBoard::MouseMove(x, y);
}

void Match3Board::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    // A lost level: the base has sent the player to the level map.
    if (isFailed()) return;
    if (signedClickCount < 1 || signedClickCount == 3) return;
    // While end pictures are up, a click moves on to the next one and never reaches the grid.
    // Otherwise a click counts only when no swap is running.
    if (endPicturesShown())
        endPictures->next();
    else if (swapper && !swapper->isRunning())
        onGridClick(x, y);
}

void Match3Board::onGridClick(int x, int y) {
    // Once the level is won the grid stands still: a swap started now would never run.
    if (!grid || isCompletionStarted()) return;
    clickElement(elementAt(x, y));
}

// --- matching -------------------------------------------------------------------------------------

void Match3Board::playSound(const std::string& id) {
    if (AbstractSoundSystem* sounds = effectSounds()) sounds->play(id);
}

void Match3Board::onMatchesChecked(const Match3Matches& matches) {
    const int n = matches.count;
    if (n <= 0) return;
    // The points appear at the mean of the matched centres: four elements whose x values add up to
    // 800 put them at x = 200.
    if (score)
        score->addPoints(n * kPointsPerElement, matches.centreSum.x / static_cast<float>(n),
                         matches.centreSum.y / static_cast<float>(n));
    // A freed key piece outranks the size of the match; without one, up to 3 elements play match3
    // and 4 or more play match4.
    playSound(matches.keyPieceFreed ? "match_key" : (n <= 3 ? "match3" : "match4"));
}

void Match3Board::onAllRemoved() {
    // Once the level is being completed, the engine's follow-up to a removed batch is held back,
    // so the grid stays as it is.
    if (!isCompletionStarted()) Match3Engine::onAllRemoved();
}

void Match3Board::onKeyPieceCollected(KeyPiece*) {
    // The sizes match only when the last piece is already in collected at the time of this call.
    if (collected.size() == keyPieces->allPieces.size()) pauseLevelTimer();
    resetHelpReminder();
}

// --- shuffle --------------------------------------------------------------------------------------

bool Match3Board::onShuffleRequested() {
    // A refused request returns before the hint is marked or the statistic is counted, so it costs
    // the player nothing here.
    if (!grid || !isSettled() || isCompletionStarted() || isFailed()) return false;
    // Marked as used up for the length of the shuffle, whatever uses are left; onShuffleDone works
    // out the lasting value.
    if (MinigameInterfaceHint* hint = minigameHint()) hint->usedUp = true;
    startShuffle();
    stats().add(kStatHintsUsed, 1);
    return true;
}

void Match3Board::onShuffleDone() {
    // With 2 uses left the hint becomes available again; with 0 it stays used up.
    if (MinigameInterfaceHint* hint = minigameHint()) hint->usedUp = hint->usesLeft <= 0;
    // The emptied grid is treated like a removed batch, through the override above, so nothing
    // follows if completion has started.
    onAllRemoved();
    // Cleared after onAllRemoved, so a prompt raised during that call is dropped as well.
    shufflePromptPending = false;
}

// --- level end ------------------------------------------------------------------------------------

void Match3Board::finishLevel() {
    startEndPictures();
}

void Match3Board::startEndPictures() {
    // Without end pictures the closing dialog follows at once.
    if (!endPictures) {
        onPicturesFinished();
        return;
    }
    endPictures->next();
}

void Match3Board::onPicturesFinished() {
    startEndDialog();
}

void Match3Board::onFinishEffectDone() {
    // Score animations are completed before the end pictures or the closing dialog take over.
    if (score) score->completeAnimations();
    finishLevel();
}

int Match3Board::getCounter(int key) const {
    if (key == kCounterShufflesLeft) return minigameHint() != nullptr ? minigameHint()->usesLeft : 0;
    // Whole seconds are cut off before the multiplication, so the result moves in steps of 10:
    // 37.8 seconds left gives 370.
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
    // The special picture stays until the end pictures reach index 1, and for good when there are
    // none.
    if (specialPicture && (!endPictures || endPictures->currentIndex() < 1)) specialPicture->draw(g);
    if (grid) drawParts(g);
    if (endPictures) endPictures->draw(g);
}

void Match3Board::drawBoardOverlay(Kit::Graphics* g) {
    // The order sets what covers what: collected pieces and match effects pass over the interface
    // picture and trafaret, while clock, items and score are drawn last and stay readable above
    // them.
    if (interfacePicture) g->DrawImage(interfacePicture.get(), 0, 0);
    if (trafaret) trafaret->draw(g);
    drawCollected(g);
    drawMatchEffects(g);
    if (clock) clock->draw(g);
    if (items) items->draw(g);
    if (score) score->drawScore(g);
}

} // namespace GameMatch3
