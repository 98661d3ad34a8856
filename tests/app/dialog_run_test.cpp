// The talking characters on data/ through the executable's wiring, headless: the harbour's
// script dialogs played line by line through the input queue, with their voices, the keeper's
// walk-in, the swap and its sound, between them the level played by clicks on its finds, then
// the next level; and the keeper's question answered "no".

#include "effects/four_state_button.h"
#include "story/dialogs/character.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_sequence.h"
#include "tests/app/scripted_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using tbapp_test::GameRunTest;

const std::string kHarbour = "(02)_Tollamberine_02_Harbour";

class DialogRun : public GameRunTest {
protected:
    // The harbour started from the main menu, alone (nothing built ahead), and shown; its board
    // and dialog player, with a failure when either is missing.
    std::pair<C2ISpyBoard*, DialogSequence*> startTheHarbour(TbApp& app) {
        app.nextLevelPreload = false;
        app.goToLevel(kHarbour, 0);
        EXPECT_TRUE(stepUntilShown(app, kHarbour));
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        EXPECT_NE(board, nullptr);
        auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
        EXPECT_NE(player, nullptr);
        return {board, player};
    }
};

TEST_F(DialogRun, TheHarbourPlaysItsScriptDialogsLineByLineWithVoicesAndASwap) {
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    C2ISpyBoard* board = nullptr;
    DialogSequence* player = nullptr;
    std::tie(board, player) = startTheHarbour(*app);
    ASSERT_TRUE(board != nullptr && player != nullptr);
    EXPECT_EQ(board->ambientSetName(), "tollamberine_02_harbour");
    ASSERT_TRUE(player->hasSettings());
    // Both speakers have figures from the name table; the keeper's is an animated one.
    ASSERT_NE(player->cast(), nullptr);
    EXPECT_NE(player->cast()->getCharacter(player->cast()->indexOf(L"Guide")), nullptr);
    EXPECT_NE(player->cast()->getCharacter(player->cast()->indexOf(L"Keeper")), nullptr);

    // Every line's tail points at the figure of its speaker as it stands drawn: the tail's spot
    // lies on the figure's picture, or at most a little beside it. Watched at every update of
    // both dialogs, once per line.
    std::vector<std::string> astray;
    std::set<std::string> watched;
    const auto watchTails = [&] {
        const DialogLine* line = player->currentLine();
        if (!player->isShowing() || player->bubbles().empty() || line == nullptr ||
            watched.count(line->mText) != 0)
            return;
        auto* figure = dynamic_cast<Character*>(player->cast()->getCharacter(line->mSpeaker));
        if (figure == nullptr || figure->picture() == nullptr || !figure->isAtHome()) return;
        watched.insert(line->mText);
        const Vec2f centre = figure->picture()->getAbsoluteCenter();
        const int width = figure->picture()->getWidth();
        const int height = figure->picture()->getHeight();
        constexpr int kReach = 24;
        const bool onFigure = line->mAnchorX >= centre.x - width / 2.0f - kReach &&
                              line->mAnchorX <= centre.x + width / 2.0f + kReach &&
                              line->mAnchorY >= centre.y - height / 2.0f - kReach &&
                              line->mAnchorY <= centre.y + height / 2.0f + kReach;
        if (!onFigure)
            astray.push_back(line->mText + " points at (" + std::to_string(line->mAnchorX) + ", " +
                             std::to_string(line->mAnchorY) + "), its speaker stands around (" +
                             std::to_string(static_cast<int>(centre.x)) + ", " +
                             std::to_string(static_cast<int>(centre.y)) + ") " + std::to_string(width) +
                             " x " + std::to_string(height));
    };

    // The opening dialog: the bubble is drawn over the board once its first line shows.
    (void)takePlays(*app);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !player->bubbles().empty(); }, 400));
    const Kit::Rect bubble = player->bubbles().back()->GetRect();
    stepUpdates(*app, 50);
    const platform::Frame& frame = drawFrame(*app);
    const std::uint32_t inside = frame.At(bubble.mX + bubble.mWidth / 2, bubble.mY + 6);
    EXPECT_NE(inside & 0xFFFFFF, 0x181C28u) << "the bubble covers the board there";
    // At fixed ticks: the guide's first line over the blurred board and the magic window, then
    // the keeper's question with its yes and no buttons.
    compareFrame(*app, "harbour_dialog_first_line");
    const auto questionShown = [&] {
        const DialogLine* line = player->currentLine();
        const FourStateButton* no = player->lineButton(DialogSequence::kNoButtonId);
        return line != nullptr && line->mButtons == "yesno" && no != nullptr && no->mParent != nullptr;
    };
    std::vector<std::string> opening = clickThroughDialog(*app, [&] {
        watchTails();
        return questionShown();
    });
    ASSERT_TRUE(questionShown());
    stepUpdates(*app, 30);
    compareFrame(*app, "harbour_dialog_question");

    for (const std::string& text : clickThroughDialog(*app, [&] {
             watchTails();
             return board->isGameplayStarted();
         }))
        if (text != opening.back()) opening.push_back(text);
    EXPECT_EQ(opening, (std::vector<std::string>{
                           "The harbour at last. Somewhere on these piers the keeper's key is waiting.",
                           "Who walks my piers in this fog? Speak up!",
                           "Only friends. We came to help you find your key.",
                           "Will you search the old piers for it?"}));
    const std::vector<std::string> openingPlays = takePlays(*app);
    EXPECT_TRUE(played(openingPlays, "harbour_guide_1"));
    EXPECT_TRUE(played(openingPlays, "harbour_keeper_1"));
    ASSERT_TRUE(board->isGameplayStarted());
    EXPECT_FALSE(player->isActive());

    // The level: the four finds on the panel (the key's task waits, locked, for them), then the
    // keeper's key, which shows only once they are found; the closing dialog follows the
    // continue button.
    ASSERT_TRUE(board->gameplayStartDone());
    ASSERT_NE(board->taskPanel(), nullptr);
    EXPECT_EQ(board->taskPanel()->countTasks(true), 4);
    ispy::Level* level = board->getLevel();
    ispy::Object* key = level->findObject("keeper_key");
    ASSERT_NE(key, nullptr);
    for (const char* name : {"oar", "lifebuoy", "anchor", "fish"}) {
        SCOPED_TRACE(name);
        ispy::Object* object = level->findObject(name);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(findPointOn(key).has_value()) << "the key waits for the other finds";
        (void)takePlays(*app);
        click(*app, pointOn(object));
        EXPECT_TRUE(played(takePlays(*app), "object_found"));
    }
    ASSERT_TRUE(stepUntil(
        *app, [&] { return findPointOn(key).has_value(); }, 300));
    click(*app, pointOn(key));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->isFinished(); }, 600));
    EXPECT_EQ(board->taskPanel()->countTasks(true), 0);
    FourStateButton* cont = continueShown(*app, *board);
    ASSERT_NE(cont, nullptr);
    click(*app, screenCentre(*cont));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return player->dialogName(player->currentDialog()) == kHarbour + "_END"; }, 1000));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return player->isShowing(); }, 1000));
    const std::vector<std::string> closing = clickThroughDialog(*app, [&] {
        watchTails();
        return !player->isShowing();
    });
    EXPECT_EQ(watched.size(), 7u) << "every line of both dialogs was seen with its speaker at rest";
    EXPECT_TRUE(astray.empty()) << ::testing::PrintToString(astray);
    EXPECT_EQ(closing, (std::vector<std::string>{"The key! Keeper, come and see.",
                                                 "My key! The lighthouse will shine again tonight.",
                                                 "Safe travels, friend. The lamp needs me now."}));
    const std::vector<std::string> closingPlays = takePlays(*app);
    EXPECT_TRUE(played(closingPlays, "harbour_guide_2"));
    EXPECT_TRUE(played(closingPlays, "char_swap"));
    ASSERT_TRUE(stepUntilShown(*app, "Sample Hall"));
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(kHarbour));
    app->Shutdown();
}

} // namespace

namespace {

// The keeper's question answered "no": the guide answers with a line of its own (the script's
// "_BEGIN_NO" dialog), not the silence "yes" gets, and then the level starts all the same.
TEST_F(DialogRun, NoToTheKeepersQuestionHasTheGuideAnswerBeforeThePlay) {
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    C2ISpyBoard* board = nullptr;
    DialogSequence* player = nullptr;
    std::tie(board, player) = startTheHarbour(*app);
    ASSERT_TRUE(board != nullptr && player != nullptr);
    const auto questionShown = [&] {
        const DialogLine* line = player->currentLine();
        const FourStateButton* no = player->lineButton(DialogSequence::kNoButtonId);
        return line != nullptr && line->mButtons == "yesno" && no != nullptr && no->mParent != nullptr &&
               no->mVisible;
    };
    (void)clickThroughDialog(*app, questionShown);
    ASSERT_TRUE(questionShown());
    EXPECT_FALSE(board->isGameplayStarted());
    click(*app, screenCentre(*player->lineButton(DialogSequence::kNoButtonId)));
    const std::vector<std::string> answer =
        clickThroughDialog(*app, [&] { return board->isGameplayStarted(); });
    EXPECT_EQ(answer, std::vector<std::string>{
                          "Then I will search them on my own. A lighthouse needs its key tonight."});
    ASSERT_TRUE(board->isGameplayStarted());
    EXPECT_FALSE(player->isActive());
    EXPECT_EQ(board->taskPanel()->countTasks(true), 4);
    app->Shutdown();
}

// A click on the bubble of a line with a Next button while its text still types only completes
// the line: it stays on screen, whole, and the next click presses Next. Clicked as soon as the
// bubble has popped up (its Next button placed in it), long before its typing time is over: on
// the guide's "next" line of the opening, on its text; then, the keeper's question answered
// "no", on the guide's "next" answer, on the Next button that stands in the bubble.
TEST_F(DialogRun, AClickOnATypingLinesBubbleCompletesItAndTheNextClickGoesOn) {
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    C2ISpyBoard* board = nullptr;
    DialogSequence* player = nullptr;
    std::tie(board, player) = startTheHarbour(*app);
    ASSERT_TRUE(board != nullptr && player != nullptr);
    const FourStateButton* next = player->lineButton(DialogSequence::kNextButtonId);
    ASSERT_NE(next, nullptr);
    // The line up, clicked once while it types (on its text or on its Next button), then again:
    // what the line shows after each click.
    const auto clickTwice = [&](const std::string& lineText, bool onTheButton,
                                const std::function<bool()>& up) {
        SCOPED_TRACE(lineText);
        const auto lineShown = [&] {
            const DialogLine* line = player->currentLine();
            return player->isShowing() && !player->bubbles().empty() && line != nullptr &&
                   line->mText == lineText;
        };
        ASSERT_TRUE(up());
        ASSERT_TRUE(lineShown());
        ASSERT_EQ(player->currentLine()->mButtons, "next");
        DialogFrameDiag* bubble = player->bubbles().back().get();
        // Popped up, its Next button placed, its text typing.
        ASSERT_TRUE(waitUntil(*app, [&] { return next->mParent != nullptr; }));
        ASSERT_TRUE(bubble->isTyping()) << "the line types for its length times the char delay";
        const Kit::Rect text =
            DialogFrameDiag::textArea(Kit::Point(bubble->mWidth, bubble->mHeight),
                                      player->currentLine()->mWidth, bubble->mContentInsets);
        ASSERT_GT(text.mWidth, 40);
        const Kit::Rect button(next->mX, next->mY, next->mWidth, next->mHeight);
        const Kit::Point at = onTheButton
                                  ? Kit::Point(button.mX + button.mWidth / 2, button.mY + button.mHeight / 2)
                                  : Kit::Point(bubble->mX + text.mX + 20, bubble->mY + text.mY + 8);
        ASSERT_EQ(button.Contains(at.mX, at.mY), onTheButton);
        ASSERT_TRUE(
            Kit::Rect(bubble->mX, bubble->mY, bubble->mWidth, bubble->mHeight).Contains(at.mX, at.mY));
        injectClick(*app, at.mX, at.mY);
        stepUpdates(*app, 2);
        ASSERT_TRUE(lineShown()) << "the line went on while it typed";
        EXPECT_EQ(player->bubbles().back().get(), bubble);
        EXPECT_FALSE(bubble->isTyping()) << "the click completed the line";
        // Drawn: the bubble's text area holds the text's strokes over the bubble's ground.
        const platform::Frame& frame = drawFrame(*app);
        std::set<std::uint32_t> colours;
        for (int y = text.mY; y < text.mY + text.mHeight; ++y)
            for (int x = text.mX; x < text.mX + text.mWidth; ++x)
                colours.insert(frame.At(bubble->mX + x, bubble->mY + y) & 0xFFFFFFu);
        EXPECT_GE(colours.size(), 3u) << "the bubble shows no text";
        injectClick(*app, at.mX, at.mY);
        stepUpdates(*app, 2);
        EXPECT_FALSE(lineShown()) << "the second click presses Next";
    };
    const std::string kOnlyFriends = "Only friends. We came to help you find your key.";
    clickTwice(kOnlyFriends, false, [&] {
        (void)clickThroughDialog(*app, [&] {
            const DialogLine* line = player->currentLine();
            return !player->bubbles().empty() && line != nullptr && line->mText == kOnlyFriends;
        });
        return true;
    });
    EXPECT_EQ(player->currentLine() != nullptr ? player->currentLine()->mText : std::string(),
              "Will you search the old piers for it?");
    // The question, answered "no" once its buttons show.
    const auto questionShown = [&] {
        const DialogLine* line = player->currentLine();
        const FourStateButton* no = player->lineButton(DialogSequence::kNoButtonId);
        return line != nullptr && line->mButtons == "yesno" && no != nullptr && no->mParent != nullptr &&
               no->mVisible && !player->bubbles().back()->isTyping();
    };
    ASSERT_TRUE(waitUntil(*app, questionShown));
    click(*app, screenCentre(*player->lineButton(DialogSequence::kNoButtonId)));
    const std::string kOnMyOwn = "Then I will search them on my own. A lighthouse needs its key tonight.";
    clickTwice(kOnMyOwn, true, [&] {
        return waitUntil(*app, [&] {
            const DialogLine* line = player->currentLine();
            return !player->bubbles().empty() && line != nullptr && line->mText == kOnMyOwn;
        });
    });
    EXPECT_TRUE(waitUntil(*app, [&] { return board->isGameplayStarted(); }));
    app->Shutdown();
}

// Quitting while a dialog shows: the name table goes in the pre-shutdown step while the board's
// cast still lists its figures, so nothing may update or draw them after that (ASan watches).
TEST_F(DialogRun, QuittingDuringADialogIsClean) {
    std::unique_ptr<TbApp> app = startAtTheMainMenu();
    C2ISpyBoard* board = nullptr;
    DialogSequence* player = nullptr;
    std::tie(board, player) = startTheHarbour(*app);
    ASSERT_TRUE(board != nullptr && player != nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !player->bubbles().empty(); }, 400));
    app->Shutdown();
    app.reset();
}

} // namespace
