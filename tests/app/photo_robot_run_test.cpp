// "Sample Photo Robot" of data/ played headless on the executable's wiring, through the input
// queue: built by the factory's "C2PhotoRobot" creator on its own interface; a hint with the
// projector off, the projector's button, a box of slides dropped beside the slot, both boxes put
// in (with the second hint in between), the remote control's arrows turning each part to its
// right slide, the found face and the next level. Then again, skipped before any box is in: the
// board sets the parts right one after the other and the level ends. Points are read from the
// loaded scene's layers. The hint and skip buttons are pressed once the clock has recharged them
// (15 s and 60 s of game time), as a player has to wait for them. And the "?" button's help,
// step by step.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "effects/four_state_button.h"
#include "game/texts.h"
#include "minigames/puzzles/photorobot/photo_robot_board.h"
#include "scene/flags.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using GamePhotoRobot::C2PhotoRobotBoard;
using GamePhotoRobot::PhotoRobotPart;
using tbapp_test::GameRunTest;

constexpr const char* kPhotoRobotLevel = "Sample Photo Robot";

class PhotoRobotRun : public GameRunTest {
protected:
    C2PhotoRobotBoard* enterSample(TbApp& app) {
        enterLevelAlone(app, kPhotoRobotLevel);
        auto* b = dynamic_cast<C2PhotoRobotBoard*>(app.getCurrentWidget());
        EXPECT_NE(b, nullptr);
        return b;
    }
    static Kit::Point centre(ispy::Layer* layer) {
        const Vec2f c = layer->getGraphic()->getAbsoluteCenter();
        return {static_cast<int>(c.x), static_cast<int>(c.y)};
    }
    static Kit::Point slot(const C2PhotoRobotBoard& b) {
        const Kit::Rect& r = b.slideDropArea();
        return {r.mX + r.mWidth / 2, r.mY + r.mHeight / 2};
    }
    // The hint button pressed once the clock has recharged it (15 s).
    void hint(TbApp& app, C2PhotoRobotBoard& b) {
        HintButton* button = b.findButtonByName("ShowObject");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(waitUntil(app, [&] { return button->isReady() && !button->mDisabled; }));
        click(app, screenCentre(*button));
    }
    // A remote button pressed, then its slide effects played out.
    void press(TbApp& app, C2PhotoRobotBoard& b, int id) {
        click(app, centre(b.findButton(id)->shownLayer()));
        seconds(app, 0.5f);
    }
    static tb::TbMessageShower* shower(C2PhotoRobotBoard& b) {
        return dynamic_cast<tb::TbMessageShower*>(b.getShower());
    }
    void continueEndsOnTheScreen(TbApp& app, bool activeAtTheEnd);
};

TEST_F(PhotoRobotRun, TheFaceIsPutTogetherThenTheSkipSetsItRight) {
    auto app = startActiveAtTheMainMenu();
    C2PhotoRobotBoard* b = enterSample(*app);
    ASSERT_NE(b, nullptr);
    // The goal, from the level's story file, written where the puzzle leaves room.
    EXPECT_TRUE(b->hasGoal());
    EXPECT_EQ(
        b->goalText(),
        "The witness saw a stranger squint and gasp. Put that face together on the projector's screen.");
    EXPECT_NE(b->interfacePath().find("iface_photorobot.xml"), std::string::npos);
    ASSERT_EQ(b->parts().size(), 2u);
    ASSERT_EQ(b->remoteButtons().size(), 4u);
    ASSERT_NE(shower(*b), nullptr);
    const PhotoRobotPart& eyes = *b->parts()[0];
    const PhotoRobotPart& mouth = *b->parts()[1];

    // --- 1. a hint with the projector off points at the projector ---
    (void)takePlays(*app);
    hint(*app, *b);
    EXPECT_TRUE(played(takePlays(*app), "hint_minigame"));
    EXPECT_TRUE(stepUntil(
        *app, [&] { return shower(*b)->hasTips(); }, 100));
    // Its bubble says to turn the projector on, and stands at the projector button.
    const Kit::Point projector = centre(b->findButton(C2PhotoRobotBoard::kProjectorButton)->shownLayer());
    ASSERT_FALSE(shower(*b)->tips().empty());
    EXPECT_EQ(shower(*b)->tips().back().text, app->texts->getText("HINT_PHOTOROBOT_TURN_PROJECTOR_ON"));
    EXPECT_EQ(shower(*b)->tips().back().anchorX, projector.mX);
    EXPECT_EQ(shower(*b)->tips().back().anchorY, projector.mY);

    // --- 2. the projector goes on: its light fades in, its button stays pressed ---
    click(*app, centre(b->findButton(C2PhotoRobotBoard::kProjectorButton)->shownLayer()));
    ASSERT_TRUE(b->isProjectorOn());
    EXPECT_FALSE(b->scene()->getFlags().checkCondition("ispybtn_200"));
    seconds(*app, 1.0f);
    EXPECT_EQ(b->scene()->findLayer("screen_light")->getGraphic()->mColor.mAlpha, 255);

    // --- 3. a box dropped beside the slot glides home ---
    const Kit::Point eyesHome = centre(eyes.stock);
    hoverAt(*app, eyesHome.mX, eyesHome.mY);
    EXPECT_EQ(cursorNumber(*app), 1);
    drag(*app, eyesHome, {eyesHome.mX + 150, eyesHome.mY - 250});
    EXPECT_EQ(eyes.current, -1);
    EXPECT_FALSE(eyes.stock->getGraphic()->mEffectors.empty());
    seconds(*app, 0.5f);
    EXPECT_EQ(centre(eyes.stock), eyesHome);
    EXPECT_TRUE(b->remoteButtons()[0]->isDisabled());

    // --- 4. both boxes in, the second hint in between ---
    (void)takePlays(*app);
    drag(*app, eyesHome, slot(*b));
    EXPECT_FALSE(eyes.stock->Visible);
    EXPECT_TRUE(played(takePlays(*app), "select"));
    EXPECT_FALSE(b->remoteButtons()[1]->isDisabled());
    seconds(*app, 0.3f);
    compareFrame(*app, "photo_robot_one_inserted");
    shower(*b)->hideNow();
    hint(*app, *b);
    EXPECT_TRUE(stepUntil(
        *app, [&] { return shower(*b)->hasTips(); }, 100));
    // With a box still out: insert every box, said below the slot.
    ASSERT_FALSE(shower(*b)->tips().empty());
    EXPECT_EQ(shower(*b)->tips().back().text, app->texts->getText("HINT_PHOTOROBOT_INSERT_ALL_SLIDES"));
    EXPECT_EQ(shower(*b)->tips().back().anchorX, 380);
    EXPECT_EQ(shower(*b)->tips().back().anchorY, 550);
    EXPECT_FALSE(b->areAllInserted());
    drag(*app, centre(mouth.stock), slot(*b));
    ASSERT_TRUE(b->areAllInserted());

    // --- 5. the eyes two slides forward, the mouth one back: each right, the face found ---
    (void)takePlays(*app);
    click(*app, centre(b->findButton(202)->shownLayer()));
    EXPECT_EQ(b->scene()->findLayer("next"), eyes.slides[0]);
    EXPECT_TRUE(played(takePlays(*app), "page_turn"));
    seconds(*app, 0.5f);
    press(*app, *b, 202);
    EXPECT_EQ(eyes.current, eyes.correct);
    EXPECT_EQ(eyes.slides[0]->getGraphic()->mColor.mAlpha, 0);
    seconds(*app, 1.0f);
    EXPECT_TRUE(eyes.hintLayer->Visible);
    EXPECT_EQ(eyes.hintLayer->getGraphic()->mColor.mAlpha, 255);
    EXPECT_EQ(b->getState(), C2PhotoRobotBoard::kStatePlaying);
    (void)takePlays(*app);
    press(*app, *b, 203);
    EXPECT_EQ(mouth.current, mouth.correct);
    EXPECT_EQ(b->getState(), C2PhotoRobotBoard::kStateFound);
    EXPECT_TRUE(played(takePlays(*app), "puzzle_win"));
    for (const ISpyButton* button : b->remoteButtons())
        EXPECT_TRUE(button->isDisabled());
    continueToTheNextLevel(*app, continueShown(*app, *b), kPhotoRobotLevel);

    // --- 6. again, skipped before any box is in ---
    b = enterSample(*app);
    ASSERT_NE(b, nullptr);
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    // The clock recharges it (60 s).
    ASSERT_TRUE(stepUntil(
        *app, [&] { return skip->isReady() && !skip->mDisabled && b->animator().findSlide(skip) == nullptr; },
        6300));
    (void)takePlays(*app);
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    EXPECT_TRUE(b->isProjectorOn());
    for (const auto& part : b->parts())
        EXPECT_EQ(part->remoteImage->getGraphic()->mColor, b->inactiveColour());
    ASSERT_NE(b->findButtonByName("ShowObject"), nullptr);
    EXPECT_TRUE(b->findButtonByName("ShowObject")->mDisabled);
    const PhotoRobotPart& first = *b->parts()[0];
    const PhotoRobotPart& second = *b->parts()[1];
    tbapp_test::stepGame(*app, 0);
    EXPECT_EQ(first.current, first.correct);
    EXPECT_EQ(second.current, -1);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return second.current == second.correct; }, 100));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return b->getState() == C2PhotoRobotBoard::kStateFound; }, 100));
    continueToTheNextLevel(*app, continueShown(*app, *b), kPhotoRobotLevel);
    app->Shutdown();
}

// The "?" button says how to play, in the order of play: the projector's red button, the boxes
// of slides dragged onto the slot above it, the remote control's arrows. Each step's spot holds
// what its tip is about; clicked through, the help leaves the puzzle as it was.
TEST_F(PhotoRobotRun, TheHelpButtonSaysHowToPlay) {
    auto app = startActiveAtTheMainMenu();
    C2PhotoRobotBoard* b = enterSample(*app);
    ASSERT_NE(b, nullptr);
    TbButton* question = b->interfaceHelpButton();
    ASSERT_NE(question, nullptr) << "the photo robot's interface has no \"?\"";
    auto* help = dynamic_cast<TutorialSequence*>(b->help());
    ASSERT_NE(help, nullptr);
    click(*app, screenCentre(*question));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return help->isRunning(); }, 100))
        << "the press on \"?\" started no help";
    ASSERT_EQ(help->sequenceName(help->currentSequence()), "photo_robot_help");
    const auto& groups = help->groups(help->currentSequence());
    ASSERT_EQ(groups.size(), 3u);
    struct Step {
        const char* text;
        std::vector<Kit::Point> inTheSpot;
    };
    const std::vector<Step> steps = {
        {"SAMPLE_PHOTO_ROBOT_HELP_BUTTON",
         {centre(b->findButton(C2PhotoRobotBoard::kProjectorButton)->shownLayer())}},
        {"SAMPLE_PHOTO_ROBOT_HELP_SLIDES",
         {slot(*b), centre(b->parts()[0]->stock), centre(b->parts()[1]->stock)}},
        {"SAMPLE_PHOTO_ROBOT_HELP_REMOTE",
         {centre(b->findButton(201)->shownLayer()), centre(b->findButton(204)->shownLayer())}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].text);
        ASSERT_FALSE(groups[i]->frames.empty());
        EXPECT_EQ(groups[i]->frames.front()->text, app->texts->getText(steps[i].text));
        for (const Kit::Point& p : steps[i].inTheSpot)
            EXPECT_TRUE(groups[i]->spot.Contains(p.mX, p.mY)) << p.mX << "," << p.mY;
    }
    EXPECT_TRUE(clickThroughSequence(*app, help));
    EXPECT_FALSE(help->isRunning());
    EXPECT_FALSE(b->isProjectorOn());
    EXPECT_EQ(b->parts()[0]->current, -1);
    app->Shutdown();
}

// The face put together, then the continue button waited for: once its slide ends it lies wholly
// inside the presented frame, its picture drawn up to its right edge.
void PhotoRobotRun::continueEndsOnTheScreen(TbApp& app, bool activeAtTheEnd) {
    C2PhotoRobotBoard* b = enterSample(app);
    ASSERT_NE(b, nullptr);
    click(app, centre(b->findButton(C2PhotoRobotBoard::kProjectorButton)->shownLayer()));
    seconds(app, 1.0f);
    for (const auto& part : b->parts())
        drag(app, centre(part->stock), slot(*b));
    ASSERT_TRUE(b->areAllInserted());
    for (const int id : {202, 202, 203})
        press(app, *b, id);
    ASSERT_EQ(b->getState(), C2PhotoRobotBoard::kStateFound);
    if (!activeAtTheEnd) {
        // The window loses its activation as the button starts to slide in.
        Kit::Widget* sliding = b->continueButton();
        ASSERT_NE(sliding, nullptr);
        ASSERT_TRUE(
            waitUntil(app, [&] { return sliding->mVisible && b->animator().findSlide(sliding) != nullptr; }));
        windows().InjectActivation(false);
        pump(app);
        ASSERT_FALSE(app.mActive);
    }
    FourStateButton* cont = continueShown(app, *b);
    ASSERT_NE(cont, nullptr) << "the continue button never came to rest";
    const platform::Frame& frame = drawFrame(app);
    EXPECT_GE(cont->mX, 0);
    EXPECT_GE(cont->mY, 0);
    EXPECT_LE(cont->mX + cont->mWidth, frame.width) << "cut off at the right edge";
    EXPECT_LE(cont->mY + cont->mHeight, frame.height);
    // Its picture is on the screen: on the button's middle row the frame just inside its right
    // edge differs from the screen's last column.
    const int row = std::clamp(cont->mY + cont->mHeight / 2, 0, frame.height - 1);
    const int inside = std::clamp(cont->mX + cont->mWidth - 8, 0, frame.width - 1);
    EXPECT_NE(frame.At(inside, row), frame.At(frame.width - 1, row)) << "no button drawn there";
    continueToTheNextLevel(app, cont, kPhotoRobotLevel);
}

TEST_F(PhotoRobotRun, TheContinueButtonEndsWhollyOnTheScreen) {
    auto app = startActiveAtTheMainMenu();
    continueEndsOnTheScreen(*app, true);
    app->Shutdown();
}

// The window loses its activation as the button starts to slide in (a window system that takes it from the
// full-screen window still hands it the mouse, and the puzzle plays on): the continue button
// slides in all the same. Frozen on its way while the window was not active, it stood cut off
// at the right edge.
TEST_F(PhotoRobotRun, TheContinueButtonEndsWhollyOnTheScreenInAnInactiveWindow) {
    auto app = startActiveAtTheMainMenu();
    continueEndsOnTheScreen(*app, false);
    app->Shutdown();
}

} // namespace
