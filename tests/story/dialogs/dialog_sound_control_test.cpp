// The voice-volume panel: the default layout's check box, the XML layout's slider, the "xml"
// indirection and drawing, on a headless game application started on data/.

#include "story/dialogs/dialog_sound_control.h"

#include "game/sound/abstract_sound_system.h"
#include "render/graphics/graphics.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test loads a control from a small XML element and checks the widgets it built, the sound
// group "dlg" or the drawn pixels. SetUp runs before every test, so each one gets its own
// application and freshly written layout files. The panel and the test meet in the "dlg" group of
// the application's sound system. A volume set there before load becomes the slider's start value,
// and later widget changes are read back from the group.
class DialogSoundControlTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        // The vectors hold width × height pixels: 2000, 200 and 32. The background has only the
        // low colour byte set and the track only the middle one, so a masked pixel tells them
        // apart.
        interface_test::writePng("ui/bg.png", 100, 20, std::vector<std::uint32_t>(2000, 0xFF0000FFu));
        interface_test::writePng("ui/track.png", 50, 4, std::vector<std::uint32_t>(200, 0xFF00FF00u));
        interface_test::writePng("ui/thumb.png", 4, 8, std::vector<std::uint32_t>(32, 0xFFFFFFFFu));
        std::ofstream("ui/panel.xml") << R"(<DlgSoundControl zOrder="7">
  <Background path="ui/bg.png" pos="30, 40"/>
  <Slider slider="ui/track.png" thumb="ui/thumb.png" rect="10 8 50 4"/>
  <Image path="ui/thumb.png" x="90" y="2"/><Image path="ui/missing.png" x="1" y="1"/>
</DlgSoundControl>)";
    }
    AbstractSoundSystem& sounds() { return *mApp->sfxSystem; }
};

} // namespace

TEST_F(DialogSoundControlTest, DefaultLayoutCheckBoxMutesTheVoices) {
    DialogSoundControl control;
    control.load(element(R"(<DlgSoundControl xml="ui/none.xml"/>)", "DlgSoundControl"));
    // Nothing in SetUp writes ui/none.xml, so this is the size of the default panel.
    EXPECT_EQ(control.GetRect(), Kit::Rect(0, 0, 200, 60));
    ASSERT_NE(control.checkbox(), nullptr);
    EXPECT_EQ(control.slider(), nullptr);
    EXPECT_EQ(control.checkbox()->GetRect(), Kit::Rect(10, 10, 20, 20));
    EXPECT_FALSE(control.checkbox()->IsChecked());

    control.checkbox()->SetChecked(true);
    EXPECT_TRUE(sounds().isGroupMuted("dlg"));
    control.checkbox()->SetChecked(false);
    EXPECT_FALSE(sounds().isGroupMuted("dlg"));

    // Drawn black without a background.
    auto canvas = interface_test::makeImage(200, 60, 0xFFFFFFFFu);
    Kit::Graphics g(canvas.get());
    control.Draw(&g);
    // The point is the panel's centre, clear of the check box, which ends at 30. The canvas starts
    // white, so the black must come from Draw.
    EXPECT_EQ(interface_test::pixelAt(*canvas, 100, 30), 0xFF000000u);
}

TEST_F(DialogSoundControlTest, XmlLayoutSliderUnmutesAndSetsTheVolume) {
    (void)sounds().isGroupMuted("dlg"); // makes the group
    // This has to precede load, which takes the slider's start value from the group.
    sounds().setGroupVolume("dlg", 0.4f);
    DialogSoundControl control;
    control.load(element(R"(<DlgSoundControl xml="ui/panel.xml" zOrder="3"/>)", "DlgSoundControl"));
    // The position comes from the background's "pos" and the size from its 100 × 20 picture.
    EXPECT_EQ(control.GetRect(), Kit::Rect(30, 40, 100, 20));
    // The file's zOrder wins over the 3 on the element that names it.
    EXPECT_EQ(control.mZOrder, 7);
    EXPECT_EQ(control.checkbox(), nullptr);
    ASSERT_NE(control.slider(), nullptr);
    EXPECT_EQ(control.slider()->GetRect(), Kit::Rect(10, 8, 50, 4));
    EXPECT_NEAR(control.slider()->mVal, 0.4, 1e-6);
    ASSERT_NE(control.findLayer("ui"), nullptr);
    // The layout lists two images, but ui/missing.png is never written, so one remains.
    EXPECT_EQ(control.findLayer("ui")->size(), 1u);

    // Muted first, so that the move has something to undo.
    sounds().setGroupMuted("dlg", true);
    control.SliderMoved(DialogSoundControl::kSliderId, 0.6);
    EXPECT_FALSE(sounds().isGroupMuted("dlg"));
    EXPECT_NEAR(sounds().findGroup("dlg")->volume, 0.6f, 1e-6);

    // The track is cut at slider width × value: 30 of its 50 pixels.
    control.slider()->SetValue(0.6);
    auto canvas = interface_test::makeImage(100, 20, 0xFF000000u);
    Kit::Graphics g(canvas.get());
    control.Draw(&g);
    EXPECT_EQ(interface_test::pixelAt(*canvas, 10 + 29, 9) & 0xFFu, 0u) << "the track";
    EXPECT_EQ(interface_test::pixelAt(*canvas, 10 + 31, 9) & 0xFF00u, 0u) << "the background past it";
}

TEST_F(DialogSoundControlTest, WithoutTheGroupTheSliderStartsAtThreeQuarters) {
    DialogSoundControl control;
    control.load(
        element(R"(<DlgSoundControl><Slider rect="0 0 10 2"/></DlgSoundControl>)", "DlgSoundControl"));
    ASSERT_NE(control.slider(), nullptr);
    // findGroup does not make the group, whereas isGroupMuted would and so spoil the check.
    ASSERT_EQ(sounds().findGroup("dlg"), nullptr);
    EXPECT_NEAR(control.slider()->mVal, 0.75, 1e-6);
}

// The "xml" chain is followed up to four files deep and never back to a file on the way; past
// that the panel takes the default layout.
TEST_F(DialogSoundControlTest, XmlChainsEndAtFourFilesOrAtALoop) {
    // The "./" makes the text differ from the path first loaded, so comparing raw strings would
    // not show the loop.
    std::ofstream("ui/self.xml") << R"(<DlgSoundControl xml="./ui/self.xml"/>)";
    std::ofstream("ui/a.xml") << R"(<DlgSoundControl xml="ui/b.xml"/>)";
    std::ofstream("ui/b.xml") << R"(<DlgSoundControl xml="ui\a.xml"/>)";
    std::ofstream("ui/d1.xml") << R"(<DlgSoundControl xml="ui/d2.xml"/>)";
    std::ofstream("ui/d2.xml") << R"(<DlgSoundControl xml="ui/d3.xml"/>)";
    std::ofstream("ui/d3.xml") << R"(<DlgSoundControl xml="ui/panel.xml"/>)";
    std::ofstream("ui/d0.xml") << R"(<DlgSoundControl xml="ui/d1.xml"/>)";
    struct Case {
        const char* first;
        bool laidOutFromFile;
    };
    const Case cases[] = {
        {"ui/self.xml", false}, // names itself
        {"ui/a.xml", false},    // two files name each other
        {"ui/d1.xml", true},    // the fourth file holds the layout
        {"ui/d0.xml", false},   // the layout is a fifth file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        DialogSoundControl control;
        control.load(element(std::string("<DlgSoundControl xml=\"") + c.first + "\"/>", "DlgSoundControl"));
        EXPECT_EQ(control.slider() != nullptr, c.laidOutFromFile);
        EXPECT_EQ(control.checkbox() != nullptr, !c.laidOutFromFile);
    }
}
