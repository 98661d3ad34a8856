// The tab pages of the hall's interface lie on one place of the screen: the page of the selected
// tab hides the pages behind it wherever its body covers them. Checked on drawn frames: what a
// hidden page holds leaves the selected page's pixels as they are.

#include "tests/app/tb_app_fixture.h"

#include "boards/objectives.h"
#include "boards/tabs.h"
#include "framework/widgets/widget_manager.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/task_shower.h"

#include "platform/frame_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tbapp_test::TbAppTest;

class TabPagesFrame : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/ as it is: its level list, configuration, texts and the sample levels.
        useGameData();
    }

    // The pixels inside `area` (screen coordinates), row by row, of the second of two whole
    // frames drawn now, with nothing updated in between: the device carries a little drawing
    // state from one frame to the next, which may move a pixel of the first by a level.
    static std::vector<std::uint32_t> pixelsIn(TbApp& app, const Kit::Rect& area) {
        for (int i = 0; i < 2; ++i) {
            kit_test::AdvanceClock(20);
            app.GetWidgetManager()->MarkAllDirty();
            app.mForceRedraw = true;
            app.DrawDirty();
        }
        const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
        std::vector<std::uint32_t> pixels;
        for (int y = area.mY; y < area.mY + area.mHeight; ++y)
            for (int x = area.mX; x < area.mX + area.mWidth; ++x)
                if (x >= 0 && y >= 0 && x < frame.width && y < frame.height)
                    pixels.push_back(frame.pixels[static_cast<std::size_t>(y) * frame.width + x]);
        return pixels;
    }

    // The selected page's opaque body on screen.
    static Kit::Rect bodyOnScreen(Tab& page) {
        Kit::Rect area = page.opaqueArea();
        const Kit::Point at = page.GetAbsPos();
        area.mX += at.mX;
        area.mY += at.mY;
        return area;
    }
};

TEST_F(TabPagesFrame, TheSelectedPageHidesWhatThePagesBehindItHold) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->LoadingThreadCompleted();
    windows().InjectActivation(true);
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    app->goToLevel("Sample Hall", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Hall"));
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app, [&] { return board->gameplayStartDone(); });
    runUpdates(
        *app, [&] { return board->gameplayStartDone(); }, 300);
    ASSERT_TRUE(board->gameplayStartDone());

    tb_ispy::TaskShower* tasks = board->taskPanel();
    Objectives* goal = board->objectives();
    C2Inventory* items = board->inventory();
    ASSERT_TRUE(tasks != nullptr && goal != nullptr && items != nullptr);
    ASSERT_NE(goal->mCurrentText, nullptr);
    TabControl& control = board->tabControl();
    const std::vector<Tab*> pages = {tasks, goal, items};

    // The goal text (any fade of the placeholder over) is drawn on its own page, inside the
    // body that the other pages compare.
    stepUpdates(*app, 300);
    ASSERT_TRUE(goal->mFadingTexts.empty());
    const auto takeGoalText = [&] {
        graphic::GraphicPtr text = goal->mCurrentText;
        goal->mCurrentText = nullptr;
        return text;
    };
    control.selectTab(goal->button());
    const Kit::Rect goalBody = bodyOnScreen(*goal);
    ASSERT_GT(goalBody.mWidth * goalBody.mHeight, 0);
    const std::vector<std::uint32_t> withText = pixelsIn(*app, goalBody);
    graphic::GraphicPtr text = takeGoalText();
    EXPECT_NE(pixelsIn(*app, goalBody), withText);
    goal->mCurrentText = text;

    // With the task panel or the inventory selected, neither the goal text nor whole pages
    // behind change a pixel of the selected page's body.
    for (Tab* selected : {static_cast<Tab*>(tasks), static_cast<Tab*>(items)}) {
        SCOPED_TRACE(selected == tasks ? "tasks selected" : "inventory selected");
        control.selectTab(selected->button());
        const Kit::Rect body = bodyOnScreen(*selected);
        ASSERT_GT(body.mWidth * body.mHeight, 0);
        const std::vector<std::uint32_t> shown = pixelsIn(*app, body);

        text = takeGoalText();
        EXPECT_EQ(pixelsIn(*app, body), shown) << "the goal text shows through";
        goal->mCurrentText = text;

        for (Tab* page : pages)
            if (page != selected) page->mVisible = false;
        EXPECT_EQ(pixelsIn(*app, body), shown) << "the pages behind show through";
        for (Tab* page : pages)
            page->mVisible = true;
    }
}

} // namespace
