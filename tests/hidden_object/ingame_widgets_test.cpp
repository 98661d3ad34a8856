// The in-game interface's widgets read from the sample interface file and drawn into one
// reviewed picture of the screen: the hint button, the skip button, the ringing phone, the
// objectives page and the inventory page holding three objects.
// QUENDAL_UPDATE_REFERENCES rewrites the picture.

#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "boards/tabs.h"
#include "boards/tb_button.h"
#include "effects/four_state_button.h"
#include "effects/four_state_button_factory.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "tests/boards/interface_test_support.h"
#include "tests/render/reference_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using interface_test::makeImage;

constexpr const char* kInterfaceFile = "interface/tb_ispy/ispy.xml";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class InGameWidgetsTest : public interface_test::InterfaceAppTest {
public:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
        mLevel = std::make_unique<ispy::Level>();
        mParent.Resize(0, 0, kWidth, kHeight);
        mApp->GetWidgetManager()->AddWidget(&mParent);
        mSavedFade = CellPhone::callerImageFadeTime();
    }
    void TearDown() override {
        if (mPhone != nullptr) mParent.RemoveWidget(mPhone);
        mApp->GetWidgetManager()->RemoveWidget(&mParent);
        mWidgets.clear();
        mLevel.reset();
        deleteQueued();
        CellPhone::setCallerImageFadeTime(mSavedFade);
        InterfaceAppTest::TearDown();
    }

    // The widget lives until the test ends.
    template <class W> W* keep(std::unique_ptr<W> widget) {
        W* raw = widget.get();
        mWidgets.push_back(std::move(widget));
        return raw;
    }
    // A level object of its own task whose inventory picture is a picture of the sample data.
    ispy::Object* item(const std::string& name, const std::string& picture) {
        auto object = std::make_unique<ispy::Object>(mLevel.get());
        object->setName(name);
        object->taskName = name;
        object->inventory = std::make_unique<ispy::Object::InventoryData>();
        object->inventory->image = loadImage(picture);
        EXPECT_NE(object->inventory->image, nullptr) << picture;
        object->inventory->cursorImage = object->inventory->image;
        return mLevel->addObject(std::move(object));
    }

    std::unique_ptr<ispy::Level> mLevel;
    // The phone's parent: the phone puts its front overlay there.
    Kit::Widget mParent;
    CellPhone* mPhone = nullptr;
    std::vector<std::unique_ptr<Kit::Widget>> mWidgets;
    float mSavedFade = 0;
};

// One entry per widget of the sample interface file: its element, how far the picture moves it
// from its own place (the objectives and inventory pages share one place, and the phone covers
// the skip button), how it is made and put into a state worth seeing, and what the widget tree
// draws for it besides the widget and its tab header (in screen coordinates).
struct WidgetEntry {
    const char* element;
    Kit::Point shift;
    std::function<Kit::Widget*(InGameWidgetsTest&, const XmlDocument&)> make;
    std::function<void(Kit::Widget&, Kit::Graphics&)> drawMore;
};

const std::vector<WidgetEntry>& widgetTable() {
    static const std::vector<WidgetEntry> table = {
        {"HintButton", Kit::Point(0, 0),
         [](InGameWidgetsTest& test, const XmlDocument& document) -> Kit::Widget* {
             auto* button = test.keep(std::make_unique<HintButton>());
             button->loadFromXml(document.child("HintButton"), nullptr);
             button->setElapsed(button->getRechargeTime() * 0.4f);
             return button;
         },
         nullptr},
        {"SkipButton", Kit::Point(0, 0),
         [](InGameWidgetsTest& test, const XmlDocument& document) -> Kit::Widget* {
             auto* button = test.keep(std::make_unique<RechargeSkipButton>(nullptr));
             button->loadFromXml(document.child("SkipButton"));
             button->SetVisible(true);
             button->resetRecharge();
             button->setElapsed(button->getRechargeTime() * 0.6f);
             return button;
         },
         nullptr},
        // Ringing, a caller on its screen, its waves in flight.
        {"CellPhone", Kit::Point(220, -150),
         [](InGameWidgetsTest& test, const XmlDocument& document) -> Kit::Widget* {
             auto* phone = test.keep(std::make_unique<CellPhone>());
             phone->loadFromXml(document);
             test.mParent.AddWidget(phone);
             test.mPhone = phone;
             CellPhone::setCallerImageFadeTime(0.5f);
             auto call = std::make_unique<CellPhoneCall>();
             call->dialog = "Talk";
             call->callerImagePath = "interface/tb_ispy/phone/caller";
             call->callerImagePos = Vec2f(static_cast<float>(phone->visibleArea().mX),
                                          static_cast<float>(phone->visibleArea().mY));
             phone->addCall(std::move(call));
             for (int i = 0; i < 60; ++i) {
                 phone->UpdateF(1.0f);
                 phone->answerButton()->UpdateF(1.0f);
             }
             EXPECT_EQ(phone->callState(), CellPhone::kRinging);
             return phone;
         },
         [](Kit::Widget& widget, Kit::Graphics& g) {
             auto& phone = static_cast<CellPhone&>(widget);
             CellPhoneAnswerButton& button = *phone.answerButton();
             {
                 Kit::Graphics pg(g);
                 pg.Translate(phone.mX + button.mX, phone.mY + button.mY);
                 button.Draw(&pg);
             }
             phone.frontOverlay()->Draw(&g);
             phone.drawWaves(&g);
         }},
        {"Objectives", Kit::Point(0, 0),
         [](InGameWidgetsTest& test, const XmlDocument& document) -> Kit::Widget* {
             auto* page = test.keep(std::make_unique<Objectives>());
             page->loadFromXml(document);
             page->setGoalText("Find every object on the list, then open the old door.");
             for (int i = 0; i < 10; ++i)
                 page->UpdateF(10.0f);
             return page;
         },
         nullptr},
        // Three objects of the sample levels in the big slots.
        {"Inventory", Kit::Point(-300, 0),
         [](InGameWidgetsTest& test, const XmlDocument& document) -> Kit::Widget* {
             auto* inventory = test.keep(std::make_unique<C2Inventory>());
             inventory->loadFromXml(document.child("Inventory"));
             inventory->addObject(test.item("key", "levels/demo_a/key"));
             inventory->addObject(test.item("clock", "levels/demo_b/clock"));
             inventory->addObject(test.item("hammer", "levels/demo_b/hammer"));
             EXPECT_EQ(inventory->entries().size(), 3u);
             inventory->UpdateF(1.0f);
             return inventory;
         },
         [](Kit::Widget& widget, Kit::Graphics& g) {
             auto& inventory = static_cast<C2Inventory&>(widget);
             for (TbButton* button : {inventory.scrollLeftButton(), inventory.scrollRightButton()}) {
                 Kit::Graphics bg(g);
                 bg.Translate(inventory.mX + button->mX, inventory.mY + button->mY);
                 button->Draw(&bg);
             }
         }},
    };
    return table;
}

void drawAt(Kit::Image* canvas, Kit::Widget& widget, int x, int y) {
    Kit::Graphics g(canvas);
    g.Translate(x, y);
    widget.Draw(&g);
}

TEST_F(InGameWidgetsTest, SampleFileWidgetsDrawIntoTheReviewedPicture) {
    const XmlDocument document(kInterfaceFile);
    auto canvas = makeImage(kWidth, kHeight, 0xFF283040u);
    for (const WidgetEntry& entry : widgetTable()) {
        SCOPED_TRACE(entry.element);
        ASSERT_TRUE(document.hasChild(entry.element));
        Kit::Widget* widget = entry.make(*this, document);
        ASSERT_NE(widget, nullptr);
        const int x = widget->mX + entry.shift.mX;
        const int y = widget->mY + entry.shift.mY;
        drawAt(canvas.get(), *widget, x, y);
        // A tab page's header is its child only while in a tree: drawn here by hand.
        if (auto* tab = dynamic_cast<Tab*>(widget); tab != nullptr && tab->button() != nullptr)
            drawAt(canvas.get(), *tab->button(), x + tab->button()->mX, y + tab->button()->mY);
        if (entry.drawMore) {
            Kit::Graphics g(canvas.get());
            g.Translate(entry.shift.mX, entry.shift.mY);
            entry.drawMore(*widget, g);
        }
    }
    render_test::CompareWithReferenceFile(canvas->GetBits(), kWidth, kHeight,
                                          "hidden_object/ingame_widgets.png");
}

// The "Continue" plate (170 pixels wide) keeps its right part, from x 131, for its arrow: the
// caption, drawn with the interface file's text offset, must stand within the plate's room for
// words, x 4 to 131, in the scenes' interface and the mini-games' alike. The caption's pixels are
// found by drawing the plate with and without it.
TEST_F(InGameWidgetsTest, TheContinuePlatesCaptionStaysInItsRoom) {
    constexpr int kRoomLeft = 4;
    constexpr int kRoomRight = 131;
    std::string caption;
    {
        const XmlDocument texts("languages/eng_texts.xml");
        for (XmlNode text = texts.child("text"); text.isValid(); text.next())
            if (std::string(text.getString("id")) == "BUTTON_CONTINUE") caption = text.getString("value");
    }
    ASSERT_FALSE(caption.empty());
    for (const char* file : {kInterfaceFile, "interface/iface_xmls/iface_minigame_default.xml"}) {
        SCOPED_TRACE(file);
        const XmlDocument document(file);
        ASSERT_TRUE(document.hasChild("ContinueButton"));
        std::unique_ptr<FourStateButton> plate(
            createFourStateButtonFromXml(document.child("ContinueButton"), nullptr));
        ASSERT_NE(plate, nullptr);
        ASSERT_EQ(plate->mWidth, 170);
        const auto drawn = [&plate](const std::string& label) {
            plate->mLabel = label;
            auto canvas = makeImage(plate->mWidth, plate->mHeight, 0xFF000000u);
            drawAt(canvas.get(), *plate, 0, 0);
            return std::vector<std::uint32_t>(canvas->GetBits(),
                                              canvas->GetBits() + plate->mWidth * plate->mHeight);
        };
        const std::vector<std::uint32_t> bare = drawn("");
        const std::vector<std::uint32_t> lettered = drawn(caption);
        int left = plate->mWidth;
        int right = -1;
        for (int y = 0; y < plate->mHeight; ++y)
            for (int x = 0; x < plate->mWidth; ++x) {
                const auto at = static_cast<std::size_t>(y * plate->mWidth + x);
                if (bare[at] == lettered[at]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        ASSERT_GE(right, 0) << "no caption drawn";
        EXPECT_GE(left, kRoomLeft);
        EXPECT_LE(right, kRoomRight);
    }
}

} // namespace
