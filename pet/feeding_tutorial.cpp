// The laboratory's feeding tutorial: a step machine of TgFeedingView that runs from its table
// (kSteps). The board's frame update runs its timer and the play check; the pet messages and the
// end of a tutorial sequence reach tutorialEvent (tg_feeding_view.cpp); this file holds the table,
// the start, the entry actions and the end.

#include "pet/tg_feeding_view.h"

#include "boards/board_seams.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/tb_button.h"
#include "game/base_app.h"
#include "game/game_owner.h"
#include "game/texts.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "pet/tg_wish.h"

#include <array>
#include <cstddef>
#include <string>

namespace TamagotchiStuff {

namespace {

constexpr float kStartDelay = 3.0f;
constexpr float kPlayWishDelay = 3.5f;
constexpr float kForcedWishDuration = 1.0f;
constexpr float kForcedWishBonus = 0.35f;
// Where the text points, as a third of the screen wide bubble.
constexpr int kTextX = 320;
constexpr int kTextY = 240;
constexpr const char* kTextPlacement = "top";

using S = TgFeedingView::TutorialStep;
using Do = TgFeedingView::TutorialEntry;
using Wait = TgFeedingView::TutorialWait;
constexpr float kKeep = TgFeedingView::kKeepTimer;

// The whole tutorial: each step's timer, entry action and sequence, what it waits for and where
// it goes then. Four steps wait for nothing and pass on at once, so the player meets eleven.
constexpr TgFeedingView::TutorialTable kSteps{{
    // step             timer           entry          sequence           waits for        next
    {S::kStart, kStartDelay, Do::kNothing, "", Wait::kTimer, S::kText},
    {S::kText, 0, Do::kText, "", Wait::kTooltip, S::kCavyWishes},
    {S::kCavyWishes, 0, Do::kTextGone, "cavy_wishes", Wait::kSequence, S::kFeed},
    {S::kFeed, kKeep, Do::kNothing, "", Wait::kFulfils, S::kFed},
    {S::kFed, kKeep, Do::kNothing, "", Wait::kAtOnce, S::kFedHearts},
    {S::kFedHearts, kKeep, Do::kNothing, "", Wait::kShown, S::kFoodApplied},
    {S::kFoodApplied, kKeep, Do::kCavyTip, "food_applied", Wait::kSequence, S::kPause},
    {S::kPause, kPlayWishDelay, Do::kNothing, "", Wait::kTimer, S::kPlayWish},
    {S::kPlayWish, 0, Do::kPlayWish, "", Wait::kAtOnce, S::kPlayWishWait},
    {S::kPlayWishWait, kKeep, Do::kNothing, "", Wait::kPlayOver, S::kPlayWishAdded},
    {S::kPlayWishAdded, kKeep, Do::kCavyTip, "play_wish_added", Wait::kFulfils, S::kPlayed},
    {S::kPlayed, kKeep, Do::kNothing, "", Wait::kAtOnce, S::kPlayHearts},
    {S::kPlayHearts, kKeep, Do::kNothing, "", Wait::kShown, S::kCavyHappy},
    {S::kCavyHappy, kKeep, Do::kTipsGone, "cavy_happy", Wait::kForever, S::kEnd},
    {S::kEnd, kKeep, Do::kEnd, "", Wait::kForever, S::kEnd},
}};

constexpr bool indexedByStep() {
    for (std::size_t i = 0; i < kSteps.size(); ++i)
        if (static_cast<std::size_t>(kSteps[i].step) != i) return false;
    return true;
}
static_assert(indexedByStep(), "tutorialRow finds a step's row by its number");

} // namespace

void TgFeedingView::forceTutorialWish(TgPet& pet, const std::string& type) {
    TgWishParams params;
    params.type = type;
    params.wishDuration = kForcedWishDuration;
    params.bonus = kForcedWishBonus;
    params.penaltyOn = false;
    (void)pet.addWish(params);
}

void TgFeedingView::startFeedingTutorial() {
    TgPet* cavy = TgData::instance().findPet(kTutorialPet);
    if (cavy == nullptr) {
        // Blocking and feeding a pet that is not there would leave the tutorial without an end.
        logToGameOwner("Pet laboratory: no pet \"" + std::string(kTutorialPet) +
                       "\"; the feeding tutorial does not start");
        return;
    }
    mTutorialRunning = true;
    cavy->mWishesBlocked = true;
    cavy->clearWishes();
    forceTutorialWish(*cavy, "hunger");
    enableHelpButton(false);
    setTutorialStep(TutorialStep::kStart);
}

const TgFeedingView::TutorialTable& TgFeedingView::tutorialSteps() {
    return kSteps;
}

const TgFeedingView::TutorialStepRow& TgFeedingView::tutorialRow(TutorialStep step) {
    return kSteps[static_cast<std::size_t>(step)];
}

void TgFeedingView::advanceTutorial() {
    if (mTutorialStep != TutorialStep::kEnd) setTutorialStep(tutorialRow(mTutorialStep).next);
}

void TgFeedingView::setTutorialStep(TutorialStep step) {
    mTutorialStep = step;
    const TutorialStepRow& row = tutorialRow(step);
    if (row.timer >= 0) mTutorialTimer = row.timer;
    enterTutorialStep(row.entry);
    if (*row.sequence != '\0') runTutorialSequence(row.sequence);
    if (row.waitsFor == TutorialWait::kAtOnce) setTutorialStep(row.next);
}

void TgFeedingView::enterTutorialStep(TutorialEntry entry) {
    switch (entry) {
    case TutorialEntry::kNothing:
        break;
    case TutorialEntry::kText: {
        tb::C2ToolTipHolder* holder = tooltipHolder2();
        if (holder == nullptr) break;
        BaseApp* app = gameApp();
        const std::string text =
            app != nullptr && app->texts ? app->texts->getText(kTutorialText) : kTutorialText;
        holder->requestTipDefaultWidth(text, Kit::Point(kTextX, kTextY), kTextPlacement);
        // Shown now: while locked the holder's countdowns stand still.
        holder->scheduleShow(0);
        holder->updateTips(0);
        lockTutorialText(true);
        // The text asks for the pointer on the cavy: one already resting there counts.
        hoverTestAtPointer();
        break;
    }
    case TutorialEntry::kTextGone:
        lockTutorialText(false);
        // The text has been read (the player found the cavy): it goes before the sequence's own
        // texts come, one text at a time.
        if (tb::C2ToolTipHolder* holder = tooltipHolder2()) {
            holder->hideNow();
            holder->hideAllTips(true);
        }
        break;
    case TutorialEntry::kCavyTip:
        forcePetTooltip(kTutorialPet);
        break;
    case TutorialEntry::kPlayWish:
        if (TgPet* cavy = TgData::instance().findPet(kTutorialPet)) forceTutorialWish(*cavy, "play");
        break;
    case TutorialEntry::kTipsGone:
        hideTips(false);
        // The happy cavy's words are the last: the tutorial has nothing left to teach, so the
        // help is the player's again for the rest of the visit (the screen stays open until
        // the hint-granted effect ends), not only after it.
        enableHelpButton(true);
        break;
    case TutorialEntry::kEnd:
        endFeedingTutorial();
        break;
    }
}

void TgFeedingView::tutorialEvent(TutorialWait event) {
    if (mTutorialRunning && tutorialRow(mTutorialStep).waitsFor == event) advanceTutorial();
}

void TgFeedingView::checkPlayWish() {
    TgPet* cavy = TgData::instance().findPet(kTutorialPet);
    if (cavy != nullptr && cavy->findWish("play") != nullptr) return;
    setTutorialStep(TutorialStep::kPlayed);
}

void TgFeedingView::tutorialCareOver() {
    setTutorialStep(TutorialStep::kCavyHappy);
}

void TgFeedingView::endFeedingTutorial() {
    if (TgPet* cavy = TgData::instance().findPet(kTutorialPet)) cavy->mWishesBlocked = false;
    lockTutorialText(false);
    if (tb::C2ToolTipHolder* holder = tooltipHolder2()) holder->hideAllTips(true);
    mTutorialDone = true;
    mTutorialRunning = false;
    enableHelpButton(true);
}

void TgFeedingView::runTutorialSequence(const std::string& name) {
    const int index = tutorial() != nullptr ? tutorial()->findSequenceIndex(name) : -1;
    if (index < 0) {
        // A step that waits for the end of a sequence that cannot play would wait for ever.
        logToGameOwner("Pet laboratory: no tutorial sequence \"" + name + "\"");
        sequenceEnded();
        return;
    }
    // A board that cannot start a sequence now (another one or a dialog shows) starts its
    // first sequence 2 s later; the player's current name makes that the one asked for here.
    tutorial()->setCurrentName(canInteract() ? std::string() : name);
    startTutorialDefault(index);
}

// The holder's lock: while it is disabled no other tooltip replaces the text and its countdowns
// stand still.
void TgFeedingView::lockTutorialText(bool locked) {
    tb::C2ToolTipHolder* holder = tooltipHolder2();
    if (holder == nullptr) return;
    holder->mEnabled = !locked;
    if (!locked) holder->updateTips(0);
}

void TgFeedingView::enableHelpButton(bool enabled) {
    if (TbButton* help = interfaceHelpButton()) help->SetDisabled(!enabled);
}

} // namespace TamagotchiStuff
