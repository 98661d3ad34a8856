// Two small parts of the dialog player: the flag animator and the magic window's pulse.

#include "story/dialogs/mega_scale_effector.h"
#include "story/dialogs/widget_animator.h"

#include "effects/graphic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct RecordingAnimator : WidgetAnimator {
    int transition(int current, int target) override {
        calls.emplace_back(current, target);
        return answer < 0 ? target : answer;
    }
    std::vector<std::pair<int, int>> calls;
    int answer = -1;
};

} // namespace

TEST(WidgetAnimator, TargetInTheThirdByteCurrentInTheLowByte) {
    RecordingAnimator animator;
    animator.update();
    EXPECT_TRUE(animator.calls.empty()) << "nothing differs";
    animator.setFlag(0x20, true);
    EXPECT_EQ(animator.mAnimatorState, 0x200000);
    animator.update();
    EXPECT_EQ(animator.calls, (std::vector<std::pair<int, int>>{{0, 0x20}}));
    EXPECT_EQ(animator.currentFlags(), 0x20);
    animator.update();
    EXPECT_EQ(animator.calls.size(), 1u);

    // The flags the transition answers are stored, so a refused change is asked again.
    animator.setFlag(0x20, false);
    animator.answer = 0x20;
    animator.update();
    animator.update();
    EXPECT_EQ(animator.calls.size(), 3u);
    EXPECT_EQ(animator.calls.back(), std::make_pair(0x20, 0));
    animator.answer = -1;
    animator.update();
    EXPECT_EQ(animator.mAnimatorState, 0);
}

TEST(MegaScaleEffector, SwingsBetweenItsScalesForEver) {
    graphic::GraphicPtr picture(new graphic::Graphic);
    graphic::EffectorPtr pulse(new graphic::MegaScaleEffector(1.0f, 2.0f, 0.5f));
    picture->addEffector(pulse);
    EXPECT_FLOAT_EQ(picture->mXScale, 1.0f);
    // (seconds from the start, scale): up to 2 at 0.5 s, back to 1 at 1.0 s, up again.
    const std::vector<std::pair<int, float>> steps = {
        {25, 1.5f}, {25, 2.0f}, {10, 1.8f}, {40, 1.0f}, {10, 1.2f}};
    for (const auto& [ticks, scale] : steps) {
        for (int i = 0; i < ticks; ++i)
            picture->update(0.01f);
        EXPECT_NEAR(picture->mXScale, scale, 0.002f);
        EXPECT_NEAR(picture->mYScale, scale, 0.002f);
    }
    EXPECT_FALSE(pulse->isFinished());
    // Reflected past the half period within one step.
    graphic::MegaScaleEffector big(0.0f, 1.0f, 0.5f);
    big.setTarget(picture.get());
    big.update(0.7f);
    EXPECT_NEAR(big.mT, 0.3f, 1e-6);
    EXPECT_FALSE(big.mRising);
    // Without a half period (no "time") it rests at the min scale, never dividing by 0.
    graphic::MegaScaleEffector still(0.8f, 1.2f, 0.0f);
    still.setTarget(picture.get());
    for (int i = 0; i < 3; ++i)
        still.update(0.01f);
    EXPECT_FLOAT_EQ(picture->mXScale, 0.8f);
}
