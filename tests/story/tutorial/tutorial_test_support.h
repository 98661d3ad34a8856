#pragma once

// The tutorial player on the board base of board_test_support.h: the board is the
// application's current board, "interface/tutorial.xml" is written into the sandbox with a
// spot image whose middle is transparent, and each tick runs the widget manager's update once
// (0.01 s of the player's clock).

#include "boards/base_board.h"
#include "framework/widgets/widget_manager.h"
#include "story/tutorial/tooltip_shadow_widget.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/boards/board_test_support.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tutorial_test {

// A 16 × 16 spot image: a 4-pixel border of half-transparent black around a transparent 8 × 8
// middle; real size 8 × 8, so the image covers twice the spot.
inline void writeSpotImage(const std::string& path) {
    std::vector<std::uint32_t> pixels(256, 0x80000000u);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            pixels[static_cast<std::size_t>(y * 16 + x)] = 0;
    interface_test::writePng(path, 16, 16, pixels);
}

// One group of two steps of sparks, one spawned per update.
inline constexpr const char* kSparks =
    "<System><ParticleEmitter><GeneralSettings name=\"spark\" maxParticles=\"50\" timeForGenerate=\"0\""
    " numGenerateParticle=\"1\" minLifeTime=\"0.5\" maxLifeTime=\"0.5\"/>"
    "<VisualParams partType=\"0\" startSize0=\"2\" startSize1=\"2\" endSize=\"2\" color1A=\"1\" color2A=\"1\""
    " color3A=\"1\" dtColor=\"0.5\" dtAlpha=\"0.5\"/><MovingAandDynamic posType=\"1\"/>"
    "<GravityAndPhisic/></ParticleEmitter></System>";

inline constexpr const char* kSettings =
    R"(<tooltip anim_time="0" char_delay="0.02" left="10" top="10" right="10" bottom="10"/>
<spotlight image="tut/spot.png" real_w="8" real_h="8" anim_time="0.5" pulse_time="0.4" pulse_scale="1.5" particle_pulse_scale="2">
  <particles_highlight path="tut/spark.ps" particles_highlight_mutliply="0.5"/>
</spotlight>
<skip_button normal_image="interface/btn_normal" pressed_image="interface/btn_pressed" hover_image="interface/btn_hover" text="BUTTON_SKIP"/>)";

struct RecordingHandler : ToolTipSequenceHandler {
    void sequenceFinished(int index) override { finished.push_back(index); }
    void lineDone(int sequence, int group, int frame) override {
        lines.push_back(std::to_string(sequence) + "." + std::to_string(group) + "." + std::to_string(frame));
    }
    std::vector<int> finished;
    std::vector<std::string> lines;
};

class TutorialTest : public board_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        std::filesystem::create_directories("tut");
        writeSpotImage("tut/spot.png");
        std::ofstream("tut/spark.ps", std::ios::binary) << kSparks;
        writeSettings(kSettings);
    }
    void TearDown() override {
        mPlayer.reset();
        BoardTest::TearDown();
    }
    static void writeSettings(const std::string& text) {
        std::filesystem::create_directories("interface");
        std::ofstream(TutorialSequence::kSettingsFile, std::ios::binary) << text;
    }
    // A board (optionally with a tutorial file) that becomes the application's current board.
    board_test::TestBoard& currentBoard(const std::string& tutorialXml = {}) {
        auto board = makeBoard("", tutorialXml);
        board_test::TestBoard& ref = *board;
        mApp->setCurrentWidget(std::unique_ptr<Kit::Widget>(board.release()));
        return ref;
    }
    // A player with the sequences of the document's "Tutorial" element.
    TutorialSequence& player(const std::string& tutorial) {
        mPlayer = std::make_unique<TutorialSequence>();
        const XmlNode root = element(tutorial, "Tutorial");
        for (XmlNode s = root.child("Sequence"); s.isValid(); s.next())
            mPlayer->loadSequence(s);
        return *mPlayer;
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            mApp->GetWidgetManager()->UpdateFrame();
    }
    // Ticks until the player has left its parent (at most n).
    void tickUntilIdle(TutorialSequence& p, int n = 500) {
        for (int i = 0; i < n && p.mParent != nullptr; ++i)
            tick();
    }
    // A click on the board's spot area, through the shadow (the player's path for clicks).
    static void click(TutorialSequence& p, int x, int y) { p.shadow()->MouseDown(x, y, 0, 1); }
    // Completes the typing of the shown tip, then clicks at (x, y).
    static void clickThrough(TutorialSequence& p, int x = 500, int y = 400) {
        if (p.holder().isTyping()) p.holder().finishTyping();
        click(p, x, y);
    }

    std::unique_ptr<TutorialSequence> mPlayer;
    RecordingHandler mHandler;
};

} // namespace tutorial_test
