// The small-hint band: the base shower's timing and drawing, the game shower's states, clicks
// and line break, the container's file chain, and line splitting.

#include "boards/small_hint_shower.h"
#include "boards/tb_message_shower.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "scene/game_interface_hooks.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

using interface_test::InterfaceAppTest;
using interface_test::makeImage;
using interface_test::pixelAt;

namespace {

ispy::Object* object(int n) {
    // Only compared, never used.
    return reinterpret_cast<ispy::Object*>(static_cast<std::uintptr_t>(0x1000 * n));
}

class SmallHintTest : public InterfaceAppTest {};

} // namespace

TEST_F(SmallHintTest, BaseShowerLoadsItsDefaults) {
    ispy::SmallHintShower shower;
    shower.load(element("<SmallHints/>", "SmallHints"));
    EXPECT_FLOAT_EQ(shower.mDisplayTime, 5);
    EXPECT_FLOAT_EQ(shower.mHideTime, 3.75f);
    EXPECT_EQ(shower.mTextBox, Kit::Rect(50, 0, 924, 0));
    EXPECT_EQ(shower.mBackgroundColor, Kit::Color(0, 0, 0, 160));
    EXPECT_EQ(shower.mTextColor, Kit::Color(255, 255, 255, 255));
    EXPECT_EQ(shower.mTopMargin, 10);
    EXPECT_EQ(shower.mBottomMargin, 10);
    ASSERT_NE(shower.mFont, nullptr); // "./fonts/welcome_Roman20Bold.txt" resolves
    EXPECT_EQ(mApp->getFontName(shower.mFont.get()), "fonts/welcome_Roman20Bold.txt");

    shower.load(
        element(R"(<SmallHints time="8" hide_time="6" w="300" x="7" top="3" bottom="4" bg_color="10203040"
        color="000000FF" sound="popup"/>)",
                "SmallHints"));
    EXPECT_FLOAT_EQ(shower.mDisplayTime, 8);
    EXPECT_FLOAT_EQ(shower.mHideTime, 6);
    EXPECT_EQ(shower.mTextBox, Kit::Rect(7, 0, 300, 0));
    EXPECT_EQ(shower.mBackgroundColor, Kit::Color(0x10, 0x20, 0x30, 0x40));
    EXPECT_EQ(shower.mTextColor, Kit::Color(255, 255, 255, 255));
    EXPECT_EQ(shower.mTopMargin, 3);
}

TEST_F(SmallHintTest, BaseShowerTimesItsMessage) {
    ispy::SmallHintShower shower;
    shower.load(element(R"(<SmallHints time="0" sound="popup"/>)", "SmallHints"));
    shower.showMessage(object(1), "Hello");
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play popup"});
    EXPECT_EQ(shower.mElapsed, 0); // slides in
    EXPECT_EQ(shower.bandPlacement(40), std::make_pair(-40, 0));
    shower.update(3.7f);
    EXPECT_EQ(shower.bandPlacement(40), std::make_pair(0, 255));
    shower.update(0.675f); // 4.375 s: half way through the hiding
    EXPECT_EQ(shower.bandPlacement(40).second, 127);

    // The same text again brings it back at full strength without a sound.
    shower.showMessage(object(1), "Hello");
    EXPECT_FLOAT_EQ(shower.mElapsed, shower.mSlideTime);
    EXPECT_EQ(shower.bandPlacement(40), std::make_pair(0, 255));
    EXPECT_TRUE(mApp->takeSounds().empty());
    // Another text while one shows does not slide in again.
    shower.showMessage(nullptr, "Other");
    EXPECT_FLOAT_EQ(shower.mElapsed, shower.mSlideTime);
    shower.showMessage(nullptr, "");
    EXPECT_EQ(shower.getText(), "Other");

    // Leaving another object changes nothing; leaving the owner starts hiding.
    shower.showMessage(object(1), "Owned");
    shower.objectGone(object(2));
    EXPECT_LT(shower.mElapsed, shower.mHideTime);
    shower.objectGone(object(1));
    EXPECT_FLOAT_EQ(shower.mElapsed, 3.75f);
    EXPECT_EQ(shower.mOwner, nullptr);
    shower.update(1.3f);
    EXPECT_FALSE(shower.isShowingHint());
    EXPECT_FALSE(shower.clickTest(10, 10));
}

TEST_F(SmallHintTest, BaseBandPositionOnASmallImage) {
    // No font: the band is the two margins high (20 pixels), over the whole 1024-pixel width.
    ispy::SmallHintShower shower;
    shower.mBackgroundColor = Kit::Color(255, 0, 0, 255);
    shower.mSlideTime = 0.3f;
    shower.mHideTime = 3;
    shower.mDisplayTime = 4;
    shower.mText = "message";
    struct Case {
        const char* name;
        float elapsed;
        int redRows; // rows from the top that are red
    };
    const Case cases[] = {
        {"just shown", 0, 0},         {"half slid in", 0.15f, 10}, {"standing", 1, 20},
        {"a quarter left", 3.75f, 5}, {"gone", 4.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shower.mElapsed = c.elapsed;
        auto canvas = makeImage(1024, 24, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        shower.draw(&g);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 1024; x += 1) {
                const std::uint32_t expected = y < c.redRows ? 0xFFFF0000u : 0xFF000000u;
                ASSERT_EQ(pixelAt(*canvas, x, y), expected) << x << ", " << y;
            }
    }
    // A display time equal to the hide time: the band is gone once hiding starts (no division).
    shower.mDisplayTime = 3;
    shower.mElapsed = 3;
    EXPECT_EQ(shower.bandPlacement(20), std::make_pair(-20, 0));
    auto canvas = makeImage(64, 24, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    shower.draw(&g);
    EXPECT_EQ(pixelAt(*canvas, 3, 0), 0xFF000000u);
}

TEST_F(SmallHintTest, GameShowerGoesThroughItsStatesAndClicksToggleIt) {
    tb::TbSmallHintShower shower;
    shower.load(element(R"(<SmallHints showTime="0.2" hideTime="0.1" hangTime="0.5">
        <OpenUpButton img="interface/kit/smallhint_open" leftOffset="100" topOffset="-2"/></SmallHints>)",
                        "SmallHints"));
    EXPECT_FLOAT_EQ(shower.getHideTime(), 0.1f);
    EXPECT_EQ(shower.mLineWidth, 924);
    ASSERT_TRUE(shower.mTabImage);
    EXPECT_FALSE(shower.clickTest(10, 10)); // no band yet

    shower.showMessage(object(1), "Hello");
    ASSERT_TRUE(shower.hasHintGraphic());
    EXPECT_EQ(shower.mState, 1);
    const float height = shower.mBand->getScaledHeight();
    EXPECT_FLOAT_EQ(shower.mBand->mCenter.y, -height);
    std::vector<int> states;
    for (int tick = 0; tick < 120; ++tick) {
        shower.update(0.01f);
        if (states.empty() || states.back() != shower.mState) states.push_back(shower.mState);
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FLOAT_EQ(shower.mBand->mCenter.y, -height);

    // The tab under the hidden band still takes clicks: it opens, and a second click closes.
    const int tabX = 110;
    const int tabY = 4;
    EXPECT_TRUE(shower.clickTest(tabX, tabY));
    EXPECT_EQ(shower.mState, 1);
    EXPECT_TRUE(shower.clickTest(tabX, tabY));
    EXPECT_EQ(shower.mState, 3);
    EXPECT_FALSE(shower.clickTest(900, 700));

    // Showing the same text: hidden or closing opens, open restarts the hang time.
    shower.showMessage(object(1), "Hello");
    EXPECT_EQ(shower.mState, 1);
    for (int tick = 0; tick < 25; ++tick)
        shower.update(0.01f);
    ASSERT_EQ(shower.mState, 2);
    shower.update(0.3f);
    shower.showMessage(object(1), "Hello");
    EXPECT_EQ(shower.mStateTimer, 0);

    // Leaving the owner starts hiding; another object does not.
    shower.objectGone(object(2));
    EXPECT_EQ(shower.mState, 2);
    shower.objectGone(object(1));
    EXPECT_EQ(shower.mState, 3);

    // A new text fades the old band out.
    shower.showMessage(nullptr, "Another");
    EXPECT_EQ(shower.mFadingBands.size(), 1u);
    for (int tick = 0; tick < 40; ++tick)
        shower.update(0.01f);
    EXPECT_TRUE(shower.mFadingBands.empty());

    // Cleared: no message and no band, so no tab stays at the top that would open nothing: a
    // click there is not taken, and the next message builds its band afresh.
    shower.reset();
    EXPECT_FALSE(shower.isShowingHint());
    EXPECT_EQ(shower.mState, 0);
    EXPECT_FALSE(shower.hasHintGraphic());
    EXPECT_FALSE(shower.clickTest(tabX, tabY));
    EXPECT_EQ(shower.mState, 0);
    shower.showMessage(nullptr, "Again");
    ASSERT_TRUE(shower.hasHintGraphic());
    EXPECT_EQ(shower.mState, 1);
}

TEST_F(SmallHintTest, GameShowerBreaksALongTextOnceAtABlank) {
    tb::TbSmallHintShower shower;
    shower.load(element(R"(<SmallHints font="fonts/Windsor15.txt" w="200"/>)", "SmallHints"));
    EXPECT_EQ(shower.prepareText("Short\ntext"), "Shorttext");
    const std::string longText = "one two three four five six seven eight nine ten eleven twelve thirteen";
    const std::string prepared = shower.prepareText(longText);
    ASSERT_EQ(std::count(prepared.begin(), prepared.end(), '\n'), 1);
    const std::size_t at = prepared.find('\n');
    EXPECT_EQ(prepared[at + 1], ' ');
    std::string joined = prepared;
    joined.erase(at, 1);
    EXPECT_EQ(joined, longText);
    // The part before the break fits one line; one more word would not.
    Kit::Graphics g;
    g.SetFont(shower.mFont.get());
    const int line = g.GetWordWrappedHeight(200, std::string("x"));
    EXPECT_LE(g.GetWordWrappedHeight(200, prepared.substr(0, at)), line);
    const std::size_t next = longText.find(' ', at + 1);
    EXPECT_GT(g.GetWordWrappedHeight(200, longText.substr(0, next)), line);
    // A single long word has no blank to break at.
    EXPECT_EQ(shower.prepareText(std::string(200, 'w')), std::string(200, 'w'));
}

TEST_F(SmallHintTest, WrapTextLinesSplitsAtBlanksAndEndsOnAnyWidth) {
    Kit::ImageFont* font = mApp->getFont("fonts/Windsor15.txt");
    const std::string text = "The quick brown fox\njumps over the lazy dog again and again";
    const std::vector<std::string> lines = wrapTextLines(font, text, 120);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    Kit::Graphics g;
    g.SetFont(font);
    const int line = g.GetWordWrappedHeight(120, std::string("x"));
    for (const std::string& l : lines) {
        joined += l;
        EXPECT_LE(g.GetWordWrappedHeight(120, l), line) << l;
    }
    EXPECT_EQ(joined, "The quick brown foxjumps over the lazy dog again and again");
    // Lines end after a blank, except the last.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].back(), ' ');

    struct Case {
        const char* name;
        Kit::Font* font;
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"width 1", font, "a b c d", 1},
        {"width 0", font, "  lead  blanks  ", 0},
        {"negative width", font, "x y", -5},
        {"no font", nullptr, "one two three", 10},
        {"empty", font, "", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> split = wrapTextLines(c.font, c.text, c.width);
        std::string all;
        for (const std::string& l : split) {
            EXPECT_FALSE(l.empty());
            all += l;
        }
        EXPECT_EQ(all, c.text);
    }
    EXPECT_EQ(wrapTextLines(nullptr, "one two three", 10).size(), 1u);
}

TEST_F(SmallHintTest, ContainerFollowsFilesOnlyAFewDeepAndNeverInACircle) {
    writeFile("inner.xml", R"(<SmallHints time="2"/>)");
    writeFile("outer.xml", R"(<SmallHints loadFromXmlFile="inner.xml"/>)");
    writeFile("self.xml", R"(<SmallHints loadFromXmlFile="self.xml"/>)");
    writeFile("ping.xml", R"(<SmallHints loadFromXmlFile="pong.xml"/>)");
    writeFile("pong.xml", R"(<SmallHints loadFromXmlFile="ping.xml"/>)");
    writeFile("none.xml", R"(<Other/>)");
    for (int i = 0; i < 6; ++i)
        writeFile("chain" + std::to_string(i) + ".xml",
                  "<SmallHints loadFromXmlFile=\"chain" + std::to_string(i + 1) + ".xml\"/>");
    writeFile("chain6.xml", R"(<SmallHints time="3"/>)");
    writeFile("chain3b.xml", R"(<SmallHints loadFromXmlFile="chain4b.xml"/>)");

    struct Case {
        const char* name;
        const char* element;
        bool loads;
        float displayTime;
    };
    const Case cases[] = {
        {"in place", R"(<SmallHints time="1"/>)", true, 1},
        {"through a file", R"(<SmallHints loadFromXmlFile="outer.xml"/>)", true, 2},
        {"itself", R"(<SmallHints loadFromXmlFile="self.xml"/>)", false, 0},
        {"in a circle", R"(<SmallHints loadFromXmlFile="ping.xml"/>)", false, 0},
        {"too deep", R"(<SmallHints loadFromXmlFile="chain0.xml"/>)", false, 0},
        {"no SmallHints", R"(<SmallHints loadFromXmlFile="none.xml"/>)", false, 0},
        {"missing file", R"(<SmallHints loadFromXmlFile="missing.xml"/>)", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tb::SmallHintContainer container;
        EXPECT_EQ(container.loadFromElement(element(c.element, "SmallHints")), 0);
        EXPECT_EQ(container.getShower() != nullptr, c.loads);
        if (c.loads) {
            EXPECT_FLOAT_EQ(container.getShower()->mDisplayTime, c.displayTime);
            EXPECT_NE(dynamic_cast<tb::TbMessageShower*>(container.getShower()), nullptr);
        }
        EXPECT_FALSE(container.clickTest(1, 1));
        container.update(0.1f);
        container.hide();
    }
    // Through the container: hide starts hiding a message that has no owner (and no time of
    // its own: a timed message runs its time).
    tb::SmallHintContainer container;
    container.loadFromElement(
        element(R"(<SmallHints showTime="0" hideTime="0.2" hangTime="5"/>)", "SmallHints"));
    SmallHintRequest untimed;
    untimed.kind = "smallhint";
    untimed.text = "Free";
    dynamic_cast<tb::TbMessageShower*>(container.getShower())->showRequest(untimed);
    container.update(0.01f);
    container.hide();
    EXPECT_EQ(dynamic_cast<tb::TbSmallHintShower*>(container.getShower())->mState, 3);
    container.mEnabled = false;
    const float timer = dynamic_cast<tb::TbSmallHintShower*>(container.getShower())->mStateTimer;
    container.update(1.0f);
    EXPECT_EQ(dynamic_cast<tb::TbSmallHintShower*>(container.getShower())->mStateTimer, timer);
}
