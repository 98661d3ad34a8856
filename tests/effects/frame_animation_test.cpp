#include "effects/animated_image_graphic.h"
#include "effects/frame_animation.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "swrender/sw_tri.h"
#include "tests/effects/effects_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using effects_test::makeImage;
using effects_test::pixelAt;
using graphic::FrameAnimation;

namespace {

// Images by name come from a table instead of the application: "strip.png" is 60 × 20,
// "small.png" 10 × 10; anything else does not load.
class TestAnimation : public FrameAnimation {
public:
    boost::intrusive_ptr<Kit::Image> getImageByName(Kit::KitAppBase*, const std::string& name) override {
        if (name == "strip.png") return makeImage(60, 20, 0xFFFFFFFFu);
        if (name == "small.png") return makeImage(10, 10, 0xFFFFFFFFu);
        return {};
    }
};

void loadText(FrameAnimation& animation, const std::string& xml) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(xml, "anim.xml"));
    animation.load(doc.child("Animation"));
}

// n frames of the small image, one after another.
std::string frames(int n, const std::string& options) {
    std::string xml = "<Animation " + options + ">";
    for (int i = 0; i < n; ++i)
        xml += "<Frame path=\"small.png\"/>";
    return xml + "</Animation>";
}

// The sequence positions shown after each of `steps` updates of dt.
std::vector<int> positions(FrameAnimation& a, int steps, float dt) {
    std::vector<int> shown{a.mCurFrame};
    for (int i = 0; i < steps; ++i) {
        a.update(dt);
        shown.push_back(a.mCurFrame);
    }
    return shown;
}

} // namespace

TEST(FrameAnimationLoad, GridCutsCellsRowByRow) {
    TestAnimation one;
    loadText(one, "<Animation path=\"strip.png\" rows=\"2\" cols=\"3\"/>");
    ASSERT_EQ(one.mFrames.size(), 1u);
    TestAnimation five;
    loadText(five, "<Animation path=\"strip.png\" rows=\"2\" cols=\"3\" count=\"5\"/>");
    ASSERT_EQ(five.mFrames.size(), 5u);
    EXPECT_EQ(five.mFrames[2].mX, 40);
    EXPECT_EQ(five.mFrames[3].mX, 0);
    EXPECT_EQ(five.mFrames[4].mY, 10);
    EXPECT_EQ(five.mFrames[4].mW, 20);
    EXPECT_EQ(five.mWidth, 20);
    EXPECT_EQ(five.mHeight, 10);
    EXPECT_EQ(five.mSequence, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(five.isStopped());
}

TEST(FrameAnimationLoad, UntrustedNumbersStayInsideTheImages) {
    struct Case {
        const char* name;
        const char* xml;
        std::size_t frames;
        std::vector<int> sequence;
    };
    const Case cases[] = {
        {"huge grid",
         "<Animation path=\"small.png\" rows=\"2000000000\" cols=\"2000000000\" count=\"2000000000\"/>",
         100,
         {}},
        {"negative grid", "<Animation path=\"small.png\" rows=\"-4\" cols=\"-4\" count=\"-3\"/>", 1, {0}},
        {"frames outside the list dropped",
         "<Animation frames=\"0 7 -1 1 99\"><Frame path=\"small.png\"/><Frame "
         "path=\"small.png\"/></Animation>",
         2,
         {0, 1}},
        {"range past the end",
         "<Animation range=\"1 2000000000\"><Frame path=\"small.png\"/><Frame/><Frame/></Animation>",
         3,
         {1, 2}},
        {"range wholly outside",
         "<Animation range=\"5 9\"><Frame path=\"small.png\"/><Frame/></Animation>",
         2,
         {}},
        {"missing image", "<Animation><Frame path=\"none.png\"/></Animation>", 0, {}},
        {"group without image skipped", "<Animation><Frame/><Frame path=\"small.png\"/></Animation>", 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAnimation a;
        loadText(a, c.xml);
        EXPECT_EQ(a.mFrames.size(), c.frames);
        if (!c.sequence.empty() || c.frames == 0) {
            EXPECT_EQ(a.mSequence, c.sequence);
        }
        for (const graphic::AnimationFrame& f : a.mFrames) {
            EXPECT_GE(f.mX, 0);
            EXPECT_GE(f.mY, 0);
            EXPECT_LE(f.mX + f.mW, f.mImage->mWidth);
            EXPECT_LE(f.mY + f.mH, f.mImage->mHeight);
        }
    }
}

TEST(FrameAnimationLoad, RectIsClippedOffsetsLaidOutOnTheAnchorFrame) {
    TestAnimation a;
    loadText(a, "<Animation><Frame path=\"strip.png\" rect=\"50 -5 30 10\" offset=\"4 4\"/>"
                "<Frame rect=\"0 0 20 20\" offset=\"10 6\" anchor=\"3 3\" delay=\"0.25\"/></Animation>");
    ASSERT_EQ(a.mFrames.size(), 2u);
    EXPECT_EQ(a.mFrames[0].mX, 50);
    EXPECT_EQ(a.mFrames[0].mY, 0);
    EXPECT_EQ(a.mFrames[0].mW, 10);
    EXPECT_EQ(a.mFrames[0].mH, 5);
    // Frame 1 carries the anchor, so it is the reference: its offset becomes 0.
    EXPECT_EQ(a.mWidth, 20);
    EXPECT_EQ(a.mAnchor, Kit::Point(3, 3));
    EXPECT_EQ(a.mFrames[1].mOffsetX, 0);
    EXPECT_EQ(a.mFrames[0].mOffsetX, -6);
    EXPECT_EQ(a.mFrames[0].mOffsetY, -2);
    EXPECT_FLOAT_EQ(a.mFrames[0].mDx, 5 - 6 - 10);
    EXPECT_FLOAT_EQ(a.mFrames[1].mDelay, 0.25f);
    EXPECT_EQ(a.mLeft, -6);
    EXPECT_EQ(a.mBottom, 20);
}

TEST(FrameAnimationLoad, OptionsAndFiles) {
    TestAnimation a;
    loadText(a, frames(3, "fps=\"0\" once=\"1\" rev=\"1\" smooth=\"4\" stopped=\"1\""));
    EXPECT_EQ(a.mFPS, 12.0f);
    EXPECT_EQ(a.mFlags & FrameAnimation::kLoop, 0u);
    EXPECT_EQ(a.getSmooth(), 4);
    EXPECT_TRUE(a.isStopped());
    EXPECT_EQ(a.mCurFrame, 2); // reversed: starts at the end

    const std::string path = "self.xml";
    std::ofstream(path) << "<Animation xml=\"self.xml\" fps=\"20\"/>";
    TestAnimation nested;
    nested.loadFile(path, ""); // names itself: followed a few levels, then given up
    EXPECT_TRUE(nested.isEmpty());
    EXPECT_EQ(nested.mFPS, 20.0f);
    std::ofstream("real.xml") << frames(2, "");
    TestAnimation viaFile;
    loadText(viaFile, "<Animation xml=\"real.xml\" fps=\"5\"/>");
    EXPECT_EQ(viaFile.getLength(), 2);
    EXPECT_EQ(viaFile.mFPS, 5.0f);
    TestAnimation missing;
    missing.loadFile("no-such-file.xml", "");
    EXPECT_TRUE(missing.isEmpty());
}

TEST(FrameAnimationTiming, PlayOrders) {
    struct Case {
        const char* name;
        std::string xml;
        int steps;
        float dt;
        std::vector<int> shown;
        bool stoppedAtEnd;
    };
    const Case cases[] = {
        {"loop", frames(3, "fps=\"10\""), 4, 0.11f, {0, 1, 2, 0, 1}, false},
        {"once", frames(3, "fps=\"10\" once=\"1\""), 4, 0.11f, {0, 1, 2, 2, 2}, true},
        {"ping-pong loop", frames(4, "fps=\"10\" pp=\"1\""), 7, 0.11f, {0, 1, 2, 3, 2, 1, 0, 1}, false},
        {"ping-pong once",
         frames(4, "fps=\"10\" pp=\"1\" once=\"1\""),
         7,
         0.11f,
         {0, 1, 2, 3, 2, 1, 0, 0},
         true},
        {"reverse", frames(3, "fps=\"10\" rev=\"1\""), 3, 0.11f, {2, 1, 0, 2}, false},
        {"three frames in one step", frames(5, "fps=\"10\""), 1, 0.35f, {0, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAnimation a;
        loadText(a, c.xml);
        EXPECT_EQ(positions(a, c.steps, c.dt), c.shown);
        EXPECT_EQ(a.isStopped(), c.stoppedAtEnd);
    }
}

TEST(FrameAnimationTiming, ReversedRangePlaysDownwards) {
    TestAnimation a;
    loadText(a, frames(6, "fps=\"10\" range=\"5 2\" once=\"1\""));
    EXPECT_EQ(a.mSequence, (std::vector<int>{5, 4, 3, 2}));
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        shown.push_back(a.mSequence[static_cast<std::size_t>(a.mCurFrame)]);
        a.update(0.11f);
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2}));
}

TEST(FrameAnimationTiming, DelayedFrameStaysLonger) {
    TestAnimation a;
    loadText(a,
             "<Animation fps=\"10\"><Frame path=\"small.png\"/><Frame delay=\"0.5\"/><Frame/></Animation>");
    int steps = 0;
    a.update(0.1001f); // onto the delayed frame
    ASSERT_EQ(a.mCurFrame, 1);
    while (a.mCurFrame == 1 && steps < 1000) {
        a.update(0.01f);
        ++steps;
    }
    // 0.6 s on the frame in all (0.1 of frame time and 0.5 of delay), minus the step's overrun.
    EXPECT_NEAR(steps * 0.01f, 0.6f, 0.015f);
}

TEST(FrameAnimationTiming, HugeFrameRateFromAFileStepsABoundedNumberOfFrames) {
    struct Loops : graphic::AnimationPlayListener {
        void onPlay(FrameAnimation&) override {}
        void onStop(FrameAnimation&) override {}
        void onLoop(FrameAnimation&) override { ++count; }
        int count = 0;
    };
    // 1e6 frames per second would step a million frames in a second's update; 1e30 puts the
    // frame time below what subtracting it from the elapsed time can change, so the steps
    // would never end. Past the bound the frame times left are dropped; the animation plays on.
    for (const char* fps : {"1e6", "1e30"}) {
        SCOPED_TRACE(fps);
        TestAnimation a;
        loadText(a, frames(2, std::string("fps=\"") + fps + "\""));
        Loops loops;
        a.mPlayListener = &loops;
        a.update(1);
        EXPECT_LE(loops.count, FrameAnimation::kMaxStepsPerUpdate / 2);
        EXPECT_FALSE(a.isStopped());
        EXPECT_GE(a.mCurFrame, 0);
        EXPECT_LT(a.mCurFrame, 2);
        EXPECT_LE(a.mElapsed, a.mFrameDelay);
    }
    // Under the bound every frame time is stepped: 1000 frames of 3 leave frame 1000 mod 3.
    TestAnimation fast;
    loadText(fast, frames(3, "fps=\"1000\""));
    fast.update(1.0005f);
    EXPECT_EQ(fast.mCurFrame, 1);
}

TEST(FrameAnimationTiming, SingleFrameNeverPlays) {
    TestAnimation a;
    loadText(a, frames(1, ""));
    EXPECT_TRUE(a.isStopped());
    a.play();
    EXPECT_TRUE(a.isStopped());
}

TEST(FrameAnimationTiming, ListenersAndState) {
    struct Listener : graphic::AnimationPlayListener, graphic::AnimationUpdateListener {
        void onPlay(FrameAnimation&) override { log += "p"; }
        void onStop(FrameAnimation&) override { log += "s"; }
        void onLoop(FrameAnimation&) override { log += "l"; }
        void onUpdate(FrameAnimation&) override { log += "u"; }
        std::string log;
    } listener;
    TestAnimation a;
    loadText(a, frames(2, "fps=\"10\" stopped=\"1\""));
    a.mPlayListener = &listener;
    a.mUpdateListener = &listener;
    a.play();
    a.update(0.11f);
    a.update(0.11f);
    const graphic::AnimationState saved = a.getState();
    a.stop();
    EXPECT_EQ(listener.log, "pulus"); // the second step wraps to frame 0
    a.setState(saved);
    EXPECT_FALSE(a.isStopped());
    a.setState(graphic::AnimationState{99, 42, 0, 0, 0, FrameAnimation::kPlaying | 3});
    Kit::Graphics g(nullptr);
    a.draw(&g, 0, 0); // a restored position past the end draws nothing
    EXPECT_FALSE(a.hitTest(0, 0, false, 0));
}

TEST(FrameAnimationTiming, SetFrameInPingPongPicksThePhase) {
    TestAnimation a;
    loadText(a, frames(4, "pp=\"1\""));
    a.setFrame(5);
    EXPECT_EQ(a.mCurFrame, 1);
    EXPECT_NE(a.mFlags & FrameAnimation::kPhase, 0u);
    a.setFrame(2);
    EXPECT_EQ(a.mFlags & FrameAnimation::kPhase, 0u);
    a.setFrame(100);
    EXPECT_EQ(a.mCurFrame, 3);
}

TEST(AnimatedImageGraphic, DrawsAndHitTestsItsCurrentFrame) {
    SWTri_InitDrawFuncs();
    graphic::AnimatedImageGraphic g;
    std::vector<std::uint32_t> bits(16, 0xFFFFFFFFu);
    bits[0] = 0;
    g.mAnimation.addFrame(makeImage(4, 4, bits));
    g.mAnimation.addFrame(makeImage(4, 4, 0xFFFF0000u));
    g.mAnimation.useAllFrames();
    EXPECT_TRUE(g.getImage());
    g.setLeftTop(10, 10);
    EXPECT_FALSE(g.hitTest(10, 10, true, 0));
    EXPECT_TRUE(g.hitTest(11, 10, true, 0));
    EXPECT_TRUE(g.hitTestRect(8, 8, 3, 3, false, 0));
    auto canvas = makeImage(20, 20, 0xFF000000u);
    Kit::Graphics context(canvas.get());
    g.setFrame(1);
    g.draw(&context);
    EXPECT_GE((pixelAt(*canvas, 12, 12) >> 16) & 0xFF, 250u);
    EXPECT_EQ(pixelAt(*canvas, 12, 12) & 0xFFFF, 0u);
    EXPECT_EQ(pixelAt(*canvas, 9, 12), 0xFF000000u);
    g.setFrame(0);
    g.setScale(2); // transformed path: the matrix blit about the centre (12, 12)
    auto scaled = makeImage(20, 20, 0xFF000000u);
    Kit::Graphics scaledContext(scaled.get());
    g.draw(&scaledContext);
    // Twice as wide about the centre, within the matrix blit's half-pixel placement.
    int drawnColumns = 0;
    for (int x = 0; x < 20; ++x)
        drawnColumns += pixelAt(*scaled, x, 12) != 0xFF000000u ? 1 : 0;
    EXPECT_EQ(drawnColumns, 8);
    EXPECT_EQ(pixelAt(*scaled, 10, 12), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*scaled, 5, 12), 0xFF000000u);
    EXPECT_EQ(pixelAt(*scaled, 17, 12), 0xFF000000u);
}

TEST(AnimatedImageGraphic, PartialFirstFrameHasNoImageAndBlendsCrossFade) {
    SWTri_InitDrawFuncs();
    graphic::AnimatedImageGraphic g;
    TestAnimation a;
    loadText(a, "<Animation path=\"strip.png\" rows=\"1\" cols=\"3\" count=\"3\" fps=\"10\" smooth=\"4\"/>");
    g.mAnimation = a;
    EXPECT_FALSE(g.getImage());
    // Mode 4 half-way: current and next frame at half alpha each over black.
    g.mAnimation.mElapsed = 0.05f;
    auto canvas = makeImage(20, 10, 0xFF000000u);
    Kit::Graphics context(canvas.get());
    g.draw(&context);
    const std::uint32_t mixed = pixelAt(*canvas, 5, 5) & 0xFF;
    EXPECT_GT(mixed, 150u);
    EXPECT_LT(mixed, 230u);
}
