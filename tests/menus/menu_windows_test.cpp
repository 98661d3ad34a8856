// The menu windows' machinery on a headless application started on a copy of data/: the
// cross-fading opener, the common window on a small scene of the test's own, the credits column
// and the welcome text's formatting.

#include "game/texts.h"
#include "hidden_object/ispy_button.h"
#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/ispy_based_common_widget.h"
#include "menus/menu_lists.h"
#include "menus/menu_widget_opener.h"

#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/level_factory.h"
#include "game/sound/music_player.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "scene/scene_keys.h"
#include "tests/base/data_log_capture.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using interface_test::InterfaceAppTest;

void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// A widget painting itself in one colour, recording the focus and input it gets.
class SolidWidget : public Kit::Widget {
public:
    explicit SolidWidget(Kit::Color colour) : mColour(colour) { Resize(0, 0, 1024, 768); }
    void Draw(Kit::Graphics* g) override {
        g->SetColor(mColour);
        g->FillRect(0, 0, 16, 16);
    }
    void GotFocus() override {
        Kit::Widget::GotFocus();
        ++focusCount;
    }
    Kit::Color mColour;
    int focusCount = 0;
};

std::uint32_t pixelOf(const graphic::GraphicPtr& picture, int x, int y) {
    auto* image = dynamic_cast<Kit::MemoryImage*>(picture->getImage().get());
    return image != nullptr ? image->GetBits()[static_cast<std::size_t>(y) * image->mWidth + x] : 0;
}

class MenuWindowsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.1f;
        mManager = mApp->GetWidgetManager();
    }
    void TearDown() override {
        // Openers still fading (or cancelled by a deleted window) leave at their next frame.
        for (int i = 0; i < 3; ++i)
            frame();
        menu_test::dropOpenBoxes(*mApp);
        InterfaceAppTest::TearDown();
    }
    // One frame of the manager's widgets: the fractional update of a whole tick.
    void frame() {
        mManager->UpdateFrameF(1.0f);
        deleteQueued();
    }
    int openers() {
        int count = 0;
        for (Kit::Widget* widget : mManager->mWidgets)
            if (dynamic_cast<tb::MenuWidgetOpener*>(widget) != nullptr) ++count;
        return count;
    }
    Kit::WidgetManager* mManager = nullptr;
};

TEST_F(MenuWindowsTest, OpeningHoldsTheWindowBackUntilTheFadeEndsThenFocusesIt) {
    SolidWidget window(Kit::Color(200, 40, 40, 255));
    tb::startMenuOpener(mApp.get(), &window, mManager, true);
    EXPECT_EQ(openers(), 1);
    // 0.1 s of fade: the window is neither in the manager nor visible meanwhile, so no input
    // can reach it; the opener covers the screen.
    for (int i = 0; i < 9; ++i) {
        frame();
        EXPECT_FALSE(mManager->HasWidget(&window)) << i;
        EXPECT_FALSE(window.mVisible) << i;
    }
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(mManager->HasWidget(&window));
    EXPECT_TRUE(window.mVisible);
    EXPECT_EQ(mManager->mFocusWidget, &window);
    EXPECT_EQ(openers(), 0); // gone, and deleted (ASan would report a leak)
    mManager->RemoveWidget(&window);
}

TEST_F(MenuWindowsTest, ClosingHidesAtOnceAndRemovesWhenTheFadeEnds) {
    SolidWidget window(Kit::Color(40, 200, 40, 255));
    mManager->AddWidget(&window);
    tb::MenuWidgetOpener* opener = tb::startMenuOpener(mApp.get(), &window, mManager, false);
    EXPECT_FALSE(window.mVisible);
    EXPECT_TRUE(mManager->HasWidget(&window));
    // The picture is what the window looked like when the close began, whatever it paints now.
    const std::uint32_t before = pixelOf(opener->picture, 4, 4);
    EXPECT_EQ(before, 0xFF28C828u);
    window.mColour = Kit::Color(0, 0, 255, 255);
    frame();
    EXPECT_EQ(pixelOf(opener->picture, 4, 4), before);
    for (int i = 0; i < 12; ++i)
        frame();
    EXPECT_FALSE(mManager->HasWidget(&window));
    EXPECT_EQ(openers(), 0);
}

TEST_F(MenuWindowsTest, AWindowDeletedDuringItsFadeCancelsTheOpener) {
    auto window = std::make_unique<SolidWidget>(Kit::Color(1, 2, 3, 255));
    tb::startMenuOpener(mApp.get(), window.get(), mManager, true);
    frame();
    tb::MenuWidgetOpener::cancelOpenersOf(window.get());
    window.reset();
    // The opener leaves without adding the deleted window (ASan reports any use).
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_EQ(openers(), 0);
    EXPECT_TRUE(mManager->mWidgets.empty() || mManager->mFocusWidget == nullptr ||
                dynamic_cast<SolidWidget*>(mManager->mFocusWidget) == nullptr);
}

TEST_F(MenuWindowsTest, AWindowDeletedAfterTheLastUpdateTakesItsOpenerWithIt) {
    // A quit during the fade: the updates stop, then the menu deletes its windows.
    auto window = std::make_unique<SolidWidget>(Kit::Color(1, 2, 3, 255));
    tb::startMenuOpener(mApp.get(), window.get(), mManager, true);
    frame();
    mManager->StopUpdates();
    tb::MenuWidgetOpener::cancelOpenersOf(window.get());
    window.reset();
    EXPECT_EQ(openers(), 0);
    deleteQueued(); // the opener itself (LeakSanitizer reports it if it stays)
}

TEST(WelcomeText, TheNameReplacesOneStringAndNothingElseIsAFormat) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"Welcome, %s!", "Welcome, Ann!"}, {"%d points, %s", "%d points, Ann"}, {"%s and %s", "Ann and %s"},
        {"100%% %s", "100% Ann"},          {"trailing %", "trailing %"},        {"no name", "no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(C2MainMenu::formatWelcome(c.format, "Ann"), c.expected);
    }
}

// --- a window on a scene of the test's own --------------------------------------------------------

class TestWindow : public tb::TbMenuSubWindow {
public:
    using tb::TbMenuSubWindow::TbMenuSubWindow;
    void refresh() override {}
};

class CommonWindowTest : public MenuWindowsTest {
protected:
    void SetUp() override {
        MenuWindowsTest::SetUp();
        // The scene's actions ("changeflag" of the start list).
        ispy::registerSceneKeys();
        writeText("win/w.xml", R"(<Layer name="back" path="levels/ambience/meadow.png" x="0" y="0"/>
<Layer name="btn" path="interface/btn_normal.png" x="400" y="300"/>
<Layer name="btn2" path="interface/btn_normal.png" x="400" y="400"/>)");
        writeText("win/w_meta.xml", R"(<ClipRect x="100" y="100" w="200" h="100"/>
<Button id="7" x="10" y="10"/>
<Button id="8" x="10" y="60"/>
<ISpyButton id="100" layer="btn"/>
<ISpyButton id="101" layer="btn2"/>
<FinishIfSublocCloses name="inner"/>
<StartActions><Action name="changeflag" invert="toggled"/></StartActions>)");
    }
    std::unique_ptr<TestWindow> load() {
        auto window =
            std::make_unique<TestWindow>(mApp.get(), "", "win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
        window->loadWindow("win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
        return window;
    }
};

TEST_F(CommonWindowTest, TheMetaFileGivesClipButtonsAndNames) {
    auto window = load();
    EXPECT_TRUE(window->hasClipRect());
    EXPECT_EQ(window->clipRect.mX, 100);
    EXPECT_EQ(window->clipRect.mHeight, 100);
    EXPECT_EQ(window->FourStateButtonContainer::mButtons.size(), 2u);
    EXPECT_EQ(window->ISpyButtonContainer::buttons().size(), 2u);
    EXPECT_NE(window->findButton(101), nullptr);
    EXPECT_EQ(window->finishIfSublocCloses(), std::vector<std::string>{"inner"});
    EXPECT_EQ(window->mWidth, 1024);
}

// The windows are read with the menu on the loading thread: reading leaves the cursor alone,
// and the window sets the plain cursor when it is shown.
// Extras entries that can never be unlocked or never play anything: one line each naming the
// entry and the file, and the entry stays (locked). Nobody completes the main menu, so a mini-game
// unlocked by it stays locked for every player.
TEST_F(CommonWindowTest, ExtrasEntriesThatCanNeverUnlockOrPlaySayWhy) {
    const struct {
        const char* what;
        const char* entries;
        bool movies;
        const char* logged; // a piece of the one line, or null for none
    } cases[] = {
        {"a mini-game unlocked by the main menu",
         R"(<Minigame check_id="Main Menu" minigame_name="Demo_A"><Button id="100"/></Minigame>)", false,
         R"(mini-game entry 0 (button 100) in "win/w_meta.xml": "check_id" names "Main Menu", which no player completes)"},
        {"a mini-game without check_id", R"(<Minigame minigame_name="Demo_A"><Button id="100"/></Minigame>)",
         false, R"(mini-game entry 0 (button 100) in "win/w_meta.xml" has no "check_id")"},
        {"a mini-game without its level", R"(<Minigame check_id="Sample Hall"><Button id="100"/></Minigame>)",
         false, R"(has no "minigame_name")"},
        {"a sound mini-game",
         R"(<Minigame check_id="Sample Hall" minigame_name="Demo_A"><Button id="100"/></Minigame>)", false,
         nullptr},
        {"a movie without level", R"(<MovieList><Movie levelToPass="Sample Hall" btnId="101"/></MovieList>)",
         true, R"(movie entry 0 (button 101) in "win/w_meta.xml" has no "level": it plays nothing)"},
        {"a sound movie", R"(<MovieList><Movie level="Sample Movie" btnId="101"/></MovieList>)", true,
         nullptr},
    };
    const std::string meta = R"(<ISpyButton id="100" layer="btn"/><ISpyButton id="101" layer="btn2"/>)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("win/w_meta.xml", meta + c.entries);
        data_test::DataLogCapture log;
        std::size_t entries = 0;
        if (c.movies) {
            MovieList list(mApp.get(), "", "win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
            list.loadWindow("win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
            list.refresh();
            entries = list.movies().size();
            EXPECT_TRUE(list.findButton(101)->isDisabled());
        } else {
            MinigamesLevel list(mApp.get(), "", "win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
            list.loadWindow("win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
            list.refresh();
            entries = list.entries().size();
            EXPECT_TRUE(list.findButton(100)->isDisabled());
        }
        EXPECT_EQ(entries, 1u);
        if (c.logged != nullptr)
            EXPECT_TRUE(log.OneLineWith({c.logged})) << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
}

// A locked extras entry pressed says why it does not open, in a message box; an open one says
// nothing.
TEST_F(CommonWindowTest, ALockedExtrasEntrySaysItIsNotOpenYet) {
    writeText("win/w_meta.xml", R"(<ISpyButton id="100" layer="btn"/><ISpyButton id="101" layer="btn2"/>
<Minigame check_id="Sample Hall" minigame_name="Demo_A"><Button id="101"/></Minigame>
<MovieList><Movie level="Sample Movie" levelToPass="Sample Hall" btnId="101"/></MovieList>)");
    const auto messages = [&] {
        std::vector<std::string> shown;
        for (Kit::Widget* widget : mApp->GetWidgetManager()->mWidgets)
            if (auto* box = dynamic_cast<MessageDlg*>(widget)) shown.push_back(box->question().text);
        return shown;
    };
    const auto pressOn = [](tb::TbMenuSubWindow& list, ISpyButton* entry) {
        ASSERT_TRUE(entry != nullptr && entry->shownLayer() != nullptr);
        const Kit::Rect r = entry->shownLayer()->getBounds();
        list.MouseDown(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, 1);
    };
    const std::string locked = mApp->texts->getText("EXTRAS_LOCKED");
    for (const bool movies : {false, true}) {
        SCOPED_TRACE(movies ? "movies" : "mini-games");
        std::unique_ptr<tb::TbMenuSubWindow> list;
        if (movies)
            list = std::make_unique<MovieList>(mApp.get(), "", "win/w.xml",
                                               ISpyBasedCommonWidget::kEmptyInterface);
        else
            list = std::make_unique<MinigamesLevel>(mApp.get(), "", "win/w.xml",
                                                    ISpyBasedCommonWidget::kEmptyInterface);
        list->loadWindow("win/w.xml", ISpyBasedCommonWidget::kEmptyInterface);
        list->refresh();
        ASSERT_TRUE(list->findButton(101)->isDisabled());
        pressOn(*list, list->findButton(101));
        EXPECT_EQ(messages(), std::vector<std::string>{locked});
        menu_test::dropOpenBoxes(*mApp);
    }
}

TEST_F(CommonWindowTest, ThePlainCursorComesWhenTheWindowIsShownNotWhileItIsRead) {
    mApp->mCursors.clear();
    auto window = load();
    EXPECT_TRUE(mApp->mCursors.empty()) << ::testing::PrintToString(mApp->mCursors);
    mManager->AddWidget(window.get());
    EXPECT_EQ(mApp->mCursors, std::vector<int>{0});
    mManager->RemoveWidget(window.get());
}

TEST_F(CommonWindowTest, DrawingIsClippedToTheClipRectangle) {
    auto window = load();
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(1024, 768);
    image->Clear();
    Kit::Graphics g(image.get());
    window->Draw(&g);
    const auto at = [&](int x, int y) { return image->GetBits()[static_cast<std::size_t>(y) * 1024 + x]; };
    EXPECT_NE(at(150, 150), 0u);
    EXPECT_EQ(at(50, 50), 0u);
    EXPECT_EQ(at(350, 150), 0u);
    EXPECT_EQ(at(150, 250), 0u);
}

TEST_F(CommonWindowTest, KeysDoNothingAndAWindowWithoutAnimatedCloseStays) {
    auto window = load();
    mManager->AddWidget(window.get());
    const bool toggled = window->getLevel()->getFlags().checkCondition("toggled");
    // Keys through the manager to the focused window: Escape, Enter and space (the board's menu
    // keys), Tab (its cheat key), Ctrl+R (its restart) and a typed character open nothing,
    // restart nothing and change nothing.
    mManager->SetFocus(window.get());
    ASSERT_EQ(mManager->mFocusWidget, window.get());
    mApp->cheatWord = 1;
    const std::size_t widgets = mManager->mWidgets.size();
    for (const int key : {27, 13, 32, 9}) {
        mManager->KeyDown(key);
        mManager->KeyUp(key);
    }
    mManager->KeyDown(17);
    mManager->KeyDown('R');
    mManager->KeyUp('R');
    mManager->KeyUp(17);
    mManager->KeyChar('x');
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(mManager->mWidgets.size(), widgets);
    EXPECT_TRUE(mApp->mLevelRequests.empty());
    EXPECT_FALSE(window->isCompletionStarted());
    EXPECT_EQ(mManager->mFocusWidget, window.get());
    EXPECT_TRUE(mManager->HasWidget(window.get()));
    EXPECT_EQ(window->getLevel()->getFlags().checkCondition("toggled"), toggled);
    window->animatedClose = false;
    window->close();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(mManager->HasWidget(window.get()));
    EXPECT_TRUE(window->mVisible);
    EXPECT_EQ(openers(), 0);
    // Closing for real, once: a second close in the same showing starts no second opener.
    window->animatedClose = true;
    window->close();
    window->close();
    EXPECT_EQ(openers(), 1);
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_FALSE(mManager->HasWidget(window.get()));
}

TEST_F(CommonWindowTest, RestartRunsTheStartListAgainWithoutASecondGameplayStart) {
    auto window = load();
    window->restartLevel("");
    const ispy::Flags& flags = window->getLevel()->getFlags();
    EXPECT_TRUE(flags.checkCondition("toggled"));
    // Shown now, the board's own start does not run the list a second time.
    mManager->AddWidget(window.get());
    for (int i = 0; i < 30; ++i) {
        mManager->UpdateFrame();
        frame();
    }
    EXPECT_TRUE(flags.checkCondition("toggled"));
    window->restartLevel("any");
    EXPECT_FALSE(flags.checkCondition("toggled"));
    mManager->RemoveWidget(window.get());
}

TEST_F(CommonWindowTest, AWindowDeletedDuringItsOpeningFadeCancelsIt) {
    auto window = load();
    tb::startMenuOpener(mApp.get(), window.get(), mManager, true);
    frame();
    window.reset();
    for (int i = 0; i < 15; ++i)
        frame();
    EXPECT_EQ(openers(), 0);
}

// --- the credits ------------------------------------------------------------------------------------

struct CountingHandler : CreditsHandler {
    void creditsFinished() override { ++finished; }
    int finished = 0;
};

class CreditsTest : public MenuWindowsTest {
protected:
    void SetUp() override {
        MenuWindowsTest::SetUp();
        writeText("cr/c.xml", R"(<Layer name="back" path="interface/btn_normal.png" x="0" y="700"/>)");
        writeText("cr/c_meta.xml", R"(<ISpyButton id="100" layer="back"/>
<Credits x="100" y="200" w="400" h="50" speed="10" after="back">
  <Description image="interface/btn_normal.png" pos="10 0"/>
  <Description text="TITLE_NAME" font="fonts/Windsor15.txt" color="FFFFFFFF" align="0" pos="0 10"/>
  <Description text="TITLE_NAME" font="fonts/Windsor15.txt" color="FFFFFFFF" align="1" pos="30, 5"/>
  <Description text="TITLE_NAME" font="fonts/Windsor15.txt" color="FFFFFFFF" align="0" angle="90" pos="0;5"/>
</Credits>
<FinalSong path="music/level_b.ogg"/>)");
        mCredits =
            std::make_unique<Credits>(mApp.get(), "", "cr/c.xml", ISpyBasedCommonWidget::kEmptyInterface);
        mCredits->loadWindow("cr/c.xml", ISpyBasedCommonWidget::kEmptyInterface);
        mCredits->finishHandler = &mHandler;
    }
    void TearDown() override {
        if (mCredits && mCredits->mParent != nullptr) mCredits->mParent->RemoveWidget(mCredits.get());
        mCredits.reset();
        MenuWindowsTest::TearDown();
    }
    std::unique_ptr<Credits> mCredits;
    CountingHandler mHandler;
};

TEST_F(CreditsTest, TheColumnIsLaidOutFromTheDescriptions) {
    CreditsLayer* layer = mCredits->layer;
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getName(), "credits_layer");
    ASSERT_EQ(layer->allGraphics.size(), 4u);
    EXPECT_EQ(mCredits->getLevel()->findLayer("credits_layer"), layer);
    const auto& g = layer->allGraphics;
    // The picture at the column's x plus its own offset; each entry starts below the last.
    EXPECT_FLOAT_EQ(g[0]->mLeftTop.x, 110.0f);
    EXPECT_FLOAT_EQ(g[0]->mLeftTop.y, 200.0f);
    // Text lines are as wide as the column: align 0 is centred in "w" (its left edge at the
    // column's x), any other align starts at its "pos" x.
    EXPECT_EQ(g[1]->getWidth(), 400);
    EXPECT_FLOAT_EQ(g[1]->mLeftTop.x, 100.0f);
    EXPECT_FLOAT_EQ(g[1]->mLeftTop.y, 200.0f + 48.0f + 10.0f);
    EXPECT_FLOAT_EQ(g[2]->mLeftTop.x, 130.0f);
    EXPECT_FLOAT_EQ(g[2]->mLeftTop.y, 258.0f + static_cast<float>(g[1]->getHeight()) + 5.0f);
    EXPECT_NEAR(g[3]->mRotation, 3.1415927f / 2.0f, 1e-5f);
    const float bottom = g[3]->mLeftTop.y + static_cast<float>(g[3]->getHeight());
    EXPECT_FLOAT_EQ(layer->contentHeight, 50.0f + bottom);
    EXPECT_EQ(mCredits->finalSongPath, "music/level_b.ogg");
}

TEST_F(CreditsTest, TheColumnScrollsAndDropsWhatHasLeftTheTop) {
    CreditsLayer* layer = mCredits->layer;
    mManager->AddWidget(mCredits.get());
    // speed × dt × 10 pixels: 100 pixels a second at speed 10.
    (void)layer->update(0.5f);
    EXPECT_FLOAT_EQ(layer->scrollOffset, 50.0f);
    EXPECT_FLOAT_EQ(layer->allGraphics[0]->mOffset.y, -50.0f);
    (void)layer->update(1.5f);
    EXPECT_FLOAT_EQ(layer->scrollOffset, 200.0f);
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    image->Create(1024, 768);
    Kit::Graphics g(image.get());
    // At 249 the picture (200 to 248) is wholly above the view: it leaves the active list.
    (void)layer->update(0.49f);
    layer->draw(&g);
    EXPECT_EQ(layer->activeGraphics.size(), 3u);
    EXPECT_NE(layer->activeGraphics.front(), layer->allGraphics[0].get());
    // It stays out while the scroll runs on; a new showing starts from the top with all.
    (void)layer->update(0.01f);
    layer->draw(&g);
    EXPECT_EQ(layer->activeGraphics.size(), 3u);
    mManager->RemoveWidget(mCredits.get());
    mManager->AddWidget(mCredits.get());
    EXPECT_EQ(layer->activeGraphics.size(), 4u);
    EXPECT_FLOAT_EQ(layer->scrollOffset, 0.0f);
}

TEST_F(CreditsTest, WithoutTheSongTheWindowClosesOnceWhenTheScrollEnds) {
    mManager->AddWidget(mCredits.get());
    // The story is not finished and nothing forces the song.
    EXPECT_FALSE(mCredits->songPlaying);
    CreditsLayer* layer = mCredits->layer;
    (void)layer->update((layer->contentHeight - 1.0f) / 100.0f);
    mCredits->UpdateF(0.0f);
    EXPECT_FALSE(mCredits->endReached);
    EXPECT_EQ(mHandler.finished, 0);
    (void)layer->update(0.02f);
    mCredits->UpdateF(0.0f);
    EXPECT_TRUE(mCredits->endReached);
    EXPECT_EQ(mHandler.finished, 1);
    EXPECT_TRUE(mCredits->isClosing());
}

TEST_F(CreditsTest, AClickAndThenTheEndOfTheScrollCloseOnce) {
    mManager->AddWidget(mCredits.get());
    mCredits->MouseDown(10, 10, 1);
    EXPECT_EQ(mHandler.finished, 1);
    // The closing fade keeps updating the credits: the end passes, another click comes.
    (void)mCredits->layer->update(100.0f);
    mCredits->UpdateF(1.0f);
    mCredits->MouseDown(10, 10, 1);
    mCredits->ButtonDepress(100);
    EXPECT_EQ(mHandler.finished, 1);
    EXPECT_EQ(openers(), 1);
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_FALSE(mManager->HasWidget(mCredits.get()));
    // The next showing may close again.
    mManager->AddWidget(mCredits.get());
    mCredits->ButtonDepress(100);
    EXPECT_EQ(mHandler.finished, 2);
}

TEST_F(CreditsTest, AForcedSongFadesForFiveSecondsBeforeTheCloseThenTheLevelMusicReturns) {
    ASSERT_NE(mApp->getLevelFactory(), nullptr);
    ASSERT_NE(mApp->musicPlayer, nullptr);
    mApp->getLevelFactory()->currentLevel = "Main Menu";
    mCredits->forceFinalSong = true;
    mManager->AddWidget(mCredits.get());
    EXPECT_TRUE(mCredits->songPlaying);
    EXPECT_EQ(mApp->musicPlayer->getCurrentTrack(), "music/level_b.ogg");
    (void)mCredits->layer->update(100.0f);
    mCredits->UpdateF(1.0f);
    EXPECT_TRUE(mCredits->endReached);
    // Frames of 0.01 s: still fading at 4.9 s, closed by 5.1 s.
    for (int i = 0; i < 489; ++i)
        mCredits->UpdateF(1.0f);
    EXPECT_EQ(mHandler.finished, 0);
    for (int i = 0; i < 20; ++i)
        mCredits->UpdateF(1.0f);
    EXPECT_EQ(mHandler.finished, 1);
    EXPECT_FALSE(mCredits->songPlaying);
    EXPECT_EQ(mApp->musicPlayer->getCurrentTrack(), mApp->getLevelFactory()->getLevelMusic("Main Menu"));
    EXPECT_FALSE(mApp->musicPlayer->getCurrentTrack().empty());
}

} // namespace
