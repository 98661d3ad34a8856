// The application's cursor (system cursors by number, custom images as the display's software
// cursor, the demo's "not allowed" cursor) and its volumes (mutes, master gain, samples).

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "framework/sound/ds_sound_manager.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_instance.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/images/memory_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using kit_test::DisplayApp;

// Gives each test an initialised application with the mouse marked as inside the window; otherwise
// every cursor number would show the arrow.
class AppCursorTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        mApp = std::make_unique<DisplayApp>(false);
        mApp->Init();
        mApp->mMouseIn = true;
    }
    void TearDown() override {
        // The application goes first, while the headless environment it runs in still exists.
        mApp.reset();
        HeadlessAppTest::TearDown();
    }
    platform::CursorHandle Shown() const { return mApp->WindowSys().GetCursor(); }
    platform::CursorHandle System(int id) const { return mApp->WindowSys().LoadSystemCursor(id); }
    // Whether the display's software cursor is the image (asking changes nothing when it is).
    bool DisplayCursorIs(const boost::intrusive_ptr<Kit::Image>& image) const {
        // SetCursorImage reports whether it changed anything, so false means the image was already
        // set. When the answer is no, the question itself installs the image, so a failed check
        // also alters what later checks in that test see.
        return !mApp->mDDInterface->SetCursorImage(image);
    }
    // The image is left empty because the tests compare only which object is set, never its
    // pixels.
    static boost::intrusive_ptr<Kit::Image> MakeCursorImage() {
        boost::intrusive_ptr<Kit::Image> image(new Kit::MemoryImage());
        return image;
    }

    std::unique_ptr<DisplayApp> mApp;
};

// Unknown numbers, such as 14 and -3, fall back to the arrow, while 11 and 12 deliberately show no
// cursor. 13 shares the pointing hand with 1. GetCursor returns the number as given, even for the
// unknown ones.
TEST_F(AppCursorTest, NumbersShowTheirSystemCursors) {
    struct Case {
        int number;
        int id; // 0: no cursor; -1 pointing hand; -2 grabbing hand
    };
    const Case cases[] = {
        {0, platform::IDC_ARROW},
        {1, -1},
        {2, -2},
        {3, platform::IDC_IBEAM},
        {4, platform::IDC_NO},
        {5, platform::IDC_SIZEALL},
        {6, platform::IDC_SIZENESW},
        {7, platform::IDC_SIZENS},
        {8, platform::IDC_SIZENWSE},
        {9, platform::IDC_SIZEWE},
        {10, platform::IDC_WAIT},
        {11, 0},
        {12, 0},
        {13, -1},
        {14, platform::IDC_ARROW},
        {-3, platform::IDC_ARROW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        mApp->SetCursor(c.number);
        EXPECT_EQ(mApp->GetCursor(), c.number);
        // The two hands are handles kept by the application and not system cursors, so the table
        // marks them with negative values.
        const platform::CursorHandle expected = c.id == -1   ? mApp->mPointingHandCursor
                                                : c.id == -2 ? mApp->mGrabbingHandCursor
                                                : c.id == 0  ? platform::CursorHandle::None
                                                             : System(c.id);
        EXPECT_EQ(Shown(), expected);
    }
    // Without this, a hand that failed to load would equal the "no cursor" handle and the
    // comparisons above could pass for nothing.
    EXPECT_NE(mApp->mPointingHandCursor, platform::CursorHandle::None);

    // Outside the window, or after a crash, always the arrow.
    mApp->SetCursor(3);
    mApp->mMouseIn = false;
    // Writing mMouseIn directly shows nothing by itself; EnforceCursor works the visible cursor
    // out again. SetCursor does so on its own.
    mApp->EnforceCursor();
    EXPECT_EQ(Shown(), System(platform::IDC_ARROW));
    mApp->mMouseIn = true;
    mApp->mCrashed = true;
    // Number 11 normally hides the cursor, so seeing the arrow proves that the crash state wins
    // over the number.
    mApp->SetCursor(11);
    EXPECT_EQ(Shown(), System(platform::IDC_ARROW));
}

// Giving a number an image only stores it; it appears when that number is the current cursor. The
// display then draws it and the system cursor is hidden, so that two pointers are not seen at
// once.
TEST_F(AppCursorTest, CustomImagesBecomeTheSoftwareCursor) {
    const boost::intrusive_ptr<Kit::Image> hand = MakeCursorImage();
    const boost::intrusive_ptr<Kit::Image> busy = MakeCursorImage();
    mApp->SetCursorImage(3, hand);
    mApp->SetCursorImage(12, busy);
    // Cleared so that the next check can see that SetCursor itself asks for the redraw, which a
    // cursor drawn by the display needs.
    mApp->mForceRedraw = false;
    mApp->SetCursor(3);
    EXPECT_TRUE(mApp->mForceRedraw);
    EXPECT_TRUE(DisplayCursorIs(hand));
    EXPECT_EQ(Shown(), platform::CursorHandle::None);

    // Custom cursors off: only number 12 keeps its image.
    mApp->mForceRedraw = false;
    // The current number is still 3, so the switch takes effect at once: the image goes and the
    // system's text cursor returns.
    mApp->EnableCustomCursors(false);
    EXPECT_TRUE(mApp->mForceRedraw);
    EXPECT_TRUE(DisplayCursorIs(nullptr));
    EXPECT_EQ(Shown(), System(platform::IDC_IBEAM));
    mApp->SetCursor(12);
    EXPECT_TRUE(DisplayCursorIs(busy));
    EXPECT_EQ(Shown(), platform::CursorHandle::None);

    // Numbers outside 0 to 15 are ignored.
    mApp->SetCursorImage(16, hand);
    mApp->SetCursorImage(-1, hand);
    EXPECT_TRUE(DisplayCursorIs(busy));
    mApp->EnableCustomCursors(true);
    // 15 is a valid number but has no image here, so it clears the previous software cursor and
    // shows the arrow.
    mApp->SetCursor(15);
    EXPECT_TRUE(DisplayCursorIs(nullptr));
    EXPECT_EQ(Shown(), System(platform::IDC_ARROW));

    // A null image removes the custom cursor.
    mApp->SetCursorImage(3, nullptr);
    mApp->SetCursor(3);
    EXPECT_TRUE(DisplayCursorIs(nullptr));
    EXPECT_EQ(Shown(), System(platform::IDC_IBEAM));
}

// During playback two pointers exist: the recorded one, drawn by the display, and the user's real
// one. The recorded one keeps its image even with custom cursors switched off. The real one shows
// "not allowed" inside the window and the arrow outside, and moving it leaves the recorded one
// unchanged.
TEST_F(AppCursorTest, DuringDemoPlaybackTheRealMouseShowsNotAllowedInsideTheWindow) {
    const boost::intrusive_ptr<Kit::Image> hand = MakeCursorImage();
    mApp->EnableCustomCursors(false);
    mApp->mDemoPlaying = true;
    mApp->SetCursorImage(1, hand);
    platform::WindowSystem& windows = mApp->WindowSys();
    // SetCursorPos takes screen coordinates, so the point inside the window has to be converted
    // first; -5 further down lies just left of the client area.
    windows.SetCursorPos(windows.ClientToScreen(mApp->mMainWindow, platform::Point{10, 10}));
    mApp->SetCursor(1);
    EXPECT_TRUE(DisplayCursorIs(hand));
    EXPECT_EQ(Shown(), System(platform::IDC_NO));
    windows.SetCursorPos(windows.ClientToScreen(mApp->mMainWindow, platform::Point{-5, 10}));
    mApp->EnforceCursor();
    EXPECT_TRUE(DisplayCursorIs(hand));
    EXPECT_EQ(Shown(), System(platform::IDC_ARROW));
}

// --- volumes ---------------------------------------------------------------------------------------

class RecordingMusic final : public Kit::MusicInterface {
public:
    // Keeps every volume sent, so back() is the one in force after the last call.
    void SetMusicVolume(double volume) override { volumes.push_back(volume); }
    std::vector<double> volumes;
};

class RecordingInstance final : public Kit::SoundInstance {
public:
    // Does nothing, because the instance is a member of the sound manager below and must not be
    // deleted through this interface.
    void Release() override {}
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int value) override { pan = value; }
    bool Play(bool looping, bool releaseWhenDone) override {
        plays.push_back({looping, releaseWhenDone});
        return true;
    }
    void Stop() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return false; }
    double GetVolume() override { return 1.0; }
    std::vector<std::pair<bool, bool>> plays;
    int pan = 0;
};

// The silent manager, handing out one recorded instance (or none).
class RecordingSounds final : public Kit::DSoundManager {
public:
    RecordingSounds() : DSoundManager(platform::WindowHandle::None, false) {}
    // Logs each request before deciding, so a refused sound still shows up. The same instance is
    // returned for every number and remains owned by the manager.
    Kit::SoundInstance* GetSoundInstance(int soundId) override {
        requested.push_back(soundId);
        return giveInstance ? &instance : nullptr;
    }
    RecordingInstance instance;
    std::vector<int> requested;
    bool giveInstance = true;
};

class AppVolumeTest : public kit_test::HeadlessAppTest {};

// The music log and the sound manager show what is applied, while GetMusicVolume shows what is
// stored; muting may change only the first. Mutes are counted, so two of them need two unmutes
// before sound returns.
TEST_F(AppVolumeTest, MutesSilenceBothAndOnlyTheUsersOwnCount) {
    DisplayApp app(false);
    auto music = std::make_unique<RecordingMusic>();
    // Kept because the move below empties the unique_ptr; the pointer stays valid as long as the
    // application holds the object.
    RecordingMusic* musicLog = music.get();
    app.mMusicInterface = std::move(music);
    app.mSoundManager = std::make_unique<Kit::DSoundManager>(platform::WindowHandle::None, false);

    app.SetMusicVolume(0.7);
    app.SetSfxVolume(0.6);
    EXPECT_DOUBLE_EQ(musicLog->volumes.back(), 0.7);
    EXPECT_DOUBLE_EQ(app.mSoundManager->GetVolume(), 0.6);

    // An unmute without a mute must leave both counts at 0; a count of -1 would make the next mute
    // ineffective.
    app.Unmute(true); // nothing to undo
    EXPECT_EQ(app.mMuteDepth, 0);
    EXPECT_EQ(app.mAutoMuteDepth, 0);

    app.Mute(true);
    app.Mute(true);
    app.Unmute(true);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_DOUBLE_EQ(musicLog->volumes.back(), 0.0);
    EXPECT_DOUBLE_EQ(app.mSoundManager->GetVolume(), 0.0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.7); // the stored volumes stay
    // A volume set while muted is stored but not applied. The last unmute then brings 0.3, not the
    // 0.6 from before the mute.
    app.SetSfxVolume(0.3);
    EXPECT_DOUBLE_EQ(app.mSoundManager->GetVolume(), 0.0);
    app.Unmute(true);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_DOUBLE_EQ(musicLog->volumes.back(), 0.7);
    EXPECT_DOUBLE_EQ(app.mSoundManager->GetVolume(), 0.3);

    // An automatic unmute of the user's own mute never leaves a negative automatic depth,
    // which would make the settings record a mute the user did not make.
    app.Mute(false);
    app.Unmute(true);
    EXPECT_EQ(app.mMuteDepth, 0);
    EXPECT_EQ(app.mAutoMuteDepth, 0);
}

// Without a sound manager the master volume reads 0, setting it still updates the effects volume,
// and playing a sample is harmless. With one, the new value can be read back from both getters.
TEST_F(AppVolumeTest, MasterVolumeIsTheManagersGainAndSamplesPlayOnce) {
    DisplayApp app(false);
    EXPECT_DOUBLE_EQ(app.GetMasterVolume(), 0.0);
    app.SetMasterVolume(0.25); // without a manager only the effects volume is kept
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.25);
    app.PlaySample(3);

    auto sounds = std::make_unique<RecordingSounds>();
    RecordingSounds* log = sounds.get();
    app.mSoundManager = std::move(sounds);
    app.SetMasterVolume(0.4);
    EXPECT_DOUBLE_EQ(app.GetMasterVolume(), 0.4);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.4);
    EXPECT_DOUBLE_EQ(log->GetVolume(), 1.0); // stored, not applied

    app.PlaySample(5);
    app.PlaySample(6, -300);
    EXPECT_EQ(log->requested, (std::vector<int>{5, 6}));
    ASSERT_EQ(log->instance.plays.size(), 2u);
    // The pair is looping and release when done: a sample plays once and then gives its instance
    // back, as PlaySample returns nothing that the caller could release.
    EXPECT_EQ(log->instance.plays[0], std::make_pair(false, true));
    EXPECT_EQ(log->instance.pan, -300);
    log->giveInstance = false;
    app.PlaySample(7, 100);
    // The manager refused an instance, so nothing was played and the count stays at 2; PlaySample
    // has to check for null before it sets the pan.
    EXPECT_EQ(log->instance.plays.size(), 2u);
}

} // namespace
