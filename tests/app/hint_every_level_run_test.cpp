// Every level of data/ that offers a hint, played headless on the executable's wiring through the
// input queue: the level entered, its opening dialog and tutorial clicked through as a player
// does, the hint button pressed once it has recharged. Either the hint shows where it was spent,
// the board's own way and at something the player can act on there (the claw over an object to
// find or a gate towards it, the claws over a mahjong pair, a sparkle on each tile of a swap,
// the two elements of a juicer move, the spotlight on a word, the steps of the maze's way, the
// projector's bubble, the two jigsaw pieces that join, the match-3's shuffle), or the press
// costs nothing: the button stays usable and no hint is counted. On a hidden-object board the
// hint is asked for every task on the panel in turn, as a player picks them, and the level goes on
// by a find at a time, each task asked about again once a find has changed it.
// The levels whose board offers no hint (the car park, the flask) show no button to press, nor
// does a scene while its flask close-up is open.

#include "tests/app/scripted_run.h"

#include "boards/hint_button.h"
#include "boards/tb_message_shower.h"
#include "effects/particle_system.h"
#include "effects/particles_wrapper.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "hidden_object/minigame_board.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"
#include "minigames/puzzles/maze/maze_board.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "minigames/puzzles/photorobot/photo_robot_board.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"
#include "minigames/tiles/juicer/juicer_board.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"
#include "minigames/tiles/swap/c2_swap_board.h"
#include "minigames/tiles/word_seek/general_hint.h"
#include "minigames/tiles/word_seek/word_seek_board.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"

#include "boards/minigame_interface_hint.h"
#include "platform/crt_random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GamePhotoRobot::PhotoRobotPart;
using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

// How a level's board offers its hint.
enum class Offer {
    Scene,    // the hidden-object board's hint button: hint mode, a task picked, a claw
    Swap,     // a sparkle on each tile of a swap that places one
    Juicer,   // the two elements of a move wiggle, a sparkle on each
    Words,    // the spotlight on an unfound word
    Maze,     // the first steps of the way to the exit
    Robot,    // the bubble at what to do next
    Jigsaw,   // the two pieces that join next pulse
    Shuffle,  // the match-3's shuffle button: the grid shuffles
    None,     // no hint button on the mini-game board
    NoneHere, // no hint button on the hidden-object board: the hint key does nothing
};

struct Row {
    const char* level;
    Offer offer;
};

// Every level of data/levels.xml with a board in play (the menus, movies and the exit screen
// have none).
const Row kPetOffLevels[] = {
    {"(01)_Tollamberine_01_Fruits", Offer::Scene},
    {"(02)_Tollamberine_03_Verandah", Offer::Scene},
    {"(02)_Tollamberine_02_Harbour", Offer::Scene},
    {"Sample Hall", Offer::Scene},
    {"Sample Rooms", Offer::NoneHere},
    {"Sample Match3", Offer::Shuffle},
    {"Sample Juicer", Offer::Juicer},
    {"Sample Words", Offer::Words},
    {"Sample Swap", Offer::Swap},
    {"Sample Mahjong", Offer::Scene},
    {"Sample Parking", Offer::None},
    {"Sample Photo Robot", Offer::Robot},
    {"Sample Maze", Offer::Maze},
    {"Sample Flask", Offer::None},
    {"Sample Study", Offer::Scene},
    {"Sample Jigsaw", Offer::Jigsaw},
    {"Sample Workshop", Offer::Scene},
    {"Sample Atelier", Offer::Scene},
    {"Demo_A", Offer::Scene},
    {"Demo_B", Offer::Scene},
    {"Ambience", Offer::Scene},
};

// The mini-game close-ups of hidden-object levels: the level, the objects that open them.
struct CloseUpRow {
    const char* level;
    std::vector<const char*> gates;
};
const CloseUpRow kCloseUps[] = {
    {"Sample Study", {"desk_flask"}},
    {"Sample Workshop", {"fuse_box", "alarm_panel"}},
    {"Sample Atelier", {"easel_card"}},
};

// The mini-game close-ups that have no hint to show: the scene's hint button is not offered
// while one is open. Every other one shows something where its hint is spent.
const std::set<std::string> kCloseUpsWithoutHint{"desk_flask"};

// The hidden-object close-ups: the level, the objects that open them.
const CloseUpRow kSceneCloseUps[] = {
    {"Sample Hall", {"cabinet_door"}},
    {"Demo_B", {"cabinet"}},
};

class HintEveryLevelRun : public GameRunTest {
protected:
    static BaseBoard* boardOf(TbApp& app) { return dynamic_cast<BaseBoard*>(app.getCurrentWidget()); }
    using InsideCloseUp =
        std::function<void(C2ISpyBoard& board, ispy::Interface& scene, const std::string& what)>;
    // Each row's level entered; for each of its gates the close-up opened by a click on it,
    // `inside` run there, and the close-up closed by its cross, as a player leaves it.
    template <std::size_t N>
    void inEveryCloseUp(TbApp& app, const CloseUpRow (&rows)[N], const InsideCloseUp& inside) {
        for (const CloseUpRow& row : rows) {
            SCOPED_TRACE(row.level);
            platform::SRand(11);
            ASSERT_TRUE(enter(app, row.level));
            auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
            ASSERT_NE(board, nullptr);
            ASSERT_TRUE(readUntil(app, [&] { return board->gameplayStartDone(); }));
            ispy::Interface* scene = board->getInterface();
            for (const char* name : row.gates) {
                const std::string what = std::string(row.level) + " / " + name;
                SCOPED_TRACE(what);
                ispy::Object* gate = board->getLevel()->findObject(name);
                ASSERT_NE(gate, nullptr);
                click(app, pointOn(gate));
                ASSERT_TRUE(readUntil(app, [&] { return scene->topSublocation() != nullptr; }))
                    << "no close-up";
                inside(*board, *scene, what);
                if (HasFatalFailure()) return;
                ASSERT_NE(board->sublocationCloseButton, nullptr);
                ASSERT_TRUE(readUntil(app, [&] { return board->sublocationCloseButton->mVisible; }));
                click(app, screenCentre(*board->sublocationCloseButton));
                ASSERT_TRUE(readUntil(app, [&] { return scene->topSublocation() == nullptr; }))
                    << "the close-up stays open";
            }
        }
    }
    static HintButton* hintButtonOf(TbApp& app) {
        auto* ui = dynamic_cast<C2InterfaceElements*>(app.getCurrentWidget());
        return ui != nullptr ? ui->findButtonById(C2ISpyBoard::kButtonHint) : nullptr;
    }
    // The hint button can be pressed: recharged, enabled, shown and not sliding.
    static bool hintPressable(TbApp& app) {
        HintButton* hint = hintButtonOf(app);
        auto* ui = dynamic_cast<C2InterfaceElements*>(app.getCurrentWidget());
        return hint != nullptr && ui != nullptr && hint->isReady() && !hint->mDisabled && hint->mVisible &&
               ui->animator().findSlide(hint) == nullptr;
    }
    static TutorialSequence* running(TutorialSequenceInterface* sequence) {
        auto* player = dynamic_cast<TutorialSequence*>(sequence);
        return player != nullptr && player->isRunning() ? player : nullptr;
    }
    static DialogSequence* dialogShowing(BaseBoard& board) {
        auto* player = dynamic_cast<DialogSequence*>(board.dialogs());
        return player != nullptr && player->isShowing() && !player->bubbles().empty() ? player : nullptr;
    }

    // The level goes on as a player who reads plays it: a dialog line clicked on (its next or
    // yes button when it has one), a running tutorial or help clicked through, until `ready`
    // holds with none of them on the screen. Nothing of the level's own play is done. Bounded
    // only by the hang bound of real time: what it waits for may hang on a thread.
    bool readUntil(TbApp& app, const std::function<bool()>& ready) {
        const auto hang = std::chrono::steady_clock::now() + tbapp_test::kHangBound;
        return readOn(app, ready, [&](int) { return std::chrono::steady_clock::now() < hang; });
    }
    // The same for a stretch of at most `updates` updates of game time (a find's flight, a
    // hint's fading), after which the caller looks at what it shows.
    bool readFor(TbApp& app, const std::function<bool()>& ready, int updates) {
        return readOn(app, ready, [&](int i) { return i < updates; });
    }
    bool readOn(TbApp& app, const std::function<bool()>& ready, const std::function<bool(int)>& goOn) {
        for (int i = 0; goOn(i); ++i) {
            BaseBoard* board = boardOf(app);
            DialogSequence* dialog = board != nullptr ? dialogShowing(*board) : nullptr;
            TutorialSequence* sequence = board != nullptr ? running(board->help()) : nullptr;
            if (board != nullptr && sequence == nullptr) sequence = running(board->tutorial());
            // The word seek plays a tutorial of its own.
            if (auto* words = dynamic_cast<GameWordSeek::WordSeekBoard*>(board);
                words != nullptr && sequence == nullptr)
                sequence = running(words->getOwnTutorial());
            if (dialog == nullptr && sequence == nullptr && ready()) return true;
            if (sequence != nullptr && dialog == nullptr) {
                (void)clickThroughSequence(app, sequence, 60);
                continue;
            }
            closeWaitingJournal(app);
            stepGame(app, i);
            if (dialog != nullptr && i % 15 == 0) {
                Kit::Widget* target = dialog->bubbles().back().get();
                for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
                    FourStateButton* button = dialog->lineButton(id);
                    if (button != nullptr && button->mParent != nullptr && button->mVisible) target = button;
                }
                injectClick(app, screenCentre(*target).mX, screenCentre(*target).mY);
            }
        }
        return false;
    }

    // The level entered by name and shown, the journal over its load closed: its board is
    // current with nothing of the level change over it (a board without a scene level, the
    // match-3's, included). The next level is not built ahead.
    bool enter(TbApp& app, const std::string& level) {
        app.nextLevelPreload = false;
        const Kit::Widget* before = app.getCurrentWidget();
        app.goToLevel(level, 0);
        return stepUntilShown(app, level,
                              [&] { return boardOf(app) != nullptr && app.getCurrentWidget() != before; }) &&
               stepUntilJournalGone(app);
    }

    // What the press cost: the hints counted and whether the button is usable again.
    struct Charge {
        int used = 0;
        bool usable = false;
    };
    static Charge chargeOf(TbApp& app) {
        BaseBoard* board = boardOf(app);
        HintButton* hint = hintButtonOf(app);
        return {board != nullptr ? board->stats().get(BaseBoard::kStatHintsUsed) : -1,
                hint != nullptr && hint->isReady() && !hint->mDisabled};
    }
    // The press cost nothing: no hint counted, the button as usable as before.
    static bool unspent(const Charge& before, const Charge& after) {
        return after.used == before.used && after.usable;
    }

    // A point of the screen on which the board itself takes a click (no widget over it).
    static bool onTheBoard(TbApp& app, float x, float y) {
        const int px = static_cast<int>(std::lround(x));
        const int py = static_cast<int>(std::lround(y));
        if (px < 0 || py < 0 || px >= app.mWidth || py >= app.mHeight) return false;
        int wx = 0;
        int wy = 0;
        return app.GetWidgetManager()->GetWidgetAt(px, py, &wx, &wy) == app.getCurrentWidget();
    }

    // --- the hidden-object board -------------------------------------------------------------------

    // What the scene's claw marks, said as a fault ("" when it marks something the player can
    // act on): its object, in the location shown, with a point of it free to click; or its
    // places (a mini-game's answer, a way out), each on the board or on the close-up's cross.
    static std::string clawFault(TbApp& app, C2ISpyBoard& board, const tb::ShowObjectAnimHint& claw) {
        ispy::Interface* scene = board.getInterface();
        const tb::ShowObjectAnimHint::Params& params = claw.getParams();
        if (ispy::Object* target = params.mTarget) {
            if (target->getLevel() != scene->getCurrentLevel())
                return "the claw marks " + target->getName() + " of another location";
            if (!story_run::freePointOn(app, board, scene, target).has_value())
                return "the claw marks " + target->getName() + ", which has no point to click";
            return {};
        }
        std::vector<Vec2f> places{params.mPosition};
        places.insert(places.end(), params.mMorePositions.begin(), params.mMorePositions.end());
        for (const Vec2f& at : places) {
            int wx = 0;
            int wy = 0;
            const int px = static_cast<int>(std::lround(at.x));
            const int py = static_cast<int>(std::lround(at.y));
            Kit::Widget* under = app.GetWidgetManager()->GetWidgetAt(px, py, &wx, &wy);
            const bool cross = under != nullptr && under == board.sublocationCloseButton;
            if (!cross && !onTheBoard(app, at.x, at.y))
                return "the claw stands at (" + std::to_string(px) + ", " + std::to_string(py) +
                       "), where nothing takes a click";
        }
        return {};
    }

    // The live task entries of the panel: each task's name and the number of its objects left.
    static std::vector<std::pair<std::string, std::size_t>> liveTasks(C2ISpyBoard& board) {
        std::vector<std::pair<std::string, std::size_t>> tasks;
        if (tb_ispy::TaskShower* panel = board.taskPanel())
            for (const tb_ispy::BaseTaskView* entry : panel->shown)
                if (entry->task != nullptr && entry->state == tb_ispy::BaseTaskView::kLive)
                    tasks.emplace_back(entry->name, entry->task->objects.size());
        return tasks;
    }
    static tb_ispy::BaseTaskView* entryNamed(C2ISpyBoard& board, const std::string& name) {
        if (tb_ispy::TaskShower* panel = board.taskPanel())
            for (tb_ispy::BaseTaskView* entry : panel->shown)
                if (entry->task != nullptr && entry->state == tb_ispy::BaseTaskView::kLive &&
                    entry->name == name)
                    return entry;
        return nullptr;
    }

    // The hint asked for each task of the panel in turn, each once the button has recharged.
    // With `goOn` false the level is not played on (a close-up stays as it is).
    void hintEveryTask(TbApp& app, const std::string& level, bool goOn = true) {
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        ASSERT_NE(board, nullptr) << level;
        // Each task asked about, with the objects it had left then: asked again once a find
        // has taken one of them.
        std::map<std::string, std::size_t> asked;
        std::set<const ispy::Object*> clicked;
        for (int round = 0; round < 40; ++round) {
            if (app.getCurrentWidget() != board || board->isFinished()) return;
            std::string task;
            std::size_t left = 0;
            for (const auto& [name, objects] : liveTasks(*board))
                if (const auto it = asked.find(name); it == asked.end() || it->second != objects) {
                    task = name;
                    left = objects;
                    break;
                }
            if (round > 0 && task.empty() && !goOn) return;
            if (round > 0 && task.empty()) {
                // Every task shown has been asked about: one of them found, as a player goes on,
                // so that the tasks it opens are asked about too.
                const std::optional<Kit::Point> find = nextTaskClick(app, *board, clicked);
                if (!find) return;
                click(app, *find);
                (void)readFor(
                    app, [&] { return board->getInterface()->getFoundFlights().empty(); }, 600);
                continue;
            }
            if (!readUntil(app, [&] { return hintPressable(app); })) {
                ADD_FAILURE() << level << ": the hint button never became usable";
                return;
            }
            SCOPED_TRACE(level + ", task " + (task.empty() ? std::string("(none)") : task));
            // The last claw gone first (it fades by itself; a right click sends it away), so
            // that what the scene holds after the press is this press's hint.
            ispy::Interface* scene = board->getInterface();
            (void)readFor(
                app, [&] { return scene->getHint() == nullptr; }, 1000);
            if (scene->getHint() != nullptr && scene->topSublocation() == nullptr) {
                const Kit::Point spot = emptySpot(app, board->getLevel());
                moveTo(app, spot.mX, spot.mY);
                windows().InjectMouseButton(platform::MouseButton::Right, true);
                windows().InjectMouseButton(platform::MouseButton::Right, false);
                pump(app);
                stepGame(app, 0);
            }
            ASSERT_EQ(scene->getHint(), nullptr) << "the last claw stays";
            if (!hintPressable(app)) continue;
            const Charge before = chargeOf(app);
            click(app, screenCentre(*hintButtonOf(app)));
            // The hint button's help, when the level has one, is read first.
            ASSERT_TRUE(readUntil(app, [] { return true; }));
            tb_ispy::TaskShower* panel = board->taskPanel();
            if (panel != nullptr && panel->hintMode) {
                ASSERT_FALSE(task.empty());
                tb_ispy::BaseTaskView* entry = entryNamed(*board, task);
                ASSERT_NE(entry, nullptr);
                click(app, onEntry(*panel, entry));
            }
            asked[task] = left;
            const Charge after = chargeOf(app);
            const std::string what = level + " / " + task + ": ";
            // A spent hint recharges: a button left disabled, its charge full and no task to
            // pick, never comes back.
            HintButton* button = hintButtonOf(app);
            EXPECT_FALSE(button->isReady() && button->mDisabled && !(panel != nullptr && panel->hintMode))
                << "the hint button is left disabled with no recharge";
            if (unspent(before, after)) {
                mSeen.push_back(what + "unspent");
                continue;
            }
            auto* claw = dynamic_cast<tb::ShowObjectAnimHint*>(board->getInterface()->getHint());
            if (claw == nullptr) {
                // A text in the scene's bubble is the way some tasks are hinted; it opens in the
                // updates after the pick.
                auto* bubble = dynamic_cast<tb::TbMessageShower*>(board->getInterface()->getMessageShower());
                const auto says = [&] {
                    return bubble != nullptr && (bubble->hasTips() || bubble->isShowingHint());
                };
                tbapp_test::stepUpdatesUnless(app, 100, [&] { return bubble == nullptr || says(); });
                EXPECT_TRUE(says()) << "the hint was spent (" << after.used - before.used
                                    << " counted, button " << (after.usable ? "usable" : "recharging")
                                    << ") and shows nothing";
                mSeen.push_back(what + "text");
                continue;
            }
            EXPECT_EQ(clawFault(app, *board, *claw), "");
            mSeen.push_back(what + "claw " +
                            (claw->getParams().mTarget != nullptr
                                 ? "over " + claw->getParams().mTarget->getName()
                                 : "at places"));
        }
    }

    // --- the mini-game boards ----------------------------------------------------------------------

    // What the board shows right after the press, said as a fault ("" when it marks something
    // the player can act on).
    static std::string minigameFault(TbApp& app, Offer offer) {
        Kit::Widget* shown = app.getCurrentWidget();
        switch (offer) {
        case Offer::Swap: {
            auto* b = dynamic_cast<C2SwapBoard*>(shown);
            if (b == nullptr) return "no swap board";
            if (b->getSparkles().size() != 2) return "no sparkle on a pair of tiles";
            for (const ParticlesWrapperPtr& sparkle : b->getSparkles()) {
                const Vec2f at{sparkle->getSystem()->getX(), sparkle->getSystem()->getY()};
                bool onTile = false;
                for (const SwapCell& c : b->getCells())
                    onTile =
                        onTile || (c.cellState == SwapCell::kLoose && std::abs(c.current.x - at.x) < 1.0f &&
                                   std::abs(c.current.y - at.y) < 1.0f);
                if (!onTile) return "a sparkle off every loose tile";
            }
            return {};
        }
        case Offer::Juicer: {
            auto* b = dynamic_cast<GameMatch3Juicer::Match3*>(shown);
            if (b == nullptr) return "no juicer";
            if (b->hintParticles.size() != 2) return "no sparkle on the two elements of a move";
            for (const ParticlesWrapperPtr& sparkle : b->hintParticles) {
                const float x = sparkle->getSystem()->getX();
                const float y = sparkle->getSystem()->getY();
                bool onElement = false;
                for (int cx = 0; cx < b->grid->width; ++cx)
                    for (int cy = 0; cy < b->grid->height; ++cy) {
                        const Vec2f c = b->gridDrawer->geometry.cellCenter(cx, cy);
                        onElement = onElement || (b->grid->getCell(cx, cy) != nullptr &&
                                                  std::abs(c.x - x) <= 1.0f && std::abs(c.y - y) <= 1.0f);
                    }
                if (!onElement) return "a sparkle off the grid's elements";
            }
            return {};
        }
        case Offer::Words: {
            auto* b = dynamic_cast<GameWordSeek::WordSeekBoard*>(shown);
            if (b == nullptr) return "no word seek";
            GeneralHint* spot = b->getGeneralHint();
            if (spot == nullptr || !spot->isShown() || spot->rects.empty()) return "no spotlight";
            const GameWordSeek::WordSeekField& field = *b->getField();
            const Kit::Rect cells = field.firstUnfoundCells();
            const Kit::Rect& r = spot->rects.front();
            for (const auto& [column, row] :
                 {std::pair{cells.mX, cells.mY},
                  std::pair{cells.mX + cells.mWidth - 1, cells.mY + cells.mHeight - 1}}) {
                const float x = static_cast<float>(field.area.mX) +
                                field.cellWidth() * (static_cast<float>(column) + 0.5f);
                const float y =
                    static_cast<float>(field.area.mY) + field.cellHeight() * (static_cast<float>(row) + 0.5f);
                if (x < static_cast<float>(r.mX) || x >= static_cast<float>(r.mX + r.mWidth) ||
                    y < static_cast<float>(r.mY) || y >= static_cast<float>(r.mY + r.mHeight))
                    return "the spotlight leaves out a cell of the unfound word";
            }
            return {};
        }
        case Offer::Maze: {
            auto* b = dynamic_cast<GameMaze::MazeBoard*>(shown);
            if (b == nullptr) return "no maze";
            if (b->hintPath().empty()) return "no steps shown";
            const GameMaze::Maze& m = b->maze();
            const int cell = GameMaze::Maze::kCellSize;
            const auto& first = b->hintPath().front();
            if (first.startX != m.partyColumn() * cell + cell / 2 ||
                first.startY != m.partyRow() * cell + cell / 2)
                return "the steps do not start where the party stands";
            return {};
        }
        case Offer::Robot: {
            auto* b = dynamic_cast<GamePhotoRobot::C2PhotoRobotBoard*>(shown);
            if (b == nullptr) return "no photo robot";
            auto* bubble = dynamic_cast<tb::TbMessageShower*>(b->getShower());
            if (bubble == nullptr || !bubble->hasTips()) return "no bubble";
            // With the projector off, the bubble stands at its button.
            if (!b->isProjectorOn()) {
                ispy::Layer* layer =
                    b->findButton(GamePhotoRobot::C2PhotoRobotBoard::kProjectorButton)->shownLayer();
                const Vec2f c = layer->getGraphic()->getAbsoluteCenter();
                if (bubble->tips().back().anchorX != static_cast<int>(c.x) ||
                    bubble->tips().back().anchorY != static_cast<int>(c.y))
                    return "the bubble is not at the projector's button";
            }
            return {};
        }
        case Offer::Jigsaw: {
            auto* b = dynamic_cast<GameJigSaw::JigSawIspy*>(shown);
            if (b == nullptr) return "no jigsaw";
            GameJigSaw::ConnectHint* connect = b->connectHint();
            if (connect == nullptr || !connect->isActive() || connect->groups().size() != 2)
                return "no pair of pieces shown";
            for (const auto& group : connect->groups())
                if (group.pieces.empty()) return "an empty side of the pair";
            return {};
        }
        default:
            return "not a mini-game hint";
        }
    }

    // --- the mini-game close-ups of the hidden-object boards ------------------------------------------

    // What the open close-up shows right after the press, said as a fault ("" when it marks
    // something the player can act on there).
    static std::string closeUpFault(ispy::SubLocationBase& open) {
        if (auto* easel = dynamic_cast<GameJigSaw::JigSawSublocation*>(&open)) {
            GameJigSaw::ConnectHint* connect = easel->board()->connectHint();
            if (connect == nullptr || !connect->isActive() || connect->groups().size() != 2)
                return "no pair of pieces shown";
            return {};
        }
        if (auto* wires = dynamic_cast<wirepuzzle_detail::WirePuzzleHolder*>(&open))
            return wires->puzzle()->runningHint() != nullptr ? std::string() : "no solution shown";
        return "a close-up without a hint of its own";
    }
    // The hint pressed in the open close-up once recharged; a close-up with no hint to show
    // (`offered` false) shows no hint button at all.
    void hintCloseUp(TbApp& app, C2ISpyBoard& board, const std::string& what, bool offered = true) {
        if (!offered) {
            // Even charged, it is not offered.
            HintButton* hint = hintButtonOf(app);
            ASSERT_NE(hint, nullptr);
            ASSERT_TRUE(readUntil(app, [&] { return hint->isReady(); })) << "the hint never recharged";
            EXPECT_FALSE(hint->mVisible) << "a hint button is offered over a close-up with nothing to show";
            mSeen.push_back(what + ": no hint offered");
            return;
        }
        ASSERT_TRUE(readUntil(app, [&] { return hintPressable(app); })) << "the hint never recharged";
        ispy::SubLocationBase* open = board.getInterface()->topSublocation();
        ASSERT_NE(open, nullptr);
        const Charge before = chargeOf(app);
        click(app, screenCentre(*hintButtonOf(app)));
        const Charge after = chargeOf(app);
        ASSERT_EQ(board.getInterface()->topSublocation(), open);
        if (unspent(before, after)) {
            mSeen.push_back(what + ": unspent");
            // A lit button that does nothing: only the easel joined away from its tray has no
            // join left to show.
            EXPECT_NE(dynamic_cast<GameJigSaw::JigSawSublocation*>(open), nullptr)
                << "the hint was pressed and showed nothing";
            return;
        }
        mSeen.push_back(what + ": spent");
        EXPECT_EQ(closeUpFault(*open), "")
            << "spent (button " << (after.usable ? "usable" : "recharging") << ")";
    }
    // A point of the easel's piece where its board picks it.
    static std::optional<Kit::Point> grip(GameJigSaw::JigSawIspy& puzzle, GameJigSaw::ISpyPiece& piece) {
        const Vec2f at = piece.getPosition();
        for (int dy = 20; dy < 180; dy += 8)
            for (int dx = 20; dx < 230; dx += 8) {
                const Kit::Point p{static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy};
                if (puzzle.pieceAt(p.mX, p.mY) == &piece) return p;
            }
        return std::nullopt;
    }
    // The easel's pieces joined into one set away from their tray, as a player puts a picture
    // together before carrying it home: every piece dragged to its place in the set.
    void joinAwayFromHome(TbApp& app, GameJigSaw::JigSawIspy& puzzle) {
        const Vec2f home0 = puzzle.piece(0).home;
        const Vec2f base{60.0f, 300.0f};
        for (std::size_t i = 0; i < puzzle.pieces().size(); ++i) {
            GameJigSaw::ISpyPiece& piece = puzzle.piece(i);
            ASSERT_TRUE(waitUntil(app, [&] { return puzzle.pulsedPiece() == nullptr; }));
            const std::optional<Kit::Point> from = grip(puzzle, piece);
            ASSERT_TRUE(from.has_value()) << i;
            const Vec2f at = piece.getPosition();
            const Vec2f to{base.x + piece.home.x - home0.x, base.y + piece.home.y - home0.y};
            drag(app, *from,
                 {from->mX + static_cast<int>(to.x - at.x), from->mY + static_cast<int>(to.y - at.y)});
        }
        ASSERT_TRUE(puzzle.allFullyConnected()) << "the pieces did not join";
        for (std::size_t i = 0; i < puzzle.pieces().size(); ++i)
            ASSERT_FALSE(puzzle.piece(i).fixed) << i;
    }

    // What each press gave, printed at the end of the walk.
    std::vector<std::string> mSeen;

    // The mini-game's hint pressed once recharged, while the board waits for a move.
    void hintMinigame(
        TbApp& app, const std::string& level, Offer offer,
        const std::function<bool()>& atRest = [] { return true; }) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(readUntil(app, [&] { return hintPressable(app) && atRest(); }))
            << "the hint button never became usable";
        const Charge before = chargeOf(app);
        click(app, screenCentre(*hintButtonOf(app)));
        const Charge after = chargeOf(app);
        if (unspent(before, after)) {
            mSeen.push_back(level + ": unspent");
            return;
        }
        mSeen.push_back(level + ": spent");
        // The photo robot's bubble opens in the updates after the press.
        if (offer == Offer::Robot) {
            auto* b = dynamic_cast<GamePhotoRobot::C2PhotoRobotBoard*>(app.getCurrentWidget());
            auto* bubble = b != nullptr ? dynamic_cast<tb::TbMessageShower*>(b->getShower()) : nullptr;
            (void)stepUntil(
                app, [&] { return bubble == nullptr || bubble->hasTips(); }, 100);
        }
        EXPECT_EQ(minigameFault(app, offer), "")
            << "spent (" << after.used - before.used << " counted, button "
            << (after.usable ? "usable" : "recharging") << ")";
    }
};

TEST_F(HintEveryLevelRun, EveryLevelsHintShowsWhereItWasSpentOrCostsNothing) {
    auto app = startActiveAtTheMainMenu();
    for (const Row& row : kPetOffLevels) {
        SCOPED_TRACE(row.level);
        platform::SRand(11);
        ASSERT_TRUE(enter(*app, row.level));
        switch (row.offer) {
        case Offer::Scene:
            hintEveryTask(*app, row.level);
            break;
        case Offer::None: {
            ASSERT_TRUE(readUntil(*app, [] { return true; }));
            if (auto* park = dynamic_cast<GameMovePuzzle::MovePuzzle*>(app->getCurrentWidget()))
                expectNoHintOffered(*app, *park);
            else if (auto* flask = dynamic_cast<GameFindSingle::FindSinglePuzzle*>(app->getCurrentWidget()))
                expectNoHintOffered(*app, *flask);
            else
                ADD_FAILURE() << "no car park or flask";
            mSeen.push_back(std::string(row.level) + ": no hint offered");
            break;
        }
        case Offer::NoneHere: {
            auto* b = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(readUntil(*app, [&] { return b->gameplayStartDone(); }));
            EXPECT_EQ(b->findButtonById(C2ISpyBoard::kButtonHint), nullptr);
            // The hint key asks for the object hint, which this board does not offer.
            const int usedBefore = b->stats().get(BaseBoard::kStatHintsUsed);
            windows().InjectKeyPress(platform::VK_ADD);
            pump(*app);
            stepGame(*app, 0);
            EXPECT_EQ(b->getInterface()->getHint(), nullptr);
            EXPECT_FALSE(b->taskPanel() != nullptr && b->taskPanel()->hintMode);
            EXPECT_EQ(b->stats().get(BaseBoard::kStatHintsUsed), usedBefore);
            mSeen.push_back(std::string(row.level) + ": no hint offered");
            break;
        }
        case Offer::Shuffle: {
            auto* b = dynamic_cast<GameMatch3::Match3ManyBoard*>(app->getCurrentWidget());
            ASSERT_NE(b, nullptr);
            MinigameInterfaceHint* shuffle = b->minigameHint();
            ASSERT_NE(shuffle, nullptr);
            ASSERT_TRUE(readUntil(*app, [&] { return !shuffle->usedUp && b->isAtRest(); }));
            const int usesBefore = shuffle->usesLeft;
            const int usedBefore = b->stats().get(BaseBoard::kStatHintsUsed);
            click(*app, {shuffle->normalImage.getWidth() / 2 + MinigameInterfaceHint::kLeft,
                         shuffle->normalImage.getHeight() / 2 + MinigameInterfaceHint::kTop});
            const bool spent =
                shuffle->usesLeft != usesBefore || b->stats().get(BaseBoard::kStatHintsUsed) != usedBefore;
            EXPECT_TRUE(!spent || b->getShuffle()->active)
                << "the shuffle was spent and the grid stands still";
            mSeen.push_back(std::string(row.level) + (spent ? ": spent" : ": unspent"));
            break;
        }
        case Offer::Juicer: {
            auto* b = dynamic_cast<GameMatch3Juicer::Match3*>(app->getCurrentWidget());
            ASSERT_NE(b, nullptr);
            hintMinigame(*app, row.level, row.offer, [b] {
                return b->falling->fallingCount() == 0 && b->remover->empty() && !b->swapper->isRunning() &&
                       !b->shuffleRemover->active && !b->swapInProgress;
            });
            break;
        }
        default:
            hintMinigame(*app, row.level, row.offer);
            break;
        }
    }
    for (const std::string& seen : mSeen)
        std::cout << "hint: " << seen << '\n';
    app->Shutdown();
}

// The photo robot's hint pressed at the moment the player's last turn sets the face right, while
// that turn's slides still move: there is no wrong part left to set right, so the press costs
// nothing (the face is found a moment later).
TEST_F(HintEveryLevelRun, ThePhotoRobotsHintAsTheLastTurnLandsCostsNothing) {
    using GamePhotoRobot::C2PhotoRobotBoard;
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(enter(*app, "Sample Photo Robot"));
    auto* b = dynamic_cast<C2PhotoRobotBoard*>(app->getCurrentWidget());
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(readUntil(*app, [] { return true; }));
    const auto centre = [](ispy::Layer* layer) {
        const Vec2f c = layer->getGraphic()->getAbsoluteCenter();
        return Kit::Point(static_cast<int>(c.x), static_cast<int>(c.y));
    };
    const Kit::Rect& dropArea = b->slideDropArea();
    const Kit::Point slot{dropArea.mX + dropArea.mWidth / 2, dropArea.mY + dropArea.mHeight / 2};
    // The projector on, every box of slides put into the slot.
    click(*app, centre(b->findButton(C2PhotoRobotBoard::kProjectorButton)->shownLayer()));
    ASSERT_TRUE(b->isProjectorOn());
    seconds(*app, 1.0f);
    for (const auto& part : b->parts()) {
        drag(*app, centre(part->stock), slot);
        seconds(*app, 0.5f);
    }
    ASSERT_TRUE(b->areAllInserted());
    // Every part but the last turned right by the remote's arrows (the odd id of a part's pair
    // turns back, the even one forward).
    const auto turnRight = [&](std::size_t index) {
        PhotoRobotPart& part = *b->parts()[index];
        const int forward = C2PhotoRobotBoard::kFirstRemoteButton + 2 * static_cast<int>(index) + 1;
        for (int turns = 0; turns < 10 && part.current != part.correct; ++turns) {
            click(*app, centre(b->findButton(forward)->shownLayer()));
            if (part.current != part.correct) seconds(*app, 0.6f);
        }
        ASSERT_EQ(part.current, part.correct) << index;
    };
    const std::size_t last = b->parts().size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        turnRight(i);
        seconds(*app, 0.6f);
    }
    ASSERT_NE(b->parts()[last]->current, b->parts()[last]->correct);
    ASSERT_TRUE(readUntil(*app, [&] { return hintPressable(*app); }));
    // The last part turned forward until it is one turn short, then the last turn and at once the hint.
    PhotoRobotPart& part = *b->parts()[last];
    const int forward = C2PhotoRobotBoard::kFirstRemoteButton + 2 * static_cast<int>(last) + 1;
    const int count = static_cast<int>(part.slides.size());
    for (int turns = 0; turns < 10 && (part.current + 1) % count != part.correct; ++turns) {
        click(*app, centre(b->findButton(forward)->shownLayer()));
        seconds(*app, 0.6f);
    }
    ASSERT_EQ((part.current + 1) % count, part.correct);
    ASSERT_TRUE(hintPressable(*app));
    click(*app, centre(b->findButton(forward)->shownLayer()));
    ASSERT_EQ(part.current, part.correct);
    ASSERT_EQ(b->getState(), C2PhotoRobotBoard::kStatePlaying)
        << "the last turn's slides have already stopped";
    const Charge before = chargeOf(*app);
    injectClick(*app, screenCentre(*hintButtonOf(*app)).mX, screenCentre(*hintButtonOf(*app)).mY);
    const Charge after = chargeOf(*app);
    EXPECT_TRUE(unspent(before, after)) << "the hint was spent (" << after.used - before.used
                                        << " counted) with every part right and nothing to show";
    ASSERT_TRUE(waitUntil(*app, [&] { return b->getState() == C2PhotoRobotBoard::kStateFound; }));
    app->Shutdown();
}

// The pet's own level, played only with the pet on: the laboratory's board is a hidden-object
// board with tasks, and its hint goes the same way.
TEST_F(HintEveryLevelRun, ThePetLevelsHintShowsWhereItWasSpentOrCostsNothing) {
    setPetFeature(true);
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(app->isPetFeatureOn());
    const std::string level = "(03)_Tamagochi_Animal_Quest";
    platform::SRand(11);
    ASSERT_TRUE(enter(*app, level));
    hintEveryTask(*app, level);
    EXPECT_FALSE(mSeen.empty());
    for (const std::string& seen : mSeen)
        std::cout << "hint: " << seen << '\n';
    app->Shutdown();
}

// The hint asked for every task of the panel inside each hidden-object close-up, once opened by
// its object: the claw over a find in the close-up, or over its cross when the way leads out.
TEST_F(HintEveryLevelRun, EveryHiddenObjectCloseUpsHintShowsWhereItWasSpentOrCostsNothing) {
    auto app = startActiveAtTheMainMenu();
    inEveryCloseUp(*app, kSceneCloseUps,
                   [&](C2ISpyBoard& /*board*/, ispy::Interface& scene, const std::string& what) {
                       hintEveryTask(*app, what, false);
                       ASSERT_NE(scene.topSublocation(), nullptr) << "the close-up closed";
                   });
    for (const std::string& seen : mSeen)
        std::cout << "hint: " << seen << '\n';
    app->Shutdown();
}

// The hint pressed in each mini-game close-up of a hidden-object level, once opened by its
// object; in the easel's jigsaw again once its pieces are joined away from their tray, where
// there is no join left to show.
TEST_F(HintEveryLevelRun, EveryCloseUpsHintShowsWhereItWasSpentOrCostsNothing) {
    auto app = startActiveAtTheMainMenu();
    inEveryCloseUp(*app, kCloseUps, [&](C2ISpyBoard& board, ispy::Interface& scene, const std::string& what) {
        const ispy::Object* gate = scene.topSublocation()->getGate();
        hintCloseUp(*app, board, what, gate == nullptr || !kCloseUpsWithoutHint.count(gate->getName()));
        if (auto* easel = dynamic_cast<GameJigSaw::JigSawSublocation*>(scene.topSublocation())) {
            joinAwayFromHome(*app, *easel->board());
            hintCloseUp(*app, board, what + " joined");
        }
    });
    for (const std::string& seen : mSeen)
        std::cout << "hint: " << seen << '\n';
    app->Shutdown();
}

// The study's flask close-up withholds the hint button while it is open; once it closes the
// button is offered again, charged, and a press in the study shows a hint.
TEST_F(HintEveryLevelRun, TheHintIsOfferedAgainOnceTheFlaskCloses) {
    auto app = startActiveAtTheMainMenu();
    const CloseUpRow study[] = {{"Sample Study", {"desk_flask"}}};
    inEveryCloseUp(*app, study, [&](C2ISpyBoard& board, ispy::Interface& /*scene*/, const std::string& what) {
        hintCloseUp(*app, board, what, false);
    });
    ASSERT_FALSE(HasFatalFailure());
    HintButton* hint = hintButtonOf(*app);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->mVisible) << "the hint button stays away after the flask closed";
    hintEveryTask(*app, "Sample Study", false);
    EXPECT_FALSE(mSeen.empty());
    for (const std::string& seen : mSeen)
        std::cout << "hint: " << seen << '\n';
    app->Shutdown();
}

// "Sample Hall" as a player plays it: the hint let charge, the crowbar taken and dragged from the
// inventory onto the chest, which the drop opens. The rules' automatic hint on the vase that
// follows is free: the hint button stays charged and usable, in the hall and in the cabinet
// close-up, and a press shows a hint.
TEST_F(HintEveryLevelRun, TheHallsHintStaysUsableOnceTheChestIsPrisedOpen) {
    auto app = startActiveAtTheMainMenu();
    platform::SRand(11);
    ASSERT_TRUE(enter(*app, "Sample Hall"));
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(readUntil(*app, [&] { return board->gameplayStartDone(); }));
    ispy::Level* level = board->getLevel();
    ispy::Interface* scene = board->getInterface();
    ispy::Flags& flags = level->getFlags();
    ASSERT_TRUE(readUntil(*app, [&] { return hintPressable(*app); })) << "the hint never charged";

    // The crowbar into the inventory, the inventory's page opened.
    ispy::Object* crowbar = level->findObject("crowbar");
    ispy::Object* chest = level->findObject("chest");
    ASSERT_NE(crowbar, nullptr);
    ASSERT_NE(chest, nullptr);
    C2Inventory* items = board->inventory();
    ASSERT_NE(items, nullptr);
    click(*app, pointOn(crowbar));
    ASSERT_TRUE(readUntil(
        *app, [&] { return items->findItem("crowbar") != nullptr && scene->getFoundFlights().empty(); }));
    ASSERT_NE(items->button(), nullptr);
    click(*app, screenCentre(*items->button()));
    ASSERT_EQ(board->tabControl().mCurrent, items->button());
    // The crowbar pressed in its cell, carried onto the chest and let go there: it is used.
    const C2Inventory::Layout& layout = items->layouts()[static_cast<std::size_t>(items->currentLayout())];
    const Kit::Point cell = items->cellOrigin(0);
    const Kit::Point origin = items->GetAbsPos();
    const Kit::Point inCell{origin.mX + cell.mX + layout.cellWidth / 2,
                            origin.mY + cell.mY + layout.cellHeight / 2};
    drag(*app, inCell, pointOn(chest));
    EXPECT_TRUE(flags.checkCondition("chest_opened")) << "the crowbar let go on the chest was not used";
    EXPECT_EQ(scene->getHeldItem(), nullptr) << "the crowbar stays on the pointer";
    EXPECT_EQ(items->findItem("crowbar"), nullptr);

    // The automatic hint on the vase comes with the open chest, and costs the player nothing.
    ASSERT_TRUE(readUntil(*app, [&] { return !flags.checkCondition("hall_hint_vase"); }));
    EXPECT_NE(scene->getHint(), nullptr);
    EXPECT_EQ(board->stats().get(BaseBoard::kStatHintsUsed), 0);
    HintButton* hint = hintButtonOf(*app);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isReady() && hint->mDisabled) << "the charged hint button went dark with no recharge";
    // The hint asked in the hall, then in the cabinet close-up: each press shows a hint.
    hintEveryTask(*app, "Sample Hall, the chest open", false);
    ASSERT_FALSE(HasFatalFailure());
    click(*app, pointOn(level->findObject("cabinet_door")));
    ASSERT_TRUE(readUntil(*app, [&] { return scene->topSublocation() != nullptr; })) << "no close-up";
    hintEveryTask(*app, "Sample Hall, the cabinet", false);
    EXPECT_GT(board->stats().get(BaseBoard::kStatHintsUsed), 0);
    for (const std::string& seen : mSeen)
        std::cout << "hint: " << seen << '\n';
    app->Shutdown();
}

} // namespace
