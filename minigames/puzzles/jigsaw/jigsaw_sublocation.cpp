#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"

#include "minigames/puzzles/jigsaw/jigsaw_board.h"

#include "base/logger.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/board_seams.h"
#include "game/tb_app.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_fader.h"

namespace GameJigSaw {

namespace {

// Board ticks are hundredths of a second.
constexpr float kSecondsPerTick = 0.01f;

} // namespace

JigSawSublocation::JigSawSublocation() = default;

JigSawSublocation::~JigSawSublocation() {
    if (mBoard) reportStatistics(&mBoard->stats());
    mBoard.reset();
    mCompleteObject.reset();
    mFailObject.reset();
}

void JigSawSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    mConfig = node.getString("config");
    BaseApp* app = boards::gameApp();
    mBoard = std::make_unique<JigSawIspy>(app, "", "");
    mBoard->Resize(0, 0, boards::screenWidth(), boards::screenHeight());
    // "subloc" puts the board in sublocation mode: it borrows the scene board's skip button and
    // reports no level end of its own.
    mBoard->loadLevel(mConfig, currentMinigameInterface(), "subloc");
    if (!mBoard->levelLoadFailure().empty())
        if (Kit::Logger* log = Kit::GetGameLogger())
            log->Log("JigSaw", Kit::Logger::Warning, "sublocation %s: %s", name.c_str(), mBoard->levelLoadFailure().c_str());
    // The board answers to the application's input state without joining the widget tree: the
    // sublocation alone routes the scene's input to it.
    if (app != nullptr) mBoard->mWidgetManager = app->GetWidgetManager();
    mModal = node.hasAttribute("modal") && node.getBool("modal");
    mCompleteObject = ispy::actionHolder(level, node, "OnComplete");
    mFailObject = ispy::actionHolder(level, node, "OnFail");
    TbBaseSubloc::init(name, gate, level, node);
}

void JigSawSublocation::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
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

void JigSawSublocation::skip() {
    if (mBoard) mBoard->skipPuzzle();
    TbBaseSubloc::skip();
}

bool JigSawSublocation::accepts(const std::string& name) const {
    if (mBoard) mBoard->useHint(name);
    return false;
}

bool JigSawSublocation::sceneDialogPending() {
    BaseBoard* board = currentBoard();
    DialogSequenceInterface* dialogs = board != nullptr ? board->dialogs() : nullptr;
    return dialogs != nullptr && (dialogs->isActive() || !dialogs->isFinished());
}

void JigSawSublocation::update(float seconds) {
    if (!mBoard) return;
    mBoard->UpdateF(seconds / kSecondsPerTick);
    // The board is outside the widget tree, so its own end of play never runs: its solved flag
    // (set by play and by the end of the skip's animated solve) is read here.
    if (!mBoard->wasSkipped()) return;
    if (!isEndDone()) {
        end(currentBoard());
        return;
    }
    if (sceneDialogPending()) return;
    ispy::Interface* scene = mRedirect.scene();
    setShown(scene, false);
    if (scene != nullptr) scene->setSublocationShown(this, false);
    // Opened again after the end, the solved puzzle closes at once without repeating the actions.
    if (mCompleted) return;
    mCompleted = true;
    if (mCompleteObject) mCompleteObject->runClick();
}

void JigSawSublocation::mouseMove(int x, int y) {
    if (mBoard) mBoard->MouseMove(x, y);
}

void JigSawSublocation::mouseDrag(int x, int y) {
    if (mBoard) mBoard->MouseDrag(x, y);
}

bool JigSawSublocation::mouseDown(int x, int y, int clickCount) {
    if (mBoard) mBoard->MouseDown(x, y, clickCount);
    return true;
}

bool JigSawSublocation::mouseUp(int x, int y, int clickCount) {
    if (mBoard) mBoard->MouseUp(x, y, clickCount);
    return true;
}

void JigSawSublocation::draw(Kit::Graphics* g) {
    if (g == nullptr) return;
    // The scene stays visible under the puzzle.
    if (ispy::Level* level = getOwnerLevel()) level->draw(g);
    if (mBoard) mBoard->Draw(g);
}

ClassRegistry::Creator jigSawSublocationCreator() {
    return [] { return std::unique_ptr<im::FactoryObject>(static_cast<tb_ispy::TbBaseSubloc*>(new JigSawSublocation)); };
}

} // namespace GameJigSaw
