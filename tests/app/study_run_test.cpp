// "Sample Study" of data/, played headless on the executable's wiring through the input queue:
// the guide's start line clicked away (the board plays the story file's first sequence at the
// start, so the end dialog comes second there), then the flask on the shelf opens the
// find-single close-up over the study (the study stays drawn around the flask); both pairs are
// collected by clicks at the molecules' bodies; once the last molecule has flown out "OnComplete"
// runs, once: the close-up closes, the scene takes clicks again, the level's task completes and
// the level ends; the guide's end dialog follows over the struck task; the statistics hold the
// close-up's line. A second run skips the open flask through the HUD and ends the same way.

#include "tests/app/screen_check.h"
#include "tests/app/scripted_run.h"

#include "boards/cell_phone.h"
#include "story/dialogs/dialog_frame_diag.h"
#include "story/dialogs/dialog_sequence.h"

#include "boards/board_seams.h"
#include "boards/recharge_skip_button.h"
#include "boards/tb_button.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"
#include "minigames/puzzles/findsingle/find_single_sublocation.h"
#include "scene/flags.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using GameFindSingle::FindSinglePuzzle;
using GameFindSingle::FindSinglePuzzleSublocation;
using GameFindSingle::MovingMolecula;
using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

constexpr const char* kStudyLevel = "Sample Study";

class StudyRun : public GameRunTest {
protected:
    // The study entered and its start dialog clicked through (the guide's one line).
    std::unique_ptr<TbApp> startStudy() {
        auto app = startActiveAtTheMainMenu();
        enterLevelAlone(*app, kStudyLevel);
        C2ISpyBoard* b = board(*app);
        EXPECT_NE(b, nullptr);
        if (b == nullptr) return app;
        // The guide's bubble stands above the guide, clear of the phone, its tail pointing down.
        const auto* sequence = dynamic_cast<const DialogSequence*>(b->dialogs());
        EXPECT_NE(sequence, nullptr);
        if (sequence != nullptr && stepUntil(
                                       *app, [&] { return !sequence->bubbles().empty(); }, 300)) {
            seconds(*app, 1.0f);
            const Kit::Rect bubble = sequence->bubbles().back()->GetRect();
            if (CellPhone* phone = b->cellPhone()) {
                const Kit::Rect common = bubble.Intersection(phone->GetRect());
                EXPECT_TRUE(common.mWidth <= 0 || common.mHeight <= 0);
            }
            EXPECT_LT(bubble.mY + bubble.mHeight, 320);
            compareFrame(*app, "study_start_dialog");
        }
        EXPECT_EQ(clickThroughDialog(*app, [&] { return b->isGameplayStarted(); }),
                  std::vector<std::string>{"Listen: something rattles in the flask on the shelf."});
        return app;
    }
    static C2ISpyBoard* board(TbApp& app) { return dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget()); }
    static FindSinglePuzzleSublocation* flaskOf(C2ISpyBoard& b) {
        return dynamic_cast<FindSinglePuzzleSublocation*>(b.getLevel()->findSublocation("flask"));
    }
    // The screen point over the molecule's body now.
    static Kit::Point on(const FindSinglePuzzle& p, const MovingMolecula& m) {
        const physics::Vec at = p.world()->position(m.body());
        return {static_cast<int>(std::lround(at.x / 0.01f)),
                static_cast<int>(std::lround(768.0f - at.y / 0.01f))};
    }
    static std::vector<MovingMolecula*> ofType(const FindSinglePuzzle& p, int type) {
        std::vector<MovingMolecula*> found;
        for (const auto& m : p.molecules())
            if (m->typeIndex() == type) found.push_back(m.get());
        return found;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // The flask on the shelf clicked: the close-up is the scene's top sublocation and takes its
    // input.
    FindSinglePuzzleSublocation* openFlask(TbApp& app, C2ISpyBoard& b) {
        FindSinglePuzzleSublocation* flask = flaskOf(b);
        EXPECT_NE(flask, nullptr);
        if (flask == nullptr) return nullptr;
        click(app, pointOn(b.getLevel()->findObject("desk_flask")));
        EXPECT_EQ(b.getInterface()->topSublocation(), flask);
        EXPECT_EQ(b.getInterface()->getModalHandler(), static_cast<ispy::ModalInputHandler*>(flask));
        EXPECT_TRUE(flask->holdsRedirect());
        return flask;
    }

    // From the last molecule on: the flight and the trail; then the close-up closes and
    // "OnComplete" runs, once, which completes the level's task; the scene takes clicks again and
    // the level ends; after the continue the guide's end dialog talks of the calmed flask over the
    // struck task (never over a task still to do); the close-up's statistics line is written
    // once the study is gone.
    void flyOffTalkAndEnd(TbApp& app, C2ISpyBoard& b, FindSinglePuzzleSublocation& flask, bool skipped) {
        FindSinglePuzzle& puzzle = *flask.board();
        ispy::Interface* scene = b.getInterface();
        ispy::Level* level = b.getLevel();
        ispy::Flags& flags = level->getFlags();
        ASSERT_TRUE(stepUntil(
            app, [&] { return puzzle.phase() == FindSinglePuzzle::kPhaseFlying; }, 100));
        EXPECT_TRUE(played(takePlays(app), "combination_right"));
        ASSERT_TRUE(stepUntil(
            app, [&] { return puzzle.isFinished(); }, 2000));
        EXPECT_TRUE(puzzle.isWon());
        // Whenever a line of the guide shows from here on, the flask's task is already done.
        const auto* dialog = dynamic_cast<const DialogSequence*>(b.dialogs());
        ASSERT_NE(dialog, nullptr);
        const auto talkOverUndoneTask = [&] {
            return dialog->isShowing() && !dialog->bubbles().empty() && b.taskPanel()->countTasks(true) != 0;
        };
        bool talkedEarly = false;
        ASSERT_TRUE(stepUntil(
            app,
            [&] {
                talkedEarly = talkedEarly || talkOverUndoneTask();
                return flask.isCompleted();
            },
            300));
        EXPECT_FALSE(talkedEarly) << "a dialog over the flask's task not yet struck";

        // "OnComplete" ran: the close-up is closed and has given the scene its input back.
        EXPECT_EQ(scene->topSublocation(), nullptr);
        EXPECT_EQ(scene->getModalHandler(), nullptr);
        EXPECT_FALSE(flask.holdsRedirect());
        EXPECT_TRUE(flags.checkCondition("flask_calmed"));
        EXPECT_FALSE(level->findObject("desk_flask")->Active);
        // The shelf's flask shows calmed once its cross-fade is over: its molecules are gone.
        ispy::Object* shelfFlask = level->findObject("desk_flask");
        ASSERT_TRUE(stepUntil(
            app,
            [&] {
                ispy::Layer* shown = shelfFlask->currentLayer();
                return shown != nullptr && shown->getName() == "desk_flask_calm" &&
                       !level->findLayer("desk_flask")->Visible;
            },
            200))
            << "the shelf's flask still shows its molecules";
        // ... once: with the flag taken away, a further frame of the closed close-up sets nothing.
        flags.clearFlags("flask_calmed");
        flask.update(0.01f);
        stepGame(app, 0);
        EXPECT_FALSE(flags.checkCondition("flask_calmed"));
        EXPECT_EQ(scene->topSublocation(), nullptr);
        flags.setFlags("flask_calmed");

        // The scene takes clicks again: one on empty space reaches it as a wrong click.
        const int wrongBefore = scene->getWrongClicks();
        click(app, emptySpot(app, level));
        EXPECT_GT(scene->getWrongClicks(), wrongBefore);

        ASSERT_TRUE(stepUntil(
            app, [&] { return b.isFinished(); }, 600));
        EXPECT_EQ(b.taskPanel()->countTasks(true), 0);
        ASSERT_NE(b.taskPanel()->tasksLeft, nullptr);
        EXPECT_EQ(b.taskPanel()->tasksLeft->getText(), "1 / 1");
        FourStateButton* cont = continueShown(app, b);
        ASSERT_NE(cont, nullptr);
        (void)takePlays(app);
        click(app, screenCentre(*cont));
        EXPECT_TRUE(played(takePlays(app), "level_win"));
        ASSERT_TRUE(stepUntil(
            app, [&] { return dialog->dialogName(dialog->currentDialog()) == "Sample Study_END"; }, 1000));
        const std::vector<std::string> lines = clickThroughDialog(app, [&] {
            talkedEarly = talkedEarly || talkOverUndoneTask();
            return dialog->isFinished() || !dialog->isActive();
        });
        EXPECT_FALSE(talkedEarly);
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"There it goes, out through the neck!",
                                            "The flask is calm again. Nothing else stirs in the study."}));
        leaveForTheNextLevel(app, kStudyLevel);
        const std::string statisticsFile = app.profiles->getFolder() + "statistics.xml";
        const std::string line =
            std::string("<Subloc name=\"flask\" skipped=\"") + (skipped ? "1" : "0") + "\"";
        EXPECT_TRUE(stepUntil(
            app, [&] { return readFile(statisticsFile).find(line) != std::string::npos; }, 300));
        const std::string statistics = readFile(statisticsFile);
        EXPECT_EQ(count(statistics, "<Subloc name=\"flask\""), 1) << statistics;
        EXPECT_EQ(count(statistics, line), 1) << statistics;
    }
};

TEST_F(StudyRun, TheFlaskOpensOverTheStudyIsPlayedTalkedAboutAndEndsTheLevel) {
    auto app = startStudy();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->taskPanel(), nullptr);
    EXPECT_EQ(b->taskPanel()->countTasks(true), 1);

    // --- 1. the flask opens over the study, which stays drawn around it ---
    const Kit::Point outside(320, 120); // the study's light projection screen, left of the flask's neck
    const Kit::Point inside(512, 600);  // the flask's bulb, below where molecules start
    const std::uint32_t outsideBefore = drawFrame(*app).At(outside.mX, outside.mY);
    const std::uint32_t insideBefore = drawFrame(*app).At(inside.mX, inside.mY);
    FindSinglePuzzleSublocation* flask = openFlask(*app, *b);
    ASSERT_NE(flask, nullptr);
    FindSinglePuzzle* puzzle = flask->board();
    ASSERT_NE(puzzle, nullptr);
    const platform::Frame& open = drawFrame(*app);
    EXPECT_EQ(open.At(outside.mX, outside.mY), outsideBefore);
    EXPECT_GT((outsideBefore >> 16) & 0xFF, 150u) << "the screen's light cloth";
    EXPECT_NE(open.At(inside.mX, inside.mY), insideBefore);

    // --- 2. both pairs collected by clicks at the molecules' bodies ---
    ASSERT_EQ(puzzle->molecules().size(), 5u);
    const std::vector<MovingMolecula*> red = ofType(*puzzle, 0);
    const std::vector<MovingMolecula*> blue = ofType(*puzzle, 1);
    ASSERT_EQ(red.size(), 2u);
    ASSERT_EQ(blue.size(), 3u);
    (void)takePlays(*app);
    click(*app, on(*puzzle, *red[0]));
    click(*app, on(*puzzle, *red[1]));
    std::vector<std::string> plays = takePlays(*app);
    EXPECT_TRUE(played(plays, "select"));
    EXPECT_TRUE(played(plays, "puzzlematch"));
    click(*app, on(*puzzle, *blue[0]));
    click(*app, on(*puzzle, *blue[1]));
    EXPECT_TRUE(played(takePlays(*app), "puzzlematch"));
    EXPECT_EQ(puzzle->molecules().size(), 1u);

    // --- 3. the flight, the ending dialog, "OnComplete", the level's end ---
    flyOffTalkAndEnd(*app, *b, *flask, false);
    app->Shutdown();
}

// The "?" over the open flask explains the close-up (its own help, "flask_help"), then the
// cross that leaves it; the flask stays open under it.
TEST_F(StudyRun, TheHelpButtonOverTheOpenFlaskExplainsTheCloseUp) {
    auto app = startStudy();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    FindSinglePuzzleSublocation* flask = openFlask(*app, *b);
    ASSERT_NE(flask, nullptr);
    TbButton* question = b->interfaceHelpButton();
    ASSERT_NE(question, nullptr);
    auto* help = dynamic_cast<TutorialSequence*>(b->help());
    ASSERT_NE(help, nullptr);
    stepUpdates(*app, 50);
    click(*app, screenCentre(*question));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return help->isRunning(); }, 100))
        << "the press on \"?\" started no help";
    EXPECT_EQ(help->sequenceName(help->currentSequence()), "flask_help");
    // Each of its tips, at rest, stays on the screen and points into its spot; a click in the
    // spot moves on.
    // The help is one step, so no skip button stands in for the cross its text names: the cross
    // stays on the screen.
    tbapp_test::ScreenCheck check;
    std::vector<std::string> faults;
    const int groups = static_cast<int>(help->groups(help->currentSequence()).size());
    EXPECT_EQ(groups, 1);
    for (int group = 0; group < groups && help->isRunning(); ++group) {
        SCOPED_TRACE(group);
        for (int i = 0; i < tbapp_test::ScreenCheck::kRestUpdates + 10; ++i) {
            tbapp_test::stepGame(*app, i);
            for (std::string& fault : check.look(*app))
                faults.push_back(std::move(fault));
        }
        ASSERT_NE(b->sublocationCloseButton, nullptr);
        EXPECT_TRUE(b->sublocationCloseButton->mVisible) << "the cross went while the help shows";
        ASSERT_EQ(help->currentGroup(), group);
        const Kit::Rect& spot = help->groups(help->currentSequence())[static_cast<std::size_t>(group)]->spot;
        // The first click may only complete the typing of the tip's text.
        for (int i = 0; i < 5 && help->isRunning() && help->currentGroup() == group; ++i) {
            click(*app, Kit::Point(spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2));
            stepUpdates(*app, 2);
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_TRUE(clickThroughSequence(*app, help));
    EXPECT_FALSE(help->isRunning());
    EXPECT_EQ(b->getInterface()->topSublocation(), flask);
    app->Shutdown();
}

TEST_F(StudyRun, TheHudSkipSkipsTheOpenFlaskAndTheLevelEndsTheSameWay) {
    auto app = startStudy();
    C2ISpyBoard* b = board(*app);
    ASSERT_NE(b, nullptr);
    FindSinglePuzzleSublocation* flask = openFlask(*app, *b);
    ASSERT_NE(flask, nullptr);
    FindSinglePuzzle* puzzle = flask->board();
    RechargeSkipButton* skip = b->skipButton();
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(stepUntil(
        *app,
        [&] {
            return skip->isReady() && !skip->mDisabled && skip->mVisible &&
                   b->animator().findSlide(skip) == nullptr;
        },
        1000));
    (void)takePlays(*app);
    click(*app, screenCentre(*skip));
    EXPECT_TRUE(played(takePlays(*app), "skip_puzzle"));
    EXPECT_TRUE(flask->mSkipped);
    ASSERT_EQ(puzzle->molecules().size(), 1u);
    EXPECT_EQ(puzzle->molecules()[0]->typeIndex(), puzzle->typeToFind());
    // The skip ends the close-up, never the level.
    EXPECT_FALSE(b->isFinished());
    EXPECT_EQ(b->getInterface()->topSublocation(), flask);
    flyOffTalkAndEnd(*app, *b, *flask, true);
    app->Shutdown();
}

} // namespace
