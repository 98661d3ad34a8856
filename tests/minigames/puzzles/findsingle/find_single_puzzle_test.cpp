// The find-single board on the headless game application with the board base's recording
// players: loading, the final effect after the last group has faded (its start at the last
// molecule, the flight, the fade, the trail dying out), the skip into the same effect, the skip
// of an empty flask, and a speed of 0. Time is the board's own: UpdateF(1) is one tick of 0.01 s.

#include "minigames/puzzles/findsingle/find_single_puzzle.h"

#include "boards/recharge_skip_button.h"
#include "effects/move_along_spline_effector.h"
#include "framework/widgets/widget_manager.h"
#include "tests/minigames/puzzles/findsingle/findsingle_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameFindSingle::FindSinglePuzzle;
using GameFindSingle::MovingMolecula;
using namespace findsingle_test;

constexpr const char* kInterface = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
</SkipButton>
)";

// A path from (100, 100) to (300, 100) at offset (10, 20).
constexpr const char* kPath = R"(<NaturalCubicSpline isClosed="0" granularity="24">
  <Point x="100" y="100"/><Point x="200" y="110"/><Point x="300" y="100"/>
</NaturalCubicSpline>)";

std::string level(const std::string& findSingleXml, const std::string& particles = "ps/none.ps",
                  const std::string& speed = "400") {
    return findSingleXml + R"(<Layout bkg="fs/bkg.png" front="fs/front.png"/><Offset x="10" y="20"/>)" +
           "<FinalEffect particles=\"" + particles + "\" speed=\"" + speed +
           "\"><Spline path=\"fs/path.xml\"/></FinalEffect><Recharge skip=\"5\"/><Goal id=\"FS_GOAL\"/>";
}

// The board with the application's notice of the level's end kept from the application, which
// would change the level under the test's board.
class TestPuzzle : public FindSinglePuzzle {
public:
    using FindSinglePuzzle::FindSinglePuzzle;
    void onLoadingStartEffectsDone() override { ++notices; }
    int notices = 0;
};

class FindSinglePuzzleTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        writeMoleculePictures();
        writeFlask();
        write("fs/path.xml", kPath);
        interface_test::writePng("fs/bkg.png", 8, 8, std::vector<std::uint32_t>(64, 0xFF000000u));
        interface_test::writePng("fs/front.png", 8, 8, std::vector<std::uint32_t>(64, 0x40FFFFFFu));
    }
    void TearDown() override {
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
        BoardTest::TearDown();
    }
    TestPuzzle& load(const std::string& levelXml) {
        write("fs/level.xml", levelXml);
        write("fs/iface.xml", kInterface);
        board = std::make_unique<TestPuzzle>(mApp.get(), "", "");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("fs/level.xml", "fs/iface.xml", "minigame");
        mApp->currentWidget = board.get();
        mApp->GetWidgetManager()->AddWidget(board.get());
        (void)mApp->takeSounds();
        return *board;
    }
    void play(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            board->Update();
            board->UpdateF(1.0f);
        }
    }
    // Ticks until the condition holds, at most `limit`; the ticks taken.
    template <class Condition> int playUntil(Condition done, int limit) {
        int ticks = 0;
        while (!done() && ticks < limit) {
            play(1);
            ++ticks;
        }
        return ticks;
    }
    void clickOn(const MovingMolecula& molecula) {
        const physics::Vec p = board->world()->position(molecula.body());
        board->MouseDown(static_cast<int>(std::lround(p.x / 0.01f)),
                         static_cast<int>(std::lround(768 - p.y / 0.01f)), 1);
    }
    // Clicks both molecules of every type but the one to find.
    void collectPairs() {
        std::vector<MovingMolecula*> others;
        for (const auto& m : board->molecules())
            if (m->typeIndex() != board->typeToFind()) others.push_back(m.get());
        for (MovingMolecula* m : others)
            clickOn(*m);
    }

    std::unique_ptr<TestPuzzle> board;
};

TEST_F(FindSinglePuzzleTest, LoadsThePicturesOffsetPathAndModel) {
    FindSinglePuzzle& b = load(level(findSingle("completeGroups=\"2\"", objects(2, 1))));
    EXPECT_NE(b.backgroundImage(), nullptr);
    EXPECT_NE(b.frontImage(), nullptr);
    EXPECT_EQ(b.offsetX(), 10);
    EXPECT_EQ(b.offsetY(), 20);
    ASSERT_EQ(b.finalSpline().getPointCount(), 3);
    EXPECT_EQ(b.finalSpline().getPoint(0).mX, 110) << "the path moves by the offset";
    EXPECT_EQ(b.finalSpline().getPoint(0).mY, 120);
    EXPECT_FLOAT_EQ(b.speed(), 400.0f);
    EXPECT_EQ(b.molecules().size(), 5u);
    // The normal cursor comes with the first update: a board is loaded on the loading thread.
    EXPECT_TRUE(mApp->mCursors.empty());
    play(1);
    ASSERT_FALSE(mApp->mCursors.empty());
    EXPECT_EQ(mApp->mCursors.back(), 0);
}

TEST_F(FindSinglePuzzleTest, ThePlayEndsWithTheFlightAfterTheLastGroupHasFadedAndTheTrailHasDied) {
    FindSinglePuzzle& b =
        load(level(findSingle("onesInGroup=\"2\" completeGroups=\"1\"", objects(2, 1)), "ps/sparkle.ps"));
    ASSERT_EQ(b.molecules().size(), 3u);
    collectPairs();
    EXPECT_EQ(played(mApp->takeSounds()),
              (std::vector<std::string>{"findsingle_selected", "findsingle_selected", "findsingle_match"}));
    play(35);
    EXPECT_EQ(b.phase(), FindSinglePuzzle::kPhasePlaying) << "the group is still fading";
    EXPECT_EQ(b.finalGraphic(), nullptr);

    // The last molecule's place, as the board draws it.
    const physics::Vec body = b.world()->position(b.molecules()[0]->body());
    const int startX = static_cast<int>(body.x / 0.01f);
    const int startY = static_cast<int>(768.0f - body.y / 0.01f);
    playUntil([&] { return b.phase() != FindSinglePuzzle::kPhasePlaying; }, 20);
    ASSERT_EQ(b.phase(), FindSinglePuzzle::kPhaseFlying);
    EXPECT_EQ(played(mApp->takeSounds()), std::vector<std::string>{"combination_right"});
    ASSERT_NE(b.finalGraphic(), nullptr);
    EXPECT_EQ(b.world(), nullptr) << "the model is cleared";
    EXPECT_TRUE(b.molecules().empty());
    // The flight starts where the molecule was, not at the path file's first point.
    ASSERT_EQ(b.finalSpline().getPointCount(), 4);
    EXPECT_NEAR(b.finalSpline().getPoint(0).mX, startX, 2);
    EXPECT_NEAR(b.finalSpline().getPoint(0).mY, startY, 2);
    EXPECT_EQ(b.finalSpline().getPoint(1).mX, 110);
    ASSERT_EQ(b.particleGraphics().size(), 1u);

    playUntil([&] { return b.phase() == FindSinglePuzzle::kPhaseFading; }, 1000);
    ASSERT_EQ(b.phase(), FindSinglePuzzle::kPhaseFading);
    EXPECT_NEAR(b.finalGraphic()->getAbsoluteCenter().x, 310.0f, 2.0f) << "at the path's end";
    play(60);
    EXPECT_EQ(b.finalGraphic()->mColor.mAlpha, 0) << "faded in 0.5 s";
    EXPECT_FALSE(b.isFinished()) << "the trail's particles still live";
    EXPECT_FALSE(b.particleGraphics().empty());

    playUntil([&] { return b.isFinished(); }, 3000);
    EXPECT_TRUE(b.particleGraphics().empty());
    EXPECT_TRUE(b.isFinished());
    EXPECT_TRUE(b.isWon());
    EXPECT_TRUE(b.wasSkipped()) << "the board's one road to its level's end";
    play(1);
    EXPECT_TRUE(b.isFinishAfterSkipStarted());
}

TEST_F(FindSinglePuzzleTest, TheSkipLeadsIntoTheSameFinalEffectAndChangesNothingDuringTheFlight) {
    FindSinglePuzzle& b = load(level(findSingle("onesInGroup=\"2\" completeGroups=\"3\"", objects(3, -1))));
    b.skipPuzzle();
    EXPECT_EQ(played(mApp->takeSounds()), std::vector<std::string>{"skip_puzzle"});
    ASSERT_EQ(b.molecules().size(), 1u);
    EXPECT_EQ(b.molecules()[0]->typeIndex(), b.typeToFind());
    EXPECT_FALSE(b.wasSkipped()) << "the level ends through the final effect, not the base's skip";
    if (RechargeSkipButton* skip = b.getSkipButton()) {
        EXPECT_TRUE(skip->mDisabled);
    }

    playUntil([&] { return b.phase() == FindSinglePuzzle::kPhaseFlying; }, 60);
    ASSERT_EQ(b.phase(), FindSinglePuzzle::kPhaseFlying);
    (void)mApp->takeSounds();
    b.skipPuzzle();
    EXPECT_EQ(played(mApp->takeSounds()), std::vector<std::string>{"skip_puzzle"});
    EXPECT_EQ(b.phase(), FindSinglePuzzle::kPhaseFlying);
    EXPECT_FALSE(b.isFinished());

    // Without particles the trail is gone as soon as it stops.
    playUntil([&] { return b.isFinished(); }, 1000);
    EXPECT_TRUE(b.isWon());
}

TEST_F(FindSinglePuzzleTest, ASkipOfAFlaskWithoutMoleculesEndsItAtOnce) {
    FindSinglePuzzle& b = load(level(findSingle("completeGroups=\"2\"", "<Objects/>")));
    ASSERT_TRUE(b.molecules().empty());
    play(100);
    EXPECT_FALSE(b.isFinished()) << "play alone never ends it";
    b.skipPuzzle();
    EXPECT_TRUE(b.isFinished());
    EXPECT_TRUE(b.isWon());
    EXPECT_TRUE(b.wasSkipped());
    EXPECT_EQ(b.finalGraphic(), nullptr) << "no flight";
}

TEST_F(FindSinglePuzzleTest, ASpeedOfZeroPutsTheMoleculeAtThePathsEndAtOnce) {
    FindSinglePuzzle& b = load(level(findSingle("completeGroups=\"0\"", objects(1, 0)), "ps/none.ps", "0"));
    play(1);
    ASSERT_NE(b.finalGraphic(), nullptr);
    EXPECT_NEAR(b.finalGraphic()->getAbsoluteCenter().x, 310.0f, 1.0f);
    EXPECT_NEAR(b.finalGraphic()->getAbsoluteCenter().y, 120.0f, 1.0f);
    play(1);
    EXPECT_EQ(b.phase(), FindSinglePuzzle::kPhaseFading);
}

} // namespace
