/*
 * Plays the game headless as a person would: it looks at the widget tree and the current board,
 * decides on one input, and turns that into injected window messages. StoryPlayer::next goes
 * through a fixed order of checks (boxes, journal, front end, level change, pet screen, tutorials,
 * dialogs, phone, then the board's own play), and the first check that returns a Decision wins; an
 * empty one passes control on. perform then delivers the chosen Action through the headless window
 * system and pumps the message queue. LevelMemory holds the time stamps and marks that pace the
 * player and stop it repeating itself, and it starts afresh with a new board or level. The
 * functions at the end start the application and describe its state, its videos and its chain of
 * levels.
 */
#include "tests/app/story_players.h"
#include "tests/app/maze_way.h"

#include "tests/app/tb_app_fixture.h"

#include "boards/base_board.h"
#include "boards/cell_phone.h"
#include "boards/game_menu_seam.h"
#include "boards/minigame_interface_hint.h"
#include "boards/movie_board_ex.h"
#include "boards/recharge_skip_button.h"
#include "effects/four_state_button.h"
#include "framework/widgets/button_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_wiring.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/level_factory.h"
#include "game/level_loader.h"
#include "game/level_record.h"
#include "game/story_chain.h"
#include "game/tb_app.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/interface.h"
#include "hidden_object/minigame_board.h"
#include "hidden_object/task_shower.h"
#include "media/video_player.h"
#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/loading_board.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "menus/final_movie.h"
#include "menus/ispy_based_common_widget.h"
#include "menus/pre_exit_window.h"
#include "menus/splash_screen.h"
#include "minigames/puzzles/findsingle/find_single_puzzle.h"
#include "minigames/puzzles/findsingle/find_single_sublocation.h"
#include "minigames/puzzles/jigsaw/jigsaw_board.h"
#include "minigames/puzzles/jigsaw/jigsaw_layer.h"
#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"
#include "minigames/puzzles/maze/maze_board.h"
#include "minigames/puzzles/movepuzzle/move_puzzle.h"
#include "minigames/puzzles/movepuzzle/traffic_jam_sublocation.h"
#include "minigames/puzzles/photorobot/photo_robot_board.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"
#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"
#include "minigames/tiles/hud/interface_score.h"
#include "minigames/tiles/juicer/juicer_board.h"
#include "minigames/tiles/mahjong/mahjong_layer.h"
#include "minigames/tiles/match3/match3_grid.h"
#include "minigames/tiles/match3_boards/match3_many_board.h"
#include "minigames/tiles/swap/c2_swap_board.h"
#include "minigames/tiles/word_seek/clue_dialog.h"
#include "minigames/tiles/word_seek/word_seek_board.h"
#include "minigames/tiles/word_seek/word_seek_field.h"
#include "minigames/tiles/word_seek/word_seek_field_drawer.h"
#include "pet/feeding_view.h"
#include "pet/first_cutscene_effect.h"
#include "pet/pet_record.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_item.h"
#include "pet/tg_pet.h"
#include "pet/tg_wish.h"
#include "physics/physics_world.h"
#include "platform/clock.h"
#include "platform/headless_window_system.h"
#include "platform/window_messages.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"
#include "scene/sublocation_fader.h"
#include "scene/video_layer.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/journal/tb_journal.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <typeinfo>
#include <utility>

namespace story_run {

namespace {

using Decision = std::optional<Action>;

// Key code pressed after the text of a Type action, which confirms the name prompt.
constexpr int kPlayerEnterKey = 13;
// Id under which frontEnd looks up the play button on the main menu.
constexpr int kPlayerPlayButton = 100;
// A person needs a moment to spot the next thing to click in a scene, and to read what a pet
// wishes before reaching for its item.
constexpr std::uint32_t kSpotMs = 1500;
// Counted from the first decision that saw the wish, with a start time kept for each wish in
// memory.seenSince.
constexpr std::uint32_t kReadWishMs = 1500;
// Game time a person spends in the pet screen before going back to the level, wishes or not.
constexpr std::uint32_t kPetScreenMs = 3 * 60000;
// The moment between two moves of a level's own play (a swap, a tile, a turn, a piece).
constexpr std::uint32_t kMoveMs = 800;

// Milliseconds as an unsigned number. Throughout the time stamps in LevelMemory, 0 means not
// started yet, which is why the code tests a stamp for 0 before it subtracts it from now().
std::uint32_t now() {
    return platform::GetTickCount();
}

// --- the hand
// -----------------------------------------------------------------------------------------------------

// Delivers what the window system queued, as the loop's pump does. A flood of messages that
// never ends (a handler that queues a message for every message it handles) would hold the
// game's loop for ever: it is cut off and reported.
void pump(TbApp& app) {
    // The limit applies to the pumping and to the dispatching separately.
    constexpr std::size_t kFlood = 100000;
    std::size_t pumped = 0;
    // The callback counts its own calls and answers true from call 100000 on, so a pump that keeps
    // asking it is told to stop.
    app.WindowSys().PumpMessages([&] { return ++pumped >= kFlood; });
    std::size_t handled = 0;
    // The count is tested before the dispatch, so at the limit no further message is taken from
    // the queue and the report below can still look at what waits there.
    while (handled < kFlood && app.DispatchQueuedMessage())
        ++handled;
    // The normal way out: both counts stayed under the limit, so the queue ran dry by itself.
    if (pumped < kFlood && handled < kFlood) return;
    std::ostringstream next;
    // At most twelve waiting messages are listed, as message number and window number joined by @;
    // the loop ends early when a peek yields nothing.
    for (int i = 0; i < 12; ++i) {
        platform::Message message;
        if (!app.WindowSys().PeekMessage(message)) break;
        next << " " << message.message << "@" << static_cast<int>(message.window);
    }
    // ADD_FAILURE marks the running test as failed without ending it, so the caller carries on
    // after the flood was cut off.
    ADD_FAILURE() << "a flood of window messages: " << pumped << " pumped, " << handled
                  << " handled; next ones:" << next.str();
}

// Actions hold points in the main window's client coordinates, while the injected mouse events
// take screen coordinates. The conversion belongs here, at delivery, and not in the code that
// decides.
platform::Point onScreen(TbApp& app, Kit::Point p) {
    return app.WindowSys().ClientToScreen(app.mMainWindow, {p.mX, p.mY});
}

// Pumping at once lets the game handle the move before the next event is injected, so hover state
// is up to date when a press follows.
void moveTo(TbApp& app, platform::HeadlessWindowSystem& windows, Kit::Point p) {
    windows.InjectMouseMove(onScreen(app, p));
    pump(app);
}

// --- what the screen shows
// ---------------------------------------------------------------------------------------

template <class Widget> Widget* topmost(TbApp& app) {
    // Goes through the direct children of the widget manager and keeps the last match, so the
    // later of two boxes of one kind wins. The cast also accepts classes derived from Widget. No
    // manager or no match gives null.
    Kit::WidgetManager* tree = app.GetWidgetManager();
    if (tree == nullptr) return nullptr;
    Widget* found = nullptr;
    for (Kit::Widget* widget : tree->mWidgets)
        if (auto* match = dynamic_cast<Widget*>(widget)) found = match;
    return found;
}

// The result is in the application's own coordinates; perform converts it with onScreen later. A
// widget at (100, 50) sized 80 by 20 gives (140, 60). The const_cast is there because GetAbsPos is
// called on a const widget.
Kit::Point centreOnScreen(const Kit::Widget& w) {
    const Kit::Point at = const_cast<Kit::Widget&>(w).GetAbsPos();
    return {at.mX + w.mWidth / 2, at.mY + w.mHeight / 2};
}

// Accepts null, so callers can pass a button pointer straight from a getter. It looks at the
// widget's own flag and parent, not at whether its ancestors are visible.
bool shown(const Kit::Widget* w) {
    return w != nullptr && w->mParent != nullptr && w->mVisible;
}

// A HUD widget that stands where it is drawn: on screen and not sliding.
bool standing(C2InterfaceElements& hud, const Kit::Widget* w) {
    // A sliding widget would have left the computed centre by the time the click arrives, so one
    // with a slide in the animator does not count yet.
    return shown(w) && hud.animator().findSlide(w) == nullptr;
}

// The journal in the widget tree (open, opening or closing), read from the tree: the
// application's pointer to it is filled on the loading thread.
tb::TbJournal* journalOnTree(TbApp& app) {
    return topmost<tb::TbJournal>(app);
}

} // namespace

// Finds the point nearest the middle of the object's layer where a click would really reach the
// object. It returns nothing when the object is null, has no level or no layer, or is covered
// everywhere it was probed. A null scene skips the play area test.
std::optional<Kit::Point> freePointOn(TbApp& app, Kit::Widget& board, ispy::Interface* scene,
                                      ispy::Object* object) {
    ispy::Level* level = object != nullptr ? object->getLevel() : nullptr;
    if (level == nullptr || object->currentLayer() == nullptr) return std::nullopt;
    const Kit::Rect r = object->currentLayer()->getBounds();
    const int cx = r.mX + r.mWidth / 2;
    const int cy = r.mY + r.mHeight / 2;
    std::optional<Kit::Point> best;
    long bestDistance = 0;
    // Probes every third pixel in both directions, starting one pixel inside the edge: a layer
    // from x = 100 with width 10 is tried at 101, 104 and 107. This keeps the number of hit tests
    // low on large objects.
    for (int y = r.mY + 1; y < r.mY + r.mHeight; y += 3)
        for (int x = r.mX + 1; x < r.mX + r.mWidth; x += 3) {
            const long distance = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
            // The cheap distance test comes first and spares the three hit tests below for points
            // that could not win. On a tie the earlier point stays.
            if (best && distance >= bestDistance) continue;
            int wx = 0;
            int wy = 0;
            // The level must name this very object at the point, so parts covered by another
            // object are passed over.
            if (level->objectAt(x, y) != object) continue;
            if (scene != nullptr && !scene->isInPlayArea(x, y)) continue;
            // The click must land on the board itself and not on a HUD widget or a box above it.
            // wx and wy are filled by the call and not needed here.
            if (app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) != &board) continue;
            best = Kit::Point(x, y);
            bestDistance = distance;
        }
    return best;
}

namespace {

// Shown and takes clicks: visible, active, with a drawn layer.
bool onView(const ispy::Object* object) {
    return object != nullptr && object->Active && object->Enabled && object->currentLayer() != nullptr &&
           object->currentLayer()->Visible;
}

// --- the screens around the levels
// --------------------------------------------------------------------------------

// Boxes over everything: a question is declined, the options closed, the pause menu resumed.
Decision boxes(TbApp& app) {
    // The branches run from question to pause menu, and one whose box is present returns, so a
    // later box is handled once the earlier ones are gone. While a box slides in or out the player
    // waits, because its buttons are still moving.
    if (auto* question = topmost<ConfirmDialog>(app)) {
        if (question->isAppearing() || question->isDisappearing()) return Action::wait("a question slides");
        // Declining comes first, so the player does not confirm a choice it never meant to make.
        // The ok button is pressed when no cancel button is shown, as in a plain notice.
        FourStateButton* no = question->cancelButton();
        if (shown(no)) return Action::click(centreOnScreen(*no), "question: no");
        FourStateButton* yes = question->okButton();
        if (shown(yes)) return Action::click(centreOnScreen(*yes), "question: ok");
        return Action::wait("a question without buttons");
    }
    if (auto* options = topmost<OptionsDialog>(app)) {
        if (options->isAppearing() || options->isDisappearing()) return Action::wait("the options slide");
        if (shown(options->okButton()))
            return Action::click(centreOnScreen(*options->okButton()), "options: ok");
        return Action::wait("the options");
    }
    if (auto* players = topmost<SelectPlayerDialog>(app)) {
        if (players->isAppearing() || players->isDisappearing()) return Action::wait("the players slide");
        // The ok button of this dialog is fetched by its index, 0.
        if (FourStateButton* ok = players->button(0); shown(ok))
            return Action::click(centreOnScreen(*ok), "players: ok");
        return Action::wait("the players");
    }
    // A prompt that insists on a name is not cancelled here; it falls through to frontEnd, which
    // types one into the main menu's prompt.
    if (auto* prompt = topmost<PlayerNameDialog>(app); prompt != nullptr && !prompt->nameRequired) {
        if (prompt->isAppearing() || prompt->isDisappearing()) return Action::wait("a name box slides");
        if (shown(prompt->cancelButton()))
            return Action::click(centreOnScreen(*prompt->cancelButton()), "name box: cancel");
        return Action::wait("a name box");
    }
    // A window of the main menu's extras or an in-game extra page: closed by its button, else
    // by a click outside its picture.
    if (auto* window = topmost<ISpyBasedCommonWidget>(app);
        window != nullptr && window != app.getCurrentWidget() && window->mVisible) {
        // The first of these ids that is drawn and enabled is pressed. The condition above leaves
        // out the current screen itself, which matters because id 100 is also the main menu's play
        // button.
        for (const int id : {100, 115, 101})
            if (ISpyButton* close = window->findButton(id);
                close != nullptr && close->shownLayer() != nullptr && !close->isDisabled()) {
                const Kit::Rect r = close->shownLayer()->getBounds();
                return Action::click({r.mX + r.mWidth / 2, r.mY + r.mHeight / 2},
                                     "a window: its close button");
            }
        return Action::click({4, 4}, "a window: a click outside its picture");
    }
    // Casting a null pointer gives null, so a menu that is not open and a menu of another class
    // both end up skipping this branch.
    if (auto* menu = dynamic_cast<GameMenuBoard*>(openGameMenu())) {
        if (menu->isAppearing() || menu->isDisappearing()) return Action::wait("the pause menu slides");
        FourStateButton* resume = menu->button(GameMenuBoard::kResume);
        if (shown(resume)) return Action::click(centreOnScreen(*resume), "pause menu: resume");
        return Action::wait("the pause menu");
    }
    // Nothing lies over the game, so decide goes on to its next check.
    return std::nullopt;
}

// The journal: closed by its button once it may be (over a level load, once the level is
// built; opened in play, once it has opened).
Decision journal(TbApp& app) {
    // Taken from the widget tree and not from the application's pointer. A journal that is absent
    // or not shown gives no decision, and the checks after it get their turn.
    tb::TbJournal* book = journalOnTree(app);
    if (book == nullptr || !book->isShown()) return std::nullopt;
    // Both conditions are needed: the journal has finished opening, and it allows itself to be
    // closed.
    if (book->appearState() != C2Journal::kOpen || !book->canClose()) return Action::wait("the journal");
    // In loading mode the journal stays up until the level loader reports that it has finished.
    // With no loader there is nothing to wait for and the close button is pressed.
    if (book->isLoadingMode() && app.levelLoader && !app.levelLoader->isFinished())
        return Action::wait("the journal over a load");
    return Action::click(book->buttonCentre(C2Journal::kClose), "journal: close");
}

// Handles the screens that are not boards: the splash, the exit screen and the main menu. On other
// screens it returns nothing, and decide goes on to look for a board. name is what gets typed into
// the name prompt.
Decision frontEnd(TbApp& app, const std::string& name) {
    Kit::Widget* current = app.getCurrentWidget();
    if (dynamic_cast<SplashScreen*>(current) != nullptr) return Action::wait("the splash");
    // The exit screen is left by its skip button as soon as that is shown.
    if (dynamic_cast<PreExitWindow*>(current) != nullptr) {
        auto* screen = dynamic_cast<PreExitWindow*>(current);
        if (shown(screen->skipButton()))
            return Action::click(centreOnScreen(*screen->skipButton()), "exit screen: skip");
        return Action::wait("the exit screen");
    }
    auto* menu = dynamic_cast<C2MainMenu*>(current);
    if (menu == nullptr) return std::nullopt;
    // The prompt is looked at before the menu's buttons, since it has to be answered first. The
    // Type action sends the text and then Enter, so no button of the prompt needs to be clicked.
    if (PlayerNameDialog* prompt = menu->playerNameDialog()) {
        if (prompt->isAppearing() || prompt->isDisappearing()) return Action::wait("the name prompt slides");
        return Action::type(name, "name prompt: " + name);
    }
    // Waiting for the menu to finish opening keeps the player from aiming at a button that is
    // still on its way.
    if (!menu->buttonsReady()) return Action::wait("the main menu opens");
    // The button must exist, have a layer that is currently drawn and be enabled. The layer is
    // also what gives its place on screen, so without one there is nothing to aim at.
    ISpyButton* play = menu->findButton(kPlayerPlayButton);
    if (play == nullptr || play->shownLayer() == nullptr || play->isDisabled())
        return Action::wait("no play button");
    const Kit::Rect r = play->shownLayer()->getBounds();
    return Action::click({r.mX + r.mWidth / 2, r.mY + r.mHeight / 2}, "main menu: play");
}

// Any one of three signs is enough: a transition, a loading screen, or a loading board in the
// widget tree. Until all are gone the current board may be about to be replaced, so decide does
// not act on it.
bool levelChanging(TbApp& app) {
    if (app.transition || app.loadingScreen != nullptr) return true;
    return topmost<LoadingBoard>(app) != nullptr;
}

// --- what every board shows
// ----------------------------------------------------------------------------------------

// A running tutorial or help sequence: a click in the spot of the group shown.
Decision sequence(const TutorialSequenceInterface* running, const std::string& what) {
    // The cast turns a null pointer and a sequence of another class alike into null, so callers
    // may pass whatever the board returns.
    const auto* player = dynamic_cast<const TutorialSequence*>(running);
    if (player == nullptr || !player->isRunning()) return std::nullopt;
    // The groups belong to the sequence running now, and the index below counts within that
    // sequence.
    const auto& groups = player->groups(player->currentSequence());
    const int group = player->currentGroup();
    // Between two groups the index may lie outside the list. Waiting here also keeps the element
    // access below within bounds.
    if (group < 0 || group >= static_cast<int>(groups.size())) return Action::wait(what + ": between groups");
    const Kit::Rect& spot = groups[static_cast<std::size_t>(group)]->spot;
    // Clicks the middle of the highlighted spot: a spot at (100, 200) sized 60 by 40 gives (130,
    // 220).
    return Action::click({spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2},
                         what + " \"" + player->sequenceName(player->currentSequence()) + "\": spot");
}

Decision tutorials(BaseBoard& board) {
    // The board's tutorial goes before its help, and both go before the word seek board's own
    // tutorial, which is reached by a getter of that class alone.
    if (Decision d = sequence(board.tutorial(), "tutorial")) return d;
    if (Decision d = sequence(board.help(), "help")) return d;
    if (auto* words = dynamic_cast<GameWordSeek::WordSeekBoard*>(&board))
        if (Decision d = sequence(words->getOwnTutorial(), "word seek tutorial")) return d;
    return std::nullopt;
}

// A character dialog: its "next" (or "yes") button once placed, otherwise its bubble.
Decision dialog(BaseBoard& board) {
    // A dialog that shows no bubble yet offers nothing to click, so it gives no decision. The test
    // also guards the back() call below.
    auto* player = dynamic_cast<DialogSequence*>(board.dialogs());
    if (player == nullptr || !player->isShowing() || player->bubbles().empty()) return std::nullopt;
    // The last bubble in the list is the fallback target while no line button is placed.
    Kit::Widget* target = player->bubbles().back().get();
    std::string what = "dialog: bubble";
    // The loop does not stop at the first hit, so when both buttons are placed the later one in
    // the list, yes, becomes the target.
    for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId}) {
        FourStateButton* button = player->lineButton(id);
        if (button != nullptr && button->mParent != nullptr && button->mVisible) {
            target = button;
            what = id == DialogSequence::kNextButtonId ? "dialog: next" : "dialog: yes";
        }
    }
    return Action::click(centreOnScreen(*target), what);
}

// The middle of the phone's screen, where the pet shows.
Kit::Point onPhonePet(CellPhone& phone) {
    // The visible area is relative to the phone widget, hence the added position: a phone at (800,
    // 500) whose area starts at (20, 30) and measures 100 by 80 gives (870, 570).
    const Kit::Point at = phone.GetAbsPos();
    const Kit::Rect& screen = phone.visibleArea();
    return {at.mX + screen.mX + screen.mWidth / 2, at.mY + screen.mY + screen.mHeight / 2};
}

// The phone: answered when it rings; the pet in it clicked while it calls (when `answersPets`).
Decision phone(C2InterfaceElements& hud, BaseBoard& board, LevelMemory& memory, bool answersPets) {
    CellPhone* cell = hud.cellPhone();
    if (cell == nullptr || !shown(cell)) return std::nullopt;
    // A ringing phone is dealt with before anything else about it, and the player does nothing but
    // wait until the answer button can be pressed.
    if (cell->callState() == CellPhone::kRinging) {
        if (shown(cell->answerButton()))
            return Action::click(centreOnScreen(*cell->answerButton()), "phone: answer");
        return Action::wait("the phone rings");
    }
    auto* view = dynamic_cast<TamagotchiStuff::TgCellPhoneView*>(cell->petView());
    // A person notices the calling pet a moment after it has popped up the second time to hold
    // there.
    const bool calling =
        view != nullptr && view->isVisible() && view->call() != nullptr && view->call()->stage == 2;
    // Clearing the stamp when the call ends gives the next call its own moment of notice.
    if (!calling) {
        memory.callSeen = 0;
        return std::nullopt;
    }
    // The first decision that sees the call starts the clock.
    if (memory.callSeen == 0) memory.callSeen = now();
    // The pet is clicked one second after it was first seen, provided this player answers pets,
    // the board is playable and the pet screen is not open yet. Until then the function returns
    // nothing, so the level's own play goes on during the call.
    if (answersPets && now() - memory.callSeen >= 1000 && board.isPlayable() && !hud.isPetViewOpen())
        return Action::click(onPhonePet(*cell), "phone: the calling pet");
    return std::nullopt;
}

// --- the hidden-object scenes
// ---------------------------------------------------------------------------------------

// What the player has got so far in the scene: finds, used objects, items held. A close-up that
// gave nothing is tried again only once this changes.
int progressOf(C2ISpyBoard& board) {
    // The parts are weighted so that they rarely hide one another: 3 finds, 2 inventory entries
    // and 4 listed tasks give 3 + 200 + 40000 = 40203. The number is compared for equality, not
    // for size, since it falls when a task leaves the list. leaveCloseUp stores it while a
    // close-up is open and gates compares it later, so it has to count the same things in both
    // places.
    int progress = 0;
    if (ispy::Level* level = board.getLevel()) {
        for (const auto& object : level->getObjects())
            if (object->Found || !object->Active) ++progress;
        // A sublocation whose gate is no longer active counts as one step; a sublocation without a
        // gate is passed over.
        for (const auto& sub : level->getSublocations())
            if (sub->mGate != nullptr && !sub->mGate->Active) ++progress;
    }
    // Entries are counted, not the objects inside them, so a second object joining an existing
    // entry does not change this part.
    if (C2Inventory* items = board.inventory()) progress += 100 * static_cast<int>(items->entries().size());
    if (tb_ispy::TaskShower* panel = board.taskPanel())
        progress += 10000 * static_cast<int>(panel->getTasks().size());
    return progress;
}

// Answers false for an object that was never clicked. It gives the game time to react to a click
// before the same object is tried again.
bool recentlyClicked(LevelMemory& memory, const ispy::Object* object, std::uint32_t wait) {
    const auto it = memory.clicked.find(object);
    return it != memory.clicked.end() && now() - it->second < wait;
}

// An object of a listed task that is there to be found now, in the scene shown.
Decision taskObject(TbApp& app, C2ISpyBoard& board, LevelMemory& memory) {
    tb_ispy::TaskShower* panel = board.taskPanel();
    ispy::Interface* scene = board.getInterface();
    if (panel == nullptr || scene == nullptr) return std::nullopt;
    // Tasks are taken in the order of the panel and objects in the order of the task; the first
    // one that can be reached is clicked.
    for (const ispy::ISpyTaskShower::TaskData* task : panel->getTasks())
        for (ispy::Object* object : task->objects) {
            // An object in another level, such as the inside of a closed close-up, is left out
            // here. gates opens the way to it, and a later decision finds it.
            if (object == nullptr || object->Found || !onView(object) ||
                object->getLevel() != scene->getCurrentLevel())
                continue;
            // A click that did not count the object as found is repeated after four seconds at the
            // earliest.
            if (recentlyClicked(memory, object, 4000)) continue;
            // The stamp is set together with the click. An object that is covered at the moment
            // gets none and may be tried again in the very next decision.
            if (const std::optional<Kit::Point> at = freePointOn(app, board, scene, object)) {
                memory.clicked[object] = now();
                return Action::click(*at, "task: " + object->getName());
            }
        }
    return std::nullopt;
}

// The object of the scene shown that takes the item: one with a use of it by name.
ispy::Object* targetOf(ispy::Level& level, const ispy::Object& item) {
    // Takes the first fitting object in the order of the level. The level keeps ownership; the
    // pointer is meant for use within the current decision.
    for (const auto& object : level.getObjects()) {
        if (object.get() == &item || !onView(object.get())) continue;
        // Uses that carry no name are skipped, since there is nothing to match the item against.
        for (const ispy::NamedAction& use : object->ApplyActions)
            if (!use.Name.empty() && ispy::Object::matches(use.Name, &item)) return object.get();
    }
    return nullptr;
}

// The entry's icon middle on screen.
Kit::Point onEntry(C2Inventory& inventory, std::size_t index) {
    // Cells are numbered from the first visible entry: entry 7 with entry 5 in front sits in cell
    // 2. The entry therefore has to be in view, which callers check with entryVisible before they
    // ask for its place.
    const Kit::Point at = inventory.GetAbsPos();
    const Kit::Point cell = inventory.cellOrigin(static_cast<int>(index) - inventory.firstVisible());
    const C2Inventory::Entry& entry = *inventory.entries()[index];
    return {at.mX + cell.mX + entry.iconX + entry.iconWidth / 2,
            at.mY + cell.mY + entry.iconY + entry.iconHeight / 2};
}

// The visible range is half open: with firstVisible 2 and visibleEnd 7, the entries 2 to 6 are in
// view.
bool entryVisible(C2Inventory& inventory, std::size_t index) {
    const int k = static_cast<int>(index);
    return k >= inventory.firstVisible() && k < inventory.visibleEnd();
}

// Items: one held is used on what takes it; one in the inventory whose target is in sight is
// taken; one lying in the scene to be taken is picked up.
Decision items(TbApp& app, C2ISpyBoard& board, LevelMemory& memory) {
    // The interface's current level is used, so inside an open close-up the items are matched
    // against the objects shown there.
    ispy::Interface* scene = board.getInterface();
    ispy::Level* level = scene != nullptr ? scene->getCurrentLevel() : nullptr;
    if (level == nullptr) return std::nullopt;
    // An item in hand settles the matter: it is used on its target, or this function gives no
    // decision and no second item is reached for. hiddenObject may then still open a door while
    // the item is held.
    if (ispy::Object* held = scene->getHeldItem()) {
        if (ispy::Object* target = targetOf(*level, *held))
            if (const std::optional<Kit::Point> at = freePointOn(app, board, scene, target))
                return Action::click(*at, "use " + held->getName() + " on " + target->getName());
        return std::nullopt;
    }
    if (C2Inventory* inventory = board.inventory()) {
        for (std::size_t i = 0; i < inventory->entries().size(); ++i) {
            const C2Inventory::Entry& entry = *inventory->entries()[i];
            // The first object of an entry stands for the whole entry. Entries with nothing in the
            // current scene to use them on stay where they are.
            if (entry.objects.empty() || targetOf(*level, *entry.objects.front()) == nullptr) continue;
            // The entry can be clicked once the inventory is the tab in front. The tab click is a
            // decision of its own, and the next one finds the same entry again.
            if (inventory->button() != nullptr && board.tabControl().mCurrent != inventory->button())
                return Action::click(centreOnScreen(*inventory->button()), "inventory tab");
            // An entry outside the visible cells has no place to click, so the search goes on with
            // the next one.
            if (!entryVisible(*inventory, i)) continue;
            // Taking the item puts it in hand, and the next decision then runs through the branch
            // for a held item above.
            return Action::click(onEntry(*inventory, i), "take " + entry.name);
        }
    }
    // Picking up comes last, after using and taking what the player already owns. Objects that
    // carry no inventory data are left to the tasks.
    for (const auto& object : level->getObjects()) {
        if (!object->hasInventoryData() || object->Found || !onView(object.get())) continue;
        if (recentlyClicked(memory, object.get(), 4000)) continue;
        if (const std::optional<Kit::Point> at = freePointOn(app, board, scene, object.get())) {
            memory.clicked[object.get()] = now();
            return Action::click(*at, "pick up " + object->getName());
        }
    }
    return std::nullopt;
}

// A door to a close-up that may still hold something.
Decision gates(TbApp& app, C2ISpyBoard& board, LevelMemory& memory) {
    ispy::Interface* scene = board.getInterface();
    ispy::Level* level = scene != nullptr ? scene->getCurrentLevel() : nullptr;
    if (level == nullptr) return std::nullopt;
    // Read once before the loop, because it does not change while the doors are compared against
    // it.
    const int progress = progressOf(board);
    for (const auto& sub : level->getSublocations()) {
        ispy::Object* gate = sub->getGate();
        // onView accepts a null gate, so a sublocation without a door is skipped here as well.
        if (!onView(gate) || recentlyClicked(memory, gate, 3000)) continue;
        // A close-up is passed over while nothing has changed since it was left. Left at progress
        // 40203, it stays closed as long as the number is 40203; a new inventory entry makes it
        // 40303 and the door is tried again.
        const auto fruitless = memory.fruitless.find(sub->getName());
        if (fruitless != memory.fruitless.end() && fruitless->second == progress) continue;
        if (const std::optional<Kit::Point> at = freePointOn(app, board, scene, gate)) {
            // The stamp keeps the door from being clicked again for three seconds while the
            // close-up opens.
            memory.clicked[gate] = now();
            return Action::click(*at, "open " + sub->getName());
        }
    }
    return std::nullopt;
}

// --- puzzles inside scenes and on their own boards
// -----------------------------------------------------------------

// The move puzzle: the shortest way of moves to free the target car's way to the exit, found
// breadth-first over the cars' places; its first move dragged.
struct CarState {
    bool vertical = false;
    int fixed = 0; // the column of a vertical car, the row of a horizontal one
    int start = 0; // its first cell along its axis
    int length = 1;
};

// Returns the car's index in jam.cars() and the signed number of cells to move it along its axis.
// A slide over any distance counts as one move, so breadth-first search gives the fewest drags.
// Nothing is returned when the way is already free, when there are no cars or no target, or when
// no solution exists.
std::optional<std::pair<std::size_t, int>> firstMoveOfSolution(const TrafficJam& jam) {
    const int size = jam.gridSize();
    std::vector<CarState> cars;
    // An index into the compact list cars below, not into the puzzle's own list.
    std::size_t target = 0;
    // Runs parallel to cars. Cars off the grid are left out of both, so the indices can differ
    // from the puzzle's, and these pointers lead back to it.
    std::vector<const TrafficJam::Car*> order;
    for (const TrafficJam::CarPtr& car : jam.cars()) {
        CarState state;
        state.vertical = car->isVertical();
        // The starting values lie outside the grid, so the first cell found replaces them. A
        // horizontal car on row 2 in columns 3 and 4 ends with first 3, last 4 and fixed 2, and so
        // with length 2.
        int first = size;
        int last = -1;
        int fixed = -1;
        for (int r = 0; r < size; ++r)
            for (int c = 0; c < size; ++c)
                if (jam.carAt(c, r) == car.get()) {
                    const int along = state.vertical ? r : c;
                    first = std::min(first, along);
                    last = std::max(last, along);
                    fixed = state.vertical ? c : r;
                }
        if (last < 0) continue; // off the grid (held or driving out)
        state.fixed = fixed;
        state.start = first;
        state.length = last - first + 1;
        // Taken before the push, when the size of the list is the index this car is about to get.
        if (car.get() == jam.targetCar()) target = cars.size();
        cars.push_back(state);
        order.push_back(car.get());
    }
    if (cars.empty() || jam.targetCar() == nullptr) return std::nullopt;
    using State = std::vector<int>;
    // A state holds one number per car, its first cell along its axis, because a car's row or
    // column and length do not change. This builds the grid of a state, with the car's index in
    // each covered cell and -1 in the empty ones.
    const auto occupied = [&](const State& s) {
        std::vector<int> grid(static_cast<std::size_t>(size * size), -1);
        for (std::size_t i = 0; i < cars.size(); ++i)
            for (int k = 0; k < cars[i].length; ++k) {
                const int c = cars[i].vertical ? cars[i].fixed : s[i] + k;
                const int r = cars[i].vertical ? s[i] + k : cars[i].fixed;
                // The bounds test keeps the write inside the grid, whose cells are stored row by
                // row: column 3 on row 2 of a grid of 6 is element 15.
                if (c >= 0 && r >= 0 && c < size && r < size)
                    grid[static_cast<std::size_t>(r * size + c)] = static_cast<int>(i);
            }
        return grid;
    };
    // Looks along the exit row from the exit column to the right edge. The first occupied cell
    // decides: the target car there means the way is free, any other car means it is not, and a
    // row that is empty from there on counts as solved too.
    const auto solved = [&](const State& s) {
        const std::vector<int> grid = occupied(s);
        for (int c = jam.exitColumn(); c < size; ++c) {
            const int at = grid[static_cast<std::size_t>(jam.exitRow() * size + c)];
            if (at < 0) continue;
            return at == static_cast<int>(target);
        }
        return true;
    };
    State start;
    for (const CarState& car : cars)
        start.push_back(car.start);
    // With the way already free there is no move to make, and moveCars turns the empty result into
    // a wait.
    if (solved(start)) return std::nullopt;
    // Maps each state reached to the state before it and the move between them. It serves as the
    // visited set and as the trail back to the first move.
    std::map<State, std::pair<State, std::pair<std::size_t, int>>> from;
    from[start] = {start, {0, 0}};
    // States are taken from the front and added at the back, so those fewer moves away are looked
    // at first.
    std::deque<State> open{start};
    while (!open.empty()) {
        const State s = open.front();
        open.pop_front();
        const std::vector<int> grid = occupied(s);
        // Probes one cell on the car's own line; cells beyond the edge count as blocked. The loop
        // below asks about cells past the car's ends, so the car does not block itself.
        const auto free = [&](const CarState& car, int along) {
            const int c = car.vertical ? car.fixed : along;
            const int r = car.vertical ? along : car.fixed;
            return c >= 0 && r >= 0 && c < size && r < size &&
                   grid[static_cast<std::size_t>(r * size + c)] < 0;
        };
        for (std::size_t i = 0; i < cars.size(); ++i)
            for (const int step : {-1, 1}) {
                // The distance grows until a cell is blocked. Cars cannot jump, so a blocked cell
                // rules out the longer slides in that direction too.
                for (int d = 1;; ++d) {
                    // The cell newly entered at distance d. A car of length 2 starting at cell 2
                    // needs cell 1 for one step back and cell 4 for one step forward.
                    const int edge = step < 0 ? s[i] - d : s[i] + cars[i].length - 1 + d;
                    if (!free(cars[i], edge)) break;
                    State next = s;
                    next[i] = s[i] + step * d;
                    // A known state is skipped but the slide goes on, because a place farther
                    // along may still be new.
                    if (from.count(next) != 0) continue;
                    from[next] = {s, {i, step * d}};
                    // Tested when a state is first reached and not when it is taken from the
                    // queue, which ends the search as early as possible with the number of moves
                    // still the smallest.
                    if (solved(next)) {
                        State at = next;
                        // Walks back until the state before is the start. For start, A, B with B
                        // solved, the trail goes from B to A and stops there, because A came
                        // directly from the start; the move stored at A is the first one.
                        while (from[at].first != start)
                            at = from[at].first;
                        const auto move = from[at].second;
                        // Back to the car's index in the puzzle's list.
                        for (std::size_t k = 0; k < jam.cars().size(); ++k)
                            if (jam.cars()[k].get() == order[move.first])
                                return std::make_pair(k, move.second);
                        return std::nullopt;
                    }
                    open.push_back(next);
                }
            }
    }
    // Every state that can be reached was tried and none frees the way.
    return std::nullopt;
}

// One drag of the solution's first move; `origin` is where the puzzle is drawn on screen.
Decision moveCars(const TrafficJam& jam, Kit::Point origin, const std::string& what) {
    // While a car is held or the puzzle is solved the grid is in motion, and a search over it
    // would plan from cars that are missing.
    if (jam.heldCar() != nullptr || jam.isSolved()) return Action::wait(what + ": cars move");
    const auto move = firstMoveOfSolution(jam);
    if (!move) return Action::wait(what + ": no move");
    const TrafficJam::Car* car = jam.cars()[move->first].get();
    // Looks for the car's first cell in reading order, its top or left end. The outer loop tests
    // column as well, because the break leaves the inner loop alone.
    int column = -1;
    int row = -1;
    for (int r = 0; r < jam.gridSize() && column < 0; ++r)
        for (int c = 0; c < jam.gridSize(); ++c)
            if (jam.carAt(c, r) == car) {
                column = c;
                row = r;
                break;
            }
    if (column < 0) return Action::wait(what + ": the car is gone");
    // The signed distance goes to the column of a horizontal car or to the row of a vertical one.
    const int dc = car->isVertical() ? 0 : move->second;
    const int dr = car->isVertical() ? move->second : 0;
    // Gripping a cell's middle and letting go at the middle of another moves the car by whole
    // cells: a horizontal car gripped at column 1 on row 2 with a move of +2 is dropped at column
    // 3 on the same row. The gripped end is the car's start, so its destination also lies on the
    // grid.
    const Kit::Point from{origin.mX + jam.columnCentre(column), origin.mY + jam.rowCentre(row)};
    const Kit::Point to{origin.mX + jam.columnCentre(column + dc), origin.mY + jam.rowCentre(row + dr)};
    return Action::drag(from, to, what + ": a car", 6);
}

// The find-single puzzle: pairs of a kind clicked where the molecules are now; of the kind to
// find, pairs until one is left.
Kit::Point onMolecule(const GameFindSingle::FindSinglePuzzle& puzzle,
                      const GameFindSingle::MovingMolecula& m) {
    // The physics world uses 0.01 units per pixel with y pointing up, so y is flipped at 768: a
    // body at (5.12, 3.84) is clicked at (512, 384).
    const physics::Vec p = puzzle.world()->position(m.body());
    return {static_cast<int>(std::lround(p.x / 0.01f)), static_cast<int>(std::lround(768.0f - p.y / 0.01f))};
}

// One click per decision. The pair's first molecule is selected in one call, and the next call
// reads the selection and clicks its partner at the place it has moved to by then.
Decision findSingle(GameFindSingle::FindSinglePuzzle& puzzle, const std::string& what) {
    if (puzzle.phase() != GameFindSingle::FindSinglePuzzle::kPhasePlaying)
        return Action::wait(what + ": flying");
    // Molecules already on their way out are still in the puzzle's list, so they are filtered out
    // here and not counted towards a pair.
    std::map<int, std::vector<GameFindSingle::MovingMolecula*>> kinds;
    for (const auto& m : puzzle.molecules()) {
        bool leaving = false;
        for (const auto& gone : puzzle.removing())
            leaving = leaving || gone.get() == m.get();
        if (!leaving) kinds[m->typeIndex()].push_back(m.get());
    }
    const std::vector<GameFindSingle::MovingMolecula*>& selected = puzzle.selection();
    if (!selected.empty()) {
        // The partner of the one selected.
        for (GameFindSingle::MovingMolecula* m : kinds[selected.front()->typeIndex()])
            if (m != selected.front())
                return Action::click(onMolecule(puzzle, *m), what + ": the pair's second");
    }
    for (auto& [kind, list] : kinds) {
        // One of the wanted kind has to remain, so that kind needs three to give up a pair while
        // the others need two. Five wanted ones go down to three and then to one, and four of
        // another kind go down to none.
        const std::size_t keep = kind == puzzle.typeToFind() ? 1 : 0;
        if (list.size() >= keep + 2)
            return Action::click(onMolecule(puzzle, *list.front()), what + ": a pair's first");
    }
    // No kind has a pair to spare any more.
    return Action::wait(what + ": one left");
}

// The wire puzzles: each cell turned into the configuration's solution. The order of the cells
// is the player's: a loss moves on to the next order.
WirePuzzle::Cell turnedCell(WirePuzzle::Cell cell, int turns) {
    // Works on its own copy of the cell, so the puzzle is not touched. Each turn masks the value
    // down to its wire type before rotating it.
    for (int& wire : cell.wires)
        for (int i = 0; i < turns; ++i)
            wire = rotateWireType(wire & kWireTypeMask);
    return cell;
}

// Compares both colours of the board with the stored solution and clicks one cell that is still
// wrong. The number of losses, kept per puzzle name in memory.wireOrder, chooses which of those
// cells comes first.
Decision wires(const WirePuzzle& puzzle, LevelMemory& memory, const std::string& name) {
    // A lit lamp marked fail means the try is lost. The mark may be set in many decisions while
    // the lamp stays lit, but it remains one mark, so the loss is counted once.
    for (const WirePuzzle::Lamp& lamp : puzzle.lamps())
        if (lamp.fail && lamp.lit) {
            memory.done.insert("wire lost: " + name);
            return Action::wait(name + ": lost");
        }
    // The first decision after the lamp went out finds the mark, removes it and moves on to the
    // next order; later ones find no mark and leave the count alone.
    if (memory.done.erase("wire lost: " + name) != 0) ++memory.wireOrder[name];
    if (!puzzle.takesInput() || !puzzle.hasSolution()) return Action::wait(name + ": wires settle");
    // A cell in the middle of a turn would be compared in a state that does not last, so both
    // colours have to be at rest.
    for (const WirePuzzle::Cell& cell : puzzle.redCells())
        if (cell.turning != 0) return Action::wait(name + ": a cell turns");
    for (const WirePuzzle::Cell& cell : puzzle.whiteCells())
        if (cell.turning != 0) return Action::wait(name + ": a cell turns");
    std::vector<std::size_t> needed;
    std::vector<int> turns;
    // For each cell the smallest number of turns from 0 to 3 is sought that brings its red and its
    // white wires to the solution together. Both have to match at the same count, since one place
    // holds both.
    for (std::size_t n = 0; n < puzzle.redCells().size(); ++n) {
        // Stays 0 for a cell that is right already, and such a cell is left alone.
        int found = 0;
        for (int k = 0; k < 4; ++k)
            if (turnedCell(puzzle.redCells()[n], k).sameWires(puzzle.redSolution()[n]) &&
                turnedCell(puzzle.whiteCells()[n], k).sameWires(puzzle.whiteSolution()[n])) {
                found = k;
                break;
            }
        turns.push_back(found);
        if (found > 0) needed.push_back(n);
    }
    if (needed.empty()) return Action::wait(name + ": solved");
    // The order: the cells still needing turns, rotated and permuted by the losses so far.
    std::sort(needed.begin(), needed.end());
    // Steps through the permutations by the number of losses: cells 2, 5 and 7 become 2, 7, 5
    // after one loss and 5, 2, 7 after two, so that cell 5 is then turned first. When the last
    // permutation is passed the list starts again in ascending order.
    for (int i = 0; i < memory.wireOrder[name] % 24; ++i)
        if (!std::next_permutation(needed.begin(), needed.end())) std::sort(needed.begin(), needed.end());
    const std::size_t n = needed.front();
    // Cells are numbered row by row: cell 7 on a board of five columns is column 2 on row 1.
    const int column = static_cast<int>(n) % puzzle.columns();
    const int row = static_cast<int>(n) / puzzle.columns();
    const Kit::Point at{puzzle.gridX() + column * puzzle.cellWidth() + puzzle.cellWidth() / 2,
                        puzzle.gridY() + row * puzzle.cellHeight() + puzzle.cellHeight() / 2};
    // One click per decision. A cell that needs several turns is counted again next time and drops
    // out of the list once it is right.
    return Action::click(at, name + ": turn cell " + std::to_string(n));
}

// A jigsaw piece dragged so that it lands on its home: from a point where the puzzle picks it.
template <class Picker, class Piece> Decision pieceHome(Picker pick, Piece& piece, const std::string& what) {
    // A piece is not a full rectangle and may lie under another one, so points across it are tried
    // until the puzzle itself would pick this very piece there.
    const Vec2f at = piece.getPosition();
    for (int dy = 20; dy < 150; dy += 12)
        for (int dx = 20; dx < 200; dx += 12) {
            const Kit::Point p{static_cast<int>(at.x) + 32 + dx, static_cast<int>(at.y) + 32 + dy};
            if (pick(p.mX, p.mY) != &piece) continue;
            // The drop point is the grip point shifted by the way the piece has to go, so it does
            // not matter where the piece was gripped. From (100, 300) to a home at (250, 180) the
            // shift is +152 and -122, with the offset of 2 included.
            const Kit::Point to{p.mX + static_cast<int>(std::lround(piece.home.x + 2 - at.x)),
                                p.mY + static_cast<int>(std::lround(piece.home.y - 2 - at.y))};
            return Action::drag(p, to, what, 6);
        }
    // No probed point picks the piece, perhaps because others cover it. The callers then try the
    // next piece.
    return std::nullopt;
}

// For a jigsaw that fills its own board or close-up. When no piece can be taken it answers with a
// wait, because there is nothing else to do there.
Decision jigsawBoard(GameJigSaw::JigSawIspy& puzzle, const std::string& what) {
    if (puzzle.isComplete() || puzzle.isSolving()) return Action::wait(what + ": done");
    // The pulse has to end before the next piece is taken.
    if (puzzle.pulsedPiece() != nullptr) return Action::wait(what + ": a piece pulses");
    for (std::size_t i = 0; i < puzzle.pieces().size(); ++i) {
        GameJigSaw::ISpyPiece& piece = puzzle.piece(i);
        // A fixed piece is already home and is not dragged again.
        if (piece.fixed) continue;
        if (Decision d =
                pieceHome([&](int x, int y) { return puzzle.pieceAt(x, y); }, piece, what + ": piece home"))
            return d;
    }
    return Action::wait(what + ": no piece to take");
}

// For a jigsaw that lies as a layer in a scene. When it is complete or no piece can be taken it
// returns nothing, so that the rest of the scene is still played.
Decision jigsawLayer(JigSawLayer& layer, const std::string& what) {
    if (layer.isComplete()) return std::nullopt;
    for (std::size_t i = 0; i < layer.pieces().size(); ++i) {
        JigSawLayer::ISpyPiece* piece = layer.piece(i);
        if (piece->fixed) continue;
        if (Decision d =
                pieceHome([&](int x, int y) { return layer.pieceAt(x, y); }, *piece, what + ": piece home"))
            return d;
    }
    return std::nullopt;
}

// Plays a mahjong layer within a scene, one tile per decision. When the layer is finished or not
// in its playing state it returns nothing, and hiddenObject goes on with the scene.
Decision mahjong(mahjong::MahjongLayer& layer) {
    if (layer.isFinished() || layer.getState() != mahjong::MahjongLayer::kPlaying) return std::nullopt;
    if (layer.isBusy()) return Action::wait("mahjong: tiles fly");
    // The tiles that may be clicked now: free by the layer's own rule and not flagged hidden. The
    // pointers belong to the field and are used within this decision alone.
    std::vector<mahjong::MahjongTile*> free;
    for (const auto& depth : layer.getCurrentField().depthLayers)
        for (const auto& tile : depth->tiles)
            if (tile->isFree() && (tile->tileFlags & mahjong::MahjongTile::kHidden) == 0)
                free.push_back(tile.get());
    const auto centre = [](const mahjong::MahjongTile& t) {
        return Kit::Point(t.x + t.width / 2, t.y + t.height / 2);
    };
    // A tile is selected already, normally by the previous decision. Its partner is clicked, and
    // when no free tile matches, a click on the selected tile itself lets it go so that another
    // pair can be tried.
    if (mahjong::MahjongTile* selected = layer.getSelectedTile()) {
        for (mahjong::MahjongTile* tile : free)
            if (tile != selected && tile->kind == selected->kind)
                return Action::click(centre(*tile), "mahjong: the pair's second");
        return Action::click(centre(*selected), "mahjong: let go");
    }
    // Compares each pair of free tiles once and clicks the first of a matching pair; the branch
    // above completes it in the next decision.
    for (std::size_t i = 0; i < free.size(); ++i)
        for (std::size_t j = i + 1; j < free.size(); ++j)
            if (free[i]->kind == free[j]->kind)
                return Action::click(centre(*free[i]), "mahjong: a pair's first");
    return Action::wait("mahjong: no pair");
}

// The close-up on top of the scene, played by its own rules. None for a plain close-up.
Decision closeUp(C2ISpyBoard& board, LevelMemory& memory) {
    // An empty result stands for a plain close-up or none at all, and hiddenObject then searches
    // what is shown for items, tasks and doors.
    ispy::Interface* scene = board.getInterface();
    ispy::SubLocationBase* top = scene != nullptr ? scene->topSublocation() : nullptr;
    if (top == nullptr) return std::nullopt;
    // A completed car park also returns nothing, which leads on to leaveCloseUp. While its fader
    // runs the puzzle is not in place yet.
    if (auto* garage = dynamic_cast<GameMovePuzzle::TrafficJamSubLocation*>(top)) {
        if (garage->isCompleted()) return std::nullopt;
        if (garage->board() == nullptr || (garage->mFader && !garage->mFader->isIdle()))
            return Action::wait("the car park");
        // The puzzle reports its cells relative to itself, so the place where the close-up draws
        // it is passed as the origin.
        return moveCars(*garage->board(), {garage->puzzleX(), garage->puzzleY()}, top->getName());
    }
    if (auto* flask = dynamic_cast<GameFindSingle::FindSinglePuzzleSublocation*>(top)) {
        if (flask->board() == nullptr || flask->board()->isFinished()) return Action::wait("the flask");
        return findSingle(*flask->board(), top->getName());
    }
    // The wire close-ups are recognised by a shared holder class, so one branch serves them all.
    // The close-up's name keeps their loss counts apart.
    if (auto* wire = dynamic_cast<wirepuzzle_detail::WirePuzzleHolder*>(top)) {
        if (wire->puzzle() == nullptr || wire->puzzle()->isFinished()) return Action::wait("the wires");
        return wires(*wire->puzzle(), memory, top->getName());
    }
    if (auto* easel = dynamic_cast<GameJigSaw::JigSawSublocation*>(top)) {
        if (easel->board() == nullptr) return Action::wait("the jigsaw");
        return jigsawBoard(*easel->board(), top->getName());
    }
    return std::nullopt;
}

// A close-up with nothing left to do is closed: by its close button, else by a press outside.
Decision leaveCloseUp(TbApp& app, C2ISpyBoard& board, LevelMemory& memory) {
    ispy::Interface* scene = board.getInterface();
    ispy::SubLocationBase* top = scene != nullptr ? scene->topSublocation() : nullptr;
    if (top == nullptr) return std::nullopt;
    // Recorded before the way out is chosen, so that gates skips this close-up until the player's
    // progress has changed.
    memory.fruitless[top->getName()] = progressOf(board);
    // The button slides in and out like the other HUD parts, so it is used once it stands still.
    if (standing(board, board.sublocationCloseButton))
        return Action::click(centreOnScreen(*board.sublocationCloseButton), "close " + top->getName());
    // Outside the close-up's picture, inside the play area.
    ispy::Level* inner = scene->getCurrentLevel();
    Kit::Rect picture{0, 0, 0, 0};
    // The first layer of the inner level is taken as the close-up's picture, and a click within it
    // would not count as outside.
    if (inner != nullptr && !inner->getLayers().empty()) picture = inner->getLayers().front()->getBounds();
    // Scans a coarse grid of 40 pixels for the first point that lies outside the picture, inside
    // the play area and on the board itself, not on a HUD widget above it.
    for (int y = 20; y < app.mHeight; y += 40)
        for (int x = 20; x < app.mWidth; x += 40) {
            if (picture.Contains(x, y) || !scene->isInPlayArea(x, y)) continue;
            int wx = 0;
            int wy = 0;
            if (app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) != &board) continue;
            return Action::click({x, y}, "close " + top->getName() + " outside");
        }
    return Action::wait("no way out of " + top->getName());
}

// Plays a hidden-object scene. A puzzle in an open close-up goes first, then tile or jigsaw layers
// in the scene, then items, task objects and doors. With nothing left the open close-up is closed.
Decision hiddenObject(TbApp& app, C2ISpyBoard& board, LevelMemory& memory) {
    if (!board.isGameplayStarted() || !board.isPlayable() || board.isCompletionStarted())
        return Action::wait("the scene");
    // A close-up that opens or closes shows nothing to take yet.
    if (ispy::SubLocationBase* top = board.getInterface()->topSublocation();
        top != nullptr && top->mFader && !top->mFader->isIdle())
        return Action::wait("a close-up opens");
    if (Decision d = closeUp(board, memory)) return d;
    // These layers belong to the scene, so they are played while no close-up lies over them. A
    // layer that is done gives no decision, and the loop moves on to the next.
    if (ispy::Level* level = board.getLevel()) {
        for (const auto& layer : level->getLayers()) {
            if (auto* tiles = dynamic_cast<mahjong::MahjongLayer*>(layer.get());
                tiles != nullptr && board.getInterface()->topSublocation() == nullptr)
                if (Decision d = mahjong(*tiles)) return d;
            if (auto* cards = dynamic_cast<JigSawLayer*>(layer.get());
                cards != nullptr && board.getInterface()->topSublocation() == nullptr)
                if (Decision d = jigsawLayer(*cards, layer->mName)) return d;
        }
    }
    // The pause holds for the search of a scene. The puzzles above have returned already and are
    // paced by decide alone.
    if (memory.lastFind != 0 && now() - memory.lastFind < kSpotMs)
        return Action::wait("looking around the scene");
    // Items go first so that one in hand is used before anything else is clicked; doors go last,
    // when what is in sight has been dealt with.
    Decision d = items(app, board, memory);
    if (!d) d = taskObject(app, board, memory);
    if (!d) d = gates(app, board, memory);
    if (d) {
        // Starts the pause before the next find. Leaving a close-up, below, does not start one.
        memory.lastFind = now();
        return d;
    }
    if (Decision d = leaveCloseUp(app, board, memory)) return d;
    return Action::wait("nothing to do in the scene");
}

// --- the pet screen
// -------------------------------------------------------------------------------------------------

Kit::Widget* widgetWithId(Kit::WidgetContainer& container, int id) {
    // Searches depth first and returns the first button with the id that is visible itself. It
    // goes into containers even when they are hidden.
    for (Kit::Widget* widget : container.mWidgets) {
        if (auto* button = dynamic_cast<Kit::ButtonWidget*>(widget);
            button != nullptr && button->mId == id && button->mVisible)
            return button;
        if (Kit::Widget* found = widgetWithId(*widget, id)) return found;
    }
    return nullptr;
}

// Plays the pet screen: its tutorial, help and dialog first, then the pets' wishes, then the way
// out. itemsGiven belongs to the player and outlives the level memory, so what was given on
// earlier visits still counts.
Decision petScreen(TbApp& app, TamagotchiStuff::TgFeedingView& lab, LevelMemory& memory,
                   std::map<std::string, int>& itemsGiven) {
    using namespace TamagotchiStuff;
    if (Decision d = sequence(lab.tutorial(), "pet screen tutorial")) return d;
    if (Decision d = sequence(lab.help(), "pet screen help")) return d;
    if (Decision d = dialog(lab)) return d;
    // The one shared record of the pets and their items, read here next to the scene that shows
    // them.
    TgData& pets = TgData::instance();
    ispy::Level* level = lab.getLevel();
    ispy::Interface* scene = lab.getInterface();
    if (level == nullptr || scene == nullptr) return Action::wait("the pet screen");
    // The feeding tutorial speaks first, then asks for a look at the pet: the pointer comes
    // onto it (away first, when it rests there already).
    if (lab.tutorialRunning() && lab.tutorialStep() == 0)
        return Action::wait("pet screen: the tutorial begins");
    // In this step the pointer has to come onto the pet, so the decisions are moves without a
    // click.
    if (lab.tutorialRunning() && lab.tutorialStep() == 1) {
        ispy::Object* cavy = level->findObject(TgFeedingView::kTutorialPet);
        // The pointer already rests on a pet. If this player put it there within the last three
        // seconds it waits for the effect; otherwise the pointer goes to a point where no object
        // lies, and a later decision brings it back onto the pet.
        if (lab.hoveredRecord() != nullptr) {
            // Resting on it for a while already: the tooltip came before the text asked.
            if (recentlyClicked(memory, cavy, 3000))
                return Action::wait("pet screen: the pointer rests on the cavy");
            for (int y = 40; y < app.mHeight; y += 40)
                for (int x = 40; x < app.mWidth; x += 40)
                    if (level->objectAt(x, y) == nullptr)
                        return Action::move({x, y}, "pet screen: the pointer off the pets");
        }
        if (cavy != nullptr)
            if (const std::optional<Kit::Point> at = freePointOn(app, lab, scene, cavy)) {
                // The stamp records when the pointer came onto the pet, which the check for a
                // resting pointer above reads.
                memory.clicked[cavy] = now();
                return Action::move(*at, "pet screen: look at the cavy");
            }
        return Action::wait("pet screen: the cavy");
    }
    // Input waits until the hearts have gone, and only then are the wishes looked at again.
    if (!lab.heartsList().empty()) return Action::wait("pet screen: hearts fly");
    // Long enough with the pets (the wishes keep coming while some pet stays below the care
    // target): the screen is closed, as a person would, and the level goes on.
    if (memory.petScreenSince == 0) memory.petScreenSince = now();
    // A running tutorial is not cut short by the time limit. decide clears the start time whenever
    // the pet screen is not open, so a later visit gets the full time again.
    if (!lab.tutorialRunning() && now() - memory.petScreenSince > kPetScreenMs)
        if (Kit::Widget* close = widgetWithId(*app.GetWidgetManager(), TgFeedingView::kButtonClose))
            return Action::click(centreOnScreen(*close), "pet screen: enough, close");
    // A wish served: its item carried from its tab onto the pet.
    for (const auto& pet : pets.pets()) {
        if (!pet->mFreed || pet->wishes().empty()) continue;
        // The pet's record and its object in the scene are tied together by name.
        ispy::Object* body = level->findObject(pet->mName);
        const std::optional<Kit::Point> onPet =
            body != nullptr ? freePointOn(app, lab, scene, body) : std::nullopt;
        // A pet that is covered or has no object in the scene cannot receive anything now, so the
        // next one is looked at.
        if (!onPet) continue;
        for (const auto& wish : pet->wishes()) {
            // The key holds the pet, the wish's type and the address of the wish object, so two
            // wishes of one type on one pet are timed separately.
            std::ostringstream key;
            key << "wish " << pet->mName << " " << wish->type << " " << static_cast<const void*>(wish.get());
            // emplace leaves an existing entry as it is, so the stored time remains that of the
            // first look.
            const auto seen = memory.seenSince.emplace(key.str(), now()).first;
            if (now() - seen->second < kReadWishMs) return Action::wait("pet screen: reading a wish");
            // The type of the wish decides which of the screen's inventories holds the items for
            // it.
            const int category = TgFeedingView::categoryOf(wish->type);
            C2Inventory* inventory = lab.petInventory(category);
            if (inventory == nullptr) continue;
            // Of the items that serve the wish, the one given least so far: a person tries what
            // they have found.
            std::optional<std::size_t> pick;
            for (std::size_t i = 0; i < inventory->entries().size(); ++i) {
                TgItem* item = pets.findItemByName(inventory->entries()[i]->name);
                // An item has to be known, serve this type of wish and be meant for this pet.
                if (item == nullptr || !item->servesWish(wish->type) || !item->isForPet(pet->mName)) continue;
                // Strictly fewer is required, so the earlier entry wins a tie: given 3, 1 and 1
                // times, the second entry is picked. An item never given yet starts at 0.
                if (!pick || itemsGiven[item->mName] < itemsGiven[inventory->entries()[*pick]->name])
                    pick = i;
            }
            if (pick) {
                // The item can be reached once its tab is in front. The tab click takes one
                // decision, and the pick is made again in the next.
                if (inventory->button() != nullptr && lab.tabControl().mCurrent != inventory->button())
                    return Action::click(centreOnScreen(*inventory->button()),
                                         "pet screen: tab " + wish->type);
                if (entryVisible(*inventory, *pick)) {
                    const std::string name = inventory->entries()[*pick]->name;
                    // Counted when the item is sent on its way, whether or not the pet takes it,
                    // so a refused item falls behind the others next time.
                    ++itemsGiven[name];
                    // Serving a wish restarts the time without anything to do that is measured
                    // below.
                    memory.petIdleSince = 0;
                    // A carry is two clicks with the pointer moving in between, not a press held
                    // down.
                    return Action::carry(onEntry(*inventory, *pick), *onPet,
                                         "pet screen: " + name + " to " + pet->mName);
                }
            }
        }
    }
    // Nothing to serve: the tutorial's end, or the care done, or nothing that could be served
    // for a while: the screen is closed.
    const bool tutorialWaits = lab.tutorialRunning() && lab.tutorialStep() < 13;
    // From step 13 on the player may close the screen itself; before that it leaves the lead to
    // the tutorial.
    if (tutorialWaits) return Action::wait("pet screen: the tutorial goes on");
    if (memory.petIdleSince == 0) memory.petIdleSince = now();
    // In care state 2, with no tutorial running, the player gives new wishes fifteen seconds to
    // appear. In other states the screen is closed without that delay.
    if (pets.mCareState == 2 && now() - memory.petIdleSince < 15000 && !lab.tutorialRunning())
        return Action::wait("pet screen: wishes come");
    if (Kit::Widget* close = widgetWithId(*app.GetWidgetManager(), TgFeedingView::kButtonClose))
        return Action::click(centreOnScreen(*close), "pet screen: close");
    return Action::wait("pet screen: no close button");
}

// --- the mini-game boards
// -------------------------------------------------------------------------------------------

Kit::Point cellCentre(const Vec2f& c) {
    // Cuts the fractions off; a cell is many pixels wide, so the point stays inside it.
    return {static_cast<int>(c.x), static_cast<int>(c.y)};
}

// The neighbour pair whose exchange makes a run, column by column; with `useful`, one making a
// run whose kind is still wanted where there is one.
template <class Useful>
bool findSwap(GameMatch3::Match3Grid& cells, int& ax, int& ay, int& bx, int& by, Useful useful) {
    // Looks at the right and the lower neighbour of each cell, which covers every neighbouring
    // pair once: a grid of 3 by 3 has 12. When it returns false the four output values are
    // untouched.
    bool found = false;
    for (int x = 0; x < cells.width; ++x)
        for (int y = 0; y < cells.height; ++y)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (x + dx >= cells.width || y + dy >= cells.height) continue;
                const std::vector<GameMatch3::Match3Element*> runs =
                    cells.matchesAfterExchange(x, y, x + dx, y + dy);
                // An exchange that makes no run is not considered at all.
                if (runs.empty()) continue;
                bool wanted = false;
                for (const GameMatch3::Match3Element* e : runs)
                    wanted = wanted || useful(*e);
                // The first run found is kept as a fallback and later unwanted ones do not replace
                // it. A wanted one does, and ends the search.
                if (wanted || !found) {
                    ax = x;
                    ay = y;
                    bx = x + dx;
                    by = y + dy;
                    found = true;
                }
                if (wanted) return true;
            }
    return found;
}

Decision match3Many(GameMatch3::Match3ManyBoard& b, LevelMemory& memory) {
    // Tested before the completion check below, which would otherwise answer with a wait while the
    // picture still asks for its click.
    if (b.endPicturesShown()) return Action::click({b.mWidth / 2, b.mHeight / 2}, "match-3: the end picture");
    if (b.isCompletionStarted() || !b.isPlayable()) return Action::wait("match-3");
    // A search over a moving grid would find pairs that are gone by the time of the click, so
    // falling, removing, swapping and shuffling all have to be over.
    const bool atRest = b.getFalling()->fallingCount() == 0 && b.getRemover()->empty() &&
                        !b.getSwapper()->isRunning() && !b.getShuffle()->active;
    if (!atRest) return Action::wait("match-3: the grid moves");
    int ax = 0, ay = 0, bx = 0, by = 0;
    // A run is wanted when the end places still have room for its kind; the others are made just
    // when there is nothing better.
    if (!findSwap(*b.getGrid(), ax, ay, bx, by,
                  [&](const GameMatch3::Match3Element& e) { return b.getEndPlaces()->hasRoom(e.type); })) {
        // No exchange makes a run, so the button of the hint panel is pressed at the middle of its
        // image. Without a panel there is nothing to do but wait.
        const MinigameInterfaceHint* hint = b.minigameHint();
        if (hint == nullptr) return Action::wait("match-3: no move");
        return Action::click({MinigameInterfaceHint::kLeft + hint->normalImage.getWidth() / 2,
                              MinigameInterfaceHint::kTop + hint->normalImage.getHeight() / 2},
                             "match-3: shuffle");
    }
    // Two clicks: the first selects, the second swaps; the second comes with the next decision.
    const std::string first =
        std::to_string(ax) + "," + std::to_string(ay) + ">" + std::to_string(bx) + "," + std::to_string(by);
    const Vec2f a = b.getGridDrawer()->geometry.cellCenter(ax, ay);
    const Vec2f c = b.getGridDrawer()->geometry.cellCenter(bx, by);
    // The mark is removed by the click that completes the swap. With the grid unchanged the search
    // gives the same pair again, so (2,3) and (3,3) leave the mark "match3 2,3>3,3" after the
    // first click and are recognised at the second.
    if (memory.done.erase("match3 " + first) != 0) return Action::click(cellCentre(c), "match-3: swap with");
    memory.done.insert("match3 " + first);
    return Action::click(cellCentre(a), "match-3: select");
}

// Like match3Many but with a drag, so the swap is finished within one decision and needs no mark
// in the memory.
Decision juicer(GameMatch3Juicer::Match3& b) {
    if (b.wasSkipped() || b.isCompletionStarted() || !b.isPlayable()) return Action::wait("juicer");
    // swapInProgress is checked next to the swapper, so a swap the board has begun holds the
    // player back as well.
    const bool atRest = b.falling->fallingCount() == 0 && b.remover->empty() && !b.swapper->isRunning() &&
                        !b.shuffleRemover->active && !b.swapInProgress;
    if (!atRest) return Action::wait("juicer: the grid moves");
    int ax = 0, ay = 0, bx = 0, by = 0;
    // Every kind counts as useful here, so the search ends at the first run it finds.
    if (!findSwap(*b.grid, ax, ay, bx, by, [](const GameMatch3::Match3Element&) { return true; }))
        return Action::wait("juicer: no move");
    const Kit::Point from = cellCentre(b.gridDrawer->geometry.cellCenter(ax, ay));
    const Kit::Point to = cellCentre(b.gridDrawer->geometry.cellCenter(bx, by));
    return Action::drag(from, to, "juicer: swap", 4);
}

// Marks one word per decision by dragging from its first to its last letter. The positions come
// from the field's own placements, so nothing has to be read from the letters.
Decision wordSeek(GameWordSeek::WordSeekBoard& b) {
    // The clue counts as open while it is attached to a widget manager; the pointer may exist
    // without that.
    if (ClueDialog* clue = b.clue(); clue != nullptr && clue->mWidgetManager != nullptr) {
        if (clue->isAppearing() || !shown(clue->button())) return Action::wait("word seek: the clue");
        return Action::click(centreOnScreen(*clue->button()), "word seek: the clue's continue");
    }
    if (b.isLocked() || b.isSolved() || !b.isPlayable()) return Action::wait("word seek");
    const GameWordSeek::WordSeekField& field = *b.getField();
    if (b.getDrawer()->pageChangeState() != 0) return Action::wait("word seek: the page turns");
    const int page = field.currentPage;
    // Guards the access to the placements of the page below.
    if (page < 0 || page >= static_cast<int>(field.pagePlacements.size()))
        return Action::wait("word seek: no page");
    // The added half leads to the middle of a cell: with the area starting at 100 and cells 40
    // wide, column 2 is clicked at 200.
    const auto cell = [&](int c, int r) {
        return Kit::Point(
            field.area.mX + static_cast<int>(field.cellWidth() * (static_cast<float>(c) + 0.5f)),
            field.area.mY + static_cast<int>(field.cellHeight() * (static_cast<float>(r) + 0.5f)));
    };
    for (const auto& p : field.pagePlacements[static_cast<std::size_t>(page)])
        if (!p->found)
            return Action::drag(cell(p->startColumn, p->startRow), cell(p->endColumn, p->endRow),
                                "word seek: a word", 2);
    return Action::wait("word seek: every word found");
}

// Brings one loose tile home per exchange: the first click selects it, the second goes to the tile
// that stands on its home. The selection is read back from the board, so no mark in the memory is
// needed.
Decision swapTiles(C2SwapBoard& b) {
    if (b.getSwapState() != 0 || !b.isPlayable() || !b.getMovingTiles().empty()) return Action::wait("swap");
    // Positions are floats and need not agree exactly, so ten pixels apart still counts as the
    // same place.
    const auto near = [](const Vec2f& p, const Vec2f& q) { return std::hypot(p.x - q.x, p.y - q.y) < 10.0f; };
    // A selected loose tile is preferred over the first one in the list, so the second click
    // completes the exchange that was begun.
    const SwapCell* loose = nullptr;
    if (const SwapCell* selected = b.getSelectedCell();
        selected != nullptr && selected->cellState == SwapCell::kLoose)
        loose = selected;
    for (const SwapCell& c : b.getCells())
        if (loose == nullptr && c.cellState == SwapCell::kLoose) loose = &c;
    if (loose == nullptr) return Action::wait("swap: every tile home");
    if (b.getSelectedCell() != loose) return Action::click(cellCentre(loose->current), "swap: a loose tile");
    // The loose tile itself is left out, since the exchange needs a second one.
    for (const SwapCell& c : b.getCells())
        if (&c != loose && near(c.current, loose->home))
            return Action::click(cellCentre(c.current), "swap: the tile on its home");
    return Action::wait("swap: nothing on its home");
}

// Works in stages that follow from the board's state: switch the projector on, drag the boxes into
// the slot, then click each part forward until it shows the right slide.
Decision photoRobot(GamePhotoRobot::C2PhotoRobotBoard& b) {
    using GamePhotoRobot::C2PhotoRobotBoard;
    if (b.getState() != C2PhotoRobotBoard::kStatePlaying || !b.isPlayable())
        return Action::wait("photo robot");
    const auto centre = [](ispy::Layer* layer) {
        const Vec2f c = layer->getGraphic()->getAbsoluteCenter();
        return Kit::Point(static_cast<int>(c.x), static_cast<int>(c.y));
    };
    if (!b.isProjectorOn()) {
        ISpyButton* projector = b.findButton(C2PhotoRobotBoard::kProjectorButton);
        if (projector == nullptr || projector->shownLayer() == nullptr)
            return Action::wait("photo robot: no projector");
        return Action::click(centre(projector->shownLayer()), "photo robot: the projector");
    }
    if (b.areSlideEffectsRunning() || b.isDragging()) return Action::wait("photo robot: slides");
    // The same slot serves all boxes, and each is dropped at its middle.
    const Kit::Rect& slot = b.slideDropArea();
    for (const auto& part : b.parts())
        if (part->stock != nullptr && part->stock->Visible && part->stock->getGraphic()->effectorsFinished())
            return Action::drag(centre(part->stock), {slot.mX + slot.mWidth / 2, slot.mY + slot.mHeight / 2},
                                "photo robot: a box in");
    // No box is left to drag but not all have arrived, so some are still on their way into the
    // slot.
    if (!b.areAllInserted()) return Action::wait("photo robot: boxes glide");
    for (std::size_t i = 0; i < b.parts().size(); ++i) {
        if (b.parts()[i]->showsCorrect()) continue;
        // Two buttons belong to each part, and the second of them leads forward: part 3 uses the
        // first id plus 7.
        ISpyButton* forward =
            b.findButton(C2PhotoRobotBoard::kFirstRemoteButton + 2 * static_cast<int>(i) + 1);
        if (forward == nullptr || forward->shownLayer() == nullptr || forward->isDisabled())
            return Action::wait("photo robot: the remote");
        return Action::click(centre(forward->shownLayer()), "photo robot: next slide");
    }
    // Every part shows its correct slide, so the board has nothing more to ask.
    return Action::wait("photo robot: the face");
}

// Walks to the exit in stretches. The way is worked out afresh from the party's present cell each
// time, so no plan has to be kept between decisions.
Decision maze(GameMaze::MazeBoard& b) {
    using GameMaze::Maze;
    Maze& m = b.maze();
    if (b.wasSkipped() || !b.isPlayable() || !m.isLoaded()) return Action::wait("maze");
    // The queued steps are finished first, so that the way starts from where the party really
    // stands.
    if (!m.moveQueue().empty()) return Action::wait("maze: walking");
    const maze_way::CellPos party{m.partyColumn(), m.partyRow()};
    if (party == maze_way::CellPos{m.exitColumn(), m.exitRow()}) return Action::wait("maze: out");
    const std::vector<maze_way::CellPos> way = maze_way::wayToTheExit(m);
    if (way.empty()) return Action::wait("maze: no way");
    // The click goes to a cell further along the way, chosen by nextClick from the party's place
    // on it, and is then turned into a screen point.
    const Kit::Point at = maze_way::onScreen(m, way[maze_way::nextClick(way, 0, party)]);
    return Action::click(at, "maze: walk");
}

// The level's own play, by its board.
Decision play(TbApp& app, BaseBoard& board, LevelMemory& memory) {
    // The first class that matches decides, and its function plays the board. Some of the branches
    // check for themselves that the board takes input, because the puzzle functions they call are
    // shared with close-ups.
    if (auto* b = dynamic_cast<GameMatch3::Match3ManyBoard*>(&board)) return match3Many(*b, memory);
    if (auto* b = dynamic_cast<GameMatch3Juicer::Match3*>(&board)) return juicer(*b);
    if (auto* b = dynamic_cast<GameWordSeek::WordSeekBoard*>(&board)) return wordSeek(*b);
    if (auto* b = dynamic_cast<C2SwapBoard*>(&board)) return swapTiles(*b);
    if (auto* b = dynamic_cast<GameMovePuzzle::MovePuzzle*>(&board)) {
        if (!b->isPlayable() || b->isCompletionStarted()) return Action::wait("car park");
        // This board is the puzzle itself and fills the screen, so its cells need no added origin,
        // unlike the one in a close-up.
        return moveCars(*b, {0, 0}, "car park");
    }
    if (auto* b = dynamic_cast<GamePhotoRobot::C2PhotoRobotBoard*>(&board)) return photoRobot(*b);
    if (auto* b = dynamic_cast<GameMaze::MazeBoard*>(&board)) return maze(*b);
    if (auto* b = dynamic_cast<GameFindSingle::FindSinglePuzzle*>(&board)) {
        if (!b->isPlayable() || b->isFinished()) return Action::wait("flask");
        return findSingle(*b, "flask");
    }
    if (auto* b = dynamic_cast<GameJigSaw::JigSawIspy*>(&board)) {
        if (!b->isPlayable() || b->wasSkipped()) return Action::wait("jigsaw");
        return jigsawBoard(*b, "jigsaw");
    }
    if (auto* b = dynamic_cast<C2ISpyBoard*>(&board)) return hiddenObject(app, *b, memory);
    // A board of an unknown class leads to a wait, and decide then starts its idle clock.
    return Action::wait("a board without a player");
}

} // namespace

// --- actions
// --------------------------------------------------------------------------------------------------------

Action Action::wait(std::string what) {
    // The kind is left at its default, so perform injects nothing, while what still tells the
    // reason for waiting.
    Action a;
    a.what = std::move(what);
    return a;
}
Action Action::click(Kit::Point at, std::string what) {
    Action a;
    a.kind = Kind::Click;
    a.at = at;
    a.what = std::move(what);
    return a;
}
// steps is the number of pointer moves between press and release; perform raises it to one at
// least.
Action Action::drag(Kit::Point from, Kit::Point to, std::string what, int steps) {
    Action a;
    a.kind = Kind::Drag;
    a.at = from;
    a.to = to;
    a.steps = steps;
    a.what = std::move(what);
    return a;
}
// A drag in all but its kind: perform clicks at both ends where a drag holds the button down.
Action Action::carry(Kit::Point from, Kit::Point to, std::string what) {
    Action a = drag(from, to, std::move(what));
    a.kind = Kind::Carry;
    return a;
}
// Built from a click and then changed in kind, so the point and the text are set in one place.
Action Action::move(Kit::Point at, std::string what) {
    Action a = click(at, std::move(what));
    a.kind = Kind::Move;
    return a;
}
// With alt set, perform holds the Alt key down around the key press.
Action Action::key(int vk, std::string what, bool alt) {
    Action a;
    a.kind = Kind::Key;
    a.vk = vk;
    a.alt = alt;
    a.what = std::move(what);
    return a;
}
// Sends the text and then Enter, in contrast to typeText, which leaves the text standing without
// confirming it.
Action Action::type(std::string text, std::string what) {
    Action a;
    a.kind = Kind::Type;
    a.text = std::move(text);
    a.what = std::move(what);
    return a;
}
Action Action::typeText(std::string text, std::string what) {
    Action a = type(std::move(text), std::move(what));
    a.kind = Kind::Text;
    return a;
}

// Turns one action into window events and pumps after them, so the game has handled the input when
// this returns.
void perform(TbApp& app, platform::HeadlessWindowSystem& windows, const Action& action) {
    switch (action.kind) {
    case Action::Kind::None:
        return;
    case Action::Kind::Click:
        // The pointer comes first and the game makes a step before the press, so that a button can
        // take up its hover state as it would under a real hand.
        moveTo(app, windows, action.at);
        tbapp_test::stepGame(app, 0);
        windows.InjectClick(onScreen(app, action.at));
        pump(app);
        return;
    case Action::Kind::Move:
        moveTo(app, windows, action.at);
        return;
    case Action::Kind::Drag:
    case Action::Kind::Carry: {
        const bool carry = action.kind == Action::Kind::Carry;
        moveTo(app, windows, action.at);
        tbapp_test::stepGame(app, 0);
        // A carry picks the item up with a full click; a drag presses the button and keeps it down
        // over the moves below.
        if (carry) {
            windows.InjectClick(onScreen(app, action.at));
        } else {
            windows.InjectMouseButton(platform::MouseButton::Left, true);
        }
        pump(app);
        tbapp_test::stepGame(app, 0);
        // At least one step, which also keeps the division below from dividing by zero.
        const int steps = std::max(1, action.steps);
        for (int i = 1; i <= steps; ++i) {
            // The points lie evenly on the line and the last is exactly the target: from 100 to
            // 130 in 6 steps the pointer stops at 105, 110, 115, 120, 125 and 130.
            moveTo(app, windows,
                   {action.at.mX + (action.to.mX - action.at.mX) * i / steps,
                    action.at.mY + (action.to.mY - action.at.mY) * i / steps});
            tbapp_test::stepGame(app, 0);
        }
        if (carry)
            windows.InjectClick(onScreen(app, action.to));
        else
            windows.InjectMouseButton(platform::MouseButton::Left, false);
        pump(app);
        return;
    }
    case Action::Kind::Key:
        // Alt goes down before the key and up after it, and the whole group is queued before the
        // pump.
        if (action.alt) windows.InjectKeyDown(platform::VK_MENU);
        windows.InjectKeyPress(action.vk);
        if (action.alt) windows.InjectKeyUp(platform::VK_MENU);
        pump(app);
        return;
    case Action::Kind::Type:
        // The text is pumped before Enter is pressed, so the field holds the whole name when it is
        // confirmed.
        windows.InjectText(action.text);
        pump(app);
        windows.InjectKeyPress(kPlayerEnterKey);
        pump(app);
        return;
    case Action::Kind::Text:
        windows.InjectText(action.text);
        pump(app);
        return;
    }
}

// --- the player
// -------------------------------------------------------------------------------------------------------

StoryPlayer::StoryPlayer(std::string playerName) : mName(std::move(playerName)) {}

// Hands out the memory of the present board. Both the widget and the level name are compared, so a
// new board for the same level and a new level name on the same widget each begin with a clean
// memory. The old board pointer is compared and not followed.
LevelMemory& StoryPlayer::memoryFor(TbApp& app) {
    const void* board = app.getCurrentWidget();
    if (mMemory.board != board || mMemory.level != app.currentLevelName) {
        mMemory = LevelMemory{};
        mMemory.board = board;
        mMemory.level = app.currentLevelName;
    }
    return mMemory;
}

// The entry point for callers: it decides and keeps the wording of the decision for describe.
Action StoryPlayer::next(TbApp& app) {
    Action action = decide(app);
    mMemory.lastDecision = action.what;
    return action;
}

// The order of the checks is the rule here: what lies on top of the screen is handled before what
// it covers, and the first answer is final.
Action StoryPlayer::decide(TbApp& app) {
    LevelMemory& memory = memoryFor(app);
    if (Decision d = boxes(app)) return *d;
    if (Decision d = journal(app)) return *d;
    if (Decision d = frontEnd(app, mName)) return *d;
    if (levelChanging(app)) return Action::wait("the level changes");
    if (topmost<TamagotchiStuff::FirstTamaCutsceneEffect>(app) != nullptr)
        return Action::wait("the pet's cut-scene");
    if (topmost<TamagotchiStuff::TamaOpenEffect>(app) != nullptr)
        return Action::wait("the pet screen opens or closes");
    if (dynamic_cast<tb::FinalMovie*>(app.getCurrentWidget()) != nullptr)
        return Action::wait("the final movie");
    auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
    if (board == nullptr) return Action::wait("no board");
    auto* hud = dynamic_cast<C2InterfaceElements*>(board);
    // With the pet screen closed both of its clocks go back to 0, so the next visit is timed from
    // its own start.
    if (hud == nullptr || !hud->isPetViewOpen()) memory.petIdleSince = memory.petScreenSince = 0;
    if (hud != nullptr && hud->isPetViewOpen()) {
        // The view is found through a global function, and it is usable once it is visible and has
        // a parent in the widget tree.
        auto* lab = dynamic_cast<TamagotchiStuff::TgFeedingView*>(TamagotchiStuff::laboratoryView());
        if (lab == nullptr || !lab->mVisible || lab->mParent == nullptr)
            return Action::wait("the pet screen");
        Decision d = petScreen(app, *lab, memory, mItemsGiven);
        return d ? *d : Action::wait("the pet screen");
    }
    // The tutorial and the dialog go before the phone and the play, because they guide or block
    // what the player may do.
    if (Decision d = tutorials(*board)) return *d;
    if (Decision d = dialog(*board)) return *d;
    if (hud != nullptr) {
        if (Decision d = phone(*hud, *board, memory, mAnswersPetCalls)) return *d;
        if (standing(*hud, hud->continueButton()))
            return Action::click(centreOnScreen(*hud->continueButton()), "continue");
    }
    // The pause applies to the level's own play. Boxes, tutorials, dialogs and the phone above are
    // answered without it.
    if (memory.lastMove != 0 && now() - memory.lastMove < kMoveMs) return Action::wait("thinking");
    Decision d = play(app, *board, memory);
    // The idle clock starts with the first decision that brings no input and keeps that time while
    // the waiting lasts.
    if (!d || d->isNone()) {
        if (memory.idleSince == 0) memory.idleSince = now();
        return d ? *d : Action::wait("nothing to do");
    }
    // A real move ends the idle time and starts the pause before the next one.
    memory.idleSince = 0;
    memory.lastMove = now();
    return *d;
}

// Builds a readable account of what the player faces and why it may be waiting. It reads the state
// and clicks nothing.
std::string StoryPlayer::describe(TbApp& app) const {
    std::ostringstream out;
    Kit::Widget* current = app.getCurrentWidget();
    out << "level \"" << app.currentLevelName << "\"";
    // Applied to the object behind the pointer, typeid gives the actual class of the board. The
    // null test must come first, and the spelling of the name depends on the compiler.
    if (current != nullptr) out << ", board " << typeid(*current).name();
    if (auto* board = dynamic_cast<BaseBoard*>(current)) {
        out << " (started " << board->isGameplayStarted() << ", playable " << board->isPlayable()
            << ", completing " << board->isCompletionStarted() << ", paused " << board->pauseCount()
            << ", input locks " << board->inputLockCount() << ")";
        for (const auto& [name, sequence] :
             {std::pair{"tutorial", board->tutorial()}, std::pair{"help", board->help()}})
            if (auto* player = dynamic_cast<const TutorialSequence*>(sequence);
                player != nullptr && player->isRunning())
                out << "; " << name << " \"" << player->sequenceName(player->currentSequence()) << "\" group "
                    << player->currentGroup();
        if (auto* hud = dynamic_cast<C2InterfaceElements*>(board)) {
            if (CellPhone* cell = hud->cellPhone()) out << "; phone state " << cell->callState();
            out << "; pet screen open " << hud->isPetViewOpen();
        }
        if (auto* scene = dynamic_cast<C2ISpyBoard*>(board);
            scene != nullptr && scene->getInterface() != nullptr) {
            ispy::Interface* interface = scene->getInterface();
            if (interface->topSublocation() != nullptr)
                out << "; close-up " << interface->topSublocation()->getName();
            if (interface->getHeldItem() != nullptr)
                out << "; holding " << interface->getHeldItem()->getName();
            if (C2Inventory* inventory = scene->inventory()) {
                out << "; inventory:";
                for (const auto& entry : inventory->entries())
                    out << " " << entry->name;
            }
            if (tb_ispy::TaskShower* panel = scene->taskPanel()) {
                out << "; tasks:";
                for (const auto* task : panel->getTasks())
                    out << " " << task->name << "(" << task->count << ")";
                // Why the player passes a task's object by: hidden, in another scene, or no free point on it.
                out << "; to find:";
                // Repeats the three tests of taskObject for each object not found yet, so the line
                // shows which of them holds it back.
                for (const auto* task : panel->getTasks())
                    for (ispy::Object* object : task->objects)
                        if (object != nullptr && !object->Found)
                            out << " " << object->getName() << "[shown " << onView(object) << ", here "
                                << (object->getLevel() == interface->getCurrentLevel()) << ", free point "
                                << freePointOn(app, *scene, interface, object).has_value() << "]";
            }
            if (scene->gameTutorial() != nullptr)
                out << "; tutorial rules running " << scene->gameTutorial()->isRunning();
        }
    }
    const TamagotchiStuff::TgData& pets = TamagotchiStuff::TgData::instance();
    out << "; pet calls " << pets.mCallCount << ", care state " << pets.mCareState << ", level mode "
        << static_cast<int>(pets.mLevelMode);
    if (Kit::WidgetManager* tree = app.GetWidgetManager()) {
        out << "; on top:";
        for (Kit::Widget* widget : tree->mWidgets)
            out << " " << typeid(*widget).name();
    }
    // Stored by next, so it tells about the decision before this call and does not trigger a new
    // one.
    out << "; last decision: " << mMemory.lastDecision;
    return out.str();
}

// Brings the application up without its loop: set up, finish loading, show the window if needed,
// activate it and handle the messages this caused. The caller owns the returned application.
std::unique_ptr<TbApp> startTheGame(AppWiring& wiring, platform::HeadlessWindowSystem& windows) {
    auto app = std::make_unique<TbApp>("", wiring);
    app->Init();
    // Called right after Init on the same thread, so the game is past its loading stage when this
    // function returns.
    app->LoadingThreadCompleted();
    // The executable's loop shows its window as it starts (a start in the screen mode an earlier
    // run left makes it hidden); the tests step the game without that loop.
    if (!windows.IsWindowVisible(app->mMainWindow))
        app->WindowSys().ShowWindow(app->mMainWindow, platform::SW_SHOW);
    // The activation is queued as a message, so the pump below is what makes it reach the
    // application.
    windows.InjectActivation(true);
    pump(*app);
    return app;
}

// Packs the state that moves as the game advances into one line, so two moments can be compared as
// strings. Values are printed short and partly without labels, since they serve comparison more
// than reading.
std::string whatTheScreenShows(TbApp& app) {
    std::ostringstream out;
    out << app.currentLevelName << " | active " << app.mActive << " |";
    if (Kit::WidgetManager* tree = app.GetWidgetManager())
        for (Kit::Widget* widget : tree->mWidgets)
            if (widget->mVisible) out << " " << typeid(*widget).name();
    if (tb::TbJournal* book = journalOnTree(app))
        out << " | journal " << book->appearState() << " " << book->currentSpread();
    Kit::Widget* current = app.getCurrentWidget();
    if (auto* menu = dynamic_cast<C2MainMenu*>(current))
        out << " | menu " << menu->buttonsReady() << " " << (menu->playerNameDialog() != nullptr);
    if (auto* movie = dynamic_cast<tb::FinalMovie*>(current))
        out << " | credits " << movie->creditsShown() << " "
            << (movie->credits() != nullptr && movie->credits()->isEnd());
    auto* board = dynamic_cast<BaseBoard*>(current);
    if (board == nullptr) return out.str();
    // The three flags stand next to each other without a gap: 110 means started, playable and not
    // completing.
    out << " | board " << board->isGameplayStarted() << board->isPlayable() << board->isCompletionStarted()
        << " paused " << board->pauseCount();
    if (auto* player = dynamic_cast<DialogSequence*>(board->dialogs());
        player != nullptr && player->isShowing()) {
        const DialogLine* line = player->currentLine();
        out << " | line " << (line != nullptr ? line->mText : std::string()) << " "
            << player->bubbles().size();
    }
    for (const TutorialSequenceInterface* running : {board->tutorial(), board->help()})
        if (auto* sequence = dynamic_cast<const TutorialSequence*>(running);
            sequence != nullptr && sequence->isRunning())
            out << " | sequence " << sequence->currentSequence() << " " << sequence->currentGroup() << " "
                << sequence->currentFrame();
    if (auto* hud = dynamic_cast<C2InterfaceElements*>(board)) {
        if (CellPhone* cell = hud->cellPhone()) out << " | phone " << cell->callState();
        out << " | pet screen " << hud->isPetViewOpen();
        if (hud->isPetViewOpen())
            if (auto* lab =
                    dynamic_cast<TamagotchiStuff::TgFeedingView*>(TamagotchiStuff::laboratoryView())) {
                out << " step " << lab->tutorialStep() << " hearts " << lab->heartsList().size();
                // For each pet its name, the number of wishes and its target happiness in whole
                // percent, cut off: 0.456 becomes 45.
                for (const auto& pet : TamagotchiStuff::TgData::instance().pets())
                    out << " " << pet->mName << ":" << pet->wishes().size() << ":"
                        << static_cast<int>(pet->mTargetHappiness * 100.0f);
            }
        out << " | continue " << shown(hud->continueButton());
    }
    if (auto* scene = dynamic_cast<C2ISpyBoard*>(board);
        scene != nullptr && scene->getInterface() != nullptr) {
        ispy::Interface* interface = scene->getInterface();
        if (interface->topSublocation() != nullptr)
            out << " | close-up " << interface->topSublocation()->getName();
        if (interface->getHeldItem() != nullptr) out << " | holding " << interface->getHeldItem()->getName();
        // The same number that gates compares, so a find, a used item or a finished task shows up
        // here.
        out << " | progress " << progressOf(*scene);
        if (tb_ispy::TaskShower* panel = scene->taskPanel())
            for (const auto* task : panel->getTasks())
                out << " " << task->name << ":" << task->count;
        if (ispy::Level* level = scene->getLevel())
            for (const auto& layer : level->getLayers()) {
                if (auto* tiles = dynamic_cast<mahjong::MahjongLayer*>(layer.get()))
                    out << " | mahjong " << tiles->getFieldCursor() << " "
                        << tiles->getCurrentField().tileCount();
                if (auto* cards = dynamic_cast<JigSawLayer*>(layer.get()))
                    out << " | jigsaw " << cards->isComplete();
            }
    }
    // How far a puzzle has come: the pieces of it that move.
    const auto grid = [&](const GameMatch3::Match3Grid* cells) {
        if (cells == nullptr) return;
        // A rolling hash over the kinds of the elements and their places. Each step multiplies
        // what came before, so exchanging two different elements changes the order and normally
        // the result; empty cells add nothing.
        std::size_t hash = 0;
        for (int x = 0; x < cells->width; ++x)
            for (int y = 0; y < cells->height; ++y)
                if (const GameMatch3::Match3Element* e = cells->getCell(x, y))
                    hash =
                        hash * 31u + std::hash<std::string>()(e->type) + static_cast<std::size_t>(x * 7 + y);
        out << " grid " << hash;
    };
    if (auto* b = dynamic_cast<GameMatch3::Match3ManyBoard*>(board)) {
        out << " | match-3 " << b->getEndPlaces()->totalFilled() << " " << b->getScore()->getScore();
        grid(b->getGrid());
    }
    if (auto* b = dynamic_cast<GameMatch3Juicer::Match3*>(board)) {
        out << " | juicer " << b->wasSkipped();
        grid(b->grid.get());
    }
    if (auto* b = dynamic_cast<GameWordSeek::WordSeekBoard*>(board))
        out << " | words " << b->getFoundCount() << " " << b->getField()->currentPage << " " << b->getPhase();
    if (auto* b = dynamic_cast<C2SwapBoard*>(board)) {
        out << " | swap " << b->getSwapState();
        for (const SwapCell& c : b->getCells())
            out << " " << c.cellState;
    }
    // Prints each car's position. It serves the car park as a board of its own and the one in a
    // close-up alike.
    const auto cars = [&](const TrafficJam& jam) {
        for (const TrafficJam::CarPtr& car : jam.cars())
            out << " " << car->px << "," << car->py;
    };
    if (auto* b = dynamic_cast<GameMovePuzzle::MovePuzzle*>(board)) cars(*b);
    if (auto* scene = dynamic_cast<C2ISpyBoard*>(board); scene != nullptr && scene->getInterface() != nullptr)
        if (auto* garage =
                dynamic_cast<GameMovePuzzle::TrafficJamSubLocation*>(scene->getInterface()->topSublocation());
            garage != nullptr && garage->board() != nullptr)
            cars(*garage->board());
    if (auto* b = dynamic_cast<GamePhotoRobot::C2PhotoRobotBoard*>(board)) {
        out << " | photo " << b->getState() << b->isProjectorOn() << b->areAllInserted();
        for (const auto& part : b->parts())
            out << " " << part->current;
    }
    if (auto* b = dynamic_cast<GameMaze::MazeBoard*>(board))
        out << " | maze " << b->maze().partyX() << "," << b->maze().partyY();
    if (auto* b = dynamic_cast<GameFindSingle::FindSinglePuzzle*>(board))
        out << " | flask " << b->molecules().size() << " " << b->selection().size();
    if (auto* b = dynamic_cast<GameJigSaw::JigSawIspy*>(board)) {
        out << " | jigsaw " << b->countFixed();
        for (std::size_t i = 0; i < b->pieces().size(); ++i) {
            // Whole pixels are enough to show that a piece has moved.
            const Vec2f at = b->piece(i).getPosition();
            out << " " << static_cast<int>(at.x) << "," << static_cast<int>(at.y);
        }
    }
    return out.str();
}

// Collects the players of the movie board and of the video layers in the levels shown. The
// pointers are borrowed from their owners, so they should not be kept beyond the life of the
// board.
std::vector<VideoPlayer*> videosShown(TbApp& app) {
    std::vector<VideoPlayer*> videos;
    Kit::Widget* current = app.getCurrentWidget();
    if (auto* movie = dynamic_cast<MovieBoardEx*>(current); movie != nullptr && movie->player() != nullptr)
        videos.push_back(movie->player());
    auto* board = dynamic_cast<BaseBoard*>(current);
    if (board == nullptr) return videos;
    // The board's level and the interface's current one can be the same, or the latter can be an
    // open close-up. The search below keeps a player from being listed twice when they coincide.
    std::vector<ispy::Level*> levels{board->getLevel()};
    if (auto* scene = dynamic_cast<C2ISpyBoard*>(board); scene != nullptr && scene->getInterface() != nullptr)
        levels.push_back(scene->getInterface()->getCurrentLevel());
    for (ispy::Level* level : levels) {
        if (level == nullptr) continue;
        for (const auto& layer : level->getLayers())
            if (auto* video = dynamic_cast<ispy::VideoLayer*>(layer.get()))
                if (auto* player = dynamic_cast<movie::VideoLayerPlayer*>(video->getPlayer());
                    player != nullptr &&
                    std::find(videos.begin(), videos.end(), &player->player()) == videos.end())
                    videos.push_back(&player->player());
    }
    return videos;
}

std::string levelAfter(TbApp& app, const std::string& name) {
    // Without a level factory or a record of that name the answer is an empty string.
    const LevelRecord* record = app.levelFactory ? app.levelFactory->findLevel(name) : nullptr;
    return record != nullptr ? nextOnStoryChain(*record) : std::string();
}

std::vector<std::string> storyChain(TbApp& app) {
    // Names are gathered in the order of the walk. The callback answers true each time and so does
    // not cut it short, and it does not look at the record it is given. Without a level factory
    // the list stays empty.
    std::vector<std::string> chain;
    if (!app.levelFactory) return chain;
    walkStoryChain(app.levelFactory->records(), [&](const std::string& name, const LevelRecord*) {
        chain.push_back(name);
        return true;
    });
    return chain;
}

} // namespace story_run
