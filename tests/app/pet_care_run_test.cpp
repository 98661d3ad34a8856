// Pets a player keeps content, on data/ with the pet switched on, headless, through the input
// queue with the clock bringing the calls: the pace of data/'s phone, wish tables and balancing
// as a player meets it.
//
// On "(02)_Tollamberine_03_Verandah" the cavy calls 6 s in and the feeding tutorial runs in the
// laboratory. A pear dragged onto the marten, still caged, is refused at once with the marten's
// word. Once the happy cavy's last words have been read the laboratory's "?" plays the
// laboratory's own help, and the screen then closes by itself with the hint the care earned, the
// verandah's message band saying so.
// Three minutes of play go by without a call; the laboratory opened then shows the cavy as the
// care left it, content, and rewards nothing for it. The next call comes three and a half to
// five minutes after the last; the cavy that made it is sad when the player answers, its wish
// comes a few seconds into the visit, and two items given bring it back to full: the care phase
// ends with a whole hint.

#include "tests/app/pet_run.h"

#include "boards/recharging_button.h"
#include "boards/small_hint_shower.h"
#include "boards/tb_button.h"
#include "effects/progress_graphic.h"
#include "hidden_object/interface.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using namespace TamagotchiStuff;

constexpr const char* kVerandah = "(02)_Tollamberine_03_Verandah";

class PetCareRun : public pet_run::PetRun {
protected:
    // Game time in seconds, from the updates stepped since the level started.
    [[nodiscard]] float now() const { return static_cast<float>(mUpdates) / 100.0f; }
    // One update of game time, counted.
    void step(TbApp& app) { tbapp_test::stepGame(app, mUpdates++); }
    bool stepCountedUntil(TbApp& app, const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound && !done(); ++i)
            step(app);
        return done();
    }
    // The player's pointer wanders over the scene, a step a second, without clicking.
    void playWithoutAVisit(TbApp& app, float secondsOfPlay) {
        const int updates = static_cast<int>(secondsOfPlay * 100.0f);
        for (int i = 0; i < updates; ++i) {
            if (i % 100 == 0) moveTo(app, 200 + (i / 100 % 5) * 120, 300 + (i / 100 % 3) * 60);
            step(app);
        }
    }
    // A played feeding tutorial up to the happy cavy's last words, read: the cavy hovered until
    // its tooltip shows, the laboratory's sequences clicked through, the food and then a toy
    // carried from their tabs onto the cavy. `beforeFeeding` runs when the tutorial waits for
    // the food.
    void playTheFeedingTutorial(TbApp& app, TgFeedingView& lab, const std::function<void()>& beforeFeeding) {
        ASSERT_TRUE(lab.tutorialRunning());
        ASSERT_TRUE(stepCountedUntil(
            app, [&] { return lab.tutorialStep() == 1; }, 800));
        const Kit::Point onCavy = pointOn(lab.getLevel()->findObject("cavy"));
        hoverAt(app, onCavy.mX, onCavy.mY);
        ASSERT_TRUE(stepCountedUntil(
            app, [&] { return lab.tutorialStep() == 2; }, 300));
        ASSERT_TRUE(clickThroughSequence(app, lab.tutorial(), 600));
        ASSERT_EQ(lab.tutorialStep(), 3);
        beforeFeeding();
        C2Inventory* food = lab.petInventory(0);
        C2Inventory* toys = lab.petInventory(1);
        click(app, screenCentre(*food->button()));
        carry(app, onFirstEntry(*food), onCavy);
        ASSERT_TRUE(stepCountedUntil(
            app, [&] { return lab.tutorialStep() == 6; }, 600));
        ASSERT_TRUE(clickThroughSequence(app, lab.tutorial(), 600));
        ASSERT_TRUE(stepCountedUntil(
            app, [&] { return lab.tutorialStep() == 9; }, 500));
        click(app, screenCentre(*toys->button()));
        carry(app, onFirstEntry(*toys), onCavy);
        ASSERT_TRUE(stepCountedUntil(
            app, [&] { return lab.tutorialStep() == 13; }, 600));
        ASSERT_TRUE(clickThroughSequence(app, lab.tutorial(), 600));
    }
    // A press on an entry of a pet tab, the pointer dragged to `to` with the button held, and
    // let go there.
    void dragFromTab(TbApp& app, Kit::Point from, Kit::Point to) { drag(app, from, to); }
    // The happiness bar the laboratory draws for the pet.
    static float barOf(TgFeedingView& lab, const std::string& pet) {
        PetRecord* record = lab.findPetRecord(pet);
        const PetStateLayer* layer = record != nullptr ? record->mStateLayer : nullptr;
        return layer != nullptr && layer->mShown && layer->mBar ? layer->mBar->mValue : -1.0f;
    }

    int mUpdates = 0;
};

TEST_F(PetCareRun, ACavyCaredForOnTheVerandahStaysContentUntilItCallsAgain) {
    auto app = startThroughTheSplash();
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    C2ISpyBoard* board = enterAndStart(*app, kVerandah);
    ASSERT_NE(board, nullptr);
    TgPet* cavy = pets().findPet("cavy");
    TgPet* marten = pets().findPet("marten");
    ASSERT_NE(cavy, nullptr);
    ASSERT_NE(marten, nullptr);
    TamaOpenEffect* effect = openEffect(*board);
    ASSERT_NE(effect, nullptr);

    // --- 1. the cavy calls 6 s in; the click on it opens the laboratory's feeding tutorial ---
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return mHeard.count(kMsgPhoneCall) > 0; }, 3000));
    EXPECT_NEAR(now(), 6.0f, 0.5f) << "the first call";
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    EXPECT_FLOAT_EQ(cavy->mShownHappiness, 0.3f) << "the cavy that called is sad";

    // --- 2. a pear dragged onto the caged marten is refused on the drop, with its word ---
    playTheFeedingTutorial(*app, *lab, [&] {
        C2Inventory* food = lab->petInventory(0);
        click(*app, screenCentre(*food->button()));
        ASSERT_EQ(marten->idea(), nullptr);
        dragFromTab(*app, onFirstEntry(*food), pointOn(lab->getLevel()->findObject("marten")));
        ASSERT_NE(marten->idea(), nullptr) << "the drop says nothing";
        EXPECT_EQ(marten->idea()->textId, "TB_IDEA_APPLY_SET_ME_FREE_FIRST");
        PetRecord* record = lab->findPetRecord("marten");
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mStateLayer, nullptr);
        EXPECT_FALSE(record->mStateLayer->ideaQueue().empty() && record->mStateLayer->ideaBubbles().empty())
            << "the marten's word rises";
        EXPECT_EQ(lab->tutorialStep(), 3) << "the tutorial still waits for the food";
    });
    if (HasFatalFailure()) return;
    ASSERT_TRUE(mHeard.heard(kMsgCarePhaseOver));
    EXPECT_TRUE(stepCountedUntil(
        *app, [&] { return cavy->mShownHappiness == 1.0f && cavy->mMoodLevel == kMoodHappy; }, 100))
        << "the bar the player filled is a happy cavy";

    // --- 3. the laboratory's "?" after the tutorial plays the laboratory's help there ---
    TbButton* help = lab->interfaceHelpButton();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->mDisabled) << "the tutorial has nothing left to teach";
    click(*app, screenCentre(*help));
    auto* labHelp = dynamic_cast<TutorialSequence*>(lab->help());
    ASSERT_NE(labHelp, nullptr);
    ASSERT_TRUE(labHelp->isRunning());
    EXPECT_EQ(labHelp->sequenceName(labHelp->currentSequence()), "tama_feeding");
    seconds(*app, 2.0f);
    EXPECT_TRUE(board->isPetViewOpen()) << "the laboratory stays open under its help";
    EXPECT_FALSE(board->help() != nullptr && board->help()->isRunning()) << "not the verandah's help";
    ASSERT_TRUE(clickThroughSequence(*app, lab->help(), 600));

    // --- 4. the reward shown, the screen closes by itself; a whole hint earned ---
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return !board->isPetViewOpen() && effect->stage == 8; }, 3000));
    BaseRechargingButton* hint = board->getShowObjectRecharger();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isReady()) << "caring earned a hint";
    ispy::SmallHintShower* band = board->getInterface()->getMessageShower();
    ASSERT_NE(band, nullptr);
    std::string said = band->getText();
    said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
    EXPECT_EQ(said, app->resolveText("TAMA_CARE_REWARDED")) << "the screen closed without a word of why";
    // Long enough to be read once the screen has closed: six seconds for its dozen words.
    int gone = 0;
    for (int i = 0; i < 600; ++i) {
        step(*app);
        std::string text = band->getText();
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        if (!band->isShowingHint() || text != app->resolveText("TAMA_CARE_REWARDED")) ++gone;
    }
    EXPECT_EQ(gone, 0) << "updates of the six seconds after the close without the line";
    EXPECT_FALSE(lab->tutorialRunning());
    const int callsBefore = pets().mCallCount;
    const float closedAt = now();

    // --- 5. three minutes of play without a visit: no call, and the cavy is as the care left it ---
    playWithoutAVisit(*app, 180.0f);
    EXPECT_EQ(pets().mCallCount, callsBefore) << "a call within three minutes of the care";
    const int heardOver = mHeard.count(kMsgCarePhaseOver);
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    seconds(*app, 5.0f);
    EXPECT_GT(barOf(*lab, "cavy"), 0.5f) << "the bar above the middle";
    EXPECT_NE(cavy->mMoodLevel, kMoodSad);
    EXPECT_TRUE(board->isPetViewOpen()) << "a look at content pets closes nothing";
    EXPECT_EQ(mHeard.count(kMsgCarePhaseOver), heardOver) << "and rewards nothing";
    Kit::Widget* close = closeButton(*app->GetWidgetManager());
    ASSERT_NE(close, nullptr);
    click(*app, screenCentre(*close));
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return effect->stage == 8; }, 400));

    // --- 6. the next call three and a half to five minutes after the care; answered, cared for ---
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return pets().mCallCount > callsBefore; }, 20000));
    const float apart = now() - closedAt;
    EXPECT_GE(apart, 200.0f) << "calls come minutes apart";
    EXPECT_LE(apart, 305.0f);
    hint->resetRecharge();
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    EXPECT_EQ(cavy->mMoodLevel, kMoodSad) << "the pet that called wants care";
    const float openedAt = now();
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return cavy->liveWishCount() > 0; }, 2000));
    EXPECT_LE(now() - openedAt, 12.0f) << "its wish comes a few seconds into the visit";
    ASSERT_TRUE(serveAWish(*app, *lab));
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return cavy->liveWishCount() > 0; }, 3000));
    EXPECT_FALSE(mHeard.count(kMsgCarePhaseOver) > heardOver) << "one wish met is not yet content";
    ASSERT_TRUE(serveAWish(*app, *lab));
    ASSERT_TRUE(stepCountedUntil(
        *app, [&] { return mHeard.count(kMsgCarePhaseOver) > heardOver; }, 1000))
        << "two items given bring it back";
    EXPECT_TRUE(stepCountedUntil(
        *app, [&] { return cavy->mMoodLevel == kMoodHappy; }, 100))
        << "the bar the player filled is a happy cavy";
    EXPECT_TRUE(hint->isReady()) << "a whole hint for the care";
}

} // namespace
