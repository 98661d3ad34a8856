/*
 * Runs a sliding-car puzzle as a close-up inside a scene, passing time, mouse input and drawing
 * between the scene and a board it owns. Initialisation builds the board, loads its level and
 * fixes the pixel offset at which the puzzle sits; input subtracts that offset and drawing adds
 * it. Showing takes the scene's input slot and hiding gives it back, with optional fades around
 * both. The fade state is shared by stepping, drawing and the completion test, so a running fade
 * changes who paints and holds back completion. Most methods check for the board, since there is
 * none until initialisation.
 */
#include "minigames/puzzles/movepuzzle/traffic_jam_sublocation.h"

#include "minigames/puzzles/movepuzzle/move_puzzle.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/sublocation_fader.h"

#include <sstream>
#include <vector>

namespace GameMovePuzzle {

namespace {

// Text made only of blanks gives an empty string, which the caller uses to skip empty list
// entries.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The objects of the level named in a comma-separated list, in order; names it does not know
// are left out.
std::vector<ispy::Object*> namedObjects(ispy::Level* level, const std::string& names) {
    std::vector<ispy::Object*> objects;
    if (level == nullptr) return objects;
    std::stringstream list(names);
    // A list such as "a, ,b" looks up "a" and "b": the blank entry is skipped and the spaces are
    // trimmed. A name listed twice yields its object twice.
    for (std::string name; std::getline(list, name, ',');) {
        name = trimmed(name);
        if (name.empty()) continue;
        if (ispy::Object* object = level->findObject(name)) objects.push_back(object);
    }
    return objects;
}

} // namespace

TrafficJamSubLocation::TrafficJamSubLocation() : TbPuzzleSubloc(Ending::kAtOnce, Repeat::kOnce) {}

TrafficJamSubLocation::~TrafficJamSubLocation() {
    // This has to happen in the destructor's body, while mBoard still exists; members are
    // destroyed only after it.
    settleStatistics(true);
}

void TrafficJamSubLocation::writeStatistics() {
    if (mBoard) reportStatistics(&mBoard->stats());
}

void TrafficJamSubLocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level,
                                 XmlNode node) {
    TbBaseSubloc::init(name, gate, level, node);
    if (node.hasAttribute("start_fade")) mStartFade = node.getBool("start_fade");
    if (node.hasAttribute("end_fade")) mEndFade = node.getBool("end_fade");

    // Frees an earlier board before the new one is constructed; assignment alone would have both
    // alive for a moment.
    mBoard.reset();
    mBoard = std::make_unique<MovePuzzle>(boards::gameApp(), "", "");
    if (node.hasAttribute("config")) {
        const std::string config = node.getString("config");
        const XmlDocument document(config);
        if (!document.isLoaded())
            Kit::LogWarning("TrafficJam", "the config file %s does not load", config.c_str());
        // A file that does not load, or has no "Parking", reads as an empty puzzle, which the
        // model refuses.
        mBoard->loadTrafficJam(document.child("Parking"));
    } else {
        mBoard->loadTrafficJam(node.child("Parking"));
    }
    mBoard->setSublocation(true);

    // A negative x marks an absent position, so a level cannot place the puzzle at a negative x:
    // it is centred instead. An 800 x 600 background on a 1024 x 768 screen gives the offset (112,
    // 84).
    if (mBoard->position().mX < 0) {
        const Kit::Image* background = mBoard->backgroundImage();
        if (background == nullptr)
            Kit::LogWarning("TrafficJam",
                            "sublocation %s has no position and no background: centred as 0 x 0",
                            name.c_str());
        const int width = background != nullptr ? background->mWidth : 0;
        const int height = background != nullptr ? background->mHeight : 0;
        mPuzzleX = (boards::screenWidth() - width) / 2;
        mPuzzleY = (boards::screenHeight() - height) / 2;
    } else {
        mPuzzleX = mBoard->position().mX;
        mPuzzleY = mBoard->position().mY;
    }

    loadEndActions(level, node);
    // The names come from the board, so this must follow the loading above.
    if (!mBoard->objectNames().empty()) mBoard->setNamedObjects(namedObjects(level, mBoard->objectNames()));
    mModal = node.hasAttribute("modal") && node.getBool("modal");
}

// The fades come around the lifecycle's taking and giving back of the slot, so this replaces
// its setShown and goes on to the game sublocation's.
void TrafficJamSubLocation::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (shown) {
        if (mStartFade && mFader) {
            mFader->prepare(sceneInterface, this);
            mFader->fadeIn();
        }
        takeScene(sceneInterface, true);
    } else {
        if (mBoard) mBoard->hideNamedObjects();
        // The fade-out runs only while this sublocation holds the scene's slot, so hiding one that
        // does not hold it skips the fade.
        if (mEndFade && mFader && mRedirect.holds()) {
            mFader->repaintFront(this);
            mFader->fadeOut();
        }
        // Without a fade-out running, the scene gets its input back now; otherwise when the
        // fader reports the fade-out finished.
        if (!(mFader && mFader->mState == ispy::SublocationFader::kFadingOut)) giveSceneBack();
        // The handler hears of the closing right away, even while a fade-out still runs and the
        // slot is still held.
        if (auto* scene = dynamic_cast<ispy::Interface*>(sceneInterface))
            if (ispy::SublocationHandler* handler = scene->getSublocationHandler()) handler->closed(this);
    }
    TbBaseSubloc::setShown(sceneInterface, shown);
}

bool TrafficJamSubLocation::fadeRunning() const {
    return mFader && !mFader->isIdle();
}

void TrafficJamSubLocation::skipPuzzle() {
    if (mBoard) mBoard->skipPuzzle();
}

void TrafficJamSubLocation::stepPuzzle(float seconds) {
    if (mFader) {
        // The result is compared with the fade states to learn which fade has just ended in this
        // step.
        const int ended = mFader->update(seconds);
        if (ended == ispy::SublocationFader::kFadingIn && mRedirect.scene() != nullptr) {
            if (ispy::SublocationHandler* handler = mRedirect.scene()->getSublocationHandler())
                handler->opened(this);
        } else if (ended == ispy::SublocationFader::kFadingOut) {
            giveSceneBack();
        }
    }
    if (mBoard) mBoard->update(seconds);
}

// Later updates that still reach it (during its fade-out) do not complete it again.
bool TrafficJamSubLocation::puzzleEnded() const {
    // An exit drive that ends during a fade completes the puzzle only once the fader is idle.
    return mBoard && !isCompleted() && !fadeRunning() && mBoard->isExitFinished();
}

void TrafficJamSubLocation::draw(Kit::Graphics* g) {
    if (mFader) mFader->draw(g);
    if (!fadeRunning()) drawContent(g);
}

void TrafficJamSubLocation::drawContent(Kit::Graphics* g) {
    if (!mBoard || g == nullptr) return;
    // The translation goes on a local copy, so the caller's graphics keeps its own origin.
    Kit::Graphics translated(*g);
    translated.Translate(mPuzzleX, mPuzzleY);
    mBoard->drawPuzzle(&translated);
}

bool TrafficJamSubLocation::takesInput() const {
    return mBoard && !mBoard->isInputBlocked();
}

void TrafficJamSubLocation::mouseMove(int x, int y) {
    if (takesInput()) mBoard->mouseDrag(x - mPuzzleX, y - mPuzzleY);
}

void TrafficJamSubLocation::mouseDrag(int x, int y) {
    // The null test matters in a puzzle without a target: with nothing held, both pointers are
    // null and would compare equal, dropping the event.
    if (!takesInput() || (mBoard->heldCar() != nullptr && mBoard->heldCar() == mBoard->targetCar())) return;
    mBoard->mouseDrag(x - mPuzzleX, y - mPuzzleY);
}

bool TrafficJamSubLocation::mouseDown(int x, int y, int clickCount) {
    if (takesInput()) mBoard->mouseDown(clickCount, x - mPuzzleX, y - mPuzzleY);
    // The press counts as handled even when the board takes no input.
    return true;
}

bool TrafficJamSubLocation::mouseUp(int x, int y, int clickCount) {
    // The point is not needed: the model drops the held car at the cell under its anchor, which
    // earlier moves have set.
    if (takesInput()) mBoard->mouseUp(clickCount);
    return true;
}

int TrafficJamSubLocation::puzzleState() const {
    return mBoard ? mBoard->skipState() : 0;
}

void TrafficJamSubLocation::skipPuzzleAtOnce() {
    if (mBoard) mBoard->skipPuzzleAtOnce();
}

ClassRegistry::Creator trafficJamSubLocationCreator() {
    return [] {
        // The class has two bases; the cast makes the conversion go through the sublocation side.
        // The caller owns the new object, which has no board until init.
        return std::unique_ptr<im::FactoryObject>(
            static_cast<tb_ispy::TbBaseSubloc*>(new TrafficJamSubLocation));
    };
}

} // namespace GameMovePuzzle
