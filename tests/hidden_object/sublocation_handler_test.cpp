// The board's sublocation handler on the current board of a headless game application: the
// skip button and help page when a sublocation opens, the skip button when it closes, and
// the ambient set and the show or hide sound (in the recording sound system) when the stack
// of open sublocations changes.

#include "hidden_object/sublocation_handler.h"

#include "media/ambient_sounds.h"
#include "scene/sublocation_base.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using board_test::calls;

// The board base recording its skip button.
class SkipBoard : public board_test::TestBoard {
public:
    using TestBoard::TestBoard;
    void showSkipButton(bool show, float time) override {
        calls().push_back(std::string("skip ") + (show ? "on " : "off ") + std::to_string(time).substr(0, 3));
    }
};

class BoardSublocationHandlerTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Two ambient sets whose sounds wait a second before they play.
        std::filesystem::create_directories("test_env");
        writeFile("test_env/room.ini", "[tick]\ndelay=1\n");
        writeFile("test_env/drawer.ini", "[creak]\ndelay=1\n");
        writeFile("test_help.xml", R"(<Help><Sequence name="drawer"/></Help>)");
        Ambients::setAmbientFolders("test_env/", "test_sounds/");
    }
    void TearDown() override {
        Ambients::setAmbientFolders("", "");
        BoardTest::TearDown();
    }

    // A SkipBoard as the application's current board with a help page "drawer", its own
    // ambient set "room" active and the set "drawer" loaded (paused) beside it.
    SkipBoard& currentBoard() {
        auto board = std::make_unique<SkipBoard>(mApp.get(), "", "test_help.xml");
        board->Resize(0, 0, 1024, 768);
        SkipBoard& ref = *board;
        mApp->setCurrentWidget(std::move(board));
        ref.loadAmbients("room");
        EXPECT_EQ(ref.ambients()->loadAmbient("drawer"), 0);
        return ref;
    }
    std::unique_ptr<ispy::SubLocationBase> sublocation(const std::string& name, const std::string& xml) {
        auto made = std::make_unique<ispy::SubLocationBase>();
        made->init(name, nullptr, nullptr, element(xml, "SubLocation"));
        return made;
    }
    // Whether the holder's set plays (not paused).
    static bool playing(SkipBoard& board, const std::string& set) {
        const Ambients::AmbientSounds* sounds = board.ambients()->find(set);
        return sounds != nullptr && sounds->getPauseCount() == 0;
    }
    // The sound system's "play" lines.
    Calls plays() {
        Calls out;
        for (const std::string& line : mApp->takeSounds())
            if (line.rfind("play ", 0) == 0) out.push_back(line);
        return out;
    }

    ispy::BoardSublocationHandler handler;
};

TEST_F(BoardSublocationHandlerTest, OpeningAndClosingSwitchTheSkipButtonAndShowTheHelpPageOnce) {
    SkipBoard& board = currentBoard();
    dynamic_cast<board_test::FakeTutorial*>(board.help())->role = "help";
    const auto drawer =
        sublocation("drawer", R"(<SubLocation><Interface skip="1" skiptime="2.5"/></SubLocation>)");
    const auto shelf = sublocation("shelf", R"(<SubLocation/>)");
    (void)takeCalls();

    handler.opened(drawer.get());
    EXPECT_EQ(takeCalls(), (Calls{"skip on 2.5", "help 0 drawer"}));
    handler.closed(drawer.get());
    EXPECT_EQ(takeCalls(), (Calls{"skip off 2.5"}));
    // The page was seen: the board's rules give only the reminder now.
    handler.opened(drawer.get());
    EXPECT_EQ(takeCalls(), (Calls{"skip on 2.5"}));

    // No skipping and no page: nothing.
    handler.opened(shelf.get());
    handler.closed(shelf.get());
    EXPECT_EQ(takeCalls(), Calls{});
}

TEST_F(BoardSublocationHandlerTest, TheStackDecidesTheAmbientSetAndTheShowOrHideSound) {
    SkipBoard& board = currentBoard();
    const auto drawer = sublocation(
        "drawer", R"(<SubLocation ambientsId="drawer" sound_show="drawer_in" sound_hide="drawer_out"/>)");
    const auto box = sublocation("box", R"(<SubLocation ambientsId="room"/>)");
    ASSERT_TRUE(playing(board, "room"));
    ASSERT_FALSE(playing(board, "drawer"));
    // Loaded, so that the recording system knows while they play.
    for (const char* id : {"drawer_in", "drawer_out", "sublocation_show", "sublocation_hide"})
        ASSERT_TRUE(mApp->mSounds->loadSound(std::string("sounds/") + id + ".ogg", id, "sfx"));
    (void)plays();

    // The drawer opens: its set plays, the board's pauses, its show sound.
    handler.shown(drawer.get(), drawer.get(), true);
    EXPECT_TRUE(playing(board, "drawer"));
    EXPECT_FALSE(playing(board, "room"));
    EXPECT_EQ(plays(), Calls{"play drawer_in"});

    // The box opens over it, then closes while the drawer stays: the show sounds.
    handler.shown(box.get(), box.get(), true);
    EXPECT_TRUE(playing(board, "room"));
    EXPECT_EQ(plays(), Calls{"play sublocation_show"});
    mApp->mSounds->stop("sublocation_show");
    handler.shown(drawer.get(), box.get(), false);
    EXPECT_TRUE(playing(board, "drawer"));
    EXPECT_FALSE(playing(board, "room"));
    EXPECT_EQ(plays(), Calls{"play sublocation_show"});

    // The last one closes: its hide sound, and the board's own set again.
    handler.shown(nullptr, drawer.get(), false);
    EXPECT_TRUE(playing(board, "room"));
    EXPECT_FALSE(playing(board, "drawer"));
    EXPECT_EQ(plays(), Calls{"play drawer_out"});

    // A sound still playing is not started again.
    handler.shown(nullptr, drawer.get(), false);
    EXPECT_EQ(plays(), Calls{});
}

TEST_F(BoardSublocationHandlerTest, WithoutABoardOnlyTheSoundsPlay) {
    const auto drawer = sublocation("drawer", R"(<SubLocation><Interface skip="1"/></SubLocation>)");
    (void)takeCalls();
    (void)plays();
    handler.opened(drawer.get());
    handler.shown(drawer.get(), drawer.get(), true);
    handler.closed(drawer.get());
    handler.shown(nullptr, drawer.get(), false);
    EXPECT_EQ(takeCalls(), Calls{});
    EXPECT_EQ(plays(), (Calls{"play sublocation_show", "play sublocation_hide"}));
}

} // namespace
