// Screen modes and developer keys on the headless display: Alt+Enter and maximising rebuild
// the window and hand the tree new screen images, 3D follows, the unavailable-mode dialog,
// and every developer key (statistics overlay, speed, freezing, screenshots, the image dump).

#include "base/path_utils.h"
#include "base/perf_timer.h"
#include "framework/app/kit_app_base.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/widgets/dialog.h"
#include "platform/audio_mixer.h"
#include "platform/device3d.h"
#include "platform/frame_sink.h"
#include "platform/window_messages.h"
#include "render/display/dd_image.h"
#include "render/images/image_lib.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Windows virtual-key codes. VK_F10, used below by name, belongs to the same run as 121, which is
// the number the tree's event log shows.
constexpr int kF2 = 113, kF3 = 114, kF8 = 119, kF11 = 122;

// Records the stock dialogs it shows; its message steps end at once, as when quitting, so a
// dialog waiting for its answer returns.
class DevApp : public kit_test::DisplayApp {
public:
    DevApp() : DisplayApp(false) {}

    // Notes id, header and lines before handing over to the base class, so the entry exists even
    // while a modal dialog is still waiting. Footer and button mode are not recorded.
    Kit::Dialog* DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                          const std::string& footer, int buttonMode) override {
        dialogs.push_back(std::to_string(id) + " " + header + ": " + lines);
        return KitAppBase::DoDialog(id, isModal, header, lines, footer, buttonMode);
    }
    // With quitSteps set, the step reports no update and returns false, which ends a modal wait. A
    // test that needs real updates must clear quitSteps first.
    bool UpdateAppStep(bool& updated) override {
        if (quitSteps) {
            updated = false;
            return false;
        }
        return KitAppBase::UpdateAppStep(updated);
    }
    // Hands the message straight to WindowProc, then empties the queue, so work the handler posted
    // is finished before the caller checks anything. The window is read on each call because a
    // mode switch replaces it.
    void Send(std::uint32_t message, std::uintptr_t wParam) {
        Message msg;
        msg.window = mMainWindow;
        msg.message = message;
        msg.wParam = wParam;
        WindowProc(msg);
        while (DispatchQueuedMessage()) {
        }
    }
    void Key(int key) {
        Send(WM_KEYDOWN, static_cast<std::uintptr_t>(key));
        Send(WM_KEYUP, static_cast<std::uintptr_t>(key));
    }
    // The modifier stays down for the whole press and release of the key, so the handler sees the
    // combination.
    void KeyWith(int modifier, int key) {
        Send(WM_KEYDOWN, static_cast<std::uintptr_t>(modifier));
        Key(key);
        Send(WM_KEYUP, static_cast<std::uintptr_t>(modifier));
    }
    // Sends the real chord, which is a toggle: a second call turns the developer keys off again.
    void DeveloperKeysOn() {
        Send(WM_KEYDOWN, VK_CONTROL);
        Send(WM_KEYDOWN, VK_MENU);
        Key('D');
        Send(WM_KEYUP, VK_MENU);
        Send(WM_KEYUP, VK_CONTROL);
    }

    std::vector<std::string> dialogs;
    bool quitSteps = true;
};

class AppScreenModesTest : public kit_test::HeadlessAppTest {
protected:
    // The frame sink outlives a single test, so it is reset before Init can present anything. The
    // base set-up has to come first because the app is built on the headless platform.
    void SetUp() override {
        HeadlessAppTest::SetUp();
        GetHeadlessFrameSink().Reset();
        app = std::make_unique<DevApp>();
        app->Init();
    }
    // The app goes first, while the platform it uses still stands. Injected device failures are
    // static state and would otherwise leak into the next test.
    void TearDown() override {
        app.reset();
        Device3D::ClearInjectedFailures();
        HeadlessAppTest::TearDown();
    }
    std::vector<std::string> BoxCaptions() {
        std::vector<std::string> captions;
        for (const auto& record : kit_test::RecordedMessageBoxes())
            captions.push_back(record.caption);
        return captions;
    }
    // Gives the first box with this caption, not the latest. The text "(none)" makes a comparison
    // fail readably when no such box was shown.
    std::string BoxText(const std::string& caption) {
        for (const auto& record : kit_test::RecordedMessageBoxes())
            if (record.caption == caption) return record.text;
        return "(none)";
    }

    std::unique_ptr<DevApp> app;
};

TEST_F(AppScreenModesTest, AltEnterSwitchesModesWithNewWindowsAndScreenImages) {
    ASSERT_TRUE(app->mWindowedMode);
    const WindowHandle first = app->mMainWindow;
    // A reference, not a copy, so images handed over during the switch show up here. Clearing it
    // leaves only what the switch itself adds.
    std::vector<Kit::MemoryImage*>& given = app->mTree->destImages;
    given.clear();
    // Windows reports a key pressed while Alt is down as WM_SYSKEYDOWN, so this message alone
    // stands for Alt+Enter.
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_FALSE(app->mWindowedMode);
    EXPECT_FALSE(app->mPhysicallyWindowed);
    EXPECT_NE(app->mMainWindow, first);
    // At least two entries are needed, the null and the new image; with one entry front and back
    // would be the same element.
    ASSERT_GE(given.size(), 2u);
    EXPECT_EQ(given.front(), nullptr); // taken away while the display is rebuilt
    EXPECT_EQ(given.back(), app->mDDInterface->GetScreenImage());
    app->Send(WM_KEYUP, VK_RETURN);
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_TRUE(app->mWindowedMode);
}

TEST_F(AppScreenModesTest, MaximisingGoesFullScreen) {
    app->WindowSys().ShowWindow(app->mMainWindow, SW_SHOWNORMAL);
    // The maximise arrives through the window system and not through Send, so both the system's
    // messages and the app's own queue have to be run before the mode can change.
    windows().InjectMaximize(app->mMainWindow);
    app->WindowSys().PumpMessages();
    while (app->DispatchQueuedMessage()) {
    }
    EXPECT_FALSE(app->mWindowedMode);
}

TEST_F(AppScreenModesTest, SameModeChangesOnlyThreeDUnlessForced) {
    const WindowHandle window = app->mMainWindow;
    // The mode asked for is the current one and the last argument does not force a rebuild, so the
    // window survives and only 3D is turned on.
    app->SwitchScreenMode(true, true, false);
    EXPECT_EQ(app->mMainWindow, window);
    EXPECT_TRUE(app->Is3DAccelerated());
    EXPECT_TRUE(app->m3DChanged);

    // The flag works for one switch: it forces a new window although the mode is the same, and is
    // cleared by that switch. 3D stays on because the call does not mention it.
    app->mForceNextModeSwitch = true;
    app->SwitchScreenMode(true);
    EXPECT_NE(app->mMainWindow, window);
    EXPECT_FALSE(app->mForceNextModeSwitch);
    EXPECT_TRUE(app->Is3DAccelerated());

    const WindowHandle second = app->mMainWindow;
    app->SwitchScreenMode(); // rebuilds the current mode
    EXPECT_NE(app->mMainWindow, second);
    EXPECT_TRUE(app->mWindowedMode);
}

TEST_F(AppScreenModesTest, UnavailableModesExplainThemselvesInsteadOfSwitching) {
    app->mWindowedUnavailable = true;
    app->SwitchScreenMode(true, false, true); // windowed is not to be had: full screen
    EXPECT_FALSE(app->mWindowedMode);
    app->Send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_FALSE(app->mWindowedMode);
    // The list holds exactly one entry, so the forced switch above fell back to full screen
    // silently and only Alt+Enter explained itself. DoDialog could return because quitSteps is
    // set.
    EXPECT_EQ(app->dialogs,
              (std::vector<std::string>{
                  "4321 No Windowed Mode: Windowed mode not available on this desktop resolution."}));
    EXPECT_EQ(app->GetDialog(4321), nullptr); // killed after its answer

    app->dialogs.clear();
    app->mWindowedUnavailable = false;
    // The opposite case is set up through the fields, without rebuilding the display, and the
    // message is asked for directly.
    app->mFullScreenUnavailable = true;
    app->mWindowedMode = true;
    app->ShowScreenModeUnavailable();
    EXPECT_EQ(app->dialogs, (std::vector<std::string>{
                                "4321 No FullScreen Mode: FullScreen mode not available on this system."}));
}

TEST_F(AppScreenModesTest, DeveloperKeysAreOffUntilControlAltD) {
    app->Key(VK_F10);
    EXPECT_EQ(app->mFrozen, 0);
    app->DeveloperKeysOn();
    EXPECT_TRUE(app->mDeveloperKeysOn);
    // F10 has three meanings: alone it freezes, with Shift it brings mFrozen back to 0, and with
    // Control it switches the speed between a quarter and normal. Both speeds are exact in binary,
    // so they can be compared with ==.
    app->Key(VK_F10);
    EXPECT_EQ(app->mFrozen, 1);
    app->KeyWith(VK_SHIFT, VK_F10);
    EXPECT_EQ(app->mFrozen, 0);
    app->KeyWith(VK_CONTROL, VK_F10);
    EXPECT_EQ(app->mSpeedMultiplier, 0.25);
    app->KeyWith(VK_CONTROL, VK_F10);
    EXPECT_EQ(app->mSpeedMultiplier, 1.0);
    // Used keys stop there; others reach the tree.
    EXPECT_EQ(std::count(app->mTree->events.begin(), app->mTree->events.end(), "keydown 121"), 1);
}

// Ctrl+Alt+D confirms each toggle with a generated sound played once through PlaySample; the
// sound is made once and keeps its id.
TEST_F(AppScreenModesTest, ControlAltDPlaysTheConfirmationSoundOnEveryToggle) {
    ASSERT_NE(app->mSoundManager, nullptr);
    AudioMixer* mixer = app->mSoundManager->Mixer();
    ASSERT_NE(mixer, nullptr);
    // Sounds may already exist, so the test compares against this count and not against a fixed
    // number.
    const int sounds = app->mSoundManager->GetNumSounds();
    mixer->ClearRecords();
    app->Key('D'); // without the modifiers: an ordinary key
    app->DeveloperKeysOn();
    app->DeveloperKeysOn();
    EXPECT_FALSE(app->mDeveloperKeysOn);
    // Other kinds of record are left out; what remains is the order of loads and plays. Two
    // toggles give one load and two plays with the same value, and the plain D adds nothing.
    std::vector<std::string> requests;
    for (const AudioRecord& record : mixer->Records()) {
        if (record.kind == AudioRecord::Kind::SoundLoad)
            requests.push_back("load " + record.name + " " + std::to_string(record.value));
        if (record.kind == AudioRecord::Kind::VoicePlay)
            requests.push_back("play " + std::to_string(record.value));
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"load generated:menu_command 1764", "play 0", "play 0"}));
    EXPECT_EQ(app->mSoundManager->GetNumSounds(), sounds + 1);
    // Each instance releases itself when the sound has ended.
    for (int channel = 0; channel < Kit::SoundManager::kMaxInstances; ++channel) {
        // A channel without an instance gives null and is passed over.
        if (Kit::DSoundInstance* instance = app->mSoundManager->GetChannel(channel)) {
            EXPECT_TRUE(instance->GetAutoRelease()) << channel;
        }
    }
}

TEST_F(AppScreenModesTest, FrozenGameRunsOneLastUpdateThenStandsStill) {
    app->DeveloperKeysOn();
    app->Key(VK_F10);
    bool updated = false;
    // From here UpdateAppStep reaches the base class. The loop then moves the clock by 20 × 10 =
    // 200 ms, in which a running game would update more than once.
    app->quitSteps = false;
    const int before = app->mTree->updates;
    for (int i = 0; i < 20; ++i) {
        kit_test::AdvanceClock(10);
        (void)app->UpdateAppStep(updated);
    }
    EXPECT_EQ(app->mTree->updates, before + 1);
}

TEST_F(AppScreenModesTest, StatisticsOverlayCountsFramesAndDrawsInTheCorner) {
    app->DeveloperKeysOn();
    app->Key(kF3);
    ASSERT_TRUE(app->mShowStats);
    // Everything is marked dirty so that DrawDirty has something to draw and presents a frame.
    app->mTree->MarkAllDirty();
    ASSERT_TRUE(app->DrawDirty());
    EXPECT_EQ(app->GetStatsFrameRate(), 0); // shown at once, as 0
    const Frame& frame = GetHeadlessFrameSink().LastFrame();
    // (1023, 767) is the bottom right pixel of the 1024 × 768 display. The mask drops the top
    // byte, leaving only the colour.
    EXPECT_EQ(frame.At(1023, 767) & 0xFFFFFF, 0u);   // the overlay's black
    EXPECT_GT((frame.At(0, 0) >> 16) & 0xFF, 0xF0u); // the tree's red
    // 20 frames, 50 ms apart, make 1000 ms, enough for the counter to replace its first 0 with a
    // measured rate.
    for (int i = 0; i < 20; ++i) {
        kit_test::AdvanceClock(50);
        app->mTree->MarkAllDirty();
        (void)app->DrawDirty();
    }
    EXPECT_EQ(app->GetStatsFrameRate(), 20); // 20 frames in a second
    app->KeyWith(VK_SHIFT, kF3);
    EXPECT_EQ(app->mStatsMode, 1);
    app->KeyWith(VK_SHIFT, kF3);
    EXPECT_EQ(app->mStatsMode, 0);
    app->Key(kF3);
    EXPECT_FALSE(app->mShowStats);
}

TEST_F(AppScreenModesTest, ThreeDKeyAndVideoStats) {
    app->DeveloperKeysOn();
    app->KeyWith(VK_SHIFT, kF8);
    EXPECT_TRUE(app->Is3DAccelerated());
    EXPECT_EQ(BoxText("Mode Switch"), "3D-Mode: ON");
    // Injected while 3D is on: the first Shift+F8 only turns it off, and the second has to query
    // the device, fails and leaves the app in software mode.
    Device3D::InjectFailure(DeviceCall::QueryDevice);
    app->Send(WM_KEYDOWN, VK_SHIFT);
    app->Key(kF8); // off
    app->Key(kF8); // cannot start: software again
    app->Send(WM_KEYUP, VK_SHIFT);
    EXPECT_FALSE(app->Is3DAccelerated());
    EXPECT_TRUE(app->m3DChanged);

    app->Key(kF8);
    const std::string stats = BoxText("Video Stats");
    // rfind with position 0 equals 0 only if the text starts with this prefix. What follows it is
    // left open.
    EXPECT_EQ(stats.rfind("3D-Mode is Off (3D is ", 0), 0u) << stats;
    EXPECT_NE(stats.find("Video Memory: 0/0 KB\r\n"), std::string::npos);
    EXPECT_NE(stats.find("Num Sounds: "), std::string::npos);
    EXPECT_NE(stats.find("Palette8: 0 - 0 KB\r\n"), std::string::npos);
}

TEST_F(AppScreenModesTest, ProfilerAndLiveConstantKeys) {
    {
        // The report measures the processor once, spinning on the real clock.
        SystemClock real;
        ScopedClock active(real);
        (void)Kit::GetCpuSpeed();
    }
    app->DeveloperKeysOn();
    // The report is looked for after the second press.
    app->Key(kF2);
    app->Key(kF2);
    EXPECT_EQ(BoxText("Perf Results").rfind("Total Time:", 0), 0u);
    app->Send(WM_SYSKEYDOWN, VK_MENU);
    app->Send(WM_SYSKEYDOWN, 'R');
    EXPECT_EQ(BoxText("MODVAL WARNING!"), "WARNING: No file changes detected.  Files parsed: \r\n  none");
    // No key-up was sent for Alt, so the tree would still count it as down if the handler had not
    // cleared its key state.
    EXPECT_FALSE(app->mTree->IsKeyDown(VK_MENU)); // every key forgotten as down
}

TEST_F(AppScreenModesTest, ScreenshotTakesTheNextNumber) {
    const std::string folder = Kit::GetAppDataFolder() + "_screenshots/";
    std::filesystem::create_directories(folder);
    // The highest number counts, not the first gap: 1 and 7 give 8. "imageX" has no number and
    // "other9" has another prefix, so neither has a say.
    for (const char* name : {"image1.png", "image7.png", "imageX.png", "other9.png"})
        writeFile(folder + name, "x");
    // The screenshot needs a drawn screen, and the red pixel checked below comes from this frame.
    app->mTree->MarkAllDirty();
    (void)app->DrawDirty();
    app->DeveloperKeysOn();
    app->Key(kF11);
    auto shot = ImageLib::GetImage(folder + "image8.png", false);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 1024);
    EXPECT_GT((shot->GetBits()[0] >> 16) & 0xFF, 0xF0u);
    // Green and blue can be compared exactly because PNG is lossless.
    EXPECT_EQ(shot->GetBits()[0] & 0xFFFF, 0u);
}

TEST_F(AppScreenModesTest, ImageDumpListsEveryImageWithThumbnails) {
    const std::string dump = Kit::GetAppDataFolder() + "_dump/";
    std::filesystem::create_directories(dump);
    writeFile(dump + "stale.txt", "old");

    // Both images are tied to the app and live until the test ends, so they are still there when
    // the dump lists them.
    Kit::MemoryImage ten(app.get());
    ten.Create(10, 10);
    std::fill(ten.GetBits(), ten.GetBits() + 100, 0xFF0000FFu);
    // The pixels were written directly through GetBits, so the image has to be told that they
    // changed.
    ten.BitsChanged();
    Kit::MemoryImage one(app.get());
    one.Create(1, 1);
    one.GetBits()[0] = 0xFF00FF00u;
    one.BitsChanged();

    app->DeveloperKeysOn();
    app->KeyWith(VK_SHIFT, kF11);
    // The dump clears old files out of its folder first.
    EXPECT_FALSE(fileExists(dump + "stale.txt"));
    const std::string html = readFile(dump + "imagelist.html");
    EXPECT_EQ(html.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
    EXPECT_NE(html.find("Total Image Allocation: "), std::string::npos);
    // 10 × 10 pixels of 4 bytes each make the 400 bytes.
    EXPECT_NE(html.find("<TD ALIGN=RIGHT>10 x 10<BR>400 bytes</TD>\n<TD>mBits<BR>400</TD>\n"),
              std::string::npos);
    EXPECT_NE(html.find("<TD>Totals</TD>"), std::string::npos);
    const std::string end = "</TABLE></CENTER></BODY></HTML>";
    EXPECT_EQ(html.substr(html.size() - end.size()), end);

    // The 1 × 1 image is the smallest: row 0; its thumbnail repeats its pixel.
    auto thumb = ImageLib::GetImage(dump + "thumb0000.jpg", false);
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(thumb->GetWidth(), 64);
    ASSERT_EQ(thumb->GetHeight(), 64);
    // First, middle and last pixel of 64 × 64: 2080 is row 32, column 32. The limits are loose
    // because JPEG does not keep colours exactly.
    for (int i : {0, 2080, 4095}) {
        const std::uint32_t p = thumb->GetBits()[i];
        EXPECT_LT((p >> 16) & 0xFF, 40u);
        EXPECT_GT((p >> 8) & 0xFF, 215u);
    }
    EXPECT_NE(ImageLib::GetImage(dump + "img0000.png", false), nullptr);
}

} // namespace
