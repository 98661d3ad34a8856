// Objects on a headless application: the contour picture and its fallback to the current
// look's picture with the product-log line, and inventory pictures taken from the look.

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "effects/image_graphics.h"
#include "game/app_images.h"
#include "game/xml_document.h"
#include "render/images/image_lib.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using LoggingApp = kit_test::LoggingDisplayApp;

// Before each test the same 2x2 picture is written as look.png and outline.png. No gone.png is
// written, so naming it makes a contour load fail. A test puts a layer with a picture into a
// level, then calls load for an object that can find its look by sharing the layer's name.
class ObjectAppTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        ImageLib::Image picture(2, 2);
        picture.mBits = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        ASSERT_TRUE(ImageLib::WritePNGImage("look.png", picture));
        ASSERT_TRUE(ImageLib::WritePNGImage("outline.png", picture));
    }

    // The level owns the object before the object reads its element, so the returned pointer is
    // good only while the level lives. Text that does not parse is reported, but loading still
    // goes on.
    ispy::Object* load(ispy::Level& level, const std::string& xml) {
        XmlDocument document;
        EXPECT_TRUE(document.loadFromText(xml, "object.xml"));
        auto object = std::make_unique<ispy::Object>();
        ispy::Object* raw = object.get();
        level.addObject(std::move(object));
        raw->load(&level, document.child("Object"));
        return raw;
    }
};

TEST_F(ObjectAppTest, AContourThatDoesNotLoadFallsBackToTheLookAndIsLogged) {
    LoggingApp app;
    app.Init();
    app.mLog.clear(); // start-up lines
    ispy::Level level;
    auto look = std::make_unique<ispy::Layer>();
    look->mName = "vase";
    look->Graphic = graphic::GraphicPtr(new graphic::ImageGraphic(loadImage("look.png")));
    level.addLayer(std::move(look));

    ispy::Object* fine = load(level, R"(<Object name="vase" contour="outline.png"/>)");
    ASSERT_TRUE(fine->contour);
    EXPECT_EQ(fine->taskViewType, ispy::Object::kViewContour);
    EXPECT_TRUE(app.mLog.empty());

    // The explicit taskViewType="text" wins over the contour, while the object above, without that
    // attribute, came out as kViewContour.
    ispy::Object* missing =
        load(level, R"(<Object name="vase" contour="gone.png" taskViewType="text"><Inventory/></Object>)");
    ASSERT_TRUE(missing->contour);
    EXPECT_EQ(missing->contour->mWidth, 2);
    EXPECT_EQ(missing->taskViewType, ispy::Object::kViewText);
    EXPECT_EQ(app.mLog,
              std::vector<std::string>{"Failed to load contour gone.png, replacing with look.png\n"});
    // Without parts or pictures of its own the item shows the look.
    EXPECT_TRUE(missing->inventory->image);
    EXPECT_EQ(missing->inventory->cursorImage, missing->inventory->image);

    // No layer is called "nothing", so there is no picture to put in place of the contour. It
    // stays empty, the view is text, and the log keeps just the line from the load before.
    ispy::Object* bare = load(level, R"(<Object name="nothing" contour="gone.png"/>)");
    EXPECT_FALSE(bare->contour);
    EXPECT_EQ(bare->taskViewType, ispy::Object::kViewText);
    EXPECT_EQ(app.mLog.size(), 1u);
}

} // namespace
