// Tab pages, headers and the tab control on a headless game application started on data/.

#include "boards/interface_coords.h"
#include "boards/tabs.h"
#include "framework/widgets/widget_manager.h"
#include "tests/boards/interface_test_support.h"
#include "tests/effects/recording_destination.h"

#include <gtest/gtest.h>

#include <climits>

using interface_test::InterfaceAppTest;
using interface_test::writePng;

namespace {

class Recorder : public Messaging::MessageListener {
public:
    explicit Recorder(TabControl& control) : mControl(control) {}
    void onMessage(Messaging::Message& message) override {
        auto& pressed = dynamic_cast<TabButtonMessage&>(message);
        mSenders.push_back(pressed.mSender);
        mCurrentAtDelivery.push_back(mControl.mCurrent);
    }
    TabControl& mControl;
    std::vector<TabButton*> mSenders;
    std::vector<TabButton*> mCurrentAtDelivery;
};

class TabsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        std::vector<std::uint32_t> back(20 * 10, 0xFF102030u);
        back[3 * 20 + 4] = 0x00000000u; // a transparent pixel at (4, 3)
        writePng("back.png", 20, 10, back);
        writePng("over.png", 20, 10, std::vector<std::uint32_t>(200, 0xFF405060u));
        std::vector<std::uint32_t> normal(16 * 8, 0xFFFFFFFFu);
        normal[0] = 0x80FFFFFFu;
        writePng("normal.png", 16, 8, normal);
        writePng("down.png", 18, 8, std::vector<std::uint32_t>(18 * 8, 0xFFFFFFFFu));
    }
    // A page at (x, 0) whose header reads the text id.
    std::unique_ptr<Tab> page(int x, const std::string& textId = "NO_SUCH_TEXT") {
        auto tab = std::make_unique<Tab>();
        tab->loadFromXml(element("<Tab x=\"" + std::to_string(x) + R"(" y="40" w="5" h="5">
            <Decor layer="back" path="back.png" x="0" y="0"/>
            <Button x="3" y="4"><Decor layer="back" path="back.png"/><Decor layer="back_over" path="over.png"/>
              <Images normal="normal.png" down="down.png"/><Text x="0" y="0" w="16" font="" color="FFFFFFFF" id=")" +
                                     textId + R"("/><Rect x="1" y="2" w="30" h="9"/></Button></Tab>)",
                                 "Tab"));
        return tab;
    }
};

} // namespace

TEST_F(TabsTest, PageAndHeaderReadTheirElements) {
    auto tab = page(100);
    EXPECT_EQ(Kit::Rect(tab->mX, tab->mY, tab->mWidth, tab->mHeight), Kit::Rect(100, 40, 20, 10));
    TabButton* header = tab->button();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->mPage, tab.get());
    EXPECT_EQ(header->mZOrder, 100);
    EXPECT_EQ(Kit::Rect(header->mX, header->mY, header->mWidth, header->mHeight), Kit::Rect(3, 4, 16, 8));
    EXPECT_FALSE(header->mClip);                     // the normal image is narrower than the down image
    EXPECT_EQ(header->mHeaderText, L"NO_SUCH_TEXT"); // a missing id shows the id
    EXPECT_EQ(header->mHoverSound, "buttonhover");

    auto titled = page(0, "TUTORIAL_CLICK_TO_CONTINUE");
    const std::string title = mApp->texts->getText("TUTORIAL_CLICK_TO_CONTINUE");
    EXPECT_EQ(titled->button()->mHeaderText, std::wstring(title.begin(), title.end()));

    // Without a normal image the header takes its "Rect"; without a "back" image the page its
    // "w" and "h".
    Tab bare;
    bare.loadFromXml(element(
        R"(<Tab x="1" y="2" w="30" h="40"><Button><Rect x="5" y="6" w="7" h="8"/></Button></Tab>)", "Tab"));
    EXPECT_EQ(Kit::Rect(bare.mX, bare.mY, bare.mWidth, bare.mHeight), Kit::Rect(1, 2, 30, 40));
    EXPECT_EQ(Kit::Rect(bare.button()->mX, bare.button()->mY, bare.button()->mWidth, bare.button()->mHeight),
              Kit::Rect(5, 6, 7, 8));
    EXPECT_TRUE(bare.IsPointVisible(3, 3));
    EXPECT_TRUE(bare.button()->IsPointVisible(6, 7));
    EXPECT_FALSE(bare.button()->IsPointVisible(7, 7));
}

TEST_F(TabsTest, TransparentPixelsLetTheClickThrough) {
    auto tab = page(100);
    EXPECT_TRUE(tab->IsPointVisible(5, 3));
    EXPECT_FALSE(tab->IsPointVisible(4, 3));
    EXPECT_FALSE(tab->IsPointVisible(25, 3)); // outside the image
    EXPECT_TRUE(tab->button()->IsPointVisible(5, 5));
    EXPECT_FALSE(tab->button()->IsPointVisible(0, 0)); // alpha 128

    // Through the manager: the click at the transparent pixel reaches what lies behind.
    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    Kit::Widget behind;
    behind.Resize(0, 0, 1024, 768);
    manager->AddWidget(&behind);
    manager->AddWidget(tab.get());
    EXPECT_EQ(tab->button()->mParent, tab.get()); // the header joined its page
    EXPECT_EQ(manager->GetWidgetAt(104, 43, nullptr, nullptr), &behind);
    EXPECT_EQ(manager->GetWidgetAt(119, 49, nullptr, nullptr), tab.get());
    manager->RemoveWidget(tab.get());
    EXPECT_EQ(tab->button()->mParent, nullptr);
    manager->RemoveWidget(&behind);
}

TEST_F(TabsTest, ExtremePositionsAreBoundedAndPointTestsStayInRange) {
    // The interface file places the page and its back layer at the ends of the int range; they
    // read as the interface bound, and point tests anywhere in the int range stay defined.
    Tab far;
    far.loadFromXml(element(R"(<Tab x="2147483647" y="-2147483648" w="2147483647" h="-5">
        <Decor layer="back" path="back.png" x="-2147483647" y="2147483647"/></Tab>)",
                            "Tab"));
    EXPECT_EQ(far.mX, kMaxInterfaceCoord);
    EXPECT_EQ(far.mY, -kMaxInterfaceCoord);
    const int left = -kMaxInterfaceCoord, top = kMaxInterfaceCoord;
    struct Case {
        int x, y;
        bool visible;
    };
    const Case cases[] = {
        {left + 5, top + 3, true}, {left + 4, top + 3, false}, // the transparent pixel
        {INT_MAX, INT_MAX, false}, {INT_MIN, INT_MIN, false},
        {INT_MAX, top + 3, false}, {left + 5, INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(far.IsPointVisible(c.x, c.y), c.visible);
    }
}

TEST_F(TabsTest, BlinkingAlternatesLayersAndStops) {
    auto tab = page(0);
    TabButton& header = *tab->button();
    // Without "Blink" the stop time is 0: the first update ends the blink.
    header.startBlink();
    EXPECT_EQ(header.mBlinking, 1);
    header.UpdateF(1.0f);
    EXPECT_EQ(header.mBlinking, 0);
    EXPECT_STREQ(header.currentLayer(), "back");

    header.mBlinkStopTime = 10;
    header.startBlink();
    std::vector<std::string> layers;
    for (int tick = 0; tick < 40; ++tick) {
        layers.push_back(header.currentLayer());
        header.UpdateF(1.0f);
    }
    // 1/6 s is 16.7 ticks of 0.01 s.
    EXPECT_EQ(layers[0], "back_over");
    EXPECT_EQ(layers[16], "back_over");
    EXPECT_EQ(layers[17], "back");
    EXPECT_EQ(layers[33], "back");
    EXPECT_EQ(layers[34], "back_over");

    // The drawn layer is the current one.
    effects_test::RecordingDestination dest;
    Kit::Graphics g(&dest);
    header.Draw(&g);
    ASSERT_FALSE(dest.mCalls.empty());
    EXPECT_EQ(dest.mCalls[0].source, header.firstImage("back_over"));

    // Becoming active ends the blink; the active header does not start one.
    header.setActive(true);
    EXPECT_EQ(header.mBlinking, 0);
    header.startBlink();
    EXPECT_EQ(header.mBlinking, 0);
    EXPECT_STREQ(header.currentLayer(), "back_over");
}

TEST_F(TabsTest, SelectingBringsThePageAndHeaderAboveTheOthers) {
    // In the tree, so that the headers join their pages.
    Kit::Widget container;
    container.Resize(0, 0, 1024, 768);
    mApp->GetWidgetManager()->AddWidget(&container);
    std::vector<std::unique_ptr<Tab>> pages;
    TabControl control;
    control.mContainer = &container;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(page(i * 30));
        container.AddWidget(pages.back().get());
        control.addTab(pages.back()->button());
    }
    EXPECT_EQ(pages[0]->button()->getProperty("deleteByTabControl"), "0");
    EXPECT_EQ(pages[0]->button()->getProperty("addToWidgetManager"), "0");
    control.addTab(nullptr);
    EXPECT_EQ(control.mButtons.size(), 3u);

    control.attach();
    EXPECT_EQ(control.mCurrent, pages[0]->button());
    control.selectTab(pages[1]->button());
    EXPECT_EQ(control.mCurrent, pages[1]->button());
    EXPECT_EQ(container.mWidgets.back(), pages[1].get());
    for (int other : {0, 2}) {
        EXPECT_TRUE(container.IsBelow(pages[other].get(), pages[1].get()));
        EXPECT_TRUE(container.IsBelow(pages[other]->button(), pages[1]->button()));
        EXPECT_FALSE(pages[other]->button()->mActive);
    }
    EXPECT_TRUE(pages[1]->button()->mActive);

    // Removing the current header leaves none; attach then selects the first remaining one.
    control.removeTab(pages[1]->button());
    EXPECT_EQ(control.mCurrent, nullptr);
    EXPECT_FALSE(pages[1]->button()->hasProperty("deleteByTabControl"));
    EXPECT_EQ(control.mButtons.size(), 2u);
    control.removeTab(pages[1]->button()); // not in the list: ignored
    control.attach();
    EXPECT_EQ(control.mCurrent, pages[0]->button());
    container.RemoveAllWidgets();
    mApp->GetWidgetManager()->RemoveWidget(&container);
}

TEST_F(TabsTest, HeaderPressTellsItsListenersBeforeSelecting) {
    auto first = page(0);
    auto second = page(40);
    TabControl control;
    control.addTab(first->button());
    control.addTab(second->button());
    control.attach();
    Recorder recorder(control);
    second->button()->subscribe(TabButtonMessage::kPressed, &recorder);
    second->button()->MouseDown(2, 2, 1);
    ASSERT_EQ(recorder.mSenders.size(), 1u);
    EXPECT_EQ(recorder.mSenders[0], second->button());
    EXPECT_EQ(recorder.mCurrentAtDelivery[0], first->button());
    EXPECT_EQ(control.mCurrent, second->button());

    // The hover sound plays only over a header that is not current.
    second->button()->MouseEnter();
    first->button()->MouseEnter();
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play buttonhover"});

    // A header outside any control takes the click and selects nothing.
    auto lone = page(80);
    lone->button()->MouseDown(2, 2, 1);
    EXPECT_FALSE(lone->button()->mActive);
    // The anchor: the header's absolute position + (width / 10, height / 2).
    EXPECT_EQ(lone->button()->getTooltipAnchor(), Kit::Point(3 + 1, 4 + 4));
}
