// The tutorial player on a test board that is the application's current board: groups and
// frames clicked through, the skip button, relaxed mode, typing, start-by-name, references
// between files and what data may hold.

#include "story/tutorial/tutorial_sequence.h"

#include "base/mersenne_twister.h"
#include "effects/four_state_button.h"
#include "game/game_profile.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "tests/story/tutorial/tutorial_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using tutorial_test::TutorialTest;

constexpr const char* kTwoGroups = R"(<Tutorial>
  <Sequence name="intro">
    <Frames><spot x="100" y="100" w="50" h="40"/>
      <Frame x="120" y="90" w="200" h="60" text="first" event="ev_a" click_event="click_a"/>
      <Frame x="10" y="20" w="200" h="60" text="second"/>
    </Frames>
    <Frames><spot x="300" y="300" w="60" h="60"/>
      <Frame x="320" y="290" w="200" h="60" text="third" needSpotClick="1" vertical="1"/>
    </Frames>
  </Sequence>
  <Sequence name="other"><Frames><spot x="0" y="0" w="10" h="10"/><Frame text="only"/></Frames></Sequence>
</Tutorial>)";

// The interface flags the board asks for sit in the third byte of its flag word.
bool hasFlag8(BaseBoard& board) {
    return ((board.interfaceFlagWord() >> 16) & TutorialSequence::kTutorialFlag) != 0;
}

TEST_F(TutorialTest, GroupsAndFramesAreClickedThroughToTheOpeningSpot) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, &mHandler);
    ASSERT_EQ(p.mParent, &board);
    EXPECT_EQ(p.mWidth, board.mWidth);
    EXPECT_TRUE(p.isRunning());
    EXPECT_EQ(p.currentGroup(), -1);
    tick();
    EXPECT_EQ(p.currentGroup(), 0);
    EXPECT_EQ(p.currentFrame(), 0);
    EXPECT_EQ(p.frameCount(), 1);
    EXPECT_EQ(p.shadow()->mParent, &board);
    // The first group's spot closes in from the whole screen.
    EXPECT_EQ(p.shadow()->mPrevious, Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(p.shadow()->mTarget, Kit::Rect(100, 100, 50, 40));

    clickThrough(p);
    EXPECT_EQ(p.currentFrame(), 1);
    EXPECT_EQ(p.frameCount(), 2); // the following tip joins the first
    clickThrough(p);
    EXPECT_EQ(p.currentGroup(), 1);
    EXPECT_EQ(p.frameCount(), 1); // the group's tips went
    EXPECT_EQ(p.shadow()->mPrevious, Kit::Rect(100, 100, 50, 40));
    EXPECT_EQ(p.holder().tips().back().arrowSide, "bottom");

    clickThrough(p, 330, 330); // inside the spot
    EXPECT_EQ(p.currentGroup(), 2);
    EXPECT_EQ(p.shadow()->mTarget, Kit::Rect(0, 0, 1024, 768));
    EXPECT_TRUE(p.isRunning()); // the spot still opens
    EXPECT_TRUE(mHandler.finished.empty());
    tickUntilIdle(p);
    EXPECT_EQ(p.mParent, nullptr);
    EXPECT_EQ(p.shadow()->mParent, nullptr);
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_EQ(mHandler.lines, (std::vector<std::string>{"0.0.0", "0.0.1", "0.1.0"}));
}

// The skip button shows for a sequence of several groups or frames, with flag 8 and the button
// in the board's tutorial-object slot; one group of one frame shows none.
TEST_F(TutorialTest, SkipButtonOnlyForMoreThanOneFrame) {
    struct Case {
        const char* name;
        const char* sequence;
        bool skip;
    };
    const Case kCases[] = {
        {"one frame", R"(<Frames><spot w="5" h="5"/><Frame text="a"/></Frames>)", false},
        {"two frames", R"(<Frames><spot w="5" h="5"/><Frame text="a"/><Frame text="b"/></Frames>)", true},
        {"two groups",
         R"(<Frames><spot w="5" h="5"/><Frame text="a"/></Frames><Frames><spot/><Frame text="b"/></Frames>)",
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BaseBoard& board = currentBoard();
        TutorialSequence& p =
            player(std::string("<Tutorial><Sequence name=\"s\">") + c.sequence + "</Sequence></Tutorial>");
        p.startSequence(0, &board, nullptr);
        tick();
        EXPECT_EQ(hasFlag8(board), c.skip);
        EXPECT_EQ(board.tutorialObject, c.skip ? static_cast<Kit::Widget*>(p.skipButton()) : nullptr);
    }
}

// The skip button takes presses only while its sequence offers it: past the last group the
// interface slides it out for a second, and a press landing on it meanwhile goes on to what lies
// beneath. The sequence started again offers it again.
TEST_F(TutorialTest, TheSkipButtonTakesPressesOnlyWhileOffered) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, nullptr);
    tick();
    ASSERT_NE(p.skipButton(), nullptr);
    board.AddWidget(p.skipButton()); // as the interface shows it
    EXPECT_TRUE(p.skipButton()->mMouseVisible);
    clickThrough(p);
    clickThrough(p);
    EXPECT_TRUE(p.skipButton()->mMouseVisible) << "from group to group it stays offered";
    clickThrough(p, 330, 330);
    ASSERT_FALSE(hasFlag8(board));
    EXPECT_FALSE(p.skipButton()->mMouseVisible) << "the leaving button takes presses";
    tickUntilIdle(p);
    p.startSequence(0, &board, nullptr);
    tick();
    EXPECT_TRUE(hasFlag8(board));
    EXPECT_TRUE(p.skipButton()->mMouseVisible) << "offered again, it takes no press";
}

TEST_F(TutorialTest, SkipReportsOnlyTheLastFrameOpensTheSpotAndSuppressesHelp) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, &mHandler);
    tick();
    ASSERT_EQ(p.currentFrame(), 0);
    p.ButtonDepress(TutorialSequence::kSkipButtonId);
    EXPECT_EQ(mHandler.lines, std::vector<std::string>{"0.1.0"});
    EXPECT_EQ(p.currentGroup(), 2);
    EXPECT_EQ(p.frameCount(), 0);
    EXPECT_TRUE(board.helpSuppressed);
    EXPECT_TRUE(p.isRunning());
    EXPECT_TRUE(mHandler.finished.empty());
    tick(49);
    EXPECT_TRUE(mHandler.finished.empty()); // the opening takes anim_time (0.5 s)
    tickUntilIdle(p);
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
}

TEST_F(TutorialTest, ClickDuringTheOpeningFinishesAtOnce) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(
        R"(<Tutorial><Sequence><Frames><spot w="9" h="9"/><Frame text="a" click_event="c"/></Frames></Sequence></Tutorial>)");
    p.startSequence(0, &board, &mHandler);
    tick();
    clickThrough(p);
    ASSERT_TRUE(p.isRunning());
    click(p, 1, 1);
    EXPECT_EQ(p.mParent, nullptr);
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
}

TEST_F(TutorialTest, RelaxedModePassesTimedOnlyFramesWhileTheSpotMovesAndOpens) {
    profile().relaxed = true;
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(R"(<Tutorial><Sequence name="t">
      <Frames><spot x="10" y="10" w="20" h="20"/><Frame text="a" timed_only="1"/><Frame text="b" timed_only="1"/></Frames>
      <Frames><spot x="50" y="50" w="20" h="20"/><Frame text="c" timed_only="1"/></Frames>
    </Sequence></Tutorial>)");
    p.startSequence(0, &board, &mHandler);
    tick();
    EXPECT_EQ(p.frameCount(), 0);
    EXPECT_EQ(p.currentGroup(), 2);
    EXPECT_EQ(p.shadow()->mPrevious, Kit::Rect(50, 50, 20, 20)); // the spot went through the groups
    EXPECT_EQ(p.shadow()->mTarget, Kit::Rect(0, 0, 1024, 768));
    EXPECT_TRUE(p.isRunning());
    tickUntilIdle(p);
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});

    // Without relaxed mode the same frames show.
    profile().relaxed = false;
    p.startSequence(0, &board, &mHandler);
    tick();
    EXPECT_EQ(p.frameCount(), 1);
}

TEST_F(TutorialTest, SpotClickAndTypingRules) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(R"(<Tutorial><Sequence>
      <Frames><spot x="100" y="100" w="50" h="50"/><Frame text="a long text that types" needSpotClick="1"/><Frame text="b"/></Frames>
    </Sequence></Tutorial>)");
    p.startSequence(0, &board, &mHandler);
    tick();
    // The first click while the text types only completes it.
    ASSERT_TRUE(p.holder().isTyping());
    click(p, 120, 120);
    EXPECT_FALSE(p.holder().isTyping());
    EXPECT_EQ(p.currentFrame(), 0);
    // Outside the spot nothing happens; inside, the next frame.
    click(p, 10, 10);
    click(p, 150, 150); // the right and bottom edges are outside
    EXPECT_EQ(p.currentFrame(), 0);
    click(p, 149, 100);
    EXPECT_EQ(p.currentFrame(), 1);
}

// A control the interface raises above the board (the phone, the task panel's tabs): the shade
// stands above it, and so do the tips; a press on it reaches it only inside the spot, where the
// player follows it, and the shade takes it everywhere else.
TEST_F(TutorialTest, TheShadeCoversTheRaisedControlsAndLetsThroughWhatItsSpotShows) {
    struct Control : Kit::Widget {
        Control() { mZOrder = 5; }
        using Widget::MouseDown;
        void MouseDown(int, int, int, int) override { ++downs; }
        int downs = 0;
    };
    BaseBoard& board = currentBoard();
    Control control;
    control.Resize(80, 80, 120, 120); // over the spot (100, 100, 50 × 40) and beyond it
    board.AddWidget(&control);
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, &mHandler);
    tick();
    ASSERT_EQ(p.shadow()->mParent, &board);
    const auto at = [&board](const Kit::Widget* w) {
        return std::distance(board.mWidgets.begin(),
                             std::find(board.mWidgets.begin(), board.mWidgets.end(), w));
    };
    EXPECT_GT(at(p.shadow()), at(&control));
    ASSERT_EQ(p.holder().tips().size(), 1u);
    EXPECT_GT(at(p.holder().tips()[0].frame), at(p.shadow()));
    EXPECT_GT(at(p.holder().tips()[0].arrow), at(p.shadow()));

    Kit::WidgetManager& tree = *mApp->GetWidgetManager();
    int wx = 0;
    int wy = 0;
    EXPECT_EQ(tree.GetWidgetAt(120, 120, &wx, &wy), &control);   // in the spot
    EXPECT_EQ(tree.GetWidgetAt(180, 180, &wx, &wy), p.shadow()); // on the control, off the spot
    EXPECT_EQ(tree.GetWidgetAt(500, 400, &wx, &wy), p.shadow()); // on the board

    // Off the spot the press is the shade's (the frame does not want the spot: it moves on);
    // in the spot the control has it and the player follows.
    p.holder().finishTyping();
    tree.MouseDown(180, 180, 1);
    tree.MouseUp(180, 180, 1);
    EXPECT_EQ(control.downs, 0);
    EXPECT_EQ(p.currentFrame(), 1);
    p.holder().finishTyping();
    tick();
    tree.MouseDown(120, 120, 1);
    tree.MouseUp(120, 120, 1);
    tick();
    EXPECT_EQ(control.downs, 1);
    EXPECT_EQ(p.currentGroup(), 1);
    board.RemoveWidget(&control);
}

// A frame that lets presses through (a pet's invitation): off its spot the shade takes no press,
// so the scene under it has it, and the sequence ends without its click event, even while the tip
// still types; a press on the spot or on the tip takes the offer, and so does a press on the
// control the spot shows (the phone), which ends the offer at once, typing or not. The shade's
// "click anywhere" line, which would say otherwise, is not shown.
TEST_F(TutorialTest, ALetThroughFrameGivesTheSceneItsClickAndEndsUntaken) {
    struct SceneBoard : board_test::TestBoard {
        using BaseBoard::MouseDown;
        using TestBoard::TestBoard;
        void MouseDown(int x, int y, int signedClickCount) override {
            BaseBoard::MouseDown(x, y, signedClickCount);
            board_test::calls().push_back("scene " + std::to_string(x) + "," + std::to_string(y));
        }
        void executeTutorialClickEvent(const std::string& c) override {
            board_test::calls().push_back("click " + c);
        }
    };
    constexpr const char* kInvitation = R"(<Tutorial><Sequence name="invite"><Frames>
        <spot x="800" y="560" w="120" h="150"/>
        <Frame x="780" y="600" w="200" h="60" text="The pet is calling" click_event="enter" let_through="1"/>
      </Frames></Sequence></Tutorial>)";
    // A control the interface raises above the board under the spot (the phone).
    struct Control : Kit::Widget {
        Control() { mZOrder = 5; }
        using Widget::MouseDown;
        void MouseDown(int, int, int, int) override { board_test::calls().push_back("control"); }
    };
    struct Case {
        const char* name;
        bool onTip;
        Kit::Point at;
        bool typed;
        std::vector<std::string> calls;
        // The shade goes with the click; else the spot opens first.
        bool endsAtOnce;
    };
    const Case kCases[] = {
        {"a click on the scene", false, {300, 300}, true, {"scene 300,300"}, true},
        {"a click on the scene while the tip types", false, {300, 300}, false, {"scene 300,300"}, true},
        {"a click on the spot", false, {850, 650}, true, {"click enter"}, false},
        {"a click on the tip", true, {0, 0}, true, {"click enter"}, false},
        {"a click on the control under the spot", false, {830, 600}, true, {"control", "click enter"}, true},
        {"a click on the control under the spot while the tip types",
         false,
         {830, 600},
         false,
         {"control", "click enter"},
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<SceneBoard>(mApp.get(), "", "");
        SceneBoard& board = *owned;
        mApp->setCurrentWidget(std::move(owned));
        Control control;
        control.Resize(810, 570, 60, 60);
        board.AddWidget(&control);
        TutorialSequence& p = player(kInvitation);
        p.startSequence(0, &board, &mHandler);
        tick();
        ASSERT_EQ(p.frameCount(), 1);
        EXPECT_FALSE(p.shadow()->mShowClickAnywhere) << "no click anywhere is asked for";
        if (c.typed) p.holder().finishTyping();
        takeCalls();
        Kit::WidgetManager& tree = *mApp->GetWidgetManager();
        Kit::Point at = c.at;
        if (c.onTip) {
            Kit::Widget* tip = p.holder().tips().back().frame;
            at = Kit::Point(tip->GetAbsPos().mX + tip->mWidth / 2, tip->GetAbsPos().mY + tip->mHeight / 2);
        }
        // The tip's widgets, to look for on the board afterwards (compared, never used).
        const Kit::Widget* tipFrame = p.holder().tips().back().frame;
        const Kit::Widget* tipArrow = p.holder().tips().back().arrow;
        const auto onBoard = [&board](const Kit::Widget* w) {
            return w != nullptr &&
                   std::find(board.mWidgets.begin(), board.mWidgets.end(), w) != board.mWidgets.end();
        };
        ASSERT_TRUE(onBoard(tipFrame));
        tree.MouseMove(at.mX, at.mY);
        tree.MouseDown(at.mX, at.mY, 1);
        tree.MouseUp(at.mX, at.mY, 1);
        // Heard at once: what the press reached may stop the updates.
        EXPECT_TRUE(p.holder().tips().empty()) << "the tip waits for an update";
        if (c.endsAtOnce) {
            EXPECT_EQ(p.mParent, nullptr) << "the offer is still up";
            EXPECT_EQ(p.shadow()->mParent, nullptr) << "the shade stays on the board";
        }
        tick();
        EXPECT_EQ(takeCalls(), c.calls);
        // Passed by or taken, the offer's tip goes with the click: left behind, it would ask for
        // a click nobody takes.
        EXPECT_TRUE(p.holder().tips().empty()) << "the tip is still held";
        EXPECT_FALSE(onBoard(tipFrame)) << "the tip stays on the board";
        EXPECT_FALSE(onBoard(tipArrow)) << "the tip's arrow stays on the board";
        tickUntilIdle(p);
        EXPECT_EQ(p.mParent, nullptr);
        p.stop();
        board.RemoveWidget(&control);
        mHandler.finished.clear();
    }
}

// A board that notes the presses it gets and whether a sequence still ran at each.
struct PressedBoard : board_test::TestBoard {
    using BaseBoard::MouseDown;
    using TestBoard::TestBoard;
    void MouseDown(int x, int y, int signedClickCount) override {
        BaseBoard::MouseDown(x, y, signedClickCount);
        board_test::calls().push_back(
            "board " + std::to_string(x) + "," + std::to_string(y) +
            (player != nullptr && player->mParent != nullptr ? " under the shade" : ""));
    }
    const TutorialSequence* player = nullptr;
};

// The shade takes presses off the spot, and in the spot of steps that are followed by more: their
// click moves the sequence on first. On the last frame a press in the spot is the board's (what the
// tip said to click) and the player follows it; while the spot then opens, a press ends the
// sequence before it reaches the board.
TEST_F(TutorialTest, TheLastFramesSpotAndTheOpeningGiveTheBoardItsPress) {
    auto owned = std::make_unique<PressedBoard>(mApp.get(), "", "");
    PressedBoard& board = *owned;
    mApp->setCurrentWidget(std::move(owned));
    TutorialSequence& p = player(kTwoGroups);
    board.player = &p;
    p.startSequence(0, &board, &mHandler);
    tick();
    Kit::WidgetManager& tree = *mApp->GetWidgetManager();
    const auto press = [&](int x, int y) {
        p.holder().finishTyping();
        tree.MouseDown(x, y, 1);
        tree.MouseUp(x, y, 1);
        tick();
        return takeCalls();
    };
    takeCalls();
    EXPECT_EQ(press(120, 120), std::vector<std::string>{}); // group 0's spot: the shade's
    EXPECT_EQ(p.currentFrame(), 1);
    EXPECT_EQ(press(120, 120), std::vector<std::string>{});
    ASSERT_EQ(p.currentGroup(), 1);
    EXPECT_EQ(press(500, 500), std::vector<std::string>{}) << "off the spot of a frame that wants it";
    EXPECT_EQ(press(330, 330), std::vector<std::string>{"board 330,330 under the shade"});
    EXPECT_EQ(mHandler.lines, (std::vector<std::string>{"0.0.0", "0.0.1", "0.1.0"}));
    ASSERT_TRUE(p.isRunning()) << "the spot opens";
    EXPECT_TRUE(mHandler.finished.empty());
    EXPECT_EQ(press(500, 500), std::vector<std::string>{"board 500,500"});
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_EQ(p.mParent, nullptr);
}

// A step whose tip names what its spot lights as the thing to press ("press_through") gives the
// board the press in its spot, as the last frame does, and the player follows it; so does the last
// frame while its tip still types: the tip has been done, not only its text completed.
TEST_F(TutorialTest, APressThroughStepAndTheLastFrameAreFollowedAlsoWhileTheirTipTypes) {
    auto owned = std::make_unique<PressedBoard>(mApp.get(), "", "");
    PressedBoard& board = *owned;
    mApp->setCurrentWidget(std::move(owned));
    TutorialSequence& p = player(R"(<Tutorial><Sequence name="help">
      <Frames><spot x="100" y="100" w="50" h="40"/><Frame text="press the red button" press_through="1"/></Frames>
      <Frames><spot x="300" y="300" w="60" h="60"/><Frame text="and now the lever"/></Frames>
    </Sequence></Tutorial>)");
    board.player = &p;
    p.startSequence(0, &board, &mHandler);
    tick();
    Kit::WidgetManager& tree = *mApp->GetWidgetManager();
    const auto press = [&](int x, int y) {
        tree.MouseDown(x, y, 1);
        tree.MouseUp(x, y, 1);
        tick();
        return takeCalls();
    };
    takeCalls();
    ASSERT_TRUE(p.holder().isTyping());
    EXPECT_EQ(press(120, 120), std::vector<std::string>{"board 120,120 under the shade"});
    ASSERT_EQ(p.currentGroup(), 1) << "the red button's step is done";
    EXPECT_EQ(p.frameCount(), 1);
    ASSERT_TRUE(p.holder().isTyping());
    EXPECT_EQ(press(330, 330), std::vector<std::string>{"board 330,330 under the shade"});
    EXPECT_EQ(p.currentGroup(), 2) << "the last step waits for one more press";
    EXPECT_EQ(p.frameCount(), 0) << "the last tip stays up";
    EXPECT_EQ(mHandler.lines, (std::vector<std::string>{"0.0.0", "0.1.0"}));
}

// An offer passed by goes before the press reaches the board or the button it lands on, which
// would refuse a press while a sequence runs (the "?" button does); its own line still takes it.
TEST_F(TutorialTest, AnOfferPassedByIsGoneBeforeThePressArrives) {
    auto owned = std::make_unique<PressedBoard>(mApp.get(), "", "");
    PressedBoard& board = *owned;
    mApp->setCurrentWidget(std::move(owned));
    TutorialSequence& p = player(R"(<Tutorial><Sequence name="invite"><Frames>
        <spot x="800" y="560" w="120" h="150"/>
        <Frame x="780" y="600" w="200" h="60" text="The pet is calling" let_through="1"/>
      </Frames></Sequence></Tutorial>)");
    board.player = &p;
    p.startSequence(0, &board, &mHandler);
    tick();
    takeCalls();
    Kit::WidgetManager& tree = *mApp->GetWidgetManager();
    tree.MouseDown(300, 300, 1);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"board 300,300"});
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    tree.MouseUp(300, 300, 1);
}

// While a tip types, each update draws a threshold r = 3 + a number below 6 from the framework's
// generator; the sound plays when the counter, read before it is counted up, has reached r, and
// the counter starts again at 0. A second generator on the same seed tells on which updates.
TEST_F(TutorialTest, TypingSoundPlaysEveryFewTicks) {
    for (const std::uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        BaseBoard& board = currentBoard();
        TutorialSequence& p = player(
            R"(<Tutorial><Sequence><Frames><spot/><Frame text="abcdefghijklmnopqrstuvwxyzabcdefghij"/></Frames></Sequence></Tutorial>)");
        p.startSequence(0, &board, nullptr);
        (void)mApp->takeSounds();
        Kit::SeedRand(seed);
        Kit::MersenneTwister draws(seed);
        int counter = 0;
        std::vector<int> expected;
        std::vector<int> heard;
        for (int update = 0; update < 40; ++update) {
            tick();
            ASSERT_TRUE(p.holder().isTyping()) << update;
            const int threshold = static_cast<int>(draws.NextBelow(6)) + 3;
            if (counter >= threshold) {
                expected.push_back(update);
                counter = 0;
            } else {
                ++counter;
            }
            for (const std::string& call : mApp->takeSounds())
                if (call.find("char_type") != std::string::npos) heard.push_back(update);
        }
        EXPECT_EQ(heard, expected);
        // From a counter of 0 the first sound needs at least four updates.
        ASSERT_FALSE(heard.empty());
        EXPECT_GE(heard.front(), 3);
        p.finish();
    }
}

TEST_F(TutorialTest, EventsRunOnTheCurrentBoard) {
    struct EventBoard : board_test::TestBoard {
        using TestBoard::TestBoard;
        void executeTutorialEvent(const std::string& c) override {
            board_test::calls().push_back("event " + c);
        }
        void executeTutorialClickEvent(const std::string& c) override {
            board_test::calls().push_back("click " + c);
        }
    };
    auto owned = std::make_unique<EventBoard>(mApp.get(), "", "");
    EventBoard& board = *owned;
    mApp->setCurrentWidget(std::move(owned));
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, nullptr);
    takeCalls();
    tick();
    clickThrough(p);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"event ev_a", "click click_a"}));
}

TEST_F(TutorialTest, StartByNameResetAndSequencesThatDoNotStart) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(R"(<Tutorial>
      <Sequence name="a"><Frames><spot/><Frame text="x"/></Frames></Sequence>
      <Sequence name="b" reset="1"><Frames><spot/><Frame text="y"/></Frames></Sequence>
      <Sequence name="empty"/>
    </Tutorial>)");
    // Out of range, no groups, or a name nobody has: nothing starts and no handler hears.
    for (const int index : {-1, 3, 2}) {
        p.startSequence(index, &board, &mHandler);
        EXPECT_FALSE(p.isRunning()) << index;
    }
    p.setCurrentName("nobody");
    p.startSequence(0, &board, &mHandler);
    EXPECT_FALSE(p.isRunning());
    EXPECT_TRUE(mHandler.finished.empty());

    // Start-by-name replaces the index; a sequence without "reset" keeps the name.
    p.setCurrentName("a");
    p.startSequence(1, &board, &mHandler);
    EXPECT_EQ(p.currentSequence(), 0);
    EXPECT_EQ(p.currentName(), "a");
    p.finish();
    // "reset" clears it, so the next start uses the index it is given.
    p.setCurrentName("b");
    p.startSequence(0, &board, &mHandler);
    EXPECT_EQ(p.currentSequence(), 1);
    EXPECT_EQ(p.currentName(), "");
    p.finish();
    p.startSequence(0, &board, &mHandler);
    EXPECT_EQ(p.currentSequence(), 0);
    p.finish();
    EXPECT_EQ(mHandler.finished, (std::vector<int>{0, 1, 0}));
}

TEST_F(TutorialTest, HideFrameHidesTheTipAtTheIndex) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, nullptr);
    tick();
    clickThrough(p);
    ASSERT_EQ(p.frameCount(), 2);
    Kit::Widget* first = p.holder().tips().front().frame;
    p.hideFrame(p.frameCount() - 1); // what "hideLastFrame" asks
    EXPECT_EQ(p.frameCount(), 1);
    EXPECT_EQ(p.holder().tips().front().frame, first);
    p.hideFrame(7);
    p.hideFrame(-1);
    EXPECT_EQ(p.frameCount(), 1);
}

TEST_F(TutorialTest, DestroyingAShownPlayerClearsFlag8OnItsBoard) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    p.startSequence(0, &board, nullptr);
    tick();
    ASSERT_EQ(board.tutorialObject, p.skipButton());
    board.AddWidget(p.skipButton()); // as the interface shows it
    mPlayer.reset();
    EXPECT_FALSE(hasFlag8(board));
    EXPECT_EQ(board.tutorialObject, nullptr);
    EXPECT_TRUE(board.mWidgets.empty());
}

// A board that points its tutorial at what it generated moves a group's first frame and spot,
// then shows a group's first frame as a lone tip: no spotlight, no running sequence, no handler,
// and without owner clicks on it reach nobody.
TEST_F(TutorialTest, FramesMovedAndAGroupShownAsALoneTip) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    p.setFirstFramePoint(0, 1, 400, 420);
    p.setGroupSpot(0, 1, Kit::Rect(380, 400, 90, 30));
    EXPECT_EQ(p.groups(0)[1]->frames[0]->x, 400);
    EXPECT_EQ(p.groups(0)[1]->frames[0]->y, 420);
    EXPECT_EQ(p.groups(0)[1]->spot, Kit::Rect(380, 400, 90, 30));
    EXPECT_EQ(p.groups(0)[0]->frames[1]->x, 10) << "only the first frame moves";
    // Out of range changes nothing and does not crash.
    p.setFirstFramePoint(0, 2, 1, 1);
    p.setFirstFramePoint(5, 0, 1, 1);
    p.setGroupSpot(-1, 0, Kit::Rect());
    p.setGroupSpot(1, 3, Kit::Rect());
    EXPECT_EQ(p.groups(1)[0]->spot, Kit::Rect(0, 0, 10, 10));

    p.showGroupFirstFrame(1, 0, &board, true);
    EXPECT_FALSE(p.isRunning());
    EXPECT_EQ(p.mParent, nullptr);
    EXPECT_EQ(p.shadow()->mParent, nullptr);
    ASSERT_EQ(p.frameCount(), 1);
    const ToolTipRequest& tip = p.holder().tips().back();
    EXPECT_EQ(tip.anchorX, 400);
    EXPECT_EQ(tip.anchorY, 420);
    EXPECT_EQ(tip.arrowSide, "bottom");
    EXPECT_EQ(tip.frame->mParent, &board);
    tip.frame->MouseDown(tip.frame->mX + 1, tip.frame->mY + 1, 0, 1);
    tick(10);
    EXPECT_EQ(p.frameCount(), 1) << "without owner the click moves nothing";
    p.holder().hideTips(nullptr);
    EXPECT_EQ(p.frameCount(), 0);

    // With the player as owner it shows as well; out of range shows nothing.
    p.showGroupFirstFrame(0, 1, &board, false);
    EXPECT_EQ(p.frameCount(), 1);
    p.showGroupFirstFrame(4, 0, &board, false);
    p.showGroupFirstFrame(0, 7, &board, false);
    EXPECT_EQ(p.frameCount(), 1);
    EXPECT_TRUE(mHandler.finished.empty());
}

// --- references and data --------------------------------------------------------------------

TEST_F(TutorialTest, ReferencesLoadTheNamedSequenceOfTheOtherFile) {
    std::ofstream("shared_help.xml") << R"(<Tutorial><Sequence name="shared"><Frames/></Sequence></Tutorial>
<Help><Sequence name="shared" always="1"><Frames/><Frames/></Sequence></Help>)";
    std::ofstream("self_ref.xml")
        << R"(<Help><Sequence path="self_ref.xml" name="loop" no_skip="1"><Frames/></Sequence></Help>)";
    TutorialSequence& p = player(R"(<Tutorial>
      <Sequence path="shared_help.xml" name="shared"/>
      <Sequence path="missing.xml" name="lost" use_subtype="1"><Frames/></Sequence>
      <Sequence path="shared_help.xml" name="nobody"/>
      <Sequence path="self_ref.xml" name="loop"/>
    </Tutorial>)");
    ASSERT_EQ(p.sequenceCount(), 4);
    // "Help" is searched before "Tutorial".
    EXPECT_EQ(p.sequenceName(0), "shared");
    EXPECT_TRUE(p.isAlways(0));
    EXPECT_EQ(p.groups(0).size(), 2u);
    // A missing file or name reads the node itself.
    EXPECT_EQ(p.sequenceName(1), "lost");
    EXPECT_TRUE(p.usesSubtype(1));
    EXPECT_EQ(p.groups(1).size(), 1u);
    EXPECT_EQ(p.sequenceName(2), "nobody");
    EXPECT_TRUE(p.groups(2).empty());
    // A file that refers to itself ends: the deepest node is read as it is.
    EXPECT_EQ(p.sequenceName(3), "loop");
    EXPECT_EQ(p.groups(3).size(), 1u);
    EXPECT_EQ(p.findSequenceIndex("loop"), 3);
    EXPECT_EQ(p.findSequenceIndex("Loop"), -1);
}

TEST_F(TutorialTest, FrameAttributesAndDefaults) {
    TutorialSequence& p = player(R"(<Tutorial><Sequence>
      <Frames><spot x="1" y="2" w="3" h="4"/>
        <Frame x="5" y="6" w="7" h="8" text="t" event="e" click_event="c" mirrored="1" vertical="1" timed_only="1"
               needSpotClick="1" needClickToContinue="0" absolutePlacing="1"/>
        <Frame/>
      </Frames></Sequence></Tutorial>)");
    const ToolTipFrames& group = *p.groups(0)[0];
    EXPECT_EQ(group.spot, Kit::Rect(1, 2, 3, 4));
    const ToolTipFrameDesc& a = *group.frames[0];
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.w, a.h}), std::vector<int>({5, 6, 7, 8}));
    EXPECT_EQ(a.event, "e");
    EXPECT_EQ(a.clickEvent, "c");
    EXPECT_TRUE(a.mirrored && a.vertical && a.timedOnly && a.needSpotClick && a.absolutePlacing);
    EXPECT_FALSE(a.needClickToContinue);
    const ToolTipFrameDesc& b = *group.frames[1];
    EXPECT_TRUE(b.needClickToContinue);
    EXPECT_FALSE(b.mirrored || b.vertical || b.timedOnly || b.needSpotClick || b.absolutePlacing);
}

// A "Frames" without "Frame" children is passed over; skip goes to the last group that has a
// frame.
TEST_F(TutorialTest, GroupsWithoutFramesArePassedOver) {
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(R"(<Tutorial><Sequence>
      <Frames><spot/></Frames>
      <Frames><spot x="5" y="5" w="5" h="5"/><Frame text="a"/></Frames>
      <Frames><spot/></Frames>
      <Frames><spot x="9" y="9" w="9" h="9"/><Frame text="b"/></Frames>
      <Frames/>
    </Sequence></Tutorial>)");
    p.startSequence(0, &board, &mHandler);
    tick();
    EXPECT_EQ(p.currentGroup(), 1);
    EXPECT_EQ(p.frameCount(), 1);
    clickThrough(p);
    EXPECT_EQ(p.currentGroup(), 3);
    p.ButtonDepress(TutorialSequence::kSkipButtonId);
    EXPECT_EQ(mHandler.lines, (std::vector<std::string>{"0.1.0", "0.3.0"}));
    EXPECT_EQ(p.currentGroup(), 5);
    tickUntilIdle(p);
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
}

TEST_F(TutorialTest, WithoutSettingsTheSequencesStillPlay) {
    std::filesystem::remove(TutorialSequence::kSettingsFile);
    BaseBoard& board = currentBoard();
    TutorialSequence& p = player(kTwoGroups);
    EXPECT_EQ(p.skipButton(), nullptr);
    EXPECT_FLOAT_EQ(p.shadow()->animTime(), 1.0f);
    EXPECT_FLOAT_EQ(p.shadow()->mParticlePulseScale, 1.0f);
    p.startSequence(0, &board, &mHandler);
    tick();
    clickThrough(p);
    clickThrough(p);
    clickThrough(p, 310, 310);
    tickUntilIdle(p);
    EXPECT_EQ(mHandler.finished, std::vector<int>{0});
    EXPECT_FALSE(hasFlag8(board));
}

} // namespace
