// The in-game interface's widgets read from the sample interface file: the objectives page's
// cross-fade, and every widget drawn into one reviewed picture of the screen.

#include "boards/hint_button.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;
using interface_test::makeImage;

// A relative path: it is found in the copy of the game data that the fixture's set-up places in
// the working folder.
constexpr const char* kInterfaceFile = "interface/tb_ispy/ispy.xml";

class ObjectivesTest : public InterfaceAppTest {
protected:
    // Builds a page from XML text. The parsed document is stored in the fixture, so it stays alive
    // beside the page until the test is over.
    std::unique_ptr<Objectives> objectives(const std::string& xml) {
        mDocuments.push_back(std::make_unique<XmlDocument>());
        EXPECT_TRUE(mDocuments.back()->loadFromText(xml, "objectives.xml"));
        auto page = std::make_unique<Objectives>();
        page->loadFromXml(*mDocuments.back());
        return page;
    }
    // Steps the page in tenths of a second, as an update of 10 is ten hundredths: 0.5 gives five
    // updates. The product is cut to a whole number, so a finer count loses its remainder.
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
    // The placeholder and the first goal are both on their way out, since no time passed between
    // the two calls.
    ASSERT_EQ(page->mFadingTexts.size(), 2u);
    EXPECT_EQ(page->mCurrentText->getText(), "Open the door.");
    seconds(*page, 0.5f);
    EXPECT_EQ(page->mFadingTexts.size(), 2u);
    EXPECT_NEAR(page->mCurrentText->mColor.mAlpha, 127, 2);
    // A goal replaced before its own fade-in had advanced still fades out from full strength: half
    // of 255 after half the duration.
    EXPECT_NEAR(page->mFadingTexts[1]->mColor.mAlpha, 128, 2);
    // 1.1 s in all, past the duration of 1 s, so the old texts are removed and the new one is
    // opaque.
    seconds(*page, 0.6f);
    EXPECT_TRUE(page->mFadingTexts.empty());
    EXPECT_EQ(page->mCurrentText->getText(), "Open the door.");
    EXPECT_EQ(page->mCurrentText->mColor.mAlpha, 255);
}

TEST_F(ObjectivesTest, TheSameGoalTwiceChangesNothing) {
    auto page = objectives(R"(<Objectives><Text w="200" h="100" font="fonts/Windsor15.txt"/></Objectives>)");
    page->setGoalText("Find the key.");
    // One update is still needed for the replaced placeholder to be dropped, even when the fade
    // has no length.
    seconds(*page, 0.1f); // without a cross-fade the fades take no time
    EXPECT_TRUE(page->mFadingTexts.empty());
    // Kept only to compare addresses: the same pointer afterwards proves that no new text was
    // made. The page goes on owning it.
    const graphic::Graphic* shown = page->mCurrentText.get();
    page->setGoalText("Find the key.");
    EXPECT_EQ(page->mCurrentText.get(), shown);
    EXPECT_TRUE(page->mFadingTexts.empty());
}

TEST_F(ObjectivesTest, WithoutTextNothingIsShownAndGoalsAreIgnored) {
    auto page = objectives(R"(<Objectives x="5" y="6" w="50" h="60"/>)");
    EXPECT_FALSE(page->mCurrentText);
    page->setGoalText("Find the key.");
    EXPECT_FALSE(page->mCurrentText);
    EXPECT_TRUE(page->mFadingTexts.empty());
    auto canvas = makeImage(60, 60, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    // Nothing is checked about the pixels; updating and drawing a page without a text just has to
    // work.
    page->UpdateF(1.0f);
    page->Draw(&g);
}

// --- the picture -------------------------------------------------------------------------------------------

// One entry per widget of the sample interface file: its element, how it is made from the
// document and put into a state worth seeing.
struct WidgetEntry {
    const char* element;
    // Returns the widget ready to draw; the caller owns it and only has to place it.
    std::function<std::unique_ptr<Kit::Widget>(const XmlDocument&)> make;
};

// The table is built at the first call and shared from then on, so the reference stays valid for
// the whole run.
const std::vector<WidgetEntry>& widgetTable() {
    static const std::vector<WidgetEntry> table = {
        {"HintButton",
         [](const XmlDocument& document) {
             auto button = std::make_unique<HintButton>();
             button->loadFromXml(document.child("HintButton"), nullptr);
             // A fixed share of the recharge time, so the picture shows the button part way
             // through and does not depend on a clock.
             button->setElapsed(button->getRechargeTime() * 0.4f);
             return std::unique_ptr<Kit::Widget>(std::move(button));
         }},
        {"SkipButton",
         [](const XmlDocument& document) {
             auto button = std::make_unique<RechargeSkipButton>(nullptr);
             button->loadFromXml(document.child("SkipButton"));
             button->SetVisible(true);
             button->resetRecharge();
             button->setElapsed(button->getRechargeTime() * 0.6f);
             return std::unique_ptr<Kit::Widget>(std::move(button));
         }},
        {"Objectives",
         [](const XmlDocument& document) {
             auto page = std::make_unique<Objectives>();
             page->loadFromXml(document);
             page->setGoalText("Find every object on the list, then open the old door.");
             // Ten updates of ten hundredths give the change of goal one second to run before the
             // picture is taken.
             for (int i = 0; i < 10; ++i)
                 page->UpdateF(10.0f);
             return std::unique_ptr<Kit::Widget>(std::move(page));
         }},
    };
    return table;
}

void drawAt(Kit::Image* canvas, Kit::Widget& widget, int x, int y) {
    // A new context for each widget, so that the translations do not add up from one to the next.
    Kit::Graphics g(canvas);
    g.Translate(x, y);
    widget.Draw(&g);
}

class InGameWidgetsTest : public InterfaceAppTest {};

TEST_F(InGameWidgetsTest, SampleFileWidgetsDrawIntoTheReviewedPicture) {
    const XmlDocument document(kInterfaceFile);
    auto canvas = makeImage(1024, 768, 0xFF283040u);
    for (const WidgetEntry& entry : widgetTable()) {
        SCOPED_TRACE(entry.element);
        // Stops the test at a missing element, before a widget is made from nothing and drawn into
        // the picture.
        ASSERT_TRUE(document.hasChild(entry.element));
        std::unique_ptr<Kit::Widget> widget = entry.make(document);
        drawAt(canvas.get(), *widget, widget->mX, widget->mY);
        // A tab page's header is its child only while in a tree: drawn here by hand.
        if (auto* tab = dynamic_cast<Tab*>(widget.get()); tab != nullptr && tab->button() != nullptr)
            drawAt(canvas.get(), *tab->button(), widget->mX + tab->button()->mX,
                   widget->mY + tab->button()->mY);
    }
    const std::string path = std::string(TEST_DATA_DIR) + "/boards/ingame_widgets.png";
    ImageLib::Image out(1024, 768);
    // The count comes from the output image, so the canvas must have at least as many pixels; both
    // are 1024 x 768.
    std::copy(canvas->GetBits(), canvas->GetBits() + out.mBits.size(), out.mBits.begin());
    // With the variable set the picture becomes the new reference and the test is skipped, so such
    // a run compares nothing.
    if (std::getenv("QUENDAL_UPDATE_REFERENCES") != nullptr) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(ImageLib::WritePNGImage(path, out));
        GTEST_SKIP() << "wrote " << path;
    }
    const auto reference = ImageLib::ReadPNG(path);
    ASSERT_NE(reference, nullptr) << path;
    // Both sizes must match before the loop, which indexes the reference with the output's pixel
    // count.
    ASSERT_EQ(reference->GetWidth(), 1024);
    ASSERT_EQ(reference->GetHeight(), 768);
    int differences = 0;
    // Each differing pixel is counted but only the first five are reported, as the counter is
    // raised only after a mismatch. The index turns back into a position by row length: 2050 is
    // pixel 2,2.
    for (std::size_t i = 0; i < out.mBits.size(); ++i)
        if (out.mBits[i] != reference->GetBits()[i] && ++differences <= 5)
            ADD_FAILURE() << "pixel " << i % 1024 << "," << i / 1024 << ": " << std::hex << out.mBits[i]
                          << " expected " << reference->GetBits()[i];
    EXPECT_EQ(differences, 0);
}

} // namespace
