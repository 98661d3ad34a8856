// The dialog player on a headless game application started on data/, with its own
// "interface/dialogs.xml", "globals.xml", cast pictures and dialog script written into the
// sandbox, a plain widget as the parent and a recording handler.

#include "story/dialogs/dialog_sequence.h"

#include "game/sound/music_player.h"
#include "game/story_texts.h"
#include "story/dialogs/character.h"
#include "story/dialogs/character_name_table.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/board_test_support.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using LineDone = std::array<int, 3>; // dialog, group, line

struct RecordingSequenceHandler : ToolTipSequenceHandler {
    void sequenceFinished(int index) override { finished.push_back(index); }
    void lineDone(int dialog, int group, int line) override { lines.push_back({dialog, group, line}); }
    std::vector<int> finished;
    std::vector<LineDone> lines;
};

struct RecordingButtonsHandler : DialogSequenceInterface::DialogButtonsHandler {
    void nextPressed() override { calls.push_back("next"); }
    void yesPressed() override { calls.push_back("yes"); }
    void noPressed() override { calls.push_back("no"); }
    std::vector<std::string> calls;
};

const char* const kSettings =
    R"(<tooltip anim_time="0.2" left="20" top="10" right="20" bottom="10" char_delay="0.02"/>
<skip_button x="900" y="700"><path normal="interface/btn_normal" hover="interface/btn_hover" pressed="interface/btn_pressed"/></skip_button>
<click_anywhere image="interface/btn_normal" x="10" y="10"/>
<ButtonParams normal_image="interface/btn_normal" pressed_image="interface/btn_pressed" hover_image="interface/btn_hover"/>
<button_next text="BUTTON_NEXT"/><button_yes text="BUTTON_YES"/><button_no text="BUTTON_NO"/>
<DlgSoundControl/>
<magic_window x="512" y="384" min="0.9" max="1.1" time="1"/>)";

class DialogSequenceTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        std::filesystem::create_directories("interface");
        std::ofstream("interface/dialogs.xml") << kSettings;
        std::ofstream("globals.xml")
            << R"(<Dialog><time range="0.1"/><x_scale range="0.9"/><y_scale range="0.9"/>
<character_walk time="0.3"/></Dialog>)";
        interface_test::writePng("figs/left.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        interface_test::writePng("figs/right.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        std::ofstream("figs/map.xml") << R"(<Character name="Lia" pic_path="figs/left.png"/>
<Character name="Rob" pic_path="figs/right.png"/>
<Character name="Mia" pic_path="figs/missing.png"/>)";
        CharacterNameTable::destroy();
        CharacterNameTable::instance().load("figs/map.xml");
        story::Texts::instance().loadFromText(
            "Solo\nLia: Just one line.\n\n"
            "Chat\nLia: Hello.\nRob: Hi there.\nLia[next]: Shall we?\n\n"
            "Ask\nRob[yesno]: Ready?\n\n"
            "Long\nLia: One.\nLia: Two.\nRob: Three.\n\n"
            "Voiced\nLia[350,250][snd,'lia.ogg']: Hello there.\nRob: Hi.\n\n"
            "Swap\nLia[350,250][swapnext,'ps/none.ps',0.3,'swish']: Watch.\nRob: Ta-da.\n\n"
            "Alone\nLia: One.\nRob[solo]: Only me.\n\n"
            "Stranger\nZed: Who is there?\nMia: Me, unseen.\n\n"
            "Onward\nRob[next]: Onward.\n\n"
            "Quiz\nLia: First.\nRob[yesno]:Coming?\nLia[next]:Good.\n\n"
            "Quiz_NO\nLia[next]:Pity.\nRob:Next time.\n\n");
        mParent.Resize(0, 0, 1024, 768);
    }
    void TearDown() override {
        mPlayer.reset();
        CharacterNameTable::destroy();
        InterfaceAppTest::TearDown();
    }
    // Lia on the left, Rob on the right; Mia's picture does not load.
    void makePlayer() {
        mPlayer = std::make_unique<DialogSequence>();
        mPlayer->loadCharacters(element(R"(<Characters><character name="Lia" x="100" y="300" shift="-300"/>
<character name="Rob" x="700" y="300" shift="300"/><character name="Mia" x="400" y="300"/></Characters>)",
                                        "Characters"));
    }
    BaseCharacter* figure(int index) { return mPlayer->cast()->getCharacter(index); }
    int countOf(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            mPlayer->Update();
            for (const auto& bubble : mPlayer->bubbles())
                bubble->Update();
        }
    }
    // Ticks until nothing moves (bounded).
    void settle() {
        for (int i = 0; i < 300 && mPlayer->cast()->anyBusy(); ++i)
            tick();
        tick(100);
    }
    void click() { mPlayer->MouseDown(500, 500, 0, 1); }

    Kit::Widget mParent;
    std::unique_ptr<DialogSequence> mPlayer;
    RecordingSequenceHandler mHandler;
};

} // namespace

TEST_F(DialogSequenceTest, WithoutSettingsNothingStarts) {
    std::filesystem::remove("interface/dialogs.xml");
    makePlayer();
    EXPECT_FALSE(mPlayer->hasSettings());
    const int index = mPlayer->loadDialog("Solo");
    ASSERT_EQ(index, 0);
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    EXPECT_FALSE(mPlayer->isActive());
    EXPECT_TRUE(mPlayer->isFinished());
    EXPECT_EQ(mPlayer->currentDialog(), -1);
}

TEST_F(DialogSequenceTest, LoadsScriptDialogsWithAnchorsByTheSpeakersSide) {
    makePlayer();
    EXPECT_EQ(mPlayer->loadDialog("Missing"), -1);
    const int chat = mPlayer->loadDialog("Chat");
    EXPECT_EQ(mPlayer->loadDialog("chat"), chat) << "loadDialog ignores case";
    EXPECT_EQ(mPlayer->findDialogIndex("chat"), -1);
    EXPECT_EQ(mPlayer->findDialogIndex("Chat"), chat);
    EXPECT_EQ(mPlayer->dialogName(chat), "Chat");
    const auto& groups = mPlayer->groups(chat);
    ASSERT_EQ(groups.size(), 3u);
    const DialogLine& lia = *groups[0]->mLines[0];
    EXPECT_EQ(lia.mSpeaker, 0);
    EXPECT_EQ(std::make_pair(lia.mAnchorX, lia.mAnchorY), std::make_pair(350, 250));
    EXPECT_EQ(lia.mXOffset, 400);
    EXPECT_FALSE(lia.mMirrored);
    EXPECT_TRUE(lia.mAbove);
    EXPECT_EQ(lia.mWidth, 550);
    const DialogLine& rob = *groups[1]->mLines[0];
    EXPECT_EQ(rob.mSpeaker, 1);
    EXPECT_EQ(std::make_pair(rob.mAnchorX, rob.mAnchorY), std::make_pair(780, 250));
    EXPECT_EQ(rob.mXOffset, 0);
    EXPECT_TRUE(rob.mMirrored);
    EXPECT_EQ(groups[2]->mLines[0]->mButtons, "next");
}

TEST_F(DialogSequenceTest, OneLineDialogWalksInShowsItsBubbleAndEndsOnAClick) {
    makePlayer();
    const int index = mPlayer->loadDialog("Solo");
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    EXPECT_TRUE(mPlayer->isActive());
    EXPECT_EQ(mPlayer->currentDialog(), index);
    EXPECT_FALSE(mPlayer->skipButton()->mVisible);
    // The speaker walks in first: no bubble yet; a click finishes the walk at once.
    EXPECT_TRUE(mPlayer->bubbles().empty());
    EXPECT_TRUE(mPlayer->cast()->anyAppearing());
    click();
    EXPECT_FALSE(mPlayer->cast()->anyBusy());
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    EXPECT_EQ(mPlayer->bubbles()[0]->mParent, &mParent);
    EXPECT_EQ(mPlayer->arrow()->mParent, &mParent);
    EXPECT_FALSE(mPlayer->arrow()->mMirrored);

    settle();
    EXPECT_EQ(mPlayer->targetFlags() & DialogSequence::kVoicePanelFlag, 0) << "no voice panel for one line";
    ASSERT_FALSE(mPlayer->bubbles()[0]->isTyping());
    click(); // typing is over: the dialog ends
    EXPECT_TRUE(mPlayer->bubbles().empty());
    EXPECT_TRUE(mPlayer->cast()->isLeaving());
    settle();
    EXPECT_FALSE(mPlayer->isActive());
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
    EXPECT_TRUE(mPlayer->isFinished());
}

// A line with a Next button goes on by its button or by a press on its bubble, not by a click
// elsewhere.
TEST_F(DialogSequenceTest, NextLinesAdvanceByTheirButtonOrBubbleAndNeverSlideTheSkipButtonIn) {
    makePlayer();
    RecordingButtonsHandler buttons;
    mPlayer->setButtonsHandler(&buttons);
    const int index = mPlayer->loadDialog("Chat");
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    settle();
    click(); // Lia's line done: Rob walks in
    settle();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    EXPECT_TRUE(mPlayer->bubbles()[0]->isMirrored()) << "right-side speaker";
    EXPECT_TRUE(mPlayer->arrow()->mMirrored);
    EXPECT_EQ(mPlayer->targetFlags() & DialogSequence::kVoicePanelFlag, 0);
    click(); // Rob done; Lia is in place: her "next" line shows at once
    settle();
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentLine()->mButtons, "next");
    ASSERT_NE(mPlayer->lineButton(DialogSequence::kNextButtonId), nullptr);
    EXPECT_EQ(mPlayer->lineButton(DialogSequence::kNextButtonId)->mParent, &mParent);
    const int group = mPlayer->currentGroup();
    click();
    click();
    EXPECT_EQ(mPlayer->currentGroup(), group) << "clicks do not advance a line with buttons";
    ASSERT_FALSE(mPlayer->bubbles()[0]->isTyping());
    mPlayer->bubbles()[0]->MouseDown(10, 10, 0, 1);
    EXPECT_EQ(buttons.calls, std::vector<std::string>{"next"}) << "the press on the bubble was lost";
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
    // Once per line as the dialog moves past it, also for Lia's first line, after which Rob's
    // walk-in runs the next step twice.
    EXPECT_EQ(mHandler.lines, (std::vector<LineDone>{{index, 0, 0}, {index, 1, 0}, {index, 2, 0}}));
}

TEST_F(DialogSequenceTest, SkipOnTheFirstLineEndsTheDialogOnce) {
    makePlayer();
    const int index = mPlayer->loadDialog("Long");
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    settle();
    EXPECT_NE(mPlayer->targetFlags() & DialogSequence::kVoicePanelFlag, 0) << "a dialog of several lines";
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    EXPECT_TRUE(mPlayer->cast()->isLeaving());
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
    EXPECT_FALSE(mPlayer->isActive());
}

// The bubble shows the line's text as the script wrote it after the speaker's colon, a leading
// blank included.
TEST_F(DialogSequenceTest, TheBubbleShowsTheTextAsWrittenAfterTheColon) {
    makePlayer();
    const int index = mPlayer->loadDialog("Solo");
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    settle();
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    ASSERT_EQ(mPlayer->currentLine()->mText, " Just one line.");
    ASSERT_FALSE(mPlayer->bubbles().empty());
    EXPECT_EQ(mPlayer->bubbles().back()->textLength(), 15);
}

// One skip per dialog: a skip spent while the first speaker walks in (no line shown yet, so it
// skips nothing) leaves none for the first line, and the dialog plays on line by line.
TEST_F(DialogSequenceTest, ASkipSpentDuringTheWalkInLeavesNoSecondSkip) {
    makePlayer();
    const int index = mPlayer->loadDialog("Long");
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    ASSERT_EQ(mPlayer->currentGroup(), -1) << "Lia still walks in";
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    settle();
    ASSERT_EQ(mPlayer->currentGroup(), 0);
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentLine()->mText, " One.");
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    settle();
    EXPECT_FALSE(mPlayer->cast()->isLeaving()) << "the second skip is refused";
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentLine()->mText, " One.");
    EXPECT_TRUE(mHandler.finished.empty());
    click();
    settle();
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentLine()->mText, " Two.");
}

TEST_F(DialogSequenceTest, BoardSequencesKeepTheirNamesAndTheirGroupsWithoutLines) {
    makePlayer();
    const XmlNode dialog = element(R"(<Dialog>
        <Sequence name="Scene_END"><Frames><Frame text="A" char="0" w="300" h="100" x="300" y="300"/></Frames>
            <Frames/><Frames><Frame text="B" char="1" w="300" h="100" x="600" y="300"/></Frames><Frames/></Sequence>
        <Sequence name="Silent"/>
        <Sequence name="Hollow"><Frames/><Frames/></Sequence>
    </Dialog>)",
                                   "Dialog");
    for (XmlNode s = dialog.child("Sequence"); s.isValid(); s.next())
        mPlayer->loadSequence(s);
    EXPECT_EQ(mPlayer->dialogCount(), 3);
    // Every "Frames" is a group, also one without any "Frame".
    EXPECT_EQ(mPlayer->groups(0).size(), 4u);
    EXPECT_TRUE(mPlayer->groups(1).empty());
    EXPECT_EQ(mPlayer->groups(2).size(), 2u);
    // From the script: appended once, found again in any letter case; unknown names give −1.
    EXPECT_EQ(mPlayer->loadDialog("Chat"), 3);
    EXPECT_EQ(mPlayer->loadDialog("CHAT"), 3);
    EXPECT_EQ(mPlayer->loadDialog("No such dialog"), -1);
    EXPECT_EQ(mPlayer->dialogCount(), 4);
    EXPECT_EQ(mPlayer->findDialogIndex("Scene_END"), 0);
    EXPECT_EQ(mPlayer->findDialogIndex("scene_end"), -1);
    EXPECT_EQ(mPlayer->dialogName(1), "Silent");
    EXPECT_EQ(mPlayer->dialogName(9), "");

    // Without groups, or out of range, nothing starts: the caller's own handler runs instead.
    for (const int index : {1, 7, -1}) {
        SCOPED_TRACE(index);
        mPlayer->startDialog(&mParent, index, &mHandler, true, false);
        EXPECT_FALSE(mPlayer->isShowing());
        EXPECT_TRUE(mPlayer->isFinished());
        EXPECT_EQ(mPlayer->mParent, nullptr);
    }
    EXPECT_EQ(mPlayer->currentDialog(), -1);
    EXPECT_TRUE(mHandler.finished.empty());

    // Groups without lines only: it starts, shows nothing and ends by itself.
    mPlayer->startDialog(&mParent, 2, &mHandler, false, true);
    EXPECT_TRUE(mPlayer->bubbles().empty());
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{2});
    EXPECT_EQ(mPlayer->mParent, nullptr);

    // The groups without lines are passed over: A, then B (Rob walks in for it), then the end.
    mHandler.finished.clear();
    mPlayer->startDialog(&mParent, 0, &mHandler, false, true);
    settle();
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentGroup(), 0);
    click();
    settle();
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentGroup(), 2);
    EXPECT_EQ(mPlayer->currentLine()->mSpeaker, 1);
    EXPECT_TRUE(figure(1)->isAtHome());
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    click();
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_EQ(mPlayer->mParent, nullptr);
    EXPECT_EQ(mHandler.lines, (std::vector<LineDone>{{0, 0, 0}, {0, 2, 0}}));
}

TEST_F(DialogSequenceTest, ADialogStartedFromTheFinishedHandlerRunsToo) {
    makePlayer();
    const int first = mPlayer->loadDialog("Solo");
    const int second = mPlayer->loadDialog("Ask");
    struct Chain : ToolTipSequenceHandler {
        void sequenceFinished(int index) override {
            finished.push_back(index);
            if (finished.size() == 1) dialogs->startDialog(parent, next, this, false, true);
        }
        DialogSequenceInterface* dialogs = nullptr;
        Kit::Widget* parent = nullptr;
        int next = -1;
        std::vector<int> finished;
    } chain;
    chain.dialogs = mPlayer.get();
    chain.parent = &mParent;
    chain.next = second;
    mPlayer->startDialog(&mParent, first, &chain, false, true);
    settle();
    click();
    settle();
    ASSERT_EQ(chain.finished, std::vector<int>{first});
    EXPECT_EQ(mPlayer->mParent, &mParent) << "the second dialog joined again";
    EXPECT_TRUE(mPlayer->isShowing());
    EXPECT_EQ(mPlayer->currentDialog(), second);
    mPlayer->ButtonDepress(DialogSequence::kYesButtonId);
    settle();
    EXPECT_EQ(chain.finished, (std::vector<int>{first, second}));
}

// A question answered "no" goes on with the lines of its dialog's "_NO" answer in place of the
// rest of its own, in one run with one handler call at the end; "yes", or "no" to a question
// without an answer ("Ask"), goes on with the dialog's own lines.
TEST_F(DialogSequenceTest, NoToAQuestionGoesOnWithItsAnswerYesWithTheRest) {
    struct Case {
        const char* dialog;
        int answer;
        std::vector<std::string> shown;
        const char* finishedWith;
    };
    const Case cases[] = {
        {"Quiz", DialogSequence::kYesButtonId, {" First.", "Coming?", "Good."}, "Quiz"},
        {"Quiz", DialogSequence::kNoButtonId, {" First.", "Coming?", "Pity.", "Next time."}, "Quiz_NO"},
        {"Ask", DialogSequence::kNoButtonId, {" Ready?"}, "Ask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + (c.answer == DialogSequence::kNoButtonId ? " no" : " yes"));
        makePlayer();
        RecordingSequenceHandler handler;
        RecordingButtonsHandler buttons;
        mPlayer->setButtonsHandler(&buttons);
        mPlayer->startDialog(&mParent, mPlayer->loadDialog(c.dialog), &handler, false, true);
        std::vector<std::string> shown;
        for (int step = 0; step < 12 && mPlayer->isActive(); ++step) {
            settle();
            const DialogLine* line = mPlayer->currentLine();
            if (line == nullptr) continue;
            if (shown.empty() || shown.back() != line->mText) shown.push_back(line->mText);
            if (line->mButtons == "yesno") {
                // The question's buttons stand on the screen; the answer takes them away.
                ASSERT_NE(mPlayer->lineButton(c.answer), nullptr);
                EXPECT_EQ(mPlayer->lineButton(c.answer)->mParent, &mParent);
                mPlayer->ButtonDepress(c.answer);
            } else if (line->mButtons == "next") {
                mPlayer->ButtonDepress(DialogSequence::kNextButtonId);
            } else {
                click();
            }
        }
        settle();
        EXPECT_FALSE(mPlayer->isActive());
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(handler.finished.size(), 1u) << "one run, told once";
        EXPECT_EQ(mPlayer->dialogName(handler.finished.front()), c.finishedWith);
        // The board hears the press either way.
        EXPECT_EQ(countOf(buttons.calls, c.answer == DialogSequence::kNoButtonId ? "no" : "yes"), 1);
        // The question was reported done once, as every line.
        const int question = mPlayer->findDialogIndex(c.dialog);
        EXPECT_EQ(std::count_if(handler.lines.begin(), handler.lines.end(),
                                [&](const LineDone& done) { return done[0] == question; }),
                  static_cast<long>(mPlayer->groups(question).size()) -
                      (std::string(c.finishedWith) == c.dialog ? 0 : 1));
    }
}

// The board keeps the player's skip button as its dialog object (the interface slides it); the
// player hands it back, and the drawing lock, when it goes, during a dialog or after one.
TEST_F(DialogSequenceTest, TheBoardsDialogObjectAndDrawingLockAreHandedBackAtDestruction) {
    for (const bool midDialog : {true, false}) {
        SCOPED_TRACE(midDialog ? "during the dialog" : "after the dialog");
        board_test::TestBoard board(mApp.get(), "", "");
        board.Resize(0, 0, 1024, 768);
        makePlayer();
        const int index = mPlayer->loadDialog("Long");
        mPlayer->startDialog(&board, index, &mHandler, true, false);
        settle();
        ASSERT_EQ(board.dialogObject, mPlayer->skipButton());
        EXPECT_EQ(board.drawLockCount(), 1) << "the screenshot has faded in";
        if (!midDialog) {
            for (int i = 0; i < 5 && mPlayer->isShowing(); ++i) {
                mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
                settle();
            }
            ASSERT_FALSE(mPlayer->isShowing());
            EXPECT_EQ(board.drawLockCount(), 0);
        }
        mPlayer.reset();
        EXPECT_EQ(board.dialogObject, nullptr);
        EXPECT_EQ(board.drawLockCount(), 0);
        EXPECT_TRUE(board.mWidgets.empty());
    }
}

// A dialog started over one whose screenshot has locked the board's drawing keeps that lock: it
// does not fade in again (which would lock the board a second time), and its end hands the board
// its drawing back, so the scene is not left frozen.
TEST_F(DialogSequenceTest, ADialogOverALockedOneKeepsTheLockAndItsEndHandsTheDrawingBack) {
    board_test::TestBoard board(mApp.get(), "", "");
    board.Resize(0, 0, 1024, 768);
    makePlayer();
    const int first = mPlayer->loadDialog("Long");
    const int second = mPlayer->loadDialog("Solo");
    mPlayer->startDialog(&board, first, &mHandler, true, false);
    settle();
    ASSERT_EQ(mPlayer->screenshotLock(), DialogSequence::ScreenshotLock::kLocked);
    ASSERT_EQ(board.drawLockCount(), 1);
    mPlayer->startDialog(&board, second, &mHandler, true, false);
    EXPECT_EQ(mPlayer->screenshotLock(), DialogSequence::ScreenshotLock::kLocked);
    settle();
    EXPECT_EQ(mPlayer->screenshotLock(), DialogSequence::ScreenshotLock::kLocked);
    EXPECT_EQ(board.drawLockCount(), 1) << "locked once";
    for (int i = 0; i < 5 && mPlayer->isShowing(); ++i) {
        mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
        settle();
    }
    ASSERT_FALSE(mPlayer->isShowing());
    EXPECT_EQ(mPlayer->screenshotLock(), DialogSequence::ScreenshotLock::kOff);
    EXPECT_EQ(board.drawLockCount(), 0) << "the board draws again";
    mPlayer.reset();
}

TEST_F(DialogSequenceTest, ASpeakerInPlaceDoesNotWaitAndAWalkInWaitsForItsEndOrAClick) {
    makePlayer();
    mPlayer->startDialog(&mParent, mPlayer->loadDialog("Long"), &mHandler, false, true);
    EXPECT_TRUE(mPlayer->bubbles().empty()) << "Lia walks in first";
    settle();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    click();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u) << "Lia is in place: her next line shows at once";
    EXPECT_EQ(mPlayer->currentLine()->mText, " Two.");
    settle();
    click();
    EXPECT_TRUE(mPlayer->bubbles().empty()) << "Rob walks in first";
    EXPECT_TRUE(mPlayer->cast()->anyAppearing());
    click(); // ends the walk
    EXPECT_FALSE(mPlayer->cast()->anyBusy());
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    EXPECT_EQ(mPlayer->currentLine()->mText, " Three.");
    EXPECT_TRUE(figure(1)->isAtHome());
}

TEST_F(DialogSequenceTest, ASwapPlaysItsSoundCrossFadesAndItsSuccessorShowsWithoutAWalk) {
    makePlayer();
    mPlayer->startDialog(&mParent, mPlayer->loadDialog("Swap"), &mHandler, false, true);
    settle();
    (void)mApp->takeSounds();
    click();
    EXPECT_EQ(countOf(mApp->takeSounds(), "play swish"), 1);
    EXPECT_TRUE(mPlayer->bubbles().empty());
    click(); // ignored while the figures cross-fade
    EXPECT_TRUE(mPlayer->bubbles().empty());
    settle();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    EXPECT_EQ(mPlayer->currentLine()->mText, " Ta-da.");
    // Rob faded in where he stands; Lia faded out and went away unseen.
    EXPECT_TRUE(figure(1)->isAtHome());
    EXPECT_FALSE(figure(1)->isDimmed());
    EXPECT_FALSE(figure(0)->isAtHome());
    EXPECT_TRUE(figure(0)->isIdle());
}

TEST_F(DialogSequenceTest, ASoloLineSendsTheOthersAway) {
    makePlayer();
    mPlayer->startDialog(&mParent, mPlayer->loadDialog("Alone"), &mHandler, false, true);
    settle();
    ASSERT_TRUE(figure(0)->isAtHome());
    click();
    settle();
    EXPECT_EQ(mPlayer->currentLine()->mText, " Only me.");
    EXPECT_TRUE(figure(1)->isAtHome());
    EXPECT_FALSE(figure(0)->isAtHome()) << "Lia left for Rob's solo line";
}

// Neither a speaker outside the cast nor one whose picture did not load moves or waits: the
// bubble stands at the right-hand defaults and the dialog goes on by clicks.
TEST_F(DialogSequenceTest, SpeakersWithoutAFigureShowTheirLinesAtOnce) {
    makePlayer();
    const int index = mPlayer->loadDialog("Stranger");
    const DialogLine& zed = *mPlayer->groups(index)[0]->mLines[0];
    EXPECT_EQ(zed.mSpeaker, 3) << "outside the cast: the list size";
    EXPECT_EQ(std::make_pair(zed.mAnchorX, zed.mAnchorY), std::make_pair(780, 250));
    EXPECT_TRUE(zed.mMirrored);
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    EXPECT_FALSE(mPlayer->cast()->anyAppearing()) << "nobody walks in for Zed";
    settle();
    EXPECT_FALSE(figure(0)->isAtHome());
    EXPECT_FALSE(figure(1)->isAtHome());
    click();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u) << "Mia has no picture: counted at home";
    EXPECT_EQ(mPlayer->currentLine()->mText, " Me, unseen.");
    settle();
    click();
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
}

// The voice plays in group "dlg"; when it has ended the speaker stops talking, once, not on
// every tick; the voice panel slides in for a dialog of several lines and out at its end; the
// player unloads at destruction what it loaded.
TEST_F(DialogSequenceTest, VoicesThePanelSlideAndUnloading) {
    makePlayer();
    (void)mApp->takeSounds();
    const int index = mPlayer->loadDialog("Voiced");
    const std::string voice = "sounds\\dialogs\\lia.ogg";
    EXPECT_EQ(countOf(mApp->takeSounds(), "loadSound " + voice + " " + voice + " dlg"), 1);
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    settle();
    const WidgetAnimationTemplate<Kit::Widget>::Slide* slide = mPlayer->findSlide(mPlayer->voiceControl());
    EXPECT_TRUE(slide == nullptr || slide->show);
    EXPECT_NE(mPlayer->currentFlags() & DialogSequence::kVoicePanelFlag, 0) << "slid in";
    std::vector<std::string> calls = mApp->takeSounds();
    EXPECT_EQ(countOf(calls, "play " + voice), 1);

    mApp->mSounds->stop(voice); // the voice has ended
    (void)mApp->takeSounds();
    tick(20);
    EXPECT_EQ(countOf(mApp->takeSounds(), "stop " + voice), 1);

    click();
    settle();
    click();
    tick(5);
    ASSERT_NE(mPlayer->findSlide(mPlayer->voiceControl()), nullptr);
    EXPECT_FALSE(mPlayer->findSlide(mPlayer->voiceControl())->show) << "slides out with the last line";
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
    mPlayer.reset();
    EXPECT_EQ(countOf(mApp->takeSounds(), "unloadSound " + voice), 1);
}

// The next level's board is built on the loading thread while this board's dialog plays with
// the same figures (this executable also runs under ThreadSanitizer): the new cast takes its
// figures from the name table under its lock and writes nothing into them.
TEST_F(DialogSequenceTest, ACastBuiltOnTheLoadingThreadWhileADialogPlaysMovesNobody) {
    makePlayer();
    mPlayer->startDialog(&mParent, mPlayer->loadDialog("Long"), &mHandler, false, true);
    const XmlNode next = element(R"(<Characters><character name="Rob" x="10" y="10" shift="50"/>
<character name="Lia" x="900" y="10"/><character name="Newcomer" x="1" y="1"/></Characters>)",
                                 "Characters");
    std::unique_ptr<Characters> built;
    std::thread loader([&] { built = std::make_unique<Characters>(next, nullptr); });
    for (int i = 0; i < 60; ++i) {
        tick();
        if (i % 15 == 0) click();
    }
    loader.join();
    settle();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getCharacter(0), figure(1)) << "the same shared figure";
    EXPECT_TRUE(figure(0)->isAtHome()) << "Lia still stands where this board put her";
    EXPECT_TRUE(mPlayer->cast()->isOnLeft(L"Lia"));
    EXPECT_FALSE(built->isOnLeft(L"Lia"));
}

// A swap, like a walk-in, takes two steps past its line; a skip moves past the line on screen
// and jumps to the last line, which was never shown.
TEST_F(DialogSequenceTest, EveryShownLineIsReportedDoneOnce) {
    makePlayer();
    const int swap = mPlayer->loadDialog("Swap");
    mPlayer->startDialog(&mParent, swap, &mHandler, false, true);
    settle();
    click();
    settle();
    click();
    settle();
    ASSERT_EQ(mHandler.finished, std::vector<int>{swap});
    EXPECT_EQ(mHandler.lines, (std::vector<LineDone>{{swap, 0, 0}, {swap, 1, 0}}));

    mHandler.lines.clear();
    const int skipped = mPlayer->loadDialog("Long");
    mPlayer->startDialog(&mParent, skipped, &mHandler, false, true);
    settle();
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    settle();
    EXPECT_EQ(mHandler.finished, (std::vector<int>{swap, skipped}));
    EXPECT_EQ(mHandler.lines, (std::vector<LineDone>{{skipped, 0, 0}}));
}

// The music player nests story music: an end missing for any begin would keep the level music
// silent for good.
TEST_F(DialogSequenceTest, StoryMusicBeginsAndEndsOncePerDialog) {
    ASSERT_NE(mApp->musicPlayer, nullptr);
    const MusicPlayer& music = *mApp->musicPlayer;
    makePlayer();
    const int solo = mPlayer->loadDialog("Solo");
    for (ToolTipSequenceHandler* handler :
         {static_cast<ToolTipSequenceHandler*>(&mHandler), static_cast<ToolTipSequenceHandler*>(nullptr)}) {
        SCOPED_TRACE(handler != nullptr ? "with a handler" : "without a handler");
        mPlayer->startDialog(&mParent, solo, handler, false, true);
        EXPECT_EQ(music.getStoryDepth(), 1);
        settle();
        click();
        tick();
        EXPECT_EQ(music.getStoryDepth(), 1) << "until everybody has left";
        settle();
        ASSERT_FALSE(mPlayer->isActive());
        EXPECT_EQ(music.getStoryDepth(), 0);
    }
    // A dialog that shows nothing begins nothing.
    mPlayer->startDialog(&mParent, mPlayer->dialogCount(), &mHandler, false, true);
    EXPECT_EQ(music.getStoryDepth(), 0);
    // The board goes while its dialog plays.
    mPlayer->startDialog(&mParent, mPlayer->loadDialog("Long"), &mHandler, false, true);
    settle();
    EXPECT_EQ(music.getStoryDepth(), 1);
    mPlayer.reset();
    EXPECT_EQ(music.getStoryDepth(), 0);
}

// A dialog started while another one shows keeps the story music that one began (one begin, one
// end) and has a skip of its own: the skip the first one used does not refuse it.
TEST_F(DialogSequenceTest, ADialogStartedOverARunningOneKeepsTheStoryMusicAndHasItsOwnSkip) {
    ASSERT_NE(mApp->musicPlayer, nullptr);
    const MusicPlayer& music = *mApp->musicPlayer;
    makePlayer();
    const int first = mPlayer->loadDialog("Long");
    const int second = mPlayer->loadDialog("Chat");
    mPlayer->startDialog(&mParent, first, &mHandler, false, true);
    settle();
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    ASSERT_TRUE(mPlayer->cast()->isLeaving());
    mPlayer->startDialog(&mParent, second, &mHandler, false, true);
    EXPECT_EQ(music.getStoryDepth(), 1);
    settle();
    ASSERT_EQ(mPlayer->currentDialog(), second);
    ASSERT_TRUE(mPlayer->isActive());
    ASSERT_FALSE(mPlayer->cast()->isLeaving());
    mPlayer->ButtonDepress(DialogSequence::kSkipButtonId);
    EXPECT_TRUE(mPlayer->cast()->isLeaving()) << "the second dialog skips";
    settle();
    EXPECT_FALSE(mPlayer->isActive());
    EXPECT_EQ(music.getStoryDepth(), 0);
}

// The dialog's picture lies over everything of its parent (a panel of the in-game interface
// raised to z-order 100 too), under its bubble and arrow, takes no mouse, and goes with the
// player at the dialog's end.
TEST_F(DialogSequenceTest, TheBackdropLiesOverTheParentsWidgetsAndUnderTheBubbles) {
    makePlayer();
    mPlayer->loadSequence(element(R"(<Sequence name="One">
        <Frames><Frame text="BUTTON_YES" char="0" x="300" y="300" w="300" h="100" vertical="1"/></Frames></Sequence>)",
                                  "Sequence"));
    Kit::Widget panel;
    panel.mZOrder = 100;
    panel.Resize(700, 200, 200, 300);
    mParent.AddWidget(&panel);
    mPlayer->startDialog(&mParent, 0, &mHandler, false, true);
    settle();
    DialogBackdrop* backdrop = mPlayer->backdrop();
    ASSERT_NE(backdrop, nullptr);
    ASSERT_EQ(backdrop->mParent, &mParent);
    EXPECT_FALSE(backdrop->mMouseVisible);
    EXPECT_EQ(backdrop->GetRect(), Kit::Rect(0, 0, mParent.mWidth, mParent.mHeight));
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    const auto& order = mParent.mWidgets;
    const auto at = [&order](const Kit::Widget* w) { return std::find(order.begin(), order.end(), w); };
    EXPECT_LT(std::distance(order.begin(), at(&panel)), std::distance(order.begin(), at(backdrop)));
    EXPECT_LT(std::distance(order.begin(), at(backdrop)),
              std::distance(order.begin(), at(mPlayer->bubbles()[0].get())));
    EXPECT_LT(std::distance(order.begin(), at(backdrop)), std::distance(order.begin(), at(mPlayer->arrow())));
    click();
    for (int i = 0; i < 400 && mHandler.finished.empty(); ++i)
        tick();
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_EQ(backdrop->mParent, nullptr);
    mParent.RemoveWidget(&panel);
}

// A board "Sequence" group of two frames: both bubbles stay until the group ends, then go
// together; the texts are ids looked up in the application's texts.
TEST_F(DialogSequenceTest, ABoardGroupOfTwoFramesShowsBothBubblesInTurnAndClearsThemTogether) {
    makePlayer();
    mPlayer->loadSequence(element(R"(<Sequence name="Pair">
        <Frames><Frame text="BUTTON_YES" char="0" x="300" y="300" w="300" h="100" vertical="1"/>
                <Frame text="BUTTON_NO" char="1" x="700" y="300" w="300" h="100" vertical="1" mirrored="1"/></Frames>
        <Frames><Frame text="BUTTON_NEXT" char="0" x="300" y="300" w="300" h="100" vertical="1"/></Frames></Sequence>)",
                                  "Sequence"));
    mPlayer->startDialog(&mParent, 0, &mHandler, false, true);
    settle();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    const DialogFrameDiag* first = mPlayer->bubbles()[0].get();
    EXPECT_EQ(first->mDialogLines, "Yes");
    click();
    ASSERT_EQ(mPlayer->bubbles().size(), 2u) << "the first frame stays";
    EXPECT_EQ(mPlayer->bubbles()[0].get(), first);
    EXPECT_EQ(first->mParent, &mParent);
    EXPECT_EQ(mPlayer->bubbles()[1]->mDialogLines, "No");
    EXPECT_TRUE(mPlayer->bubbles()[1]->isMirrored());
    settle();
    click();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u) << "the group's two bubbles went together";
    EXPECT_EQ(mPlayer->bubbles()[0]->mDialogLines, "Next");
    EXPECT_EQ(mParent.mWidgets.size(), 4u) << "the player, its backdrop, the new bubble and the arrow";
    settle();
    click();
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_EQ(mHandler.lines, (std::vector<LineDone>{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}));
}

// The line buttons join the bubble's parent once it has appeared, at fixed offsets from its
// bottom-right corner, each the size of its normal picture.
TEST_F(DialogSequenceTest, LineButtonsArePlacedAtTheBubblesCornerOnceItHasAppeared) {
    struct Case {
        const char* dialog;
        std::vector<std::pair<int, Kit::Point>> buttons; // id, offset from the bottom-right corner
    };
    const Case cases[] = {
        {"Onward", {{DialogSequence::kNextButtonId, {-94, -55}}}},
        {"Ask", {{DialogSequence::kYesButtonId, {-177, -45}}, {DialogSequence::kNoButtonId, {-94, -45}}}},
    };
    makePlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        mPlayer->startDialog(&mParent, mPlayer->loadDialog(c.dialog), &mHandler, false, true);
        click(); // ends Rob's walk-in: the bubble pops up
        ASSERT_EQ(mPlayer->bubbles().size(), 1u);
        DialogFrameDiag& bubble = *mPlayer->bubbles()[0];
        for (const auto& [id, offset] : c.buttons)
            EXPECT_EQ(mPlayer->lineButton(id)->mParent, nullptr) << "not while the bubble appears";
        tick(30);
        const Kit::Rect r = bubble.GetRect();
        for (const auto& [id, offset] : c.buttons) {
            const FourStateButton* button = mPlayer->lineButton(id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->mParent, &mParent);
            EXPECT_EQ(Kit::Point(button->mX, button->mY),
                      Kit::Point(r.mX + r.mWidth + offset.mX, r.mY + r.mHeight + offset.mY));
            EXPECT_EQ(Kit::Point(button->mWidth, button->mHeight), Kit::Point(200, 48))
                << "interface/btn_normal";
        }
        // Next pressed while the line still types only completes it; pressed again it goes on.
        // A question's answer goes on at once.
        const bool next = c.buttons.front().first == DialogSequence::kNextButtonId;
        if (next) {
            EXPECT_TRUE(bubble.isTyping()) << "the line types for longer than 0.3 s";
        }
        mPlayer->ButtonDepress(c.buttons.front().first);
        if (next) {
            EXPECT_FALSE(bubble.isTyping()) << "completed";
            ASSERT_EQ(mPlayer->bubbles().size(), 1u) << "the line stays";
            EXPECT_EQ(mPlayer->bubbles()[0].get(), &bubble);
            mPlayer->ButtonDepress(c.buttons.front().first);
        }
        settle();
        ASSERT_FALSE(mPlayer->isActive());
        for (const auto& [id, offset] : c.buttons)
            EXPECT_EQ(mPlayer->lineButton(id)->mParent, nullptr);
    }
}

// A board frame's anchor, offset and size: a text that is no number, or a value outside the
// data range (a size below 0), is refused for the 0 a missing attribute gives, with one line
// naming the value and the file each.
TEST_F(DialogSequenceTest, FrameValuesThatAreNoNumberOrOutOfRangeAreRefusedWithOneLineEach) {
    makePlayer();
    const struct {
        const char* attributes;
        int x, y, w, h, xoff;
        std::vector<std::string> logged; // the values named, one line each
    } cases[] = {
        {R"(x="300" y="200" w="360" h="120" xoff="-40")", 300, 200, 360, 120, -40, {}},
        {R"(x="1e20" y="nan" w="-360" h="120")", 0, 0, 0, 120, 0, {"\"1e20\"", "\"nan\"", "\"-360\""}},
        {R"(x="-2147483648" y="16777216" w="2147483647" h="0" xoff="yes")",
         0,
         16777216,
         0,
         0,
         0,
         {"\"-2147483648\"", "\"2147483647\"", "\"yes\""}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const XmlNode sequence =
            element(std::string(R"(<Sequence name="S"><Frames><Frame text="A" char="0" )") + c.attributes +
                        "/></Frames></Sequence>",
                    "Sequence");
        data_test::DataLogCapture log;
        mPlayer->loadSequence(sequence);
        const std::vector<std::unique_ptr<DialogFrames>>& groups = mPlayer->groups(index++);
        ASSERT_EQ(groups.size(), 1u);
        ASSERT_EQ(groups[0]->mLines.size(), 1u);
        const DialogLine& line = *groups[0]->mLines[0];
        EXPECT_EQ(line.mAnchorX, c.x);
        EXPECT_EQ(line.mAnchorY, c.y);
        EXPECT_EQ(line.mWidth, c.w);
        EXPECT_EQ(line.mHeight, c.h);
        EXPECT_EQ(line.mXOffset, c.xoff);
        ASSERT_EQ(log.Lines().size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            EXPECT_NE(log.Lines()[i].find(c.logged[i]), std::string::npos) << log.Lines()[i];
            EXPECT_NE(log.Lines()[i].find("test.xml"), std::string::npos) << log.Lines()[i];
        }
    }
}

// What a damaged story leaves out says so in one line naming the file: a board frame with no
// text (it would show "Undefined text: " in a bubble of no size at the corner) is left out, a
// bare sequence is named, and a script dialog the story file dresses (the harbour's opening in a
// script cut in half) is named with both files when it is asked for. A dialog the story does not
// name may simply not exist ("_END" of a level without one): no line.
TEST_F(DialogSequenceTest, DamagedStoryPartsAreLeftOutWithOneLineNamingTheFile) {
    std::filesystem::create_directories("story");
    std::ofstream("story/story.xml") << R"(<Dialogs><Dialog name="Harbour_BEGIN" x="512"/></Dialogs>)";
    std::ofstream("story/cut.txt") << "Harbour_END\nLia: Farewell.\n\nHarbour_BE";
    story::Texts::instance().load("story/cut.txt");
    makePlayer();
    const struct {
        const char* what;
        std::string sequence; // loaded as a board sequence, or empty
        const char* dialog;   // asked for from the script, or null
        std::size_t groups;   // of the sequence
        std::vector<std::string> logged;
    } cases[] = {
        {"a frame with no attributes",
         R"(<Sequence name="Verandah_BEGIN"><Frames><Frame/></Frames></Sequence>)",
         nullptr,
         1,
         {"dialog sequence \"Verandah_BEGIN\" in \"test.xml\": 1 frame has no \"text\": left out"}},
        {"frames without text beside one with",
         R"(<Sequence name="S"><Frames><Frame x="5"/><Frame text="A"/></Frames><Frames><Frame/></Frames></Sequence>)",
         nullptr,
         2,
         {"\"S\" in \"test.xml\": 2 frames have no \"text\""}},
        {"a bare sequence", "<Sequence/>", nullptr, 0, {"dialog sequence \"\" in \"test.xml\" has neither"}},
        {"a dialog the story names, cut from the script",
         "",
         "Harbour_BEGIN",
         0,
         {"dialog \"Harbour_BEGIN\", named by \"story/story.xml\", is not in the dialog script "
          "\"story/cut.txt\""}},
        {"a dialog nobody names", "", "Study_END", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data_test::DataLogCapture log;
        if (!c.sequence.empty()) {
            mPlayer->loadSequence(element(c.sequence, "Sequence"));
            const auto& groups = mPlayer->groups(mPlayer->dialogCount() - 1);
            EXPECT_EQ(groups.size(), c.groups);
            for (const auto& group : groups)
                for (const auto& line : group->mLines)
                    EXPECT_NE(line->mText.find('A'), std::string::npos) << line->mText; // only frame "A" kept
        }
        if (c.dialog != nullptr) {
            EXPECT_EQ(mPlayer->loadDialog(c.dialog), -1);
        }
        ASSERT_EQ(log.Lines().size(), c.logged.size()) << testing::PrintToString(log.Lines());
        for (std::size_t i = 0; i < log.Lines().size(); ++i)
            EXPECT_NE(log.Lines()[i].find(c.logged[i]), std::string::npos) << log.Lines()[i];
    }
    // The verandah's opening without its frame starts, shows nothing and ends by itself.
    mPlayer->startDialog(&mParent, 0, &mHandler, false, true);
    EXPECT_TRUE(mPlayer->bubbles().empty());
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_EQ(mPlayer->loadDialog("Harbour_END"), 3);
}

// While lines show, a press through the widget tree is the dialog's. Once the last line has gone
// and the figures walk out, a press ends the dialog at once (the walk, the voice panel's slide),
// its handler is told, and then the press reaches the widget it lands on.
TEST_F(DialogSequenceTest, APressWhileTheDialogEndsReachesWhatItLandsOnAfterTheHandler) {
    struct Under : Kit::Widget {
        using Widget::MouseDown;
        void MouseDown(int x, int y, int, int) override {
            events->push_back("press " + std::to_string(x) + "," + std::to_string(y));
        }
        std::vector<std::string>* events = nullptr;
    };
    struct Handler : ToolTipSequenceHandler {
        void sequenceFinished(int) override { events->push_back("finished"); }
        std::vector<std::string>* events = nullptr;
    };
    std::vector<std::string> events;
    Under under;
    under.events = &events;
    under.Resize(0, 0, 1024, 768);
    Handler handler;
    handler.events = &events;
    Kit::WidgetManager& tree = *mApp->GetWidgetManager();
    tree.AddWidget(&under);
    makePlayer();
    const int index = mPlayer->loadDialog("Long");
    mPlayer->startDialog(&under, index, &handler, false, true);
    settle();
    for (int line = 0; line < 2; ++line) {
        tree.MouseDown(500, 500, 1);
        tree.MouseUp(500, 500, 1);
        settle();
    }
    EXPECT_TRUE(events.empty()) << "the lines took their clicks";
    tree.MouseDown(500, 500, 1); // the last line goes: everybody walks out
    tree.MouseUp(500, 500, 1);
    tick(5);
    ASSERT_TRUE(mPlayer->cast()->isLeaving());
    ASSERT_TRUE(mPlayer->isActive());
    EXPECT_TRUE(events.empty());

    tree.MouseDown(300, 200, 1);
    tree.MouseUp(300, 200, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"finished", "press 300,200"}));
    EXPECT_FALSE(mPlayer->isActive());
    EXPECT_TRUE(mPlayer->isFinished());
    EXPECT_EQ(mPlayer->findSlide(mPlayer->voiceControl()), nullptr);
    tick(200);
    EXPECT_EQ(events.size(), 2u) << "the handler is told once";
    mPlayer.reset();
    tree.RemoveWidget(&under);
}
