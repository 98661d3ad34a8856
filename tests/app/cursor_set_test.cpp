// The game's cursors on its own data, headless: the cursor set of "./globals.xml" drawn by the
// cursor widget at the mouse, with its hot spot, aliases, the lock and the freeze, and the
// system arrow while the mouse is outside the window.

#include "game/tb_app.h"
#include "tests/app/tb_app_fixture.h"

#include "app/wiring.h"
#include "boards/app_cursor_service.h"
#include "tests/app/test_board.h"
#include "tests/framework/app_test_support.h"

#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kMouseX = 300;
constexpr int kMouseY = 200;

class CursorSetTest : public tbapp_test::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        // The main menu without its painted scene, so the area under the cursor is one colour.
        std::string levels = readFile("levels.xml");
        const std::string layout = R"( xml_cfg_path="tb/main_menu.xml")";
        const std::size_t at = levels.find(layout);
        ASSERT_NE(at, std::string::npos);
        writeFile("levels.xml", levels.erase(at, layout.size()));
    }

    // The game started on its data and shown up to its main menu.
    void start(TbApp& app) {
        app.Init();
        ASSERT_TRUE(app.mInitialized);
        ASSERT_NE(app.mDDInterface, nullptr);
        app.LoadingThreadCompleted();
        tbapp_test::stepGameUntil(app, [&] { return isMainMenu(app); });
        ASSERT_TRUE(isMainMenu(app));
    }
    static bool isMainMenu(TbApp& app) {
        if (auto* menu = dynamic_cast<C2MainMenu*>(app.getCurrentWidget()))
            return menu->record().name == "Main Menu";
        if (auto* board = dynamic_cast<tbapp_test::PlainBoard*>(app.getCurrentWidget()))
            return board->title == "Main Menu";
        auto* board = dynamic_cast<tbapp_test::TestBoard*>(app.getCurrentWidget());
        return board != nullptr && board->title == "Main Menu";
    }
    static void step(TbApp& app) { tbapp_test::stepGame(app, 0); }
    // The mouse moved to a point of the window's client area, and the messages handled.
    void moveMouse(TbApp& app, int x, int y) {
        windows().InjectMouseMove(app.WindowSys().ClientToScreen(app.mMainWindow, {x, y}));
        app.WindowSys().PumpMessages();
        while (app.DispatchQueuedMessage()) {
        }
    }
    // One update, then the screen drawn and presented.
    static const platform::Frame& frame(TbApp& app) {
        step(app);
        app.mForceRedraw = true;
        app.DrawDirty();
        return platform::GetHeadlessFrameSink().LastFrame();
    }

    // How many of the picture's opaque pixels the frame shows with the picture's hot spot on
    // the mouse, as a share of them (sub-pixel placement may round a channel a little).
    static double shareShown(const platform::Frame& shown, Kit::Image* picture, int hotX, int hotY) {
        auto* image = dynamic_cast<Kit::MemoryImage*>(picture);
        if (image == nullptr) return 0;
        const std::uint32_t* bits = image->GetBits();
        int opaque = 0;
        int matching = 0;
        for (int y = 0; y < image->mHeight; ++y) {
            for (int x = 0; x < image->mWidth; ++x) {
                const std::uint32_t want = bits[y * image->mWidth + x];
                if ((want >> 24) != 0xFF) continue;
                ++opaque;
                const int fx = kMouseX - hotX + x;
                const int fy = kMouseY - hotY + y;
                const std::uint32_t got = shown.pixels[static_cast<std::size_t>(fy) * shown.width + fx];
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(static_cast<int>((want >> shift) & 0xFF) -
                                            static_cast<int>((got >> shift) & 0xFF)) <= 6;
                matching += near ? 1 : 0;
            }
        }
        return opaque == 0 ? 0 : static_cast<double>(matching) / opaque;
    }
    // Every pixel of the 32 x 32 area at the mouse shows the board's background.
    static bool areaIsBackground(const platform::Frame& shown) {
        const std::uint32_t background =
            shown.pixels[static_cast<std::size_t>(kMouseY + 40) * shown.width + kMouseX + 40];
        for (int y = kMouseY - 16; y < kMouseY + 32; ++y)
            for (int x = kMouseX - 16; x < kMouseX + 32; ++x)
                if (shown.pixels[static_cast<std::size_t>(y) * shown.width + x] != background) return false;
        return true;
    }
};

TEST_F(CursorSetTest, TheCursorWidgetDrawsTheCursorSetOfTheGlobals) {
    TbApp app("", mWiring);
    start(app);
    Cursors::CursorContainer* set = Cursors::getAppCursorContainer(app);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(Cursors::getAppCursorWidget(app), nullptr);
    EXPECT_TRUE(app.GetWidgetManager()->HasWidget(Cursors::getAppCursorWidget(app)));
    EXPECT_EQ(set->cursorCount(), 17u + 2u); // the built-in ids, "pointer_penalty" and "wordseek_text"
    const int penaltyId = set->idOf("pointer_penalty");
    EXPECT_EQ(penaltyId, 16);
    EXPECT_EQ(set->idOf("wordseek_text"), 17);
    for (const char* name : {"pointer", "hand", "drag", "text", "circle_slash", "wait", "clickup",
                             "clickdown", "stop", "pointer_penalty", "wordseek_text"}) {
        SCOPED_TRACE(name);
        Cursors::Cursor* cursor = set->findCursor(set->idOf(name));
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->mOwnMode, Cursors::kWidgetGraphic);
        EXPECT_TRUE(cursor->mGraphic && cursor->mGraphic->getImage());
    }
    auto pointer = app.GetSharedImageByName("interface/cursors/cursor_pointer");
    auto penalty = app.GetSharedImageByName("interface/cursors/cursor_pointer_penalty");
    auto hand = app.GetSharedImageByName("interface/cursors/cursor_hand");
    ASSERT_TRUE(pointer && penalty && hand);

    // The mouse in the window: the pointer with its hot spot (3, 2) on the mouse, and the
    // system cursor hidden.
    moveMouse(app, kMouseX, kMouseY);
    EXPECT_EQ(set->mCurrentId, 0);
    EXPECT_NE(set->mFlags & Cursors::CursorContainer::kCustomActive, 0u);
    EXPECT_EQ(app.WindowSys().GetCursor(), platform::CursorHandle::None);
    const platform::Frame& shown = frame(app);
    ASSERT_EQ(shown.width, 1024);
    EXPECT_GE(shareShown(shown, pointer.get(), 3, 2), 0.95);
    EXPECT_LT(shareShown(shown, penalty.get(), 3, 2), 0.8);

    // The framework's cursor numbers choose cursors: 13 is "clickup", the hand.
    app.SetCursor(13);
    EXPECT_EQ(app.GetCursor(), 13);
    EXPECT_GE(shareShown(frame(app), hand.get(), 13, 2), 0.95);

    // The penalty's alias and freeze: "pointer" shows "pointer_penalty", other requests wait.
    set->setAlias(0, penaltyId);
    app.SetCursor(0);
    set->mFrozen = true;
    app.SetCursor(13);
    EXPECT_EQ(set->mCurrentId, penaltyId);
    EXPECT_GE(shareShown(frame(app), penalty.get(), 3, 2), 0.95);
    set->removeAlias(0);
    set->mFrozen = false;
    app.SetCursor(0);
    EXPECT_GE(shareShown(frame(app), pointer.get(), 3, 2), 0.95);

    // The lock hides the cursor; a request meanwhile is shown once it is released, and a
    // second lock changes nothing.
    app.beginCursorOverride();
    app.beginCursorOverride();
    EXPECT_EQ(set->mLockCount, 1);
    EXPECT_EQ(set->mSavedId, 0);
    EXPECT_EQ(set->mCurrentId, 11);
    EXPECT_TRUE(areaIsBackground(frame(app)));
    app.SetCursor(13);
    EXPECT_TRUE(areaIsBackground(frame(app)));
    set->releaseLock();
    EXPECT_EQ(set->mCurrentId, 0);
    EXPECT_GE(shareShown(frame(app), pointer.get(), 3, 2), 0.95);

    // Custom cursors off: the system's cursors, nothing drawn.
    app.setCustomCursors(false);
    EXPECT_FALSE(app.mUseCustomCursors);
    EXPECT_EQ(app.WindowSys().GetCursor(), app.WindowSys().LoadSystemCursor(platform::IDC_ARROW));
    EXPECT_TRUE(areaIsBackground(frame(app)));
    app.setCustomCursors(true);
    EXPECT_EQ(app.WindowSys().GetCursor(), platform::CursorHandle::None);
    EXPECT_GE(shareShown(frame(app), pointer.get(), 3, 2), 0.95);

    // Outside the window the system arrow shows and the widget draws no cursor.
    app.mMouseIn = false;
    app.EnforceCursor();
    EXPECT_EQ(set->mFlags & Cursors::CursorContainer::kCustomActive, 0u);
    EXPECT_EQ(app.WindowSys().GetCursor(), app.WindowSys().LoadSystemCursor(platform::IDC_ARROW));
    EXPECT_TRUE(areaIsBackground(frame(app)));
    app.Shutdown();
}

TEST_F(CursorSetTest, WithoutCursorsInTheGlobalsNothingIsDrawn) {
    std::ofstream("globals.xml") << R"(<Tama featureOn="0"/>)";
    TbApp app("", mWiring);
    start(app);
    Cursors::CursorContainer* set = Cursors::getAppCursorContainer(app);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->cursorCount(), 0u);
    moveMouse(app, kMouseX, kMouseY);
    app.SetCursor(13);
    EXPECT_EQ(set->mCurrentId, -1);
    EXPECT_TRUE(areaIsBackground(frame(app)));
    app.Shutdown();
}

} // namespace
