// The interface resources: the font table read from a fonts file, the button parameters over
// it, and the character-dialog images loaded through the application's image loader.

#include "game/font_source.h"
#include "game/interface_resources.h"

#include "render/fonts/image_font.h"
#include "render/images/image_lib.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"
#include "tests/game/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Fonts told apart by point size; the default (size 15) for an empty or unknown name.
class TestFontSource : public FontSource {
public:
    // Three sizes stand for three outcomes: 15 for the fallback font, 21 and 40 for the two names
    // the source knows. A size read back from a table therefore tells which lookup produced it.
    TestFontSource() {
        mDefault.SetPointSize(15);
        mByName["fonts/Windsor15.txt"].SetPointSize(21);
        mByName["big"].SetPointSize(40);
    }
    // The name is recorded before the lookup, so unknown names show up in the list as well. The
    // returned pointer stays owned by this source, and an unknown name yields the default rather
    // than null.
    Kit::ImageFont* getFont(const std::string& name) override {
        asked.push_back(name);
        const auto it = mByName.find(name);
        return it != mByName.end() ? &it->second : &mDefault;
    }
    std::vector<std::string> asked;

private:
    Kit::ImageFont mDefault;
    std::map<std::string, Kit::ImageFont> mByName;
};

// Each element written here tries one rule: a known path, an unknown path with a colour that is
// too short, a repeated element, an element without a path, and a name that is no role.
TEST(Fonts, ReadsEveryRoleFromTheFile) {
    // The stream is a temporary that is closed at the end of this statement, so the text is fully
    // on disk before the table opens the file.
    std::ofstream("fonts.xml") << "<numbers path=\"big\" color=\"00FF00FF\"/>\n"
                                  "<tutorial path=\"missing\" color=\"FF00\"/>\n"
                                  "<dialog path=\"fonts/Windsor15.txt\" color=\"FFFFFF80\"/>\n"
                                  "<dialog path=\"big\" color=\"FF0000FF\"/>\n"
                                  "<button color=\"10203040\"/>\n"
                                  "<Message font=\"big\"/>\n";
    TestFontSource source;
    const Fonts table(source, "fonts.xml");
    // One request for each of the nine roles, in role order. A role without an element or without
    // a path asks with an empty name; the second dialog element and the Message element cause no
    // request. This check has to come before the getFont call further down, which adds to the same
    // list.
    EXPECT_EQ(source.asked,
              (std::vector<std::string>{"big", "", "missing", "", "fonts/Windsor15.txt", "", "", "", ""}));
    struct Expect {
        Fonts::Role role;
        int pointSize;
        Kit::Color color;
    };
    // Colour text is read as red, green, blue, alpha in hex pairs: FFFFFF80 gives 255, 255, 255,
    // 128. An absent or unusable colour gives black.
    const Expect expected[] = {
        {Fonts::Numbers, 40, Kit::Color(0, 255, 0, 255)},
        {Fonts::IspyNames, 15, Kit::Color::Black},
        {Fonts::Tutorial, 15, Kit::Color::Black},            // unknown font, short colour
        {Fonts::Dialog, 21, Kit::Color(255, 255, 255, 128)}, // the first element of the name
        {Fonts::MmenuWelcome, 15, Kit::Color::Black},
        {Fonts::Button, 15, Kit::Color(0x10, 0x20, 0x30, 0x40)},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(Fonts::kRoleNames[e.role]);
        ASSERT_NE(table.getFont(e.role), nullptr);
        EXPECT_EQ(table.getFont(e.role)->GetPointSize(), e.pointSize);
        EXPECT_EQ(table.getColor(e.role), e.color);
    }
    // Every record owns a copy, not the source's font.
    EXPECT_NE(table.getFont(Fonts::Numbers), source.getFont("big"));
    // Lookup by name leads to the same record as lookup by role. Message is an element of the file
    // but not a role name, so nothing is found.
    EXPECT_EQ(table.find("dialog"), &table.get(Fonts::Dialog));
    EXPECT_EQ(table.find("Message"), nullptr);
}

TEST(Fonts, FixtureWithoutButtonGivesOpaqueBlackButtons) {
    TestFontSource source;
    const Fonts table(source, fixturePath("fonts.xml"));
    EXPECT_EQ(table.getColor(Fonts::Dialog), Kit::Color(255, 255, 255, 128));
    EXPECT_EQ(table.getFont(Fonts::Dialog)->GetPointSize(), 21);
    const ButtonParams params(table); // no application: no images
    EXPECT_EQ(params.mColor, Kit::Color(0, 0, 0, 255));
    // The same pointer, not another copy: the parameters use the font held by the table.
    EXPECT_EQ(params.mFont, table.getFont(Fonts::Button));
    EXPECT_FALSE(params.mNormalImage);
}

// A file that cannot be read is no error: each role still asks the source once and gets the
// default font and black.
TEST(Fonts, MissingFileGivesNineDefaultRecords) {
    TestFontSource source;
    const Fonts table(source, "no/such/fonts.xml");
    EXPECT_EQ(source.asked.size(), 9u);
    for (std::size_t role = 0; role < Fonts::RoleCount; ++role) {
        SCOPED_TRACE(Fonts::kRoleNames[role]);
        const FontRecord& record = table.get(static_cast<Fonts::Role>(role));
        ASSERT_NE(record.font, nullptr);
        EXPECT_EQ(record.font->GetPointSize(), 15);
        EXPECT_EQ(record.color, Kit::Color::Black);
    }
}

class NoFontSource : public FontSource {
public:
    Kit::ImageFont* getFont(const std::string&) override { return nullptr; }
};

// Font and colour are filled in independently, so a null font does not cost the record the colour
// read from the file.
TEST(Fonts, ASourceWithoutFontsLeavesRecordsEmpty) {
    NoFontSource source;
    const Fonts table(source, fixturePath("fonts.xml"));
    EXPECT_EQ(table.getFont(Fonts::Dialog), nullptr);
    EXPECT_EQ(table.getColor(Fonts::Dialog), Kit::Color(255, 255, 255, 128));
}

class InterfaceImagesTest : public kit_test::HeadlessAppTest {
protected:
    // The height is fixed at 2 and the callers vary the width, which is how the tests recognise an
    // image once it is loaded.
    static void writeImage(const std::string& path, std::uint32_t pixel, int width) {
        ImageLib::Image picture(width, 2);
        // One entry per pixel: a width of 3 needs 3 * 2 = 6 entries.
        picture.mBits.assign(static_cast<std::size_t>(width) * 2, pixel);
        ASSERT_TRUE(ImageLib::WritePNGImage(path, picture));
    }
};

TEST_F(InterfaceImagesTest, ButtonAndCharDialogImagesComeFromTheApplication) {
    std::filesystem::create_directories("interface");
    writeImage("interface/btn_normal.png", 0xFF0000FFu, 3);
    writeImage("interface/btn_pressed.png", 0xFF00FF00u, 5); // no hover image
    writeImage("interface/char_dialog.png", 0xFFFFFFFFu, 7);
    writeImage("interface/char_dialog_arrow_bottom.png", 0xFF123456u, 4);
    // The application has to be up before the button parameters are built, since without one they
    // carry no images.
    kit_test::DisplayApp app(true);
    app.Init();

    std::ofstream("fonts.xml") << "<button path=\"big\" color=\"FFFFFFFF\"/>\n";
    TestFontSource source;
    const Fonts table(source, "fonts.xml");
    const ButtonParams params(table);
    EXPECT_EQ(params.mFont, table.getFont(Fonts::Button));
    EXPECT_EQ(params.mColor, Kit::Color::White);
    ASSERT_TRUE(params.mNormalImage);
    EXPECT_EQ(params.mNormalImage->mWidth, 3);
    EXPECT_FALSE(params.mHoverImage);
    ASSERT_TRUE(params.mPressedImage);
    EXPECT_EQ(params.mPressedImage->mWidth, 5);
    // The parameters hold the only reference to the image, so nothing else shares it.
    EXPECT_EQ(params.mNormalImage->use_count(), 1);

    CharDialogImages images;
    images.load();
    ASSERT_NE(images.get(CharDialogImages::Frame), nullptr);
    EXPECT_EQ(images.get(CharDialogImages::Frame)->mWidth, 7);
    // No file was written for this slot; a missing image leaves its own slot null and does not
    // stop the others from loading.
    EXPECT_EQ(images.get(CharDialogImages::FrameFlipped), nullptr);
    EXPECT_EQ(images.get(CharDialogImages::ArrowTop), nullptr);
    ASSERT_NE(images.get(CharDialogImages::ArrowBottom), nullptr);
    EXPECT_EQ(images.get(CharDialogImages::ArrowBottom)->mWidth, 4);

    // Loading again replaces each image; a file gone since leaves its slot empty.
    const Kit::Image* firstFrame = images.get(CharDialogImages::Frame);
    std::filesystem::remove("interface/char_dialog_arrow_bottom.png");
    images.load();
    EXPECT_NE(images.get(CharDialogImages::Frame), nullptr);
    // Only the addresses are compared. The reload has replaced the image firstFrame pointed to, so
    // that pointer must not be dereferenced here.
    EXPECT_NE(images.get(CharDialogImages::Frame), firstFrame);
    EXPECT_EQ(images.get(CharDialogImages::ArrowBottom), nullptr);
    images.clear();
    EXPECT_EQ(images.get(CharDialogImages::Frame), nullptr);
}

} // namespace
