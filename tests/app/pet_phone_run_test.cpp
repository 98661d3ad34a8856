// The pet in the in-game phone on data/ with the pet switched on, headless, on the executable's
// wiring, played through the input queue with the clock bringing the calls.
//
// Over "Sample Study" (both pets freed before it): the first call comes by the clock (302) after
// the phone's prewait, the caller's animation pops up, hides and pops up again, and while it
// holds its pose the phone tells the pet data (303, heard by a recording subscriber). A click on
// the phone's pet opens the pet screen through the opening effect's stages 1–4 (the phone growing
// out of the interface's phone icon, a reviewed frame half-way), and the pet screen's close
// button (126) shuts it through stages 5–8. Opened again, the pets are cared for from the tabs
// until they are content: the screen closes by itself and the next call is minutes away, so
// the small idle pet peeks into the phone and holds there until that call replaces it at once.
//
// At "(02)_Tollamberine_03_Verandah" (the cavy freed on the level before, the second pet place):
// the pet screen's food and toys hold the fruit market's pear and basket from the start, and the
// bag of seeds and the ball found there join them; the phone's pet does nothing before the first
// call; after it the click opens the laboratory and the feeding tutorial runs from step 0 to 13:
// the text after 3 s, the cavy hovered until its tooltip shows, the laboratory's sequences
// clicked through, the food carried from the food tab onto the cavy, the play wish waited for and
// a toy carried onto it (a press takes an item, a press over the pet uses it); the food left,
// dragged onto the caged marten and refused, goes back to its slot at a click on the floor and is
// taken again at the next press there; closing the pet screen ends it.
//
// A call passed by with "?" on the study: after the help it is back on the phone with its line
// and waits for its answer, which alone makes its pet sad.
//
// There too, the phone hovered until its tip shows and then clicked: the tip goes as the
// laboratory opens, though the tutorial's text holds its own holder.
//
// With the pet off the verandah is an ordinary story level: its start line, its five finds
// clicked, the continue button, its end line, then the harbour.

#include "tests/app/pet_run.h"

#include "base/mersenne_twister.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/recharging_button.h"
#include "boards/small_hint_shower.h"
#include "boards/tb_button.h"
#include "boards/tooltip_widgets.h"
#include "framework/widgets/button_widget.h"
#include "game/level_texts.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/interface_pet_data.h"
#include "pet/feeding_view.h"
#include "pet/pet_messages.h"
#include "pet/pet_record.h"
#include "pet/pet_tooltips.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TamagotchiStuff;

constexpr const char* kStudy = "Sample Study";
constexpr const char* kVerandah = "(02)_Tollamberine_03_Verandah";

class PetPhoneRun : public pet_run::PetRun {
protected:
    // Steps until `done`, at most `bound` updates, noting every stage the effect passes.
    static bool stepNotingStages(TbApp& app, const TamaOpenEffect& effect, std::vector<int>& stages,
                                 const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound && !done(); ++i) {
            tbapp_test::stepGame(app, i);
            if (stages.empty() || stages.back() != effect.stage) stages.push_back(effect.stage);
        }
        return done();
    }
};

TEST_F(PetPhoneRun, ThePetCallsTheClickOpensAndClosesThePetScreenAndAfterTheCareTheIdlePetPeeks) {
    auto app = startThroughTheSplash();
    ASSERT_TRUE(app->isPetFeatureOn());
    C2ISpyBoard* board = enterAndStart(*app, kStudy);
    ASSERT_NE(board, nullptr);
    TgCellPhoneView* view = phoneView(*board);
    ASSERT_NE(view, nullptr) << "the phone shows the pet on a level with freed pets";
    EXPECT_EQ(view->mode(), 1);
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(pets().mCallCount, 0) << "the first call comes after the start dialog";

    // --- 1. the first call, by the clock: the caller's animation on the phone ---
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.count(kMsgPhoneCall) > 0; }, 1500));
    ASSERT_EQ(pets().mCalledPets.size(), 1u);
    const std::string caller = pets().mCalledPets.front();
    ASSERT_NE(view->call(), nullptr);
    EXPECT_EQ(view->call()->petName, caller);
    ASSERT_NE(view->current(), nullptr);
    EXPECT_EQ(view->idle().state, 0) << "no idle pet before the first call: it comes sooner";
    EXPECT_EQ(view->current()->getAnimation().getLength(),
              view->petAnims().at(caller).animation->getAnimation().getLength());
    EXPECT_EQ(mHeard.count(kMsgPhoneHold), 0);

    // It pops up, hides after 3 s and pops up again; held, it says so on every update.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return view->call() != nullptr && view->call()->stage == 2; }, 600));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.count(kMsgPhoneHold) > 0; }, 300));
    const int held = mHeard.count(kMsgPhoneHold);
    seconds(*app, 0.2f);
    EXPECT_GE(mHeard.count(kMsgPhoneHold), held + 15);
    // The call waits for the player: past its time (6 s) it is still on the phone, popping up
    // and holding, and no other call comes over it.
    seconds(*app, 10.0f);
    ASSERT_NE(view->call(), nullptr) << "the call left the phone unanswered";
    EXPECT_EQ(view->call()->petName, caller);
    EXPECT_EQ(pets().mCallCount, 1);

    // --- 2. a click on the phone's pet: the phone grows into the pet screen (stages 1–4) ---
    TamaOpenEffect* effect = openEffect(*board);
    ASSERT_NE(effect, nullptr);
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    // The stepped updates draw nothing: the frame the game loop would have drawn last, which the
    // effect freezes. The pet screen's picture is taken with the click, its pets' idle
    // animations chosen then: from a seed (the ambient sounds draw at times rolled at the start).
    (void)drawFrame(*app);
    platform::SRand(62);
    Kit::SeedRand(62);
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    EXPECT_EQ(effect->stage, 2) << "stage 1 froze the screen and went on to the growing";
    EXPECT_TRUE(app->GetWidgetManager()->HasWidget(effect));
    EXPECT_EQ(view->current(), nullptr);
    EXPECT_TRUE(view->fading().empty());
    EXPECT_EQ(view->idle().state, 0);
    ASSERT_NE(effect->screenshot, nullptr);
    EXPECT_FALSE(lab->mVisible) << "the live pet screen waits behind the effect";
    std::vector<int> stages{effect->stage};
    ASSERT_TRUE(stepNotingStages(
        *app, *effect, stages, [&] { return effect->stageTime >= effect->showUpDuration / 2; }, 200));
    ASSERT_EQ(effect->stage, 2);
    compareFrame(*app, "pet_phone_opening");
    ASSERT_TRUE(stepNotingStages(
        *app, *effect, stages, [&] { return effect->stage == 4; }, 400));
    EXPECT_EQ(stages, (std::vector<int>{2, 3, 4}));
    EXPECT_FALSE(app->GetWidgetManager()->HasWidget(effect));
    EXPECT_TRUE(lab->mVisible);
    EXPECT_TRUE(app->GetWidgetManager()->HasWidget(lab));

    // --- 3. the close button: the pet screen shrinks back into the phone (stages 5–8) ---
    Kit::Widget* close = closeButton(*app->GetWidgetManager());
    ASSERT_NE(close, nullptr);
    click(*app, screenCentre(*close));
    EXPECT_FALSE(board->isPetViewOpen());
    EXPECT_EQ(effect->stage, 6) << "stage 5 took the pictures and went on to the fade";
    EXPECT_TRUE(app->GetWidgetManager()->HasWidget(effect));
    stages.assign(1, effect->stage);
    ASSERT_TRUE(stepNotingStages(
        *app, *effect, stages, [&] { return effect->stage == 8; }, 400));
    EXPECT_EQ(stages, (std::vector<int>{6, 7, 8}));
    EXPECT_FALSE(app->GetWidgetManager()->HasWidget(effect));
    EXPECT_EQ(app->getCurrentWidget(), board);
    EXPECT_EQ(pets().mCareState, 1);

    // --- 4. opened again and the pets cared for from the tabs: the screen closes by itself ---
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    ASSERT_TRUE(careUntilContent(*app, *lab, 4000));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !board->isPetViewOpen() && effect->stage == 8; }, 2000));
    EXPECT_GE(pets().mPhone.countdown, 180.0f) << "the next call minutes after the care";

    // --- 5. meanwhile the small pet peeks into the phone and holds there; the call replaces it ---
    const int calls = mHeard.count(kMsgPhoneCall);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return view->idle().state == 2; }, 1500));
    EXPECT_EQ(mHeard.count(kMsgPhoneCall), calls) << "before the next call";
    ASSERT_NE(view->current(), nullptr);
    EXPECT_EQ(view->call(), nullptr);
    EXPECT_GE(view->current()->getAnimation().getLength(), 2);
    // Held here, so the call's animation cannot be made at its freed address.
    const boost::intrusive_ptr<graphic::AnimatedImageGraphic> idle(view->current());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.count(kMsgPhoneCall) > calls; }, 31000));
    ASSERT_NE(view->current(), nullptr);
    EXPECT_NE(view->current(), idle.get());
    EXPECT_EQ(idle->use_count(), 1) << "the view let go of the idle pet";
    EXPECT_TRUE(view->fading().empty()) << "an idle pet leaves at once, without fading";
}

// A call passed by: the first call comes on the study's phone and the player, instead of
// answering, presses "?" and reads the level's help through. The call waits: once the help is
// over it is on the phone again with its line in the message band, still there well past its
// alert time, and the pet is as it was. Only the player's click on it, the answer, makes the
// pet that called sad in the pet screen.
TEST_F(PetPhoneRun, ACallPassedByWithTheHelpComesBackAndWaitsForItsAnswer) {
    auto app = startThroughTheSplash();
    C2ISpyBoard* board = enterAndStart(*app, kStudy);
    ASSERT_NE(board, nullptr);
    TgCellPhoneView* view = phoneView(*board);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil(*app, [&] { return view->call() != nullptr; }));
    const std::string caller = view->call()->petName;
    TgPet* pet = pets().findPet(caller);
    ASSERT_NE(pet, nullptr);
    const float before = pet->mShownHappiness;
    EXPECT_GT(before, 0.5f);

    ispy::SmallHintShower* band = board->getInterface()->getMessageShower();
    ASSERT_NE(band, nullptr);
    const std::string line = app->resolveText("TAMA_PHONE_CALLING");
    const auto lineShows = [&] {
        std::string text = band->getText();
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text == line;
    };
    // The call is told at once in the band across the top of the screen.
    ASSERT_TRUE(waitUntil(*app, [&] { return lineShows() && band->isShowingHint(); }));

    // --- 1. "?" as the pet pops up: the help plays over the level and is read through ---
    TbButton* help = board->interfaceHelpButton();
    ASSERT_NE(help, nullptr);
    click(*app, screenCentre(*help));
    ASSERT_NE(board->help(), nullptr);
    ASSERT_TRUE(board->help()->isRunning()) << "the help did not start";
    // The help's skip button stands at the top of the screen where the band runs: the band goes
    // up for the help (its slide out allowed) and stays up while the help is read, slowly,
    // longer than the call's alert time.
    seconds(*app, 0.5f);
    int bandUnderTheHelp = 0;
    for (int i = 0; i < 750; ++i) {
        tbapp_test::stepGame(*app, i);
        if (band->isShowingHint()) ++bandUnderTheHelp;
    }
    EXPECT_EQ(bandUnderTheHelp, 0) << "updates of the help with the call's band under its skip button";
    ASSERT_TRUE(clickThroughSequence(*app, board->help(), 600));
    ASSERT_TRUE(waitUntil(*app, [&] { return board->isPlayable(); }));

    // --- 2. the call is back (it never left) with its line, and it waits ---
    EXPECT_TRUE(waitUntil(*app, [&] { return lineShows() && band->isShowingHint(); }))
        << "no line tells of the call";
    seconds(*app, 10.0f);
    ASSERT_NE(view->call(), nullptr) << "the call passed by is gone";
    EXPECT_EQ(view->call()->petName, caller);
    EXPECT_EQ(pets().mCallCount, 1) << "no other call over it";
    EXPECT_FLOAT_EQ(pet->mShownHappiness, before) << "the pet is as it was until the answer";

    // --- 3. answered: the pet screen opens and the pet that called wants care ---
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    EXPECT_EQ(pet->mMoodLevel, kMoodSad);
    EXPECT_FLOAT_EQ(pet->mShownHappiness, 0.3f);
    TamaOpenEffect* effect = openEffect(*board);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(waitUntil(*app, [&] { return effect->stage == 4; }));
    Kit::Widget* close = closeButton(*app->GetWidgetManager());
    ASSERT_NE(close, nullptr);
    click(*app, screenCentre(*close));
    ASSERT_TRUE(waitUntil(*app, [&] { return effect->stage == 8; }));
    EXPECT_TRUE(waitUntil(*app, [&] { return !lineShows(); })) << "the line outlives its answered call";
}

TEST_F(PetPhoneRun, TheFeedingTutorialRunsOnTheVerandahFromItsTextToTheHappyCavy) {
    auto app = startThroughTheSplash();
    ASSERT_TRUE(app->isPetFeatureOn());
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    C2ISpyBoard* board = enterAndStart(*app, kVerandah);
    ASSERT_NE(board, nullptr);

    // The tutorial's place: the cavy freed before, the marten after, so this is the second.
    EXPECT_EQ(pets().countPetPlaces(kVerandah), 2);
    ASSERT_NE(pets().findPet("cavy"), nullptr);
    EXPECT_TRUE(pets().findPet("cavy")->mFreed);
    EXPECT_FALSE(pets().findPet("marten")->mFreed);
    EXPECT_TRUE(lab->getLevel()->getFlags().checkCondition("free_animal2_active * tama_mode"));
    // The market's pear and prize basket are in the pet screen's food and toys from the start;
    // the bag of seeds and the striped ball found on the verandah join them as items of their own.
    C2Inventory* food = lab->petInventory(0);
    C2Inventory* toys = lab->petInventory(1);
    ASSERT_NE(food, nullptr);
    ASSERT_NE(toys, nullptr);
    const auto names = [](const C2Inventory& tab) {
        std::vector<std::string> list;
        for (const auto& entry : tab.entries())
            list.push_back(entry->name);
        return list;
    };
    EXPECT_EQ(names(*food), std::vector<std::string>{"pear"});
    EXPECT_EQ(names(*toys), std::vector<std::string>{"prize_basket"});
    for (const char* name : {"seed_bag", "ball"})
        click(*app, pointOn(board->getLevel()->findObject(name)));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return food->entries().size() == 2 && toys->entries().size() == 2; }, 300))
        << "the bag of seeds and the ball join them";
    EXPECT_EQ(names(*food), (std::vector<std::string>{"pear", "seeds"}));
    EXPECT_EQ(names(*toys), (std::vector<std::string>{"prize_basket", "striped_ball"}));
    EXPECT_EQ(toys->entries().back()->text, app->levelTexts->getText("TAMA_ITEM_BALL_TIP"));

    // --- 1. before the first call the phone keeps the pet screen shut ---
    TgCellPhoneView* view = phoneView(*board);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(pets().mCallCount, 0);
    click(*app, onPhonePet(*board));
    EXPECT_FALSE(board->isPetViewOpen());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.count(kMsgPhoneCall) > 0; }, 1500));
    EXPECT_EQ(pets().mCalledPets, std::vector<std::string>{"cavy"});

    // --- 2. after it, the click opens the laboratory and the tutorial starts ---
    click(*app, onPhonePet(*board));
    ASSERT_TRUE(board->isPetViewOpen());
    TamaOpenEffect* effect = openEffect(*board);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(lab->tutorialRunning());
    EXPECT_EQ(lab->tutorialStep(), 0);
    TbButton* help = lab->interfaceHelpButton();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->mDisabled);
    TgPet* cavy = pets().findPet("cavy");
    EXPECT_TRUE(cavy->mWishesBlocked);
    EXPECT_NE(cavy->findWish("hunger"), nullptr);

    // Every step the tutorial passes, as the updates see it.
    std::vector<int> steps{lab->tutorialStep()};
    const auto note = [&] {
        if (steps.back() != lab->tutorialStep()) steps.push_back(lab->tutorialStep());
    };
    const auto stepUntilStep = [&](int step, int bound) {
        for (int i = 0; i < bound && lab->tutorialStep() != step; ++i) {
            tbapp_test::stepGame(*app, i);
            note();
        }
        return lab->tutorialStep() == step;
    };
    ASSERT_TRUE(stepUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    ASSERT_TRUE(stepUntilStep(1, 400)) << "the text comes 3 s after the start";
    EXPECT_FALSE(lab->tooltipHolder2() == nullptr || lab->tooltipHolder2()->mEnabled)
        << "the text holder is locked";

    // --- 3. the cavy hovered until its tooltip shows; the wishes explained ---
    PetRecord* record = lab->findPetRecord("cavy");
    ASSERT_NE(record, nullptr);
    const Kit::Point onCavy = pointOn(lab->getLevel()->findObject("cavy"));
    hoverAt(*app, onCavy.mX, onCavy.mY);
    EXPECT_EQ(lab->hoveredRecord(), record);
    ASSERT_TRUE(stepUntilStep(2, 300));
    EXPECT_TRUE(lab->tooltipHolder2()->mEnabled);
    ASSERT_TRUE(clickThroughSequence(*app, lab->tutorial(), 600));
    note();
    ASSERT_EQ(lab->tutorialStep(), 3);

    // --- 4. the food carried from the food tab onto the cavy: fed, hearts, happier ---
    click(*app, screenCentre(*food->button()));
    carry(*app, onFirstEntry(*food), onCavy);
    note();
    EXPECT_EQ(cavy->findWish("hunger"), nullptr);
    ASSERT_TRUE(stepUntilStep(6, 600)) << "the hearts arrive and the happiness fills";
    ASSERT_TRUE(clickThroughSequence(*app, lab->tutorial(), 600));
    note();

    // --- 5. the play wish comes 3.5 s later; a toy carried onto the cavy ---
    ASSERT_TRUE(stepUntilStep(9, 500));
    EXPECT_NE(cavy->findWish("play"), nullptr);
    click(*app, screenCentre(*toys->button()));
    carry(*app, onFirstEntry(*toys), onCavy);
    note();
    ASSERT_TRUE(stepUntilStep(13, 600));
    EXPECT_TRUE(lab->tutorialRunning()) << "the tutorial stays at its last step";
    ASSERT_TRUE(clickThroughSequence(*app, lab->tutorial(), 600));
    seconds(*app, 0.5f);
    note();
    EXPECT_EQ(lab->tutorialStep(), 13);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 9, 12, 13}));

    // --- 5b. the food left dragged onto the marten, still caged here: "Not free yet!". A click
    // on the floor puts it back in its slot, drawn whole again, and the next press on the slot
    // takes it into the hand again ---
    click(*app, screenCentre(*food->button()));
    ASSERT_FALSE(food->entries().empty());
    TgPet* marten = pets().findPet("marten");
    ASSERT_NE(marten, nullptr);
    ASSERT_FALSE(marten->mFreed);
    ispy::Object* martenObject = lab->getLevel()->findObject("marten");
    ASSERT_NE(martenObject, nullptr);
    drag(*app, onFirstEntry(*food), pointOn(martenObject));
    ASSERT_NE(marten->idea(), nullptr) << "the marten says it is not free yet";
    // The floor: a point of the laboratory's own scene, off the pets and the sheets.
    Kit::Point floor(0, 0);
    for (int y = 740; y > 300 && floor.mX == 0; y -= 20)
        for (int x = 40; x < 700 && floor.mX == 0; x += 20) {
            int wx = 0;
            int wy = 0;
            if (app->GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) == lab &&
                lab->petRecordAt(x, y, false) == nullptr)
                floor = Kit::Point(x, y);
        }
    ASSERT_NE(floor.mX, 0) << "no floor to click";
    click(*app, floor);
    EXPECT_EQ(lab->getInterface()->getHeldItem(), nullptr) << "the food stays in the hand";
    EXPECT_EQ(food->heldEntry(), nullptr) << "its slot stays faded";
    click(*app, onFirstEntry(*food));
    EXPECT_NE(food->heldEntry(), nullptr) << "the press on the slot only put the food back";
    EXPECT_NE(lab->getInterface()->getHeldItem(), nullptr);
    click(*app, floor);
    EXPECT_EQ(food->heldEntry(), nullptr);

    // --- 6. the pet screen closed: the tutorial ends and gives the cavy its own wishes back ---
    Kit::Widget* close = closeButton(*app->GetWidgetManager());
    ASSERT_NE(close, nullptr);
    click(*app, screenCentre(*close));
    EXPECT_FALSE(board->isPetViewOpen());
    EXPECT_FALSE(lab->tutorialRunning());
    EXPECT_FALSE(cavy->mWishesBlocked);
    EXPECT_FALSE(help->mDisabled);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return effect->stage == 8; }, 400));
}

// The tooltip frames shown anywhere in the widget tree with that text.
int tipsShowing(const Kit::WidgetContainer& container, const std::string& text) {
    int count = 0;
    for (Kit::Widget* widget : container.mWidgets) {
        if (const auto* frame = dynamic_cast<const ToolTipFrameDialog*>(widget);
            frame != nullptr && frame->mVisible && frame->mDialogLines == text)
            ++count;
        count += tipsShowing(*widget, text);
    }
    return count;
}

// At the laboratory's first opening the player has hovered the phone long enough to read its tip
// and clicks it: the tip goes with the board it belongs to, whatever the tutorial's text holds.
TEST_F(PetPhoneRun, ThePhonesTipLeavesWhenItsClickOpensTheLaboratory) {
    auto app = startThroughTheSplash();
    C2ISpyBoard* board = enterAndStart(*app, kVerandah);
    ASSERT_NE(board, nullptr);
    CellPhone* phone = board->cellPhone();
    ASSERT_NE(phone, nullptr);
    ASSERT_FALSE(phone->mText.empty());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return mHeard.count(kMsgPhoneCall) > 0; }, 1500));

    const Kit::Point onPhone = onPhonePet(*board);
    hoverAt(*app, onPhone.mX - 1, onPhone.mY);
    hoverAt(*app, onPhone.mX, onPhone.mY);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return tipsShowing(*app->GetWidgetManager(), phone->mText) == 1; }, 300))
        << "the phone's tip shows while the pointer rests on it";
    click(*app, onPhone);
    ASSERT_TRUE(board->isPetViewOpen());
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    ASSERT_TRUE(lab->tutorialRunning());
    TamaOpenEffect* effect = openEffect(*board);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return effect->stage == 4; }, 400));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return lab->tutorialStep() == 1; }, 400))
        << "the tutorial's text shows and holds its holder";
    seconds(*app, 1.0f);
    EXPECT_EQ(tipsShowing(*app->GetWidgetManager(), phone->mText), 0) << "no phone tip over the laboratory";
}

// The verandah with the pet off, as the story chain meets it: every task's object clicked.
class VerandahRun : public tbapp_test::GameRunTest {};

TEST_F(VerandahRun, ItsFiveFindsEndItAndTheChainGoesOnToTheHarbour) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_FALSE(app->isPetFeatureOn());
    enterLevelAlone(*app, kVerandah);
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->ambientSetName(), "tollamberine_03_verandah");
    EXPECT_EQ(
        clickThroughDialog(*app, [&] { return board->gameplayStartDone(); }),
        std::vector<std::string>{"What a mess on the verandah! Let us put everything back in its place."});
    ASSERT_TRUE(board->gameplayStartDone());
    ASSERT_NE(board->cellPhone(), nullptr);
    EXPECT_EQ(board->cellPhone()->petView(), nullptr) << "no pet on the phone while the pet is off";
    ASSERT_NE(board->taskPanel(), nullptr);
    EXPECT_EQ(board->taskPanel()->countTasks(true), 5);

    ispy::Level* level = board->getLevel();
    for (const char* name : {"seed_bag", "teacup", "watering_can", "ball", "lantern"}) {
        SCOPED_TRACE(name);
        ispy::Object* object = level->findObject(name);
        ASSERT_NE(object, nullptr);
        (void)takePlays(*app);
        click(*app, pointOn(object));
        EXPECT_TRUE(played(takePlays(*app), "object_found"));
    }
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->isFinished(); }, 600));
    EXPECT_EQ(board->taskPanel()->countTasks(true), 0);
    FourStateButton* cont = continueShown(*app, *board);
    ASSERT_NE(cont, nullptr);
    click(*app, screenCentre(*cont));
    auto* dialogs = dynamic_cast<DialogSequence*>(board->dialogs());
    ASSERT_NE(dialogs, nullptr);
    ASSERT_TRUE(stepUntil(
        *app,
        [&] { return dialogs->dialogName(dialogs->currentDialog()) == std::string(kVerandah) + "_END"; },
        1000));
    EXPECT_EQ(clickThroughDialog(*app, [&] { return app->currentLevelName != kVerandah; }),
              std::vector<std::string>{"All tidy again. A fine evening to sit out here."});
    ASSERT_TRUE(stepUntilShown(*app, "(02)_Tollamberine_02_Harbour"));
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kVerandah));
}

} // namespace
