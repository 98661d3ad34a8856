// The tutorial player in the board base's hands: the tutorial after its delay, help topics
// with their seen marks, and the clock that help pauses.

#include "story/tutorial/tutorial_sequence.h"

#include "boards/board_seam_creators.h"
#include "tests/story/tutorial/tutorial_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tutorial_test::TutorialTest;

constexpr const char* kFile = R"(<Tutorial delay="0.3">
  <Sequence name="intro"><Frames><spot x="10" y="10" w="40" h="40"/><Frame text="a"/><Frame text="b"/></Frames></Sequence>
</Tutorial>
<Help>
  <Sequence name="goal" use_subtype="1"><Frames><spot x="10" y="10" w="40" h="40"/><Frame text="g"/></Frames></Sequence>
  <Sequence name="shuffle" always="1"><Frames><spot x="10" y="10" w="40" h="40"/><Frame text="s"/></Frames></Sequence>
</Help>)";

class TutorialBoardTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        boardSeamCreators().createTutorialSequence = [] {
            return std::unique_ptr<TutorialSequenceInterface>(std::make_unique<TutorialSequence>());
        };
    }
    static TutorialSequence& player(TutorialSequenceInterface* p) {
        return *dynamic_cast<TutorialSequence*>(p);
    }
    // Clicks (completing the typing first) until the player leaves the board, then lets the
    // opening run out.
    void playThrough(TutorialSequence& p) {
        for (int i = 0; i < 20 && p.currentGroup() < static_cast<int>(p.groups(p.currentSequence()).size());
             ++i) {
            tick();
            clickThrough(p, 20, 20);
        }
        tickUntilIdle(p);
    }
};

TEST_F(TutorialBoardTest, TutorialStartsAfterItsDelayAndPlaysToTheEnd) {
    board_test::TestBoard& board = currentBoard(kFile);
    TutorialSequence& p = player(board.tutorial());
    takeCalls();
    int ticks = 0;
    while (p.mParent == nullptr && ticks < 100) {
        tick();
        ++ticks;
    }
    ASSERT_EQ(p.mParent, &board);
    EXPECT_NEAR(ticks, 30, 1); // "delay" 0.3 s
    EXPECT_FALSE(board.isPlayable());
    playThrough(p);
    EXPECT_EQ(p.mParent, nullptr);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"tutorial finished"});
    EXPECT_TRUE(board.isPlayable());
}

TEST_F(TutorialBoardTest, HelpTopicsKeepTheirSeenMarksAndResumeTheClock) {
    board_test::TestBoard& board = currentBoard(kFile);
    board_test::FakeClock clock;
    board.setClock(&clock);
    TutorialSequence& help = player(board.help());
    const std::string goal = board.fullHelpName("goal", nullptr);
    EXPECT_NE(goal, "goal"); // the board kind joins a "use_subtype" topic's key

    board.showHelp("goal", false);
    ASSERT_EQ(help.mParent, &board);
    EXPECT_EQ(help.currentSequence(), 0);
    EXPECT_EQ(clock.pauses, 1);
    EXPECT_TRUE(profile().isHelpSeen(goal));
    playThrough(help);
    EXPECT_EQ(clock.pauses, 0); // help finishing resumes the clock

    // Seen: only the reminder, nothing starts; "always" starts again.
    board.showHelp("goal", false);
    EXPECT_EQ(help.mParent, nullptr);
    for (int round = 0; round < 2; ++round) {
        board.showHelp("shuffle", false);
        ASSERT_EQ(help.mParent, &board) << round;
        EXPECT_EQ(help.currentSequence(), 1);
        playThrough(help);
        EXPECT_EQ(clock.pauses, 0);
    }
    board.setClock(nullptr);
}

} // namespace
