// The journal on a headless game application started on data/: the rules on their own (the
// spread opened, turn targets, flip frames, the play-time text), a small book of picture blocks
// of known sizes on the sample journal level (layout, page breaks, drawing order, what a journal
// value shows), opening and turning over a board in play, the click areas and the click
// rectangle, the loading states with the idle loader, and journals built from damaged files.

#include "story/journal/tb_journal.h"

#include "effects/prerender_graphic.h"
#include "effects/text_graphics.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_loader.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Block = C2Journal::Block;
using Spread = C2Journal::Spread;

Spread spreadOf(std::vector<float> levels) {
    Spread spread;
    for (const float level : levels) {
        Block block;
        block.level = level;
        spread.blocks.push_back(block);
        if (level > 0.0f && (spread.minLevel < 0 || static_cast<int>(level) < spread.minLevel))
            spread.minLevel = static_cast<int>(level);
    }
    return spread;
}

TEST(JournalRules, TheSpreadOpenedFollowsThePendingValueTheLastPageAndTheJournalValue) {
    // Minimum levels -1, 1, 3, 4, 6.
    const std::vector<Spread> book = {spreadOf({0}), spreadOf({1, 1.5f}), spreadOf({3.44f, 3.5f}),
                                      spreadOf({4.2f}), spreadOf({6})};
    struct Case {
        const char* name;
        float pending;
        int lastPage;
        float value;
        int expected;
    };
    const Case cases[] = {
        {"pending: the first spread holding it", 3.5f, 0, 10.0f, 2},
        {"pending above every block: the first spread", 7.0f, 4, 10.0f, 0},
        {"pending beyond the value: moved back", 4.1f, 0, 3.4f, 2},
        {"no pending: the last page", -1.0f, 3, 10.0f, 3},
        {"the last page out of the list", -1.0f, 99, 10.0f, 4},
        {"a negative last page", -1.0f, -7, 10.0f, 0},
        {"the last page beyond the value", -1.0f, 4, 3.4f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(C2Journal::chooseSpread(book, c.pending, c.lastPage, c.value), c.expected);
    }
}

TEST(JournalRules, TurnButtonsStopOnTheLastSpreadTheValueAllows) {
    std::vector<Spread> book;
    for (int k = 0; k < 8; ++k)
        book.push_back(spreadOf({static_cast<float>(k) + 0.2f}));
    book[0] = spreadOf({0});
    struct Case {
        int current;
        int button;
        float value;
        int expected;
    };
    const Case cases[] = {
        {0, C2Journal::kForwardFour, 100.0f, 4}, // at most four on
        {0, C2Journal::kForwardFour, 2.5f, 2},   // the last allowed one
        {2, C2Journal::kNext, 2.5f, 2},          // minimum level 3 is out of reach at 2.5
        {2, C2Journal::kNext, 2.9995f, 3},       // within the 0.001 tolerance
        {6, C2Journal::kForwardFour, 100.0f, 7}, // the end of the book
        {1, C2Journal::kPrevious, 0.0f, 0},      {0, C2Journal::kPrevious, 0.0f, 0},
        {3, C2Journal::kBackFour, 0.0f, 0},      {6, C2Journal::kBackFour, 0.0f, 2},
        {3, C2Journal::kClose, 100.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " " << c.button << " " << c.value);
        EXPECT_EQ(C2Journal::turnTarget(book, c.current, c.button, c.value), c.expected);
    }
}

TEST(JournalRules, FlipFramesFadeIntoTheNextFrameAndHoldTheLastOne) {
    // Three frames at four frames a second: 0.75 s.
    struct Case {
        float elapsed;
        bool reverse;
        C2Journal::FlipFrame expected;
    };
    const Case cases[] = {
        {0.0f, false, {0, 1, 255, 0}},      {0.125f, false, {0, 1, 175, 127}}, // halfway: e = 0.5
        {0.625f, false, {2, -1, 175, 127}}, // the last frame has no next one
        {0.8f, false, {2, -1, 255, 0}},     // past the end: the last frame alone
        {0.625f, true, {2, 1, 175, 127}},   // reverse runs towards the previous frame
        {0.71875f, true, {2, 1, 255, 31}},  // e = 0.875
        {0.0625f, true, {0, -1, 87, 191}},  // e = 0.25; no frame before the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsed << (c.reverse ? " reverse" : ""));
        const C2Journal::FlipFrame frame = C2Journal::flipFrame(4.0f, c.elapsed, 3, c.reverse);
        EXPECT_EQ(frame.index, c.expected.index);
        EXPECT_EQ(frame.next, c.expected.next);
        EXPECT_EQ(frame.alpha, c.expected.alpha);
        if (c.expected.next >= 0) {
            EXPECT_EQ(frame.nextAlpha, c.expected.nextAlpha);
        }
    }
}

TEST(JournalRules, ThePlayTimeGoesIntoTheFirstConversionAndNothingElseIsAFormat) {
    struct Case {
        const char* format;
        int seconds;
        const char* expected;
    };
    const Case cases[] = {
        {"Play time: %s", 3725, "Play time: 1 : 02"},
        {"%d", 59, "0 : 00"},
        {"%5.2f h, 100%%", 36000 + 59 * 60, "10 : 59 h, 100%"},
        {"%n then %d and %s", 7200, "2 : 00 then %d and %s"},
        {"no conversion", 3725, "no conversion"},
        {"trailing %", 3725, "trailing %"},
        {"%s", -5, "0 : 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(C2Journal::formatPlayTime(c.format, c.seconds), c.expected);
    }
}

// Pictures of known sizes and colours; the layout's pages at (100, 50) and (500, 50), 300 × 200.
constexpr const char* kBook =
    R"(<Layout after="book" left_page="100,50" right_page="500,50" width="300" height="200"
        switch_time="0.4" list_delay="0.1" list_time="0.3">
  <ClickArea rect="124,116,40,40" id="302"/>
  <Numbers left="100,260,40,20" right="700,260,40,20" font="small" color="404858FF"/>
  <List><Frame layer="flip_1"/><Frame layer="flip_2"/><Frame layer="flip_3"/></List>
  <Appearing from="890,700,64,48" time="0.2" pos="0,0" anim_time="0.1" load_shift="0,100" min_load_time="0.5"/>
</Layout>
<Default font="normal" color="404858FF" interval="10"/>
<Block level="0" image="book/a.png"/>
<Block level="1" image="book/b.png" align="1" offset="5,7"/>
<Block level="1" image="book/c.png" align="2"/>
<Block level="0" abs="3" image="book/d.png" offset="1,2"/>
<Block level="2.5" abs="-1" image="book/d.png" align="2"/>
<Block level="0" image="book/e.png" gap="5" align="2"/>
<Block level="3.44" page_break="1" image="book/f.png" align="2"/>
<Block level="3.5" image="book/g.png" align="2"/>
<Block level="4" page_break="1" image="book/f.png" align="2"/>
<Block level="4.2" page_break="1" image="book/f.png" align="2"/>
)";

class JournalTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->profiles->setActive(mApp->profiles->addProfile("Tester"));
        picture("book/a.png", 100, 50, 0xFF0000FFu);
        picture("book/b.png", 40, 30, 0xFF00FF00u);
        picture("book/c.png", 60, 101, 0xFFFF0000u);
        picture("book/d.png", 20, 20, 0xFF808080u);
        picture("book/e.png", 60, 90, 0xFF404040u);
        picture("book/f.png", 10, 10, 0xFFFFFF00u);
        picture("book/g.png", 10, 10, 0xFF00FFFFu);
        write("book/layout.xml", kBook);
        write("book/cfg.xml", R"(<Journal xml="interface/journal/journal.xml" path="book/layout.xml"/>)");
    }
    void TearDown() override {
        if (mJournal && mJournal->mWidgetManager != nullptr)
            mApp->KillDialog(C2Journal::kDialogId, true, false);
        mJournal.reset();
        InterfaceAppTest::TearDown();
    }

    static void picture(const std::string& path, int w, int h, std::uint32_t colour) {
        interface_test::writePng(path, w, h,
                                 std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), colour));
    }
    static void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    tb::TbJournal& load(const std::string& config = "book/cfg.xml") {
        mJournal = std::make_unique<tb::TbJournal>(*mApp);
        mJournal->loadContent(config);
        return *mJournal;
    }
    GameProfile& profile() { return *mApp->profiles->getActive(); }
    // Updates of 10 ms, as the loop runs the journal.
    void step(int count) {
        for (int i = 0; i < count; ++i)
            mJournal->UpdateF(1.0f);
    }
    void openInPlay(float value, int page) {
        profile().journalValue = value;
        profile().journalPage = page;
        profile().journalShowValue = -1.0f;
        mJournal->showAsDialog();
        for (int i = 0; i < 100 && mJournal->appearState() != C2Journal::kOpen; ++i)
            step(1);
        ASSERT_EQ(mJournal->appearState(), C2Journal::kOpen);
    }
    // The pages drawn alone into a screen-sized image.
    std::unique_ptr<graphic::PrerenderSurface> drawPages() {
        auto surface = std::make_unique<graphic::PrerenderSurface>(1024, 768);
        mJournal->level()->findLayer("journal_pages")->draw(surface->mGraphics.get());
        return surface;
    }
    static std::uint32_t pixel(graphic::PrerenderSurface& surface, int x, int y) {
        return surface.mImage->GetBits()[static_cast<std::size_t>(y) * 1024 + x];
    }

    std::unique_ptr<tb::TbJournal> mJournal;
};

TEST_F(JournalTest, BlocksAreLaidOutPageByPageAndOrderedForDrawing) {
    tb::TbJournal& journal = load();
    ASSERT_TRUE(journal.hasContent());
    const auto& spreads = journal.spreads();
    ASSERT_EQ(spreads.size(), 3u);
    const auto positions = [](const Spread& spread) {
        std::vector<Kit::Point> points;
        for (const Block& block : spread.blocks)
            points.push_back(block.position);
        return points;
    };
    // a centred; b against the right edge with its offset; c overflows to the right page; d
    // placed absolutely (drawn last, abs 3) and the abs -1 block (drawn first) leave the cursor;
    // e fits within its gap.
    EXPECT_EQ(positions(spreads[0]),
              (std::vector<Kit::Point>{{500, 50}, {200, 50}, {365, 117}, {500, 50}, {500, 161}, {641, 52}}));
    EXPECT_EQ(spreads[0].minLevel, 1);
    // A page break starts the next spread; the last block breaks to a third one.
    EXPECT_EQ(positions(spreads[1]), (std::vector<Kit::Point>{{100, 50}, {100, 70}, {500, 50}}));
    EXPECT_EQ(spreads[1].minLevel, 3);
    EXPECT_EQ(positions(spreads[2]), (std::vector<Kit::Point>{{100, 50}}));
    EXPECT_EQ(spreads[2].minLevel, 4);
    // Page numbers 2k + 1 and 2k + 2.
    ASSERT_TRUE(spreads[2].numbers[0] && spreads[2].numbers[1]);
    EXPECT_EQ(spreads[2].numbers[0]->getText(), "5");
    EXPECT_EQ(spreads[2].numbers[1]->getText(), "6");
    EXPECT_FLOAT_EQ(journal.minLoadingTime(), 0.5f);
    EXPECT_FLOAT_EQ(journal.flipRate(), 10.0f);
}

TEST_F(JournalTest, AJournalValueOf3Point4ShowsBlocksUpTo3Point44AndNoFurtherSpread) {
    load();
    openInPlay(3.4f, 1);
    EXPECT_EQ(mJournal->currentSpread(), 1);
    // f (3.44) shows, g (3.5) does not.
    auto pages = drawPages();
    EXPECT_GE(pixel(*pages, 105, 55) & 0xFFFF00u, 0xF0F000u);
    EXPECT_EQ(pixel(*pages, 105, 75) >> 24, 0u);
    EXPECT_EQ(pixel(*pages, 105, 45) >> 24, 0u);
    // The spread of minimum level 4 cannot be reached.
    EXPECT_TRUE(mJournal->button(C2Journal::kNext)->isDisabled());
    EXPECT_TRUE(mJournal->button(C2Journal::kForwardFour)->isDisabled());
    EXPECT_FALSE(mJournal->button(C2Journal::kPrevious)->isDisabled());
    mJournal->ButtonDepress(C2Journal::kNext);
    EXPECT_FALSE(mJournal->isTurning());
}

TEST_F(JournalTest, OpeningInPlayConsumesThePendingValueAndPausesTheBoardUntilClosed) {
    load();
    profile().journalValue = 10.0f;
    profile().journalShowValue = 3.5f;
    profile().journalPage = 0;
    (void)mApp->takeSounds();
    mJournal->showAsDialog();
    // The application plays the sound when it shows the journal.
    const std::vector<std::string> silent = mApp->takeSounds();
    EXPECT_EQ(std::count(silent.begin(), silent.end(), "play open_journal"), 0);
    EXPECT_EQ(mJournal->appearState(), C2Journal::kOpening);
    EXPECT_EQ(mJournal->currentSpread(), 1);
    EXPECT_FLOAT_EQ(profile().journalShowValue, -1.0f);
    EXPECT_EQ(profile().journalPage, 1);
    EXPECT_TRUE(mJournal->canClose());
    step(21);
    EXPECT_EQ(mJournal->appearState(), C2Journal::kOpen);

    mJournal->ButtonDepress(C2Journal::kClose);
    EXPECT_EQ(mJournal->appearState(), C2Journal::kClosing);
    step(21);
    EXPECT_EQ(mJournal->mWidgetManager, nullptr);
    EXPECT_EQ(mApp->GetDialog(C2Journal::kDialogId), nullptr);

    // Opened by a level (not through the application), it plays the sound itself, once.
    (void)mApp->takeSounds();
    mApp->AddDialog(C2Journal::kDialogId, mJournal.get());
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play open_journal"), 1);
}

TEST_F(JournalTest, OpeningGrowsTheSnapshotFromTheButtonToTheScreen) {
    load();
    struct Case {
        float f;
        Kit::Rect expected;
    };
    for (const Case& c :
         {Case{0.0f, {890, 700, 64, 48}}, Case{0.5f, {445, 350, 544, 408}}, Case{1.0f, {0, 0, 1024, 768}}}) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(mJournal->snapshotRect(c.f), c.expected);
    }
    // "time" 0: the opening ends at the first update.
    std::string book = kBook;
    book.replace(book.find("time=\"0.2\""), 10, "time=\"0\"");
    write("book/layout.xml", book);
    load();
    mJournal->showAsDialog();
    step(1);
    EXPECT_EQ(mJournal->appearState(), C2Journal::kOpen);
}

TEST_F(JournalTest, TurningFadesTheSpreadsPlaysTheFlipAndSavesThePage) {
    load();
    openInPlay(10.0f, 0);
    mJournal->ButtonDepress(C2Journal::kNext);
    ASSERT_TRUE(mJournal->isTurning());
    EXPECT_TRUE(mJournal->isFlipping());
    EXPECT_TRUE(mJournal->button(C2Journal::kPrevious)->isDisabled());
    // The list delay first: nothing shows; then the first frame.
    step(5);
    for (ispy::Layer* layer : mJournal->flipLayers())
        EXPECT_FALSE(layer->Visible);
    step(10);
    EXPECT_TRUE(mJournal->flipLayers()[0]->Visible || mJournal->flipLayers()[1]->Visible);
    step(40);
    EXPECT_FALSE(mJournal->isTurning());
    EXPECT_FALSE(mJournal->isFlipping());
    for (ispy::Layer* layer : mJournal->flipLayers())
        EXPECT_FALSE(layer->Visible);
    EXPECT_EQ(mJournal->currentSpread(), 1);
    EXPECT_EQ(profile().journalPage, 1);
    EXPECT_FALSE(mJournal->button(C2Journal::kPrevious)->isDisabled());
    // The target's blocks have their alpha back.
    for (const Block& block : mJournal->spreads()[1].blocks)
        EXPECT_EQ(block.graphic->mColor.mAlpha, block.alpha);
}

TEST_F(JournalTest, ClickAreasActAsTheirButtonAndAClickOutsideTheBookCloses) {
    load();
    openInPlay(10.0f, 0);
    // The click area of button 302.
    mJournal->MouseDown(130, 120, 0, 1);
    EXPECT_TRUE(mJournal->isTurning());
    step(60);
    EXPECT_EQ(mJournal->currentSpread(), 1);
    // Inside the book's rectangle nothing happens; outside it closes.
    mJournal->MouseDown(300, 300, 0, 1);
    EXPECT_EQ(mJournal->appearState(), C2Journal::kOpen);
    mJournal->MouseDown(20, 20, 0, 1);
    EXPECT_EQ(mJournal->appearState(), C2Journal::kClosing);
}

TEST_F(JournalTest, WithoutAListTimeTheBookTurnsWithoutAFlip) {
    std::string book = kBook;
    book.replace(book.find("list_time=\"0.3\""), 15, "list_time=\"0\"");
    write("book/layout.xml", book);
    load();
    EXPECT_FLOAT_EQ(mJournal->flipRate(), 0.0f);
    openInPlay(10.0f, 0);
    mJournal->ButtonDepress(C2Journal::kNext);
    EXPECT_TRUE(mJournal->isTurning());
    EXPECT_FALSE(mJournal->isFlipping());
    step(50);
    EXPECT_EQ(mJournal->currentSpread(), 1);
}

TEST_F(JournalTest, OverAnIdleLoaderTheCloseButtonWaitsForTheMinimumTimeAndTheAnimation) {
    for (const bool withAnimation : {true, false}) {
        SCOPED_TRACE(withAnimation);
        if (!withAnimation) {
            // A journal level without "loading_anim": the wait counts the animation as over.
            std::string level;
            std::ifstream in("interface/journal/journal.xml");
            level.assign(std::istreambuf_iterator<char>(in), {});
            const std::size_t at = level.find("<Layer name=\"loading_anim\"");
            level.erase(at, level.find("</Layer>", at) + 8 - at);
            write("book/journal.xml", level);
            std::ifstream metaIn("interface/journal/journal_meta.xml");
            std::string meta(std::istreambuf_iterator<char>(metaIn), {});
            const std::size_t object = meta.find("<Object name=\"loading_anim\">");
            meta.erase(object, meta.find("</Object>", object) + 9 - object);
            write("book/journal_meta.xml", meta);
            write("book/cfg.xml", R"(<Journal xml="book/journal.xml" path="book/layout.xml"/>)");
        }
        load();
        ASSERT_TRUE(mJournal->open());
        EXPECT_TRUE(mJournal->isLoadingMode());
        EXPECT_FALSE(mJournal->canClose());
        // Opening, then the minimum loading time of 0.5 s.
        step(45);
        EXPECT_EQ(mJournal->loadingState(), 0);
        EXPECT_FALSE(mJournal->canClose());
        int steps = 0;
        while (!mJournal->canClose() && steps < 500) {
            step(1);
            ++steps;
        }
        EXPECT_TRUE(mJournal->canClose());
        EXPECT_EQ(mJournal->loadingState(), 4);
        mJournal->ButtonDepress(C2Journal::kClose);
        EXPECT_FALSE(mJournal->isLoadingMode());
        EXPECT_EQ(mJournal->appearState(), C2Journal::kClosing);
        step(25);
        EXPECT_EQ(mJournal->mWidgetManager, nullptr);
    }
}

// Scales and offsets far out of range are held inside the data range (2^24) before any sum or
// int conversion: the blocks land where the saturated sizes put them.
TEST_F(JournalTest, HugeScalesAndOffsetsAreHeldInsideTheDataRange) {
    picture("book/big.png", 200, 200, 0xFF102030u);
    constexpr int kMax = 1 << 24;
    struct Case {
        const char* block;
        Kit::Point position; // of the block after the one tested
    };
    // A block of 10 × 10 follows each, placed against the left edge: it shows where the cursor
    // went.
    const Case cases[] = {
        // w = h = 2^24: the block overflows the left page and goes to the right one; the cursor
        // stays at 2^24, so the next block breaks to a new spread.
        {R"(<Block level="0" image="book/big.png" scale="1e20"/>)", {100, 50}},
        {R"(<Block level="0" image="book/big.png" scale="-1e20"/>)", {100, 50 - kMax + 10}},
        {R"(<Block level="0" image="book/big.png" scale="1" offset="0,-99999999"/><Block level="0" image="book/f.png" align="2" offset="0,-99999999"/>)",
         {100, 50 - kMax + 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        std::string book = kBook;
        book.erase(book.find("<Block"));
        write("book/layout.xml", book + c.block + R"(<Block level="0" image="book/f.png" align="2"/>)");
        load();
        ASSERT_TRUE(mJournal->hasContent());
        const Spread& last = mJournal->spreads().back();
        ASSERT_FALSE(last.blocks.empty());
        // Drawing order keeps the file order for blocks without "abs".
        EXPECT_EQ(last.blocks.back().position, c.position);
    }
    // The first case's huge block itself: centred on the right page by its saturated width.
    std::string book = kBook;
    book.erase(book.find("<Block"));
    write("book/layout.xml", book + R"(<Block level="0" image="book/big.png" scale="1e20"/>)");
    load();
    ASSERT_EQ(mJournal->spreads().size(), 1u);
    EXPECT_EQ(mJournal->spreads()[0].blocks.at(0).position, Kit::Point(500 + (300 - kMax) / 2, 50));
}

// The game's own book (data/): no picture covers a text of its spread, and every page stays on
// the book's pages (340 x 440 from the layout's origins).
TEST_F(JournalTest, TheGamesBookKeepsEveryPictureClearOfTheTexts) {
    tb::TbJournal& journal = load("cfg.xml");
    ASSERT_TRUE(journal.hasContent());
    ASSERT_GE(journal.spreads().size(), 9u);
    const auto rectOf = [](const Block& block) {
        return Kit::Rect(
            block.position.mX, block.position.mY,
            static_cast<int>(static_cast<float>(block.graphic->getWidth()) * block.graphic->mXScale),
            static_cast<int>(static_cast<float>(block.graphic->getHeight()) * block.graphic->mYScale));
    };
    const auto isText = [](const Block& block) {
        return dynamic_cast<const graphic::ScaledMultilineImageTextFixedWidth*>(block.graphic.get()) !=
               nullptr;
    };
    for (std::size_t k = 0; k < journal.spreads().size(); ++k) {
        SCOPED_TRACE("spread " + std::to_string(k));
        const Spread& spread = journal.spreads()[k];
        for (const Block& picture : spread.blocks) {
            if (isText(picture)) continue;
            const Kit::Rect at = rectOf(picture);
            for (const Block& text : spread.blocks) {
                if (!isText(text)) continue;
                const Kit::Rect words = rectOf(text);
                const Kit::Rect both = at.Intersection(words);
                EXPECT_FALSE(both.mWidth > 0 && both.mHeight > 0)
                    << "the picture of level " << picture.level << " at (" << at.mX << ", " << at.mY
                    << ") covers the text of level " << text.level << " at (" << words.mX << ", " << words.mY
                    << ")";
            }
        }
        for (const Block& block : spread.blocks) {
            const Kit::Rect r = rectOf(block);
            EXPECT_GE(r.mY, 136);
            EXPECT_LE(r.mY + r.mHeight, 136 + 440) << "level " << block.level;
        }
    }
}

// Every page of the game's book (data/), as a player meets it: the end of a level gives the
// journal its value (the level's "JournalProgress", as the value and the value to show), and the
// book then opens on a spread where that level's page shows a title and a text that did not show
// with the value of the level before it (in a book opened on that spread, or, when the spread
// could not be opened then, at all).
TEST_F(JournalTest, EveryPageOfTheGamesBookShowsItsTextOnceItsLevelIsDone) {
    tb::TbJournal& journal = load("cfg.xml");
    ASSERT_TRUE(journal.hasContent());
    std::set<float> values;
    const std::regex progress(R"re(<JournalProgress setTo="([0-9.]+)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream file(entry.path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), progress), end; it != end; ++it)
            values.insert(std::stof((*it)[1].str()));
    }
    ASSERT_GE(values.size(), 17u) << "the story's levels";
    const auto isText = [](const Block& block) {
        return dynamic_cast<const graphic::ScaledMultilineImageTextFixedWidth*>(block.graphic.get()) !=
               nullptr;
    };
    // The book opened in play with the profile's journal state, and the text blocks of the spread
    // it opened on that show there (drawn inside their rectangles), by index in the spread.
    const auto open = [&](float value, float showValue, int page) {
        profile().journalValue = value;
        profile().journalShowValue = showValue;
        profile().journalPage = page;
        mJournal->showAsDialog();
        for (int i = 0; i < 100 && mJournal->appearState() != C2Journal::kOpen; ++i)
            step(1);
        EXPECT_EQ(mJournal->appearState(), C2Journal::kOpen);
        const auto pages = drawPages();
        std::set<std::size_t> shown;
        const Spread& spread = journal.spreads()[static_cast<std::size_t>(mJournal->currentSpread())];
        for (std::size_t k = 0; k < spread.blocks.size(); ++k) {
            const Block& block = spread.blocks[k];
            if (!isText(block)) continue;
            const graphic::Graphic& g = *block.graphic;
            const int right =
                block.position.mX + static_cast<int>(static_cast<float>(g.getWidth()) * g.mXScale);
            const int bottom =
                block.position.mY + static_cast<int>(static_cast<float>(g.getHeight()) * g.mYScale);
            bool drawn = false;
            for (int y = std::max(block.position.mY, 0); y < std::min(bottom, 768) && !drawn; ++y)
                for (int x = std::max(block.position.mX, 0); x < std::min(right, 1024) && !drawn; ++x)
                    drawn = (pixel(*pages, x, y) >> 24) != 0u;
            if (drawn) shown.insert(k);
        }
        mApp->KillDialog(C2Journal::kDialogId, true, false);
        return shown;
    };
    float before = 0.0f;
    for (const float value : values) {
        SCOPED_TRACE("the page of the level that gives " + std::to_string(value));
        // Its level just done.
        const std::set<std::size_t> now = open(value, value, 0);
        const int spread = mJournal->currentSpread();
        // Only the level before it done, the player's last page that spread (an old profile).
        std::set<std::size_t> earlier = open(before, -1.0f, spread);
        if (mJournal->currentSpread() != spread) {
            EXPECT_LT(mJournal->currentSpread(), spread) << "a later spread opened before its level was done";
            earlier.clear();
        }
        std::vector<std::size_t> revealed;
        std::set_difference(now.begin(), now.end(), earlier.begin(), earlier.end(),
                            std::back_inserter(revealed));
        EXPECT_GE(revealed.size(), 2u)
            << "a title and a text shown once the level is done, not before: " << revealed.size()
            << " of spread " << spread;
        before = value;
    }
}

TEST_F(JournalTest, DamagedFilesGiveAJournalThatDoesNotOpenAndNeverHangs) {
    struct Case {
        const char* name;
        const char* config;
    };
    const Case cases[] = {
        {"no configuration", "book/missing.xml"},
        {"no Journal element", "book/layout.xml"},
        {"a missing level", "book/bad_level.xml"},
    };
    write("book/bad_level.xml", R"(<Journal xml="book/nothing.xml" path="book/layout.xml"/>)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tb::TbJournal journal(*mApp);
        journal.startContentThread();
        journal.joinContentThread();
        EXPECT_TRUE(journal.isContentLoaded());
        journal.clear();
        tb::TbJournal direct(*mApp);
        direct.loadContent(c.config);
        EXPECT_TRUE(direct.isContentLoaded());
        EXPECT_FALSE(direct.hasContent());
        EXPECT_FALSE(direct.open());
        direct.showAsDialog();
        EXPECT_EQ(direct.mWidgetManager, nullptr);
        direct.clear();
    }
    // A layout that is missing still gives a book without pages.
    write("book/cfg.xml", R"(<Journal xml="interface/journal/journal.xml" path="book/none.xml"/>)");
    load();
    EXPECT_TRUE(mJournal->hasContent());
    EXPECT_EQ(mJournal->spreads().size(), 1u);
    openInPlay(1.0f, 3);
    EXPECT_EQ(mJournal->currentSpread(), 0);
}

} // namespace
