/*
 * Runs the traffic-jam model inside the mini-game board's loading, drawing, input and frame calls.
 * Loading fills the grid first, since the character is centred on the target car. Mouse events go
 * to the model unless input is blocked, and a release that solves the puzzle comes back through
 * the startExit override. While the board is playable, UpdateF then advances the cars, the
 * particles, the skip countdown and the character, and completes the level once isExitFinished
 * holds.
 */
#include "minigames/puzzles/movepuzzle/move_puzzle.h"

#include "base/logger.h"
#include "base/logic_tick.h"
#include "boards/minigame_interface_hint.h"
#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "game/text_parsing.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "scene/layer.h"
#include "scene/object.h"

namespace GameMovePuzzle {

namespace {

// The particles under the cars are spread by 500 steps of 0.01 s before the first draw.
constexpr int kParticleWarmUpSteps = 500;

} // namespace

MovePuzzle::MovePuzzle(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml) {}

MovePuzzle::~MovePuzzle() {
    mCharacter.reset();
    // Drops only the pointers; the scene objects are not deleted here.
    mNamedObjects.clear();
    mParticles.reset();
}

// --- loading ---------------------------------------------------------------------------------------

void MovePuzzle::loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) {
    loadTrafficJam(level.child("Parking"));
    C2MinigameBoard::loadBoard(level, interfaceDocument);
    // The traffic jam has no hint to show.
    withdrawHintButtons();
}

void MovePuzzle::loadTrafficJam(const XmlNode& parking) {
    // A refused grid leaves no target car, so the character below is then left out too.
    TrafficJam::load(parking);
    if (const XmlNode particles = parking.child("ParticlesUnderCars"); particles.isValid()) {
        if (particles.hasAttribute("path")) {
            mParticles = ParticlesWrapperPtr(new ParticlesWrapper(particles.getString("path")));
            const IntPair pos = parseIntPair(particles.getString("pos"));
            mParticles->setPosition(pos.first, pos.second);
            mParticles->resume();
            for (int i = 0; i < kParticleWarmUpSteps; ++i)
                mParticles->update(Kit::kTickSeconds);
        }
        if (particles.hasAttribute("objNames")) mObjectNames = particles.getString("objNames");
    }
    if (const XmlNode character = parking.child("CharAnim"); character.isValid()) {
        // The character stands on the target car; without one there is nowhere to put it.
        if (targetCar() == nullptr) {
            Kit::LogWarning("MovePuzzle", "%s", "\"CharAnim\" in a puzzle without a target car is left out");
            return;
        }
        mCharacter.reset(new graphic::AnimatedImageGraphic());
        mCharacter->load(character);
        const Vec2f centre = targetCar()->getAbsoluteCenter();
        mCharacter->setCenter(centre.x, centre.y);
    }
}

// --- drawing -----------------------------------------------------------------------------------------

void MovePuzzle::drawBoard(Kit::Graphics* g) {
    drawPuzzle(g);
}

// TrafficJam::draw calls this after the background and the exit picture but before the cars, which
// keeps both beneath them.
void MovePuzzle::drawUnderCars(Kit::Graphics* g) {
    for (ispy::Object* object : mNamedObjects)
        for (ispy::Layer* layer : object->getLayers())
            layer->draw(g);
    if (mParticles) mParticles->draw(g);
}

void MovePuzzle::drawPuzzle(Kit::Graphics* g) {
    TrafficJam::draw(g);
    if (mCharacter) mCharacter->draw(g);
}

// --- exit ----------------------------------------------------------------------------------------------

void MovePuzzle::startExit(const ExitParams* params) {
    if (!mCharacter) {
        TrafficJam::startExit(params);
        return;
    }
    // Only arms the countdown in update; a negative delay means no drive is pending. A delay of 0
    // passes the >= 0 test there, drops below zero and starts the drive in that same update.
    if (params != nullptr) mCharacterDelay = params->delay;
}

void MovePuzzle::update(float dt) {
    // The model's own update moves just the target, and only once solved. Here every car advances,
    // or the fades of fadeOutOtherCars would stand still.
    for (const CarPtr& car : cars())
        car->update(dt);
    if (mParticles) mParticles->update(dt);
    if (mSkipState == kSkipCounting) {
        if (mSkipCountdown > 0.0f) mSkipCountdown -= dt;
        if (mSkipCountdown <= 0.0f) mSkipState = kSkipOver;
    }
    if (mCharacter) {
        mCharacter->update(dt);
        if (mCharacterDelay >= 0.0f) {
            mCharacterDelay -= dt;
            if (mCharacterDelay < 0.0f) {
                mCharacter->play();
                const auto [column, row] = findTargetCell();
                (void)row;
                const Vec2f from = targetCar() != nullptr ? targetCar()->getAbsoluteCenter()
                                                          : mCharacter->getAbsoluteCenter();
                // The start is read anew because drags may have moved the target since loading.
                // With its first cell in column 3 and cells of 60 pixels, the character moves 180
                // pixels left in one second.
                const Vec2f to(from.x - static_cast<float>(column * cellSize()), from.y);
                mCharacter->addEffector(
                    graphic::EffectorPtr(new graphic::MoveEffector(0.0f, 1.0f, false, from, to)));
            }
        }
        // Has to follow the block above: play() without its effector already added would be
        // stopped again at once.
        if (mCharacter->effectorsFinished() && !mCharacter->isStopped()) mCharacter->stop();
    }
    if (isPlayable()) updateNamedObjects(dt);
}

bool MovePuzzle::isExitFinished() {
    if (!mCharacter) return TrafficJam::isExitFinished();
    // A pending delay, say 1 s, keeps this false until the drive has begun. Nothing returns the
    // skip state to normal, so after skipPuzzleAtOnce a board with a character never reads
    // finished here; callers watch skipState() instead.
    return isSolved() && mCharacter->effectorsFinished() && mCharacter->isStopped() &&
           mCharacterDelay <= 0.0f && mSkipState == kSkipNormal;
}

std::pair<int, int> MovePuzzle::findTargetCell() const {
    if (targetCar() == nullptr) return {-1, -1};
    // With columns outermost, a target over columns 3 and 4 of row 2 gives (3, 2). A car being
    // dragged is off the grid and is not found.
    for (int c = 0; c < gridSize(); ++c)
        for (int r = 0; r < gridSize(); ++r)
            if (carAt(c, r) == targetCar()) return {c, r};
    return {-1, -1};
}

// --- frame update ---------------------------------------------------------------------------------------

void MovePuzzle::updateNamedObjects(float dt) {
    for (ispy::Object* object : mNamedObjects)
        for (ispy::Layer* layer : object->getLayers())
            (void)layer->update(dt);
}

void MovePuzzle::UpdateF(float fraction) {
    MarkDirty();
    if (isPlayable()) {
        const float dt = fraction * Kit::kTickSeconds;
        update(dt);
        updateNamedObjects(dt);
        if (isExitFinished()) levelCompleted();
    }
    C2MinigameBoard::UpdateF(fraction);
}

// --- input ------------------------------------------------------------------------------------------------

void MovePuzzle::MouseDown(int x, int y, int signedClickCount) {
    // clickTest stands first, so it runs even while input is blocked.
    if (clickTest(x, y) || mInputBlocked) return;
    TrafficJam::mouseDown(signedClickCount, x, y);
    BaseBoard::MouseDown(x, y, signedClickCount);
}

void MovePuzzle::MouseDrag(int x, int y) {
    if (mInputBlocked) return;
    TrafficJam::mouseDrag(x, y);
}

void MovePuzzle::MouseMove(int x, int y) {
    if (mInputBlocked) return;
    // With no car held this only updates the cursor; with one held it moves the car as a drag
    // does.
    TrafficJam::mouseDrag(x, y);
    mIdleCounter = kIdleTicks;
    if (MinigameInterfaceHint* hint = minigameHint()) hint->mouseMove(x, y);
}

void MovePuzzle::MouseUp(int x, int y, int signedClickCount) {
    if (mInputBlocked) return;
    TrafficJam::mouseUp(signedClickCount);
    C2MinigameBoard::MouseUp(x, y, signedClickCount);
}

// --- skipping
// ------------------------------------------------------------------------------------------------

void MovePuzzle::skipPuzzle() {
    C2MinigameBoard::skipPuzzle();
    mSolved = true;
}

void MovePuzzle::fadeOutOtherCars(float t) {
    for (const CarPtr& car : cars()) {
        if (car.get() == targetCar()) continue;
        car->needCursorChange = false;
        // Both effectors start from the car's present alpha and scale, so nothing jumps. With t =
        // 1 the shrinking runs from 0.5 s to 1 s.
        car->addEffector(graphic::EffectorPtr(
            new graphic::AlphaEffector(0.0f, t, false, static_cast<float>(car->mColor.mAlpha), 0.0f)));
        car->addEffector(
            graphic::EffectorPtr(new graphic::ScaleEffector(t / 2.0f, t, false, car->mXScale, 0.0f)));
    }
}

void MovePuzzle::skipPuzzleAtOnce() {
    mInputBlocked = true;
    mSkipState = kSkipCounting;
    mSolved = true;
    fadeOutOtherCars(1.0f);
    int column = 0;
    // Only grid cells are cleared; the cars stay listed and drawn while they fade. The last match
    // wins: a target over columns 3 and 4 gives 4, so it drives four cells left.
    for (int c = exitColumn(); c < gridSize(); ++c) {
        Car*& cell = mGrid[static_cast<std::size_t>(c + exitRow() * gridSize())];
        if (cell != targetCar())
            cell = nullptr;
        else
            column = c;
    }
    // The delay of 1 s lets the fade end before the drive begins.
    const ExitParams params{1.0f, column};
    startExit(&params);
    mSkipCountdown = kSkipCountdown;
}

void MovePuzzle::hideNamedObjects() {
    for (ispy::Object* object : mNamedObjects)
        for (ispy::Layer* layer : object->getLayers())
            layer->Visible = false;
}

} // namespace GameMovePuzzle
