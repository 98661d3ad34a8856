// The animated and four-state buttons on a headless game application whose cursor requests
// and sound-effect system are recorded.

#include "effects/animated_button.h"
#include "effects/four_state_button.h"
#include "effects/particle_system.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/sound/recording_sound_system.h"
#include "render/graphics/graphics.h"
#include "tests/effects/effects_test_support.h"
#include "tests/effects/recording_destination.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using effects_test::makeImage;
using effects_test::RecordingDestination;

namespace {

// An application that logs cursor requests instead of acting on them and plays sounds into a
// recorder. The buttons under test are not handed this object; their requests reach it through the
// application, so it has to exist before a button is used.
class RecordingApp : public BaseApp {
public:
    explicit RecordingApp(AppWiring& wiring) : BaseApp("", wiring) {
        auto sounds = std::make_unique<RecordingSoundSystem>();
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The
        // sound system owns the recorder, so mSounds is valid only as long as sfxSystem keeps it.
        mSounds = sounds.get();
        sfxSystem = std::move(sounds);
    }
    void SetCursor(int number) override { mCursors.push_back(number); }

    std::vector<int> mCursors;
    RecordingSoundSystem* mSounds = nullptr;
};

// Gives each test a fresh application, so the cursor and sound logs start empty. The application
// is created after the base set-up and destroyed before the base tear-down.
class ButtonsTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        mApp = std::make_unique<RecordingApp>(mWiring);
    }
    void TearDown() override {
        mApp.reset();
        HeadlessAppTest::TearDown();
    }
    // Taking the calls also empties the log, so each check sees only the sounds played since the
    // previous one.
    [[nodiscard]] std::vector<std::string> sounds() { return mApp->mSounds->takeCalls(); }

    // Declared before mApp because the application is built with a reference to it: members are
    // destroyed in reverse order, so the wiring outlives the application.
    AppWiring mWiring;
    std::unique_ptr<RecordingApp> mApp;
};

// A strip of `cels` cels of 8 × 4 pixels side by side.
boost::intrusive_ptr<Kit::MemoryImage> strip(int cels) {
    auto image = makeImage(8 * cels, 4, 0xFFFFFFFFu);
    // The column count splits the picture into cels: 8 * cels pixels over cels columns gives 8
    // pixels each, so cel 1 starts at x = 8.
    image->mNumCols = cels;
    return image;
}

// Runs `ticks` whole logic ticks and lists the cel shown after each (−1 for no strip).
std::vector<int> run(AnimatedButton& button, int ticks) {
    std::vector<int> cels;
    for (int i = 0; i < ticks; ++i) {
        button.UpdateF(1.0f);
        // The strip pointer is checked first because mCurrentFrame is a plain number that reads 0
        // even when nothing plays; -1 keeps an ended strip apart from its first cel.
        cels.push_back(button.mAnimation ? button.mCurrentFrame : -1);
    }
    return cels;
}

} // namespace

TEST_F(ButtonsTest, AnimatedButtonPlaysItsHoverStripToTheEndAfterEnterAndLeave) {
    AnimatedButton button(1, nullptr);
    button.mOverImage = strip(10);
    button.mFrameCount = 10;
    button.mFps = 20;
    button.MouseEnter();
    button.MouseLeave();
    EXPECT_EQ(button.mAnimation, button.mOverImage);
    EXPECT_EQ(sounds(), std::vector<std::string>{"play buttonhover"});

    // 20 cels a second at 100 ticks a second: each cel for about 5 ticks (the time is summed
    // in floats, so a cel may change a tick late); after 0.5 s the strip has ended and stays
    // ended.
    const std::vector<int> cels = run(button, 60);
    // Entry `tick` is taken after tick + 1 updates. For tick 24 that is 25 updates or 0.25 s, and
    // 0.25 * 20 = cel 5, so 4 (a tick late) or 5 passes. The strip ends at 10 / 20 = 0.5 s, or 50
    // updates, so the entries right around the end are left out of both loops.
    for (int tick = 0; tick < 48; ++tick) {
        EXPECT_GE(cels[tick], (tick + 1) / 5 - 1) << "tick " << tick;
        EXPECT_LE(cels[tick], (tick + 1) / 5) << "tick " << tick;
        if (tick > 0) {
            EXPECT_GE(cels[tick], cels[tick - 1]) << "tick " << tick;
        }
    }
    EXPECT_EQ(cels[47], 9);
    for (int tick = 51; tick < 60; ++tick)
        EXPECT_EQ(cels[tick], -1) << "tick " << tick;
    // The clock goes back to zero when the strip ends, so the next run does not start partway
    // through.
    EXPECT_EQ(button.mTime, 0);
}

TEST_F(ButtonsTest, AnimatedButtonLoopsWhileHoveredOrAlways) {
    struct Case {
        const char* name;
        bool leave;
        bool always;
    };
    // Two separate reasons to loop: the mouse is still over the button, or mAlways is set, which
    // must hold even after the mouse has left.
    for (const Case& c : {Case{"hovered", false, false}, Case{"always", true, true}}) {
        SCOPED_TRACE(c.name);
        AnimatedButton button(1, nullptr);
        button.mOverImage = strip(4);
        button.mFrameCount = 4;
        button.mFps = 10;
        button.mAlways = c.always;
        button.MouseEnter();
        if (c.leave) button.MouseLeave();
        // 0.4 s a loop: after 1 s (100 ticks) it is in the middle of its third loop.
        const std::vector<int> cels = run(button, 100);
        // A loop is 4 / 10 = 0.4 s, or 40 updates. Entry 38 is 0.39 s, still cel 3; entry 45 is
        // 0.46 s, which is 0.06 s into the second loop and so cel 0 again.
        EXPECT_EQ(cels[38], 3);
        EXPECT_EQ(cels[45], 0);
        EXPECT_TRUE(button.mAnimation);
        // Wrapping keeps the remainder instead of restarting from zero: 1.0 s less two loops of
        // 0.4 s leaves 0.2 s. The tolerance allows for the summed float error.
        EXPECT_NEAR(button.mTime, 0.2, 0.001);
    }
}

TEST_F(ButtonsTest, AnimatedButtonPressPlaysThePressedStripAndDrawsItsCel) {
    AnimatedButton button(1, nullptr);
    button.mOverImage = strip(3);
    // Same size as the hover strip but a separate image, so the pointer checks below show which of
    // the two was chosen.
    button.mDownImage = strip(3);
    button.mFrameCount = 3;
    button.mFps = 100;
    button.MouseDown(2, 2, 0, 1);
    EXPECT_EQ(button.mAnimation, button.mDownImage);
    EXPECT_EQ(sounds(), std::vector<std::string>{"play buttonclick"});
    // At 100 cels a second one tick of 0.01 s moves on exactly one cel, so the draw below must
    // copy the source rectangle that starts at 1 * 8 = 8.
    run(button, 1);
    ASSERT_EQ(button.mCurrentFrame, 1);

    RecordingDestination dest;
    Kit::Graphics g(&dest);
    button.Draw(&g);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].source, button.mDownImage.get());
    EXPECT_EQ(dest.mCalls[0].src, Kit::Rect(8, 0, 8, 4));
    EXPECT_EQ(dest.mCalls[0].x, 0);
    EXPECT_EQ(dest.mCalls[0].y, 0);

    // Ended: the normal look again (the button image, whole).
    run(button, 5);
    EXPECT_FALSE(button.mAnimation);
    button.mButtonImage = makeImage(20, 10, 0xFF0000FFu);
    dest.mCalls.clear();
    button.Draw(&g);
    ASSERT_FALSE(dest.mCalls.empty());
    EXPECT_EQ(dest.mCalls[0].source, button.mButtonImage.get());
}

TEST_F(ButtonsTest, AnimatedButtonWithoutSoundsOrStripsStaysQuietAndIdle) {
    AnimatedButton button(1, nullptr);
    button.mHoverSound.clear();
    button.mPressedSound.clear();
    button.MouseEnter();
    button.MouseDown(0, 0, 0, 1);
    // An empty sound name means no request is made at all, not a request with an empty name.
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(button.mAnimation);
}

TEST_F(ButtonsTest, AnimatedButtonThatCannotPlayDrawsNormally) {
    struct Case {
        const char* name;
        int count;
        float fps;
    };
    // Cels divided by rate gives no usable strip length in these cases: 0 / 20 is zero, -2 / 20
    // and 10 / -5 are negative, 10 / 0 is infinite and 0 / 0 is not a number.
    const Case cases[] = {
        {"no cels", 0, 20},         {"negative cels", -2, 20}, {"no rate", 10, 0},
        {"no cels, no rate", 0, 0}, {"negative rate", 10, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedButton button(1, nullptr);
        button.mOverImage = strip(10);
        button.mDownImage = strip(10);
        button.mFrameCount = c.count;
        button.mFps = c.fps;
        button.MouseEnter();
        EXPECT_FALSE(button.mAnimation);
        button.MouseDown(0, 0, 0, 1);
        EXPECT_FALSE(button.mAnimation);
        // Sounds do not depend on the strip: both are requested even though neither animation
        // could start.
        EXPECT_EQ(sounds(), (std::vector<std::string>{"play buttonhover", "play buttonclick"}));
        run(button, 10);
        EXPECT_FALSE(button.mAnimation);
        EXPECT_EQ(button.mCurrentFrame, 0);

        // A strip that was playing when the numbers turned bad stops at the next update.
        button.mFrameCount = 10;
        button.mFps = 20;
        button.MouseEnter();
        ASSERT_TRUE(button.mAnimation);
        // The numbers are public fields and can change during play, so checking them only when a
        // strip starts is not enough; the update has to check them too.
        button.mFrameCount = c.count;
        button.mFps = c.fps;
        run(button, 1);
        EXPECT_FALSE(button.mAnimation);
        EXPECT_EQ(sounds(), std::vector<std::string>{"play buttonhover"});
    }
}

TEST_F(ButtonsTest, AnimatedButtonDisabledDropsItsStripAndHover) {
    AnimatedButton button(1, nullptr);
    button.mOverImage = strip(10);
    button.mFrameCount = 10;
    button.mFps = 20;
    button.MouseEnter();
    run(button, 3);
    button.SetDisabled(true);
    EXPECT_FALSE(button.mAnimation);
    // The hover flag has to go as well as the strip, because a hovered button loops its animation.
    EXPECT_FALSE(button.mHovered);
    EXPECT_TRUE(button.mDisabled);
    EXPECT_EQ(run(button, 3), std::vector<int>(3, -1));
}

TEST_F(ButtonsTest, FourStateButtonCursorsAndSounds) {
    // Logs the notifications in order, so the single comparison at the end covers the id, the
    // order and the absence of extra reports.
    struct Listener : Kit::ButtonListener {
        void ButtonPress(int id, int clickCount) override { log.push_back("press " + std::to_string(id)); }
        void ButtonMouseEnter(int id) override { log.push_back("enter " + std::to_string(id)); }
        void ButtonMouseLeave(int id) override { log.push_back("leave " + std::to_string(id)); }
        std::vector<std::string> log;
    } listener;
    FourStateButton button(7, &listener, Kit::Color(1, 2, 3), Kit::Color(9, 9, 9));
    // Each request comes after the button's normal handling, so it is the one that stays.
    const auto lastCursor = [this] { return mApp->mCursors.empty() ? -1 : mApp->mCursors.back(); };
    button.MouseEnter();
    EXPECT_EQ(lastCursor(), 13);
    button.MouseDown(3, 4, 1);
    EXPECT_EQ(lastCursor(), 14);
    button.MouseLeave();
    EXPECT_EQ(lastCursor(), 0);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"enter 7", "press 7", "leave 7"}));
    // Leaving changes the cursor and tells the listener but plays no sound.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"play buttonhover", "play buttonclick"}));
}

TEST_F(ButtonsTest, FourStateButtonSwitchesItsLabelColoursWithTheDisabledState) {
    const Kit::Color text(200, 100, 50), greyed(90, 90, 90);
    FourStateButton button(7, nullptr, text, greyed);
    button.Resize(0, 0, 20, 10);
    RecordingDestination dest;
    Kit::Graphics g(&dest);
    // Reads all four label colours at once, so a switch that misses one of them fails the
    // comparison.
    const auto colours = [&button] {
        std::vector<Kit::Color> four;
        for (int index = 0; index < 4; ++index)
            four.push_back(button.GetColor(index));
        return four;
    };
    EXPECT_EQ(colours(), std::vector<Kit::Color>(4, text));

    button.SetDisabled(true);
    EXPECT_EQ(colours(), std::vector<Kit::Color>(4, text)); // switched at the draw
    button.Draw(&g);
    EXPECT_EQ(colours(), std::vector<Kit::Color>(4, greyed));

    // A colour set while the state stays is left alone.
    button.SetColor(0, Kit::Color(1, 1, 1));
    button.Draw(&g);
    // Colours are written only when the disabled state differs from the one at the last draw.
    // Rewriting them at every draw would undo a colour set by the caller.
    EXPECT_EQ(button.GetColor(0), Kit::Color(1, 1, 1));

    button.SetDisabled(false);
    button.Draw(&g);
    // The next change of state writes all four again, so the colour set by hand at index 0 is
    // replaced too.
    EXPECT_EQ(colours(), std::vector<Kit::Color>(4, text));
}

TEST_F(ButtonsTest, FourStateButtonLeavesItsParentWhenDeleted) {
    Kit::Widget parent;
    // Allocated on the heap so that it can be deleted while the parent is still alive. The
    // destructor must take the button out of the parent's list, or the parent would keep a
    // dangling pointer.
    auto* button = new FourStateButton(7, nullptr, Kit::Color(), Kit::Color());
    parent.AddWidget(button);
    ASSERT_EQ(button->mParent, &parent);
    delete button;
    EXPECT_TRUE(parent.mWidgets.empty());
}

TEST_F(ButtonsTest, FourStateButtonRunsAndDrawsItsParticlesUnclipped) {
    // One 4 × 4 white square spawned per update, living 0.05 s.
    std::ofstream("sq.ps", std::ios::binary)
        << "<System><ParticleEmitter><GeneralSettings name=\"sq\" maxParticles=\"5\" timeForGenerate=\"0\""
           " numGenerateParticle=\"1\" minLifeTime=\"0.05\" maxLifeTime=\"0.05\"/>"
           "<VisualParams partType=\"0\" startSize0=\"4\" startSize1=\"4\" endSize=\"4\""
           " color1R=\"1\" color1G=\"1\" color1B=\"1\" color1A=\"1\" color2R=\"1\" color2G=\"1\""
           " color2B=\"1\" color2A=\"1\" color3R=\"1\" color3G=\"1\" color3B=\"1\" color3A=\"1\"/>"
           "<MovingAandDynamic posType=\"1\"/><GravityAndPhisic/></ParticleEmitter></System>";
    // Keeps whatever loading the particle file prints out of the test's output.
    testing::internal::CaptureStdout();
    FourStateButton button(7, nullptr, Kit::Color(), Kit::Color());
    button.mParticles.reset(new ParticlesWrapper("sq.ps"));
    (void)testing::internal::GetCapturedStdout();
    ASSERT_NE(button.mParticles->getSystem(), nullptr);
    ASSERT_EQ(button.mParticles->getSystem()->emitters().size(), 1u);
    // Set before the first update, because that update already spawns a square.
    button.mParticles->setPosition(20, 15);
    button.Update();
    // Each Update call is one tick of 0.01 s. After two of them the first square is 0.02 s old,
    // well within its 0.05 s life, so there is something to draw.
    EXPECT_FLOAT_EQ(button.mParticles->getElapsed(), 0.01f);
    button.Update();
    EXPECT_FLOAT_EQ(button.mParticles->getElapsed(), 0.02f);

    effects_test::Canvas canvas(40, 30);
    // The clip covers only the top left 2 × 2 pixels, so the pixel at (20, 15) can change only if
    // the button lifts the clip while drawing its particles.
    canvas.g.SetClipRect(0, 0, 2, 2);
    button.Draw(&canvas.g);
    EXPECT_NE(effects_test::pixelAt(*canvas.image, 20, 15), 0xFF000000u);
    EXPECT_EQ(canvas.g.mClipRect, Kit::Rect(0, 0, 2, 2)); // the state was popped
}

TEST_F(ButtonsTest, AnimatedButtonWithAHugeOrInfiniteRateNeverOverflows) {
    // All of these are positive, so they are not turned away like a zero or negative rate. Even
    // 0.01 s * 1e30 = 1e28 is far beyond an int, and converting such a float to int is undefined
    // behaviour.
    for (const float fps :
         {std::numeric_limits<float>::infinity(), 1e30f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(fps);
        AnimatedButton button(1, nullptr);
        button.mOverImage = strip(4);
        button.mFrameCount = 4;
        button.mFps = fps;
        button.MouseEnter();
        const std::vector<int> cels = run(button, 5);
        // Zero rather than -1 means that the strip is still playing, as the mouse never left, and
        // that it stays on its first cel.
        for (const int cel : cels)
            EXPECT_EQ(cel, 0);
    }
}
