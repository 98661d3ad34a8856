// The whole story from a first start, played as a person plays it: no developer switch, the pet
// on as data/ ships it, the clock running (the pet's calls and its laboratory visits come when
// their time comes), every click, drag, key and typed name through the input queue, decided by
// the story's players (tests/app/story_players.h) on what the screen shows.
//
// Each level of the story chain is also played on its own, entered by name after the first
// start's name prompt: the players take it from its start to its own end and the chain goes on
// to the next level, shown.

#include "tests/app/pet_run.h"
#include "tests/app/scripted_run.h"
#include "tests/app/story_players.h"
#include "tests/support/game_log.h"

#include "boards/game_menu_seam.h"
#include "boards/tabs.h"
#include "boards/tooltiped_object.h"
#include "effects/four_state_button.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_loader.h"
#include "game/level_texts.h"
#include "game/tb_app.h"
#include "game/texts.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/ispy_button.h"
#include "hidden_object/task_shower.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/final_movie.h"
#include "menus/menu_lists.h"
#include "minigames/tiles/hud/interface_timer.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"
#include "pet/first_cutscene_effect.h"
#include "pet/pet_messages.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_item.h"
#include "pet/tg_wish.h"
#include "platform/frame_sink.h"
#include "platform/window_messages.h"
#include "render/images/image_lib.h"
#include "scene/layer.h"
#include "story/dialogs/base_character.h"
#include "story/dialogs/character.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_frame_diag.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/journal/tb_journal.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using story_run::Action;
using story_run::StoryPlayer;

// A person acts about six times a second.
constexpr int kCadence = 15;
// The name the first start's prompt is answered with.
const std::string kPlayer = "Wren";
// Game time a level of the story may take with the pet's visits, far beyond what its play
// needs: a level still shown after it holds the player.
constexpr int kLevelSeconds = 600;

template <class Widget> Widget* onTree(TbApp& app) {
    Widget* found = nullptr;
    if (Kit::WidgetManager* tree = app.GetWidgetManager())
        for (Kit::Widget* widget : tree->mWidgets)
            if (auto* match = dynamic_cast<Widget*>(widget)) found = match;
    return found;
}

class StoryRunTest : public tbapp_test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }

    // The game started as the executable starts it.
    std::unique_ptr<TbApp> startTheGame() { return story_run::startTheGame(mWiring, windows()); }

    // Plays with the player until `done`, at most `seconds` of game time (and a wall-clock
    // bound that only a hang reaches); `watch` sees every update. Whether `done` held.
    bool playUntil(TbApp& app, StoryPlayer& player, const std::function<bool()>& done, int seconds) {
        const std::uint32_t start = platform::GetTickCount();
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(15);
        const bool trace = std::getenv("STORY_RUN_TRACE") != nullptr;
        for (int i = 0; !done(); ++i) {
            if (platform::GetTickCount() - start > static_cast<std::uint32_t>(seconds) * 1000u) return false;
            if (std::chrono::steady_clock::now() > hang) return false;
            // A video on the game's clock (the exit screen's, the final movie) is decoded in real
            // time: each update waits until its picture is ready.
            for (VideoPlayer* video : story_run::videosShown(app))
                waitForVideo(*video);
            tbapp_test::stepGame(app, i);
            if (mWatch) mWatch(app);
            if (i % kCadence != 0 || done()) continue;
            const Action action = player.next(app);
            if (trace && action.what != mLastWhat)
                std::printf("[story] %8.2f s %s: %s\n",
                            static_cast<double>(platform::GetTickCount()) / 1000.0,
                            app.currentLevelName.c_str(), action.what.c_str());
            mLastWhat = action.what;
            story_run::perform(app, windows(), action);
        }
        return true;
    }

    // The level is shown with nothing of the level change left over it (the loading screen, the
    // journal, the transition, the pet's cut-scene that hands it over).
    static bool levelShown(TbApp& app, const std::string& name) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        const bool named = shownTitle(app) == name || (board != nullptr && board->levelName() == name);
        return named && app.currentLevelName == name && app.loadingScreen == nullptr &&
               !loadingScreenOnTree(app) && !app.journalShown && !app.transition &&
               onTree<tb::TbJournal>(app) == nullptr &&
               onTree<TamagotchiStuff::FirstTamaCutsceneEffect>(app) == nullptr;
    }
    // The main menu waits for the player, nothing over it.
    static bool atTheMainMenu(TbApp& app) {
        auto* menu = dynamic_cast<C2MainMenu*>(app.getCurrentWidget());
        return menu != nullptr && menu->buttonsReady() && menu->playerNameDialog() == nullptr &&
               levelShown(app, "Main Menu");
    }

    std::function<void(TbApp&)> mWatch;
    std::string mLastWhat;
};

// --- every level of the story on its own, entered by name ------------------------------------------

class StoryLevelRun : public StoryRunTest, public ::testing::WithParamInterface<std::string> {};

// The levels that end with the guide's closing line, and its text: the line shows before the
// level is left, so no level ends on a bare continue.
const std::map<std::string, std::string>& closingLines() {
    static const std::map<std::string, std::string> lines = {
        {"Sample Rooms", "SAMPLE_ROOMS_DIALOG_END"},
        {"Sample Juicer", "SAMPLE_JUICER_DIALOG_END"},
        {"Sample Swap", "SAMPLE_SWAP_DIALOG_END"},
        {"Sample Mahjong", "SAMPLE_MAHJONG_DIALOG_END"},
        {"Sample Parking", "SAMPLE_PARKING_DIALOG_END"},
        {"Sample Photo Robot", "SAMPLE_PHOTO_ROBOT_DIALOG_END"},
        {"Sample Maze", "SAMPLE_MAZE_DIALOG_END"},
        {"Sample Flask", "SAMPLE_FLASK_DIALOG_END"},
        {"Sample Study", "SAMPLE_STUDY_DIALOG_FLASK_CALM"},
        {"Sample Workshop", "SAMPLE_WORKSHOP_DIALOG_END"},
        {"Sample Atelier", "SAMPLE_ATELIER_DIALOG_END"},
        {"(03)_Tamagochi_Animal_Quest", "TAMA_QUEST_DIALOG_END"},
    };
    return lines;
}

std::string pictureName(const std::string& level) {
    std::string name;
    for (const char c : level)
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

// Under a dialog that covers its board with a darkened capture of the screen, only the dialog's
// own pictures are drawn at full brightness: its bubbles, arrow and buttons, its skip button and
// voice panel, its figures, its magic window and its click hint (and the cursor). Anything else
// brighter than the capture can be (each channel divided by its darkness) was drawn over it:
// where the first such pixel lies, or empty.
std::string brightOutsideTheDialog(TbApp& game, DialogSequence& dialog, const platform::Frame& shown) {
    auto* capture = dynamic_cast<graphic::ScreenshotImage*>(dialog.backgroundGraphic());
    if (capture == nullptr || !dialog.hidesBoard(shown.width, shown.height)) return {};
    const int limit = 255 / std::max(capture->mBrightnessDivisor, 1) + 2;
    std::vector<Kit::Rect> lit;
    const auto widget = [&lit](Kit::Widget* w) {
        if (w == nullptr || w->mParent == nullptr || !w->mVisible) return;
        const Kit::Point at = w->GetAbsPos();
        lit.emplace_back(at.mX, at.mY, w->mWidth, w->mHeight);
    };
    for (const auto& bubble : dialog.bubbles())
        widget(bubble.get());
    widget(dialog.arrow());
    for (const int id :
         {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId, DialogSequence::kNoButtonId})
        widget(dialog.lineButton(id));
    widget(dialog.skipButton());
    widget(dialog.voiceControl());
    if (Characters* cast = dialog.cast())
        for (int i = 0; i < cast->size(); ++i)
            if (auto* figure = dynamic_cast<Character*>(cast->getCharacter(i));
                figure != nullptr && figure->picture() != nullptr)
                lit.push_back(figure->picture()->getScreenRect());
    for (graphic::Graphic* picture : {dialog.clickHint(), dialog.magicWindow()})
        if (picture != nullptr) lit.push_back(picture->getScreenRect());
    const Kit::WidgetManager* tree = game.GetWidgetManager();
    lit.emplace_back(tree->mLastMouseX - 48, tree->mLastMouseY - 48, 96, 96);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const std::uint32_t p = shown.pixels[static_cast<std::size_t>(y * shown.width + x)];
            const int brightest =
                static_cast<int>(std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu}));
            if (brightest <= limit) continue;
            if (std::any_of(lit.begin(), lit.end(), [x, y](const Kit::Rect& r) {
                    return x >= r.mX && y >= r.mY && x < r.mX + r.mWidth && y < r.mY + r.mHeight;
                }))
                continue;
            return "(" + std::to_string(x) + ", " + std::to_string(y) + ") at " + std::to_string(brightest);
        }
    return {};
}

// What the closing line leaves in view on a board, by level: neither its bubble nor its speaker
// stands over it.
struct KeptClear {
    const char* what;
    Kit::Rect rect;
};
const std::map<std::string, KeptClear>& keptClear() {
    static const std::map<std::string, KeptClear> places = {
        {"Sample Maze", {"the minimap", Kit::Rect(20, 20, 228, 228)}},
        {"Sample Parking", {"the road out of the car park", Kit::Rect(40, 304, 216, 80)}},
    };
    return places;
}

// What of the dialog covers the place: its bubbles or its speaker's figure; empty when nothing.
std::string coveringThe(DialogSequence& dialog, const Kit::Rect& place) {
    const auto hits = [&place](const Kit::Rect& r) {
        return r.mX < place.mX + place.mWidth && place.mX < r.mX + r.mWidth &&
               r.mY < place.mY + place.mHeight && place.mY < r.mY + r.mHeight;
    };
    for (const auto& bubble : dialog.bubbles()) {
        if (bubble == nullptr || bubble->mParent == nullptr || !bubble->mVisible) continue;
        const Kit::Point at = bubble->GetAbsPos();
        if (hits(Kit::Rect(at.mX, at.mY, bubble->mWidth, bubble->mHeight))) return "the bubble";
    }
    if (Characters* cast = dialog.cast())
        if (auto* figure = dynamic_cast<Character*>(cast->currentSpeaker());
            figure != nullptr && figure->picture() != nullptr && hits(figure->picture()->getScreenRect()))
            return "the speaker";
    return {};
}

TEST_P(StoryLevelRun, IsPlayedByThePlayersToItsOwnEnd) {
    const std::string level = GetParam();
    auto app = startTheGame();
    StoryPlayer player(kPlayer);
    // Every dialog line the board shows, as the player reads it, and the lines whose bubble
    // covers the goal the board writes (the goal is drawn live beside the bubble, so the two
    // texts would run into each other).
    std::set<std::string> linesShown;
    std::set<std::string> overGoal;
    bool speakerLooked = false;
    bool speakerDrawn = false;
    bool closingLooked = false;
    std::string undimmed;
    std::string covered;
    mWatch = [&](TbApp& game) {
        auto* board = dynamic_cast<BaseBoard*>(game.getCurrentWidget());
        if (board == nullptr) return;
        auto* dialog = dynamic_cast<DialogSequence*>(board->dialogs());
        if (dialog == nullptr || !dialog->isShowing()) return;
        const DialogLine* line = dialog->currentLine();
        if (line == nullptr) return;
        linesShown.insert(line->mText);
        // The speaker of the closing line, come to rest, is drawn: hiding it changes the picture.
        const auto closing = closingLines().find(level);
        if (closing != closingLines().end() && !speakerLooked &&
            line->mText == game.texts->getText(closing->second))
            if (Characters* cast = dialog->cast(); cast != nullptr && cast->currentSpeaker() != nullptr &&
                                                   cast->currentSpeaker()->isAtHome() && !cast->anyBusy()) {
                const int speaker = cast->currentSpeakerIndex();
                game.GetWidgetManager()->MarkAllDirty();
                const std::vector<std::uint32_t> with = drawFrame(game).pixels;
                cast->setHidden(speaker, true);
                game.GetWidgetManager()->MarkAllDirty();
                speakerDrawn = drawFrame(game).pixels != with;
                cast->setHidden(speaker, false);
                game.GetWidgetManager()->MarkAllDirty();
                speakerLooked = true;
            }
        // The closing line written whole: what its screen shows.
        if (closing != closingLines().end() && speakerLooked && !closingLooked &&
            line->mText == game.texts->getText(closing->second) && !dialog->bubbles().empty() &&
            !dialog->bubbles().back()->isTyping()) {
            closingLooked = true;
            game.GetWidgetManager()->MarkAllDirty();
            const platform::Frame& shown = drawFrame(game);
            if (const char* folder = std::getenv("QUENDAL_STORY_PICTURES"))
                tbapp_test::WriteOpaqueFrame(shown,
                                             std::string(folder) + "/" + pictureName(level) + "_closing.png");
            undimmed = brightOutsideTheDialog(game, *dialog, shown);
            if (const auto clear = keptClear().find(level); clear != keptClear().end())
                if (const std::string who = coveringThe(*dialog, clear->second.rect); !who.empty())
                    covered = who + " stands over " + clear->second.what;
        }
        if (!board->hasGoal() || board->goalText().empty()) return;
        const Kit::Rect goal = board->goalRect();
        for (const auto& bubble : dialog->bubbles()) {
            if (bubble == nullptr || bubble->mParent == nullptr || !bubble->mVisible) continue;
            const Kit::Point at = bubble->GetAbsPos();
            const Kit::Rect box(at.mX, at.mY, bubble->mWidth, bubble->mHeight);
            if (box.Intersection(goal).mWidth > 0 && box.Intersection(goal).mHeight > 0)
                overGoal.insert(line->mText);
        }
    };
    // The first start: the player names themselves at the main menu.
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return atTheMainMenu(*app); }, 120))
        << player.describe(*app);
    ASSERT_EQ(app->profiles->getActive()->playerName, kPlayer);
    app->goToLevel(level, 0);
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return levelShown(*app, level); }, 120))
        << player.describe(*app);
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return app->currentLevelName != level; }, kLevelSeconds))
        << level << " still holds the player after " << kLevelSeconds << " s: " << player.describe(*app);
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(level));
    if (const auto closing = closingLines().find(level); closing != closingLines().end()) {
        EXPECT_EQ(linesShown.count(app->texts->getText(closing->second)), 1u)
            << "no closing line " << closing->second
            << "; lines shown: " << testing::PrintToString(linesShown);
    }
    EXPECT_EQ(overGoal, std::set<std::string>{}) << "dialog bubbles over the goal";
    if (speakerLooked) {
        EXPECT_TRUE(speakerDrawn) << "the speaker of the closing line is not on the screen";
        EXPECT_TRUE(closingLooked) << "the closing line was never written whole";
        EXPECT_EQ(undimmed, "") << "drawn undimmed over the closing line's darkened screen";
        EXPECT_EQ(covered, "") << "at the closing line";
    }
    const std::string next = story_run::levelAfter(*app, level);
    EXPECT_EQ(app->currentLevelName, next);
    EXPECT_TRUE(playUntil(
        *app, player, [&] { return levelShown(*app, next); }, 120))
        << player.describe(*app);
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : info.param)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Story, StoryLevelRun,
                         ::testing::Values("(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                                           "(02)_Tollamberine_02_Harbour", "Sample Hall", "Sample Rooms",
                                           "Sample Match3", "Sample Juicer", "Sample Words", "Sample Swap",
                                           "Sample Mahjong", "Sample Parking", "Sample Photo Robot",
                                           "Sample Maze", "Sample Flask", "Sample Study", "Sample Jigsaw",
                                           "Sample Workshop", "Sample Atelier",
                                           "(03)_Tamagochi_Animal_Quest"),
                         caseName);

// --- an extra earned by play ----------------------------------------------------------------------

// The screen point of a scene button: the middle of its shown layer.
Kit::Point onSceneButton(ISpyButton* button) {
    EXPECT_NE(button, nullptr);
    if (button == nullptr || button->shownLayer() == nullptr) return {0, 0};
    const Kit::Rect r = button->shownLayer()->getBounds();
    return {r.mX + r.mWidth / 2, r.mY + r.mHeight / 2};
}

// The sample cut-scene lies off the story chain: its entry in the movie list ("The lantern")
// unlocks at the end of the first story level. A first start plays the fruit market to its end
// as a person does; the player then leaves the next level through the pause menu for the main
// menu, opens the extras and the movie list, and finds the entry open (the hall's entry still
// locked); its press plays the movie over the list.
TEST_F(StoryRunTest, TheFirstStoryLevelPlayedUnlocksTheLanternInTheMovieList) {
    const std::string first = "(01)_Tollamberine_01_Fruits";
    // The pet off: the market ends by its own closing line, and nothing calls over the next level.
    setPetFeature(false);
    auto app = startTheGame();
    StoryPlayer player(kPlayer);
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return atTheMainMenu(*app); }, 120))
        << player.describe(*app);
    auto* startMenu = dynamic_cast<C2MainMenu*>(app->getCurrentWidget());
    ASSERT_NE(startMenu, nullptr);
    ASSERT_NE(startMenu->movieList(), nullptr);
    EXPECT_TRUE(startMenu->movieList()->findButton(201)->isDisabled());
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return levelShown(*app, first); }, 300))
        << player.describe(*app);
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return app->currentLevelName != first; }, kLevelSeconds))
        << player.describe(*app);
    const std::string next = app->currentLevelName;
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return levelShown(*app, next); }, 300))
        << player.describe(*app);
    auto* board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    const auto dialogOpen = [&] {
        auto* dialog = dynamic_cast<DialogSequence*>(board->dialogs());
        return dialog != nullptr && dialog->isShowing();
    };
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return board->isGameplayStarted() && !dialogOpen(); }, 120))
        << player.describe(*app);

    // Escape, the pause menu's main-menu button, and yes.
    story_run::perform(*app, windows(), Action::key(platform::VK_ESCAPE, "pause"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return openGameMenu() != nullptr; }, 300));
    auto* pause = dynamic_cast<GameMenuBoard*>(openGameMenu());
    ASSERT_NE(pause, nullptr);
    seconds(*app, 1.0f); // its slide
    click(*app, screenCentre(*pause->button(GameMenuBoard::kMainMenu)));
    ConfirmDialog* question = nullptr;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            question = onTree<ConfirmDialog>(*app);
            return question != nullptr;
        },
        300));
    seconds(*app, 1.0f); // its slide
    click(*app, screenCentre(*question->okButton()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return atTheMainMenu(*app); }, 3000));

    // The extras, then the movie list.
    auto* menu = dynamic_cast<C2MainMenu*>(app->getCurrentWidget());
    ASSERT_NE(menu, nullptr);
    const Kit::Point extras = onSceneButton(menu->findButton(151));
    hoverAt(*app, extras.mX, extras.mY);
    click(*app, extras);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return menu->magicStickReady(); }, 600));
    MovieList* movies = menu->movieList();
    ASSERT_NE(movies, nullptr);
    const Kit::Point opener = onSceneButton(menu->findButton(153));
    hoverAt(*app, opener.mX, opener.mY);
    click(*app, opener);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return movies->mParent != nullptr && movies->mVisible; }, 300));
    seconds(*app, 1.0f); // its fade
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(first));
    EXPECT_FALSE(app->profiles->getActive()->isLevelCompleted("Sample Movie"));
    ASSERT_FALSE(movies->findButton(201)->isDisabled());
    EXPECT_TRUE(movies->findButton(202)->isDisabled());
    const Kit::Point lantern = onSceneButton(movies->findButton(201));
    hoverAt(*app, lantern.mX, lantern.mY);
    click(*app, lantern);
    EXPECT_NE(movies->playingMovie(), nullptr);
}

// --- the pets cared for along the story ------------------------------------------------------------

// The wishes met by an item the player gave (304, then the pet's 310), as "pet type", with the
// level and whether the feeding tutorial ran then.
class WishesMet : public Messaging::MessageListener {
public:
    struct Met {
        std::string what;
        std::string level;
        bool tutorial = false;
        // The category of the pet inventory shown when the item was given (-1: none).
        int tab = -1;
        // The item given.
        std::string item;
    };
    void onMessage(Messaging::Message& message) override {
        if (message.mId == TamagotchiStuff::kMsgItemFulfils) {
            mItemGiven = true;
            // The item in the hand is the one given.
            auto* lab = dynamic_cast<TamagotchiStuff::TgFeedingView*>(TamagotchiStuff::laboratoryView());
            ispy::Interface* scene = lab != nullptr ? lab->getInterface() : nullptr;
            mItem = scene != nullptr && scene->getHeldItem() != nullptr ? scene->getHeldItem()->mName : "";
            return;
        }
        auto* wish = dynamic_cast<TamagotchiStuff::TamaPetWishMsg*>(&message);
        if (message.mId != TamagotchiStuff::kMsgWishFulfilled || wish == nullptr || !mItemGiven) return;
        mItemGiven = false;
        if (wish->data()->wish == nullptr || mApp == nullptr) return;
        auto* lab = dynamic_cast<TamagotchiStuff::TgFeedingView*>(TamagotchiStuff::laboratoryView());
        int tab = -1;
        for (int category = 0; lab != nullptr && category < 3; ++category)
            if (C2Inventory* sheet = lab->petInventory(category);
                sheet != nullptr && lab->tabControl().mCurrent == sheet->button())
                tab = category;
        met.push_back({wish->text() + " " + wish->data()->wish->type, mApp->currentLevelName,
                       lab != nullptr && lab->tutorialRunning(), tab, mItem});
    }
    // Met after the tutorial from the sheet of that category.
    [[nodiscard]] bool metFromTab(const std::string& what, int tab) const {
        return std::any_of(met.begin(), met.end(),
                           [&](const Met& m) { return m.what == what && !m.tutorial && m.tab == tab; });
    }
    [[nodiscard]] bool metAfterTheTutorial(const std::string& what) const {
        return std::any_of(met.begin(), met.end(),
                           [&](const Met& m) { return m.what == what && !m.tutorial; });
    }
    [[nodiscard]] bool gaveAfterTheTutorial(const std::string& item) const {
        return std::any_of(met.begin(), met.end(),
                           [&](const Met& m) { return m.item == item && !m.tutorial; });
    }
    TbApp* mApp = nullptr;
    std::vector<Met> met;

private:
    bool mItemGiven = false;
    std::string mItem;
};

// The pet items a player reads in the pet screen's tabs, by item name: the tooltip text of each
// entry, noted whenever the screen is open; the presses on the tabs' headers, by category; and
// whether the headers are drawn where they take the presses: once the screen has stood open a
// while with no tutorial, tooltip or pointer over the sheet, the presented frame is looked at in
// each header's middle, below its label, where its picture is opaque.
struct PetTabs : public Messaging::MessageListener {
    static constexpr int kOpenUpdates = 100;
    std::map<std::string, std::string> textOf;
    std::map<int, int> headerPresses;
    std::vector<std::string> headerFaults;
    int headersLooked = 0;
    int openUpdates = 0;
    TamagotchiStuff::TgFeedingView* heard = nullptr;

    void onMessage(Messaging::Message& message) override {
        if (message.mId != TabButtonMessage::kPressed || heard == nullptr) return;
        auto* sender = static_cast<TabButtonMessage&>(message).mSender;
        for (int category = 0; category < 3; ++category)
            if (C2Inventory* sheet = heard->petInventory(category);
                sheet != nullptr && sheet->button() == sender)
                ++headerPresses[category];
    }
    void stopHearing() {
        for (int category = 0; heard != nullptr && category < 3; ++category)
            if (C2Inventory* sheet = heard->petInventory(category);
                sheet != nullptr && sheet->button() != nullptr)
                sheet->button()->unsubscribe(TabButtonMessage::kPressed, this);
        heard = nullptr;
    }
    void hear(TamagotchiStuff::TgFeedingView& lab) {
        if (heard == &lab) return;
        stopHearing();
        heard = &lab;
        for (int category = 0; category < 3; ++category)
            if (C2Inventory* sheet = lab.petInventory(category);
                sheet != nullptr && sheet->button() != nullptr)
                sheet->button()->subscribe(TabButtonMessage::kPressed, this);
    }
    void lookAtHeaders(TbApp& app, TamagotchiStuff::TgFeedingView& lab) {
        Kit::WidgetManager* tree = app.GetWidgetManager();
        C2Inventory* food = lab.petInventory(0);
        if (tree == nullptr || food == nullptr || lab.tutorialRunning() ||
            (lab.tutorial() != nullptr && lab.tutorial()->isRunning()) ||
            (lab.help() != nullptr && lab.help()->isRunning()))
            return;
        const Kit::Point sheet = food->GetAbsPos();
        if (tree->mLastMouseX >= sheet.mX - 40 && tree->mLastMouseY >= sheet.mY - 40 &&
            tree->mLastMouseX < sheet.mX + food->mWidth && tree->mLastMouseY < sheet.mY + food->mHeight)
            return;
        tree->MarkAllDirty();
        app.mForceRedraw = true;
        app.DrawDirty();
        const platform::Frame& shown = platform::GetHeadlessFrameSink().LastFrame();
        if (shown.width < 1024 || shown.height < 768) return;
        ++headersLooked;
        for (std::string& fault : pet_run::headersNotDrawn(shown, lab))
            headerFaults.push_back(std::move(fault));
    }
    // The levels on which the board's tutorial led the player to the pet screen.
    std::set<std::string> invitedOn;
    void watch(TbApp& app) {
        if (auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget()))
            if (const auto* player = dynamic_cast<const TutorialSequence*>(board->tutorial());
                player != nullptr && player->isRunning() &&
                player->sequenceName(player->currentSequence()) == "animal_needs_help")
                invitedOn.insert(app.currentLevelName);
        auto* hud = dynamic_cast<C2InterfaceElements*>(app.getCurrentWidget());
        auto* lab = dynamic_cast<TamagotchiStuff::TgFeedingView*>(TamagotchiStuff::laboratoryView());
        if (lab != nullptr) hear(*lab);
        if (hud == nullptr || !hud->isPetViewOpen() || lab == nullptr) {
            openUpdates = 0;
            return;
        }
        if (++openUpdates >= kOpenUpdates && openUpdates % kOpenUpdates == 0 && headersLooked < 3 &&
            lab->mVisible && lab->mWidgetManager != nullptr)
            lookAtHeaders(app, *lab);
        for (int category = 0; category < 3; ++category)
            if (C2Inventory* tab = lab->petInventory(category))
                for (const auto& entry : tab->entries())
                    textOf[entry->name] = entry->text;
    }
};

// From a first start the story is played as a person plays it until, over the laboratory visits
// the pets' calls bring, every kind of wish each pet can make has come up and been met by an item
// the player found on the way (the cavy's food and toy after its feeding tutorial, the marten's
// food, toy and medicine once it is freed), and every item found has been of use, at the latest
// by the end of the levels before the pet level. The items show in the tabs under the names a
// player reads.
TEST_F(StoryRunTest, ThePetsAreCaredForWithTheItemsFoundOnTheWay) {
    auto app = startTheGame();
    ASSERT_TRUE(app->isPetFeatureOn());
    const std::vector<std::string> chain = story_run::storyChain(*app);
    WishesMet wishes;
    wishes.mApp = app.get();
    TamagotchiStuff::TgData& pets = TamagotchiStuff::TgData::instance();
    pets.subscribeRange(300, 321, false, &wishes);
    PetTabs tabs;
    mWatch = [&](TbApp& game) { tabs.watch(game); };
    StoryPlayer player(kPlayer);
    const std::vector<std::string> wanted = {"cavy hunger", "cavy play", "marten hunger", "marten play",
                                             "marten health"};
    const std::vector<std::string> items = {"pear",         "prize_basket", "seeds",
                                            "striped_ball", "herb_tea",     "fish"};
    const auto allMet = [&] {
        return std::all_of(wanted.begin(), wanted.end(),
                           [&](const std::string& what) { return wishes.metAfterTheTutorial(what); }) &&
               std::all_of(items.begin(), items.end(),
                           [&](const std::string& item) { return wishes.gaveAfterTheTutorial(item); });
    };
    for (const std::string& level : chain) {
        if (level.find("Tamagochi_Animal") != std::string::npos || allMet()) break;
        SCOPED_TRACE(level);
        ASSERT_TRUE(playUntil(
            *app, player, [&] { return levelShown(*app, level); }, 300))
            << player.describe(*app);
        ASSERT_TRUE(playUntil(
            *app, player, [&] { return app->currentLevelName != level; }, kLevelSeconds))
            << player.describe(*app);
    }
    pets.unsubscribeAll(&wishes);
    tabs.stopHearing();
    std::string seen;
    for (const WishesMet::Met& m : wishes.met)
        seen += m.what + " with " + m.item + " on " + m.level + (m.tutorial ? " (tutorial)" : "") + "; ";
    for (const std::string& what : wanted)
        EXPECT_TRUE(wishes.metAfterTheTutorial(what)) << what << " never met; met: " << seen;
    for (const std::string& item : items)
        EXPECT_TRUE(wishes.gaveAfterTheTutorial(item)) << item << " never of use; met: " << seen;
    // A toy and a medicine were given from their own sheets, opened by a press on their headers,
    // which are drawn where they take the press.
    EXPECT_TRUE(wishes.metFromTab("cavy play", 1)) << seen;
    EXPECT_TRUE(wishes.metFromTab("marten health", 2)) << seen;
    EXPECT_GT(tabs.headerPresses[1], 0) << "the toys' header was never pressed";
    EXPECT_GT(tabs.headerPresses[2], 0) << "the medicine's header was never pressed";
    EXPECT_GT(tabs.headersLooked, 0) << "the open pet screen was never looked at";
    for (const std::string& fault : tabs.headerFaults)
        ADD_FAILURE() << fault;
    // The feeding tutorial's own wishes were met with the market's items.
    EXPECT_TRUE(std::any_of(wishes.met.begin(), wishes.met.end(), [](const WishesMet::Met& m) {
        return m.tutorial;
    })) << seen;
    // On the verandah, the first level with a freed pet, the tutorial led the player to the pet
    // screen once the cavy called.
    EXPECT_EQ(tabs.invitedOn.count("(02)_Tollamberine_03_Verandah"), 1u);
    // Each find is an item of its own, its tooltip the text a player reads, not its name.
    for (const char* item : {"pear", "prize_basket", "seeds", "striped_ball", "herb_tea", "fish"}) {
        SCOPED_TRACE(item);
        ASSERT_EQ(tabs.textOf.count(item), 1u) << "never in the pet screen's tabs";
        const std::string& text = tabs.textOf[item];
        EXPECT_GT(text.size(), 12u) << text;
        EXPECT_EQ(text.find('_'), std::string::npos) << text;
        const TamagotchiStuff::TgItem* found = pets.findItemByName(item);
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->mInventory, nullptr);
        EXPECT_EQ(text, app->levelTexts->getText(found->mInventory->tooltip));
    }
}

// --- the whole story ------------------------------------------------------------------------------------

// What the run saw go by, noted at every update.
struct StoryWatch {
    // The journal over a level load, as it opened: the entries the profile's journal value
    // reveals (the blocks of one journal level make one entry), the spread holding the newest of
    // them and the spread it opened on.
    struct JournalOpening {
        std::string loading;
        int revealed = 0;
        int shownPage = -1;
        int newestPage = -1;
    };
    std::vector<JournalOpening> journals;
    const tb::TbJournal* journalSeen = nullptr;
    // The levels whose load the pet's first cut-scene covered in place of the journal.
    std::set<std::string> cutSceneLoads;
    bool cutSceneShown = false;
    // The pet screen opened over a level (by the player through the phone).
    int petScreenVisits = 0;
    bool petScreenOpen = false;
    // The credits came up over the final movie.
    bool credits = false;
    // The match-3 board's end: its places full, its clock not run out.
    bool match3Ended = false;
    bool match3Won = false;
    float match3TimeLeft = 0.0f;

    void watch(TbApp& app) {
        if (auto* book = onTree<tb::TbJournal>(app)) {
            if (book != journalSeen && book->isLoadingMode() && book->appearState() == C2Journal::kOpen) {
                journalSeen = book;
                JournalOpening opening;
                opening.loading = app.levelLoader ? app.levelLoader->getLevelName() : std::string();
                const float value = app.profiles->getActive()->journalValue;
                std::set<float> entries;
                float newest = 0.0f;
                for (std::size_t i = 0; i < book->spreads().size(); ++i)
                    for (const C2Journal::Block& block : book->spreads()[i].blocks) {
                        if (block.level < 0.0f || block.level > value + 0.001f) continue;
                        entries.insert(block.level);
                        if (block.level >= newest) {
                            newest = block.level;
                            opening.newestPage = static_cast<int>(i);
                        }
                    }
                opening.revealed = static_cast<int>(entries.size());
                opening.shownPage = book->currentSpread();
                journals.push_back(opening);
            }
        } else {
            journalSeen = nullptr;
        }
        // The cut-scene hands over to the level it covered the load of.
        const bool cutScene = onTree<TamagotchiStuff::FirstTamaCutsceneEffect>(app) != nullptr;
        if (cutSceneShown && !cutScene) cutSceneLoads.insert(app.currentLevelName);
        cutSceneShown = cutScene;
        auto* hud = dynamic_cast<C2InterfaceElements*>(app.getCurrentWidget());
        const bool open = hud != nullptr && hud->isPetViewOpen();
        if (open && !petScreenOpen) ++petScreenVisits;
        petScreenOpen = open;
        if (auto* movie = dynamic_cast<tb::FinalMovie*>(app.getCurrentWidget());
            movie != nullptr && movie->creditsShown())
            credits = true;
        if (auto* match3 = dynamic_cast<GameMatch3::Match3ManyBoard*>(app.getCurrentWidget());
            match3 != nullptr && match3->isCompletionStarted() && !match3Ended) {
            match3Ended = true;
            match3Won = match3->getEndPlaces() != nullptr && match3->getEndPlaces()->allFull();
            match3TimeLeft = match3->getClock() != nullptr ? match3->getClock()->getTimeLeft() : 0.0f;
        }
    }
};

class WholeStoryRun : public StoryRunTest {
protected:
    // The player quits the game mid-level by closing its window (the exit screen plays out),
    // then starts it again on the same folders, as a new process would.
    std::unique_ptr<TbApp> quitAndStartAgain(std::unique_ptr<TbApp> app, StoryPlayer& player) {
        windows().InjectCloseRequest(app->mMainWindow);
        pump(*app);
        EXPECT_TRUE(playUntil(
            *app, player, [&] { return app->mShutdown.load(); }, 120))
            << player.describe(*app);
        app.reset();
        // A new process: the main menu's run flags clear, no window of the game is active.
        C2MainMenu::resetRunFlags();
        windows().InjectActivation(false);
        return startTheGame();
    }
};

TEST_F(WholeStoryRun, AFirstStartIsPlayedThroughTheWholeStory) {
    auto app = startTheGame();
    ASSERT_TRUE(app->mInitialized);
    ASSERT_TRUE(app->isPetFeatureOn());
    ASSERT_FALSE(app->isDeveloperMode());
    ASSERT_TRUE(app->nextLevelPreload);
    const std::vector<std::string> chain = story_run::storyChain(*app);
    ASSERT_GE(chain.size(), 3u);
    ASSERT_EQ(chain.back(), "FinalMovie");
    StoryWatch seen;
    // The journal page each level gives at its end (none: not above 0).
    std::map<std::string, float> pageOf;
    mWatch = [&](TbApp& game) { seen.watch(game); };
    StoryPlayer player(kPlayer);
    const int playTimeAtStart = app->getTotalPlayTime();

    // --- 1. the splash, the name typed into the first start's prompt, the main menu, Play ---
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return levelShown(*app, chain.front()); }, 300))
        << player.describe(*app);
    EXPECT_EQ(app->profiles->getActive()->playerName, kPlayer);

    // --- 2. every level of the chain, each left by its own end for the next one ---
    // The level the player quits in, once its first task is done, and starts again.
    const std::string quitIn = "(02)_Tollamberine_02_Harbour";
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const std::string& level = chain[i];
        const std::string& next = chain[i + 1];
        SCOPED_TRACE(level);
        ASSERT_TRUE(playUntil(
            *app, player, [&] { return levelShown(*app, level); }, 120))
            << player.describe(*app);
        // The journal page the level gives at its end, if any.
        auto* hud = dynamic_cast<C2InterfaceElements*>(app->getCurrentWidget());
        const float page = hud != nullptr ? hud->journalProgress() : -1.0f;
        pageOf[level] = page;
        auto* hidden = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
        if (level == quitIn) {
            ASSERT_TRUE(hidden != nullptr && hidden->taskPanel() != nullptr) << player.describe(*app);
            // Some finds, then the window closed: the game ends through its exit screen.
            const std::size_t tasks = hidden->taskPanel()->getTasks().size();
            ASSERT_TRUE(playUntil(
                *app, player,
                [&] {
                    return app->currentLevelName == level && hidden->taskPanel()->getTasks().size() < tasks;
                },
                kLevelSeconds))
                << player.describe(*app);
            GameProfile* before = app->profiles->getActive();
            const std::map<std::string, bool> completed = before->levelCompleted;
            const float journal = before->journalValue;
            const int score = before->score;
            const int played = app->getTotalPlayTime();
            app = quitAndStartAgain(std::move(app), player);
            // Started again: the main menu without the prompt, Play, back in the level the
            // player left, everything before it still done, the level's finds still found.
            ASSERT_TRUE(playUntil(
                *app, player, [&] { return levelShown(*app, level); }, 300))
                << player.describe(*app);
            GameProfile* after = app->profiles->getActive();
            EXPECT_EQ(after->playerName, kPlayer);
            for (const auto& [name, done] : completed) {
                if (done) {
                    EXPECT_TRUE(after->isLevelCompleted(name)) << name;
                }
            }
            EXPECT_FALSE(after->isLevelCompleted(level));
            EXPECT_FLOAT_EQ(after->journalValue, journal);
            EXPECT_EQ(after->score, score);
            EXPECT_GE(app->getTotalPlayTime(), played);
        }
        const bool left = playUntil(
            *app, player, [&] { return app->currentLevelName != level; }, kLevelSeconds);
        ASSERT_TRUE(left) << level << " still holds the player after " << kLevelSeconds
                          << " s of play: " << player.describe(*app);
        EXPECT_EQ(app->currentLevelName, next) << level << " was left for another level than the next one";
        EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted(level));
        if (page > 0.0f) {
            EXPECT_GE(app->profiles->getActive()->journalValue, page)
                << "the level's journal page was not added";
        }
    }

    // --- 3. the final movie, the credits over it, then back at the main menu ---
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return levelShown(*app, "FinalMovie"); }, 120))
        << player.describe(*app);
    ASSERT_NE(dynamic_cast<tb::FinalMovie*>(app->getCurrentWidget()), nullptr);
    ASSERT_TRUE(playUntil(
        *app, player, [&] { return atTheMainMenu(*app); }, 300))
        << player.describe(*app);
    EXPECT_TRUE(seen.credits);
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted("FinalMovie"));

    // --- 4. what went by on the way ---
    // The pet called and its screen was visited through the phone, by the clock.
    EXPECT_GE(seen.petScreenVisits, 2);
    // The match-3 level was won before its clock ran out.
    EXPECT_TRUE(seen.match3Ended);
    EXPECT_TRUE(seen.match3Won);
    EXPECT_GT(seen.match3TimeLeft, 0.0f);
    // The journal covers every level's load (but the one the pet's first cut-scene covers) and
    // opens on the newest entry. Each level with a page of its own adds one entry by the next
    // load the journal covers; other levels add none (the load of the level the player came
    // back to after the restart follows the same level's).
    const auto at = [&](const std::string& level) {
        return static_cast<std::size_t>(std::find(chain.begin(), chain.end(), level) - chain.begin());
    };
    for (const std::string& level : chain) {
        const bool opened =
            std::any_of(seen.journals.begin(), seen.journals.end(),
                        [&](const StoryWatch::JournalOpening& o) { return o.loading == level; });
        EXPECT_EQ(opened, seen.cutSceneLoads.count(level) == 0) << "the journal over the load of " << level;
    }
    int pages = 0;
    for (const auto& [level, page] : pageOf)
        pages += page > 0.0f ? 1 : 0;
    EXPECT_GE(pages, 3) << "the story's levels give their journal pages";
    ASSERT_FALSE(seen.journals.empty());
    for (std::size_t i = 1; i < seen.journals.size(); ++i) {
        const StoryWatch::JournalOpening& now = seen.journals[i];
        const StoryWatch::JournalOpening& before = seen.journals[i - 1];
        SCOPED_TRACE(now.loading);
        EXPECT_EQ(now.shownPage, now.newestPage);
        if (now.loading == before.loading) continue;
        int added = 0;
        for (std::size_t k = at(before.loading); k < at(now.loading) && k < chain.size(); ++k)
            added += pageOf[chain[k]] > 0.0f ? 1 : 0;
        EXPECT_EQ(now.revealed, before.revealed + added)
            << "the pages added since the load of " << before.loading;
    }
    EXPECT_EQ(seen.journals.front().shownPage, seen.journals.front().newestPage);
    // Play time grew.
    EXPECT_GT(app->getTotalPlayTime(), playTimeAtStart);

    // --- 5. the game's own data played through without a complaint ---
    // Every warning or error row of the game log is a file of data/ read as damaged (or a fault
    // of the game): the whole story logs none.
    const std::string log = test_support::GameLogText();
    ASSERT_NE(log.find("<tr>"), std::string::npos) << "no game log rows";
    std::string complaints;
    std::istringstream rows(log);
    for (std::string row; std::getline(rows, row);)
        if (row.find("<td>Warning</td>") != std::string::npos ||
            row.find("<td>Error</td>") != std::string::npos ||
            row.find("<td>Fatal</td>") != std::string::npos)
            complaints += row + "\n";
    EXPECT_TRUE(complaints.empty()) << complaints;
}

} // namespace
