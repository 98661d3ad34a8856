// What a player sees and can do on the front end's screens, played on data/ through the input
// queue: the market's tutorial tips on the screen beside what their spotlight shows, the keys
// of the boxes (Escape cancels, Enter confirms), the player list and the name field, a click on a
// menu button under a resting pointer, and the locked entries of the extras.

#include "effects/four_state_button.h"
#include "framework/widgets/edit_widget.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/task_shower.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/app/scripted_run.h"

#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tbapp_test::GameRunTest;

const std::string kMarket = "(01)_Tollamberine_01_Fruits";

class FrontEndManners : public GameRunTest {
protected:
    static bool inside(const Kit::Rect& outer, const Kit::Rect& inner) {
        return inner.mX >= outer.mX && inner.mY >= outer.mY && inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
               inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
    }
    static bool overlaps(const Kit::Rect& a, const Kit::Rect& b) {
        return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
    }
    static Kit::Rect onScreen(Kit::Widget& w) {
        const Kit::Point at = w.GetAbsPos();
        return {at.mX, at.mY, w.mWidth, w.mHeight};
    }
};

// The market's tutorial: the first tip speaks of the task panel while the spotlight shows the
// panel, the second of the stalls while it shows a stall; every tip lies wholly on the screen,
// off its spotlight, its text in the parchment colour of the game's other tips (the file's
// colour read red, green, blue, alpha).
TEST_F(FrontEndManners, TheMarketTutorialShowsEachTipOnTheScreenBesideItsSpotlight) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, kMarket);
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    const auto tutorial = [&] { return dynamic_cast<TutorialSequence*>(board->tutorial()); };
    (void)clickThroughDialog(*app, [&] { return tutorial() != nullptr && tutorial()->isRunning(); });
    TutorialSequence* player = tutorial();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isRunning());
    EXPECT_EQ(player->holder().mTextColor, Kit::Color(244, 236, 216, 255));
    ASSERT_NE(board->taskPanel(), nullptr);
    const Kit::Rect panel = onScreen(*board->taskPanel());
    const Kit::Rect screen(0, 0, app->mWidth, app->mHeight);

    const auto& groups = player->groups(player->currentSequence());
    ASSERT_EQ(groups.size(), 2u);
    const char* texts[] = {"task panel", "stalls"};
    for (int group = 0; group < 2; ++group) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(stepUntil(*app, [&] {
            return player->currentGroup() == group && !player->holder().tips().empty() && !player->holder().isTyping();
        }, 600));
        (void)drawFrame(*app);  // a frame lays its text out, and grows to it, when first drawn
        const Kit::Rect spot = groups[static_cast<std::size_t>(group)]->spot;
        if (group == 0) {
            EXPECT_TRUE(inside(spot, panel)) << panel.mX << "," << panel.mY << " " << panel.mWidth << "x" << panel.mHeight;
        }
        ASSERT_EQ(player->holder().tips().size(), 1u);
        const ToolTipRequest& tip = player->holder().tips().front();
        EXPECT_NE(tip.text.find(texts[group]), std::string::npos) << tip.text;
        const Kit::Rect frame = onScreen(*tip.frame);
        EXPECT_TRUE(inside(screen, frame)) << frame.mX << "," << frame.mY << " " << frame.mWidth << "x" << frame.mHeight;
        EXPECT_FALSE(overlaps(frame, spot));
        click(*app, spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
    }
    EXPECT_TRUE(clickThroughSequence(*app, player));
}

} // namespace
