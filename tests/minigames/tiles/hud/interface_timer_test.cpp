// The board clock: its digits, its low-time sound as the board base pauses and resumes it, its
// dial drawn in order (images of the test's own making, nested so each later one covers the
// middle of the one before), and the sounds it loads and releases.

#include "minigames/tiles/hud/interface_timer.h"

#include "render/graphics/graphics.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using interface_test::makeImage;
using interface_test::pixelAt;
using interface_test::writePng;

constexpr std::uint32_t kTimerCanvas = 0xFF000000u;

class InterfaceTimerTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // Square dial images centred at (36, 569): each is smaller than the one drawn before it,
        // so the ring of each shows only when the order is right. The arrow is a thin upright
        // bar. They reach row 590, below the digits.
        writeSolid("interface/clock/circle3.png", 98, 98, 0xFF300000u);
        writeSolid("interface/clock/circle2.png", 82, 82, 0xFF003000u);
        writeSolid("interface/clock/circle1.png", 66, 66, 0xFF000030u);
        writeSolid("interface/clock/center.png", 50, 50, 0xFF303030u);
        writeSolid("interface/clock/arrow.png", 2, 60, 0xFF606060u);
    }
    static void writeSolid(const std::string& path, int width, int height, std::uint32_t argb) {
        writePng(path, width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, argb));
    }
    // The dial image that shows at x on row 590, as a tag.
    static std::string tagAt(Kit::MemoryImage& canvas, int x) {
        const std::uint32_t pixel = pixelAt(canvas, x, 590);
        const int r = static_cast<int>((pixel >> 16) & 0xFF);
        const int g = static_cast<int>((pixel >> 8) & 0xFF);
        const int b = static_cast<int>(pixel & 0xFF);
        if (r > 0x50 && g > 0x50) return "arrow";
        if (r > 0x20 && g > 0x20) return "center";
        if (r > 0x20) return "circle3";
        if (g > 0x20) return "circle2";
        if (b > 0x20) return "circle1";
        return "none";
    }
    RecordingSoundSystem& sounds() { return *mApp->mSounds; }
};

TEST_F(InterfaceTimerTest, DigitsOfTheTruncatedRemainingTime) {
    struct Case {
        float total;
        float elapsed;
        const char* digits;
        float left;
    };
    const Case cases[] = {
        {59.99f, 0.0f, "00:59", 59.99f}, {60.0f, 0.0f, "01:00", 60.0f}, {6000.0f, 0.0f, "100:00", 6000.0f},
        {180.0f, 0.5f, "02:59", 179.5f}, {10.0f, 20.0f, "00:00", 0.0f}, // past the allowance: never negative
    };
    auto canvas = makeImage(128, 640, kTimerCanvas);
    Kit::Graphics g(canvas.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        InterfaceTimer clock(c.total, nullptr);
        clock.elapsedSeconds = c.elapsed;
        EXPECT_FLOAT_EQ(clock.getTimeLeft(), c.left);
        EXPECT_FLOAT_EQ(clock.timeLeft(), c.left);
        clock.draw(&g);
        EXPECT_EQ(clock.digits(), c.digits);
    }
}

TEST_F(InterfaceTimerTest, LowTimeVolumeFollowsTheRemainingTime) {
    struct Case {
        float left;
        float expected; // the volume after the update, from 0.5 before it
    };
    const Case cases[] = {
        {30.0f, 0.5f},   // exactly 30 s is not low: unchanged
        {29.99f, 1.0f},  // low and running
        {0.0005f, 0.0f}, // all but run out: silent
        {0.0f, 0.0f},    {120.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        InterfaceTimer clock(100.0f, nullptr);
        clock.elapsedSeconds = 100.0f - c.left;
        clock.totalSeconds = 100.0f;
        sounds().setVolume(InterfaceTimer::kLowTimeSound, 0.5f);
        EXPECT_EQ(clock.isLowTime(), c.left < 30.0f);
        clock.updateLowTimeSound();
        EXPECT_FLOAT_EQ(sounds().volumeOf(InterfaceTimer::kLowTimeSound), c.expected);
    }
}

TEST_F(InterfaceTimerTest, BoardPauseSilencesLowTimeAndResumesNeverGoBelowZero) {
    auto board = makeBoard("", "");
    InterfaceTimer clock(40.0f, board.get());
    clock.elapsedSeconds = 30.0f; // 10 s left
    board->setClock(&clock);
    board->pauseLevelTimer();
    EXPECT_EQ(clock.pauseCount(), 1);
    EXPECT_FLOAT_EQ(sounds().volumeOf(InterfaceTimer::kLowTimeSound), 0.0f);
    board->resumeLevelTimer();
    EXPECT_EQ(clock.pauseCount(), 0);
    EXPECT_FLOAT_EQ(sounds().volumeOf(InterfaceTimer::kLowTimeSound), 1.0f);
    board->resumeLevelTimer();
    board->resumeLevelTimer();
    EXPECT_EQ(clock.pauseCount(), 0);
    clock.setPauseCount(-3);
    EXPECT_EQ(clock.pauseCount(), 0);
    EXPECT_EQ(clock.timeUpHandler(), board.get());
    board->setClock(nullptr);
}

TEST_F(InterfaceTimerTest, DialDrawnInOrderWithDigitsAndArrowUnlessRelaxed) {
    // From the dial's middle outwards along row 590: the arrow bar, then each ring.
    const std::vector<std::pair<int, std::string>> rings = {
        {36, "arrow"}, {58, "center"}, {66, "circle1"}, {74, "circle2"}, {82, "circle3"}};
    for (const bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed ? "relaxed" : "timed");
        profile().relaxed = relaxed;
        InterfaceTimer clock(90.0f, nullptr);
        auto canvas = makeImage(128, 640, kTimerCanvas);
        Kit::Graphics g(canvas.get());
        clock.draw(&g);
        for (const auto& [x, tag] : rings) {
            if (relaxed && tag == "arrow")
                EXPECT_EQ(tagAt(*canvas, x), "center");
            else
                EXPECT_EQ(tagAt(*canvas, x), tag) << x;
        }
        // A relaxed game never writes the digits.
        EXPECT_EQ(clock.digits(), relaxed ? "" : "01:30");
    }
}

TEST_F(InterfaceTimerTest, LoadsBothSoundsAndReleasesThemInOrder) {
    (void)sounds().takeCalls();
    {
        InterfaceTimer clock(10.0f, nullptr);
        EXPECT_EQ(sounds().takeCalls(), (std::vector<std::string>{
                                            "loadSound sounds/time_dec.ogg time_dec ",
                                            "loadSound sounds/low_time.ogg low_time ",
                                            "setLooping low_time 1",
                                        }));
        EXPECT_EQ(sounds().groupOf("low_time"), "");
        EXPECT_TRUE(sounds().isLooping("low_time"));
    }
    EXPECT_EQ(sounds().takeCalls(),
              (std::vector<std::string>{"stop low_time", "unloadSound time_dec", "unloadSound low_time"}));
}

} // namespace
