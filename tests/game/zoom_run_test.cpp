// The board's side of the zoom: the handler's answers steer the states (a 3 during zoom-in
// skips the hold), and the eased progress of the picture.

#include "game/zoom_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Answers onState with the state, except where told; update answers 3 once `jumpAt` steps
// have passed in state 1.
class ScriptedHandler : public ZoomHandler {
public:
    int onState(int state) override {
        mEntered.push_back(state);
        return state;
    }
    int update(int state, float) override {
        ++mUpdates;
        return state == kZoomingIn && mUpdates == mJumpAt ? kZoomingOut : state;
    }
    void draw(Kit::Graphics*) override {}
    bool locksInput() override { return false; }

    int mJumpAt = -1;
    int mUpdates = 0;
    std::vector<int> mEntered;
};

// Steps until the run is over; the states after each step.
std::vector<int> runToEnd(ZoomRun& run) {
    std::vector<int> states;
    for (int i = 0; i < 1000; ++i) {
        if (run.step(0.01f, nullptr)) return states;
        if (states.empty() || states.back() != run.state()) states.push_back(run.state());
    }
    ADD_FAILURE() << "the zoom never ended";
    return states;
}

TEST(ZoomRun, StatesFollowTheTimingAndTheHandlersAnswers) {
    ScriptedHandler plain;
    ZoomRun run(0.05f, 0.03f, &plain);
    EXPECT_EQ(runToEnd(run), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(plain.mEntered, (std::vector<int>{1, 2, 3, 4}));

    // A 3 answered while zooming in skips the hold; the handler is told of it.
    ScriptedHandler jumping;
    jumping.mJumpAt = 3;
    ZoomRun skipping(0.05f, 10.0f, &jumping);
    EXPECT_EQ(runToEnd(skipping), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(jumping.mEntered, (std::vector<int>{1, 3, 4}));

    ZoomRun alone(0.02f, 0.0f, nullptr);
    EXPECT_EQ(runToEnd(alone), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ZoomRun, ProgressEasesInAndOut) {
    ZoomRun run(0.1f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(run.progress(), 0.0f);
    run.step(0.01f, nullptr); // state 1
    for (int i = 0; i < 5; ++i)
        run.step(0.01f, nullptr);
    EXPECT_NEAR(run.progress(), 0.5f, 1e-4f);
    while (run.state() == ZoomHandler::kZoomingIn)
        run.step(0.01f, nullptr);
    EXPECT_FLOAT_EQ(run.progress(), 1.0f);
    ZoomRun instant(0.0f, 0.0f, nullptr);
    instant.step(0.01f, nullptr);
    instant.step(0.01f, nullptr);
    EXPECT_FLOAT_EQ(instant.progress(), 1.0f);
}

} // namespace
