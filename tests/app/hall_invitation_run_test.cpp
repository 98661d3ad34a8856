// "Sample Hall" played with the pet on, headless, on data/ and the executable's wiring, through
// the input queue: once the start dialog is over a pet calls, and while its call holds the phone
// the hall's tutorial invites the player to the laboratory (the spotlight on the phone, the line
// beside it). The player's click on it opens the pet screen; the screen's close button shuts it.
// The pets call again minutes later, but the invitation has been followed and does not come
// back: the hall is played under nothing, its coins found by the player's clicks.
//
// A player may also click the phone itself, lit by the spotlight: its calling pet opens the pet
// screen too, and the invitation, followed that way, is over when the screen closes. A player who
// goes on searching passes it by: the click on the scene finds its object and the invitation goes
// without opening the pet screen. A player who keeps clicking the scene gets it between two
// clicks all the same; and once the guide's call about the coins has been taken, the phone's pet
// is back and its click opens the pet screen, where the pet that called is cared for.
//
// The run starts through the splash: the late data builds the pet screen on the loading thread.

#include "tests/app/pet_run.h"

#include "boards/cell_phone.h"
#include "framework/widgets/button_widget.h"
#include "hidden_object/c2_ispy_board.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_data.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using tbapp_test::GameRunTest;
using namespace TamagotchiStuff;

constexpr int kCloseButton = 126;
// Updates until the pets' next call: data/'s calls come three and a half to five minutes apart.
constexpr int kNextCallUpdates = 31000;

class HallInvitationRun : public pet_run::PetRun {
protected:
    // The pet screen's close button, among the laboratory's widgets.
    // The pet screen the click opened: its opening runs to its end, the player clicks its close
    // button and the closing runs to its end. The stages come on the game's clock once the loading
    // thread has built the screen; a loaded machine gets real time, bounded only against a hang.
    void closeThePetScreenOnceOpen(TbApp& app, C2ISpyBoard& hall) {
        ASSERT_TRUE(hall.isPetViewOpen());
        auto* effect = dynamic_cast<TamaOpenEffect*>(hall.petOpenEffect());
        ASSERT_NE(effect, nullptr);
        tbapp_test::stepGameUntil(
            app, [&] { return effect->stage == 4; }, 600);
        ASSERT_EQ(effect->stage, 4);
        Kit::Widget* close = closeButton(*app.GetWidgetManager());
        ASSERT_NE(close, nullptr);
        click(app, screenCentre(*close));
        tbapp_test::stepGameUntil(
            app, [&] { return effect->stage == 8; }, 600);
        ASSERT_EQ(effect->stage, 8);
        EXPECT_FALSE(hall.isPetViewOpen());
    }
    static Kit::Widget* closeButton(Kit::WidgetContainer& container) {
        for (Kit::Widget* widget : container.mWidgets) {
            if (auto* button = dynamic_cast<Kit::ButtonWidget*>(widget);
                button != nullptr && button->mId == kCloseButton)
                return button;
            if (Kit::Widget* found = closeButton(*widget)) return found;
        }
        return nullptr;
    }
    static bool inviting(C2ISpyBoard& hall) {
        const auto* tutorial = dynamic_cast<const TutorialSequence*>(hall.tutorial());
        return tutorial != nullptr && tutorial->mParent != nullptr &&
               tutorial->sequenceName(tutorial->currentSequence()) == "animal_needs_help";
    }
    // The hall's start dialog clicked through, then the game played on until a pet has called
    // and the invitation's line shows: the invitation's player, or none (with the failure added).
    TutorialSequence* untilInvited(TbApp& app, C2ISpyBoard& hall) {
        (void)clickThroughDialog(app, [&] { return hall.gameplayStartDone(); });
        auto* tutorial = dynamic_cast<TutorialSequence*>(hall.tutorial());
        if (tutorial == nullptr || !hall.gameplayStartDone()) {
            ADD_FAILURE() << "the hall's play never started";
            return nullptr;
        }
        if (!stepUntil(
                app, [&] { return inviting(hall) && !tutorial->holder().tips().empty(); }, 3000)) {
            ADD_FAILURE() << "no invitation came";
            return nullptr;
        }
        return tutorial;
    }
    // The game started through the splash, "Sample Hall" entered from the main menu.
    std::unique_ptr<TbApp> startInTheHall() {
        auto app = std::make_unique<TbApp>("", mWiring);
        app->Init();
        EXPECT_TRUE(app->isPetFeatureOn());
        app->LoadingThreadCompleted();
        windows().InjectActivation(true);
        pump(*app);
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu", 6000));
        enterLevelAlone(*app, "Sample Hall");
        return app;
    }
};

TEST_F(HallInvitationRun, ClickingThePhoneInTheSpotlightFollowsTheInvitation) {
    auto app = startInTheHall();
    auto* hall = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(hall, nullptr);
    TutorialSequence* tutorial = untilInvited(*app, *hall);
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !tutorial->holder().isTyping(); }, 3000));
    const int calls = pets().mCallCount;

    // The middle of the spotlight, where the phone is: the phone takes the click and opens the
    // pet screen.
    const Kit::Rect spot = tutorial->groups(tutorial->currentSequence()).front()->spot;
    click(*app, {spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2});
    closeThePetScreenOnceOpen(*app, *hall);
    if (HasFatalFailure()) return;
    EXPECT_EQ(tutorial->mParent, nullptr);
    EXPECT_TRUE(tutorial->holder().tips().empty()) << "the invitation's line is left on the hall";

    // The invitation is over: neither its line nor its spotlight holds the hall while the pets
    // call again, and the hall takes the player's clicks.
    bool invitedAgain = false;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            invitedAgain |= tutorial->mParent != nullptr;
            return pets().mCallCount >= calls + 1;
        },
        kNextCallUpdates));
    seconds(*app, 8.0f); // the call's hold and a little more
    invitedAgain |= tutorial->mParent != nullptr;
    EXPECT_FALSE(invitedAgain);
    EXPECT_TRUE(hall->isPlayable());
    std::set<const ispy::Object*> clicked;
    const std::optional<Kit::Point> at = nextTaskClick(*app, *hall, clicked);
    ASSERT_TRUE(at.has_value());
    (void)takePlays(*app);
    click(*app, *at);
    EXPECT_TRUE(played(takePlays(*app), "object_found"));
}

TEST_F(HallInvitationRun, TheInvitationIsFollowedOnceAndTheHallIsPlayedAfterIt) {
    auto app = startInTheHall();
    auto* hall = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(hall, nullptr);
    // --- 1. a pet calls; while it holds the phone the invitation shows, pointing at the phone ---
    TutorialSequence* tutorial = untilInvited(*app, *hall);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_GE(pets().mCallCount, 1);
    EXPECT_FALSE(hall->isPlayable());
    ASSERT_EQ(tutorial->holder().tips().size(), 1u);
    const auto& groups = tutorial->groups(tutorial->currentSequence());
    ASSERT_EQ(groups.size(), 1u);
    const Kit::Rect spot = groups.front()->spot;
    CellPhone* phone = hall->cellPhone();
    ASSERT_NE(phone, nullptr);
    const Kit::Point onPhone = screenCentre(*phone);
    EXPECT_TRUE(onPhone.mX >= spot.mX && onPhone.mX < spot.mX + spot.mWidth && onPhone.mY >= spot.mY &&
                onPhone.mY < spot.mY + spot.mHeight)
        << "the spotlight shows the phone";

    // --- 2. the player's click on the line opens the pet screen; its close button shuts it ---
    const Kit::Widget* line = tutorial->holder().tips().front().frame;
    ASSERT_NE(line, nullptr);
    if (tutorial->holder().isTyping()) click(*app, screenCentre(*line));
    click(*app, screenCentre(*line));
    closeThePetScreenOnceOpen(*app, *hall);
    if (HasFatalFailure()) return;
    EXPECT_EQ(app->getCurrentWidget(), hall);

    // --- 3. a pet calls again; the invitation, followed, stays away ---
    const int calls = pets().mCallCount;
    bool invitedAgain = false;
    bool tutorialAgain = false;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            invitedAgain |= inviting(*hall);
            tutorialAgain |= tutorial->mParent != nullptr;
            return pets().mCallCount >= calls + 1;
        },
        kNextCallUpdates));
    seconds(*app, 8.0f); // the call's hold and a little more
    invitedAgain |= inviting(*hall);
    EXPECT_FALSE(invitedAgain);
    EXPECT_FALSE(tutorialAgain) << "nothing of the tutorial comes in its place";
    EXPECT_TRUE(hall->isPlayable());

    // --- 4. the hall is played: a coin is found by the player's click ---
    std::set<const ispy::Object*> clicked;
    const std::optional<Kit::Point> at = nextTaskClick(*app, *hall, clicked);
    ASSERT_TRUE(at.has_value());
    (void)takePlays(*app);
    click(*app, *at);
    EXPECT_TRUE(played(takePlays(*app), "object_found"));
}

// A click on the scene while the invitation shows is the scene's: its object is found, the pet
// screen stays shut and the invitation, passed by, does not come back; the pet's call stays on
// the phone until the player answers it.
TEST_F(HallInvitationRun, AClickOnTheSceneUnderTheInvitationFindsItsObjectAndPassesItBy) {
    auto app = startInTheHall();
    auto* hall = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(hall, nullptr);
    TutorialSequence* tutorial = untilInvited(*app, *hall);
    ASSERT_NE(tutorial, nullptr);

    std::set<const ispy::Object*> clicked;
    const std::optional<Kit::Point> at = nextTaskClick(*app, *hall, clicked);
    ASSERT_TRUE(at.has_value());
    (void)takePlays(*app);
    click(*app, *at);
    EXPECT_TRUE(played(takePlays(*app), "object_found"));
    seconds(*app, 1.0f);
    EXPECT_FALSE(hall->isPetViewOpen());
    EXPECT_FALSE(inviting(*hall));
    EXPECT_TRUE(tutorial->holder().tips().empty()) << "the invitation's line is left on the hall";

    // The call itself waits for its answer: the pet stays on the phone, and no other call comes
    // over it, for as long as the player plays on.
    const int calls = pets().mCallCount;
    bool invitedAgain = false;
    bool leftThePhone = false;
    for (int i = 0; i < 3000; ++i) {
        tbapp_test::stepGame(*app, i);
        invitedAgain |= inviting(*hall);
        leftThePhone |= phoneView(*hall) == nullptr || phoneView(*hall)->call() == nullptr;
    }
    EXPECT_FALSE(invitedAgain);
    EXPECT_FALSE(leftThePhone) << "the call passed by left the phone";
    EXPECT_EQ(pets().mCallCount, calls);
    EXPECT_FALSE(hall->isPetViewOpen());
}

// A player who keeps clicking the scene, six times a second, gets the invitation between two
// clicks while the first caller holds the phone; clicking on passes it by. The coins found,
// the guide calls about them and the player takes the call; after it the phone's pet is back
// and its click opens the pet screen, where the pet that called is cared for until content.
TEST_F(HallInvitationRun, APlayerWhoKeepsClickingIsInvitedAndTheCallingPetIsCaredFor) {
    auto app = startInTheHall();
    auto* hall = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(hall, nullptr);
    (void)clickThroughDialog(*app, [&] { return hall->gameplayStartDone(); });
    ASSERT_TRUE(hall->gameplayStartDone());
    // --- 1. clicks on a bare wall of the hall until the first call has come ---
    const Kit::Point wall{300, 300};
    ASSERT_EQ(hall->getLevel()->objectAt(wall.mX, wall.mY), nullptr) << "the wall holds nothing";
    bool invited = false;
    for (int i = 0; i < 3000 && (pets().mCallCount == 0 || !invited); ++i) {
        if (i % 16 == 0) click(*app, wall);
        tbapp_test::stepGame(*app, i);
        invited |= inviting(*hall);
    }
    ASSERT_GE(pets().mCallCount, 1);
    EXPECT_TRUE(invited) << "the invitation never showed between the clicks";
    const std::string caller = pets().mCalledPets.empty() ? std::string() : pets().mCalledPets.front();
    ASSERT_FALSE(caller.empty());
    // The player clicks on for a second.
    for (int i = 0; i < 100; ++i) {
        if (i % 16 == 0) click(*app, wall);
        tbapp_test::stepGame(*app, i);
    }
    EXPECT_FALSE(inviting(*hall)) << "the clicks on the scene pass it by";
    EXPECT_FALSE(hall->isPetViewOpen());

    // --- 2. the coins found; the guide's call about them taken and listened to ---
    std::set<const ispy::Object*> clicked;
    CellPhone* phone = hall->cellPhone();
    ASSERT_NE(phone, nullptr);
    for (int coin = 0; coin < 3; ++coin) {
        const std::optional<Kit::Point> at = nextTaskClick(*app, *hall, clicked);
        ASSERT_TRUE(at.has_value());
        click(*app, *at);
        seconds(*app, 0.5f);
    }
    ASSERT_TRUE(stepUntil(
        *app, [&] { return phone->callState() == CellPhone::kRinging; }, 600));
    click(*app, screenCentre(*phone->answerButton()));
    (void)clickThroughDialog(*app, [&] { return phone->callState() == CellPhone::kIdle; });
    ASSERT_EQ(phone->callState(), CellPhone::kIdle);
    ASSERT_NE(phone->petView(), nullptr);
    EXPECT_TRUE(phone->petView()->isVisible()) << "the phone's pet is back after the guide's call";

    // --- 3. the phone's pet clicked: the pet that called is sad and is cared for ---
    click(*app, screenCentre(*phone));
    ASSERT_TRUE(hall->isPetViewOpen()) << "the phone takes no click";
    auto* lab = dynamic_cast<TgFeedingView*>(laboratoryView());
    ASSERT_NE(lab, nullptr);
    auto* effect = dynamic_cast<TamaOpenEffect*>(hall->petOpenEffect());
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return effect->stage == 4; }, 600));
    const TgPet* pet = pets().findPet(caller);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->mMoodLevel, kMoodSad);
    pets().subscribeRange(300, 321, false, &mHeard);
    EXPECT_TRUE(careUntilContent(*app, *lab, 6000)) << "the pets were never content";
    EXPECT_GE(pet->mShownHappiness, 0.9f);
}

} // namespace
