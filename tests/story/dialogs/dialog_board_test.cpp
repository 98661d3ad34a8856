// The dialog player with its cast on a mini-game board (the board base's fakes elsewhere, the
// real player here): the dialog's start without a background, no start while a tutorial runs,
// and a line's "hideChar" command sending a figure of the real cast out.

#include "story/dialogs/dialog_sequence.h"

#include "game/sound/music_player.h"
#include "game/story_texts.h"
#include "hidden_object/minigame_board.h"
#include "render/graphics/graphics.h"
#include "story/dialogs/character_name_table.h"
#include "tests/boards/board_test_support.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kInterface = R"(<SkipButton id="12" x="20" y="676">
    <Normal path="interface/tb_ispy/skip/normal.png"/>
</SkipButton>
)";

// Guide at the left, Keeper at the right (data/'s name table); an end dialog only, so nothing
// starts with the board.
constexpr const char* kBoardDialogs = R"(<Characters>
    <character name="Guide" x="40" y="300" shift="-200"/>
    <character name="Keeper" x="700" y="300" shift="300"/>
</Characters>
<Dialog><Sequence name="mini_END"><Frames>
    <Frame x="400" y="420" w="360" h="120" text="BUTTON_NEXT" char="0"/>
</Frames></Sequence></Dialog>)";

class MiniBoard : public C2MinigameBoard {
public:
    using C2MinigameBoard::C2MinigameBoard;
    void onCharDialogFinished() override {
        ++ownHandlerRuns;
        C2MinigameBoard::onCharDialogFinished();
    }
    void finishLevel() override {}
    int ownHandlerRuns = 0;
};

class DialogBoardTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        mApp->mActive = true;
        boardSeamCreators().createDialogSequence = [] {
            return std::unique_ptr<DialogSequenceInterface>(std::make_unique<DialogSequence>());
        };
        CharacterNameTable::destroy();
        CharacterNameTable::instance().load("languages/eng_characters_map.xml");
        story::Texts::instance().loadFromText("mini_farewell\nGuide: Time to go.\n"
                                              "Keeper[usr,hideChar,Guide]: Off you go, then.\n\n");
    }
    void TearDown() override {
        if (board && board->mWidgetManager != nullptr) mApp->GetWidgetManager()->RemoveWidget(board.get());
        mApp->currentWidget = nullptr;
        board.reset();
        CharacterNameTable::destroy();
        BoardTest::TearDown();
    }
    MiniBoard& load(const std::string& tutorialXml = "") {
        writeFile("mini_level.xml", "<Other/>");
        writeFile("mini_iface.xml", kInterface);
        writeFile("mini_dialogs.xml", kBoardDialogs);
        if (!tutorialXml.empty()) writeFile("mini_tutorial.xml", tutorialXml);
        board = std::make_unique<MiniBoard>(mApp.get(), "mini_dialogs.xml",
                                            tutorialXml.empty() ? "" : "mini_tutorial.xml");
        board->Resize(0, 0, 1024, 768);
        board->loadLevel("mini_level.xml", "mini_iface.xml", "mini");
        mApp->currentWidget = board.get();
        mApp->GetWidgetManager()->AddWidget(board.get());
        return *board;
    }
    DialogSequence& player() { return *dynamic_cast<DialogSequence*>(board->dialogs()); }
    void tick(int n) {
        for (int i = 0; i < n; ++i) {
            player().Update();
            for (const auto& bubble : player().bubbles())
                bubble->Update();
        }
    }

    std::unique_ptr<MiniBoard> board;
};

// A mini-game's dialog in mode 0 dims the game behind its figures as every other board's does:
// the screenshot fades in and covers the game, darkened.
TEST_F(DialogBoardTest, AMiniGameDialogDimsTheGameBehindItsFigures) {
    MiniBoard& b = load();
    ASSERT_NE(dynamic_cast<DialogSequence*>(b.dialogs()), nullptr);
    ASSERT_FALSE(player().isActive());
    b.startCharDialog(0, nullptr, 0);
    ASSERT_TRUE(player().isShowing());
    tick(200); // the backgrounds have faded in by now
    EXPECT_NE(player().screenshotLock(), DialogSequence::ScreenshotLock::kOff);
    auto screen = interface_test::makeImage(1024, 768, 0xFF336699u);
    Kit::Graphics g(screen.get());
    player().drawBackground(&g);
    int drawn = 0;
    for (int y = 0; y < 768; y += 4)
        for (int x = 0; x < 1024; x += 4)
            drawn += interface_test::pixelAt(*screen, x, y) != 0xFF336699u ? 1 : 0;
    EXPECT_GT(drawn, 1024 * 768 / 16 / 2) << "the game is dimmed";
    const BaseCharacter* guide = player().cast()->getCharacter(0);
    ASSERT_NE(guide, nullptr);
    ASSERT_TRUE(guide->isAtHome());
    EXPECT_EQ(b.ownHandlerRuns, 0);
}

// While a tutorial runs the board cannot interact: no dialog, no story music, and not even the
// board's own handler.
TEST_F(DialogBoardTest, NoDialogStartsWhileATutorialRuns) {
    MiniBoard& b = load(R"(<Tutorial><Sequence name="t"/></Tutorial>)");
    auto* tutorial = dynamic_cast<board_test::FakeTutorial*>(b.tutorial());
    ASSERT_NE(tutorial, nullptr);
    ASSERT_FALSE(player().isActive());
    tutorial->running = true;
    b.startCharDialog(0, nullptr, 0);
    b.startCharDialogNamed("mini_farewell");
    EXPECT_FALSE(player().isActive());
    EXPECT_EQ(player().currentDialog(), -1);
    EXPECT_EQ(mApp->musicPlayer->getStoryDepth(), 0);
    EXPECT_EQ(b.ownHandlerRuns, 0);
    tutorial->running = false;
    b.startCharDialog(0, nullptr, 0);
    EXPECT_TRUE(player().isShowing());
}

// The keeper's line carries "hideChar" for the guide: the board runs it through the cast's
// seams, and the guide, at home and dimmed, walks out while the keeper speaks.
TEST_F(DialogBoardTest, AHideCharCommandSendsAFigureOfTheCastOut) {
    MiniBoard& b = load();
    b.startCharDialogNamed("mini_farewell");
    ASSERT_TRUE(player().isShowing());
    const int guideIndex = player().cast()->indexOf(L"Guide");
    BaseCharacter* guide = player().cast()->getCharacter(guideIndex);
    BaseCharacter* keeper = player().cast()->getCharacter(player().cast()->indexOf(L"Keeper"));
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(keeper, nullptr);
    tick(300);
    ASSERT_NE(player().currentLine(), nullptr);
    EXPECT_EQ(player().currentLine()->mSpeaker, guideIndex);
    ASSERT_TRUE(guide->isAtHome());
    player().MouseDown(0, 0, 0, 1); // the keeper walks in, then speaks
    tick(300);
    ASSERT_NE(player().currentLine(), nullptr);
    EXPECT_EQ(player().currentLine()->mText, " Off you go, then.");
    EXPECT_TRUE(keeper->isAtHome());
    EXPECT_FALSE(guide->isAtHome()) << "the guide went";
    EXPECT_TRUE(player().isShowing());
}

} // namespace
