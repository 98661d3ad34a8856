#include "minigames/puzzles/findsingle/find_single_sublocation.h"

#include "minigames/puzzles/findsingle/find_single_puzzle.h"

#include "boards/board_app.h"
#include "game/tb_app.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_fader.h"
#include "boards/base_board.h"
#include "boards/board_seams.h"

namespace GameFindSingle {

namespace {

// Board ticks are hundredths of a second.
constexpr float kSecondsPerTick = 0.01f;

} // namespace

FindSinglePuzzleSublocation::FindSinglePuzzleSublocation() = default;

FindSinglePuzzleSublocation::~FindSinglePuzzleSublocation() {
    if (mBoard) reportStatistics(&mBoard->stats());
    mCompleteObject.reset();
    mFailObject.reset();
    mBoard.reset();
}

void FindSinglePuzzleSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    TbBaseSubloc::init(name, gate, level, node);
    const std::string config = node.getString("config");
    mBoard = std::make_unique<FindSinglePuzzle>(boards::gameApp(), config, config);
    mBoard->loadLevel(config, currentMinigameInterface(), "subloc");
    mCompleteObject = ispy::actionHolder(level, node, "OnComplete");
    mFailObject = ispy::actionHolder(level, node, "OnFail");
}

void FindSinglePuzzleSublocation::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    auto* scene = dynamic_cast<ispy::Interface*>(sceneInterface);
    if (shown) {
        if (scene != nullptr) {
            mRedirect.take(scene, this);
            if (ispy::SublocationHandler* handler = scene->getSublocationHandler()) handler->opened(this);
        }
    } else {
        mRedirect.giveBack(this);
    }
    TbBaseSubloc::setShown(sceneInterface, shown);
}

void FindSinglePuzzleSublocation::skip() {
    if (mBoard) mBoard->skipPuzzle();
    TbBaseSubloc::skip();
}

bool FindSinglePuzzleSublocation::sceneDialogRunning() {
    BaseBoard* board = currentBoard();
    DialogSequenceInterface* dialogs = board != nullptr ? board->dialogs() : nullptr;
    return dialogs != nullptr && dialogs->isActive() && !dialogs->isFinished();
}

void FindSinglePuzzleSublocation::update(float seconds) {
    if (!mBoard || mCompleted) return;
    mBoard->UpdateF(seconds / kSecondsPerTick);
    if (!mBoard->isFinished()) return;
    if (!isEndDone()) {
        end(currentBoard());
        return;
    }
    if (sceneDialogRunning()) return;
    mCompleted = true;
    ispy::Interface* scene = mRedirect.scene();
    setShown(scene, false);
    if (scene != nullptr) scene->setSublocationShown(this, false);
    if (mBoard->isWon()) {
        if (mCompleteObject) mCompleteObject->runClick();
    } else if (mFailObject) {
        mFailObject->runClick();
    }
}

bool FindSinglePuzzleSublocation::mouseDown(int x, int y, int clickCount) {
    if (mBoard) mBoard->MouseDown(x, y, clickCount);
    return true;
}

void FindSinglePuzzleSublocation::draw(Kit::Graphics* g) {
    if (g == nullptr) return;
    // The scene stays visible around the flask.
    if (ispy::Level* level = getOwnerLevel()) level->draw(g);
    if (mBoard) mBoard->Draw(g);
}

ClassRegistry::Creator findSingleSublocationCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(static_cast<tb_ispy::TbBaseSubloc*>(new FindSinglePuzzleSublocation));
    };
}

} // namespace GameFindSingle
