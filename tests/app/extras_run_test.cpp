// The three scenes of the Extras' mini-games list (tb/tb_minigames_meta.xml) played as a player
// who has earned them plays them, headless, on data/ and the executable's wiring. The player comes
// back to the game after the story levels that unlock the scenes, opens the extras and the
// mini-games list from the main menu and picks a scene: the guide says what to do, the goal
// stands on the Goal tab, "?" plays the scene's own help, the scene is played by clicks and
// drags to its end, continue brings the guide's closing line, and the game comes back to the
// list. The meadow is also left half-way through the pause menu, which brings the list back too.
// With QUENDAL_EXTRAS_PNG=PREFIX the runs keep the screen at each step as
// PREFIX<scene>-<step>.png, for a look at what a player sees.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/objectives.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_button.h"
#include "hidden_object/task_shower.h"
#include "menus/c2_main_menu.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/menu_lists.h"
#include "menus/menu_widget_opener.h"
#include "scene/effect_layer.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"

#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using tbapp_test::GameRunTest;

constexpr int kExtrasButton = 151;
constexpr int kMiniGamesButton = 155;

// A scene of the list: its entry's button, its level, the texts the player is told.
struct ExtraScene {
    int button;
    const char* level;
    const char* begin;
    const char* goal;
    const char* help;
    const char* helpText;
    const char* end;
};
const ExtraScene kLockedRoom{301,           "Demo_A",          "DEMO_A_DIALOG_BEGIN", "DEMO_A_GOAL",
                             "demo_a_help", "DEMO_A_HELP_KEY", "DEMO_A_DIALOG_END"};
const ExtraScene kWorkshop{302,           "Demo_B",           "DEMO_B_DIALOG_BEGIN", "DEMO_B_GOAL",
                           "demo_b_help", "DEMO_B_HELP_GEAR", "DEMO_B_DIALOG_END"};
const ExtraScene kMeadow{303,
                         "Ambience",
                         "AMBIENCE_DIALOG_BEGIN",
                         "AMBIENCE_GOAL",
                         "ambience_help",
                         "AMBIENCE_HELP_MEADOW",
                         "AMBIENCE_DIALOG_END"};

class ExtrasRun : public GameRunTest {
protected:
    // The player comes back to a game whose story levels, those that unlock the three entries,
    // were played in an earlier session: the first start asks for a name, the profile keeps
    // the levels completed, and the game is started again at the main menu.
    std::unique_ptr<TbApp> startAsAPlayerWhoHasEarnedThem() {
        {
            auto first = start();
            untilButtonsReady(*first);
            answerPrompt(*first, "Ann_1");
            GameProfile* player = first->profiles->getActive();
            for (const char* level : {"(01)_Tollamberine_01_Fruits", "(02)_Tollamberine_03_Verandah",
                                      "(02)_Tollamberine_02_Harbour", "Sample Hall"})
                player->setLevelCompleted(level, true);
            first->saveActiveProfile();
        }
        // A new process: the menu's run flags clear, no window of the game active until its own
        // window is.
        C2MainMenu::resetRunFlags();
        windows().InjectActivation(false);
        auto app = start();
        untilButtonsReady(*app);
        return app;
    }
    // The game started at its main menu, its window the active one.
    std::unique_ptr<TbApp> start() {
        auto app = std::make_unique<TbApp>("-nologo", mWiring);
        app->Init();
        app->LoadingThreadCompleted();
        // The executable's loop shows its window as it starts (a start in the screen mode an
        // earlier run left makes it hidden); the tests step the game without that loop.
        if (!windows().IsWindowVisible(app->mMainWindow))
            app->WindowSys().ShowWindow(app->mMainWindow, platform::SW_SHOW);
        windows().InjectActivation(true);
        pump(*app);
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu"));
        return app;
    }

    // The middle of a scene button's shown layer, hovered and clicked as a player does.
    void press(TbApp& app, ISpyButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->shownLayer(), nullptr);
        const Kit::Rect r = button->shownLayer()->getBounds();
        hoverAt(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        click(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    }
    static bool openersDone(TbApp& app) {
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (dynamic_cast<tb::MenuWidgetOpener*>(widget) != nullptr) return false;
        return true;
    }
    // The menu's mini-games list, shown and fully open.
    bool listOpen(TbApp& app) {
        C2MainMenu* shown = menu(app);
        MinigamesLevel* list = shown != nullptr ? shown->miniGames() : nullptr;
        return list != nullptr && list->mParent == app.GetWidgetManager() && list->mVisible &&
               openersDone(app);
    }

    // The screen as the player sees it, kept as PREFIX<scene>-<step>.png when QUENDAL_EXTRAS_PNG
    // is set.
    static void keepFrame(TbApp& app, const ExtraScene& scene, const std::string& step) {
        const platform::Frame& frame = drawFrame(app);
        if (const char* prefix = std::getenv("QUENDAL_EXTRAS_PNG")) {
            EXPECT_TRUE(
                platform::WriteFramePng(std::string(prefix) + scene.level + "-" + step + ".png", frame));
        }
    }

    // From the main menu (or the list already open there): the extras, the mini-games list, the
    // scene's entry; the scene shown, on the game's hidden-object board.
    C2ISpyBoard* enterFromTheList(TbApp& app, const ExtraScene& scene) {
        if (!listOpen(app)) {
            C2MainMenu* shown = menu(app);
            EXPECT_NE(shown, nullptr);
            if (shown == nullptr) return nullptr;
            untilButtonsReady(app);
            if (!shown->magicStickReady()) {
                press(app, shown->findButton(kExtrasButton));
                EXPECT_TRUE(stepUntil(
                    app, [&] { return shown->magicStickReady(); }, 300));
            }
            press(app, shown->findButton(kMiniGamesButton));
            EXPECT_TRUE(stepUntil(
                app, [&] { return listOpen(app); }, 300));
        }
        MinigamesLevel* list = menu(app) != nullptr ? menu(app)->miniGames() : nullptr;
        EXPECT_NE(list, nullptr);
        if (list == nullptr) return nullptr;
        // Earned: the entry is open.
        ISpyButton* entry = list->findButton(scene.button);
        EXPECT_TRUE(entry != nullptr && !entry->isDisabled()) << scene.level;
        keepFrame(app, scene, "0-list");
        press(app, entry);
        EXPECT_EQ(app.returnLevel, "Minigames Board");
        EXPECT_TRUE(stepUntilShown(app, scene.level));
        return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
    }

    // The guide's opening line says what to do; the goal stands on the Goal tab; "?" plays the
    // scene's own help, clicked through.
    void openingGoalAndHelp(TbApp& app, C2ISpyBoard& board, const ExtraScene& scene) {
        seconds(app, 1.0f);
        keepFrame(app, scene, "1-guide");
        const std::vector<std::string> lines = clickThroughDialog(
            app, [&] { return board.isGameplayStarted(); }, 2000);
        EXPECT_EQ(lines, std::vector<std::string>{app.resolveText(scene.begin)});
        Objectives* goals = board.objectives();
        ASSERT_TRUE(goals != nullptr && goals->mCurrentText);
        EXPECT_EQ(goals->mCurrentText->getText(), app.resolveText(scene.goal));
        EXPECT_NE(goals->mCurrentText->getText(), scene.goal); // the table has it
        // The Goal tab's header shows the goal; the Tasks tab's header brings the tasks back.
        click(app, screenCentre(*goals->button()));
        EXPECT_EQ(board.tabControl().mCurrent, goals->button());
        seconds(app, 1.0f);
        keepFrame(app, scene, "2-goal");
        tb_ispy::TaskShower* panel = board.taskPanel();
        ASSERT_NE(panel, nullptr);
        click(app, screenCentre(*panel->button()));
        EXPECT_EQ(board.tabControl().mCurrent, panel->button());
        // Every task listed reads as the table words it.
        for (const tb_ispy::BaseTaskView* entry : panel->shown) {
            if (entry->task != nullptr && entry->getGraphic() != nullptr) {
                EXPECT_EQ(entry->getGraphic()->getText().find("Undefined"), std::string::npos) << entry->name;
            }
        }

        TbButton* help = board.interfaceHelpButton();
        ASSERT_NE(help, nullptr);
        click(app, screenCentre(*help));
        stepUpdates(app, 10);
        auto* player = dynamic_cast<TutorialSequence*>(board.help());
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->isRunning());
        const int sequence = player->currentSequence();
        EXPECT_EQ(player->sequenceName(sequence), scene.help);
        const auto& groups = player->groups(sequence);
        ASSERT_FALSE(groups.empty());
        ASSERT_FALSE(groups.front()->frames.empty());
        EXPECT_EQ(groups.front()->frames.front()->text, app.resolveText(scene.helpText));
        seconds(app, 1.5f);
        keepFrame(app, scene, "3-help");
        EXPECT_TRUE(clickThroughSequence(app, player, 1000));
        stepUpdates(app, 50);
    }

    // What the scene says now: the bubble at an object, else the small-hint band; empty when
    // nothing shows.
    static std::string said(C2ISpyBoard& board) {
        auto* shower = dynamic_cast<tb::TbMessageShower*>(board.getInterface()->getMessageShower());
        if (shower == nullptr) return {};
        if (shower->hasTips()) return shower->tips().back().text;
        return shower->isShowingHint() ? shower->getText() : std::string();
    }
    // Waits for the scene to say `text`.
    bool says(TbApp& app, C2ISpyBoard& board, const std::string& text) {
        return stepUntil(
            app, [&] { return said(board) == text; }, 300);
    }

    // Every task done: the continue button comes, its press the win and the guide's closing
    // line, clicked through; the game comes back to the mini-games list, the scene completed.
    void endAndBackToTheList(TbApp& app, C2ISpyBoard& board, const ExtraScene& scene) {
        ASSERT_TRUE(stepUntil(
            app, [&] { return board.isFinished(); }, 1500));
        FourStateButton* cont = continueShown(app, board);
        ASSERT_NE(cont, nullptr);
        keepFrame(app, scene, "6-continue");
        (void)takePlays(app);
        click(app, screenCentre(*cont));
        EXPECT_TRUE(played(takePlays(app), "level_win"));
        bool lineKept = false;
        const std::vector<std::string> lines = clickThroughDialog(
            app,
            [&] {
                if (app.currentLevelName != scene.level) return true;
                auto* player = app.getCurrentWidget() == &board
                                   ? dynamic_cast<DialogSequence*>(board.dialogs())
                                   : nullptr;
                if (!lineKept && player != nullptr && !player->bubbles().empty() &&
                    player->currentLine() != nullptr) {
                    seconds(app, 1.5f);
                    keepFrame(app, scene, "7-closing-line");
                    lineKept = true;
                }
                return app.currentLevelName != scene.level;
            },
            4000);
        EXPECT_EQ(lines, std::vector<std::string>{app.resolveText(scene.end)});
        EXPECT_TRUE(app.profiles->getActive()->isLevelCompleted(scene.level));
        ASSERT_TRUE(stepUntilShown(app, "Main Menu"));
        ASSERT_TRUE(stepUntil(
            app, [&] { return listOpen(app); }, 500));
        EXPECT_TRUE(app.returnLevel.empty());
        keepFrame(app, scene, "8-back-at-the-list");
    }
};

// The locked room: the key dragged onto the door, as the player first tries, is taken (it flies
// to the task panel and the room says what it is); then the door opens at a click, which is its
// task done, and the level ends.
TEST_F(ExtrasRun, TheLockedRoomSaysWhatToDoAndEndsBackAtTheList) {
    auto app = startAsAPlayerWhoHasEarnedThem();
    C2ISpyBoard* board = enterFromTheList(*app, kLockedRoom);
    ASSERT_NE(board, nullptr);
    openingGoalAndHelp(*app, *board, kLockedRoom);
    ispy::Level* level = board->getLevel();
    const ispy::Flags& flags = level->getFlags();
    tb_ispy::TaskShower* panel = board->taskPanel();
    ispy::Object* key = level->findObject("key");
    ispy::Object* door = level->findObject("door");
    ASSERT_TRUE(key != nullptr && door != nullptr);
    // What the panel lists.
    const auto listed = [&](const std::string& task) {
        for (const tb_ispy::BaseTaskView* entry : panel->shown)
            if (entry->task != nullptr && entry->name == task) return true;
        return false;
    };
    EXPECT_TRUE(listed("find_key"));
    EXPECT_TRUE(listed("open_door"));

    // The locked door says so.
    click(*app, pointOn(door));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_A_DOOR_LOCKED")));
    keepFrame(*app, kLockedRoom, "4-door-locked");

    // The key, taken from the floor and dragged onto the door: it is found, flies to the panel
    // and the room says what it is. Its glint switches its look now and then; a player who
    // misses it tries again a moment later.
    for (int i = 0; i < 12 && !flags.checkCondition("has_key"); ++i) {
        drag(*app, pointOn(key), pointOn(door));
        if (!flags.checkCondition("has_key")) seconds(*app, 0.2f);
    }
    ASSERT_TRUE(flags.checkCondition("has_key"));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_A_KEY_TAKEN")));
    keepFrame(*app, kLockedRoom, "5-key-taken");
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !listed("find_key"); }, 600));
    EXPECT_TRUE(listed("open_door"));

    // The door, clicked with the key found, opens: its task is done and the level ends. (The
    // lost-press runs check that the first click does it while the key's words are still up.)
    for (int i = 0; i < 3 && !flags.checkCondition("door_unlocked"); ++i)
        click(*app, pointOn(door));
    EXPECT_TRUE(flags.checkCondition("door_unlocked"));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_A_DOOR_OPENS")));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return flags.checkCondition("door_open"); }, 100));
    endAndBackToTheList(*app, *board, kLockedRoom);
}

// The workshop: the cabinet has no label floating over the window (the bell push keeps the one
// on it); the clock and the bell push say something when pressed; the gear is dragged from the
// floor onto the pegboard's peg, the box in the cabinet opened, the horseshoe and the hammer
// found, and the level ends.
TEST_F(ExtrasRun, TheWorkshopSaysWhatToDoAndEndsBackAtTheList) {
    auto app = startAsAPlayerWhoHasEarnedThem();
    C2ISpyBoard* board = enterFromTheList(*app, kWorkshop);
    ASSERT_NE(board, nullptr);
    ispy::Level* level = board->getLevel();
    EXPECT_EQ(level->findTextEffect("cabinet"), nullptr);
    EXPECT_NE(level->findTextEffect("bell_normal"), nullptr);
    openingGoalAndHelp(*app, *board, kWorkshop);
    const ispy::Flags& flags = level->getFlags();

    // The clock and the bell push, pressed, say what they are.
    click(*app, pointOn(level->findObject("clock")));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_B_CLOCK")));
    {
        const Kit::Rect push = level->findLayer("bell_normal")->getBounds();
        click(*app, push.mX + push.mWidth / 2, push.mY + push.mHeight / 2);
    }
    EXPECT_TRUE(flags.checkCondition("bell_rung"));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_B_BELL")));
    keepFrame(*app, kWorkshop, "4-bell");

    // The gear, dragged from the floor onto the peg, hangs there: its task is done.
    ispy::Object* gear = level->findObject("gear");
    ASSERT_NE(gear, nullptr);
    ASSERT_NE(gear->drag, nullptr);
    const Kit::Point peg(gear->drag->destination.first, gear->drag->destination.second);
    drag(*app, pointOn(gear), peg, 12);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return flags.checkCondition("[demo_b_gear_completed]"); }, 300));
    EXPECT_TRUE(flags.checkCondition("gear_fitted"));

    // The cabinet's close-up: the hint asked there for the box points at the box; the box
    // opened says so and its task is ticked at once, in the close-up; pressed again it says it
    // stands open; then a click outside closes the close-up.
    click(*app, pointOn(level->findObject("cabinet")));
    auto* cabinet = dynamic_cast<ispy::EmbeddedISpy*>(level->findSublocation("cabinet"));
    ASSERT_NE(cabinet, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->getInterface()->topSublocation() == cabinet && cabinet->isOpen(); }, 200));
    seconds(*app, 0.5f);
    ispy::Level* inside = board->getInterface()->getCurrentLevel();
    ASSERT_NE(inside, level);
    ispy::Object* box = inside->findObject("box");
    ASSERT_NE(box, nullptr);
    HintButton* hint = board->findButtonById(C2ISpyBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady(); }, 3200));
    click(*app, centreOf(*hint));
    if (board->help() != nullptr && board->help()->isRunning()) {
        EXPECT_TRUE(clickThroughSequence(*app, board->help()));
    }
    tb_ispy::TaskShower* panel = board->taskPanel();
    ASSERT_TRUE(panel != nullptr && panel->hintMode);
    tb_ispy::BaseTaskView* boxEntry = nullptr;
    for (tb_ispy::BaseTaskView* entry : panel->shown)
        if (entry->name == "demo_b_box") boxEntry = entry;
    ASSERT_NE(boxEntry, nullptr);
    click(*app, onEntry(*panel, boxEntry));
    EXPECT_NE(said(*board), app->resolveText("HINT_CHECK_OTHER_LOCATIONS"));
    auto* claw = dynamic_cast<tb::ShowObjectAnimHint*>(board->getInterface()->getHint());
    EXPECT_TRUE(claw != nullptr && claw->getParams().mTarget == box)
        << "the hint in the cabinet is not on its box";
    click(*app, pointOn(box));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_B_BOX"))) << said(*board);
    // Ticked on the panel while the close-up still shows.
    EXPECT_FALSE(panel->isNeeded("demo_b_box", nullptr));
    EXPECT_EQ(board->getInterface()->topSublocation(), cabinet);
    keepFrame(*app, kWorkshop, "5-box-open");
    seconds(*app, 4.5f);
    click(*app, pointOn(box));
    EXPECT_TRUE(says(*app, *board, app->resolveText("DEMO_B_BOX_OPEN")));
    click(*app, 60, 120);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->getInterface()->getCurrentLevel() == level && !cabinet->isOpen(); }, 200));
    EXPECT_TRUE(flags.checkCondition("[demo_b_box_completed]"));

    // The two finds: each leaves its place once found.
    for (const char* name : {"horseshoe", "hammer"}) {
        ispy::Object* find = level->findObject(name);
        ASSERT_NE(find, nullptr);
        click(*app, pointOn(find));
        EXPECT_TRUE(flags.checkCondition(std::string(name) + "_found"));
        EXPECT_TRUE(stepUntil(
            *app,
            [&] {
                const ispy::Layer* drawn = level->findLayer(name);
                return drawn == nullptr || !drawn->Visible;
            },
            600))
            << name << " stays drawn where it was found";
    }
    endAndBackToTheList(*app, *board, kWorkshop);
}

// The meadow: left half-way through the pause menu, which brings the list back too; picked
// again, its bottle and firefly are clicked, the fountain falls quiet and the evening ends.
TEST_F(ExtrasRun, TheMeadowSaysWhatToDoAndEndsBackAtTheListOrIsLeftForItMidWay) {
    auto app = startAsAPlayerWhoHasEarnedThem();
    C2ISpyBoard* board = enterFromTheList(*app, kMeadow);
    ASSERT_NE(board, nullptr);
    openingGoalAndHelp(*app, *board, kMeadow);

    // The pause menu's way to the main menu, confirmed, comes back to the list.
    TbButton* menuButton = nullptr;
    for (const std::unique_ptr<TbButton>& button : board->buttons())
        if (button && button->mId == C2ISpyBoard::kButtonMenu) menuButton = button.get();
    ASSERT_NE(menuButton, nullptr);
    click(*app, screenCentre(*menuButton));
    auto* pause = topmost<GameMenuBoard>(*app);
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(slidIn(*app, *pause));
    click(*app, centreOf(*pause->button(GameMenuBoard::kMainMenu)));
    auto* question = topmost<ConfirmDialog>(*app);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(slidIn(*app, *question));
    click(*app, centreOf(*question->okButton()));
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return listOpen(*app); }, 500));
    EXPECT_TRUE(app->returnLevel.empty());
    EXPECT_FALSE(app->profiles->getActive()->isLevelCompleted(kMeadow.level));

    // Picked again: played from its start to its end.
    board = enterFromTheList(*app, kMeadow);
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(
        *app, [&] { return board->isGameplayStarted(); }, 2000);
    ispy::Level* level = board->getLevel();
    const ispy::Flags& flags = level->getFlags();
    click(*app, pointOn(level->findObject("bottle")));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return flags.checkCondition("[meadow_bottle_completed]"); }, 100));
    keepFrame(*app, kMeadow, "4-bottle-hops");
    // The firefly wanders for ten seconds, then rests above the bottle, where the player clicks
    // it.
    ispy::Object* firefly = level->findObject("firefly");
    ASSERT_NE(firefly, nullptr);
    seconds(*app, 10.0f);
    click(*app, pointOn(firefly));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return flags.checkCondition("[meadow_firefly_completed]"); }, 100));
    keepFrame(*app, kMeadow, "5-firefly-off");
    // The evening ends: the fountain's spray stops and dies away, so the meadow comes to rest.
    auto* fountain = dynamic_cast<ispy::EffectLayer*>(level->findLayer("fountain"));
    ASSERT_NE(fountain, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->isFinished(); }, 300));
    EXPECT_FALSE(fountain->isIdle());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return fountain->isIdle(); }, 1000));
    endAndBackToTheList(*app, *board, kMeadow);
}

} // namespace
