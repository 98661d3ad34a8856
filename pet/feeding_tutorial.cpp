// The laboratory's feeding tutorial: a step machine of TgFeedingView. The board's frame update
// runs its timer and the play check, the pet messages and the end of a tutorial sequence call
// advanceTutorial at the steps that wait for them (tg_feeding_view.cpp); this file holds the
// start, the steps' entry actions and the end.
//
// step  entry action                                         leaves by
//  0    (the start: timer 3.0 s)                             the timer
//  1    the text shown and its holder locked                 the first tooltip shown on hover
//  2    the holder unlocked, the text gone; "cavy_wishes"    the sequence's end
//  3    -                                                    304 (an item fulfilled a wish)
//  4    on to 5 at once
//  5    -                                                    316 (the shown happiness arrived)
//  6    the cavy's tooltip; "food_applied"                   the sequence's end
//  7    timer 3.5 s                                          the timer
//  8    the play wish; on to 9 at once
//  9    -                                                    312 (a wish expired), the play check
// 10    the cavy's tooltip; "play_wish_added"                304
// 11    on to 12 at once
// 12    -                                                    316
// 13    the pet tooltips go; "cavy_happy"                    (stays)
// 14    endFeedingTutorial

#include "pet/tg_feeding_view.h"

#include "boards/board_seams.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/tb_button.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "pet/tg_wish.h"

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

void logLine(const std::string& text) {
    if (BaseApp* app = boards::gameApp()) app->logToFile("Pet laboratory: " + text);
}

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
        logLine("no pet \"" + std::string(kTutorialPet) + "\"; the feeding tutorial does not start");
        return;
    }
    mTutorialRunning = true;
    cavy->mWishesBlocked = true;
    cavy->clearWishes();
    forceTutorialWish(*cavy, "hunger");
    enableHelpButton(false);
    mTutorialTimer = kStartDelay;
    mTutorialStep = 0;
}

void TgFeedingView::advanceTutorial() {
    if (mTutorialStep < kLastTutorialStep) setTutorialStep(mTutorialStep + 1);
}

void TgFeedingView::setTutorialStep(int step) {
    mTutorialStep = step;
    switch (step) {
    case 1: {
        mTutorialTimer = 0;
        tb::C2ToolTipHolder* holder = tooltipHolder2();
        if (holder == nullptr) break;
        BaseApp* app = gameApp();
        const std::string text = app != nullptr && app->texts ? app->texts->getText(kTutorialText) : kTutorialText;
        holder->requestTipDefaultWidth(text, Kit::Point(kTextX, kTextY), kTextPlacement);
        // Shown now: while locked the holder's countdowns stand still.
        holder->scheduleShow(0);
        holder->updateTips(0);
        lockTutorialText(true);
        break;
    }
    case 2:
        mTutorialTimer = 0;
        lockTutorialText(false);
        // The text has been read (the player found the cavy): it goes before the sequence's own
        // texts come, one text at a time.
        if (tb::C2ToolTipHolder* holder = tooltipHolder2()) {
            holder->hideNow();
            holder->hideAllTips(true);
        }
        runTutorialSequence("cavy_wishes");
        break;
    case 4:
        setTutorialStep(5);
        break;
    case 6:
        forcePetTooltip(kTutorialPet);
        runTutorialSequence("food_applied");
        break;
    case 7:
        mTutorialTimer = kPlayWishDelay;
        break;
    case 8:
        mTutorialTimer = 0;
        if (TgPet* cavy = TgData::instance().findPet(kTutorialPet)) forceTutorialWish(*cavy, "play");
        setTutorialStep(9);
        break;
    case 10:
        forcePetTooltip(kTutorialPet);
        runTutorialSequence("play_wish_added");
        break;
    case 11:
        setTutorialStep(12);
        break;
    case 13:
        hideTips(false);
        runTutorialSequence("cavy_happy");
        break;
    case kLastTutorialStep:
        endFeedingTutorial();
        break;
    default:
        break;
    }
}

void TgFeedingView::checkPlayWish() {
    TgPet* cavy = TgData::instance().findPet(kTutorialPet);
    if (cavy != nullptr && cavy->findWish("play") != nullptr) return;
    mTutorialStep = 11;
    setTutorialStep(12);
}

void TgFeedingView::tutorialCareOver() {
    mTutorialStep = 13;
    hideTips(false);
    runTutorialSequence("cavy_happy");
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
        logLine("no tutorial sequence \"" + name + "\"");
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
