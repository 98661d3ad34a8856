// The dialog player on a headless game application started on data/, with its own
// "interface/dialogs.xml", "globals.xml", cast pictures and dialog script written into the
// sandbox, a plain widget as the parent and a recording handler.

#include "story/dialogs/dialog_sequence.h"

#include "game/story_texts.h"
#include "story/dialogs/character.h"
#include "story/dialogs/character_name_table.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct RecordingSequenceHandler : ToolTipSequenceHandler {
    void sequenceFinished(int index) override { finished.push_back(index); }
    void lineDone(int dialog, int group, int line) override { ++lines; }
    std::vector<int> finished;
    int lines = 0;
};

struct RecordingButtonsHandler : DialogSequenceInterface::DialogButtonsHandler {
    void nextPressed() override { calls.push_back("next"); }
    void yesPressed() override { calls.push_back("yes"); }
    void noPressed() override { calls.push_back("no"); }
    std::vector<std::string> calls;
};

const char* const kSettings = R"(<tooltip anim_time="0.2" left="20" top="10" right="20" bottom="10" char_delay="0.02"/>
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
        std::ofstream("globals.xml") << R"(<Dialog><time range="0.1"/><x_scale range="0.9"/><y_scale range="0.9"/>
<character_walk time="0.3"/></Dialog>)";
        interface_test::writePng("figs/left.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        interface_test::writePng("figs/right.png", 20, 40, std::vector<std::uint32_t>(800, 0xFFFFFFFFu));
        std::ofstream("figs/map.xml") << R"(<Character name="Lia" pic_path="figs/left.png"/>
<Character name="Rob" pic_path="figs/right.png"/>)";
        CharacterNameTable::destroy();
        CharacterNameTable::instance().load("figs/map.xml");
        story::Texts::instance().loadFromText("Solo\nLia: Just one line.\n\n"
                                              "Chat\nLia: Hello.\nRob: Hi there.\nLia[next]: Shall we?\n\n"
                                              "Ask\nRob[yesno]: Ready?\n\n"
                                              "Long\nLia: One.\nLia: Two.\nRob: Three.\n\n");
        mParent.Resize(0, 0, 1024, 768);
    }
    void TearDown() override {
        mPlayer.reset();
        CharacterNameTable::destroy();
        InterfaceAppTest::TearDown();
    }
    void makePlayer() {
        mPlayer = std::make_unique<DialogSequence>();
        mPlayer->loadCharacters(element(R"(<Characters><character name="Lia" x="100" y="300" shift="-300"/>
<character name="Rob" x="700" y="300" shift="300"/></Characters>)",
                                        "Characters"));
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            mPlayer->Update();
            for (const auto& bubble : mPlayer->bubbles()) bubble->Update();
        }
    }
    // Ticks until nothing moves (bounded).
    void settle() {
        for (int i = 0; i < 300 && mPlayer->cast()->anyBusy(); ++i) tick();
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
    click();  // typing is over: the dialog ends
    EXPECT_TRUE(mPlayer->bubbles().empty());
    EXPECT_TRUE(mPlayer->cast()->isLeaving());
    settle();
    EXPECT_FALSE(mPlayer->isActive());
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
    EXPECT_TRUE(mPlayer->isFinished());
}

TEST_F(DialogSequenceTest, NextLinesAdvanceOnlyByTheirButtonAndNeverSlideTheSkipButtonIn) {
    makePlayer();
    RecordingButtonsHandler buttons;
    mPlayer->setButtonsHandler(&buttons);
    const int index = mPlayer->loadDialog("Chat");
    mPlayer->startDialog(&mParent, index, &mHandler, false, true);
    settle();
    click();  // Lia's line done: Rob walks in
    settle();
    ASSERT_EQ(mPlayer->bubbles().size(), 1u);
    EXPECT_TRUE(mPlayer->bubbles()[0]->isMirrored()) << "right-side speaker";
    EXPECT_TRUE(mPlayer->arrow()->mMirrored);
    EXPECT_EQ(mPlayer->targetFlags() & DialogSequence::kVoicePanelFlag, 0);
    click();  // Rob done; Lia is in place: her "next" line shows at once
    settle();
    ASSERT_NE(mPlayer->currentLine(), nullptr);
    EXPECT_EQ(mPlayer->currentLine()->mButtons, "next");
    ASSERT_NE(mPlayer->lineButton(DialogSequence::kNextButtonId), nullptr);
    EXPECT_EQ(mPlayer->lineButton(DialogSequence::kNextButtonId)->mParent, &mParent);
    const int group = mPlayer->currentGroup();
    click();
    click();
    EXPECT_EQ(mPlayer->currentGroup(), group) << "clicks do not advance a line with buttons";
    mPlayer->ButtonDepress(DialogSequence::kNextButtonId);
    EXPECT_EQ(buttons.calls, std::vector<std::string>{"next"});
    settle();
    EXPECT_EQ(mHandler.finished, std::vector<int>{index});
    // Told at every step past a shown line: also when Rob's walk-in ends and the line after it shows.
    EXPECT_EQ(mHandler.lines, 4);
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
