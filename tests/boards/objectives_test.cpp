// The objectives page: its goal texts' cross-fade, the same goal twice, and a page without text.

#include "boards/objectives.h"
#include "render/graphics/graphics.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"

#include <memory>
#include <string>

namespace {

using interface_test::InterfaceAppTest;
using interface_test::makeImage;

class ObjectivesTest : public InterfaceAppTest {
protected:
    std::unique_ptr<Objectives> objectives(const std::string& xml) {
        mDocuments.push_back(std::make_unique<XmlDocument>());
        EXPECT_TRUE(mDocuments.back()->loadFromText(xml, "objectives.xml"));
        auto page = std::make_unique<Objectives>();
        page->loadFromXml(*mDocuments.back());
        return page;
    }
    static void seconds(Objectives& page, float count) {
        for (int i = 0; i < static_cast<int>(count * 10); ++i)
            page.UpdateF(10.0f);
    }
};

TEST_F(ObjectivesTest, TwoGoalsInARowFadeTogetherForTheirDuration) {
    auto page = objectives(R"(<Objectives><Text x="10" y="40" w="200" h="100" font="fonts/Windsor15.txt"
        color="3A2E22FF"/><CrossFadeEffect duration="1"/></Objectives>)");
    ASSERT_TRUE(page->mCurrentText);
    EXPECT_EQ(page->mCurrentText->getText(), Objectives::kPlaceholder);
    EXPECT_EQ(page->mLineSpacing, 0); // missing "lineSpacing"
    EXPECT_FLOAT_EQ(page->mCrossFadeDuration, 1.0f);

    page->setGoalText("Find the key.");
    page->setGoalText("Open the door.");
    ASSERT_EQ(page->mFadingTexts.size(), 2u);
    EXPECT_EQ(page->mCurrentText->getText(), "Open the door.");
    seconds(*page, 0.5f);
    EXPECT_EQ(page->mFadingTexts.size(), 2u);
    EXPECT_NEAR(page->mCurrentText->mColor.mAlpha, 127, 2);
    EXPECT_NEAR(page->mFadingTexts[1]->mColor.mAlpha, 128, 2);
    seconds(*page, 0.6f);
    EXPECT_TRUE(page->mFadingTexts.empty());
    EXPECT_EQ(page->mCurrentText->getText(), "Open the door.");
    EXPECT_EQ(page->mCurrentText->mColor.mAlpha, 255);
}

TEST_F(ObjectivesTest, TheSameGoalTwiceChangesNothing) {
    auto page = objectives(R"(<Objectives><Text w="200" h="100" font="fonts/Windsor15.txt"/></Objectives>)");
    page->setGoalText("Find the key.");
    seconds(*page, 0.1f); // without a cross-fade the fades take no time
    EXPECT_TRUE(page->mFadingTexts.empty());
    const graphic::Graphic* shown = page->mCurrentText.get();
    page->setGoalText("Find the key.");
    EXPECT_EQ(page->mCurrentText.get(), shown);
    EXPECT_TRUE(page->mFadingTexts.empty());
}

// The text's surface is as tall as its lines times the spacing, so a spacing from the file is
// held to what a screen can show: a larger one (the hall's file once held 1e20) is refused with
// one log line and the font's own spacing is used; the goal text still shows.
TEST_F(ObjectivesTest, ALineSpacingBeyondAScreenIsRefusedWithOneLogLine) {
    const struct {
        const char* value;
        int spacing;
        bool refused;
    } cases[] = {
        {"100000000000000000000", -1, true},
        {"5000", -1, true},
        {"-1025", -1, true},
        {"1024", 1024, false},
        {"-1024", -1024, false},
        {"19", 19, false},
        {"-1", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        data_test::DataLogCapture log;
        auto page = objectives(
            std::string(R"(<Objectives><Text x="16" y="48" w="208" h="116" font="fonts/Windsor15.txt"
            color="3A2E22FF" lineSpacing=")") +
            c.value + R"("/></Objectives>)");
        EXPECT_EQ(page->mLineSpacing, c.spacing);
        // One line, also for a value past the data range.
        EXPECT_EQ(log.Lines().size(), c.refused ? 1u : 0u) << testing::PrintToString(log.Lines());
        if (c.refused) {
            EXPECT_NE(log.Lines().back().find("lineSpacing"), std::string::npos);
            EXPECT_NE(log.Lines().back().find("objectives.xml"), std::string::npos);
        }
        page->setGoalText(
            "Find the key, the lamp and the old map in the hall, then open the door to the garden.");
        auto canvas = makeImage(260, 200, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        page->UpdateF(1.0f);
        page->Draw(&g);
        ASSERT_TRUE(page->mCurrentText);
        EXPECT_LE(page->mCurrentText->getHeight(), 16'384);
    }
}

TEST_F(ObjectivesTest, WithoutTextNothingIsShownAndGoalsAreIgnored) {
    auto page = objectives(R"(<Objectives x="5" y="6" w="50" h="60"/>)");
    EXPECT_FALSE(page->mCurrentText);
    page->setGoalText("Find the key.");
    EXPECT_FALSE(page->mCurrentText);
    EXPECT_TRUE(page->mFadingTexts.empty());
    auto canvas = makeImage(60, 60, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    page->UpdateF(1.0f);
    page->Draw(&g);
}

} // namespace
