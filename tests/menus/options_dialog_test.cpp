// The options box on a headless game application: the boxes' states on joining, live volumes,
// the test sound's pace, the screen mode switched by other means, the forced full screen
// springing back, and what closing applies and saves.

#include "menus/dialogs/options_dialog.h"

#include "base/settings_store.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/tb_app.h"
#include "game/texts.h"
#include "platform/ini_file.h"
#include "render/fonts/font.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

// Records the screen-mode switches and the unavailable-mode messages.
class OptionsApp : public interface_test::TestApp {
public:
    using TestApp::SwitchScreenMode;
    using TestApp::TestApp;
    // Records each request (true means windowed) and carries it out only while applySwitches is
    // set. By default a test therefore sees what the dialog asked for without the override
    // changing the mode.
    void SwitchScreenMode(bool windowed) override {
        switches.push_back(windowed);
        if (applySwitches) TestApp::SwitchScreenMode(windowed);
    }
    void ShowScreenModeUnavailable() override { ++unavailable; }
    // Full screen with 3D on the headless 1920 x 1080 desktop, where the widescreen switch
    // decides the presentation; the dialog's switches then reach the display.
    void goFullScreen3D() {
        applySwitches = true;
        // The qualified call runs the base version directly, so this switch does not pass through
        // the recording override on its way in.
        TestApp::SwitchScreenMode(false, true, true);
    }
    [[nodiscard]] Kit::Rect presentation() const { return mDDInterface->GetPresentationRect(); }
    std::vector<bool> switches;
    int unavailable = 0;
    bool applySwitches = false;
};

class OptionsTest : public InterfaceAppTest {
protected:
    // The base fixture has already built an app, which is shut down and destroyed before the
    // recording app is built on the same wiring, so the two never live side by side.
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->Shutdown();
        mApp.reset();
        auto app = std::make_unique<OptionsApp>(mWiring);
        // A plain view of the app that mApp owns, taken before the move. It is valid only until
        // mApp is reset.
        mOptionsApp = app.get();
        mApp = std::move(app);
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        mApp->windowAnimationTime = 0.5f;
        (void)mApp->takeSounds();
        // This flag is static and outlives a single app, so a value left by an earlier test would
        // otherwise reach the first update of the box.
        TbApp::screenModeChanged = false;
    }
    // The boxes go first, while the app and its widget manager still exist.
    void TearDown() override {
        menu_test::dropOpenBoxes(*mApp);
        InterfaceAppTest::TearDown();
    }
    // Returns the box once its appearing animation has ended. The cap of 200 updates keeps a box
    // that never finishes from hanging the run.
    OptionsDialog* open() {
        auto* box = new OptionsDialog("interface/options.xml", mApp.get());
        box->createControls();
        box->Resize(0, 0, 1024, 768);
        mApp->GetWidgetManager()->AddWidget(box);
        for (int i = 0; i < 200 && box->isAppearing(); ++i)
            box->Update();
        return box;
    }
    static void close(OptionsDialog& box) {
        box.ButtonDepress(OptionsDialog::kOk);
        // A null mWidgetManager marks that the box has left the manager. The box is still read at
        // that point, so it must not be deleted before the loop ends.
        for (int i = 0; i < 200 && box.mWidgetManager != nullptr; ++i)
            box.Update();
    }
    // Compares whole entries, so an id that merely begins with the same letters is not counted.
    static int count(const std::vector<std::string>& sounds, const std::string& id) {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), "play " + id));
    }
    OptionsApp* mOptionsApp = nullptr;
};

// On a 4:3 run the widescreen box changes nothing in sight, so the box says what it does: a line
// under its label, on the panel above the OK button, its words on one line of its own width.
TEST_F(OptionsTest, TheWidescreenBoxSaysWhatItDoes) {
    OptionsDialog* box = open();
    const std::string label = mApp->texts->getText("OPTIONS_WIDESCREEN");
    const CommonMenuWidget::Label* own = nullptr;
    const CommonMenuWidget::Label* note = nullptr;
    for (const CommonMenuWidget::Label& line : box->labels()) {
        // The note is found by order: the first label listed after the widescreen one. Labels
        // before it are passed over because own is still null.
        if (line.text == label)
            own = &line;
        else if (own != nullptr && note == nullptr)
            note = &line;
    }
    ASSERT_NE(own, nullptr);
    ASSERT_NE(note, nullptr) << "no line under the widescreen box's label";
    EXPECT_NE(note->text.find("wide"), std::string::npos) << note->text;
    EXPECT_GE(note->rect.mY, own->rect.mY + own->rect.mHeight);
    // 512 is half of the 1024 width given in open(), so the note must end within the left half.
    EXPECT_LE(note->rect.mX + note->rect.mWidth, 512);
    EXPECT_LE(note->rect.mY + note->rect.mHeight, 262); // the OK button's top
    ASSERT_NE(note->font, nullptr);
    EXPECT_LE(note->font->StringWidth(note->text), note->rect.mWidth) << note->text;
}

TEST_F(OptionsTest, ClosingUnchangedStillSwitchesToTheCurrentModeAndTheSwitchesReachEveryProfile) {
    (void)mApp->profiles->addProfile("Second");
    OptionsDialog* box = open();
    EXPECT_EQ(box->box(OptionsDialog::kFullscreen)->IsChecked(), !mApp->mWindowedMode);
    EXPECT_TRUE(box->box(OptionsDialog::kEyecandies)->IsChecked());
    EXPECT_TRUE(box->box(OptionsDialog::kTips)->IsChecked());
    // The boxes and the profile fields have opposite senses: an unchecked box must end up as a
    // disable flag set to true.
    box->box(OptionsDialog::kEyecandies)->SetChecked(false);
    box->box(OptionsDialog::kTips)->SetChecked(false);
    close(*box);
    // Exactly one switch is expected. The override only recorded it, so mWindowedMode still holds
    // the mode from before closing.
    EXPECT_EQ(mOptionsApp->switches, std::vector<bool>{mApp->mWindowedMode});
    ASSERT_EQ(mApp->profiles->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(mApp->profiles->at(i)->disableEyeCandies);
        EXPECT_TRUE(mApp->profiles->at(i)->disableTips);
    }
}

TEST_F(OptionsTest, WhatTheBoxChangedIsThereAfterARestartOnTheSameFolder) {
    // The 4:3 picture centred on the 1920 x 1080 desktop: 1080 * 4 / 3 = 1440 wide, leaving (1920
    // - 1440) / 2 = 240 on each side.
    const Kit::Rect pillarBox(240, 0, 1440, 1080);
    const Kit::Rect whole(0, 0, 1024, 768);
    (void)mApp->profiles->addProfile("Second");
    mOptionsApp->goFullScreen3D();
    ASSERT_FALSE(mApp->mWindowedMode);
    ASSERT_TRUE(mApp->Is3DAccelerated());
    EXPECT_EQ(mOptionsApp->presentation(), mApp->isWideScreenMode() ? pillarBox : whole);
    OptionsDialog* box = open();
    box->SliderMoved(OptionsDialog::kMusic, 0.25);
    box->SliderMoved(OptionsDialog::kSfx, 0.75);
    // Flipped from its present state, so that the test makes a real change whichever way the
    // setting starts.
    const bool widescreen = !box->box(OptionsDialog::kWidescreen)->IsChecked();
    box->box(OptionsDialog::kWidescreen)->SetChecked(widescreen);
    box->box(OptionsDialog::kCursor)->SetChecked(false);
    box->box(OptionsDialog::kEyecandies)->SetChecked(false);
    box->box(OptionsDialog::kTips)->SetChecked(false);
    close(*box);
    deleteQueued();
    // The presentation follows the box at once, in the same screen mode.
    EXPECT_FALSE(mApp->mWindowedMode);
    EXPECT_EQ(mApp->isWideScreenMode(), widescreen);
    EXPECT_EQ(mOptionsApp->presentation(), widescreen ? pillarBox : whole);

    const std::string settings = Kit::GetSettingsFilePath();
    // Reads the file at each call, so the checks below see what it holds after the restart.
    const auto stored = [&](const char* key) {
        return platform::GetIniString("settings", key, "", settings);
    };
    mApp->Shutdown();
    // Destroys the app that mOptionsApp points to; from here on the test must go through again.
    mApp.reset();
    auto restarted = std::make_unique<OptionsApp>(mWiring);
    OptionsApp* again = restarted.get();
    mApp = std::move(restarted);
    mApp->Init();
    ASSERT_TRUE(mApp->mInitialized);
    // A new app starts with applySwitches off and has to be put in full screen again before its
    // presentation can be compared.
    again->goFullScreen3D();
    EXPECT_EQ(again->presentation(), widescreen ? pillarBox : whole);
    EXPECT_EQ(mApp->isWideScreenMode(), widescreen);
    // Volumes are stored as whole percentages behind a type prefix: 0.25 becomes dw:25.
    EXPECT_EQ(stored("MusicVolume"), "dw:25");
    EXPECT_EQ(stored("SfxVolume"), "dw:75");
    EXPECT_EQ(stored("WideScreenMode"), widescreen ? "dw:1" : "dw:0");
    EXPECT_EQ(stored("CustomCursors"), "dw:0");
    EXPECT_DOUBLE_EQ(mApp->GetMusicVolume(), 0.25);
    EXPECT_DOUBLE_EQ(mApp->GetSfxVolume(), 0.75);
    ASSERT_EQ(mApp->profiles->count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(mApp->profiles->at(i)->playerName);
        EXPECT_TRUE(mApp->profiles->at(i)->disableEyeCandies);
        EXPECT_TRUE(mApp->profiles->at(i)->disableTips);
    }
}

TEST_F(OptionsTest, SlidersAreLiveAndTheTestSoundWaitsFourteenUpdates) {
    OptionsDialog* box = open();
    (void)mApp->takeSounds();
    box->SliderMoved(OptionsDialog::kMusic, 0.25);
    EXPECT_DOUBLE_EQ(mApp->GetMusicVolume(), 0.25);
    std::vector<int> playedAt;
    // Each round moves the slider, collects the sounds and then runs one update, so the difference
    // between two round numbers is the updates between two sounds. With a first sound in round 0,
    // the next would fall in 14 and 28.
    for (int update = 0; update < 40; ++update) {
        box->SliderMoved(OptionsDialog::kSfx, 0.5);
        if (count(mApp->takeSounds(), OptionsDialog::kTestSound) > 0) playedAt.push_back(update);
        box->Update();
    }
    EXPECT_DOUBLE_EQ(mApp->GetSfxVolume(), 0.5);
    // With fewer than two sounds the loop below would compare nothing and pass.
    ASSERT_GE(playedAt.size(), 2u);
    for (std::size_t i = 1; i < playedAt.size(); ++i)
        EXPECT_EQ(playedAt[i] - playedAt[i - 1], 14);
}

TEST_F(OptionsTest, TheBoxesAndSliderPlayTheirSounds) {
    OptionsDialog* box = open();
    (void)mApp->takeSounds();
    IFaceCheckBox* tips = box->box(OptionsDialog::kTips);
    tips->MouseEnter();
    tips->MouseDown(1, 1, 0, 1);
    box->slider(OptionsDialog::kMusic)->MouseDown(1, 1, 1);
    // Taken once and kept, because taking the sounds also clears them and all three counts need
    // the same list.
    const std::vector<std::string> sounds = mApp->takeSounds();
    EXPECT_EQ(count(sounds, "checkbox_hover"), 1);
    EXPECT_EQ(count(sounds, "checkbox_click"), 1);
    EXPECT_EQ(count(sounds, "slider_click"), 1);
}

TEST_F(OptionsTest, AModeSwitchedElsewhereShowsOnTheNextUpdate) {
    OptionsDialog* box = open();
    IFaceCheckBox* fullscreen = box->box(OptionsDialog::kFullscreen);
    const bool before = fullscreen->IsChecked();
    // The box shows full screen while this field means windowed, so copying the box's state
    // selects the opposite mode: checked (full screen) gives windowed.
    mApp->mWindowedMode = before; // Alt+Enter: the other mode
    // Raised by hand, since writing the field directly goes through no switch that could announce
    // it.
    TbApp::screenModeChanged = true;
    box->Update();
    EXPECT_EQ(fullscreen->IsChecked(), !before);
    EXPECT_FALSE(TbApp::screenModeChanged);
}

TEST_F(OptionsTest, AForcedFullScreenSpringsBackWithTheMessage) {
    mApp->mWindowedUnavailable = true;
    OptionsDialog* box = open();
    IFaceCheckBox* fullscreen = box->box(OptionsDialog::kFullscreen);
    EXPECT_TRUE(fullscreen->IsChecked());
    // The click would clear the box; it must be checked again straight after, with one message
    // shown.
    fullscreen->MouseDown(1, 1, 0, 1);
    EXPECT_TRUE(fullscreen->IsChecked());
    EXPECT_EQ(mOptionsApp->unavailable, 1);
    close(*box);
    // The single false is a request for full screen.
    EXPECT_EQ(mOptionsApp->switches, std::vector<bool>{false});
}

} // namespace

namespace {

// Every label of the sample box fits its line: no word is broken ("Widescree" / "n") and no label
// wraps into the row below or runs into a neighbour.
TEST_F(OptionsTest, EveryLabelOfTheSampleBoxFitsOnItsLine) {
    OptionsDialog* box = open();
    // Guards against an empty or short list, on which the loops would pass without checking much.
    ASSERT_GE(box->labels().size(), 7u);
    const auto& labels = box->labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i].text);
        ASSERT_NE(labels[i].font, nullptr);
        EXPECT_LE(labels[i].font->StringWidth(labels[i].text), labels[i].rect.mWidth);
        EXPECT_LE(labels[i].font->GetHeight(), labels[i].rect.mHeight + 4);
        // Starting at i + 1 compares each pair once and never a label with itself.
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const Kit::Rect& a = labels[i].rect;
            const Kit::Rect& b = labels[j].rect;
            // The strict comparisons let rectangles touch: a row at y 100 with height 20 does not
            // overlap one starting at 120.
            EXPECT_FALSE(a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
                         b.mY < a.mY + a.mHeight)
                << labels[j].text;
        }
    }
}

} // namespace
