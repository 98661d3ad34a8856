// The pet screen closed at any moment of the feeding tutorial on the verandah, on data/ with the
// pet switched on, headless, played through the input queue (built for the ASan+UBSan runs).
//
// A player's visit: the verandah entered, its bag of seeds and ball found (food and toy of the
// pet screen), the first call let come by the clock, the phone's pet clicked; then the tutorial as
// a player plays it: the pointer rested on the cavy, the sequences clicked through, the food
// carried onto the cavy, the play wish left to run out with the pointer resting where it clicked
// the last sequence away, off the cavy (the tutorial then forces the cavy's tooltip open with the
// pointer elsewhere, and the tooltip's widgets joining the tree move the pointer over it again),
// the toy carried onto the cavy. One run notes the step of every update and whether the close button can
// be clicked (no sequence covers the screen); each further run plays the same visit from the same
// seeds and clicks the close button at one update: the first, second, middle and last update of
// every stretch in which the player can click it. Nothing of the tutorial may stay behind: no
// running sequence, no skip button on either board, no text or pet tooltip in the widget tree,
// the cavy's wishes free and the help button enabled; the game runs on for two seconds over the
// verandah. Opened again on the same visit the pet screen teaches nothing: the tutorial is done
// until the next level start.

#include "tests/app/pet_run.h"

#include "boards/c2_tooltip_holder.h"
#include "boards/tb_button.h"
#include "pet/pet_record.h"
#include "pet/pet_tooltips.h"
#include "pet/tg_pet.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace TamagotchiStuff;
using pet_run::PetRun;

constexpr const char* kCloseVerandah = "(02)_Tollamberine_03_Verandah";
constexpr int kTutorialFlag = TutorialSequence::kTutorialFlag;

class PetLaboratoryClose : public PetRun {
protected:
    struct Visit {
        C2ISpyBoard* board = nullptr;
        TgFeedingView* lab = nullptr;
        C2Inventory* food = nullptr;
        C2Inventory* toys = nullptr;
    };
    // What one update of the played tutorial looked like.
    struct Moment {
        int step = 0;
        bool closeable = false;
    };

    // The verandah entered afresh and played up to the open pet screen with its tutorial at
    // step 0 (the opening effect over).
    Visit openTheLaboratory(TbApp& app, bool findFirst = true) {
        Visit visit;
        visit.lab = dynamic_cast<TgFeedingView*>(laboratoryView());
        visit.board = enterAndStart(app, kCloseVerandah);
        if (visit.lab == nullptr || visit.board == nullptr) return {};
        visit.food = visit.lab->petInventory(0);
        visit.toys = visit.lab->petInventory(1);
        if (visit.food == nullptr || visit.toys == nullptr) return {};
        if (findFirst)
            for (const char* name : {"seed_bag", "ball"})
                click(app, pointOn(visit.board->getLevel()->findObject(name)));
        EXPECT_TRUE(stepUntil(
            app, [&] { return !visit.food->entries().empty() && !visit.toys->entries().empty(); }, 300));
        EXPECT_TRUE(stepUntil(
            app, [&] { return mHeard.heard(kMsgPhoneCall); }, 1500))
            << "the first call";
        click(app, onPhonePet(*visit.board));
        TamaOpenEffect* effect = openEffect(*visit.board);
        EXPECT_TRUE(visit.board->isPetViewOpen());
        EXPECT_TRUE(effect != nullptr && stepUntil(
                                             app, [&] { return effect->stage == 4; }, 400));
        EXPECT_TRUE(visit.lab->tutorialRunning());
        return visit;
    }

    static const TutorialSequence* sequencePlayer(const TgFeedingView& lab) {
        return dynamic_cast<const TutorialSequence*>(lab.tutorial());
    }
    static bool sequenceShows(const TgFeedingView& lab) {
        const TutorialSequence* player = sequencePlayer(lab);
        return player != nullptr && (player->isRunning() || player->mParent != nullptr);
    }
    static Kit::Point onCavy(TgFeedingView& lab) { return pointOn(lab.getLevel()->findObject("cavy")); }

    // The tutorial played as a player plays it, one action per call (an update, or the few
    // updates of a carry). False once it has nothing left to do: step 13 shown and clicked away.
    class Player {
    public:
        Player(PetLaboratoryClose& run, TbApp& app, Visit& visit) : mRun(run), mApp(app), mVisit(visit) {}
        bool act() {
            TgFeedingView& lab = *mVisit.lab;
            const int step = lab.tutorialStep();
            ++mUpdates;
            if (sequenceShows(lab)) {
                // The player reads the frame for a moment, then clicks its spot.
                const TutorialSequence& player = *sequencePlayer(lab);
                const int group = player.currentGroup();
                const auto& groups = player.groups(player.currentSequence());
                if (mUpdates % 20 == 0 && group >= 0 && group < static_cast<int>(groups.size())) {
                    const Kit::Rect& spot = groups[static_cast<std::size_t>(group)]->spot;
                    mRun.click(mApp, spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
                } else {
                    tbapp_test::stepGame(mApp, mUpdates);
                }
                return true;
            }
            if (!lab.tutorialRunning()) return false;
            if (step == 13) return false;
            const Kit::Point cavy = onCavy(lab);
            if (step == 1 && !mRested) {
                mRun.hoverAt(mApp, cavy.mX, cavy.mY);
                mRested = true;
            } else if (step == 3 && !mFed) {
                mRun.click(mApp, screenCentre(*mVisit.food->button()));
                mRun.carry(mApp, onFirstEntry(*mVisit.food), cavy);
                mFed = true;
            } else if (step == 10 && !mPlayed) {
                mRun.click(mApp, screenCentre(*mVisit.toys->button()));
                mRun.carry(mApp, onFirstEntry(*mVisit.toys), cavy);
                mPlayed = true;
            } else {
                tbapp_test::stepGame(mApp, mUpdates);
            }
            return true;
        }

    private:
        PetLaboratoryClose& mRun;
        TbApp& mApp;
        Visit& mVisit;
        int mUpdates = 0;
        bool mRested = false;
        bool mFed = false;
        bool mPlayed = false;
    };

    // The close button, when a player can click it now: shown, and no sequence covering it.
    static Kit::Widget* clickableClose(TbApp& app, const TgFeedingView& lab) {
        if (sequenceShows(lab)) return nullptr;
        Kit::Widget* close = closeButton(*app.GetWidgetManager());
        return close != nullptr && close->mVisible ? close : nullptr;
    }

    // Every widget of the tree, depth first.
    static void collect(Kit::WidgetContainer& container, std::vector<Kit::Widget*>& out) {
        for (Kit::Widget* widget : container.mWidgets) {
            out.push_back(widget);
            collect(*widget, out);
        }
    }

    // What closing must leave: the pet screen shut, the tutorial over and nothing of it anywhere.
    void expectNothingLeft(TbApp& app, const Visit& visit) {
        TgFeedingView& lab = *visit.lab;
        EXPECT_FALSE(visit.board->isPetViewOpen());
        EXPECT_FALSE(lab.tutorialRunning());
        EXPECT_TRUE(lab.mTutorialDone);
        TgPet* cavy = pets().findPet("cavy");
        ASSERT_NE(cavy, nullptr);
        EXPECT_FALSE(cavy->mWishesBlocked);
        ASSERT_NE(lab.interfaceHelpButton(), nullptr);
        EXPECT_FALSE(lab.interfaceHelpButton()->mDisabled);
        const TutorialSequence* player = sequencePlayer(lab);
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(player->isRunning());
        EXPECT_EQ(player->mParent, nullptr);
        ASSERT_NE(player->skipButton(), nullptr);
        EXPECT_EQ(player->skipButton()->mParent, nullptr) << "the skip button went with the screen";
        for (const BaseBoard* owner :
             {static_cast<const BaseBoard*>(visit.board), static_cast<const BaseBoard*>(&lab)})
            EXPECT_EQ((owner->interfaceFlagWord() >> 16) & kTutorialFlag, 0)
                << "no board asks for the skip button";
        EXPECT_EQ(visit.board->tutorialObject, nullptr) << "the level under the pet screen never had it";
        EXPECT_TRUE(lab.getTooltipHolder()->tips().empty());
        ASSERT_NE(lab.tooltipHolder2(), nullptr);
        EXPECT_TRUE(lab.tooltipHolder2()->mEnabled);

        // Two seconds over the verandah: nothing of the pet screen comes back into the tree.
        seconds(app, 2.0f);
        std::vector<Kit::Widget*> tree;
        collect(*app.GetWidgetManager(), tree);
        for (Kit::Widget* widget : tree) {
            EXPECT_NE(widget, static_cast<Kit::Widget*>(&lab));
            EXPECT_EQ(dynamic_cast<PetTooltipFrameDialog*>(widget), nullptr);
            EXPECT_EQ(dynamic_cast<PetTooltipArrowWidget*>(widget), nullptr);
            EXPECT_NE(widget, static_cast<const Kit::Widget*>(player->skipButton()));
            EXPECT_EQ(dynamic_cast<TutorialSequence*>(widget), nullptr);
        }
        EXPECT_EQ(app.getCurrentWidget(), visit.board);
    }
};

TEST_F(PetLaboratoryClose, ClosingAtAnyMomentOfTheFeedingTutorialLeavesNothingBehind) {
    auto app = startThroughTheSplash();
    ASSERT_TRUE(app->isPetFeatureOn());

    // --- the tutorial played to its end once: the step of every action, and when × can be clicked ---
    std::vector<Moment> moments;
    {
        Visit visit = openTheLaboratory(*app);
        ASSERT_NE(visit.lab, nullptr);
        Player player(*this, *app, visit);
        for (int i = 0; i < 4000; ++i) {
            moments.push_back({visit.lab->tutorialStep(), clickableClose(*app, *visit.lab) != nullptr});
            if (!player.act()) break;
        }
        ASSERT_EQ(visit.lab->tutorialStep(), 13) << "the played tutorial reached the happy cavy";
        std::set<int> steps;
        for (const Moment& m : moments)
            steps.insert(m.step);
        EXPECT_EQ(steps, (std::set<int>{0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13}))
            << "the play wish ran out: step 10 forced the cavy's tooltip with the pointer away";
        Kit::Widget* close = clickableClose(*app, *visit.lab);
        ASSERT_NE(close, nullptr);
        click(*app, screenCentre(*close));
        expectNothingLeft(*app, visit);
    }

    // --- the moments to close at: the ends and the middle of every stretch a player can click × ---
    std::set<std::size_t> closeAt;
    for (std::size_t i = 0; i < moments.size();) {
        if (!moments[i].closeable) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end + 1 < moments.size() && moments[end + 1].closeable &&
               moments[end + 1].step == moments[i].step)
            ++end;
        for (std::size_t at : {i, std::min(i + 1, end), (i + end) / 2, end})
            closeAt.insert(at);
        i = end + 1;
    }
    ASSERT_GE(closeAt.size(), 9u);

    for (const std::size_t at : closeAt) {
        SCOPED_TRACE("closed at action " + std::to_string(at) + ", step " + std::to_string(moments[at].step));
        Visit visit = openTheLaboratory(*app);
        ASSERT_NE(visit.lab, nullptr);
        Player player(*this, *app, visit);
        for (std::size_t i = 0; i < at; ++i)
            if (!player.act()) break;
        ASSERT_EQ(visit.lab->tutorialStep(), moments[at].step) << "the same visit from the same seeds";
        Kit::Widget* close = clickableClose(*app, *visit.lab);
        ASSERT_NE(close, nullptr);
        click(*app, screenCentre(*close));
        // A click in the very update in which a sequence comes lands on its spotlight: the
        // player clicks the sequence away and the close button again.
        for (int tries = 0; tries < 2000 && visit.board->isPetViewOpen(); ++tries) {
            if (Kit::Widget* again = clickableClose(*app, *visit.lab))
                click(*app, screenCentre(*again));
            else if (!player.act())
                break;
        }
        ASSERT_FALSE(visit.board->isPetViewOpen());
        expectNothingLeft(*app, visit);
        if (HasFatalFailure()) return;
    }

    // --- opened again on the same visit: the tutorial is done until the next level start ---
    Visit visit{dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget()),
                dynamic_cast<TgFeedingView*>(laboratoryView()), nullptr, nullptr};
    ASSERT_NE(visit.board, nullptr);
    ASSERT_NE(visit.lab, nullptr);
    click(*app, onPhonePet(*visit.board));
    ASSERT_TRUE(visit.board->isPetViewOpen());
    EXPECT_FALSE(visit.lab->tutorialRunning());
    EXPECT_FALSE(pets().findPet("cavy")->mWishesBlocked);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return openEffect(*visit.board)->stage == 4; }, 400));
    seconds(*app, 4.0f);
    EXPECT_FALSE(sequenceShows(*visit.lab));
    EXPECT_TRUE(visit.lab->tooltipHolder2()->tips().empty()) << "no tutorial text";
}

// The laboratory opened at the first call, before the verandah's bag of seeds and ball are found:
// the food and the toy the tutorial asks for are the fruit market's, in the tabs from the level's
// start, and the tutorial plays to the happy cavy with them.
TEST_F(PetLaboratoryClose, OpenedBeforeTheVerandahsFindsTheTutorialHasItsFoodAndToy) {
    auto app = startThroughTheSplash();
    Visit visit = openTheLaboratory(*app, false);
    ASSERT_NE(visit.lab, nullptr);
    for (const char* name : {"seed_bag", "ball"}) {
        ispy::Object* object = visit.board->getLevel()->findObject(name);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->Found) << name;
    }
    Player player(*this, *app, visit);
    std::vector<int> steps{visit.lab->tutorialStep()};
    for (int i = 0; i < 4000 && player.act(); ++i)
        if (steps.back() != visit.lab->tutorialStep()) steps.push_back(visit.lab->tutorialStep());
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 9, 10, 12, 13}));
    EXPECT_FALSE(visit.food->entries().empty()) << "pet items are not used up";
}

} // namespace
