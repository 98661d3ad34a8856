// The game's sample hidden-object levels played to their end, headless, on the executable's
// own wiring and data/ with its real level list: "Sample Hall" on the game's hidden-object
// board with the whole in-game interface (task panel, hints through the location graph, the
// coins' flights, the phone call, the wrong-click penalty, the cabinet, the inventory, the
// vase behind its dependency, continue), then "Sample Rooms" up to its skip.
//
// Every click point is read from the loaded level or the HUD (an object's layer, a panel
// entry, a button), never a fixed pixel; every wait steps the clock until its condition holds,
// within a bound. With QUENDAL_SAMPLE_HALL_PNG naming a file, the run writes the frame after
// the inventory step there (the mid-level picture a person checks under a real display).

#include "tests/app/tb_app_fixture.h"
#include "tests/render/reference_picture.h"

#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/tb_interfaces.h"
#include "hidden_object/task_shower.h"
#include "hidden_object/task_entries.h"
#include "hidden_object/found_effect.h"
#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/app_cursor_service.h"
#include "boards/board_seams.h"
#include "boards/cursor_container.h"
#include "framework/widgets/widget_manager.h"
#include "hidden_object/penalties.h"
#include "boards/tb_message_shower.h"
#include "hidden_object/hints.h"
#include "hidden_object/ispy_graph.h"
#include "game/message_queue.h"
#include "platform/clock.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "framework/sound/ds_sound_manager.h"
#include "platform/audio_mixer.h"
#include "platform/frame_sink.h"
#include "platform/headless_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <typeinfo>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tbapp_test::TbAppTest;

class SampleHallRun : public TbAppTest {
protected:
    void SetUp() override {
        TbAppTest::SetUp();
        // data/ as it is: its level list, configuration, texts and the sample levels.
        fs::copy(PROJECT_DATA_DIR, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    void pump(TbApp& app) {
        app.WindowSys().PumpMessages();
        while (app.DispatchQueuedMessage()) {
        }
    }
    // A left click at a point of the client area through the input queue, then one update.
    void click(TbApp& app, int x, int y) {
        windows().InjectClick(app.WindowSys().ClientToScreen(app.mMainWindow, {x, y}));
        pump(app);
        tbapp_test::stepGame(app, 0);
    }
    void click(TbApp& app, Kit::Point p) { click(app, p.mX, p.mY); }
    void moveTo(TbApp& app, int x, int y) {
        windows().InjectMouseMove(app.WindowSys().ClientToScreen(app.mMainWindow, {x, y}));
        pump(app);
    }
    // Steps until `done`, at most `bound` updates (10 ms each); whether it held.
    static bool stepUntil(TbApp& app, const std::function<bool()>& done, int bound) {
        for (int i = 0; i < bound && !done(); ++i)
            tbapp_test::stepGame(app, i);
        return done();
    }
    static void seconds(TbApp& app, float count) { stepUpdates(app, static_cast<int>(count * 100.0f + 0.5f)); }

    // The game log of the profiles folder (each line is flushed as it is written).
    static std::string gameLog(TbApp& app) { return readFile(app.profiles->getFolder() + "game.log"); }

    // The sound sink's plays since the last call, by file label.
    static std::vector<std::string> takePlays(TbApp& app) {
        std::vector<std::string> plays;
        auto* manager = dynamic_cast<Kit::DSoundManager*>(app.mSoundManager.get());
        if (manager == nullptr || manager->Mixer() == nullptr) return plays;
        for (const platform::AudioRecord& record : manager->Mixer()->Records())
            if (record.kind == platform::AudioRecord::Kind::VoicePlay) plays.push_back(record.name);
        manager->Mixer()->ClearRecords();
        return plays;
    }
    static bool played(const std::vector<std::string>& plays, const std::string& sound) {
        for (const std::string& label : plays)
            if (label.find(sound) != std::string::npos) return true;
        return false;
    }

    // A point of the object that the scene's hit test gives to it: the centre of its current
    // layer's bounds when that is opaque, else the nearest such point on a spiral out from it.
    static Kit::Point pointOn(ispy::Level* level, ispy::Object* object) {
        const Kit::Rect r = object->currentLayer()->getBounds();
        const int cx = r.mX + r.mWidth / 2;
        const int cy = r.mY + r.mHeight / 2;
        for (int radius = 0; radius < std::max(r.mWidth, r.mHeight); radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2)
                    if (level->objectAt(cx + dx, cy + dy) == object) return {cx + dx, cy + dy};
        ADD_FAILURE() << "no point of " << object->getName();
        return {cx, cy};
    }
    // The centre of a task panel entry on screen (entries are placed in the panel's own
    // coordinates).
    static Kit::Point onEntry(const tb_ispy::TaskShower& panel, const tb_ispy::BaseTaskView* entry) {
        const Kit::Rect r = entry->getHitRect();
        return {panel.mX + r.mX + r.mWidth / 2, panel.mY + r.mY + r.mHeight / 2};
    }
    // The centre of a widget on screen, through its parents.
    static Kit::Point screenCentre(const Kit::Widget& w) {
        int x = w.mX + w.mWidth / 2;
        int y = w.mY + w.mHeight / 2;
        for (auto* parent = dynamic_cast<const Kit::Widget*>(w.mParent); parent != nullptr;
             parent = dynamic_cast<const Kit::Widget*>(parent->mParent)) {
            x += parent->mX;
            y += parent->mY;
        }
        return {x, y};
    }
    // A point of the scene's play area that no object and no interface widget covers: the
    // first on a coarse grid over the scene's background layer.
    static Kit::Point emptySpot(TbApp& app, ispy::Level* level) {
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        const Kit::Rect r = level->getLayers().front()->getBounds();
        for (int y = r.mY + 40; y < r.mY + r.mHeight; y += 40)
            for (int x = r.mX + 40; x < r.mX + r.mWidth; x += 40) {
                int wx = 0;
                int wy = 0;
                if (level->objectAt(x, y) == nullptr && board->getInterface()->isInPlayArea(x, y) &&
                    app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) == board)
                    return {x, y};
            }
        ADD_FAILURE() << "no empty spot";
        return {0, 0};
    }
    static Kit::Point centreOf(const Kit::Widget& w) { return {w.mX + w.mWidth / 2, w.mY + w.mHeight / 2}; }

    // The frame drawn now.
    static const platform::Frame& drawFrame(TbApp& app) {
        app.mForceRedraw = true;
        app.DrawDirty();
        return platform::GetHeadlessFrameSink().LastFrame();
    }
};

TEST_F(SampleHallRun, TheHallIsPlayedToItsEndAndTheRoomsAreSkipped) {
    auto app = std::make_unique<TbApp>("-nologo", mWiring);
    app->Init();
    app->LoadingThreadCompleted();
    windows().InjectActivation(true);
    pump(*app);
    ASSERT_TRUE(stepUntilShown(*app, "Main Menu"));
    app->goToLevel("Sample Hall", 0);
    ASSERT_TRUE(stepUntilShown(*app, "Sample Hall"));

    // --- 1. the factory's board and scene interface; the start dialog; the task panel ---
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    auto* scene = dynamic_cast<CTbIspyInterface*>(board->getInterface());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dynamic_cast<C2InterfaceSpot*>(scene), nullptr);
    ispy::Level* level = board->getLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(board->isGraphEnabled());
    EXPECT_EQ(gameLog(*app).find("ISpyLevelGraph"), std::string::npos) << gameLog(*app);
    ASSERT_TRUE(stepUntil(*app, [&] { return board->gameplayStartDone(); }, 300));
    const ispy::Flags& flags = level->getFlags();
    EXPECT_TRUE(flags.checkCondition("[no_tamagotchi]"));
    EXPECT_TRUE(flags.checkCondition("hall_started"));
    // "[start]" ran once: its flag, cleared, is not set again by later updates.
    (void)level->getFlags().clearFlags("hall_started");
    seconds(*app, 0.5f);
    EXPECT_FALSE(flags.checkCondition("hall_started"));
    // The task panel's tab is selected; its first entries are the coins, a splitter, the key
    // (and the note's invisible entry); the counter shows none of the three found.
    tb_ispy::TaskShower* panel = board->taskPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(board->tabControl().mCurrent, panel->button());
    const auto entryNames = [&] {
        std::vector<std::string> names;
        for (tb_ispy::BaseTaskView* entry : panel->shown)
            names.push_back(entry->task == nullptr ? "|" : entry->name);
        return names;
    };
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"coins", "|", "key", "note"}));
    EXPECT_EQ(panel->countTasks(true), 2);
    ASSERT_NE(panel->tasksLeft, nullptr);
    EXPECT_EQ(panel->tasksLeft->getText(), "0 / 3");
    (void)takePlays(*app);

    // --- 2. the clock's hover bubble; a click on it once it is a second old closes it only ---
    auto* bubble = dynamic_cast<tb::TbMessageShower*>(scene->getMessageShower());
    ASSERT_NE(bubble, nullptr);
    ispy::Object* clock = level->findObject("clock");
    ASSERT_NE(clock, nullptr);
    const Kit::Point onClock = pointOn(level, clock);
    moveTo(*app, onClock.mX, onClock.mY);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(scene->getHoveredObject(), clock);
    EXPECT_FALSE(bubble->hasTips());
    ASSERT_TRUE(stepUntil(*app, [&] { return bubble->hasTips(); }, 200));
    EXPECT_EQ(bubble->tips().back().text, app->resolveText("SAMPLE_HALL_CLOCK_HOVER"));
    // At the pointer.
    EXPECT_EQ(bubble->tips().back().anchorX, onClock.mX);
    EXPECT_EQ(bubble->tips().back().anchorY, onClock.mY);
    const std::int64_t shownAt = bubble->tips().back().shownAt;
    ASSERT_TRUE(stepUntil(*app, [&] { return platform::CalendarSeconds() - shownAt >= 1; }, 200));
    ASSERT_TRUE(bubble->hasTips());
    const int wrongBefore = scene->getWrongClicks();
    click(*app, onClock);
    EXPECT_FALSE(bubble->hasTips());
    EXPECT_EQ(scene->getWrongClicks(), wrongBefore);

    // --- 3. the hint: hint mode, the key picked, the claw on the cabinet's door through the graph ---
    HintButton* hint = board->findButtonById(C2ISpyBoard::kButtonHint);
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(stepUntil(*app, [&] { return hint->isReady(); }, 3200));
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"coins", "|", "key", "note"}));
    (void)takePlays(*app);
    click(*app, centreOf(*hint));
    EXPECT_TRUE(panel->hintMode);
    ASSERT_NE(panel->selectItemTips, nullptr);
    ASSERT_FALSE(panel->selectItemTips->tips().empty());
    EXPECT_EQ(panel->selectItemTips->tips()[0].text, app->resolveText("SELECT_ITEM_FOR_HINT"));
    EXPECT_EQ(scene->getHint(), nullptr);
    tb_ispy::BaseTaskView* keyEntry = nullptr;
    for (tb_ispy::BaseTaskView* entry : panel->shown)
        if (entry->name == "key") keyEntry = entry;
    ASSERT_NE(keyEntry, nullptr);
    click(*app, onEntry(*panel, keyEntry));
    ispy::Object* door = level->findObject("cabinet_door");
    ispy::Object* key = level->findObject("key");
    ASSERT_TRUE(door && key);
    auto* claw = dynamic_cast<tb::ShowObjectAnimHint*>(scene->getHint());
    ASSERT_NE(claw, nullptr);
    EXPECT_EQ(claw->getParams().mTarget, door);
    {
        ispy::Object* gate = nullptr;
        std::optional<tb_ispy::ISpyGraph::HintPosition> position;
        auto& graph = const_cast<tb_ispy::ISpyGraph&>(board->graph());
        EXPECT_EQ(graph.findFirstStep(level, gate, position, key->getLevel()), tb_ispy::ISpyGraph::kStepThroughGate);
        EXPECT_EQ(gate, door);
    }
    EXPECT_TRUE(played(takePlays(*app), "hint_goto"));
    EXPECT_FALSE(panel->hintMode);
    EXPECT_FALSE(hint->isReady());
    EXPECT_FLOAT_EQ(hint->getEffectiveRechargeTime(), 5.0f);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), 1);
    seconds(*app, 4.8f);
    EXPECT_FALSE(hint->isReady());
    seconds(*app, 0.4f);
    EXPECT_TRUE(hint->isReady());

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
            messages.push_back(std::to_string(message.mId) + " " + *static_cast<std::string*>(message.mPayload) +
                               " " + left);
        }
    } heard;
    heard.panel = panel;
    for (int id : {100, 101, 102})
        board->messageQueue().subscribe(id, &heard);
    std::vector<std::string> expectedMessages;
    int coinsChanged = 0;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ispy::Object* coin = level->findObject("coin_" + std::to_string(i));
        ASSERT_NE(coin, nullptr);
        const Kit::Rect from = coin->currentLayer()->getBounds();
        click(*app, pointOn(level, coin));
        EXPECT_TRUE(played(takePlays(*app), "object_found"));
        // The flight of the coin's screen ninth: that area's time and 0.8 s, towards the entry.
        ASSERT_EQ(scene->getFoundFlights().size(), 1u);
        auto* flight = dynamic_cast<C2FoundEffect*>(scene->getFoundFlights().front().get());
        ASSERT_NE(flight, nullptr);
        const int area = std::min(2, (from.mY + from.mHeight / 2) * 3 / 768) * 3 + std::min(2, (from.mX + from.mWidth / 2) * 3 / 1024);
        EXPECT_GT(scene->flightAreas()[static_cast<std::size_t>(area)].time, 0.0f);
        EXPECT_FLOAT_EQ(flight->getFlightEnd(), scene->flightAreas()[static_cast<std::size_t>(area)].time + 0.8f);
        ASSERT_TRUE(stepUntil(*app, [&] { return scene->getFoundFlights().empty(); }, 400));
        // The finished flight leaves its trail to the interface.
        EXPECT_FALSE(scene->trailingParticles().empty());
        expectedMessages.push_back("100 coins " + std::to_string(4 - i));
        expectedMessages.push_back("102 coins " + (i < 3 ? std::to_string(3 - i) : std::string("gone")));
        EXPECT_EQ(heard.messages, expectedMessages);
        if (i < 3) {
            EXPECT_EQ(coinsView->composeText(), "Find the gold\ncoins : " + std::to_string(3 - i));
            EXPECT_EQ(panel->tasksLeft->getText(), "0 / 3");
            if (flags.checkCondition("[coins_changed]")) ++coinsChanged;
            (void)level->getFlags().clearFlags("[coins_changed]");
            EXPECT_FALSE(flags.checkCondition("[coins_completed]"));
        }
    }
    EXPECT_EQ(coinsChanged, 2);
    EXPECT_TRUE(flags.checkCondition("[coins_completed]"));
    EXPECT_EQ(panel->tasksLeft->getText(), "1 / 3");
    // The line is struck, then fades; then 101.
    ASSERT_NE(tb_ispy::TaskShower::strikeOf(coinsEntry), nullptr);
    ASSERT_TRUE(stepUntil(*app, [&] { return heard.messages.size() == expectedMessages.size() + 1; }, 400));
    EXPECT_EQ(heard.messages.back(), "101 coins gone");
    board->messageQueue().unsubscribeAll(&heard);
    EXPECT_EQ(entryNames(), (std::vector<std::string>{"key", "note"}));

    // --- 5. the phone call of the coins: rings, reminds, is answered, plays its dialog, ends ---
    CellPhone* phone = board->cellPhone();
    ASSERT_NE(phone, nullptr);
    ASSERT_TRUE(stepUntil(*app, [&] { return phone->callState() == CellPhone::kRinging; }, 300));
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
    // plays (the stand-in ends it at its first update) and the board ends the call.
    ASSERT_EQ(phone->answerButton()->mId, 333);
    click(*app, screenCentre(*phone->answerButton()));
    EXPECT_EQ(phone->callState(), CellPhone::kAnswered);
    EXPECT_FALSE(app->sfxSystem->isPlaying("phoneRing"));
    DialogSequenceInterface* dialogs = board->dialogs();
    ASSERT_NE(dialogs, nullptr);
    const std::string beforeCall = dialogs->dialogName(dialogs->currentDialog());
    EXPECT_EQ(beforeCall, "Sample Hall_BEGIN");
    bool wavesGoneFirst = true;
    ASSERT_TRUE(stepUntil(*app, [&] {
        const bool started = dialogs->dialogName(dialogs->currentDialog()) == "Sample Hall_PHONE_CALL";
        if (started && !phone->waves().empty()) wavesGoneFirst = false;
        return started;
    }, 600));
    EXPECT_TRUE(wavesGoneFirst);
    ASSERT_TRUE(stepUntil(*app, [&] { return dialogs->isFinished(); }, 5));
    ASSERT_TRUE(stepUntil(*app, [&] { return phone->callState() == CellPhone::kIdle; }, 5));
    EXPECT_EQ(phone->currentCall(), nullptr);
    EXPECT_FALSE(played(takePlays(*app), "phone_ring"));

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
    ASSERT_TRUE(stepUntil(*app, [&] { return !board->slowCursor()->isActive(); }, 300));
    EXPECT_EQ(cursorSet->mCurrentId, pointer);
    // Input lands where it is injected again: the pointer on the crowbar hovers it.
    ispy::Object* crowbar = level->findObject("crowbar");
    ASSERT_NE(crowbar, nullptr);
    const Kit::Point onCrowbar = pointOn(level, crowbar);
    moveTo(*app, onCrowbar.mX, onCrowbar.mY);
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(scene->getHoveredObject(), crowbar);
    EXPECT_EQ(scene->getLastPointerPosition(), std::make_pair(onCrowbar.mX, onCrowbar.mY));
    EXPECT_EQ(board->stats().get(BaseBoard::kStatPenaltyCount), 1);
    app->Shutdown();
}

} // namespace
