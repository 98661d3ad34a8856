// The score display, the items counter and the mini-game buttons on data/'s HUD files
// ("interface/interface_score.xml", "interface/minigames.xml"), the score's flying texts and
// bursts drawn through the board base's on-top layer.

#include "minigames/tiles/hud/interface_items.h"
#include "minigames/tiles/hud/interface_score.h"
#include "minigames/tiles/hud/minigames_buttons.h"

#include "boards/minigame_interface_hint.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "render/graphics/graphics.h"
#include "tests/boards/board_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using interface_test::makeImage;
using interface_test::pixelAt;

constexpr const char* kBoardFile = "interface/minigames.xml";
// Opaque black, the colour that changedPixels compares against. A canvas filled with anything else
// would count as fully changed.
constexpr std::uint32_t kCanvas = 0xFF000000u;

class HudPartsTest : public board_test::BoardTest {
protected:
    // The base fixture has to be set up first. The score is then cleared, so a display built on it
    // starts from zero unless the test sets another value.
    void SetUp() override {
        BoardTest::SetUp();
        profile().score = 0;
    }
    // Counts the pixels of area that differ from kCanvas. The area is clamped to the canvas on
    // each side, so a rectangle reaching past an edge is safe to pass in, and an empty or fully
    // outside one gives 0: an area at x -5 with width 10 scans x 0 to 4.
    static int changedPixels(Kit::MemoryImage& canvas, const Kit::Rect& area) {
        int changed = 0;
        for (int y = std::max(area.mY, 0); y < std::min(area.mY + area.mHeight, canvas.mHeight); ++y)
            for (int x = std::max(area.mX, 0); x < std::min(area.mX + area.mWidth, canvas.mWidth); ++x)
                if (pixelAt(canvas, x, y) != kCanvas) ++changed;
        return changed;
    }
    // Effectors still attached to the text. A pulse adds some and they drop off as they end, so 0
    // means that the text is at rest.
    static int scaleEffectors(graphic::Graphic& text) { return static_cast<int>(text.mEffectors.size()); }
};

TEST_F(HudPartsTest, ScoreShowsAtLeastSevenDigitsOfTheProfileScoreAtTheBoardsCentre) {
    struct Case {
        int value;
        const char* text;
    };
    // Zeros pad the value up to seven digits, and a longer value is kept whole: 42 gains five
    // zeros, while 12345678 keeps its eight digits.
    const Case cases[] = {{0, "0000000"}, {42, "0000042"}, {12345678, "12345678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the display is built, because the display takes its starting value from the
        // profile.
        profile().score = c.value;
        InterfaceScore score(kBoardFile);
        EXPECT_EQ(score.getScore(), c.value);
        ASSERT_NE(score.getScoreText(), nullptr);
        EXPECT_EQ(score.getScoreText()->getText(), c.text);
        // The centre is the same for seven and eight digits, so a longer number grows to both
        // sides.
        EXPECT_FLOAT_EQ(score.getScoreText()->getAbsoluteCenter().x, 100.0f);
        EXPECT_FLOAT_EQ(score.getScoreText()->getAbsoluteCenter().y, 440.0f);
    }
    profile().score = 0;
    InterfaceScore score(kBoardFile);
    score.addPoints(300, 400.0f, 300.0f);
    EXPECT_EQ(score.getScore(), 300);
    EXPECT_EQ(score.getScoreText()->getText(), "0000300");
}

TEST_F(HudPartsTest, PointTextRisesSeventyPixelsButNotAboveThirty) {
    struct Case {
        float y;
        float target;
    };
    // The target is the larger of y - 70 and 30: 300 gives 230, 80 would give 10 and is held at
    // 30, and 20 would give -50, so that text moves down to 30.
    const Case cases[] = {{80.0f, 30.0f}, {300.0f, 230.0f}, {20.0f, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        InterfaceScore score(kBoardFile);
        score.addPoints(100, 250.0f, c.y);
        ASSERT_EQ(score.getPointTexts().size(), 1u);
        // Refers to a text held in the score's list, so it may be read only while the list still
        // has that entry. The check after the loop guards this.
        graphic::ScaledImageText& text = *score.getPointTexts()[0];
        EXPECT_EQ(text.getText(), "+100");
        // 210 ticks of 0.01 make 2.1 seconds, enough for the text to finish its movement.
        for (int tick = 0; tick < 210; ++tick)
            score.update(0.01f);
        // Retired only at the update after its effectors ended.
        if (!score.getPointTexts().empty()) {
            EXPECT_FLOAT_EQ(text.getAbsoluteCenter().x, 250.0f);
            EXPECT_NEAR(text.getAbsoluteCenter().y, c.target, 0.01f);
        }
        score.update(0.01f);
        EXPECT_TRUE(score.getPointTexts().empty());
    }
}

TEST_F(HudPartsTest, CloseEarningsOverlapTheirPulsesAndBothEnd) {
    InterfaceScore score(kBoardFile);
    graphic::ScaledImageText& digits = *score.getScoreText();
    score.addPoints(100, 300.0f, 300.0f);
    // One earning adds three effectors to the digits, and their scale is already 2 before any
    // update has run.
    EXPECT_EQ(scaleEffectors(digits), 3);
    EXPECT_FLOAT_EQ(digits.mXScale, 2.0f);
    // Only 0.1 seconds pass, so the first pulse is still running when the second earning arrives,
    // and the effectors add up to 3 + 3 = 6.
    for (int tick = 0; tick < 10; ++tick)
        score.update(0.01f);
    score.addPoints(100, 300.0f, 300.0f);
    EXPECT_EQ(scaleEffectors(digits), 6);
    // Another 1.2 seconds let both pulses end. The scale must come back to exactly 1, so
    // overlapping pulses leave no enlargement behind.
    for (int tick = 0; tick < 120; ++tick)
        score.update(0.01f);
    EXPECT_EQ(scaleEffectors(digits), 0);
    EXPECT_FLOAT_EQ(digits.mXScale, 1.0f);
    EXPECT_FLOAT_EQ(digits.mYScale, 1.0f);
    EXPECT_EQ(score.getScore(), 200);
}

TEST_F(HudPartsTest, CompleteAnimationsEndsEverythingAtOnce) {
    InterfaceScore score(kBoardFile);
    score.addPoints(500, 300.0f, 300.0f);
    score.update(0.01f);
    ASSERT_EQ(score.getPointParticles().size(), 1u);
    ASSERT_EQ(score.getScoreParticles().size(), 1u);
    score.completeAnimations();
    EXPECT_EQ(scaleEffectors(*score.getScoreText()), 0);
    EXPECT_FLOAT_EQ(score.getScoreText()->mXScale, 1.0f);
    ASSERT_EQ(score.getPointTexts().size(), 1u); // the text stays, finished
    graphic::ScaledImageText& text = *score.getPointTexts()[0];
    EXPECT_TRUE(text.mEffectors.empty());
    // The text jumps to the place it would have reached by itself, 300 - 70 = 230, and is fully
    // transparent there.
    EXPECT_NEAR(text.getAbsoluteCenter().y, 230.0f, 0.01f);
    EXPECT_EQ(text.drawColor().mAlpha, 0);
    // The same checks run on both lists of bursts, through pointers, so neither list is copied.
    for (const auto* bursts : {&score.getPointParticles(), &score.getScoreParticles()}) {
        ASSERT_EQ(bursts->size(), 1u);
        EXPECT_TRUE((*bursts)[0]->isStopped());
        EXPECT_TRUE((*bursts)[0]->isFinished()); // stopped and no live particle
    }
    // Completing leaves the finished objects in their lists; this next update is what removes
    // them.
    score.update(0.01f);
    EXPECT_TRUE(score.getPointTexts().empty());
    EXPECT_TRUE(score.getPointParticles().empty());
    EXPECT_TRUE(score.getScoreParticles().empty());
}

TEST_F(HudPartsTest, OnTopLayerDrawsTheFlyingTextsAndBurstsAndNotTheDigits) {
    auto board = makeBoard("", "");
    InterfaceScore score(kBoardFile);
    board->setScore(&score);
    score.addPoints(300, 600.0f, 300.0f);
    // 0.2 seconds bring the bursts to life and move the text on its way while it can still be
    // seen.
    for (int tick = 0; tick < 20; ++tick)
        score.update(0.01f);
    ASSERT_EQ(score.getPointTexts().size(), 1u);
    // Taken after the updates, since the text moves with each of them. The size check below keeps
    // an empty rectangle from making the pixel counts meaningless.
    const Kit::Rect textRect = score.getPointTexts()[0]->getScreenRect();
    ASSERT_GT(textRect.mWidth, 0);

    auto frame = makeImage(1024, 768, kCanvas);
    {
        Kit::Graphics g(frame.get());
        board->onTopLayer()->Draw(&g);
    }
    EXPECT_GT(changedPixels(*frame, textRect), 0);
    // The burst sparkles around the place of the earning, beyond the text.
    const Kit::Rect aroundEarning(560, 250, 80, 100);
    // Subtracting the text's whole count can only understate what lies outside it, so a positive
    // difference proves that something else was drawn near the earning, even where the text
    // reaches beyond this area.
    EXPECT_GT(changedPixels(*frame, aroundEarning) - changedPixels(*frame, textRect), 0);
    // The digits and their burst are the owner's to draw, not the layer's.
    EXPECT_EQ(changedPixels(*frame, Kit::Rect(40, 400, 120, 80)), 0);

    auto digits = makeImage(1024, 768, kCanvas);
    {
        Kit::Graphics g(digits.get());
        score.drawScore(&g);
    }
    // The area spans x 40 to 160 and y 400 to 480, around the digits' centre at (100, 440).
    EXPECT_GT(changedPixels(*digits, Kit::Rect(40, 400, 120, 80)), 0);
    EXPECT_EQ(changedPixels(*digits, aroundEarning), 0);

    // Once completed, the text is transparent and the bursts are empty: the layer shows nothing.
    score.completeAnimations();
    // A fresh canvas, because the first one still holds the pixels of the earlier drawing.
    auto after = makeImage(1024, 768, kCanvas);
    {
        Kit::Graphics g(after.get());
        board->onTopLayer()->Draw(&g);
    }
    EXPECT_EQ(changedPixels(*after, Kit::Rect(0, 0, 1024, 768)), 0);
    // The score is declared after the board and so is destroyed before it. Detaching it keeps the
    // board from holding a pointer to a dead object.
    board->setScore(nullptr);
}

TEST_F(HudPartsTest, WithoutTheScoreFileTheValueCountsAndNothingIsDrawn) {
    // Removed before the display is built, so that loading fails. The calls below must then cope
    // with a null score text, while the value still counts: 70 + 100 = 170.
    std::filesystem::remove(InterfaceScore::kScoreFile);
    profile().score = 70;
    auto board = makeBoard("", "");
    InterfaceScore score(kBoardFile);
    board->setScore(&score);
    EXPECT_EQ(score.getScoreText(), nullptr);
    score.addPoints(100, 300.0f, 300.0f);
    score.pulse();
    score.update(0.01f);
    score.completeAnimations();
    EXPECT_EQ(score.getScore(), 170);
    EXPECT_TRUE(score.getPointTexts().empty());
    auto frame = makeImage(1024, 768, kCanvas);
    Kit::Graphics g(frame.get());
    score.drawScore(&g);
    board->onTopLayer()->Draw(&g);
    EXPECT_EQ(changedPixels(*frame, Kit::Rect(0, 0, 1024, 768)), 0);
    board->setScore(nullptr);
}

TEST_F(HudPartsTest, ItemsCounterShowsTwoDigitNumbersAtTheBoardsCentre) {
    InterfaceItems items(kBoardFile);
    ASSERT_NE(items.getItemsText(), nullptr);
    EXPECT_FLOAT_EQ(items.getItemsText()->getAbsoluteCenter().x, 100.0f);
    EXPECT_FLOAT_EQ(items.getItemsText()->getAbsoluteCenter().y, 480.0f);
    EXPECT_EQ(items.getItemsText()->mColor, mApp->fontTable->getColor(Fonts::Numbers));
    struct Case {
        int done;
        int total;
        const char* text;
    };
    // Each number is padded to two digits on its own and a longer one is kept whole. The done
    // count is not limited by the total, as 123/05 shows.
    const Case cases[] = {{0, 0, "00/00"}, {3, 12, "03/12"}, {123, 5, "123/05"}};
    auto frame = makeImage(1024, 768, kCanvas);
    Kit::Graphics g(frame.get());
    for (const Case& c : cases) {
        // The counts are plain fields, and drawing is what writes them into the text, so the text
        // is compared after draw.
        items.itemsDone = c.done;
        items.itemsTotal = c.total;
        items.draw(&g);
        EXPECT_EQ(items.getItemsText()->getText(), c.text);
    }
    EXPECT_GT(changedPixels(*frame, Kit::Rect(60, 465, 80, 30)), 0);

    // A board file that does not load leaves a counter without text, which draws nothing.
    InterfaceItems none("interface/no_such_board.xml");
    EXPECT_EQ(none.getItemsText(), nullptr);
    none.itemsDone = 1;
    auto empty = makeImage(64, 64, kCanvas);
    Kit::Graphics emptyG(empty.get());
    none.draw(&emptyG);
    EXPECT_EQ(changedPixels(*empty, Kit::Rect(0, 0, 64, 64)), 0);
}

// Keeps the presses in the order they arrive, so a test can check both which ones were forwarded
// and that no extra one was.
class RecordingButtonsHandler : public LevelButtonsHandler {
public:
    void onHelp() override { calls.push_back("help"); }
    void onGameMenu() override { calls.push_back("menu"); }
    std::vector<std::string> calls;
};

TEST_F(HudPartsTest, ButtonsKeepTheirPlacesAndForwardTheirPresses) {
    RecordingButtonsHandler handler;
    auto buttons = std::make_unique<MinigamesButtons>(&handler);
    FourStateButton* menu = buttons->getMenuButton();
    FourStateButton* help = buttons->getHelpButton();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(menu->mId, 3);
    EXPECT_EQ(help->mId, 0);
    EXPECT_EQ(menu->mLabel, "Menu");
    EXPECT_EQ(help->mLabel, "Help");
    EXPECT_EQ(menu->mDisabledImage, mApp->buttonParams->mNormalImage);
    EXPECT_EQ(help->mButtonImage, mApp->buttonParams->mNormalImage);

    const int width = mApp->buttonParams->mNormalImage->mWidth;
    const int height = mApp->buttonParams->mNormalImage->mHeight;
    // The container takes whatever rectangle it is given, even an empty one, while both buttons
    // stay at x 120, at y 534 and 564, with the size of the standard picture.
    for (const Kit::Rect& rect :
         {Kit::Rect(0, 0, 1024, 768), Kit::Rect(7, 9, 10, 10), Kit::Rect(0, 0, 0, 0)}) {
        buttons->Resize(rect);
        EXPECT_EQ(buttons->mX, rect.mX);
        EXPECT_EQ(buttons->mWidth, rect.mWidth);
        EXPECT_EQ(Kit::Rect(menu->mX, menu->mY, menu->mWidth, menu->mHeight),
                  Kit::Rect(120, 534, width, height));
        EXPECT_EQ(Kit::Rect(help->mX, help->mY, help->mWidth, help->mHeight),
                  Kit::Rect(120, 564, width, height));
    }

    // Id 3 is the menu and id 0 is help. The other values, including a negative one and one just
    // past the menu's, must reach the handler as nothing.
    for (const int id : {3, 0, 1, 2, -1, 4})
        buttons->ButtonDepress(id);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"menu", "help"}));

    Kit::WidgetManager* manager = mApp->GetWidgetManager();
    // Adding the container brings its two buttons under the same manager, and removing it clears
    // their manager again.
    manager->AddWidget(buttons.get());
    EXPECT_EQ(menu->mWidgetManager, manager);
    EXPECT_EQ(help->mWidgetManager, manager);
    manager->RemoveWidget(buttons.get());
    EXPECT_EQ(menu->mWidgetManager, nullptr);
    EXPECT_EQ(help->mWidgetManager, nullptr);

    // Deleted while still in the tree, the buttons leave it first.
    manager->AddWidget(buttons.get());
    manager->RemoveWidget(buttons.get());
    buttons.reset();
}

// data/'s interface file gives the buttons small pictures of their own: at their fixed places
// they then cover neither each other nor the shuffle button. A named picture that does not load
// leaves the standard look.
TEST_F(HudPartsTest, TheInterfaceFileGivesTheButtonsTheirOwnPictures) {
    RecordingButtonsHandler handler;
    MinigamesButtons own(&handler, kBoardFile);
    own.Resize(0, 0, 1024, 768);
    FourStateButton* menu = own.getMenuButton();
    FourStateButton* help = own.getHelpButton();
    ASSERT_TRUE(menu->mButtonImage);
    EXPECT_NE(menu->mButtonImage, mApp->buttonParams->mNormalImage);
    EXPECT_EQ(help->mButtonImage, menu->mButtonImage);
    EXPECT_EQ(menu->mDisabledImage, menu->mButtonImage);
    EXPECT_EQ(menu->mLabel, "Menu");
    const Kit::Rect menuRect(menu->mX, menu->mY, menu->mWidth, menu->mHeight);
    const Kit::Rect helpRect(help->mX, help->mY, help->mWidth, help->mHeight);
    // The size now comes from the button's own picture, while the position is the same fixed one
    // as with the standard look.
    EXPECT_EQ(menuRect, Kit::Rect(120, 534, menu->mButtonImage->mWidth, menu->mButtonImage->mHeight));
    EXPECT_EQ(helpRect.mY, 564);
    // The buttons start 30 pixels apart, at 534 and 564, so a picture higher than 30 would make
    // them overlap.
    EXPECT_LE(menuRect.mY + menuRect.mHeight, helpRect.mY) << "the menu button stays above the help button";
    EXPECT_LE(menuRect.mX + menuRect.mWidth, MinigameInterfaceHint::kLeft)
        << "both stay left of the shuffle button";

    // The normal picture names a file that cannot be loaded. The checks below expect the standard
    // pictures for the normal and the hover state alike, and the standard width.
    writeFile("broken_minigames.xml",
              "<buttons normal=\"interface/no_such_button\" hover=\"interface/btn_small_hover\"/>\n");
    MinigamesButtons standard(&handler, "broken_minigames.xml");
    standard.Resize(0, 0, 1024, 768);
    EXPECT_EQ(standard.getMenuButton()->mButtonImage, mApp->buttonParams->mNormalImage);
    EXPECT_EQ(standard.getHelpButton()->mOverImage, mApp->buttonParams->mHoverImage);
    EXPECT_EQ(standard.getHelpButton()->mWidth, mApp->buttonParams->mNormalImage->mWidth);
}

} // namespace
