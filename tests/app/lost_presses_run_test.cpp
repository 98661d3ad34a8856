// Single presses made in the real game at the moments players made them, on data/ and the
// executable's wiring through the input queue: each press does what it lands on the first time.
// A press right after a dialog's last line (the figures still walking out) opens the study's
// flask and finds the harbour's fish; a press on the fruit the market's tutorial lights and asks
// to click finds it, and the "?" pressed as the tutorial's spot opens shows the help; the "?"
// pressed under the pets' invitation on the hall and the verandah shows the help; the crowbar
// clicked after the chest's remark, the pointer having gone over the interface, is taken; in the
// word seek the drag after the resting help finds its word, and a drag held across the help's
// five seconds is not cut into by it.

#include "tests/app/pet_run.h"
#include "tests/app/scripted_run.h"

#include "base/mersenne_twister.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "minigames/tiles/word_seek/word_seek_board.h"
#include "platform/crt_random.h"
#include "platform/headless_window_system.h"
#include "scene/level.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using GameWordSeek::WordPlacement;
using GameWordSeek::WordSeekBoard;
using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

C2ISpyBoard* sceneBoard(TbApp& app) {
    return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
}

class LostPressesRun : public GameRunTest {
protected:
    // The board's dialog played as a player plays it, up to the press that takes its last line
    // away (its button, or a click on its bubble); then the figures walk out. False when the
    // dialog never came to its last line.
    bool pressTheLastLine(TbApp& app, BaseBoard& board) {
        auto* player = dynamic_cast<DialogSequence*>(board.dialogs());
        if (player == nullptr) return false;
        for (int i = 0; i < 4000; ++i) {
            stepGame(app, i);
            const DialogLine* line = player->currentLine();
            if (!player->isShowing() || player->bubbles().empty() || line == nullptr || i % 15 != 0) continue;
            Kit::Widget* target = player->bubbles().back().get();
            for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
                FourStateButton* button = player->lineButton(id);
                if (button != nullptr && button->mParent != nullptr && button->mVisible) target = button;
            }
            const auto& groups = player->groups(player->currentDialog());
            const bool last = player->currentGroup() == static_cast<int>(groups.size()) - 1 &&
                              line == groups.back()->mLines.back().get();
            if (last && (target == player->bubbles().back().get()) != line->mButtons.empty()) continue;
            if (last && player->bubbles().back()->isTyping()) continue;
            click(app, screenCentre(*target));
            if (last) return true;
        }
        return false;
    }
    // The dialog's end is under way: its last line is gone and its figures walk out.
    static bool endingDialog(BaseBoard& board) {
        auto* player = dynamic_cast<DialogSequence*>(board.dialogs());
        return player != nullptr && player->isActive() && player->bubbles().empty() &&
               player->cast() != nullptr && player->cast()->isLeaving();
    }
};

// A press as the guide walks out after the study's opening line opens the flask on the shelf.
TEST_F(LostPressesRun, TheStudysFlaskOpensAtTheFirstClickAsTheGuideWalksOut) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, "Sample Study");
    C2ISpyBoard* board = sceneBoard(*app);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(pressTheLastLine(*app, *board));
    seconds(*app, 0.2f);
    ASSERT_TRUE(endingDialog(*board));
    click(*app, pointOn(board->getLevel()->findObject("desk_flask")));
    EXPECT_NE(board->getInterface()->topSublocation(), nullptr) << "the flask did not open";
    EXPECT_FALSE(endingDialog(*board));
    EXPECT_TRUE(board->isGameplayStarted());
}

// The keeper's question answered, the fish is found by a click while the two still walk out.
TEST_F(LostPressesRun, TheHarboursFishIsFoundAtTheFirstClickAsTheKeeperLeaves) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, "(02)_Tollamberine_02_Harbour");
    C2ISpyBoard* board = sceneBoard(*app);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(pressTheLastLine(*app, *board));
    seconds(*app, 0.5f);
    ASSERT_TRUE(endingDialog(*board));
    (void)takePlays(*app);
    click(*app, pointOn(board->getLevel()->findObject("fish")));
    EXPECT_TRUE(played(takePlays(*app), "object_found"));
}

// The market's tutorial lights the first stall and says to click what is found there: the click
// on its apple finds it, and the tutorial, followed, opens its spot; the "?" pressed meanwhile
// shows the help.
TEST_F(LostPressesRun, TheSpotlitAppleIsFoundAtTheFirstClickAndTheHelpShowsAsTheSpotOpens) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, "(01)_Tollamberine_01_Fruits");
    C2ISpyBoard* board = sceneBoard(*app);
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->gameplayStartDone(); });
    auto* tutorial = dynamic_cast<TutorialSequence*>(board->tutorial());
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return tutorial->currentGroup() == 0 && !tutorial->holder().isTyping(); }, 500));
    const std::optional<Kit::Point> onShade = onTheShade(*app, *tutorial);
    ASSERT_TRUE(onShade.has_value());
    click(*app, *onShade); // the task panel's step, clicked on
    ASSERT_TRUE(stepUntil(
        *app, [&] { return tutorial->currentGroup() == 1 && !tutorial->holder().isTyping(); }, 300));
    ispy::Object* apple = board->getLevel()->findObject("apple_1");
    const Kit::Point onApple = pointOn(apple);
    const Kit::Rect spot = tutorial->groups(tutorial->currentSequence())[1]->spot;
    ASSERT_TRUE(spot.Contains(onApple.mX, onApple.mY)) << "the spot lights the apple";

    (void)takePlays(*app);
    click(*app, onApple);
    EXPECT_TRUE(played(takePlays(*app), "object_found"));
    EXPECT_TRUE(apple->Found);
    ASSERT_TRUE(tutorial->isRunning()) << "the spot opens";
    EXPECT_EQ(tutorial->currentGroup(), 2);

    TbButton* help = board->interfaceHelpButton();
    ASSERT_NE(help, nullptr);
    click(*app, screenCentre(*help));
    EXPECT_EQ(tutorial->mParent, nullptr);
    ASSERT_NE(board->help(), nullptr);
    EXPECT_TRUE(board->help()->isRunning());
}

// After the chest's remark the pointer goes over the interface and back to the crowbar:
// the remark has gone with the pointer, and the first click takes the crowbar.
TEST_F(LostPressesRun, TheCrowbarIsTakenAtTheFirstClickAfterTheChestsRemark) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, "Sample Hall");
    C2ISpyBoard* board = sceneBoard(*app);
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->gameplayStartDone(); });
    ispy::Level* level = board->getLevel();
    auto* remark = dynamic_cast<tb::TbMessageShower*>(board->getInterface()->getMessageShower());
    ASSERT_NE(remark, nullptr);
    const Kit::Point onChest = pointOn(level->findObject("chest"));
    const Kit::Point onCrowbar = pointOn(level->findObject("crowbar"));
    hoverAt(*app, onChest.mX, onChest.mY);
    click(*app, onChest);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return remark->hasTips(); }, 300));
    EXPECT_EQ(remark->tips().back().text, app->resolveText("SAMPLE_HALL_CHEST_LOCKED"));
    seconds(*app, 2.0f); // read
    // Over the interface's "?" button, which is not the board, and back to the crowbar.
    TbButton* help = board->interfaceHelpButton();
    ASSERT_NE(help, nullptr);
    const Kit::Point onHelp = screenCentre(*help);
    int wx = 0;
    int wy = 0;
    ASSERT_NE(app->GetWidgetManager()->GetWidgetAt(onHelp.mX, onHelp.mY, &wx, &wy), board);
    for (const Kit::Point& at :
         {onHelp, Kit::Point((onHelp.mX + onCrowbar.mX) / 2, (onHelp.mY + onCrowbar.mY) / 2), onCrowbar})
        hoverAt(*app, at.mX, at.mY);
    (void)takePlays(*app);
    click(*app, onCrowbar);
    EXPECT_TRUE(played(takePlays(*app), "object_found")) << "the click only closed the remark";
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return board->inventory()->findItem("crowbar") != nullptr; }, 400));
    EXPECT_FALSE(remark->hasTips());
}

// The pets' invitation points at the phone; a player who presses the "?" instead passes it by and
// gets the help.
class LostPressesPetRun : public pet_run::PetRun {
protected:
    void helpUnderTheInvitation(const std::string& level) {
        auto app = startThroughTheSplash();
        C2ISpyBoard* board = enterAndStart(*app, level);
        ASSERT_NE(board, nullptr);
        auto* tutorial = dynamic_cast<TutorialSequence*>(board->tutorial());
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(stepUntil(
            *app,
            [&] {
                return tutorial->mParent != nullptr &&
                       tutorial->sequenceName(tutorial->currentSequence()) == "animal_needs_help" &&
                       !tutorial->holder().tips().empty();
            },
            3000))
            << "no invitation came";
        seconds(*app, 0.5f);
        TbButton* help = board->interfaceHelpButton();
        ASSERT_NE(help, nullptr);
        click(*app, screenCentre(*help));
        EXPECT_EQ(tutorial->mParent, nullptr) << "the invitation is passed by";
        ASSERT_NE(board->help(), nullptr);
        EXPECT_TRUE(board->help()->isRunning()) << "the press on the '?' was lost";
        EXPECT_FALSE(board->isPetViewOpen());
        ASSERT_NE(phoneView(*board), nullptr);
        EXPECT_NE(phoneView(*board)->call(), nullptr) << "the pet still calls on the phone";
    }
};

TEST_F(LostPressesPetRun, TheHelpButtonUnderTheHallsInvitationShowsTheHelp) {
    helpUnderTheInvitation("Sample Hall");
}

TEST_F(LostPressesPetRun, TheHelpButtonUnderTheVerandahsInvitationShowsTheHelp) {
    helpUnderTheInvitation("(02)_Tollamberine_03_Verandah");
}

// The word seek of a newcomer: its tutorial clicked through, the drag tip read.
class LostPressesWordSeekRun : public GameRunTest {
protected:
    WordSeekBoard* startTheWordSeek(TbApp& app) {
        app.nextLevelPreload = false;
        Kit::SeedRand(5);
        platform::SRand(5);
        app.goToLevel("Sample Words", 0);
        EXPECT_TRUE(stepUntilShown(app, "Sample Words"));
        EXPECT_TRUE(stepUntilJournalGone(app));
        auto* board = dynamic_cast<WordSeekBoard*>(app.getCurrentWidget());
        if (board == nullptr) return nullptr;
        TutorialSequence* tutorial = board->getOwnTutorial();
        EXPECT_NE(tutorial, nullptr);
        if (tutorial == nullptr) return nullptr;
        EXPECT_TRUE(stepUntil(
            app, [&] { return tutorial->currentGroup() == 0; }, 100));
        EXPECT_TRUE(clickThroughSequence(app, tutorial));
        EXPECT_EQ(tutorial->frameCount(), 1) << "the drag tip";
        return board;
    }
    static Kit::Point cellPoint(const WordSeekBoard& b, int column, int row) {
        const GameWordSeek::WordSeekField& f = *b.getField();
        return {f.area.mX + static_cast<int>(f.cellWidth() * (static_cast<float>(column) + 0.5f)),
                f.area.mY + static_cast<int>(f.cellHeight() * (static_cast<float>(row) + 0.5f))};
    }
};

// The help comes after five seconds of the tip under its shade; the drag that follows it, on the
// letters its spot lights, finds its word.
TEST_F(LostPressesWordSeekRun, TheDragAfterTheRestingHelpFindsItsWord) {
    auto app = startActiveAtTheMainMenu();
    WordSeekBoard* board = startTheWordSeek(*app);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return board->help()->isRunning(); }, 520));
    seconds(*app, 1.0f);
    ASSERT_TRUE(board->help()->isRunning());
    const WordPlacement& word = *board->getField()->pagePlacements[0][0];
    drag(*app, cellPoint(*board, word.startColumn, word.startRow),
         cellPoint(*board, word.endColumn, word.endRow));
    EXPECT_TRUE(word.found) << "the help's shade took the drag";
    EXPECT_EQ(board->getFoundCount(), 1);
}

// A drag held across the end of the five seconds: the help waits for the release, then comes.
TEST_F(LostPressesWordSeekRun, TheHelpWaitsForTheReleaseOfADragUnderWay) {
    auto app = startActiveAtTheMainMenu();
    WordSeekBoard* board = startTheWordSeek(*app);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return board->reminderTicksLeft() <= 20; }, 520));
    // Two letters that are no word, held for half a second.
    const Kit::Point from = cellPoint(*board, 0, 0);
    const Kit::Point to = cellPoint(*board, 1, 0);
    moveTo(*app, from.mX, from.mY);
    windows().InjectMouseButton(platform::MouseButton::Left, true);
    pump(*app);
    bool cutInto = false;
    for (int i = 0; i < 50; ++i) {
        moveTo(*app, from.mX + (to.mX - from.mX) * i / 50, from.mY);
        stepGame(*app, i);
        cutInto |= board->help()->isRunning();
    }
    EXPECT_FALSE(cutInto) << "the help came up under the held button";
    EXPECT_TRUE(board->isReminderArmed());
    windows().InjectMouseButton(platform::MouseButton::Left, false);
    pump(*app);
    stepGame(*app, 0);
    EXPECT_TRUE(board->help()->isRunning()) << "once the button is up, the help comes";
}

} // namespace
