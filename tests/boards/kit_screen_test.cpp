// The widget kit together on one screen, on the game application started on data/: mouse
// input injected through the headless window system, the clock stepped, and the presented
// frames compared (what changes where, and that two runs of the same script show the same
// frames). QUENDAL_KIT_SCREEN_DUMP=FOLDER writes the first test's frames there as PNG.

#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"
#include "tests/boards/interface_test_support.h"
#include "tools/widget_kit_viewer/kit_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

using interface_test::InterfaceAppTest;

namespace {

using Frame = std::vector<std::uint32_t>;

class KitScreenTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        auto screen = std::make_unique<kitscreen::KitScreen>();
        mScreen = screen.get();
        mApp->setCurrentWidget(std::move(screen));
        ASSERT_EQ(mApp->getCurrentWidget(), mScreen);
    }
    // One loop step as the application runs it.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            kit_test::AdvanceClock(10);
            mApp->UpdateFrames();
            mApp->DeleteQueuedWidgets();
            mApp->DoUpdateFramesF(1.0f);
            mApp->DeleteQueuedWidgets();
        }
    }
    void pump() {
        mApp->WindowSys().PumpMessages();
        while (mApp->DispatchQueuedMessage()) {
        }
    }
    void moveMouse(int x, int y) {
        windows().InjectMouseMove(mApp->WindowSys().ClientToScreen(mApp->mMainWindow, {x, y}));
        pump();
    }
    void click(int x, int y) {
        windows().InjectClick(mApp->WindowSys().ClientToScreen(mApp->mMainWindow, {x, y}));
        pump();
    }
    Frame frame() {
        mApp->mForceRedraw = true;
        mApp->DrawDirty();
        const platform::Frame& shown = platform::GetHeadlessFrameSink().LastFrame();
        EXPECT_EQ(shown.width, 1024);
        EXPECT_EQ(shown.height, 768);
        return shown.pixels;
    }
    static std::uint32_t at(const Frame& f, int x, int y) {
        return f[static_cast<std::size_t>(y) * 1024 + x];
    }
    // Pixels of the rectangle that differ between the frames.
    static int differences(const Frame& a, const Frame& b, const Kit::Rect& r) {
        int count = 0;
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                count += at(a, x, y) != at(b, x, y) ? 1 : 0;
        return count;
    }

    // The script: the frames it shows at each stage.
    std::vector<Frame> runScript() {
        std::vector<Frame> frames;
        step(2);
        frames.push_back(frame()); // 0: at rest
        // On the right of the gem's ring (its tooltip's arrow comes over the left of it).
        moveMouse(40 + 42, 120 + 24);
        step(50);
        frames.push_back(frame()); // 1: hovered, no bubble yet
        step(80);
        frames.push_back(frame()); // 2: the bubble
        click(40 + 24, 120 + 24);  // the mask's hole: falls through to the screen
        step(5);
        frames.push_back(frame()); // 3: nothing new
        click(40 + 42, 120 + 24);  // the ring: pressed
        step(40);
        frames.push_back(frame()); // 4: the band is down, the other header blinks
        mSecondBlinkedAfterPress = mScreen->mPages[1]->button()->mBlinking == 1;
        click(560 + 136 + 56, 330 + 2 + 16); // the second header
        step(5);
        frames.push_back(frame());      // 5: the second page in front
        moveMouse(260 + 100, 640 + 24); // over the second menu button
        step(3);
        frames.push_back(frame()); // 6: its hover look
        return frames;
    }

    kitscreen::KitScreen* mScreen = nullptr;
    bool mSecondBlinkedAfterPress = false;
};

} // namespace

TEST_F(KitScreenTest, TheScreenReactsToTheMouseAndTheClock) {
    ASSERT_NE(mScreen->mGem, nullptr);
    ASSERT_EQ(mScreen->mPages.size(), 2u);
    ASSERT_EQ(mScreen->mMenu.mButtons.size(), 2u);
    ASSERT_NE(mScreen->mHints.getShower(), nullptr);
    EXPECT_EQ(mScreen->mTabs.mCurrent, mScreen->mPages[0]->button());

    EXPECT_FALSE(mScreen->mGem->IsPointVisible(24, 24));
    EXPECT_TRUE(mScreen->mGem->IsPointVisible(42, 24));
    // The mask's hole lets the mouse through to the screen.
    EXPECT_EQ(mApp->GetWidgetManager()->GetWidgetAt(64, 144, nullptr, nullptr), mScreen);
    const std::vector<Frame> frames = runScript();
    if (const char* dump = std::getenv("QUENDAL_KIT_SCREEN_DUMP"); dump != nullptr)
        for (std::size_t i = 0; i < frames.size(); ++i)
            platform::WriteArgbPng(std::string(dump) + "/frame" + std::to_string(i) + ".png",
                                   frames[i].data(), 1024, 768, 1024);
    const Frame& rest = frames[0];
    const std::uint32_t background = at(rest, 500, 250);
    // At rest: the gem, the first header lit, the menu buttons, no band.
    EXPECT_NE(at(rest, 40 + 42, 120 + 24), background);
    EXPECT_NE(at(rest, 560 + 160, 330 + 120), background); // the page body
    EXPECT_NE(at(rest, 60 + 40, 640 + 24), background);    // a menu button
    EXPECT_EQ(at(rest, 500, 5), background);               // no band

    // Hovering: after half a second no bubble, after a second one beside the gem.
    const Kit::Rect bubbleArea(40 + 60, 60, 400, 200);
    EXPECT_EQ(mScreen->mTips.tips().size(), 0u);
    EXPECT_LT(differences(rest, frames[1], bubbleArea), 50);
    EXPECT_GT(differences(frames[1], frames[2], bubbleArea), 2000);

    // The click in the mask's hole does not press the gem: no band.
    EXPECT_EQ(at(frames[3], 500, 5), background);

    // The press: the band down at the top, with its tab under it; the second header blinks.
    EXPECT_NE(at(frames[4], 500, 5), background);
    EXPECT_EQ(mScreen->mHints.getShower()->getText(), kitscreen::kGemHint);
    EXPECT_TRUE(mSecondBlinkedAfterPress);

    // The second header selected: its page in front, the first header dark again.
    EXPECT_EQ(mScreen->mTabs.mCurrent, mScreen->mPages[1]->button());
    EXPECT_EQ(mScreen->mPages[1]->button()->mBlinking, 0);
    const Kit::Rect firstHeader(560 + 16, 330 + 2, 112, 30);
    const Kit::Rect secondHeader(560 + 136, 330 + 2, 112, 30);
    EXPECT_GT(differences(rest, frames[5], firstHeader), 500);
    EXPECT_GT(differences(rest, frames[5], secondHeader), 500);

    // The menu button's hover look.
    EXPECT_GT(differences(frames[5], frames[6], Kit::Rect(260 + 10, 640 + 10, 180, 28)), 1000);
}

TEST_F(KitScreenTest, TheSameScriptShowsTheSameFrames) {
    const std::vector<Frame> first = runScript();
    // A second screen on the same application, the mouse put back where it started.
    moveMouse(1000, 700);
    step(100);
    auto screen = std::make_unique<kitscreen::KitScreen>();
    mScreen = screen.get();
    mApp->setCurrentWidget(std::move(screen));
    step(2);
    const std::vector<Frame> second = runScript();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        // The header blink's particles are random; everything else must match exactly.
        EXPECT_EQ(differences(first[i], second[i], Kit::Rect(0, 0, 540, 768)), 0);
    }
}
