// The game's sample hidden-object levels played to their end, headless, on the executable's
// own wiring and data/ with its real level list: "Sample Hall" on the game's hidden-object
// board with the whole in-game interface (task panel, hints through the location graph, the
// coins' flights, the phone call, the wrong-click penalty, the cabinet with its tutorial and its
// help, the journal from the HUD, the inventory, the vase listed from the start and shown once the
// chest is open, with its automatic hint, continue), then "Sample Rooms" up to its skip.
//
// Every click point is read from the loaded level or the HUD (an object's layer, a panel
// entry, a button), never a fixed pixel; every wait steps the clock until its condition holds,
// within a bound. Four frames are compared with reviewed pictures (the open journal among
// them); with QUENDAL_SAMPLE_HALL_PNG naming a file, the run also writes the mid-level one
// there (the coins' line struck, the phone ringing, the hint button recharging), for a check
// under a real display.

#include "tests/app/scripted_run.h"

#include "boards/app_cursor_service.h"
#include "boards/board_seams.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone.h"
#include "boards/cursor_container.h"
#include "boards/hint_button.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "effects/graphic.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/message_queue.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/c2_ispy_sokoban_rooms.h"
#include "hidden_object/found_effect.h"
#include "hidden_object/hints.h"
#include "hidden_object/ispy_graph.h"
#include "hidden_object/penalties.h"
#include "hidden_object/task_entries.h"
#include "hidden_object/task_shower.h"
#include "hidden_object/tb_interfaces.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"
#include "story/dialogs/character.h"
#include "story/dialogs/characters.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"

#include "framework/sound/ds_sound_manager.h"
#include "framework/widgets/widget_manager.h"
#include "platform/audio_mixer.h"
#include "platform/clock.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using tbapp_test::ScriptedRunTest;

class SampleHallRun : public ScriptedRunTest {
protected:
    void SetUp() override {
        ScriptedRunTest::SetUp();
        // data/ as it is: its level list, configuration, texts and the sample levels.
        useGameData();
    }

    // The mid-level picture: compared, and with QUENDAL_SAMPLE_HALL_PNG set also written there.
    static void keepFrame(TbApp& app) {
        compareFrame(app, "sample_hall_mid_level");
        if (const char* path = std::getenv("QUENDAL_SAMPLE_HALL_PNG")) {
            EXPECT_TRUE(platform::WriteFramePng(path, platform::GetHeadlessFrameSink().LastFrame()));
        }
    }
};

// A level timer for the hall's end: it counts its pauses.
struct CountingTimer : InterfaceTimerInterface {
    int pauses = 0;
    [[nodiscard]] float elapsedTime() const override { return 0.0f; }
    [[nodiscard]] float totalTime() const override { return 0.0f; }
    [[nodiscard]] int pauseCount() const override { return pauses; }
    void setPauseCount(int count) override { pauses = count; }
    void updateLowTimeSound() override {}
    [[nodiscard]] bool lowTimeFlag() const override { return false; }
    void setLowTimeFlag(bool) override {}
};

TEST_F(SampleHallRun, TheHallIsPlayedToItsEndAndTheRoomsAreSkipped) {
    CountingTimer timer;
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->LoadingThreadCompleted();
    windows().InjectActivation(true);
    pump(*app);
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    app->goToLevel("Sample Hall", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Hall"));
    // The journal that covered the load closes over the hall before the first picture.
    runUpdates(
        *app, [&] { return !journalOnScreen(*app); }, 200);

    // --- 1. the factory's board and scene interface; the start dialog; the task panel ---
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    auto* scene = dynamic_cast<CTbIspyInterface*>(board->getInterface());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dynamic_cast<C2InterfaceSpot*>(scene), nullptr);
    ispy::Level* level = board->getLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(board->isGraphEnabled());
    // No graph line: the graph is there and lists the cabinet.
    EXPECT_EQ(gameLog(*app).find("ISpyLevelGraph"), std::string::npos) << gameLog(*app);
    EXPECT_EQ(gameLog(*app).find("is not listed"), std::string::npos) << gameLog(*app);
    // The start dialog is the level's "_BEGIN", from the board file. Its two lines have no
    // buttons, so the skip button slides in with the first; a click on it ends the dialog before
    // the second line.
    auto* player = dynamic_cast<DialogSequence*>(board->dialogs());
    ASSERT_NE(player, nullptr);
    FourStateButton* dialogSkip = player->skipButton();
    ASSERT_NE(dialogSkip, nullptr);
    const std::string secondLine = app->resolveText("SAMPLE_HALL_DIALOG_BEGIN_FIND");
    bool secondShown = false;
    const auto watchLines = [&] {
        const DialogLine* line = player->currentLine();
        if (line != nullptr && !player->bubbles().empty() && line->mText == secondLine) secondShown = true;
    };
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            watchLines();
            return !player->bubbles().empty() && board->dialogObject == dialogSkip &&
                   dialogSkip->mParent != nullptr && dialogSkip->mVisible;
        },
        600));
    // The slide in takes a second; then the button stands on screen and takes the click.
    for (int i = 0; i < 120; ++i) {
        tbapp_test::stepGame(*app, i);
        watchLines();
    }
    ASSERT_TRUE(dialogSkip->mVisible);
    const Kit::Point skipAt = screenCentre(*dialogSkip);
    EXPECT_TRUE(skipAt.mX > 0 && skipAt.mX < 1024 && skipAt.mY > 0 && skipAt.mY < 768);
    EXPECT_FALSE(board->gameplayStartDone());
    click(*app, skipAt);
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            watchLines();
            return board->gameplayStartDone();
        },
        600));
    EXPECT_FALSE(secondShown) << "the skip ends the dialog before its second line";
    EXPECT_EQ(board->dialogs()->dialogName(board->dialogs()->currentDialog()), "Sample Hall_BEGIN");
    EXPECT_TRUE(board->dialogs()->isFinished());
    const ispy::Flags& flags = level->getFlags();
    EXPECT_TRUE(flags.checkCondition("[no_tamagotchi]"));
    EXPECT_TRUE(flags.checkCondition("hall_started"));
    // "[start]" ran once: its flag, cleared, is not set again by later updates.
    (void)level->getFlags().clearFlags("hall_started");
    seconds(*app, 0.5f);
    EXPECT_FALSE(flags.checkCondition("hall_started"));
    // The task panel's tab is selected; its entries are the coins, the key, the note and the
    // vase's outline (the vase waits in the shut chest), splitters between them; the counter
    // shows none of the four found.
    tb_ispy::TaskShower* panel = board->taskPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(board->tabControl().mCurrent, panel->button());
    const auto entryNames = [&] {
        std::vector<std::string> names;
        for (tb_ispy::BaseTaskView* entry : panel->shown)
            names.push_back(entry->task == nullptr ? "|" : entry->name);
        return names;
    };
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"coins", "|", "key", "|", "note", "|", "vase"}));
    EXPECT_EQ(panel->countTasks(true), 4);
    ASSERT_NE(panel->tasksLeft, nullptr);
    EXPECT_EQ(panel->tasksLeft->getText(), "0 / 4");
    compareFrame(*app, "sample_hall_start");
    (void)takePlays(*app);

    // --- 2. the clock's hover bubble; a click on it once it is a second old closes it only ---
    auto* bubble = dynamic_cast<tb::TbMessageShower*>(scene->getMessageShower());
    ASSERT_NE(bubble, nullptr);
    ispy::Object* clock = level->findObject("clock");
    ASSERT_NE(clock, nullptr);
    const Kit::Point onClock = pointOn(clock);
    moveTo(*app, onClock.mX, onClock.mY);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(scene->getHoveredObject(), clock);
    EXPECT_FALSE(bubble->hasTips());
    ASSERT_TRUE(stepUntil(
        *app, [&] { return bubble->hasTips(); }, 200));
    EXPECT_EQ(bubble->tips().back().text, app->resolveText("SAMPLE_HALL_CLOCK_HOVER"));
    // At the pointer.
    EXPECT_EQ(bubble->tips().back().anchorX, onClock.mX);
    EXPECT_EQ(bubble->tips().back().anchorY, onClock.mY);
    const std::int64_t shownAt = bubble->tips().back().shownAt;
    ASSERT_TRUE(stepUntil(
        *app, [&] { return platform::CalendarSeconds() - shownAt >= 1; }, 200));
    ASSERT_TRUE(bubble->hasTips());
    const int wrongBefore = scene->getWrongClicks();
    click(*app, onClock);
    EXPECT_FALSE(bubble->hasTips());
    EXPECT_EQ(scene->getWrongClicks(), wrongBefore);

    // --- 3. the hint: hint mode, the key picked, the claw on the cabinet's door through the graph ---
    HintButton* hint = board->findButtonById(C2ISpyBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady(); }, 3200));
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"coins", "|", "key", "|", "note", "|", "vase"}));
    (void)takePlays(*app);
    click(*app, centreOf(*hint));
    EXPECT_TRUE(panel->hintMode);
    // The first press meets the hall's hint-button tutorial: its help shows over the hint mode,
    // which asks for no pick while it runs; clicked through, the task is picked by hand.
    ASSERT_NE(board->help(), nullptr);
    ASSERT_TRUE(board->help()->isRunning());
    ASSERT_NE(panel->selectItemTips, nullptr);
    EXPECT_TRUE(panel->selectItemTips->tips().empty());
    EXPECT_TRUE(clickThroughSequence(*app, board->help()));
    EXPECT_TRUE(panel->hintMode);
    EXPECT_EQ(scene->getHint(), nullptr);
    tb_ispy::BaseTaskView* keyEntry = nullptr;
    for (tb_ispy::BaseTaskView* entry : panel->shown)
        if (entry->name == "key") keyEntry = entry;
    ASSERT_NE(keyEntry, nullptr);
    const Kit::Point onKey = onEntry(*panel, keyEntry);
    windows().InjectClick(app->WindowSys().ClientToScreen(app->mMainWindow, {onKey.mX, onKey.mY}));
    pump(*app);
    const std::uint32_t pickedAt = platform::GetTickCount();
    tbapp_test::stepGame(*app, 0);
    ispy::Object* door = level->findObject("cabinet_door");
    ispy::Object* key = level->findObject("key");
    ASSERT_TRUE(door && key);
    auto* claw = dynamic_cast<tb::ShowObjectAnimHint*>(scene->getHint());
    ASSERT_NE(claw, nullptr);
    EXPECT_EQ(claw->getParams().mTarget, door);
    {
        ispy::Object* gate = nullptr;
        std::optional<tb_ispy::ISpyGraph::HintPosition> position;
        // The board hands its graph out const; the search marks its locations afresh each call.
        auto& graph = const_cast<tb_ispy::ISpyGraph&>(board->graph());
        EXPECT_EQ(graph.findFirstStep(level, gate, position, key->getLevel()),
                  tb_ispy::ISpyGraph::kStepThroughGate);
        EXPECT_EQ(gate, door);
    }
    EXPECT_TRUE(played(takePlays(*app), "hint_goto"));
    EXPECT_FALSE(panel->hintMode);
    EXPECT_FALSE(hint->isReady());
    EXPECT_FLOAT_EQ(hint->getEffectiveRechargeTime(), 5.0f);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), 1);

    // --- 4. the three coins fly to the panel; the messages, flags and counter on the way ---
    tb_ispy::BaseTaskView* coinsEntry = panel->shown.front();
    ASSERT_EQ(coinsEntry->name, "coins");
    auto* coinsView = dynamic_cast<tb_ispy::NameTaskView*>(coinsEntry);
    ASSERT_NE(coinsView, nullptr);
    EXPECT_EQ(coinsView->composeText(), "Find the gold\ncoins : 3");
    // The listener notes each message with the coins left at that moment.
    struct Heard : Messaging::MessageListener {
        const tb_ispy::TaskShower* panel = nullptr;
        std::vector<std::string> messages;
        void onMessage(Messaging::Message& message) override {
            std::string left = "gone";
            for (const ispy::ISpyTaskShower::TaskData* task : panel->getTasks())
                if (task->name == "coins") left = std::to_string(task->count);
            messages.push_back(std::to_string(message.mId) + " " +
                               *static_cast<std::string*>(message.mPayload) + " " + left);
        }
    } heard;
    heard.panel = panel;
    for (int id : {100, 101, 102})
        board->messageQueue().subscribe(id, &heard);
    // The three coins are clicked one update apart: each pulses and flies from its screen
    // ninth along that area's spline (the area's time and 0.8 s) to the panel.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ispy::Object* coin = level->findObject("coin_" + std::to_string(i));
        ASSERT_NE(coin, nullptr);
        const Kit::Rect from = coin->currentLayer()->getBounds();
        click(*app, pointOn(coin));
        EXPECT_TRUE(played(takePlays(*app), "object_found"));
        // Its picture pulses and moves under effectors of its own.
        EXPECT_FALSE(coin->currentLayer()->getGraphic()->mEffectors.empty());
        ASSERT_EQ(scene->getFoundFlights().size(), static_cast<std::size_t>(i));
        auto* flight = dynamic_cast<C2FoundEffect*>(scene->getFoundFlights().back().get());
        ASSERT_NE(flight, nullptr);
        const std::size_t area =
            static_cast<std::size_t>(std::min(2, (from.mY + from.mHeight / 2) * 3 / 768) * 3 +
                                     std::min(2, (from.mX + from.mWidth / 2) * 3 / 1024));
        EXPECT_GT(scene->flightAreas()[area].time, 0.0f);
        EXPECT_FLOAT_EQ(flight->getFlightEnd(), scene->flightAreas()[area].time + 0.8f);
        // Through the area's control points, from the coin to the panel's entry.
        const std::vector<Kit::Point>& path = flight->getPath().getPoints();
        ASSERT_GT(path.size(), 2u);
        const Kit::Point target = panel->getTargetPoint("coins", coin);
        EXPECT_EQ(path.back().mX, target.mX);
        EXPECT_EQ(path.back().mY, target.mY);
    }
    EXPECT_TRUE(heard.messages.empty());
    // Each find is told as its flight lands: 100 before the count goes down, 102 after it;
    // "[coins_changed]" twice, then "[coins_completed]"; the counter rises at the third.
    int coinsChanged = 0;
    std::size_t trails = 0;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            trails = std::max(trails, scene->trailingParticles().size());
            if (flags.checkCondition("[coins_changed]")) {
                ++coinsChanged;
                EXPECT_FALSE(flags.checkCondition("[coins_completed]"));
                (void)level->getFlags().clearFlags("[coins_changed]");
            }
            if (heard.messages.size() == 2 || heard.messages.size() == 4) {
                const int left = heard.messages.size() == 2 ? 2 : 1;
                EXPECT_EQ(coinsView->composeText(), "Find the gold\ncoins : " + std::to_string(left));
                EXPECT_EQ(panel->tasksLeft->getText(), "0 / 4");
            }
            return scene->getFoundFlights().empty();
        },
        400));
    // The finished flights left their trails to the interface.
    EXPECT_GE(trails, 1u);
    EXPECT_EQ(heard.messages, (std::vector<std::string>{"100 coins 3", "102 coins 2", "100 coins 2",
                                                        "102 coins 1", "100 coins 1", "102 coins gone"}));
    const std::vector<std::string> expectedMessages = heard.messages;
    EXPECT_EQ(coinsChanged, 2);
    EXPECT_TRUE(flags.checkCondition("[coins_completed]"));
    EXPECT_EQ(panel->tasksLeft->getText(), "1 / 4");
    // The line is struck, then fades; then 101.
    ASSERT_NE(tb_ispy::TaskShower::strikeOf(coinsEntry), nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return tb_ispy::TaskShower::strikeOf(coinsEntry)->phase == 1; }, 200));
    // The mid-level picture: the hall, the coins' entry struck through on the task panel with
    // the inventory's and objectives' headers beside its own, the hint button's progress bar
    // still filling, and the game's cursor where the last coin lay.
    EXPECT_FALSE(hint->isReady());
    keepFrame(*app);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return heard.messages.size() == expectedMessages.size() + 1; }, 400));
    EXPECT_EQ(heard.messages.back(), "101 coins gone");
    board->messageQueue().unsubscribeAll(&heard);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"key", "|", "note", "|", "vase"}));
    // The hint button is ready again 5 s after the pick.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return hint->isReady(); }, 600));
    EXPECT_NEAR(static_cast<double>(platform::GetTickCount() - pickedAt), 5000.0, 20.0);

    // --- 5. the phone call of the coins: rings, reminds, is answered, plays its dialog, ends ---
    CellPhone* phone = board->cellPhone();
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return phone->callState() == CellPhone::kRinging; }, 300));
    ASSERT_NE(phone->answerButton(), nullptr);
    EXPECT_TRUE(phone->answerButton()->mVisible);
    // Ringing: the ring sound every period with three waves flying per ring, and after
    // "pickupMsgPeriod" (10 s) of ringing the reminder in the bubble, once.
    const std::string calling = app->resolveText("HINT_PHONE_CALLING");
    int rings = 0;
    int reminders = 0;
    std::size_t mostWaves = 0;
    float firstReminder = -1.0f;
    bool showing = false;
    for (int i = 0; i < 1150; ++i) {
        tbapp_test::stepGame(*app, i);
        mostWaves = std::max(mostWaves, phone->waves().size());
        for (const std::string& label : takePlays(*app))
            if (label.find("phone_ring") != std::string::npos) ++rings;
        const bool now = bubble->getText() == calling;
        if (now && !showing) {
            ++reminders;
            if (firstReminder < 0.0f) firstReminder = phone->stateTime();
        }
        showing = now;
    }
    EXPECT_EQ(phone->callState(), CellPhone::kRinging);
    EXPECT_EQ(mostWaves, 3u);
    EXPECT_GE(rings, 3);
    EXPECT_EQ(reminders, 1);
    EXPECT_NEAR(firstReminder, CellPhone::pickupMessagePeriod(), 0.05f);
    // The answer button (333): the ring stops; once the waves are gone the call's dialog
    // plays (clicked through) and the board ends the call.
    ASSERT_EQ(phone->answerButton()->mId, 333);
    const Kit::Point onAnswer = screenCentre(*phone->answerButton());
    click(*app, onAnswer);
    EXPECT_EQ(phone->callState(), CellPhone::kAnswered);
    // Noted in the scene's flags: a scene restored from its saved state does not ring it again.
    EXPECT_TRUE(level->getFlags().hasFlag("phone_call_0_answered"));
    EXPECT_FALSE(app->sfxSystem->isPlaying("phoneRing"));
    // The hand stays on the phone and moves a little there: the phone's tip on taking a call has
    // nothing to say now, and no bubble of it stands beside the call's dialog.
    tb::C2ToolTipHolder* hudTips = board->tooltipHolder();
    ASSERT_NE(hudTips, nullptr);
    moveTo(*app, onAnswer.mX + 3, onAnswer.mY - 2);
    bool tipWithCall = false;
    const auto watchTips = [&] { tipWithCall = tipWithCall || hudTips->hasTips(); };
    DialogSequenceInterface* dialogs = board->dialogs();
    ASSERT_NE(dialogs, nullptr);
    const std::string beforeCall = dialogs->dialogName(dialogs->currentDialog());
    EXPECT_EQ(beforeCall, "Sample Hall_BEGIN");
    bool wavesGoneFirst = true;
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            watchTips();
            const bool started = dialogs->dialogName(dialogs->currentDialog()) == "Sample Hall_PHONE_CALL";
            if (started && !phone->waves().empty()) wavesGoneFirst = false;
            return started;
        },
        600));
    EXPECT_TRUE(wavesGoneFirst);
    // The guide speaks from the phone: shown on its screen, the bubble's tail points there.
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            auto* player = dynamic_cast<DialogSequence*>(dialogs);
            return player != nullptr && !player->bubbles().empty() && player->arrow() != nullptr &&
                   player->arrow()->mParent != nullptr;
        },
        300));
    EXPECT_NE(phone->speakingCharacter(), nullptr);
    {
        auto* player = dynamic_cast<DialogSequence*>(dialogs);
        const Kit::Rect screen(phone->mX + phone->visibleArea().mX, phone->mY + phone->visibleArea().mY,
                               phone->visibleArea().mWidth, phone->visibleArea().mHeight);
        const Kit::Widget& tail = *player->arrow();
        EXPECT_GE(tail.mX + tail.mWidth / 2, screen.mX);
        EXPECT_LE(tail.mX + tail.mWidth / 2, screen.mX + screen.mWidth);
        EXPECT_LE(tail.mY + tail.mHeight, screen.mY + 10);
        EXPECT_GE(tail.mY + tail.mHeight, screen.mY - 40);
        // The bubble leaves the task counter in sight.
        tb_ispy::TaskShower* tasks = board->taskPanel();
        ASSERT_TRUE(tasks != nullptr && tasks->tasksLeft != nullptr);
        const Kit::Point counterAt = tasks->tasksLeft->GetAbsPos();
        const Kit::Rect counter(counterAt.mX, counterAt.mY, tasks->tasksLeft->mWidth,
                                tasks->tasksLeft->mHeight);
        for (const auto& shown : player->bubbles()) {
            if (shown == nullptr || shown->mParent == nullptr || !shown->mVisible) continue;
            const Kit::Point at = shown->GetAbsPos();
            const Kit::Rect box(at.mX, at.mY, shown->mWidth, shown->mHeight);
            const Kit::Rect over = box.Intersection(counter);
            EXPECT_TRUE(over.mWidth <= 0 || over.mHeight <= 0)
                << "the call's bubble " << box.mX << ", " << box.mY << " " << box.mWidth << " x "
                << box.mHeight << " covers the task counter " << counter.mX << ", " << counter.mY;
        }
    }
    // Read for a while before the click on "next", the pointer still on the phone.
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) moveTo(*app, onAnswer.mX + i / 50, onAnswer.mY);
        tbapp_test::stepGame(*app, i);
        watchTips();
    }
    EXPECT_FALSE(clickThroughDialog(
                     *app,
                     [&] {
                         watchTips();
                         return dialogs->isFinished();
                     },
                     3000)
                     .empty());
    EXPECT_FALSE(tipWithCall) << "the phone's tip on taking a call showed with the call taken";
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return dialogs->isFinished(); }, 5));
    ASSERT_TRUE(holdsWithin(
        *app, [&] { return phone->callState() == CellPhone::kIdle; }, 5));
    EXPECT_EQ(phone->currentCall(), nullptr);
    EXPECT_FALSE(played(takePlays(*app), "phone_ring"));
    // The call is over: the band keeps no reminder to answer it, and no tab of the band is left
    // at the top of the screen with nothing to open.
    EXPECT_EQ(bubble->getText(), "");
    EXPECT_FALSE(bubble->hasHintGraphic());
    EXPECT_FALSE(bubble->clickTest(512, 2));

    // --- 6. three wrong clicks within 2 s: the slow cursor for 3 s, one penalty counted ---
    const Kit::Point empty = emptySpot(*app, level);
    ASSERT_EQ(board->stats().get(BaseBoard::kStatPenaltyCount), 0);
    Cursors::CursorContainer* cursorSet = Cursors::getAppCursorContainer(*app);
    ASSERT_NE(cursorSet, nullptr);
    const int pointer = cursorSet->idOf("pointer");
    const int penaltyCursor = cursorSet->idOf("pointer_penalty");
    ASSERT_GE(penaltyCursor, 0);
    for (int i = 0; i < 3; ++i) {
        click(*app, empty);
        seconds(*app, 0.3f);
    }
    EXPECT_TRUE(played(takePlays(*app), "wrong_click"));
    ASSERT_NE(board->slowCursor(), nullptr);
    EXPECT_TRUE(board->slowCursor()->isActive());
    EXPECT_EQ(board->currentPenaltyKind(), C2ISpyBoard::kPenaltySlowCursor);
    EXPECT_EQ(cursorSet->mCurrentId, penaltyCursor);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatPenaltyCount), 1);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !board->slowCursor()->isActive(); }, 300));
    EXPECT_EQ(cursorSet->mCurrentId, pointer);
    // Input lands where it is injected again: the pointer on the crowbar hovers it.
    ispy::Object* crowbar = level->findObject("crowbar");
    ASSERT_NE(crowbar, nullptr);
    const Kit::Point onCrowbar = pointOn(crowbar);
    moveTo(*app, onCrowbar.mX, onCrowbar.mY);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(scene->getHoveredObject(), crowbar);
    EXPECT_EQ(scene->getLastPointerPosition(), std::make_pair(onCrowbar.mX, onCrowbar.mY));
    EXPECT_EQ(board->stats().get(BaseBoard::kStatPenaltyCount), 1);

    // --- 7. the cabinet: opened by its door, its goal, the key, closed by button 13 ---
    ispy::SubLocationBase* cabinet = level->findSublocation("cabinet");
    ASSERT_NE(cabinet, nullptr);
    Kit::Widget* closeButton = board->sublocationCloseButton;
    ASSERT_NE(closeButton, nullptr);
    Objectives* goals = board->objectives();
    ASSERT_TRUE(goals != nullptr && goals->mCurrentText);
    EXPECT_EQ(goals->mCurrentText->getText(), app->resolveText("SAMPLE_HALL_GOAL"));
    EXPECT_FALSE(closeButton->mVisible);
    (void)takePlays(*app);
    const Kit::Point onDoor = pointOn(door);
    click(*app, onDoor);
    EXPECT_EQ(scene->topSublocation(), cabinet);
    EXPECT_TRUE(played(takePlays(*app), "openworld_steps"));
    // The hint's claw on the door went with the opening.
    EXPECT_EQ(scene->getHint(), nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return (board->interfaceFlagWord() & C2InterfaceElements::kFlagCloseButton) != 0; },
        100));
    EXPECT_TRUE(closeButton->mVisible);
    EXPECT_EQ(goals->mCurrentText->getText(), app->resolveText("SAMPLE_HALL_CABINET_GOAL"));
    EXPECT_FALSE(goals->mFadingTexts.empty()); // the hall's goal fades out meanwhile
    ASSERT_TRUE(stepUntil(
        *app,
        [&] { return goals->mFadingTexts.empty() && board->animator().findSlide(closeButton) == nullptr; },
        500));
    // Once the cabinet is open, "hall_cabinet_explained": the tutorial rules start the cabinet's
    // tutorial, once. Its first tip points at the objectives' tab and brings it up
    // ("tab=objectives"); after a click its second group points at the close-up's shelves, the
    // first tip gone.
    auto* cabinetTutorial = dynamic_cast<TutorialSequence*>(board->tutorial());
    ASSERT_NE(cabinetTutorial, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return cabinetTutorial->isRunning() && cabinetTutorial->currentFrame() == 0; }, 300));
    // It explains the close-up over the close-up: the cabinet has faded in, the key lies there.
    ASSERT_NE(cabinet->mFader, nullptr);
    EXPECT_TRUE(cabinet->mFader->isIdle()) << "the tutorial started while the cabinet was still opening";
    EXPECT_TRUE(findPointOn(key).has_value());
    EXPECT_EQ(cabinetTutorial->sequenceName(cabinetTutorial->currentSequence()), "cabinet");
    EXPECT_EQ(board->tabControl().mCurrent, goals->button());
    ASSERT_EQ(cabinetTutorial->frameCount(), 1);
    // The tab the spot shows takes its own clicks: the player clicks on the tip.
    for (int i = 0; i < 20 && cabinetTutorial->currentGroup() == 0; ++i) {
        ASSERT_FALSE(cabinetTutorial->holder().tips().empty());
        click(*app, screenCentre(*cabinetTutorial->holder().tips().back().frame));
        tbapp_test::stepGame(*app, i);
    }
    ASSERT_TRUE(stepUntil(
        *app, [&] { return cabinetTutorial->currentGroup() == 1 && cabinetTutorial->frameCount() == 1; },
        100));
    EXPECT_EQ(cabinetTutorial->holder().tips().front().text,
              app->resolveText("SAMPLE_HALL_TUTORIAL_CABINET"));
    // The cross that leaves the close-up is named by the shelves' tip, the last: while a tutorial
    // of several steps shows, its skip button stands in for the cross, so no step can point at it.
    const auto& cabinetGroups = cabinetTutorial->groups(cabinetTutorial->currentSequence());
    ASSERT_EQ(cabinetGroups.size(), 2u);
    EXPECT_FALSE(closeButton->mVisible);
    EXPECT_TRUE(clickThroughSequence(*app, board->tutorial()));
    seconds(*app, 0.5f);
    EXPECT_FALSE(cabinetTutorial->isRunning()); // its condition still holds: it fired once
    ASSERT_TRUE(stepUntil(
        *app, [&] { return closeButton->mVisible && board->animator().findSlide(closeButton) == nullptr; },
        200))
        << "the cross comes back once the tutorial is over";
    // The "?" in the cabinet: the cabinet's own help, one tip beside the shelves that names the
    // cross and leaves it in sight (no skip button slides over it).
    TbButton* helpButton = nullptr;
    for (const std::unique_ptr<TbButton>& button : board->buttons())
        if (button->mId == C2ISpyBoard::kButtonHelp) helpButton = button.get();
    ASSERT_NE(helpButton, nullptr);
    click(*app, screenCentre(*helpButton));
    auto* helpPlayer = dynamic_cast<TutorialSequence*>(board->help());
    ASSERT_NE(helpPlayer, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return helpPlayer->isRunning() && !helpPlayer->holder().tips().empty(); }, 200));
    EXPECT_EQ(helpPlayer->sequenceName(helpPlayer->currentSequence()), "cabinet_help");
    seconds(*app, 1.0f);
    EXPECT_TRUE(closeButton->mVisible);
    {
        const Kit::Widget& tip = *helpPlayer->holder().tips().back().frame;
        const Kit::Point cross = closeButton->GetAbsPos();
        EXPECT_TRUE(tip.mX + tip.mWidth <= cross.mX || cross.mX + closeButton->mWidth <= tip.mX ||
                    tip.mY + tip.mHeight <= cross.mY || cross.mY + closeButton->mHeight <= tip.mY)
            << "the tip covers the cross";
    }
    EXPECT_TRUE(clickThroughSequence(*app, board->help()));
    // The pointer goes back to the door, where the picture below expects it.
    moveTo(*app, onDoor.mX, onDoor.mY);
    // The cabinet open over the hall with its close button and goal (the objectives' tab).
    board->switchTab("objectives");
    compareFrame(*app, "sample_hall_cabinet");
    board->switchTab("items");
    click(*app, pointOn(key));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return scene->getFoundFlights().empty(); }, 400));
    EXPECT_TRUE(key->Found);
    EXPECT_FALSE(door->Active);
    (void)takePlays(*app);
    click(*app, screenCentre(*closeButton));
    EXPECT_EQ(scene->topSublocation(), nullptr);
    EXPECT_TRUE(played(takePlays(*app), "openworld_steps"));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return (board->interfaceFlagWord() & C2InterfaceElements::kFlagCloseButton) == 0; },
        100));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !closeButton->mVisible; }, 200));

    // The HUD's journal button opens the book over the hall, paused until the book closes.
    auto* journal = dynamic_cast<tb::TbJournal*>(app->journal.get());
    ASSERT_NE(journal, nullptr);
    board->ButtonDepress(C2ISpyBoard::kButtonJournal);
    EXPECT_TRUE(app->journalShown);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return journal->appearState() == C2Journal::kOpen; }, 200));
    EXPECT_FALSE(board->isRunning());
    // The open book over the hall, at a fixed tick after it opened.
    stepUpdates(*app, 20);
    compareFrame(*app, "sample_hall_journal");
    ASSERT_TRUE(journal->canClose());
    click(*app, journal->buttonCentre(C2Journal::kClose));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !journal->isShown(); }, 200));
    EXPECT_FALSE(app->journalShown);
    EXPECT_TRUE(board->isRunning());
    EXPECT_EQ(goals->mCurrentText->getText(), app->resolveText("SAMPLE_HALL_GOAL"));
    // A click on the door does nothing more.
    click(*app, onDoor);
    EXPECT_EQ(scene->topSublocation(), nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return panel->countTasks(true) == 2; }, 400));

    // --- 8. the note (its own line); the crowbar through the inventory onto the chest; the vase ---
    const auto taskNamed = [&](const std::string& name) -> const ispy::ISpyTaskShower::TaskData* {
        for (const ispy::ISpyTaskShower::TaskData* task : panel->getTasks())
            if (task->name == name) return task;
        return nullptr;
    };
    ASSERT_NE(taskNamed("note"), nullptr);
    const std::vector<std::string> beforeNote = entryNames();
    ispy::Object* note = level->findObject("note");
    ASSERT_NE(note, nullptr);
    const Kit::Point onNote = pointOn(note);
    click(*app, onNote);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return taskNamed("note") == nullptr; }, 200));
    EXPECT_TRUE(flags.checkCondition("[note_completed]"));
    // The note is read: its words show, and stay while the note fades.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return bubble->hasTips(); }, 200));
    EXPECT_EQ(bubble->tips().back().text, app->resolveText("SAMPLE_HALL_NOTE"));
    seconds(*app, 1.0f);
    ASSERT_TRUE(bubble->hasTips());
    // Read, it is clicked away; the click does nothing else.
    const int wrongBeforeNote = scene->getWrongClicks();
    click(*app, onNote);
    EXPECT_FALSE(bubble->hasTips());
    EXPECT_EQ(scene->getWrongClicks(), wrongBeforeNote);
    EXPECT_EQ(panel->tasksLeft->getText(), "3 / 4");
    // Three of four done, the vase still shut in the chest: the list is not empty, it names the
    // vase by its outline.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return entryNames() == std::vector<std::string>{"vase"}; }, 400))
        << ::testing::PrintToString(entryNames());
    EXPECT_FALSE(flags.checkCondition("chest_opened"));
    // The crowbar flies to the inventory.
    C2Inventory* items = board->inventory();
    ASSERT_NE(items, nullptr);
    click(*app, pointOn(crowbar));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return items->findItem("crowbar") != nullptr && scene->getFoundFlights().empty(); },
        400));
    ASSERT_EQ(items->entries().size(), 1u);
    // The inventory's header, then its entry: the crowbar is held at the cursor.
    ASSERT_NE(items->button(), nullptr);
    click(*app, screenCentre(*items->button()));
    EXPECT_EQ(board->tabControl().mCurrent, items->button());
    const C2Inventory::Layout& layout = items->layouts()[static_cast<std::size_t>(items->currentLayout())];
    const Kit::Point cell = items->cellOrigin(0);
    const Kit::Point inventoryOrigin = screenCentre(*items);
    click(*app, inventoryOrigin.mX - items->mWidth / 2 + cell.mX + layout.cellWidth / 2,
          inventoryOrigin.mY - items->mHeight / 2 + cell.mY + layout.cellHeight / 2);
    EXPECT_EQ(items->heldEntry(), items->entries().front().get());
    EXPECT_EQ(scene->getHeldItem(), crowbar);
    // On the chest: the applied effect, the task panel's tab again, the flag and the vase.
    ispy::Object* chest = level->findObject("chest");
    ASSERT_NE(chest, nullptr);
    click(*app, pointOn(chest));
    EXPECT_TRUE(flags.checkCondition("chest_opened"));
    // With it "hall_hint_vase": the tutorial rules' automatic hint points at the vase on a
    // following update, clears its flag and is not counted as a hint the player used.
    const int hintsBefore = board->stats().get(BaseBoard::kStatHintsUsed);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !flags.checkCondition("hall_hint_vase"); }, 50));
    auto* vaseHint = dynamic_cast<tb::ShowObjectAnimHint*>(scene->getHint());
    ASSERT_NE(vaseHint, nullptr);
    EXPECT_EQ(vaseHint->getParams().mTarget, level->findObject("vase"));
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), hintsBefore);
    EXPECT_NE(scene->appliedOkParticles(), nullptr);
    EXPECT_EQ(board->tabControl().mCurrent, panel->button());
    EXPECT_EQ(scene->getHeldItem(), nullptr);
    ispy::Object* vase = level->findObject("vase");
    ASSERT_NE(vase, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return vase->currentLayer()->Visible && panel->countTasks(true) == 1; }, 200));
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"vase"}));
    ASSERT_NE(dynamic_cast<tb_ispy::ContourTaskView*>(panel->shown.front()), nullptr);
    // It takes clicks once its fade is over.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return findPointOn(vase).has_value(); }, 100));
    timer.pauses = 0;
    board->setClock(&timer);
    const Kit::Point onVase = pointOn(vase);
    // Clicked while the automatic hint still pulses it: hidden with its pulse unfinished, the
    // vase does not hold the scene's end.
    click(*app, onVase);

    // --- 9. the end: "[finish]", the timer paused, continue, the win, the end dialog, the next level ---
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->isFinished(); }, 600));
    EXPECT_TRUE(flags.checkCondition("hall_finished"));
    EXPECT_EQ(timer.pauses, 1);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return (board->interfaceFlagWord() & C2InterfaceElements::kFlagContinue) != 0; }, 600));
    FourStateButton* cont = board->continueButton();
    ASSERT_NE(cont, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return cont->mVisible && board->animator().findSlide(cont) == nullptr; }, 200));
    EXPECT_FALSE(board->hasHandedOver());
    (void)takePlays(*app);
    click(*app, screenCentre(*cont));
    EXPECT_TRUE(played(takePlays(*app), "level_win"));
    EXPECT_NE(board->levelFinishedEffect(), nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return dialogs->dialogName(dialogs->currentDialog()) == "Sample Hall_END"; }, 1000));
    // The guide, who spoke through the phone before, stands in the hall again for its line: the
    // cast draws the figure, and its picture is on the screen where the bubble's tail points.
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !player->bubbles().empty(); }, 600));
    ASSERT_NE(player->cast(), nullptr);
    const int guideIndex = player->cast()->indexOf(L"Guide");
    EXPECT_FALSE(player->cast()->isHidden(guideIndex)) << "the guide is still lent to the phone";
    {
        auto* guide = dynamic_cast<Character*>(player->cast()->getCharacter(guideIndex));
        ASSERT_TRUE(guide != nullptr && guide->picture() != nullptr);
        ASSERT_TRUE(stepUntil(
            *app, [&] { return guide->isAtHome(); }, 300));
        seconds(*app, 0.5f);
        // The guide's picture over the darkened hall: most of its rectangle is lit by the figure.
        const platform::Frame& frame = drawFrame(*app);
        const Vec2f centre = guide->picture()->getAbsoluteCenter();
        const int width = guide->picture()->getWidth();
        const int height = guide->picture()->getHeight();
        int lit = 0;
        int samples = 0;
        for (int y = static_cast<int>(centre.y) - height / 2 + 4; y < static_cast<int>(centre.y) + height / 2;
             y += 8)
            for (int x = static_cast<int>(centre.x) - width / 2 + 4;
                 x < static_cast<int>(centre.x) + width / 2; x += 8) {
                if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
                const std::uint32_t p = frame.At(x, y);
                ++samples;
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 150) ++lit;
            }
        EXPECT_GT(lit * 2, samples) << "the guide's figure is not drawn";
    }
    EXPECT_FALSE(clickThroughDialog(*app, [&] { return shownTitle(*app) == "Sample Rooms"; }).empty());
    ASSERT_TRUE(stepUntilShown(*app, "Sample Rooms"));
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted("Sample Hall"));
    const auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const std::string runLog = readFile("quendal.log");
    EXPECT_EQ(count(runLog, "QD: level finished"), 1);
    EXPECT_EQ(count(runLog, "QD: Changing level to: Sample Rooms"), 1);
    // The hall's statistics record: won, one hint, one penalty.
    const std::string statistics = readFile(app->profiles->getFolder() + "statistics.xml");
    const std::size_t hallStart = statistics.find("<LevelStart time=");
    ASSERT_NE(statistics.find("name=\"Sample Hall\"", hallStart), std::string::npos) << statistics;
    const std::size_t hallEnd = statistics.find("<LevelEnd ", statistics.find("name=\"Sample Hall\""));
    ASSERT_NE(hallEnd, std::string::npos) << statistics;
    const std::string record = statistics.substr(hallEnd, statistics.find('\n', hallEnd) - hallEnd);
    EXPECT_NE(record.find("hints_used=\"1\""), std::string::npos) << statistics;
    EXPECT_NE(record.find("result=\"1\""), std::string::npos) << record;
    EXPECT_NE(record.find("penalty_count=\"1\""), std::string::npos) << record;

    // --- 10. "Sample Rooms": no inventory, the objectives' tab, no hint progress, skipped ---
    auto* rooms = dynamic_cast<C2ISpySokobanRooms*>(app->getCurrentWidget());
    ASSERT_NE(rooms, nullptr);
    EXPECT_TRUE(rooms->isTabHidden("inv"));
    ASSERT_NE(rooms->objectives(), nullptr);
    EXPECT_EQ(rooms->tabControl().mCurrent, rooms->objectives()->button());
    EXPECT_FLOAT_EQ(app->profiles->getActive()->hintProgress, 0.0f);
    EXPECT_EQ(gameLog(*app).find("ISpyLevelGraph"), std::string::npos) << gameLog(*app);
    EXPECT_EQ(gameLog(*app).find("is not listed"), std::string::npos) << gameLog(*app);
    RechargeSkipButton* skip = rooms->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && rooms->animator().findSlide(skip) == nullptr; }, 800));
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(rooms->hasHandedOver());
    runUpdates(*app, [&] { return app->profiles->getActive()->isLevelCompleted("Sample Rooms"); });
    EXPECT_TRUE(app->profiles->getActive()->isLevelCompleted("Sample Rooms"));
    app->Shutdown();
}

} // namespace
