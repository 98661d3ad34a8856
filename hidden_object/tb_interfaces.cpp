/*
 * Connects a level's scene with the HUD, the message bubble, the cursor and the optional pet hooks
 * by adding steps around the base interface's reactions. Order matters here: a find is counted
 * before it is announced, and an item's details are read before the item is used. Level scripts
 * enter through callFunction, which looks names up in a table filled by the constructor. The HUD
 * is fetched through the current board at each use and may be null, so its users check it. The
 * first cut-scene is owned here until it is released or replaced, and both it and the HUD hold
 * plain pointers that must be kept in step.
 */
#include "hidden_object/tb_interfaces.h"

#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/goal_container.h"
#include "hidden_object/ispy_base_board.h"
#include "hidden_object/ispy_graph.h"
#include "hidden_object/task_shower.h"

#include "boards/app_cursor_service.h"
#include "boards/base_board.h"
#include "boards/objectives.h"
#include "boards/small_hint_shower.h"
#include "boards/tb_message_shower.h"
#include "framework/widgets/button_listener.h"
#include "game/base_app.h"
#include "game/message_queue.h"
#include "game/xml_document.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include <charconv>
#include <vector>

namespace {

// A plain pointer read at each use, so whoever installs hooks must set null here before destroying
// them.
TbInterfacePetHooks* gPetHooks = nullptr;

// The HUD message a found task object sends after the base has counted it.
constexpr int kTaskObjectFoundMessage = 102;

// Decimal text as a number; anything else (empty, signs only, trailing text, too large) 0.
int decimalOrZero(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be consumed: "12" gives 12 and "-3" gives -3, while "12a" stops at the
    // letter and gives 0. "+3" and " 3" also give 0, because from_chars accepts neither a plus
    // sign nor leading blanks.
    if (error != std::errc() || end != last) return 0;
    return value;
}

} // namespace

TbInterfacePetHooks* tbInterfacePetHooks() {
    return gPetHooks;
}
void setTbInterfacePetHooks(TbInterfacePetHooks* hooks) {
    gPetHooks = hooks;
}

// --- construction ---------------------------------------------------------------------------------

CTbBaseInterface::CTbBaseInterface(BaseApp* app, ispy::Level* level, LevelButtonsHandler* levelButtons,
                                   GeneralHintInterface* generalHint)
    : ispy::Interface(app, level, levelButtons, generalHint) {
    const XmlDocument globals("./globals.xml");
    const XmlNode penalties = globals.child("Penalties");
    // A missing element or attribute leaves the member's initial value in place, so the base still
    // receives a usable limit below.
    if (penalties.isValid() && penalties.hasAttribute("maxClicks"))
        mClickLimit = penalties.getInt("maxClicks");
    setMaxWrongClicks(mClickLimit);

    // The keys are the exact, case-sensitive names that level data must use; renaming one makes
    // scripts that call it do nothing.
    mScriptFunctions["EnablePenalties"] = &CTbBaseInterface::enablePenalties;
    mScriptFunctions["SwitchTab"] = &CTbBaseInterface::switchTab;
    mScriptFunctions["SetSmallHint"] = &CTbBaseInterface::setSmallHint;
    mScriptFunctions["StartFirstTamaCutsceneEffect"] = &CTbBaseInterface::startFirstTamaCutsceneEffect;
    mScriptFunctions["ButtonDepress"] = &CTbBaseInterface::buttonDepress;

    setHoverTracking(true);
}

CTbBaseInterface::~CTbBaseInterface() {
    // Empty when no cut-scene was started, or when the last one already took itself over through
    // releaseFirstCutscene.
    if (!mFirstCutscene) return;
    // The board is being taken down around its interface: only the effect itself is touched.
    Kit::Widget* effect = mFirstCutscene.release();
    // Detached from its parent first, so the widget tree keeps no pointer to a widget that is
    // about to be deleted.
    if (effect->mParent != nullptr) effect->mParent->RemoveWidget(effect);
    if (mApp != nullptr)
        mApp->SafeDeleteWidget(effect);
    else
        delete effect;
}

// Null without a board, and also when the board's in-game interface is of another type.
C2InterfaceElements* CTbBaseInterface::hud() const {
    BaseBoard* board = currentBoard();
    return board != nullptr ? dynamic_cast<C2InterfaceElements*>(board->inGameInterface()) : nullptr;
}

// --- highlights and cursor ------------------------------------------------------------------------

void CTbBaseInterface::highlightObject(ispy::Object* object, bool on) {
    // The idle highlights switch themselves off; the second highlight fades on its own.
    if (on) getSecondHighlight().setObject(object, false);
}

// The rules are tried in order of priority: the message bubble, then a held item over the play
// area, then the base's own choice. The first that applies returns, so a held item never changes
// the cursor while the pointer is near the bubble.
void CTbBaseInterface::updateCursor() {
    CursorWidgetNew* widget = mApp != nullptr ? Cursors::getAppCursorWidget(*mApp) : nullptr;
    const auto reapply = [this] {
        if (mApp != nullptr && mApp->cursors) mApp->cursors->setCursor(mApp->cursors->currentCursor(), true);
    };

    // A missing shower and one of another type both give null here, and the bubble rule is then
    // skipped.
    auto* shower = dynamic_cast<tb::TbSmallHintShower*>(mMessageShower.get());
    if (shower != nullptr && shower->bandHitTest(mLastX, mLastY, kBubbleMargin)) {
        // The held item's picture is hidden near the bubble; the held-item branch below turns it
        // on again once the pointer is back in the play area.
        if (widget != nullptr) widget->mItemShown = false;
        setCursor(kCursorPointer);
        reapply();
        return;
    }
    if (mHeldItem != nullptr && isInPlayArea(mLastX, mLastY)) {
        if (mHeldItem->usesInventory() && widget != nullptr) widget->mItemShown = true;
        // Such an item takes the cursor override instead of a cursor number, hence the return
        // before setCursor.
        if (mHeldItem->hidesCursorOnUse()) {
            // Nothing when an override already runs.
            if (mApp != nullptr) mApp->beginCursorOverride();
            return;
        }
        setCursor(kCursorHolding);
        reapply();
        return;
    }
    // While a modal handler is set, the cursor is left as it is.
    if (mModalHandler == nullptr) ispy::Interface::updateCursor();
}

// --- objects --------------------------------------------------------------------------------------

void CTbBaseInterface::taskObjectFound(const std::string& task, ispy::Object* object) {
    // Must come first: listeners of the message below may read the task counts, which the base has
    // updated by then.
    ispy::Interface::taskObjectFound(task, object);
    if (C2InterfaceElements* elements = hud();
        elements != nullptr && elements->messageQueue().hasListeners(kTaskObjectFoundMessage)) {
        // The name is lent for the delivery only.
        elements->messageQueue().dispatch(
            new Messaging::Message(kTaskObjectFoundMessage, 0, const_cast<std::string*>(&task)), true);
    }
    TbInterfacePetHooks* pet = tbInterfacePetHooks();
    // A null object stops only the pet's reaction; the HUD message above has already gone out with
    // the task name.
    if (pet == nullptr || mApp == nullptr || !mApp->isPetFeatureOn() || object == nullptr) return;
    if (pet->hasFoundReaction(mApp->currentLevelName, object->getName()))
        pet->reactToFound(mApp->currentLevelName, object);
}

bool CTbBaseInterface::applyHeldItem(ispy::Object* target, ispy::Object* item) {
    // The particles start at the pointer before the outcome is known and are stopped again below
    // if the use fails.
    if (mAppliedOkParticles) {
        mAppliedOkParticles->setPosition(mLastX, mLastY);
        mAppliedOkParticles->restart();
    }
    // Read before the use: a used item may leave the inventory.
    const bool hiddenItem = item != nullptr && item->inventory != nullptr && !item->inventory->show;
    // Copied, not referenced, because the lookup after the use needs the name even if the item is
    // gone by then.
    const std::string itemName = item != nullptr ? item->getName() : std::string();

    const bool result = ispy::Interface::applyHeldItem(target, item);
    if (!result) {
        stopAppliedParticles();
        return result;
    }
    if (!mAutoItemsTab) return result;
    C2InterfaceElements* elements = hud();
    if (elements == nullptr) return result;
    // An item from an inventory that is not shown, and still held there after the use, causes no
    // tab change. Only the pointer is compared, as the item may no longer exist.
    if (hiddenItem) {
        auto* inventory = dynamic_cast<C2Inventory*>(mInventory);
        if (inventory != nullptr && inventory->findItem(itemName) == item) return result;
    }
    // With a task panel that has no tasks left the current tab stays; without any panel the switch
    // still happens.
    if (tb_ispy::TaskShower* panel = elements->taskPanel(); panel != nullptr && !panel->hasTasksLeft())
        return result;
    elements->switchTab("items");
    return result;
}

// The text id is resolved here and the bubble is placed at the mouse. A message with an owner
// carries that flag alone; one without an owner also gets the shower's default hang time.
void CTbBaseInterface::showMessage(ispy::Object* owner, const std::string& textId) {
    auto* shower = dynamic_cast<tb::TbMessageShower*>(mMessageShower.get());
    if (shower == nullptr) {
        ispy::Interface::showMessage(owner, textId);
        return;
    }
    SmallHintRequest request;
    request.text = mApp != nullptr ? mApp->resolveText(textId) : textId;
    request.target = owner;
    request.flags = SmallHintRequest::kAtMouse;
    if (owner == nullptr) {
        request.flags |= SmallHintRequest::kTime;
        request.time = shower->mDefaultHangTime;
    }
    shower->showRequest(request);
}

// A shower of another type receives only the target and the text; the request's flags and time are
// dropped.
void CTbBaseInterface::showRequest(const SmallHintRequest& request) {
    if (auto* shower = dynamic_cast<tb::TbMessageShower*>(mMessageShower.get()))
        shower->showRequest(request);
    else if (mMessageShower)
        mMessageShower->showMessage(request.target, request.text);
}

void CTbBaseInterface::hideSmallHint() {
    if (mMessageShower) mMessageShower->hideMessage();
}

void CTbBaseInterface::setTotalTasksCount(int total) {
    auto* panel = dynamic_cast<tb_ispy::TaskShower*>(mTaskList);
    if (panel == nullptr) return;
    // The total has to be set before the text is rebuilt from it: with 3 tasks completed and a
    // total of 12 the counter then reads "3 / 12".
    panel->setTotal(total);
    panel->updateTasksLeftText();
}

void CTbBaseInterface::showIncorrectUse(ispy::Object* object) {
    ispy::Interface::showIncorrectUse(object);
}

// --- wrong clicks ---------------------------------------------------------------------------------

void CTbBaseInterface::countWrongClick(int x, int y) {
    // The switch gates counting and the click reaction separately, so both overrides must test it.
    if (mWrongClickProcessing) ispy::Interface::countWrongClick(x, y);
}

void CTbBaseInterface::wrongClick(int x, int y) {
    if (mWrongClickProcessing) ispy::Interface::wrongClick(x, y);
}

void CTbBaseInterface::penalty(int /*x*/, int /*y*/) {}

// --- sublocations ---------------------------------------------------------------------------------

void CTbBaseInterface::stopAppliedParticles() {
    if (mAppliedOkParticles) mAppliedOkParticles->stop();
}

// Runs for opening and closing alike: the bubble and the item particles belong to the view being
// left, so they go first. The goal text is set last, after the base has changed the view.
void CTbBaseInterface::setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) {
    if (mMessageShower) mMessageShower->hideMessage();
    stopAppliedParticles();
    if (sublocation != nullptr) {
        const auto* board = dynamic_cast<const ISpyBaseBoard*>(currentBoard());
        const tb_ispy::ISpyGraph* graph = board != nullptr ? board->locationGraph() : nullptr;
        // The steps sound does not depend on the direction: an open location plays it when shown
        // and when hidden. Boards of another type have no graph here and stay silent.
        if (graph != nullptr && graph->isLocationOpen(sublocation->getName())) playSound("openworld_steps");
    }
    ispy::Interface::setSublocationShown(sublocation, shown);
    showGoalText(sublocation, shown);
}

void CTbBaseInterface::showGoalText(ispy::SubLocationBase* sublocation, bool shown) {
    C2InterfaceElements* elements = hud();
    Objectives* objectives = elements != nullptr ? elements->objectives() : nullptr;
    if (objectives == nullptr) return;
    if (shown) {
        const auto* own = dynamic_cast<const GoalContainer*>(sublocation);
        // A sublocation without a goal, or with an empty goal text, falls through to the owner's
        // text.
        if (own != nullptr && !own->getGoalText().empty()) {
            objectives->setGoalText(own->getGoalText());
            return;
        }
    }
    // The owner set through setGoalOwner wins over the board. If neither gives a goal container,
    // the objectives keep the text they had.
    const GoalContainer* owner =
        mGoalOwner != nullptr ? mGoalOwner : dynamic_cast<const GoalContainer*>(currentBoard());
    if (owner != nullptr) objectives->setGoalText(owner->getGoalText());
}

void CTbBaseInterface::closeAllSublocations() {
    // Closing changes the list.
    const std::vector<ispy::SubLocationBase*> open = mSublocationStack;
    // The copy holds pointers only, so closing one sublocation must not destroy another that is
    // still to be visited.
    for (ispy::SubLocationBase* sublocation : open)
        setSublocationShown(sublocation, false);
}

// --- script functions -----------------------------------------------------------------------------

void CTbBaseInterface::callFunction(const std::string& name, ispy::Object* /*object*/,
                                    const std::string& params) {
    (void)runScriptFunction(name, params);
}

bool CTbBaseInterface::runScriptFunction(const std::string& name, const std::string& argument) {
    const auto it = mScriptFunctions.find(name);
    // False means either an unknown name or a function that returned false; callFunction ignores
    // the difference.
    return it != mScriptFunctions.end() && it->second(*this, 0, argument);
}

bool CTbBaseInterface::enablePenalties(CTbBaseInterface& self, int /*unused*/, const std::string& argument) {
    // Only the exact texts "0" and "1" are accepted; anything else, such as "true", leaves the
    // switch unchanged and returns false.
    if (argument == "0") {
        self.mPenaltiesEnabled = false;
        return true;
    }
    if (argument == "1") {
        self.mPenaltiesEnabled = true;
        return true;
    }
    return false;
}

bool CTbBaseInterface::switchTab(CTbBaseInterface& self, int /*unused*/, const std::string& argument) {
    // The in-game interface logs a name it does not know.
    if (C2InterfaceElements* elements = self.hud()) elements->switchTab(argument);
    return false;
}

bool CTbBaseInterface::setSmallHint(CTbBaseInterface& self, int /*unused*/, const std::string& argument) {
    if (!self.mMessageShower) return false;
    // A null owner means the bubble is tied to no object; without an app the argument itself is
    // shown unresolved.
    self.mMessageShower->showMessage(nullptr,
                                     self.mApp != nullptr ? self.mApp->resolveText(argument) : argument);
    return false;
}

// Replaces any cut-scene still held, then creates, links and loads a new one. The result is false
// on every path, so a caller cannot tell from it whether one started.
bool CTbBaseInterface::startFirstTamaCutsceneEffect(CTbBaseInterface& self, int /*unused*/,
                                                    const std::string& argument) {
    TbInterfacePetHooks* pet = tbInterfacePetHooks();
    if (pet == nullptr || self.mApp == nullptr || !self.mApp->isPetFeatureOn()) return false;
    BaseBoard* board = self.currentBoard();
    C2InterfaceElements* elements = self.hud();
    if (elements == nullptr) return false;

    // The old effect leaves the widget manager and goes after the current update.
    if (self.mFirstCutscene) {
        Kit::Widget* old = self.mFirstCutscene.release();
        if (old->mParent != nullptr) old->mParent->RemoveWidget(old);
        self.mApp->SafeDeleteWidget(old);
    }
    // Cleared before the new one is created, so the HUD is not left pointing at the old widget
    // when the hooks return null.
    elements->firstPetCutscene = nullptr;

    self.mFirstCutscene = pet->createFirstCutscene();
    if (!self.mFirstCutscene) return false;
    // Both links are set before load, so a cut-scene that lets go of its owner while loading finds
    // the right holder.
    self.mFirstCutscene->owner = &self;
    elements->firstPetCutscene = self.mFirstCutscene.get();
    // Boards that are not hidden-object boards give no level.
    self.mFirstCutscene->load(argument,
                              dynamic_cast<ISpyBaseBoard*>(board) != nullptr ? board->getLevel() : nullptr);
    return false;
}

// Gives up ownership without deleting: after true the cut-scene must see to its own deletion. A
// null or different cut-scene changes nothing, which protects a newer one from a late call by its
// predecessor.
bool CTbBaseInterface::releaseFirstCutscene(FirstCutsceneWidget* cutscene) {
    if (cutscene == nullptr || mFirstCutscene.get() != cutscene) return false;
    (void)mFirstCutscene.release();
    cutscene->owner = nullptr;
    return true;
}

bool FirstCutsceneWidget::releaseFromOwner() {
    CTbBaseInterface* holder = owner;
    // Cleared before the call, so a second call finds no holder and returns false.
    owner = nullptr;
    return holder != nullptr && holder->releaseFirstCutscene(this);
}

bool CTbBaseInterface::buttonDepress(CTbBaseInterface& self, int /*unused*/, const std::string& argument) {
    if (self.mApp == nullptr) return false;
    if (auto* listener = dynamic_cast<Kit::ButtonListener*>(self.mApp->currentWidget))
        listener->ButtonDepress(decimalOrZero(argument));
    return false;
}
