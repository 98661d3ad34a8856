// The game started with "-developer" on data/, its level list starting with the tests' own board's
// test market: the level list is the first board, its extras box records the web address it
// opens and closes again, and on the test market the developer keys open the shop (F6) and the
// rectangle editor (F7), each played through the input queue. Three frames against reviewed
// pictures.

#include "tests/app/scripted_run.h"

#include "boards/base_board.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "framework/widgets/button_widget.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "menus/dialogs/extras_menu_board.h"
#include "menus/dialogs/menu_board.h"
#include "menus/dialogs/rect_editor.h"
#include "menus/dialogs/shop_dialog.h"
#include "platform/crt_random.h"
#include "platform/shell.h"
#include "platform/window_messages.h"
#include "scene/embedded_ispy.h"
#include "scene/level.h"
#include "scene/sublocation_fader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

const std::string kDeveloperMarket = tbapp_test::kTestMarket;
constexpr int kKeyShop = platform::VK_F1 + 5;       // F6
constexpr int kKeyRectEditor = platform::VK_F1 + 6; // F7

class DeveloperRun : public tbapp_test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        writeFile("levels.xml", tbapp_test::withTestMarketFirst(readFile("levels.xml")));
    }
    void TearDown() override {
        developerMode = false;
        platform::GetRecordingShell().Reset();
        GameRunTest::TearDown();
    }
    // The game in developer mode, started on its level list (null when another board shows).
    std::unique_ptr<TbApp> startOnTheList(MenuBoard*& list) {
        auto app = std::make_unique<TbApp>("-developer", mWiring);
        app->Init();
        app->LoadingThreadCompleted();
        list = dynamic_cast<MenuBoard*>(app->getCurrentWidget());
        return app;
    }
    void press(TbApp& app, int key, int modifier = 0) {
        if (modifier != 0) windows().InjectKeyDown(modifier);
        windows().InjectKeyPress(key);
        if (modifier != 0) windows().InjectKeyUp(modifier);
        pump(app);
        tbapp_test::stepGame(app, 0);
    }
    // A drag with the left button through the input queue.
    void drag(TbApp& app, Kit::Point from, Kit::Point to) {
        moveTo(app, from.mX, from.mY);
        windows().InjectMouseButton(platform::MouseButton::Left, true);
        pump(app);
        moveTo(app, (from.mX + to.mX) / 2, (from.mY + to.mY) / 2);
        moveTo(app, to.mX, to.mY);
        windows().InjectMouseButton(platform::MouseButton::Left, false);
        pump(app);
        tbapp_test::stepGame(app, 0);
    }
};

TEST_F(DeveloperRun, TheLevelListItsExtrasAndTheDeveloperKeysOnAPlayedBoard) {
    platform::GetRecordingShell().Reset();
    MenuBoard* list = nullptr;
    auto app = startOnTheList(list);
    ASSERT_NE(list, nullptr);
    const std::vector<std::string>& lines = list->levelList()->mLines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kDeveloperMarket);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Main Menu"), lines.end());
    seconds(*app, 0.2f);
    compareFrame(*app, "developer_level_list");

    // Extras: the website button records its address and the box stays; close gives the focus
    // back to the list.
    Kit::Widget* focusBefore = app->GetWidgetManager()->mFocusWidget;
    platform::SRand(45);
    click(*app, screenCentre(*list->button(MenuBoard::kExtras)));
    auto* extras = topmost<ExtrasMenuBoard>(*app);
    ASSERT_NE(extras, nullptr);
    ASSERT_TRUE(slidIn(*app, *extras));
    click(*app, centreOf(*extras->button(0)));
    const std::vector<platform::RecordingShell::Request> requests = platform::GetRecordingShell().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"https://example.org/quendal"}));
    EXPECT_TRUE(requests[0].accepted);
    click(*app, centreOf(*extras->button(1))); // a key ./cfg.xml lacks
    EXPECT_EQ(platform::GetRecordingShell().Requests().size(), 1u);
    EXPECT_EQ(topmost<ExtrasMenuBoard>(*app), extras);
    click(*app, centreOf(*extras->button(2)));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return topmost<ExtrasMenuBoard>(*app) == nullptr; }, 200));
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, focusBefore);

    // The test market from its row of the list, its opening dialog played through.
    const int row = static_cast<int>(std::find(lines.begin(), lines.end(), kDeveloperMarket) - lines.begin());
    Kit::ListWidget* levels = list->levelList();
    const int itemHeight = levels->GetItemHeight();
    click(*app, levels->mX + 10, levels->mY + 4 + row * itemHeight + itemHeight / 2);
    ASSERT_TRUE(stepUntilShown(*app, kDeveloperMarket));
    auto* board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->isGameplayStarted(); });
    seconds(*app, 2.0f);
    if (board->tutorial() != nullptr && board->tutorial()->isRunning()) {
        ASSERT_TRUE(clickThroughSequence(*app, board->tutorial()));
    }
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->pauseCount() == 0; }, 300));

    // F6: the shop over the board, which pauses; every board answers 0, so the budget is 0.
    platform::SRand(45);
    press(*app, kKeyShop);
    auto* shop = topmost<ShopDialog>(*app);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(board->pauseCount(), 1);
    ASSERT_TRUE(slidIn(*app, *shop));
    EXPECT_EQ(shop->panelOrigin(), Kit::Point(223, 24));
    // The first shop of the profile shows its help by itself; clicked through, it leaves the shop.
    tbapp_test::stepGame(*app, 0);
    ASSERT_NE(shop->helpSequence(), nullptr);
    EXPECT_TRUE(clickThroughSequence(*app, shop->helpSequence()));
    click(*app, screenCentre(*shop->picker(1)->plusButton()));
    EXPECT_EQ(shop->value(0), 0);
    EXPECT_EQ(shop->value(1), 0);
    compareFrame(*app, "developer_shop");
    click(*app, centreOf(*shop->continueButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return topmost<ShopDialog>(*app) == nullptr; }, 200));
    EXPECT_EQ(board->pauseCount(), 0);

    // F7: the rectangle editor over the board: a drag measured, copied, stored, then closed.
    app->GetWidgetManager()->SetFocus(board);
    press(*app, kKeyRectEditor);
    auto* editor = topmost<RectEditor>(*app);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(app->GetWidgetManager()->mFocusWidget, editor);
    drag(*app, {300, 200}, {100, 50});
    EXPECT_EQ(editor->rectLine(), "Rect: 100 : 50 (200 : 150)");
    press(*app, 'C', platform::VK_CONTROL);
    EXPECT_EQ(app->WindowSys().GetClipboardText(), "100, 50, 200, 150");
    press(*app, 'S', platform::VK_CONTROL);
    drag(*app, {420, 300}, {520, 360});
    compareFrame(*app, "developer_rect_editor");
    press(*app, 'W', platform::VK_SHIFT);
    EXPECT_EQ(topmost<RectEditor>(*app), nullptr);
}

// "Sample Rooms" opened from its row of the list, as a developer does: the door opens the room,
// and once its fade is over a press on its lamp gives the lamp's remark at the pointer, in the
// words of the game's one text table (the same as through the story).
TEST_F(DeveloperRun, TheLampOfSampleRoomsOpenedFromTheListSpeaks) {
    MenuBoard* list = nullptr;
    auto app = startOnTheList(list);
    ASSERT_NE(list, nullptr);
    const std::vector<std::string>& lines = list->levelList()->mLines;
    const auto at = std::find(lines.begin(), lines.end(), "Sample Rooms");
    ASSERT_NE(at, lines.end());
    const int row = static_cast<int>(at - lines.begin());
    Kit::ListWidget* levels = list->levelList();
    const int itemHeight = levels->GetItemHeight();
    click(*app, levels->mX + 10, levels->mY + 4 + row * itemHeight + itemHeight / 2);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Rooms"));
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->isGameplayStarted(); });
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->pauseCount() == 0; }, 300));
    ispy::Interface* scene = board->getInterface();
    ispy::Level* corridor = scene->getCurrentLevel();
    auto* room = dynamic_cast<ispy::EmbeddedISpy*>(corridor->findSublocation("room"));
    ASSERT_NE(room, nullptr);
    click(*app, pointOn(corridor->findObject("room_door")));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return room->isOpen() && room->mFader->isIdle(); }, 300));
    ispy::Object* lamp = scene->getCurrentLevel()->findObject("lamp");
    ASSERT_NE(lamp, nullptr);
    auto* bubble = dynamic_cast<tb::TbMessageShower*>(scene->getMessageShower());
    ASSERT_NE(bubble, nullptr);
    click(*app, pointOn(lamp));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return bubble->hasTips(); }, 200));
    EXPECT_EQ(bubble->tips().back().text, "The lamp is still warm.");
    app->Shutdown();
}

} // namespace
