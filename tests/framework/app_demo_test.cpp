// Demo recording and playback: the records that input becomes, what playback hands the widget
// tree, the demo file, a whole recorded session replayed frame for frame, and the playback keys.

#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/recording_widget_manager.h"

#include "base/mersenne_twister.h"
#include "framework/widgets/dialog.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "platform/key_value_store.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/graphics/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform; // message codes
using kit_test::RecordingWidgetManager;

// Both coordinates are cut to 16 bits before packing, y in the high half and x in the low, so a
// negative value cannot spill into the other half. For example, (31, -32) packs to 0xFFE0001F, and
// the receiver gets -32 back by reading the high half as a signed 16-bit number.
std::intptr_t MakeLParam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

// An application without the main loop: the test sets the update counter itself, feeds messages
// straight into WindowProc and calls the playback step by hand. That makes every record's delta
// exact, where SessionApp below leaves the counter to the real loop.
class DemoApp : public Kit::KitAppBase {
public:
    DemoApp() {
        auto manager = std::make_unique<RecordingWidgetManager>();
        // The raw pointer is taken before ownership moves to mWidgetManager; it stays valid only
        // while that member keeps this same manager.
        tree = manager.get();
        mWidgetManager = std::move(manager);
        mOnlyOneInstance = false;
        mAutoStartLoader = false;
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }

    // Calls WindowProc directly and returns its result. The message carries mMainWindow, so Init
    // has to run first. What WindowProc queues stays in the queue until someone dispatches it.
    std::intptr_t Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        Message msg;
        msg.window = mMainWindow;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return WindowProc(msg);
    }
    // Sends the message at update `update` and dispatches it.
    void SendAt(int update, std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        // The counter is set before the message goes in, because record deltas are taken from it.
        // Updates must not go down from one call to the next: keys at 5 and then 6 give deltas 5
        // and 1. The loop then drains the queue, so that handling ends before the next step
        // changes the counter.
        mUpdateCount = update;
        Send(message, wParam, lParam);
        while (DispatchQueuedMessage()) {
        }
    }

    RecordingWidgetManager* tree = nullptr;
};

// Every record of a stream, header and payload.
std::vector<Kit::DemoRecord> Records(const Kit::Buffer& stream) {
    // Reading moves a buffer's position, so the walk runs on a copy and the caller's stream stays
    // at the position it had.
    Kit::Buffer walk = stream;
    std::vector<Kit::DemoRecord> records;
    while (!walk.AtEnd()) {
        Kit::DemoRecord record;
        // The header goes first, because the payload reader takes the record that it filled in.
        // Both must run for each record, or the next header would be read from the middle of a
        // payload.
        Kit::ReadDemoHeaderFields(walk, record);
        Kit::ReadDemoPayload(walk, record);
        records.push_back(record);
    }
    return records;
}

// The mouse flag belongs in the text because the two groups number their types separately: "mouse
// 0" is a relative move, "other 0" an absolute one. The leading number is the distance in updates
// from the previous record, not the update itself.
std::string Describe(const Kit::DemoRecord& r) {
    return std::to_string(r.delta) + (r.mouse ? " mouse " : " other ") + std::to_string(r.type) + " " +
           std::to_string(r.a) + " " + std::to_string(r.b);
}

std::vector<std::string> Describe(const std::vector<Kit::DemoRecord>& records) {
    std::vector<std::string> out;
    for (const Kit::DemoRecord& r : records)
        out.push_back(Describe(r));
    return out;
}

// Shared by all tests here: recorder() leaves a stream or a file, player() starts a second
// application on that file. Both use the one demoPath(), so a player always gets whatever was
// written there last.
class AppDemoTest : public kit_test::HeadlessAppTest {
protected:
    std::string demoPath() const { return dataFolder() + "test.dmo"; }

    // A recording app after Init: its stream holds the screen-mode record only.
    std::unique_ptr<DemoApp> recorder() {
        // Recording flag and path are set before Init, which writes the screen-mode record.
        // Clearing the queue drops whatever Init left in it, so the test's own messages are the
        // first ones dispatched. PreStart is not called, hence mRunning is set by hand.
        auto app = std::make_unique<DemoApp>();
        app->mDemoRecording = true;
        app->mDemoPath = demoPath();
        app->Init();
        app->mInputQueue.clear();
        app->mRunning = true;
        return app;
    }
    // A playing app after Init on the saved demo.
    std::unique_ptr<DemoApp> player() {
        // The file must be in place before this call, since Init reads it and exits the program
        // when it cannot.
        auto app = std::make_unique<DemoApp>();
        app->mDemoPlaying = true;
        app->mDemoPath = demoPath();
        app->Init();
        app->mInputQueue.clear();
        app->mRunning = true;
        return app;
    }
    // Plays update by update up to `last`; the tree's events.
    static std::vector<std::string> PlayTo(DemoApp& app, int last) {
        // Steps through every update instead of jumping to the last, so each record comes due at
        // its own update. The result is everything the tree has collected so far, including events
        // from before this call.
        for (int update = 0; update <= last; ++update) {
            app.mUpdateCount = update;
            app.PlayDemoRecords();
        }
        return app.tree->events;
    }
};

// --- the records input becomes --------------------------------------------------------------------------

TEST_F(AppDemoTest, InputBecomesRecords) {
    struct Step {
        int update;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> records; // after the screen-mode record
        std::vector<std::string> played;  // what playback hands the tree
    };
    // Each record string starts with the delta, so the deltas of a case add up to its last update:
    // 15 + 15 + 10 = 40 in the first. Type 7 follows the first mouse message of a case and does
    // not repeat. A button message at a new position yields a move record first: the up at (101,
    // 200) after (100, 200) gives "mouse 0 1 0" and then the button. The wheel value -240 is two
    // notches of 120, hence -2. Character 0xE9 stays 233 and is not sign-extended.
    const Case cases[] = {
        {"a pause of 40 updates: two fillers and a delta of 10",
         {{40, WM_KEYDOWN, 'A', 0}},
         {"15 other 31 0 0", "15 other 31 0 0", "10 other 3 65 0"},
         {"keydown 65"}},
        {"a move of (+31, -32) is absolute",
         {{1, WM_MOUSEMOVE, 0, MakeLParam(31, -32)}},
         {"1 other 0 31 -32", "0 other 7 0 0"}, // and the mouse came in
         {"move 31,-32"}},
        {"a move of (+31, -31) is relative",
         {{1, WM_MOUSEMOVE, 0, MakeLParam(31, -31)}},
         {"1 mouse 0 31 -31", "0 other 7 0 0"},
         {"move 31,-31"}},
        {"a right double click is -2 and replays as a down with -2",
         {{2, WM_MOUSEMOVE, 0, MakeLParam(100, 200)},
          {2, WM_RBUTTONDBLCLK, 0, MakeLParam(100, 200)},
          {3, WM_RBUTTONUP, 0, MakeLParam(101, 200)}},
         {"2 other 0 100 200", "0 other 7 0 0", "0 mouse 1 1 -2", "1 mouse 0 1 0", "0 mouse 1 0 -1"},
         {"move 100,200", "down 100,200 -2", "move 101,200", "up 101,200 -1"}},
        {"negative absolute positions replay signed (a drag outside the window)",
         {{1, WM_MOUSEMOVE, 0, MakeLParam(500, 300)}, {2, WM_MOUSEMOVE, 0, MakeLParam(-40, -1000)}},
         {"1 other 0 500 300", "0 other 7 0 0", "1 other 0 -40 -1000"},
         {"move 500,300", "move -40,-1000"}},
        {"left, middle and wheel",
         {{1, WM_LBUTTONDOWN, 0, 0},
          {1, WM_LBUTTONUP, 0, 0},
          {1, WM_MBUTTONDOWN, 0, 0},
          {1, WM_MOUSEWHEEL, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-240)) << 16, 0}},
         {"1 mouse 1 1 1", "0 other 7 0 0", "0 mouse 1 0 1", "0 mouse 1 1 3", "0 other 21 -2 0"},
         {"down 0,0 1", "up 0,0 1", "down 0,0 3", "wheel -2"}},
        {"keys and characters",
         {{5, WM_KEYDOWN, 'Q', 0},
          {5, WM_CHAR, 'q', 0},
          {6, WM_KEYUP, 'Q', 0},
          {6, WM_SYSKEYDOWN, 'X', 0},
          {6, WM_CHAR, 0xE9, 0}},
         {"5 other 3 81 0", "0 other 5 113 0", "1 other 4 81 0", "0 other 3 88 0", "0 other 5 233 0"},
         {"keydown 81", "char q", "keyup 81", "keydown 88", std::string("char ") + static_cast<char>(0xE9)}},
        {"activation, minimise and restore",
         {{1, WM_ACTIVATEAPP, 1, 0}, {2, WM_SIZE, 1, 0}, {3, WM_SIZE, 0, 0}},
         {"1 other 1 1 0", "1 other 2 1 0", "1 other 2 0 0"},
         {}},
        // The close ends the run: the recording closes with a filler at its last update.
        {"close", {{7, WM_CLOSE, 0, 0}}, {"7 other 6 0 0", "0 other 31 0 0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string saved;
        {
            // The recorder lives in its own block and is gone before the player starts; only the
            // encoded bytes in `saved` outlive it.
            std::unique_ptr<DemoApp> app = recorder();
            for (const Step& step : c.steps)
                app->SendAt(step.update, step.message, step.wParam, step.lParam);
            std::vector<Kit::DemoRecord> records = Records(app->mDemoStream);
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(Describe(records.front()), "0 other 23 1 60"); // windowed, the desktop's 60 Hz
            // The screen-mode record has been checked above and is the same for every case, so it
            // is dropped to keep the case lists to what their own input adds.
            records.erase(records.begin());
            EXPECT_EQ(Describe(records), c.records);
            // Encoded from the live stream without a Shutdown call. That is why a closing filler
            // is expected in the close case alone, where the message itself ends the run.
            saved = Kit::EncodeDemoFile(app->mDemoStream, app->mInitTick);
        }
        // Written after the recorder is destroyed, so nothing the recorder does on its way out can
        // replace these bytes.
        writeFile(demoPath(), saved);
        std::unique_ptr<DemoApp> app = player();
        // 60 lies beyond the latest step of any case (update 40), so every record has come due by
        // then.
        std::vector<std::string> played = PlayTo(*app, 60);
        // The window's own focus events are not input.
        std::erase_if(played, [](const std::string& e) { return e == "gotfocus" || e == "lostfocus"; });
        EXPECT_EQ(played, c.played);
    }
}

TEST_F(AppDemoTest, WindowStateRecordsReplayOnTheApplication) {
    {
        std::unique_ptr<DemoApp> app = recorder();
        app->SendAt(1, WM_ACTIVATEAPP, 1);
        app->SendAt(2, WM_SIZE, 1);
        app->mUpdateCount = 3;
        // These two events have no window message in this test, so they are recorded directly; the
        // counter was set to 3 just before to give them their update.
        app->RecordDemoEvent(Kit::kDemoMouseEnter);
        app->RecordDemoEvent(Kit::kDemoLoadingDone);
        app->mUpdateCount = 4;
        app->mWindowedMode = false;
        app->mRefreshRate = 75;
        app->RecordDemoScreenMode();
        app->SendAt(5, WM_CLOSE);
    }
    std::unique_ptr<DemoApp> app = player();
    // Set to false by hand, so that the true seen after update 1 can only come from the replayed
    // activation record. The checks that follow go one update at a time, which also shows that no
    // record acts early: mShutdown is still false after update 4.
    app->mActive = false;
    PlayTo(*app, 1);
    EXPECT_TRUE(app->mActive);
    PlayTo(*app, 2);
    EXPECT_TRUE(app->mMinimized);
    EXPECT_TRUE(app->IsMuted());
    PlayTo(*app, 3);
    EXPECT_TRUE(app->mMouseIn);
    EXPECT_TRUE(app->mDemoLoadingDone);
    PlayTo(*app, 4);
    EXPECT_FALSE(app->mWindowedMode);
    EXPECT_EQ(app->mRefreshRate, 75);
    EXPECT_FALSE(app->mShutdown);
    PlayTo(*app, 5);
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(AppDemoTest, RealInputDoesNotReachTheTreeWhilePlaying) {
    {
        std::unique_ptr<DemoApp> app = recorder();
        app->SendAt(3, WM_KEYDOWN, 'A');
    }
    std::unique_ptr<DemoApp> app = player();
    // Removes what Init sent to the tree, so the check below sees only the effect of the live key
    // and click.
    app->tree->events.clear();
    app->SendAt(0, WM_KEYDOWN, 'B');
    app->SendAt(0, WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
    EXPECT_TRUE(app->tree->events.empty());
    // The update waits for the record due at it, then goes on.
    app->mUpdateCount = 3;
    // The recorded key has delta 3 after the screen mode at update 0, so it is due exactly at this
    // count. The step is refused until PlayDemoRecords has consumed the record; running it earlier
    // would show the update without its input.
    EXPECT_FALSE(app->DoUpdateFrames());
    app->PlayDemoRecords();
    EXPECT_EQ(app->tree->events, std::vector<std::string>{"keydown 65"});
}

// --- the demo file -----------------------------------------------------------------------------------------

TEST_F(AppDemoTest, TheFileKeepsTheStreamAndTheStartTick) {
    // The stream is written by hand to pin the format: a screen-mode payload is a boolean and a
    // byte, a relative move is two signed 6-bit numbers. Six signed bits hold -32 to 31, so -3 and
    // 5 survive the round trip.
    Kit::Buffer stream;
    Kit::WriteDemoHeader(stream, 0, false, Kit::kDemoScreenMode);
    stream.WriteBoolean(true);
    stream.WriteByte(60);
    Kit::WriteDemoHeader(stream, 7, true, Kit::kDemoMouseMove);
    stream.WriteNumBits(-3, 6);
    stream.WriteNumBits(5, 6);
    const std::string file = Kit::EncodeDemoFile(stream, 0xCAFEF00D);
    Kit::Buffer loaded;
    std::uint32_t tick = 0;
    std::string error;
    ASSERT_TRUE(Kit::DecodeDemoFile(
        std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), loaded, tick, error))
        << error;
    EXPECT_EQ(tick, 0xCAFEF00Du);
    // The bit size is compared besides the bytes because a stream may end inside a byte, and equal
    // bytes would not show where.
    EXPECT_EQ(loaded.GetDataBitSize(), stream.GetDataBitSize());
    EXPECT_EQ(loaded.GetData(), stream.GetData());
    const Kit::DemoStreamSummary summary = Kit::SummarizeDemoStream(loaded);
    // The length is the sum of the deltas, 0 + 7, not the number of records.
    EXPECT_EQ(summary.length, 7);
    EXPECT_EQ(summary.records, 2);
    EXPECT_TRUE(summary.startsWithScreenMode);
    // Reading past the end gives 0 and false.
    Kit::Buffer end = loaded;
    (void)Records(end);
    // Records() walked a copy, so this buffer has not moved yet. It is emptied bit by bit to reach
    // the exact end before the reads below go past it.
    while (!end.AtEnd())
        (void)end.ReadNumBits(1, false);
    EXPECT_EQ(end.ReadNumBits(12, true), 0);
    EXPECT_FALSE(end.ReadBoolean());
    EXPECT_EQ(end.ReadByte(), 0);
}

TEST_F(AppDemoTest, MalformedFilesAreRefused) {
    Kit::Buffer stream;
    Kit::WriteDemoHeader(stream, 0, false, Kit::kDemoScreenMode);
    stream.WriteBoolean(true);
    stream.WriteByte(60);
    const std::string good = Kit::EncodeDemoFile(stream, 5);
    // Each bad file differs from the good one in a single place, so exactly one check can be
    // responsible for the expected message. The edits also pin the layout: magic from byte 0,
    // version at byte 4, bit count at byte 12, and a byte count whose top byte is byte 19.
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string badVersion = good;
    badVersion[4] = 2;
    std::string sizesDisagree = good;
    sizesDisagree[12] = 1; // 1 bit in 3 bytes
    std::string huge = good;
    // As the top byte of a little-endian count, 0x7F makes it 0x7F000000 plus the real 3 bytes.
    // The expected message is "too large" and not "truncated", so the limit has to be tested
    // before the count is compared with the bytes present.
    huge[19] = 0x7F; // a stream of about 2 GB
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "file too short for a demo header"},
        {"truncated header", good.substr(0, 19), "file too short for a demo header"},
        {"magic", badMagic, "not a demo file"},
        {"version", badVersion, "unknown demo file version 2"},
        {"sizes disagree", sizesDisagree, "demo stream sizes disagree"},
        {"huge stream", huge, "demo stream too large"},
        {"truncated stream", good.substr(0, good.size() - 1), "demo stream truncated"},
        {"trailing bytes", good + "x", "data after the demo stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit::Buffer loaded;
        // The outputs start with recognisable values, one byte in the buffer and a tick of 9. A
        // decoder that wrote to them before finding the error would be caught by the last two
        // checks.
        loaded.WriteByte(42);
        std::uint32_t tick = 9;
        std::string error;
        EXPECT_FALSE(Kit::DecodeDemoFile(
            std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), loaded, tick,
            error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(tick, 9u); // left as it was
        EXPECT_EQ(loaded.GetDataBitSize(), 8);
    }
}

TEST_F(AppDemoTest, PlayWithoutAReadableFileIsFatal) {
    // A well-formed file whose first record is a key: decoding succeeds, and the refusal has to
    // come from the check on the first record.
    Kit::Buffer noScreenMode;
    Kit::WriteDemoHeader(noScreenMode, 0, false, Kit::kDemoKeyDown);
    noScreenMode.WriteNumBits(65, 8);
    struct Case {
        const char* name;
        bool write;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", false, "", "the file cannot be opened"},
        {"not a demo", true, "hello, this is a text file", "not a demo file"},
        {"no screen mode first", true, Kit::EncodeDemoFile(noScreenMode, 1),
         "the recording does not start with its screen mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the previous case; removing a file that does not exist is no error
        // here.
        std::filesystem::remove(demoPath());
        if (c.write) writeFile(demoPath(), c.bytes);
        // The sink keeps its messages between cases, and the test expects exactly one box per
        // case.
        platform::GetHeadlessMessageBoxSink().Reset();
        DemoApp app;
        // The switch turns playback on through the command line, and the path is then pointed at
        // the test file. The order matters if the switch sets a path of its own.
        app.HandleCmdLineParam("-play", "");
        app.mDemoPath = demoPath();
        // ExitCodeOf turns the exit inside Init into a value the test can compare, so the test
        // process goes on and can look at the recorded message box.
        EXPECT_EQ(kit_test::ExitCodeOf([&] { app.Init(); }), Kit::kExitDemoUnreadable);
        ASSERT_EQ(kit_test::RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(kit_test::RecordedMessageBoxes()[0].text,
                  "Cannot play the demo file " + demoPath() + ": " + c.reason);
        EXPECT_EQ(kit_test::RecordedMessageBoxes()[0].caption, "FATAL ERROR");
    }
}

TEST_F(AppDemoTest, ARecordingIsSavedAtShutdownAndReseedsThePlayback) {
    std::uint32_t recordedTick = 0;
    int recordedRandom = 0;
    int recordedCrtRandom = 0;
    {
        std::unique_ptr<DemoApp> app = recorder();
        recordedTick = app->mInitTick;
        // The first number drawn from each of the two generators right after Init stands for its
        // seed. The player below must draw at the same point, since any earlier draw would shift
        // the sequence.
        recordedRandom = Kit::Rand(1000000);
        recordedCrtRandom = platform::Rand();
        app->SendAt(12, WM_KEYDOWN, 'K');
        // The counter moves on past the last key at update 12 with no more input. The recording
        // must still cover those 38 updates, which the playback confirms with a length of 50.
        app->mUpdateCount = 50;
        app->Shutdown();
        // Shutdown saved the stream with a closing filler at the last update.
        ASSERT_TRUE(fileExists(demoPath()));
    }
    kit_test::AdvanceClock(12345); // a later start: a fresh seed would differ
    std::unique_ptr<DemoApp> app = player();
    EXPECT_EQ(app->mInitTick, recordedTick);
    EXPECT_EQ(Kit::Rand(1000000), recordedRandom);
    EXPECT_EQ(platform::Rand(), recordedCrtRandom);
    EXPECT_EQ(app->mDemoLength, 50);
    EXPECT_TRUE(app->mDemoMarkers.empty());
    EXPECT_TRUE(app->mDemoDeveloperKeys);
}

// --- a whole session, recorded and replayed ------------------------------------------------------------

// Draws a picture that depends on every kind of input and on both random generators.
class SessionTree final : public RecordingWidgetManager {
public:
    bool UpdateFrame() override {
        RecordingWidgetManager::UpdateFrame();
        // One draw from each generator goes into the state on every update. The multiplication
        // carries old draws forward, so a single missed, extra or differently seeded update
        // changes what later frames are drawn from. Unsigned arithmetic wraps without harm.
        mState = mState * 31 + static_cast<std::uint32_t>(Kit::Rand(1000)) +
                 static_cast<std::uint32_t>(platform::Rand());
        return true;
    }
    bool DrawScreen() override {
        RecordingWidgetManager::DrawScreen();
        Kit::DDImage* screen = display != nullptr ? display->GetScreenImage() : nullptr;
        // The display pointer is null until SessionApp::CreateDisplay has run, and without a
        // screen image there is nothing to paint.
        if (screen == nullptr) return true;
        Kit::Graphics g(screen);
        // The colours fold the input in. After 'h' (104) green is 104 * 40 % 256 = 64, and after
        // 'z' the sum 226 gives 80, so a lost character shows in the frame hash.
        g.SetColor(Kit::Color(static_cast<int>(mState & 0x7F), static_cast<int>(mKeys * 40 % 256), 0));
        g.FillRect(0, 0, screen->GetWidth(), screen->GetHeight());
        g.SetColor(Kit::Color(255, 255, static_cast<int>(mClicks * 50 % 256)));
        g.FillRect(mX - 4, mY - 4, 8 + mWheel * 2, 8);
        return true;
    }
    void MouseMove(int x, int y) override {
        RecordingWidgetManager::MouseMove(x, y);
        mX = x;
        mY = y;
    }
    void MouseDown(int x, int y, int clicks) override {
        RecordingWidgetManager::MouseDown(x, y, clicks);
        // Adding 3 keeps right clicks from cancelling left ones: a single left click adds 4, a
        // right double click (-2) adds 1.
        mClicks += clicks + 3;
    }
    void KeyChar(char ch) override {
        RecordingWidgetManager::KeyChar(ch);
        // Goes through unsigned char so that characters above 127 add to the sum instead of
        // lowering it where char is signed.
        mKeys += static_cast<unsigned char>(ch);
    }
    void MouseWheel(int notches) override {
        RecordingWidgetManager::MouseWheel(notches);
        mWheel += notches;
    }
    // Not owned. SessionApp::CreateDisplay sets it, and the application holds the display.
    Kit::DDInterface* display = nullptr;

private:
    std::uint32_t mState = 1;
    int mX = 0, mY = 0, mClicks = 0, mKeys = 0, mWheel = 0;
};

// An application that runs the real step function on the stepped clock and hashes every frame it
// presents. Init, PreStart, repeated Step calls and PostStart are the order of a full run.
class SessionApp : public Kit::KitAppBase {
public:
    SessionApp() {
        mWidth = 320;
        mHeight = 240;
        mOnlyOneInstance = false;
        auto tree = std::make_unique<SessionTree>();
        mTree = tree.get();
        mWidgetManager = std::move(tree);
        mMainThreadId = platform::CurrentThreadId();
    }
    bool KeepWorkingDirHook(const std::string&) override { return true; }
    // PreStart without the cursor thread, whose 10 ms sleeps would move the stepped clock under
    // the loop's feet. The loading thread is over before the loop starts: which updates a run
    // presents depends on the update at which loading completes, so a thread slowed by the
    // machine's load would change the frames between a recording and its playback.
    void PreStart() override {
        LaunchLoadingThread();
        AwaitLoadingThread();
        WindowSys().ShowWindow(mMainWindow, platform::SW_SHOW);
        WindowSys().SetFocus(mMainWindow);
        // One reading of the clock serves all the start times, so the first step begins with no
        // time already elapsed between them.
        const std::uint32_t t = platform::GetTickCount();
        mRunning = true;
        mStartTick = t;
        mLastInputTick = t;
        mLastTimerTick = t;
    }
    std::unique_ptr<Kit::DDInterface> CreateDisplay() override {
        auto display = KitAppBase::CreateDisplay();
        // The tree gets the raw pointer before ownership goes to the caller; this is what lets
        // DrawScreen reach the screen image.
        mTree->display = display.get();
        return display;
    }
    // Every presented frame: the update it shows and its hash.
    void Redraw() override {
        // The base class presents first; only then is LastFrame() the frame that belongs to the
        // current update.
        KitAppBase::Redraw();
        const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
        // FNV-1a, fed with whole 32-bit pixels instead of bytes. Each multiplication makes the
        // result depend on pixel order, so a shape that moves changes the hash even if the colour
        // counts stay equal.
        std::uint32_t hash = 2166136261u;
        for (const std::uint32_t pixel : frame.pixels)
            hash = (hash ^ pixel) * 16777619u;
        frames.emplace_back(mUpdateCount, hash);
    }
    void Send(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        Message msg;
        msg.window = mMainWindow;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        WindowProc(msg);
    }
    // One loop step; a loop that spins without updating or sleeping costs the stepped clock a
    // millisecond now and then, as real spinning would.
    void Step() {
        const std::uint32_t before = platform::GetTickCount();
        const int updates = mUpdateCount;
        bool updated = false;
        UpdateAppStep(updated);
        // Any movement of the clock or the counter restarts the idle count. Only six fruitless
        // steps in a row cost a millisecond, and counting steps instead of real time keeps this
        // independent of the machine's speed.
        if (platform::GetTickCount() != before || mUpdateCount != updates) {
            mIdleSteps = 0;
        } else if (++mIdleSteps >= 6) {
            kit_test::AdvanceClock(1);
            mIdleSteps = 0;
        }
    }
    // Stops at the update, at shutdown or after 200000 steps, whichever comes first. The limit
    // turns a stuck loop into a failed check instead of a hang, so callers must test the counter
    // or mShutdown themselves afterwards.
    void RunUntilUpdate(int update) {
        for (int guard = 0; guard < 200000 && mUpdateCount < update && !mShutdown; ++guard)
            Step();
    }

    // Not owned: it points at the tree inside mWidgetManager. The dialog tests replace that
    // manager, and from then on this pointer must not be used.
    SessionTree* mTree;
    // In order of presentation. The same update can appear more than once, because a redraw does
    // not need a new update.
    std::vector<std::pair<int, std::uint32_t>> frames;

private:
    int mIdleSteps = 0;
};

TEST_F(AppDemoTest, ARecordedSessionReplaysToTheSameFrames) {
    const std::string path = demoPath();
    std::vector<std::pair<int, std::uint32_t>> recorded;
    int recordedEnd = 0;
    {
        SessionApp app;
        app.mDemoRecording = true;
        app.mDemoPath = path;
        app.Init();
        app.PreStart();
        struct Input {
            int update;
            std::uint32_t message;
            std::uintptr_t wParam;
            std::intptr_t lParam;
        };
        // Updates must not decrease, since RunUntilUpdate cannot go back; entries that share an
        // update are sent one after the other. The script covers both move forms, (20, 30) to (25,
        // 28) as a small step and (200, 150) as a large one, and a position outside the 320 by 240
        // window.
        const Input script[] = {
            {10, WM_MOUSEMOVE, 0, MakeLParam(20, 30)},
            {12, WM_MOUSEMOVE, 0, MakeLParam(25, 28)},
            {15, WM_LBUTTONDOWN, 0, MakeLParam(25, 28)},
            {16, WM_LBUTTONUP, 0, MakeLParam(26, 28)},
            {40, WM_MOUSEMOVE, 0, MakeLParam(200, 150)},
            {41, WM_RBUTTONDBLCLK, 0, MakeLParam(200, 150)},
            {60, WM_KEYDOWN, 'H', 0},
            {60, WM_CHAR, 'h', 0},
            {61, WM_KEYUP, 'H', 0},
            {90, WM_MOUSEWHEEL, 120u << 16, 0},
            {95, WM_MOUSEMOVE, 0, MakeLParam(-30, 500)},
            {130, WM_CHAR, 'z', 0},
        };
        for (const Input& input : script) {
            app.RunUntilUpdate(input.update);
            app.Send(input.message, input.wParam, input.lParam);
        }
        app.RunUntilUpdate(160);
        app.Send(WM_CLOSE);
        // 1000 is only a ceiling; the close normally ends the loop long before it, which the next
        // check confirms.
        app.RunUntilUpdate(1000);
        ASSERT_TRUE(app.mShutdown);
        app.PostStart();
        // Copied out because the application ends with this block.
        recorded = app.frames;
        recordedEnd = app.mUpdateCount;
    }
    ASSERT_TRUE(fileExists(path));

    kit_test::AdvanceClock(777); // another start tick: only the file's seed gives the same run
    SessionApp app;
    app.mDemoPlaying = true;
    app.mDemoPath = path;
    app.Init();
    app.PreStart();
    // Real input while playing changes nothing.
    app.Send(WM_MOUSEMOVE, 0, MakeLParam(100, 100));
    app.Send(WM_LBUTTONDOWN, 0, MakeLParam(100, 100));
    // No close is sent in this run, so a shutdown before the ceiling can only come from the
    // recording.
    app.RunUntilUpdate(1000);
    // The recorded close ends the playback at the same update.
    ASSERT_TRUE(app.mShutdown);
    app.PostStart();
    EXPECT_EQ(app.mUpdateCount, recordedEnd);
    EXPECT_EQ(app.mDemoLength, recordedEnd);

    // Every update that was presented in both runs shows the same frame, and most were.
    std::map<int, std::uint32_t> played(app.frames.begin(), app.frames.end());
    int compared = 0;
    // Putting the frames in a map leaves one entry per update and sorts them, so an update
    // presented several times is compared once.
    for (const auto& [update, hash] : std::map<int, std::uint32_t>(recorded.begin(), recorded.end())) {
        const auto it = played.find(update);
        // Which updates get presented depends on the timing of the loop, so an update seen in only
        // one run is no difference.
        if (it == played.end()) continue;
        ++compared;
        EXPECT_EQ(it->second, hash) << "update " << update;
    }
    // Guards against an empty comparison: if the runs shared few updates, the loop above would
    // pass without proving anything.
    EXPECT_GT(compared, recordedEnd / 2);
}

// --- the playback keys
// ---------------------------------------------------------------------------------------

class PlaybackKeysTest : public AppDemoTest {
protected:
    // A demo of 20000 updates (200 seconds) with a key record every 1000 updates.
    std::unique_ptr<SessionApp> longDemo() {
        {
            // The long recording is made with DemoApp, which can set the counter directly, so the
            // 20000 updates never have to run here.
            std::unique_ptr<DemoApp> app = recorder();
            app->mUpdateCount = 0;
            app->RecordDemoEvent(Kit::kDemoLoadingDone);
            // Twenty keys, the last one at update 20000 itself. A jump that stops at 19500
            // therefore meets 19 of them.
            for (int update = 1000; update <= 20000; update += 1000)
                app->SendAt(update, WM_KEYDOWN, 'A');
            app->mUpdateCount = 20000;
            app->Shutdown();
        }
        auto app = std::make_unique<SessionApp>();
        app->mDemoPlaying = true;
        app->mDemoPath = demoPath();
        app->Init();
        app->mLoaded = true; // no loading work in this run: the record above says done
        app->PreStart();
        // PreStart launches the (empty) loading thread; it must be over before the test may
        // destroy the application, whose destructors rewrite what the thread's virtual call reads.
        app->AwaitLoadingThread();
        return app;
    }
};

TEST_F(PlaybackKeysTest, JumpTargetsCountBackFromTheEnd) {
    std::unique_ptr<SessionApp> app = longDemo();
    ASSERT_EQ(app->mDemoLength, 20000);
    struct Case {
        char key;
        int target;
    };
    // Updates run at 100 per second, so the distances from the end are 5 s for '9', 10 s for '8',
    // 30 s for '7', then 60, 90 and 120 s down to '4'. '0' goes to the end itself.
    const Case cases[] = {{'0', 20000}, {'4', 8000},  {'5', 11000}, {'6', 14000},
                          {'7', 17000}, {'8', 19000}, {'9', 19500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        app->Send(WM_CHAR, static_cast<std::uintptr_t>(c.key));
        EXPECT_EQ(app->mDemoJumpTarget, c.target);
    }
    // Typed times count one second more than they say: "1:30" is 90 s or 9000 updates, plus 100,
    // which gives 10900. A time longer than the demo is not clamped here, so "1:0:0" ends up at
    // -340100.
    EXPECT_EQ(app->DemoJumpTargetForText("1:30"), 20000 - 9100);
    EXPECT_EQ(app->DemoJumpTargetForText("0"), 20000 - 100);
    EXPECT_EQ(app->DemoJumpTargetForText("1:0:0"), 20000 - 360100);
}

TEST_F(PlaybackKeysTest, SpeedKeys) {
    std::unique_ptr<SessionApp> app = longDemo();
    app->Send(WM_CHAR, '+');
    // The keys scale the current speed by 1.5 and do not add to it: 1.0, 1.5, 2.25 and back to
    // 1.5. '=' returns to 1.0 from wherever it stands.
    EXPECT_DOUBLE_EQ(app->mSpeedMultiplier, 1.5);
    app->Send(WM_CHAR, '+');
    EXPECT_DOUBLE_EQ(app->mSpeedMultiplier, 2.25);
    app->Send(WM_CHAR, '-');
    EXPECT_DOUBLE_EQ(app->mSpeedMultiplier, 1.5);
    app->Send(WM_CHAR, '=');
    EXPECT_DOUBLE_EQ(app->mSpeedMultiplier, 1.0);
    // The characters are the demo's: the tree does not get them.
    app->RunUntilUpdate(5);
    // rfind with position 0 matches only at the start of the string, so this looks for events that
    // begin with "char" and lets all others through.
    for (const std::string& event : app->mTree->events)
        EXPECT_EQ(event.rfind("char", 0), std::string::npos) << event;
}

TEST_F(PlaybackKeysTest, JumpRunsAheadMutedThenUnmutes) {
    std::unique_ptr<SessionApp> app = longDemo();
    app->RunUntilUpdate(10);
    // Kept so the checks can compare the change in depth: the jump must add exactly one level and
    // later take back exactly that one, whatever mutes were already there.
    const int muteDepth = app->mMuteDepth;
    app->Send(WM_CHAR, '9');
    const std::uint32_t before = platform::GetTickCount();
    app->RunUntilUpdate(19500);
    EXPECT_EQ(app->mUpdateCount, 19500);
    // Far faster than real time: 19490 updates within a few stepped milliseconds.
    EXPECT_LT(platform::GetTickCount() - before, 1000u);
    EXPECT_TRUE(app->mDemoMuted);
    EXPECT_EQ(app->mMuteDepth, muteDepth + 1);
    // Every key record on the way was played.
    EXPECT_EQ(std::count(app->mTree->events.begin(), app->mTree->events.end(), "keydown 65"), 19);
    // The mute is still on when the target is reached; it is a later step of the loop that lifts
    // it, so the loop gets some room here.
    for (int i = 0; i < 20; ++i)
        app->Step();
    EXPECT_FALSE(app->mDemoMuted);
    EXPECT_EQ(app->mMuteDepth, muteDepth);
}

TEST_F(PlaybackKeysTest, RunToEndStopsAtTheEnd) {
    std::unique_ptr<SessionApp> app = longDemo();
    app->Send(WM_CHAR, 'm');
    EXPECT_TRUE(app->mDemoRunToEnd);
    // 200 steps for 20000 updates works only if a step runs many updates at once, over 100 on
    // average. At one update per step the check below would fail.
    for (int i = 0; i < 200 && app->mUpdateCount < 20000; ++i)
        app->Step();
    EXPECT_EQ(app->mUpdateCount, 20000);
    // At the end of the demo no update runs any more, and the loop still draws and sleeps.
    const int sleeps = app->mSleepCount;
    for (int i = 0; i < 200; ++i)
        app->Step();
    EXPECT_EQ(app->mUpdateCount, 20000);
    EXPECT_GT(app->mSleepCount, sleeps);
}

TEST_F(PlaybackKeysTest, PauseAndSingleStep) {
    std::unique_ptr<SessionApp> app = longDemo();
    app->RunUntilUpdate(20);
    app->Send(WM_CHAR, 'P');
    app->Step();
    EXPECT_TRUE(app->mDemoPaused);
    // Read after the step that handled the key, so an update made in that same step is already
    // counted.
    const int paused = app->mUpdateCount;
    for (int i = 0; i < 100; ++i) {
        app->Step();
        // Over the loop this adds 500 ms, enough for about 50 updates at normal speed, so the
        // unchanged counter is due to the pause and not to a clock that stood still.
        kit_test::AdvanceClock(5);
    }
    EXPECT_EQ(app->mUpdateCount, paused);
    // 'N' runs exactly one update and draws it, still paused.
    const std::size_t frames = app->frames.size();
    app->Send(WM_CHAR, 'n');
    for (int i = 0; i < 10; ++i)
        app->Step();
    // Ten steps were given but only one update may come out of them; the request flag has to be
    // used up by the first.
    EXPECT_EQ(app->mUpdateCount, paused + 1);
    EXPECT_FALSE(app->mDemoSingleStep);
    EXPECT_GT(app->frames.size(), frames);
    EXPECT_FALSE(app->mDemoMuted); // a single step is not muted
    app->Send(WM_CHAR, 'p');
    app->RunUntilUpdate(paused + 10);
    EXPECT_EQ(app->mUpdateCount, paused + 10);
}

TEST_F(PlaybackKeysTest, SoundToggleKeepsTheVolumes) {
    std::unique_ptr<SessionApp> app = longDemo();
    app->SetMusicVolume(0.7);
    app->SetSfxVolume(0.4);
    app->Send(WM_CHAR, 's');
    // While the sound is off the getters report zero, so the old volumes must be kept elsewhere
    // for the second key press to bring back 0.7 and 0.4.
    EXPECT_EQ(app->GetMusicVolume(), 0.0);
    EXPECT_EQ(app->GetSfxVolume(), 0.0);
    app->Send(WM_CHAR, 'S');
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.7);
    EXPECT_DOUBLE_EQ(app->GetSfxVolume(), 0.4);
}

TEST_F(PlaybackKeysTest, KeyDownsGoToTheDeveloperKeys) {
    std::unique_ptr<SessionApp> app = longDemo();
    EXPECT_FALSE(app->mDeveloperKeysOn);
    // The general switch was just seen to be off, yet the key works, because a playback has its
    // own permission for these keys (mDemoDeveloperKeys is checked in the shutdown test above).
    app->Send(WM_KEYDOWN, 114); // F3: the statistics overlay, with the demo clock above it
    EXPECT_TRUE(app->mShowStats);
    app->RunUntilUpdate(30);
    // Nothing is compared here; the call makes the overlay and the clock go through their drawing
    // code once during playback.
    app->DrawDirty();
}

TEST_F(PlaybackKeysTest, JumpDialogTakesATimeAndKeepsIt) {
    std::unique_ptr<SessionApp> app = longDemo();
    // The real widget tree, which the dialog needs.
    app->mWidgetManager = std::make_unique<Kit::WidgetManager>(app.get());
    // Names the registry branch where the typed time will be stored; it is read back further down
    // under SOFTWARE.
    app->mRegistryKey = "Test\\Demo";
    app->Send(WM_CHAR, 'j');
    ASSERT_NE(app->mDemoDialog, nullptr);
    EXPECT_EQ(app->mDemoDialog->mDialogHeader, "Jump To Time");
    // While the dialog is open the game stands still and typed keys are no playback keys.
    const int before = app->mUpdateCount;
    // Outside a dialog this key pauses the playback, so an unchanged mDemoPaused shows that the
    // dialog has taken the character.
    app->Send(WM_CHAR, 'p');
    for (int i = 0; i < 20; ++i)
        app->Step();
    EXPECT_EQ(app->mUpdateCount, before);
    EXPECT_FALSE(app->mDemoPaused);
    auto* edit = dynamic_cast<Kit::EditWidget*>(app->mDemoDialog->mWidgets.front());
    ASSERT_NE(edit, nullptr);
    edit->SetText(std::string("1:30"));
    // OK does three things checked below: it closes the dialog, sets the jump target and stores
    // the text. The edit pointer belongs to the closed dialog and is fetched again from the next
    // one.
    app->mDemoDialog->ButtonDepress(Kit::Dialog::ID_OK);
    EXPECT_EQ(app->mDemoDialog, nullptr);
    EXPECT_EQ(app->mDemoJumpTarget, 20000 - 9100);
    const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open("SOFTWARE\\Test\\Demo");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->QueryString("DemoJumpTime"), std::optional<std::string>("1:30"));
    // The next dialog starts with the stored text; Cancel changes nothing.
    app->mDemoJumpTarget = 0;
    app->Send(WM_CHAR, 'J');
    ASSERT_NE(app->mDemoDialog, nullptr);
    edit = dynamic_cast<Kit::EditWidget*>(app->mDemoDialog->mWidgets.front());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), "1:30");
    // The target was set to 0 before the dialog opened, so a Cancel that still jumped to the
    // stored time would show up as 10900.
    app->mDemoDialog->ButtonDepress(Kit::Dialog::ID_CANCEL);
    EXPECT_EQ(app->mDemoDialog, nullptr);
    EXPECT_EQ(app->mDemoJumpTarget, 0);
    // The closed dialogs may still wait for deletion, so the queue is emptied while the
    // application and its widget manager are alive.
    app->DeleteQueuedWidgets();
}

TEST_F(PlaybackKeysTest, MarkerDialogListsTheMarkersAhead) {
    std::unique_ptr<SessionApp> app = longDemo();
    app->mWidgetManager = std::make_unique<Kit::WidgetManager>(app.get());
    app->RunUntilUpdate(10);
    // The playback stands at update 10, so "start" at 5 is already behind it and must be left out
    // of the list.
    app->mDemoMarkers = {{"start", 5}, {"boss", 19000}};
    app->Send(WM_CHAR, 'l');
    ASSERT_NE(app->mDemoDialog, nullptr);
    EXPECT_EQ(app->mDemoDialog->mDialogHeader, "Marker List");
    auto* list = dynamic_cast<Kit::ListWidget*>(app->mDemoDialog->mWidgets.front());
    ASSERT_NE(list, nullptr);
    // The time shown is what remains to the end: (20000 - 19000) / 100 = 10 seconds. Counted from
    // the start it would be 3 minutes 10.
    EXPECT_EQ(list->mLines, std::vector<std::string>{"boss (00:00:10)"});
    // The only line is number 0, but its marker is the second in mDemoMarkers. The target of 19000
    // shows that the choice is matched to the listed marker and not used as an index into the full
    // set.
    dynamic_cast<Kit::ListListener*>(app->mDemoDialog)->ListItemClicked(2, 0, 2);
    EXPECT_EQ(app->mDemoDialog, nullptr);
    EXPECT_EQ(app->mDemoJumpTarget, 19000);
    app->DeleteQueuedWidgets();
}

} // namespace
