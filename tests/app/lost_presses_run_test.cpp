// Single presses made in the real game at the moments players made them, on data/ and the
// executable's wiring through the input queue: each press does what it lands on the first time.
// A press right after a dialog's last line (the figures still walking out) opens the study's
// flask and finds the harbour's fish; a press on the fruit the market's tutorial lights and asks
// to click finds it, also while its tip still types (the tip and its shade go with it), and the
// "?" pressed as the tutorial's spot opens shows the help; the things a help's tip names as the
// thing to press (the photo robot's red button, the locked room's key and door) do what they do
// at the press in the spot, and the help goes on, as the photo robot's box dragged onto its slot
// under the tip that says to, and after the hint's text has gone at any delay; the "?" pressed under the
// pets' invitation on the hall and the verandah shows the help, and the phone clicked while the invitation
// still types opens the pet screen and ends the invitation; the crowbar clicked after the chest's remark, the
// pointer having gone over the interface, is taken, and the locked room's door clicked while the key's words
// show opens, and the market's basket clicked as the guide walks out after the line on the fruit is taken
// (pet on); the harbour's line with a Next button goes on at a click on its bubble; in the word seek the drag
// after the resting help finds its word, and a drag held across the help's five seconds is not cut into by
// it. In the atelier the tree piece moves at every drag after the "?" help closes, also where the help's skip
// button slides out over it (a button that no longer does anything must not take the press), and
// in the car park the green car moves at every drag after the "?" help closes.

#include "tests/app/pet_run.h"
#include "tests/app/scripted_run.h"

#include "base/mersenne_twister.h"
#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"
#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "minigames/puzzles/photorobot/photo_robot_board.h"
#include "minigames/tiles/word_seek/word_seek_board.h"
#include "platform/crt_random.h"
#include "platform/headless_window_system.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using GameJigSaw::ISpyPiece;
using GameJigSaw::JigSawIspy;
using GameJigSaw::JigSawSublocation;
using GameWordSeek::WordPlacement;
using GameWordSeek::WordSeekBoard;
using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

C2ISpyBoard* sceneBoard(TbApp& app) {
    return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
}

class LostPressesRun : public GameRunTest {
protected:
    // The board's "?" pressed and its help waited for until its first tip has typed; null (and
    // a failure) when the board has no such help.
    template <class Board> TutorialSequence* helpAtItsFirstTip(TbApp& app, Board& board) {
        auto* help = dynamic_cast<TutorialSequence*>(board.help());
        TbButton* question = board.interfaceHelpButton();
        EXPECT_NE(help, nullptr);
        EXPECT_NE(question, nullptr);
        if (help == nullptr || question == nullptr) return nullptr;
        click(app, screenCentre(*question));
        EXPECT_TRUE(waitUntil(app, [&] { return help->currentGroup() == 0 && !help->holder().isTyping(); }));
        return help;
    }
    // The photo robot's red button (the projector's) clicked where it is drawn.
    void clickTheRedButton(TbApp& app, GamePhotoRobot::C2PhotoRobotBoard& board) {
        const Vec2f red = board.findButton(GamePhotoRobot::C2PhotoRobotBoard::kProjectorButton)
                              ->shownLayer()
                              ->getGraphic()
                              ->getAbsoluteCenter();
        click(app, static_cast<int>(red.x), static_cast<int>(red.y));
    }
    // The photo robot entered alone, its "?" help at its first tip, and the help's red button
    // clicked where it is drawn; the board and the help, or nulls (and a failure).
    std::pair<GamePhotoRobot::C2PhotoRobotBoard*, TutorialSequence*>
    photoRobotHelpAfterTheRedButton(TbApp& app) {
        enterLevelAlone(app, "Sample Photo Robot");
        auto* board = dynamic_cast<GamePhotoRobot::C2PhotoRobotBoard*>(app.getCurrentWidget());
        EXPECT_NE(board, nullptr);
        if (board == nullptr) return {nullptr, nullptr};
        TutorialSequence* help = helpAtItsFirstTip(app, *board);
        if (help == nullptr) return {board, nullptr};
        clickTheRedButton(app, *board);
        return {board, help};
    }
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
    // LEVEL entered alone and its opening line clicked through: its board, or null.
    C2ISpyBoard* enterAndPlay(TbApp& app, const std::string& level) {
        enterLevelAlone(app, level);
        C2ISpyBoard* board = sceneBoard(app);
        if (board != nullptr) (void)clickThroughDialog(app, [&] { return board->gameplayStartDone(); });
        return board;
    }
    // The market entered alone, its opening line clicked through, and its tutorial's first step
    // (the task panel) clicked on once typed: the tutorial goes on to the spot on the first stall.
    void passTheMarketsFirstTip(TbApp& app, C2ISpyBoard*& board, TutorialSequence*& tutorial) {
        board = enterAndPlay(app, "(01)_Tollamberine_01_Fruits");
        ASSERT_NE(board, nullptr);
        tutorial = dynamic_cast<TutorialSequence*>(board->tutorial());
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(
            waitUntil(app, [&] { return tutorial->currentGroup() == 0 && !tutorial->holder().isTyping(); }));
        const std::optional<Kit::Point> onShade = onTheShade(app, *tutorial);
        ASSERT_TRUE(onShade.has_value());
        click(app, *onShade);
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
    C2ISpyBoard* board = nullptr;
    TutorialSequence* tutorial = nullptr;
    ASSERT_NO_FATAL_FAILURE(passTheMarketsFirstTip(*app, board, tutorial));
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

// A player quick to follow the tip: the apple the last spot lights is clicked while the tip still
// types. The board finds it, and the tip and its shade go with the press: left up, they held the
// board until one more click, which was a wrong click on the scene.
TEST_F(LostPressesRun, TheSpotlitAppleClickedWhileTheTipTypesEndsTheTip) {
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = nullptr;
    TutorialSequence* tutorial = nullptr;
    ASSERT_NO_FATAL_FAILURE(passTheMarketsFirstTip(*app, board, tutorial));
    ASSERT_TRUE(
        waitUntil(*app, [&] { return tutorial->currentGroup() == 1 && !tutorial->holder().tips().empty(); }));
    ASSERT_TRUE(tutorial->holder().isTyping());
    ispy::Object* apple = board->getLevel()->findObject("apple_1");
    (void)takePlays(*app);
    click(*app, pointOn(apple));
    const std::vector<std::string> plays = takePlays(*app);
    EXPECT_TRUE(played(plays, "object_found"));
    EXPECT_TRUE(apple->Found);
    EXPECT_TRUE(tutorial->holder().tips().empty()) << "the tip stays up";
    EXPECT_EQ(tutorial->currentGroup(), 2) << "the spot does not open";
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return tutorial->mParent == nullptr; }, 100))
        << "the shade stays";
    // The next click finds the next fruit, with no wrong click on the way.
    ispy::Object* pear = board->getLevel()->findObject("pear");
    (void)takePlays(*app);
    click(*app, pointOn(pear));
    const std::vector<std::string> next = takePlays(*app);
    EXPECT_TRUE(played(next, "object_found"));
    EXPECT_FALSE(played(next, "wrong_click"));
}

// After the chest's remark the pointer goes over the interface and back to the crowbar:
// the remark has gone with the pointer, and the first click takes the crowbar.
TEST_F(LostPressesRun, TheCrowbarIsTakenAtTheFirstClickAfterTheChestsRemark) {
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = enterAndPlay(*app, "Sample Hall");
    ASSERT_NE(board, nullptr);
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

// In the locked room the key, once taken, says what it is for a while. The door clicked then, with
// its words still up, opens: the click does not go on closing them alone.
TEST_F(LostPressesRun, TheLockedRoomsDoorOpensAtTheFirstClickWhileTheKeysWordsShow) {
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = enterAndPlay(*app, "Demo_A");
    ASSERT_NE(board, nullptr);
    ispy::Level* level = board->getLevel();
    const ispy::Flags& flags = level->getFlags();
    auto* remark = dynamic_cast<tb::TbMessageShower*>(board->getInterface()->getMessageShower());
    ASSERT_NE(remark, nullptr);
    // The key glints now and then; a player who misses it clicks again a moment later.
    for (int i = 0; i < 12 && !flags.checkCondition("has_key"); ++i) {
        click(*app, pointOn(level->findObject("key")));
        if (!flags.checkCondition("has_key")) seconds(*app, 0.2f);
    }
    ASSERT_TRUE(flags.checkCondition("has_key"));
    const std::string words = app->resolveText("DEMO_A_KEY_TAKEN");
    ASSERT_TRUE(waitUntil(*app, [&] { return remark->hasTips() && remark->tips().back().text == words; }));
    seconds(*app, 1.5f); // read
    ASSERT_TRUE(remark->hasTips());
    const Kit::Point onDoor = pointOn(level->findObject("door"));
    hoverAt(*app, onDoor.mX, onDoor.mY);
    click(*app, onDoor);
    EXPECT_TRUE(flags.checkCondition("door_unlocked")) << "the click only closed the key's words";
}

// The "?" help of the photo robot says to press the red button, and lights it: the press on it
// turns the projector on, and the help goes on to its next step.
TEST_F(LostPressesRun, TheRedButtonTheHelpNamesIsPressedAtTheFirstClick) {
    auto app = startActiveAtTheMainMenu();
    const auto opened = photoRobotHelpAfterTheRedButton(*app);
    GamePhotoRobot::C2PhotoRobotBoard* board = opened.first;
    TutorialSequence* help = opened.second;
    ASSERT_NE(board, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(board->isProjectorOn()) << "the press only moved the help on";
    EXPECT_EQ(help->currentGroup(), 1) << "the help stays on the red button";
}

// Its next step lights the boxes of slides and says to drag each onto the slot: the first box
// dragged there under the tip goes in at that drag, and the help goes on to the remote control.
TEST_F(LostPressesRun, TheBoxTheHelpSaysToDragGoesInAtTheFirstDrag) {
    auto app = startActiveAtTheMainMenu();
    const auto opened = photoRobotHelpAfterTheRedButton(*app);
    GamePhotoRobot::C2PhotoRobotBoard* board = opened.first;
    TutorialSequence* help = opened.second;
    ASSERT_NE(board, nullptr);
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(board->isProjectorOn());
    ASSERT_TRUE(waitUntil(*app, [&] { return help->currentGroup() == 1 && !help->holder().isTyping(); }));
    const GamePhotoRobot::PhotoRobotPart& eyes = *board->parts()[0];
    const Vec2f box = eyes.stock->getGraphic()->getAbsoluteCenter();
    const Kit::Rect& slot = board->slideDropArea();
    drag(*app, {static_cast<int>(box.x), static_cast<int>(box.y)},
         {slot.mX + slot.mWidth / 2, slot.mY + slot.mHeight / 2});
    EXPECT_FALSE(eyes.stock->Visible) << "the press only moved the help on";
    EXPECT_FALSE(board->remoteButtons()[0]->isDisabled());
    EXPECT_EQ(help->currentGroup(), 2) << "the help stays on the boxes";
}

// The projector on, the hint pressed says to put every box in; when its text has gone the pointer
// glides from the hint button to the eyes' box and drags it onto the slot, DELAY after the text
// went, for every delay from 0.1 s to 2 s in steps of 0.1 s (each on a fresh puzzle): the box goes
// in at that first drag, no longer drawn where it stood.
TEST_F(LostPressesRun, TheBoxDraggedAfterTheHintsTextGoesInAtTheFirstDrag) {
    auto app = startActiveAtTheMainMenu();
    for (int delay = 10; delay <= 200; delay += 10) {
        SCOPED_TRACE(testing::Message() << "dragged " << delay * 10 << " ms after the hint's text went");
        enterLevelAlone(*app, "Sample Photo Robot");
        auto* board = dynamic_cast<GamePhotoRobot::C2PhotoRobotBoard*>(app->getCurrentWidget());
        ASSERT_NE(board, nullptr);
        clickTheRedButton(*app, *board);
        ASSERT_TRUE(board->isProjectorOn());
        HintButton* hint = board->findButtonByName("ShowObject");
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(waitUntil(*app, [&] { return hint->isReady() && !hint->mDisabled; }));
        const Kit::Point onHint = screenCentre(*hint);
        hoverAt(*app, onHint.mX, onHint.mY);
        click(*app, onHint);
        auto* shower = dynamic_cast<tb::TbMessageShower*>(board->getShower());
        ASSERT_NE(shower, nullptr);
        ASSERT_TRUE(waitUntil(*app, [&] { return shower->hasTips(); })) << "the hint showed no text";
        ASSERT_TRUE(waitUntil(*app, [&] { return !shower->hasTips(); }));
        const GamePhotoRobot::PhotoRobotPart& eyes = *board->parts()[0];
        const Vec2f centre = eyes.stock->getGraphic()->getAbsoluteCenter();
        const Kit::Point box{static_cast<int>(centre.x), static_cast<int>(centre.y)};
        const platform::Frame before = drawFrame(*app);
        for (int i = 0; i < delay; ++i) {
            const int k = std::min(i, 30);
            moveTo(*app, onHint.mX + (box.mX - onHint.mX) * k / 30,
                   onHint.mY + (box.mY - onHint.mY) * k / 30);
            tbapp_test::stepGame(*app, i);
        }
        const Kit::Rect& slot = board->slideDropArea();
        drag(*app, box, {slot.mX + slot.mWidth / 2, slot.mY + slot.mHeight / 2});
        EXPECT_FALSE(eyes.stock->Visible) << "the drag was lost";
        // As a player sees it: the box's place shows something else now.
        const platform::Frame& after = drawFrame(*app);
        EXPECT_NE(after.At(box.mX, box.mY), before.At(box.mX, box.mY)) << "the box still stands there";
    }
}

// The locked room's help lights the key, then the door: the key clicked in its spot is taken,
// and the door clicked in the next one opens; the help follows each press.
TEST_F(LostPressesRun, TheKeyAndTheDoorTheHelpNamesAreTakenAtTheFirstClick) {
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = enterAndPlay(*app, "Demo_A");
    ASSERT_NE(board, nullptr);
    TutorialSequence* help = helpAtItsFirstTip(*app, *board);
    ASSERT_NE(help, nullptr);
    ispy::Level* level = board->getLevel();
    const ispy::Flags& flags = level->getFlags();
    const Kit::Point onKey = pointOn(level->findObject("key"));
    ASSERT_TRUE(help->groups(help->currentSequence())[0]->spot.Contains(onKey.mX, onKey.mY));
    hoverAt(*app, onKey.mX, onKey.mY);
    click(*app, onKey);
    EXPECT_TRUE(flags.checkCondition("has_key")) << "the press on the key only moved the help on";
    ASSERT_EQ(help->currentGroup(), 1);
    ASSERT_TRUE(waitUntil(*app, [&] { return !help->holder().isTyping(); }));
    const Kit::Point onDoor = pointOn(level->findObject("door"));
    ASSERT_TRUE(help->groups(help->currentSequence())[1]->spot.Contains(onDoor.mX, onDoor.mY));
    hoverAt(*app, onDoor.mX, onDoor.mY);
    click(*app, onDoor);
    EXPECT_TRUE(flags.checkCondition("door_unlocked")) << "the press on the door only moved the help on";
    EXPECT_EQ(help->currentGroup(), 2);
}

// The harbour's dialog: a line with a Next button goes on at a click on its bubble too, as the
// lines without one do.
TEST_F(LostPressesRun, TheHarboursLineWithANextButtonGoesOnAtAClickOnItsBubble) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, "(02)_Tollamberine_02_Harbour");
    C2ISpyBoard* board = sceneBoard(*app);
    ASSERT_NE(board, nullptr);
    auto* player = dynamic_cast<DialogSequence*>(board->dialogs());
    ASSERT_NE(player, nullptr);
    // Played as a player plays it up to the first line with a Next button, its button shown.
    const auto nextLineUp = [&] {
        const DialogLine* line = player->currentLine();
        FourStateButton* next = player->lineButton(DialogSequence::kNextButtonId);
        return line != nullptr && line->mButtons == "next" && !player->bubbles().empty() &&
               !player->bubbles().back()->isTyping() && next != nullptr && next->mParent != nullptr;
    };
    for (int i = 0; i < 3000 && !nextLineUp(); ++i) {
        stepGame(*app, i);
        if (nextLineUp() || i % 15 != 0 || !player->isShowing() || player->bubbles().empty()) continue;
        if (player->currentLine() != nullptr && !player->currentLine()->mButtons.empty()) continue;
        click(*app, screenCentre(*player->bubbles().back()));
    }
    ASSERT_TRUE(nextLineUp());
    const DialogLine* line = player->currentLine();
    // The bubble's middle, clear of its button.
    Kit::Widget& bubble = *player->bubbles().back();
    const Kit::Point at = bubble.GetAbsPos();
    const Kit::Point onBubble{at.mX + bubble.mWidth / 4, at.mY + bubble.mHeight / 3};
    int wx = 0;
    int wy = 0;
    ASSERT_NE(app->GetWidgetManager()->GetWidgetAt(onBubble.mX, onBubble.mY, &wx, &wy),
              player->lineButton(DialogSequence::kNextButtonId));
    click(*app, onBubble);
    EXPECT_TRUE(holdsWithin(
        *app, [&] { return player->currentLine() != line; }, 200))
        << "the click on the bubble was lost";
}

// With the pet on, the market's fruit found brings the guide's line on it and the prize basket. The
// player presses Next and clicks the basket 0.3 s later, as the guide walks out: it is found.
TEST_F(LostPressesRun, TheMarketsBasketIsFoundAtTheFirstClickAsTheGuideWalksOut) {
    setPetFeature(true);
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = enterAndPlay(*app, "(01)_Tollamberine_01_Fruits");
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(
        waitUntil(*app, [&] { return board->tutorial() != nullptr && board->tutorial()->isRunning(); }));
    EXPECT_TRUE(clickThroughSequence(*app, board->tutorial()));
    auto* dialogs = dynamic_cast<DialogSequence*>(board->dialogs());
    ASSERT_NE(dialogs, nullptr);
    std::set<const ispy::Object*> clicked;
    for (int i = 0; i < 40 && !dialogs->isShowing(); ++i) {
        if (board->isPlayable())
            if (const std::optional<Kit::Point> at = nextTaskClick(*app, *board, clicked)) click(*app, *at);
        tbapp_test::stepUpdatesUnless(*app, 20, [&] { return dialogs->isShowing(); });
    }
    ASSERT_TRUE(dialogs->isShowing()) << "no line on the fruit";
    ASSERT_TRUE(pressTheLastLine(*app, *board));
    seconds(*app, 0.3f);
    ASSERT_TRUE(endingDialog(*board));
    click(*app, pointOn(board->getLevel()->findObject("basket")));
    EXPECT_TRUE(board->getLevel()->getFlags().checkCondition("[prize_basket_completed]"))
        << "the basket was not taken";
}

// The pets' invitation points at the phone; a player who presses the "?" instead passes it by and
// gets the help.
class LostPressesPetRun : public pet_run::PetRun {
protected:
    // LEVEL entered and started, then played until the pets' invitation shows its tip.
    void untilTheInvitation(TbApp& app, const std::string& level, C2ISpyBoard*& board,
                            TutorialSequence*& tutorial) {
        board = enterAndStart(app, level);
        ASSERT_NE(board, nullptr);
        tutorial = dynamic_cast<TutorialSequence*>(board->tutorial());
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(stepUntil(
            app,
            [&] {
                return tutorial->mParent != nullptr &&
                       tutorial->sequenceName(tutorial->currentSequence()) == "animal_needs_help" &&
                       !tutorial->holder().tips().empty();
            },
            3000))
            << "no invitation came";
    }
    void helpUnderTheInvitation(const std::string& level) {
        auto app = startThroughTheSplash();
        C2ISpyBoard* board = nullptr;
        TutorialSequence* tutorial = nullptr;
        ASSERT_NO_FATAL_FAILURE(untilTheInvitation(*app, level, board, tutorial));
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

// The phone, lit by the invitation's spot, clicked while the invitation still types: the pet
// screen opens, and the invitation, followed, goes with its line and its shade.
TEST_F(LostPressesPetRun, ThePhoneClickedWhileTheInvitationTypesEndsTheInvitation) {
    auto app = startThroughTheSplash();
    C2ISpyBoard* board = nullptr;
    TutorialSequence* tutorial = nullptr;
    ASSERT_NO_FATAL_FAILURE(untilTheInvitation(*app, "Sample Hall", board, tutorial));
    ASSERT_TRUE(tutorial->holder().isTyping());
    CellPhone* phone = board->cellPhone();
    ASSERT_NE(phone, nullptr);
    click(*app, screenCentre(*phone));
    EXPECT_TRUE(board->isPetViewOpen()) << "the phone took no click";
    EXPECT_TRUE(tutorial->holder().tips().empty()) << "the invitation's line stays";
    EXPECT_TRUE(holdsWithin(
        *app, [&] { return tutorial->mParent == nullptr && tutorial->shadow()->mParent == nullptr; }, 100))
        << "the invitation's shade stays";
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

// A board's "?" help closed as a player closes it, then a drag on the board.
class HelpThenDragRun : public GameRunTest {
protected:
    // Each tip clicked once it has typed, on the shade; the last click's point, or nothing when
    // the help did not come to its end.
    std::optional<Kit::Point> closeTheHelp(TbApp& app, TutorialSequence& help) {
        for (int i = 0; i < 3000; ++i) {
            const int groups = static_cast<int>(help.groups(help.currentSequence()).size());
            if (help.currentGroup() >= 0 && help.currentGroup() < groups && !help.holder().isTyping() &&
                i % 20 == 0) {
                const std::optional<Kit::Point> shade = onTheShade(app, help);
                if (!shade) return std::nullopt;
                hoverAt(app, shade->mX, shade->mY);
                click(app, *shade);
                if (help.currentGroup() >= groups) return shade;
                continue;
            }
            stepGame(app, i);
        }
        return std::nullopt;
    }
    // Press, three moves and the release within 30 ms.
    void quickDrag(TbApp& app, Kit::Point from, Kit::Point to) {
        moveTo(app, from.mX, from.mY);
        windows().InjectMouseButton(platform::MouseButton::Left, true);
        pump(app);
        for (int k = 1; k <= 3; ++k) {
            moveTo(app, from.mX + (to.mX - from.mX) * k / 3, from.mY + (to.mY - from.mY) * k / 3);
            stepGame(app, k);
        }
        windows().InjectMouseButton(platform::MouseButton::Left, false);
        pump(app);
        stepGame(app, 0);
    }
};

// The atelier's "?" help closed as a player closes it, then the tree piece of a postcard dragged
// (the lower right quarter of the picture, "piece_11"), on the table and on the easel.
class LostPressesAtelierRun : public HelpThenDragRun {
protected:
    static constexpr const char* kTreePiece = "piece_11";
    // The piece's picture has this margin round its cell (room for the tabs).
    static constexpr int kPieceMargin = 32;

    // Where the tree piece stands now, and whether the board takes it at a point.
    struct TreePiece {
        std::function<Vec2f()> position;
        std::function<bool(int, int)> takenAt;
    };

    C2ISpyBoard* enterTheAtelier(TbApp& app) {
        platform::SRand(5);
        enterLevelAlone(app, "Sample Atelier");
        return sceneBoard(app);
    }
    // A point of the piece on the line through its cell's middle: the middle, or two pixels in
    // from its left edge (the tab's tip).
    static std::optional<Kit::Point> pointOnTree(const TreePiece& tree, bool edge) {
        const Vec2f at = tree.position();
        const int y = static_cast<int>(at.y) + kPieceMargin + 75;
        const int middle = static_cast<int>(at.x) + kPieceMargin + 100;
        if (!edge)
            return tree.takenAt(middle, y) ? std::optional<Kit::Point>(Kit::Point{middle, y}) : std::nullopt;
        for (int x = static_cast<int>(at.x); x < middle; ++x)
            if (tree.takenAt(x, y)) return Kit::Point{x + 2, y};
        return std::nullopt;
    }
    // The "?" pressed and its help closed, the pointer gliding from the last click to the piece
    // over 0.3 s, and the piece pressed DELAY updates after that last click, for every delay from
    // 0.2 s to 2 s in steps of 0.1 s (the first ones while the spot still opens), once in its middle
    // with a slow drag and once at its edge with a quick one: every drag moves it (50 pixels to one
    // side, then back, clear of its home place).
    void dragAfterEveryHelp(TbApp& app, C2ISpyBoard& board, const TreePiece& tree) {
        TbButton* question = board.interfaceHelpButton();
        ASSERT_NE(question, nullptr);
        auto* help = dynamic_cast<TutorialSequence*>(board.help());
        ASSERT_NE(help, nullptr);
        int side = 1;
        for (int delay = 20; delay <= 200; delay += 10)
            for (const auto& [edge, quick] : {std::pair{false, false}, std::pair{true, true}}) {
                SCOPED_TRACE(testing::Message() << "pressed " << delay * 10 << " ms after the last click, "
                                                << (edge ? "at the edge, quickly" : "in the middle, slowly"));
                click(app, screenCentre(*question));
                ASSERT_TRUE(help->isRunning());
                const std::optional<Kit::Point> last = closeTheHelp(app, *help);
                ASSERT_TRUE(last.has_value());
                std::optional<Kit::Point> from = pointOnTree(tree, edge);
                ASSERT_TRUE(from.has_value());
                for (int i = 0; i < delay; ++i) {
                    const int k = std::min(i, 30);
                    moveTo(app, last->mX + (from->mX - last->mX) * k / 30,
                           last->mY + (from->mY - last->mY) * k / 30);
                    stepGame(app, i);
                }
                from = pointOnTree(tree, edge);
                ASSERT_TRUE(from.has_value());
                // Up to half a second after the last click the spot still opens over the board,
                // and the press ends the help on its way to the board.
                const Kit::Widget* under =
                    app.GetWidgetManager()->GetWidgetAt(from->mX, from->mY, nullptr, nullptr);
                ASSERT_TRUE(under == &board || under == help->shadow())
                    << "the piece lies under the interface";
                const Vec2f before = tree.position();
                const Kit::Point to{from->mX + side * 50, from->mY};
                side = -side;
                if (quick)
                    quickDrag(app, *from, to);
                else
                    drag(app, *from, to);
                EXPECT_NE(tree.position(), before) << "the drag was lost";
            }
    }
};

// A player who parked the tree piece at the top of the table clicks the help's last tip away; its
// skip button slides out over the top of the screen for a second. A press on the piece where the
// button is passing, as the spot opens, takes the piece: the button no longer offers anything.
TEST_F(LostPressesAtelierRun, TheTreePieceUnderTheLeavingSkipButtonIsTaken) {
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = enterTheAtelier(*app);
    ASSERT_NE(board, nullptr);
    auto* postcard = dynamic_cast<JigSawLayer*>(board->getLevel()->findLayer("postcard"));
    ASSERT_NE(postcard, nullptr);
    JigSawLayer::ISpyPiece* tree = nullptr;
    for (std::size_t i = 0; i < postcard->pieces().size(); ++i)
        if (postcard->piece(i)->mLayer->mName == kTreePiece) tree = postcard->piece(i);
    ASSERT_NE(tree, nullptr);
    // Taken by its lower edge and parked as high and as far right as the table lets the pointer go.
    const Vec2f at = tree->getPosition();
    const Kit::Point grip{static_cast<int>(at.x) + kPieceMargin + 100,
                          static_cast<int>(at.y) + kPieceMargin + 146};
    ASSERT_EQ(postcard->pieceAt(grip.mX, grip.mY), tree);
    drag(*app, grip, {566, 186});

    TbButton* question = board->interfaceHelpButton();
    ASSERT_NE(question, nullptr);
    click(*app, screenCentre(*question));
    auto* help = dynamic_cast<TutorialSequence*>(board->help());
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isRunning());
    FourStateButton* skip = help->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_LT(tree->getPosition().y + kPieceMargin, static_cast<float>(skip->mY + skip->mHeight - 8))
        << "the piece stands below the skip button's way";
    ASSERT_TRUE(closeTheHelp(*app, *help).has_value());
    // A point of the piece under the button as it leaves.
    std::optional<Kit::Point> under;
    const auto buttonOverPiece = [&] {
        under.reset();
        if (skip->mWidgetManager == nullptr || !skip->mVisible) return false;
        for (int y = skip->mY + 4; y < skip->mY + skip->mHeight - 4 && !under; y += 4)
            for (int x = skip->mX + 4; x < skip->mX + skip->mWidth - 4 && !under; x += 4)
                if (postcard->pieceAt(x, y) == tree) under = Kit::Point{x, y};
        return under.has_value();
    };
    ASSERT_TRUE(waitUntil(*app, [&] { return help->mParent == nullptr || buttonOverPiece(); }));
    ASSERT_TRUE(buttonOverPiece()) << "the button passes the piece by";
    const Vec2f before = tree->getPosition();
    drag(*app, *under, {under->mX - 40, under->mY + 120});
    EXPECT_NE(tree->getPosition(), before) << "the leaving skip button took the press";
}

// Both postcards' tree pieces, the table's and then the easel's, dragged after every help.
TEST_F(LostPressesAtelierRun, TheTreePieceMovesAtEveryDragAfterTheHelp) {
    auto app = startActiveAtTheMainMenu();
    C2ISpyBoard* board = enterTheAtelier(*app);
    ASSERT_NE(board, nullptr);
    ispy::Level* level = board->getLevel();
    auto* postcard = dynamic_cast<JigSawLayer*>(level->findLayer("postcard"));
    ASSERT_NE(postcard, nullptr);
    JigSawLayer::ISpyPiece* onTable = nullptr;
    for (std::size_t i = 0; i < postcard->pieces().size(); ++i)
        if (postcard->piece(i)->mLayer->mName == kTreePiece) onTable = postcard->piece(i);
    ASSERT_NE(onTable, nullptr);
    {
        SCOPED_TRACE("on the table");
        dragAfterEveryHelp(
            *app, *board,
            {[onTable] { return onTable->getPosition(); },
             [postcard, onTable](int x, int y) { return postcard->pieceAt(x, y) == onTable; }});
    }
    EXPECT_FALSE(onTable->fixed);

    auto* easel = dynamic_cast<JigSawSublocation*>(level->findSublocation("easel"));
    ASSERT_NE(easel, nullptr);
    click(*app, pointOn(level->findObject("easel_card")));
    ASSERT_EQ(board->getInterface()->topSublocation(), easel);
    JigSawIspy* puzzle = easel->board();
    ISpyPiece* onEasel = nullptr;
    for (std::size_t i = 0; i < puzzle->pieces().size(); ++i)
        if (puzzle->piece(i).layer->mName == kTreePiece) onEasel = &puzzle->piece(i);
    ASSERT_NE(onEasel, nullptr);
    {
        SCOPED_TRACE("on the easel");
        dragAfterEveryHelp(*app, *board,
                           {[onEasel] { return onEasel->getPosition(); },
                            [puzzle, onEasel](int x, int y) { return puzzle->pieceAt(x, y) == onEasel; }});
    }
    EXPECT_FALSE(onEasel->fixed);
}

} // namespace

namespace {

// "Sample Parking": the "?" help closed as a player closes it, and the green car dragged a bay to
// one side DELAY after the last click, for every delay from 0.2 s to 2 s in steps of 0.1 s, once
// slowly and once quickly: every drag moves it.
class LostPressesParkingRun : public HelpThenDragRun {};

TEST_F(LostPressesParkingRun, TheGreenCarMovesAtEveryDragAfterTheHelp) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, "Sample Parking");
    auto* board = dynamic_cast<GameMovePuzzle::MovePuzzle*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->cars().size(), 3u);
    const TrafficJam::Car& green = *board->cars()[2];
    const int cell = board->cellSize();
    TbButton* question = board->interfaceHelpButton();
    ASSERT_NE(question, nullptr);
    auto* help = dynamic_cast<TutorialSequence*>(board->help());
    ASSERT_NE(help, nullptr);
    int side = 1;
    for (int delay = 20; delay <= 200; delay += 10)
        for (const bool quick : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pressed " << delay * 10 << " ms after the last click, "
                                            << (quick ? "quickly" : "slowly"));
            click(*app, screenCentre(*question));
            ASSERT_TRUE(help->isRunning());
            const std::optional<Kit::Point> last = closeTheHelp(*app, *help);
            ASSERT_TRUE(last.has_value());
            const Kit::Point from{green.px, green.py};
            for (int i = 0; i < delay; ++i) {
                const int k = std::min(i, 30);
                moveTo(*app, last->mX + (from.mX - last->mX) * k / 30,
                       last->mY + (from.mY - last->mY) * k / 30);
                stepGame(*app, i);
            }
            const Kit::Point to{from.mX + side * cell, from.mY};
            side = -side;
            if (quick)
                quickDrag(*app, from, to);
            else
                drag(*app, from, to);
            EXPECT_EQ(green.px, to.mX) << "the drag was lost";
        }
}

} // namespace
