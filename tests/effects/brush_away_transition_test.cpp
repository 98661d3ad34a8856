// The level-change transition: what a transition file gives (and the files that give none, so
// that a level change switches at once), the brush's motion per frame, when it finishes, and
// the cover it draws; last, the game's own transition file run through the same creator.

#include "effects/brush_away_transition.h"

#include "effects_test_support.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using effects_test::makeImage;
using effects_test::pixelAt;

constexpr std::uint32_t kBoard = 0xFFC03020u; // what the transition covers
constexpr std::uint32_t kBrushBlack = 0xFF000000u;

// Opaque brush pixels blend with a weight of 255/256 in the software blits, so a channel may
// come out one lower.
bool nearlyEqual(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > 1 || cb - ca > 1) return false;
    }
    return true;
}

class BrushAwayTransitionTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        mApp = std::make_unique<kit_test::DisplayApp>(false);
        mApp->Init();
        ImageLib::Image brush(4, 3);
        brush.mBits.assign(12, 0xFFFFFFFFu);
        ASSERT_TRUE(ImageLib::WritePNGImage("brush.png", brush));
    }
    void TearDown() override {
        mApp.reset();
        HeadlessAppTest::TearDown();
    }

    // A transition file with one element of the given attributes.
    static std::string file(const std::string& attributes) {
        writeFile("transition.xml", "<Transition " + attributes + "/>");
        return "transition.xml";
    }
    static std::unique_ptr<BrushAwayTransition> brushAway(const std::string& attributes) {
        std::unique_ptr<BaseTransition> made = BrushAwayTransition::create(file(attributes));
        return std::unique_ptr<BrushAwayTransition>(static_cast<BrushAwayTransition*>(made.release()));
    }

    std::unique_ptr<kit_test::DisplayApp> mApp;
};

TEST_F(BrushAwayTransitionTest, FilesWithoutAUsableTransitionGiveNone) {
    struct Case {
        const char* name;
        const char* text; // null: no file
    };
    const Case kCases[] = {
        {"missing file", nullptr},
        {"not XML", "<Transition type=\"BrushAway\" brushOffset=\"1024 0\""},
        {"no Transition element", "<Other type=\"BrushAway\" brushOffset=\"1024 0\"/>"},
        {"no type", "<Transition brushOffset=\"1024 0\"/>"},
        {"unknown type", "<Transition type=\"Fade\" brushOffset=\"1024 0\"/>"},
        {"type in another case", "<Transition type=\"brushaway\" brushOffset=\"1024 0\"/>"},
        // The brush would never reach the right edge: the level change would wait forever.
        {"no speed", "<Transition type=\"BrushAway\" brushImg=\"brush.png\"/>"},
        {"speed x 0", "<Transition type=\"BrushAway\" brushOffset=\"0 500\"/>"},
        {"speed x negative", "<Transition type=\"BrushAway\" brushPos=\"2000 0\" brushOffset=\"-1024 0\"/>"},
        {"one number only", "<Transition type=\"BrushAway\" brushOffset=\"1024\"/>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("t.xml");
        if (c.text != nullptr) writeFile("t.xml", c.text);
        EXPECT_EQ(BrushAwayTransition::create("t.xml"), nullptr);
        EXPECT_EQ(createLevelTransition("t.xml", [] { FAIL() << "no transition to finish"; }), nullptr);
    }
    // The first Transition element counts.
    writeFile("t.xml", "<Transition type=\"BrushAway\" brushOffset=\"1 0\"/><Transition type=\"Fade\"/>");
    EXPECT_NE(BrushAwayTransition::create("t.xml"), nullptr);
}

TEST_F(BrushAwayTransitionTest, LoadCoversTheScreenWithTheFilesBrush) {
    const auto t =
        brushAway("type=\"BrushAway\" brushImg=\"brush.png\" brushPos=\"-300;7\" brushOffset=\"1024, -20\"");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetRect(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(t->mZOrder, 100);
    EXPECT_EQ(t->mState, BrushAwayTransition::STATE_MADE);
    ASSERT_TRUE(t->mBrush);
    EXPECT_EQ(t->mBrush->mWidth, 4);
    EXPECT_EQ(t->mBrush->mHeight, 3);
    EXPECT_EQ(t->mBrushX, -300.0f);
    EXPECT_EQ(t->mBrushY, 7.0f);
    EXPECT_EQ(t->mSpeedX, 1024.0f);
    EXPECT_EQ(t->mSpeedY, -20.0f);
    EXPECT_EQ(t->mColor, Kit::Color(0, 0, 0, 255));
    EXPECT_FALSE(t->isFinished());
}

TEST_F(BrushAwayTransitionTest, BrushMovesOnlyWhileRunningAndFinishesOnceAtTheRightEdge) {
    const auto t = brushAway("type=\"BrushAway\" brushPos=\"-300 0\" brushOffset=\"1024 40\"");
    ASSERT_NE(t, nullptr);
    int reports = 0;
    t->setFinishedHandler([&] { ++reports; });

    t->UpdateF(1.0f); // made, not started: stands still
    EXPECT_EQ(t->mBrushX, -300.0f);

    t->start();
    EXPECT_EQ(t->mState, BrushAwayTransition::STATE_RUNNING);
    t->UpdateF(2.5f); // a frame of 2.5 ticks moves the brush by 0.025 × the speed
    EXPECT_FLOAT_EQ(t->mBrushX, -300.0f + 25.6f);
    EXPECT_FLOAT_EQ(t->mBrushY, 1.0f);

    // From -300 at 1024 px/s the left edge reaches 1024 after 1324 / 1024 ≈ 1.293 s: the
    // 2.5 ticks above and 127 more are 1.295 s.
    int ticks = 0;
    while (!t->isFinished() && ticks < 1000) {
        t->UpdateF(1.0f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 127);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(t->mState, BrushAwayTransition::STATE_FINISHED);
    EXPECT_GE(t->mBrushX, 1024.0f);

    // Finished: the brush stands still and nothing is reported again.
    const float x = t->mBrushX;
    t->UpdateF(5.0f);
    EXPECT_EQ(t->mBrushX, x);
    EXPECT_EQ(reports, 1);
}

TEST_F(BrushAwayTransitionTest, DrawsTheCoverUpToTheBrushAndTheBrushOverTheBoard) {
    const auto t = brushAway("type=\"BrushAway\" brushOffset=\"100 0\"");
    ASSERT_NE(t, nullptr);
    // A 3 × 2 brush: white, green, a transparent pixel; blue, white, white.
    const std::vector<std::uint32_t> brush{0xFFFFFFFFu, 0xFF00FF00u, 0x00000000u, //
                                           0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    t->mBrush = makeImage(3, 2, brush);
    struct Case {
        const char* name;
        float x;
        float y;
        int coverWidth; // the black columns from the left edge
        int brushX;     // where the brush's first column lands
        int brushY;
    };
    const Case kCases[] = {
        {"inside", 5.0f, 2.0f, 5, 5, 2},
        {"fraction truncated", 5.9f, 2.7f, 5, 5, 2},
        {"left of the screen: no cover, brush cut", -1.5f, 0.0f, 0, -1, 0},
        {"right of the screen: all cover", 30.0f, 1.0f, 12, 30, 1},
    };
    constexpr int kW = 12, kH = 5;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        t->mBrushX = c.x;
        t->mBrushY = c.y;
        const auto canvas = makeImage(kW, kH, kBoard);
        Kit::Graphics g(canvas.get());
        t->Draw(&g);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t drawn = pixelAt(*canvas, x, y);
                const int bx = x - c.brushX, by = y - c.brushY;
                const std::uint32_t pixel =
                    bx >= 0 && bx < 3 && by >= 0 && by < 2 ? brush[static_cast<std::size_t>(by * 3 + bx)] : 0;
                if (pixel >> 24 != 0)
                    EXPECT_PRED2(nearlyEqual, drawn, pixel) << x << "," << y;
                else
                    EXPECT_EQ(drawn, x < c.coverWidth ? kBrushBlack : kBoard) << x << "," << y;
            }
        }
    }
}

TEST_F(BrushAwayTransitionTest, MissingBrushImageStillCoversAndFinishes) {
    const auto t =
        brushAway("type=\"BrushAway\" brushImg=\"nowhere.png\" brushPos=\"0 0\" brushOffset=\"51200 0\"");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->mBrush);
    t->start();
    t->UpdateF(1.0f); // 512 px
    const auto canvas = makeImage(1024, 2, kBoard);
    Kit::Graphics g(canvas.get());
    t->Draw(&g);
    EXPECT_EQ(pixelAt(*canvas, 511, 1), kBrushBlack);
    EXPECT_EQ(pixelAt(*canvas, 512, 1), kBoard);
    t->UpdateF(1.0f);
    EXPECT_TRUE(t->isFinished());
}

TEST_F(BrushAwayTransitionTest, TheApplicationsCreatorCarriesTheLevelSwitchAndReportsThroughItsHandler) {
    std::unique_ptr<LevelTransition> t;
    int reports = 0;
    // The application's way: on the report it switches level and hands the transition's widget
    // to the deferred deletion (the widget is the transition).
    t = createLevelTransition(file("type=\"BrushAway\" brushPos=\"1000 0\" brushOffset=\"2400 0\""), [&] {
        ++reports;
        EXPECT_EQ(t->levelName(), "(02)_Tollamberine_02_Harbour");
        mApp->SafeDeleteWidget(t.release()->widget());
    });
    ASSERT_NE(t, nullptr);
    t->setTarget("(02)_Tollamberine_02_Harbour", 0xA5, true);
    EXPECT_EQ(t->levelName(), "(02)_Tollamberine_02_Harbour");
    EXPECT_EQ(t->option(), 0xA5); // the level-option byte comes back whole
    EXPECT_TRUE(t->cameFromMovie());

    Kit::Widget* widget = t->widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->mZOrder, 100);
    t->start();
    EXPECT_FALSE(t->isFinished());
    widget->UpdateF(1.0f); // 24 px: past the right edge
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(t, nullptr);
    // The sanitizers report a leak or a mismatched deletion here.
    mApp->DeleteQueuedWidgets();

    // Without a handler the application polls, and deletes the transition as its owner.
    t = createLevelTransition("transition.xml", {});
    ASSERT_NE(t, nullptr);
    t->start();
    t->widget()->UpdateF(1.0f);
    EXPECT_TRUE(t->isFinished());
    t.reset();
}

TEST_F(BrushAwayTransitionTest, GamesTransitionFileSweepsTheScreenBlackWithoutASeam) {
    std::filesystem::create_directories("interface/transitions");
    for (const char* name : {"transition_quendal.xml", "brush.png"})
        std::filesystem::copy_file(std::string(PROJECT_DATA_DIR) + "/interface/transitions/" + name,
                                   std::string("interface/transitions/") + name);
    const std::unique_ptr<BaseTransition> made =
        BrushAwayTransition::create("./interface/transitions/transition_quendal.xml");
    ASSERT_NE(made, nullptr);
    auto& t = static_cast<BrushAwayTransition&>(*made);
    ASSERT_TRUE(t.mBrush);
    const int brushWidth = t.mBrush->mWidth;
    EXPECT_GE(t.mBrush->mHeight, 768);
    EXPECT_LE(t.mBrushX + static_cast<float>(brushWidth), 0.0f); // starts off the screen

    // Halfway: everything left of the brush, and the brush's own left columns, is black (no
    // seam where the cover meets the brush); the board still shows at the right.
    t.start();
    while (t.mBrushX < 400.0f)
        t.UpdateF(1.0f);
    const auto canvas = makeImage(1024, 768, kBoard);
    Kit::Graphics g(canvas.get());
    t.Draw(&g);
    const int solid = static_cast<int>(t.mBrushX) + 10;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < solid; ++x)
            ASSERT_EQ(pixelAt(*canvas, x, y), kBrushBlack) << x << "," << y;
    EXPECT_EQ(pixelAt(*canvas, 1023, 0), kBoard);
    EXPECT_EQ(pixelAt(*canvas, 1023, 767), kBoard);

    // It ends within a second and a half.
    int ticks = 0;
    while (!t.isFinished() && ticks < 1000) {
        t.UpdateF(1.0f);
        ++ticks;
    }
    EXPECT_TRUE(t.isFinished());
    EXPECT_LT(ticks, 150);
}

} // namespace
