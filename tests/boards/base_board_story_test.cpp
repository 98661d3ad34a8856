// The board base's dialogs, tutorial and help: which dialogs open and close a level, when a
// dialog may start, the help's "seen" bookkeeping and its action, the refused menu states, and
// the mini-game hint button.

#include "tests/boards/board_test_support.h"

#include "boards/minigame_interface_hint.h"
#include "framework/widgets/widget_manager.h"
#include "game/level_factory.h"
#include "render/fonts/image_font.h"

#include <gtest/gtest.h>

namespace board_test {
namespace {

using Calls = std::vector<std::string>;

std::string dialogFile(const std::vector<std::string>& names) {
    std::string text = "<Characters/><Dialog>";
    for (const std::string& name : names)
        text += "<Sequence name=\"" + name + "\"/>";
    return text + "</Dialog>";
}

TEST_F(BoardTest, StartAndEndDialogsAreChosenByTheirNames) {
    struct Case {
        const char* name;
        std::vector<std::string> dialogs;
        const char* requested;
        Calls start; // what adding the board starts
        Calls end;   // what finishing the level starts
    };
    const Case kCases[] = {
        {"begin and end", {"L_BEGIN", "L_END"}, "L", {"dialog L_BEGIN"}, {"dialog L_END"}},
        {"a single end dialog", {"L_END"}, "L", {"gameplay"}, {"dialog L_END"}},
        {"end dialog and the requested level's start",
         {"L_END", "M_START"},
         "M",
         {"dialog M_START"},
         {"dialog L_END"}},
        {"start first, then the requested end",
         {"M_BEGIN", "M_START", "M_END"},
         "M",
         {"dialog M_BEGIN"},
         {"dialog M_END"}},
        {"start first, no requested end", {"M_BEGIN", "M_START", "X_END"}, "M", {"dialog M_BEGIN"}, {}},
        {"no end dialog at all", {"L_BEGIN"}, "L", {"dialog L_BEGIN"}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        mApp->requestedLevelName = c.requested;
        auto board = makeBoard(dialogFile(c.dialogs), "");
        (void)takeCalls();
        lastDialogs->startsRunning = false; // ends at once: the board's own handler runs
        board->startStartDialog();
        Calls start = takeCalls();
        if (start.size() == 2 && start[1] == "gameplay")
            start.pop_back(); // the dialog ended at once and the board's handler started the play
        EXPECT_EQ(start, c.start);
        lastDialogs->startsRunning = true;
        board->startEndDialog();
        EXPECT_EQ(takeCalls(), c.end);
        // No end dialog: the level is left at once.
        EXPECT_EQ(board->stats().get(BaseBoard::kStatResult), c.end.empty() ? 1 : 0);
        deleteQueued();
    }
}

// A level the player skipped closes with its end dialog's "_SKIPPED" variant where the file has
// one: a line written for a win does not praise a skip. A won level, or a file without the
// variant, closes as before.
TEST_F(BoardTest, ASkippedLevelClosesWithTheSkippedVariantOfItsEndDialog) {
    struct Case {
        const char* name;
        std::vector<std::string> dialogs;
        const char* requested;
        bool skipped;
        const char* end; // what finishing the level starts
    };
    const Case kCases[] = {
        {"skipped, with the variant", {"L_BEGIN", "L_END", "L_SKIPPED"}, "L", true, "dialog L_SKIPPED"},
        {"won, with the variant", {"L_BEGIN", "L_END", "L_SKIPPED"}, "L", false, "dialog L_END"},
        {"skipped, without the variant", {"L_BEGIN", "L_END"}, "L", true, "dialog L_END"},
        {"skipped, the end dialog first", {"L_END", "L_SKIPPED"}, "L", true, "dialog L_SKIPPED"},
        {"won, the end dialog first", {"L_END", "L_SKIPPED"}, "L", false, "dialog L_END"},
        {"skipped, the requested level's end",
         {"M_BEGIN", "M_START", "M_END", "M_SKIPPED"},
         "M",
         true,
         "dialog M_SKIPPED"},
        {"skipped, only another level's variant", {"L_END", "M_SKIPPED"}, "L", true, "dialog L_END"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        mApp->requestedLevelName = c.requested;
        auto board = makeBoard(dialogFile(c.dialogs), "");
        board->skippedByPlayer = c.skipped;
        (void)takeCalls();
        board->startEndDialog();
        EXPECT_EQ(takeCalls(), Calls{c.end});
        deleteQueued();
    }
}

TEST_F(BoardTest, WithoutDialogsFromTheFileTheLevelsDialogsComeFromTheScript) {
    scriptDialogs = {{"Level A_BEGIN", 1}};
    if (mApp->levelFactory)
        (void)mApp->levelFactory->createLevel("Level A"); // the level the factory is building
    auto board = makeBoard("<Characters/>", "");
    ASSERT_NE(lastDialogs, nullptr);
    EXPECT_EQ(lastDialogs->names, (std::vector<std::string>{"Level A_BEGIN"}));
    EXPECT_EQ(lastDialogs->buttons, static_cast<DialogSequenceInterface::DialogButtonsHandler*>(board.get()));
    // A board file without "Characters" has no dialog player.
    auto plain = makeBoard("<Dialog/>", "");
    EXPECT_EQ(plain->dialogs(), nullptr);
}

TEST_F(BoardTest, CharacterDialogsStartOnlyWhileTheBoardCanInteract) {
    auto board = makeBoard(dialogFile({"L_BEGIN", "L_END"}), R"(<Tutorial><Sequence name="t"/></Tutorial>)");
    (void)takeCalls();
    // A running tutorial: no dialog, and not even the board's handler.
    lastTutorial->running = true;
    board->startCharDialog(0, nullptr, 0);
    board->startCharDialogNamed("L_END");
    EXPECT_EQ(takeCalls(), (Calls{"dialogs load L_END"}));
    EXPECT_FALSE(board->isGameplayStarted());
    lastTutorial->running = false;
    // By name: unknown names start nothing; a known one ends through the character redirector.
    board->startCharDialogNamed("C");
    EXPECT_EQ(takeCalls(), (Calls{"dialogs load C"}));
    board->startCharDialogNamed("L_BEGIN");
    EXPECT_EQ(takeCalls(), (Calls{"dialogs load L_BEGIN", "dialog L_BEGIN"}));
    lastDialogs->finish();
    EXPECT_EQ(takeCalls(), (Calls{"gameplay"}));
    // In a replay any dialog's end asks for the end dialog on the next update.
    board->replay = true;
    board->startCharDialogNamed("L_BEGIN");
    lastDialogs->finish();
    EXPECT_TRUE(board->isEndDialogRequested());
    (void)takeCalls();
    board->Update();
    EXPECT_EQ(takeCalls(), (Calls{"dialog L_END"}));
}

constexpr const char* kHelpFile = R"(<Help>
    <Sequence name="goal" use_subtype="1"/>
    <Sequence name="plain"/>
    <Sequence name="shuffle" always="1"/>
</Help>)";

class MahjongBoard : public TestBoard {
public:
    using TestBoard::TestBoard;
    [[nodiscard]] std::string getMinigameKind() const override { return "mahjong"; }
};

TEST_F(BoardTest, FullHelpNamesUseTheSubtypeAndTheLastSequencesAlwaysFlag) {
    writeFile("help.xml", kHelpFile);
    MahjongBoard board(mApp.get(), "", "help.xml");
    bool always = true;
    EXPECT_EQ(board.fullHelpName("goal", &always), "minigamemahjonggoal");
    EXPECT_FALSE(always);
    EXPECT_EQ(board.fullHelpName("plain", &always), "minigameplain");
    EXPECT_TRUE(always); // the last sequence's flag
    EXPECT_TRUE(board.hasHelp("goal", true));
    EXPECT_FALSE(board.hasHelp("missing", false));
    EXPECT_EQ(profile().helpSeen.count("minigamemahjonggoal"), 1u); // recorded as unseen
}

TEST_F(BoardTest, SeenHelpShowsOnlyTheReminderUnlessForcedOrAlways) {
    struct Case {
        const char* name;
        const char* topic;
        bool seenBefore;
        bool force;
        bool starts;
    };
    const Case kCases[] = {
        {"unseen", "goal", false, false, true},
        {"seen", "goal", true, false, false},
        {"seen, forced", "goal", true, true, true},
        {"seen, always", "shuffle", true, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto board = makeBoard("", kHelpFile);
        FakeButtons buttons;
        board->setInterfaceWidget(&buttons);
        const std::string full = board->fullHelpName(c.topic, nullptr);
        profile().setHelpSeen(full, c.seenBefore);
        (void)takeCalls();
        board->showHelp(c.topic, c.force);
        EXPECT_TRUE(profile().isHelpSeen(full));
        EXPECT_EQ(takeCalls(), c.starts ? Calls{std::string("help 0 ") + c.topic} : Calls{});
        EXPECT_EQ(buttons.help.mParticles != nullptr, !c.starts); // else the reminder
        board->setInterfaceWidget(nullptr);
    }
}

TEST_F(BoardTest, HelpActionCountsThePressAndPausesTheClockOnlyWhileHelpRuns) {
    auto board = makeBoard("", kHelpFile);
    FakeClock clock;
    board->setClock(&clock);
    board->onHelp();
    EXPECT_EQ(clock.pauses, 1);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHelpPressed), 1);
    EXPECT_FALSE(board->isPlayable()); // help runs
    lastHelp->finish();
    EXPECT_EQ(clock.pauses, 0);
    // A help sequence that does not start leaves the clock running; the press still counts.
    lastHelp->startsRunning = false;
    board->onHelp();
    EXPECT_EQ(clock.pauses, 0);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHelpPressed), 2);
    // Without help sequences: counted, clock untouched.
    auto plain = makeBoard("", "");
    plain->setClock(&clock);
    plain->onHelp();
    EXPECT_EQ(clock.pauses, 0);
    EXPECT_EQ(plain->stats().get(BaseBoard::kStatHelpPressed), 1);
}

TEST_F(BoardTest, MenusAreRefusedInTheStatesThePartsName) {
    enum State { kFree, kPaused, kCompleting, kFailed, kDialog, kMenuOpen };
    struct Case {
        const char* name;
        State state;
        bool shop, confirm, menu, request;
    };
    const Case kCases[] = {
        {"free", kFree, true, true, true, true},
        {"paused", kPaused, false, false, false, false},
        {"completion started", kCompleting, false, false, false, false},
        {"failed", kFailed, true, true, true, false},
        {"dialog running", kDialog, false, false, false, false},
        {"menu open", kMenuOpen, true, true, false, false},
    };
    const char* const kActions[] = {"shop interface/shop.xml", "confirm interface/confirm_progress.xml",
                                    "menu interface/game_menu.xml", "menu interface/game_menu.xml"};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool allowed[] = {c.shop, c.confirm, c.menu, c.request};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // A fresh board each time: the shop and the confirmation pause the board.
            auto board = makeBoard(dialogFile({"A"}), "");
            CommonMenuWidget openMenu(mApp.get());
            switch (c.state) {
            case kPaused:
                board->pause(0);
                break;
            case kCompleting:
                board->levelCompleted();
                break;
            case kFailed:
                board->onTimeRanOut();
                break;
            case kDialog:
                board->startCharDialog(0, nullptr, 0);
                break;
            case kMenuOpen:
                setOpenGameMenu(&openMenu);
                break;
            case kFree:
                break;
            }
            (void)takeCalls();
            switch (i) {
            case 0:
                board->onShop();
                break;
            case 1:
                board->onConfirmProgress();
                break;
            case 2:
                board->onGameMenu();
                break;
            default:
                board->onMenuRequest();
                break;
            }
            EXPECT_EQ(takeCalls(), allowed[i] ? Calls{kActions[i]} : Calls{});
            setOpenGameMenu(nullptr);
            deleteQueued();
        }
    }
}

TEST_F(BoardTest, ProgressConfirmationAnswersTheBoardYesToTheMapNoToPlay) {
    // The box (menus/) answers its owner; here the owner is handed the answer directly.
    CommonMenuWidget* owner = nullptr;
    boardSeamCreators().createConfirmDialog = [&](BaseApp* app, const std::string& path,
                                                  CommonMenuWidget* boxOwner, bool) -> CommonMenuWidget* {
        calls().push_back("confirm " + path);
        owner = boxOwner;
        return new CommonMenuWidget(app);
    };
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        auto board = makeBoard("", "");
        mApp->mLevelRequests.clear();
        owner = nullptr;
        board->onConfirmProgress();
        EXPECT_EQ(owner, board.get()); // without the board as owner nothing would resume it
        EXPECT_EQ(board->pauseCount(), 1);
        if (yes)
            board->onDialogYes();
        else
            board->onDialogNo();
        EXPECT_EQ(board->pauseCount(), 0);
        // (The test data has no level map: the application falls back to the main menu.)
        EXPECT_EQ(!mApp->mLevelRequests.empty() && mApp->mLevelRequests.front() == "LEVEL MAP", yes);
        for (Kit::Widget* widget : std::vector<Kit::Widget*>(mApp->GetWidgetManager()->mWidgets.begin(),
                                                             mApp->GetWidgetManager()->mWidgets.end()))
            if (dynamic_cast<CommonMenuWidget*>(widget) != nullptr && widget != board.get() &&
                widget != mApp->getCurrentWidget()) {
                mApp->GetWidgetManager()->RemoveWidget(widget);
                mApp->SafeDeleteWidget(widget);
            }
        deleteQueued();
    }
}

class AcceptingHandler : public MinigameInterfaceHintHandler {
public:
    [[nodiscard]] bool onHintButtonPressed() override {
        ++presses;
        return accept;
    }
    int presses = 0;
    bool accept = true;
};

TEST_F(BoardTest, ShuffleButtonSpendsItsThreeUsesUnlessCheating) {
    for (const bool cheat : {false, true}) {
        SCOPED_TRACE(cheat ? "cheat mode" : "normal");
        mApp->cheatWord = cheat ? 1 : 0;
        AcceptingHandler handler;
        (void)mApp->takeSounds();
        {
            MinigameInterfaceHint button(mApp->getDefaultFont(), &handler, "shuffle");
            button.usesLeft = 3;
            button.refreshCount();
            ASSERT_GT(button.normalImage.getWidth(), 0);
            const int x = MinigameInterfaceHint::kLeft + 5;
            const int y = MinigameInterfaceHint::kTop + 5;
            for (int i = 0; i < 4; ++i)
                button.mouseDown(x, y);
            EXPECT_EQ(button.usesLeft, cheat ? 3 : 0);
            EXPECT_EQ(button.usedUp, !cheat);
            EXPECT_EQ(button.countText.mText, cheat ? "3" : "0");
            EXPECT_EQ(handler.presses, cheat ? 4 : 3);
            button.mouseDown(MinigameInterfaceHint::kLeft - 1, y); // outside
            EXPECT_EQ(handler.presses, cheat ? 4 : 3);
        }
        const Calls sounds = mApp->takeSounds();
        EXPECT_EQ(sounds.front(), "loadSound sounds/shuffle.ogg shuffle ");
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play shuffle"), cheat ? 4 : 3);
        EXPECT_EQ(sounds.back(), "unloadSound shuffle");
    }
    mApp->cheatWord = 0;
}

TEST_F(BoardTest, HintButtonHoverCursorsAndItsOwnSound) {
    AcceptingHandler handler;
    handler.accept = false;
    (void)mApp->takeSounds();
    {
        MinigameInterfaceHint button(mApp->getDefaultFont(), &handler, "hint");
        button.usesLeft = 3;
        const int width = button.normalImage.getWidth();
        const int height = button.normalImage.getHeight();
        ASSERT_GT(width, 0);
        struct Case {
            int x, y;
            bool inside;
        };
        const Case kCases[] = {
            {197, 542, true},           {197 + width - 1, 542 + height - 1, true},
            {196, 542, false},          {197 + width, 542, false},
            {197, 542 + height, false},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
            mApp->mCursors.clear();
            button.mouseMove(c.x, c.y);
            EXPECT_EQ(button.hover, c.inside);
            EXPECT_EQ(mApp->mCursors, std::vector<int>{c.inside ? 13 : 0});
        }
        mApp->mCursors.clear();
        button.mouseDown(200, 545); // refused: no use is spent
        EXPECT_EQ(mApp->mCursors, std::vector<int>{14});
        EXPECT_EQ(button.usesLeft, 3);
    }
    // A hint button neither loads nor unloads the shuffle sound, which a shuffle button of the
    // next board may hold.
    for (const std::string& line : mApp->takeSounds())
        EXPECT_EQ(line.find("shuffle"), std::string::npos) << line;
}

} // namespace
} // namespace board_test
