// The speech bubbles of data/'s dialogs on data/'s dialog settings: every line with buttons is
// played, and its buttons must stand inside the bubble and clear of every line of its text as
// the bubble draws it.

#include "story/dialogs/dialog_sequence.h"

#include "effects/screenshot_image.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "game/story_texts.h"
#include "game/xml_document.h"
#include "render/fonts/font.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "story/dialogs/character_name_table.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DataBubblesTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        CharacterNameTable::destroy();
        CharacterNameTable::instance().load("languages/eng_characters_map.xml");
        story::Texts::instance().load("story/dialogs.txt");
        mParent.Resize(0, 0, 1024, 768);
    }
    void TearDown() override {
        CharacterNameTable::destroy();
        InterfaceAppTest::TearDown();
    }

    static bool overlap(const Kit::Rect& a, const Kit::Rect& b) {
        return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
               b.mY < a.mY + a.mHeight;
    }
    static bool inside(const Kit::Rect& inner, const Kit::Rect& outer) {
        return inner.mX >= outer.mX && inner.mY >= outer.mY &&
               inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
               inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
    }

    // The shown line's bubble, text and placed buttons.
    void checkButtonsClearOfText(const DialogSequence& player, Kit::Font& font) {
        DialogFrameDiag& bubble = *player.bubbles().back();
        const DialogLine& line = *player.currentLine();
        SCOPED_TRACE(line.mText);
        const Kit::Rect r = bubble.GetRect();
        const Kit::Rect area =
            DialogFrameDiag::textArea(Kit::Point(r.mWidth, r.mHeight), line.mWidth, bubble.mContentInsets);
        const DialogFrameDiag::TextMeasure measure =
            DialogFrameDiag::measureText(font, line.mText, area.mWidth, 500);

        // The drawing wraps the text into the lines the bubble was measured with.
        Kit::Graphics g;
        g.SetFont(&font);
        std::string sameLines;
        for (std::size_t i = 0; i < measure.lineWidths.size(); ++i)
            sameLines += i == 0 ? "x" : "\nx";
        EXPECT_EQ(g.GetWordWrappedHeight(area.mWidth, line.mText), g.GetWordWrappedHeight(100000, sameLines));

        const int spacing = font.GetLineSpacing();
        std::vector<int> ids = {DialogSequence::kNextButtonId};
        if (line.mButtons == "yesno") ids = {DialogSequence::kYesButtonId, DialogSequence::kNoButtonId};
        for (const int id : ids) {
            FourStateButton* button = player.lineButton(id);
            ASSERT_NE(button, nullptr);
            ASSERT_EQ(button->mParent, &mParent);
            const Kit::Rect b = button->GetRect();
            EXPECT_TRUE(inside(b, r)) << "button " << id << " leaves the bubble";
            for (std::size_t i = 0; i < measure.lineWidths.size(); ++i) {
                const Kit::Rect text(r.mX + area.mX, r.mY + area.mY + static_cast<int>(i) * spacing,
                                     measure.lineWidths[i], spacing);
                EXPECT_FALSE(overlap(b, text)) << "button " << id << " covers text line " << i;
            }
        }
    }

    Kit::Widget mParent;
};

TEST_F(DataBubblesTest, LineButtonsStayClearOfTheTextOnDataBubbles) {
    ASSERT_TRUE(mApp->fontTable);
    Kit::Font* font = mApp->fontTable->get(Fonts::Dialog).font.get();
    ASSERT_NE(font, nullptr);
    struct Board {
        const char* file;
        std::vector<std::string> scriptDialogs;
    };
    const Board boards[] = {
        {"levels/tollamberine_01_fruits_story.xml", {}},
        {"levels/test_market.xml", {}},
        {"levels/sample_hall_story.xml", {}},
        {"levels/sample_study_story.xml", {}},
        {"levels/tollamberine_02_harbour_story.xml",
         {"(02)_Tollamberine_02_Harbour_BEGIN", "(02)_Tollamberine_02_Harbour_BEGIN_NO",
          "(02)_Tollamberine_02_Harbour_END"}},
    };
    int checked = 0;
    for (const Board& board : boards) {
        SCOPED_TRACE(board.file);
        XmlDocument doc;
        ASSERT_TRUE(doc.load(board.file));
        DialogSequence player;
        ASSERT_TRUE(player.hasSettings());
        player.loadCharacters(doc.child("Characters"));
        for (XmlNode s = doc.child("Dialog").child("Sequence"); s.isValid(); s.next())
            player.loadSequence(s);
        for (const std::string& name : board.scriptDialogs)
            ASSERT_NE(player.loadDialog(name), -1) << name;
        for (int dialog = 0; dialog < player.dialogCount(); ++dialog) {
            SCOPED_TRACE(player.dialogName(dialog));
            player.startDialog(&mParent, dialog, nullptr, false, true);
            for (int step = 0; step < 5000 && player.isActive(); ++step) {
                player.Update();
                for (const auto& bubble : player.bubbles())
                    bubble->Update();
                const DialogLine* line = player.currentLine();
                if (player.bubbles().empty() || line == nullptr || player.bubbles().back()->isTyping())
                    continue;
                if (line->mButtons.empty()) {
                    player.MouseDown(0, 0, 0, 1);
                    continue;
                }
                const int id =
                    line->mButtons == "yesno" ? DialogSequence::kYesButtonId : DialogSequence::kNextButtonId;
                if (player.lineButton(id)->mParent == nullptr) continue;
                checkButtonsClearOfText(player, *font);
                ++checked;
                player.ButtonDepress(id);
            }
            EXPECT_FALSE(player.isActive());
        }
    }
    // The fruit market's three (start, end and the line on the fruit), the test market's two,
    // Sample Hall's end and phone call (its start has no buttons), the study's start line and the
    // flask's two, the harbour's next, yes-no and next lines and the guide's answer to a "no".
    EXPECT_EQ(checked, 14);
}

// The screen behind a level's dialog is data/'s blurred, darkened capture (globals.xml "Dialog"
// "blur"): the scene the player is about to search must still be seen through it. A mid-grey
// scene keeps at least 40 % of its brightness.
TEST_F(DataBubblesTest, TheDialogsBackgroundKeepsTheSceneInSight) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load("levels/sample_hall_story.xml"));
    DialogSequence player;
    player.loadCharacters(doc.child("Characters"));
    ASSERT_NE(player.cast(), nullptr);
    graphic::ScreenshotImage capture(player.cast()->blurCoefficient(), player.cast()->darkness());
    const std::vector<std::uint32_t> scene(64 * 64, 0xFFA0A0A0u);
    capture.buildFrom(scene.data(), 64, 64);
    const boost::intrusive_ptr<Kit::Image> image = capture.getImage();
    ASSERT_TRUE(image);
    auto* pixels = dynamic_cast<Kit::MemoryImage*>(image.get());
    ASSERT_NE(pixels, nullptr);
    const std::uint32_t middle = pixels->GetBits()[32 * 64 + 32];
    EXPECT_GE(middle & 0xFF, 0xA0u * 2 / 5) << std::hex << middle;
}

} // namespace
