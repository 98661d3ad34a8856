// The loading screen on a headless game application with its level loader: the hint texts by
// draw count, when the loader is released and sped up, the end of the screen once the loader
// has finished, and the captured picture during the slide-out. The hand-over of a built board
// is played in the whole game (tests/app/front_end_dialogs_test.cpp).

#include "menus/dialogs/loading_board.h"

#include "framework/widgets/widget_manager.h"
#include "game/level_loader.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

using interface_test::InterfaceAppTest;

class LoadingBoardTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.5f;
    }
    void TearDown() override {
        if (mApp && mApp->levelLoader) {
            mApp->levelLoader->endDelay();
            mApp->levelLoader->cancel();
        }
        if (mApp) {
            mApp->loadingScreen = nullptr;
            menu_test::dropOpenBoxes(*mApp);
        }
        InterfaceAppTest::TearDown();
    }
    LoadingBoard* open() {
        auto* screen = new LoadingBoard(mApp.get());
        screen->Resize(0, 0, 1024, 768);
        mApp->GetWidgetManager()->AddWidget(screen);
        mApp->loadingScreen = screen;
        return screen;
    }
    // A load that waits in its start hold until the screen releases it: the loader idles on the
    // test's clock, which its sleeps move on, so the hold is as long as a 32-bit tick allows.
    void holdLoad() { ASSERT_TRUE(mApp->levelLoader->start("(01)_Tollamberine_01_Fruits", 0, 1, 4.0e6f)); }
};

TEST_F(LoadingBoardTest, HintsChangeByDrawsCountedBeforeTheChoice) {
    auto screen = std::make_unique<LoadingBoard>(mApp.get());
    ASSERT_EQ(screen->textPeriod(), 10);
    ASSERT_EQ(screen->texts().size(), 3u);
    const std::string text[3] = {mApp->texts->getText("LOADING_HINT_1"),
                                 mApp->texts->getText("LOADING_HINT_2"),
                                 mApp->texts->getText("LOADING_HINT_3")};
    auto canvas = interface_test::makeImage(64, 64, 0);
    Kit::Graphics g(canvas.get());
    for (int draw = 1; draw <= 40; ++draw) {
        screen->Draw(&g);
        ASSERT_EQ(screen->drawCount(), draw);
        const int expected = draw < 10 ? 0 : draw < 20 ? 1 : draw < 30 ? 2 : draw < 40 ? 0 : 1;
        EXPECT_EQ(screen->textForDraw(screen->drawCount()), text[expected]) << "draw " << draw;
    }
}

TEST_F(LoadingBoardTest, APeriodBelowOneKeepsThirtyAndAFileThatDoesNotLoadShowsNoText) {
    struct Case {
        const char* file; // null: no file
        int period;
        std::size_t texts;
    };
    const Case cases[] = {
        {R"(<QuestionText text1="LOADING_HINT_1" update="0"/>)", 30, 3},
        {R"(<QuestionText text1="LOADING_HINT_1" update="-4"/>)", 30, 3},
        {R"(<QuestionText text1="LOADING_HINT_1" update="x"/>)", 30, 3},
        {"<QuestionText", 30, 0},
        {nullptr, 30, 0},
    };
    auto canvas = interface_test::makeImage(64, 64, 0);
    Kit::Graphics g(canvas.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        std::filesystem::remove(LoadingBoard::kPath);
        if (c.file != nullptr) std::ofstream(LoadingBoard::kPath) << c.file;
        LoadingBoard screen(mApp.get());
        EXPECT_EQ(screen.textPeriod(), c.period);
        EXPECT_EQ(screen.texts().size(), c.texts);
        for (int draw = 0; draw < 70; ++draw)
            screen.Draw(&g);
        if (c.texts == 0) {
            EXPECT_EQ(screen.textForDraw(screen.drawCount()), "");
        }
    }
}

TEST_F(LoadingBoardTest, TheLoaderIsSpedUpOnlyOnceSlideAndPictureFadeHaveEnded) {
    holdLoad();
    LoadingBoard* screen = open();
    int updates = 0;
    while (screen->isAppearing() && updates < 200) {
        EXPECT_EQ(mApp->levelLoader->getPriority(), 1) << "update " << updates;
        screen->Update();
        ++updates;
    }
    // The slide and the fade each take the window-animation time; the update after them
    // releases the loader.
    EXPECT_GE(updates, 50);
    EXPECT_EQ(mApp->levelLoader->getPriority(), 1);
    screen->Update();
    // Released, the loader may build the level and hand its priority back before this reads it.
    EXPECT_FALSE(mApp->levelLoader->isDelaying());
    EXPECT_TRUE(mApp->levelLoader->getPriority() == 5 || mApp->levelLoader->isFinished());
}

TEST_F(LoadingBoardTest, AFinishedLoaderEndsTheScreenAndThePictureStaysWhileItSlidesOut) {
    ASSERT_TRUE(mApp->levelLoader->isFinished()); // nothing loading: finished without a board
    LoadingBoard* screen = open();
    screen->Update();
    // Finished before the slide-in ended: the screen goes at once, nothing handed over.
    EXPECT_TRUE(screen->isDisappearing());
    EXPECT_FALSE(screen->handedOver());

    std::weak_ptr<const void> alive = screen->lifetimeToken();
    int alphaLow = 255;
    for (int i = 0; i < 200 && screen->mWidgetManager != nullptr; ++i) {
        screen->Update();
        if (screen->mWidgetManager != nullptr)
            alphaLow = std::min(alphaLow, screen->screenshot()->mColor.mAlpha);
    }
    EXPECT_EQ(screen->mWidgetManager, nullptr);
    EXPECT_EQ(mApp->loadingScreen, nullptr); // the slot does not keep a deleted screen
    // The fade restarts at every update: the picture never fades by more than one step.
    EXPECT_GE(alphaLow, 240);
    deleteQueued();
    EXPECT_TRUE(alive.expired());
}

TEST_F(LoadingBoardTest, ALoaderFinishingOnceTheScreenHasSlidInEndsItOnThatUpdate) {
    holdLoad();
    LoadingBoard* screen = open();
    for (int i = 0; i < 200 && screen->isAppearing(); ++i)
        screen->Update();
    screen->Update(); // the first update after the slide-in and fade releases the loader
    EXPECT_FALSE(mApp->levelLoader->isDelaying());
    // This application builds no board for the level: the loader finishes without one.
    for (int i = 0; i < 6000 && !mApp->levelLoader->isFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(mApp->levelLoader->isFinished());
    EXPECT_FALSE(screen->isDisappearing());
    screen->Update();
    EXPECT_TRUE(screen->isDisappearing());
}

} // namespace
