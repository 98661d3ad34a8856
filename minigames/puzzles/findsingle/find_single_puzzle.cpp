/*
 * Runs a flask level as a board that is also its own molecules model. loadLevel reads pictures,
 * offset and final path from the level XML, then hands the same file to the model. From then on
 * updateBoard steps the model, watches its two molecule lists and moves mPhase forward, never
 * back. The last molecule's picture is taken out of the model before the model is cleared, and
 * finish sets the flags that are read from outside.
 */
#include "minigames/puzzles/findsingle/find_single_puzzle.h"

#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/particles_wrapper.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

#include <algorithm>
#include <cmath>

namespace GameFindSingle {

namespace {

constexpr float kFadeSeconds = 0.5f;

} // namespace

FindSinglePuzzle::FindSinglePuzzle(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml)
    : C2MinigameBoard(app, dialogXml, tutorialXml) {}

FindSinglePuzzle::~FindSinglePuzzle() {
    mBackground.reset();
    mFront.reset();
    mFinalGraphic.reset();
    mCurrentParticles = nullptr;
    mParticleGraphics.clear();
    MoleculasModel::clear();
}

// --- loading ---------------------------------------------------------------------------------------

void FindSinglePuzzle::loadLevel(const std::string& levelPath, const std::string& interfacePath,
                                 const std::string& levelName) {
    C2MinigameBoard::loadLevel(levelPath, interfacePath, levelName);
    // The flask has no hint to show.
    withdrawHintButtons();
    const XmlDocument level(levelPath);
    if (const XmlNode layout = level.child("Layout"); layout.isValid()) {
        if (layout.hasAttribute("bkg")) mBackground = loadImageEx(layout.getString("bkg"), true);
        if (layout.hasAttribute("front")) mFront = loadImageEx(layout.getString("front"), true);
    }
    // The offset has to be known before the spline is moved and the model is loaded, since both
    // are shifted by it.
    if (const XmlNode offset = level.child("Offset"); offset.isValid()) {
        mOffsetX = offset.getInt("x");
        mOffsetY = offset.getInt("y");
    }
    if (const XmlNode effect = level.child("FinalEffect"); effect.isValid()) {
        if (const XmlNode spline = effect.child("Spline"); spline.isValid()) {
            mFinalSpline.loadFromFile(spline.getString("path"));
            mFinalSpline.translate(mOffsetX, mOffsetY, true);
        }
        mParticleFile = effect.getString("particles");
        const float speed = effect.getFloat("speed");
        // An infinite or NaN speed from the level file becomes 0 before it can reach the
        // effectors.
        mSpeed = std::isfinite(speed) ? speed : 0.0f;
    }
    MoleculasModel::load(boards::screenWidth(), boards::screenHeight(), levelPath, mOffsetX, mOffsetY);
    mCursorResetPending = true;
}

// --- the frame ----------------------------------------------------------------------------------------

void FindSinglePuzzle::updateBoard(float seconds) {
    if (mCursorResetPending) {
        mCursorResetPending = false;
        if (BaseApp* app = gameApp()) app->SetCursor(0);
    }
    if (mPhase == kPhasePlaying) {
        MoleculasModel::update(seconds);
        // A matched group must have faded out before the flight starts. With 3 groups of 2 there
        // are 7 molecules: after three matches one is left, and removing() empties some frames
        // later.
        if (removing().empty() && molecules().size() == 1) startFinalEffect();
    } else if (mPhase == kPhaseFlying) {
        if (mFinalGraphic && mFinalGraphic->effectorsFinished()) {
            mPhase = kPhaseFading;
            // The pointer is null when the trail ended by itself during the flight, because the
            // loop below drops it.
            if (mCurrentParticles != nullptr)
                if (ParticlesWrapper* wrapper = mCurrentParticles->getWrapper()) wrapper->stop();
            if (mFinalGraphic)
                mFinalGraphic->addEffector(graphic::EffectorPtr(
                    new graphic::AlphaEffector(0.0f, kFadeSeconds, false, 255.0f, 0.0f)));
        }
    } else if (mPhase == kPhaseFading) {
        // The loop below empties the list, so the end is noticed one update after the last trail
        // is erased.
        if (mParticleGraphics.empty() && !mFinished) finish();
    }

    // Effectors advance after the phase check: those added in this call get their first step at
    // once, and their end is seen on a later call.
    if (mFinalGraphic) mFinalGraphic->updateEffectors(seconds);
    for (auto it = mParticleGraphics.begin(); it != mParticleGraphics.end();) {
        (*it)->update(seconds);
        ParticlesWrapper* wrapper = (*it)->getWrapper();
        if (wrapper == nullptr || wrapper->isFinished()) {
            if (it->get() == mCurrentParticles) mCurrentParticles = nullptr;
            it = mParticleGraphics.erase(it);
        } else {
            ++it;
        }
    }
}

// Order matters here: placeGraphic needs both body and picture, releaseGraphic leaves the molecule
// without a picture, and clear destroys the molecule with its world, so "last" dangles from there
// on. It runs once, as it leaves the playing phase; a second run would insert another start point
// into mFinalSpline.
void FindSinglePuzzle::startFinalEffect() {
    mPhase = kPhaseFlying;
    boards::playSound("combination_right");
    MovingMolecula* last = molecules().front().get();
    // The flight starts where the molecule is now, whatever the path file's first point.
    last->placeGraphic();
    mFinalGraphic = last->releaseGraphic();
    MoleculasModel::clear();
    // A molecule without a picture still needs something to carry the effectors, or the flying
    // phase would never end.
    if (!mFinalGraphic) mFinalGraphic = new graphic::EmptyGraphic();
    const Vec2f centre = mFinalGraphic->getAbsoluteCenter();
    mFinalSpline.insertPoint(static_cast<int>(centre.x), static_cast<int>(centre.y), 0, true);
    mFinalGraphic->addEffector(
        graphic::EffectorPtr(new graphic::MoveAlongSplineEffector(mFinalSpline, 0.0f, -1.0f, mSpeed)));

    ParticlesWrapperPtr wrapper(new ParticlesWrapper(mParticleFile));
    wrapper->resume();
    boost::intrusive_ptr<graphic::ParticleGraphic> particles(
        new graphic::ParticleGraphic(std::move(wrapper)));
    particles->addEffector(
        graphic::EffectorPtr(new graphic::MoveAlongSplineEffector(mFinalSpline, 0.0f, -1.0f, mSpeed)));
    mCurrentParticles = particles.get();
    mParticleGraphics.push_back(std::move(particles));
}

void FindSinglePuzzle::finish() {
    mFinished = true;
    mWon = true;
    // The mini-game board ends its level through the skipped flag.
    mSkipped = true;
}

// --- drawing --------------------------------------------------------------------------------------------

void FindSinglePuzzle::drawBoard(Kit::Graphics* g) {
    if (g != nullptr && mBackground) g->DrawImage(mBackground.get(), mOffsetX, mOffsetY);
}

void FindSinglePuzzle::drawBoardOverlay(Kit::Graphics* g) {
    if (g == nullptr) return;
    MoleculasModel::draw(g);
    if (mFinalGraphic) mFinalGraphic->draw(g);
    for (const auto& particles : mParticleGraphics)
        particles->draw(g);
    if (mFront) g->DrawImage(mFront.get(), mOffsetX, mOffsetY);
    if (mMinigameObject) mMinigameObject->draw(g);
}

// --- input, frame and skip ---------------------------------------------------------------------------

void FindSinglePuzzle::MouseDown(int x, int y, int) {
    // Once the final effect has begun the model has no world, and click returns at once.
    MoleculasModel::click(x, y);
}

void FindSinglePuzzle::UpdateF(float fraction) {
    C2MinigameBoard::UpdateF(fraction);
    MarkDirty();
}

// solve only starts the fades; updateBoard then finds the one molecule left and starts the flight.
// During the flight or the fade solve finds empty lists, and the phase test below keeps the effect
// from being cut short.
void FindSinglePuzzle::skipPuzzle() {
    boards::playSound("skip_puzzle");
    MoleculasModel::solve();
    enableSkipButton(false, 0.0f, 0.0f);
    // A flask without molecules (its data was refused) never gets to one molecule: it ends now.
    if (mPhase == kPhasePlaying && molecules().empty() && removing().empty() && !mFinished) finish();
}

} // namespace GameFindSingle
