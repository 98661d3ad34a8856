// The keyboard focus around a level's end on data/, headless, on the executable's wiring: Alt+Enter
// while "Sample Rooms" plays its end transition (after the guide's closing line) makes a new window, so the
// old one's deactivation pauses the board and the new one's activation (delivered with the next window
// messages, alone or together with a key) resumes it. The level is still left once, through the transition
// and the journal over the next level's load, and the next board ends up running with the keys, not paused
// for good: the focus gain does not end the level a second time (which showed the next level at once, before
// an Enter in the same messages opened its pause menu that the old board's deletion then took away).

#include "tests/app/scripted_run.h"

#include "boards/base_board.h"
#include "boards/game_menu_seam.h"
#include "boards/recharge_skip_button.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kFocusRoomsLevel = "Sample Rooms";
constexpr const char* kFocusNextLevel = "Sample Match3";

class FocusHandoverRun : public tbapp_test::GameRunTest {
protected:
    // "Sample Rooms" ended by its skip button; its end transition is running.
    std::unique_ptr<TbApp> roomsEnding() {
        auto app = startActiveAtTheMainMenu();
        enterLevelAlone(*app, kFocusRoomsLevel);
        auto* rooms = dynamic_cast<C2ISpySokobanRooms*>(app->getCurrentWidget());
        EXPECT_NE(rooms, nullptr);
        if (rooms == nullptr) return app;
        RechargeSkipButton* skip = rooms->skipButton();
        EXPECT_NE(skip, nullptr);
        if (skip == nullptr) return app;
        EXPECT_TRUE(stepUntil(
            *app,
            [&] {
                return skip->isReady() && !skip->mDisabled && rooms->animator().findSlide(skip) == nullptr;
            },
            800));
        click(*app, screenCentre(*skip));
        // The level's end effects and the guide's closing line, clicked through, then the
        // transition: a wait on the game's state, bound by the hang bound of real time only.
        (void)clickThroughDialog(*app, [&] { return app->transition != nullptr; });
        EXPECT_NE(app->transition, nullptr);
        return app;
    }
    // Alt+Enter: the window is made again; the old one's deactivation is delivered now, the new
    // one's activation with the next messages.
    void altEnter(TbApp& app) {
        windows().InjectKeyDown(platform::VK_MENU);
        windows().InjectKeyPress(platform::VK_RETURN);
        windows().InjectKeyUp(platform::VK_MENU);
        pump(app);
    }
    // Alt+Enter during the transition, a few updates, then the next messages (with an Enter key
    // when `withEnter`): the level is left once, through the journal, and the next board runs.
    void altEnterWhileTheLevelEnds(bool withEnter) {
        auto app = roomsEnding();
        ASSERT_NE(app->transition, nullptr);
        auto* rooms = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
        ASSERT_NE(rooms, nullptr);
        altEnter(*app);
        EXPECT_FALSE(app->mActive);
        EXPECT_EQ(rooms->pauseCount(), 1);
        stepUpdates(*app, 5);
        ASSERT_NE(app->transition, nullptr);
        if (withEnter) windows().InjectKeyPress(platform::VK_RETURN);
        pump(*app);
        EXPECT_TRUE(app->mActive);
        // Still the transition of the one level end: no second end showed the next level at once.
        EXPECT_EQ(app->currentLevelName, kFocusRoomsLevel);
        EXPECT_EQ(openGameMenu(), nullptr);
        // The journal over the next level's load, which the loading thread starts.
        runUpdates(*app, [&] { return app->journalShown; });
        ASSERT_TRUE(app->journalShown);
        EXPECT_EQ(app->currentLevelName, kFocusRoomsLevel);
        leaveForTheNextLevel(*app, kFocusRoomsLevel);
        ASSERT_EQ(app->currentLevelName, kFocusNextLevel);
        ASSERT_TRUE(stepUntilJournalGone(*app));
        auto* next = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->pauseCount(), 0);
        EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, next);
        EXPECT_EQ(openGameMenu(), nullptr);
        app->Shutdown();
    }
};

TEST_F(FocusHandoverRun, AltEnterWhileTheLevelEndsThenTheActivationAlone) {
    altEnterWhileTheLevelEnds(false);
}

TEST_F(FocusHandoverRun, AltEnterWhileTheLevelEndsThenTheActivationWithAnEnterKey) {
    altEnterWhileTheLevelEnds(true);
}

} // namespace
