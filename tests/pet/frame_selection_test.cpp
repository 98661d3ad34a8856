// Cutting pet animations out of a prepared frame animation by a frame list.

#include "effects/frame_animation.h"
#include "pet/frame_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Eight frames; frame i has source x = i and delay i / 10.
graphic::FrameAnimation source() {
    graphic::FrameAnimation animation;
    for (int i = 0; i < 8; ++i) {
        graphic::AnimationFrame frame;
        frame.mX = i;
        frame.mDelay = static_cast<float>(i) / 10;
        animation.mFrames.push_back(frame);
        // The source sequence runs backwards, 7 down to 0, so a result that merely copied it would
        // fail the check for 0, 1, 2 and so on.
        animation.mSequence.push_back(7 - i);
    }
    // The play position is not zero here, so the zeros expected later prove that the selection
    // starts from the beginning.
    animation.mCurFrame = 3;
    animation.mElapsed = 0.5f;
    return animation;
}

TEST(SelectFrames, FrameLists) {
    struct Case {
        const char* list;
        std::vector<int> frames; // source indices
        std::vector<float> delays;
    };
    // "0-2:0.25; 5" gives the delay 0.25 to the three frames of its range, while frame 5 keeps its
    // own 0.5. A backward range yields nothing, repeats are kept, stray letters and spaces are
    // ignored, and "6-12" is cut at the last frame, 7.
    const Case cases[] = {
        {"2", {2}, {0.2f}},
        {"0-2:0.25; 5", {0, 1, 2, 5}, {0.25f, 0.25f, 0.25f, 0.5f}},
        {"4-1", {}, {}},
        {"1, 1;1", {1, 1, 1}, {0.1f, 0.1f, 0.1f}},
        {" f3x - 4 :s0.5 ", {3, 4}, {0.5f, 0.5f}},
        {"6-12, 99, -", {6, 7}, {0.6f, 0.7f}},
        {"", {}, {}},
    };
    const graphic::FrameAnimation from = source();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        graphic::FrameAnimation result;
        TamagotchiStuff::selectFrames(c.list, from, result);
        std::vector<int> frames;
        std::vector<float> delays;
        std::vector<int> expectedSequence;
        for (const graphic::AnimationFrame& frame : result.mFrames) {
            // Taken before the push, the size is this frame's own index in the result.
            expectedSequence.push_back(static_cast<int>(frames.size()));
            frames.push_back(frame.mX);
            delays.push_back(frame.mDelay);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_THAT(delays, ::testing::Pointwise(::testing::FloatEq(), c.delays));
        EXPECT_EQ(result.mSequence, expectedSequence);
        EXPECT_EQ(result.mCurFrame, 0);
        EXPECT_EQ(result.mElapsed, 0);
    }
    EXPECT_EQ(from.mFrames.size(), 8u);
}

} // namespace
