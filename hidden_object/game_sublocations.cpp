/*
 * Takes a sublocation from opening to its end. init reads the settings, setShown then runs at each
 * opening and closing, and end or skip records how the mini-game came out. TbBaseSubloc reaches
 * the HUD through the application's current board, looked up afresh at each use, so without a
 * board or interface of the expected kind the HUD steps are left out. mSkipElapsed carries the
 * skip button's progress from a closing to the next opening. TbEmbeddedISpy leaves the opening
 * itself to its base and adds the goal and the check that turns its gate off.
 */
#include "hidden_object/game_sublocations.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/recharge_skip_button.h"
#include "boards/small_hint_shower.h"
#include "game/base_app.h"
#include "game/statistics.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/interface.h"
#include "scene/level.h"
#include "scene/object.h"

namespace tb_ispy {

namespace {

// The goal of the sublocation's own element: the text-table entry of its "Goal" "id".
void readOwnGoal(const XmlNode& node, GoalContainer& container) {
    if (node.hasChild("Goal")) container.setGoalText(boards::textFor(node.child("Goal").getString("id")));
}

} // namespace

// --- TbBaseSubloc ----------------------------------------------------------------------------------

void TbBaseSubloc::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    SubLocationBase::init(name, gate, level, node);
    readOwnGoal(node, *this);
    if (node.hasChild("StartingDialog")) mStartDialogId = node.child("StartingDialog").getString("id");
    if (node.hasChild("EndingDialog")) mEndDialogId = node.child("EndingDialog").getString("id");
    if (node.hasAttribute("skip_time")) mSkipRechargeTime = node.getFloat("skip_time");
    // The attribute is the negative of the member: noskip true makes mSkippable false; without it
    // the member keeps its default, true.
    if (node.hasAttribute("noskip")) mSkippable = !node.getBool("noskip");
}

BaseBoard* TbBaseSubloc::currentBoard() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
}

C2InterfaceElements* TbBaseSubloc::currentInterfaceElements() {
    BaseBoard* board = currentBoard();
    return board != nullptr ? dynamic_cast<C2InterfaceElements*>(board->inGameInterface()) : nullptr;
}

void TbBaseSubloc::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (BaseApp* app = boards::gameApp()) {
        app->SetCursor(0);
        if (!app->cursorImages.empty()) app->SetCursorImage(0, app->cursorImages.front());
    }
    if (auto* sceneScreen = dynamic_cast<ispy::Interface*>(sceneInterface)) sceneScreen->dropHint();
    C2InterfaceElements* elements = currentInterfaceElements();
    // The flag goes through in both directions: opening withholds the buttons, closing passes
    // false to give them back.
    if (!offersHint() && elements != nullptr) elements->withholdHintButtons(shown);
    if (shown) {
        // An override of start has to set mStarted or call this class's start, or it would run
        // again at the next opening.
        if (!mStarted) start(currentBoard());
        if (mSkippable && elements != nullptr)
            elements->enableSkipButton(true, mSkipRechargeTime, mSkipElapsed);
    } else {
        // The progress is read before the button is withdrawn, as the withdrawal passes -1 for
        // both times. With skip_time 60 and 20 seconds spent at closing, the next opening calls
        // enableSkipButton(true, 60, 20).
        storeSkipProgress();
        if (mSkippable && elements != nullptr) elements->enableSkipButton(false, -1.0f, -1.0f);
    }
}

void TbBaseSubloc::start(BaseBoard* board) {
    if (!mStartDialogId.empty() && board != nullptr) board->startCharDialogNamed(mStartDialogId);
    mStarted = true;
}

void TbBaseSubloc::end(BaseBoard* board) {
    if (!mEndDialogId.empty() && board != nullptr) board->startCharDialogNamed(mEndDialogId);
    mEnded = true;
}

void TbBaseSubloc::skip() {
    SubLocationBase::skip();
    mSkippable = false;
}

void TbBaseSubloc::reportStatistics(const StatsParams* params) {
    BaseApp* app = boards::gameApp();
    if (app != nullptr && app->statistics) app->statistics->sublocationEnded(getName(), mSkipped, params);
}

void TbBaseSubloc::settleStatistics(bool write) {
    if (mStatisticsSettled) return;
    // Set even when write is false, so settleStatistics(false) rules out a later record. In a
    // destructor the virtual writeStatistics resolves to the version of the class being destroyed,
    // so the class that overrides it has to make the call.
    mStatisticsSettled = true;
    if (write) writeStatistics();
}

void TbBaseSubloc::storeSkipProgress() {
    C2InterfaceElements* elements = currentInterfaceElements();
    if (elements == nullptr) return;
    if (RechargeSkipButton* button = elements->getSkipButton()) mSkipElapsed = button->getElapsed();
}

// --- TbEmbeddedISpy --------------------------------------------------------------------------------

void TbEmbeddedISpy::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    EmbeddedISpy::init(name, gate, level, node);
    readOwnGoal(node, *this);
    if (node.hasAttribute("gateAutoOff")) mGateAutoOff = node.getBool("gateAutoOff");
}

void TbEmbeddedISpy::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (auto* sceneScreen = dynamic_cast<ispy::Interface*>(sceneInterface)) {
        sceneScreen->dropHint();
        if (ispy::SmallHintShower* shower = sceneScreen->getMessageShower()) shower->hideMessage();
    }
    EmbeddedISpy::setShown(sceneInterface, shown);
}

// A scene without clickers, an empty one included, gives true and so counts as done at once.
bool TbEmbeddedISpy::allTaskObjectsFound() const {
    // A task object is one with a clicker, as the task list counts it; a task name alone does
    // not make one (every inventory item carries a name to group its slot by).
    for (const auto& object : getObjects())
        if (object->hasClicker && !object->Found) return false;
    return true;
}

// mGateAutoOff is not consulted here; a caller that wants the setting respected asks gateAutoOff
// first.
void TbEmbeddedISpy::switchGateOffWhenDone() {
    if (mGate != nullptr && allTaskObjectsFound()) mGate->Active = false;
}

ClassRegistry::Creator embeddedISpyCreator() {
    return [] { return std::unique_ptr<im::FactoryObject>(new TbEmbeddedISpy); };
}

} // namespace tb_ispy
