#pragma once

// The story's players: what a person playing the game would do next on what the screen shows
// now, for every level of the story chain and the screens around it (the splash, the name
// prompt, the main menu, the journal over a level load, dialogs, tutorials and help, the phone,
// the pet screen and its feeding tutorial, continue buttons, the final movie). Asked at any
// moment, a player answers with one action (a click at a point, a drag, a carry of an item, a
// key, a typed line) or with nothing, which means: wait. Every point is read from what is loaded
// and shown (an object's layer, a widget, a puzzle's cells), never a fixed pixel. The players
// remember only what a person would (which objects they clicked, which close-up gave nothing,
// which order of turns lost a wire puzzle).
//
// perform() carries an action out through the window system's input queue, as a person's hand
// would, stepping the game between the moves of a drag.

#include "base/geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TbApp;
class VideoPlayer;
struct AppWiring;
namespace platform {
class HeadlessWindowSystem;
}
namespace ispy {
class Interface;
class Object;
} // namespace ispy
namespace Kit {
class Widget;
}

namespace story_run {

struct Action {
    enum class Kind {
        None,  // wait
        Click, // the pointer moved there, one update, a left click
        Drag,  // pressed at `at`, moved to `to` with an update after each of `steps` moves, released
        Carry, // a click at `at` (taking an item), moves to `to` with updates, a click there (using it)
        Move,  // the pointer moved there (a hover)
        Key,   // a key pressed and released (virtual key `vk`), with Alt held when `alt`
        Type,  // `text` typed, then Enter
        Text,  // `text` typed
    };
    Kind kind = Kind::None;
    Kit::Point at{0, 0};
    Kit::Point to{0, 0};
    int vk = 0;
    bool alt = false;
    std::string text;
    int steps = 8;
    // What the player means by it ("dialog: next", "task: apple_1"), for failure messages.
    std::string what;

    [[nodiscard]] bool isNone() const { return kind == Kind::None; }
    static Action wait(std::string what = "wait");
    static Action click(Kit::Point at, std::string what);
    static Action drag(Kit::Point from, Kit::Point to, std::string what, int steps = 8);
    static Action carry(Kit::Point from, Kit::Point to, std::string what);
    static Action move(Kit::Point at, std::string what);
    static Action key(int vk, std::string what, bool alt = false);
    static Action type(std::string text, std::string what);
    static Action typeText(std::string text, std::string what);
};

// The action through the input queue of the headless window system, delivered at once; a drag
// or a carry steps the game once after every move (the fixture's step: the loader's build is
// waited for first).
void perform(TbApp& app, platform::HeadlessWindowSystem& windows, const Action& action);

// What a person knows of the level in play: what they did and what it gave. Made afresh for
// every board shown.
struct LevelMemory {
    const void* board = nullptr;
    std::string level;
    // Scene objects clicked, with the game time (ms) of the click: not clicked again for a
    // while (a find still flying, a door still opening).
    std::map<const ispy::Object*, std::uint32_t> clicked;
    // Close-ups opened that gave nothing to do, with what was left to do then: not opened again
    // until that changes.
    std::map<std::string, int> fruitless;
    // The wire puzzles' orders of turns that lost, by sublocation name.
    std::map<std::string, int> wireOrder;
    // The number of fails seen per wire puzzle (a new fail moves to the next order).
    std::map<std::string, int> wireFails;
    // Things done once per board (the first hover of the feeding tutorial's pet, ...).
    std::set<std::string> done;
    // When the player first saw something that takes a moment to read (a pet's wish), by name.
    std::map<std::string, std::uint32_t> seenSince;
    // When the player first saw nothing to do on this board (game ms), 0 while there was.
    std::uint32_t idleSince = 0;
    // The same in the pet screen: since when no pet had a wish to serve.
    std::uint32_t petIdleSince = 0;
    // Since when the pet screen has been open (game ms), 0 while it is closed: a person tends the
    // pets for a while and then goes back to the level, even while wishes still come.
    std::uint32_t petScreenSince = 0;
    // When the player last found something to click in a scene: spotting the next takes time.
    std::uint32_t lastFind = 0;
    // When the player last made a move of the level's own play: the next takes a moment's
    // thought.
    std::uint32_t lastMove = 0;
    // When the player first saw the phone's pet holding its call (0: not calling now).
    std::uint32_t callSeen = 0;
    // The last decision, for failure messages.
    std::string lastDecision;
};

class StoryPlayer {
public:
    // The name typed at the first start's prompt.
    explicit StoryPlayer(std::string playerName = "Wren");

    // The next action on what the screen shows now, or a wait.
    Action next(TbApp& app);

    // Whether a pet calling on the phone is clicked (on by default). A player who lets the pets
    // wait plays on with their call on the phone; a story call that rings is answered either way.
    void answerPetCalls(bool on) { mAnswersPetCalls = on; }

    // What the player last decided (and why), for failure messages.
    [[nodiscard]] const std::string& lastDecision() const { return mMemory.lastDecision; }
    // What the player saw last: the level, the board's kind and what covered it.
    [[nodiscard]] std::string describe(TbApp& app) const;

private:
    Action decide(TbApp& app);
    LevelMemory& memoryFor(TbApp& app);

    std::string mName;
    bool mAnswersPetCalls = true;
    LevelMemory mMemory;
    // The pet items carried onto a pet so far, by item name, over the whole run.
    std::map<std::string, int> mItemsGiven;
};

// A point of the object that its level's hit test gives to it, inside the scene's play area
// (when there is a scene) and under no widget but `board`: of the free points on a grid over
// its layer's bounds, the one nearest their middle, so a click lands well inside it. None when
// it has no layer or no such point.
[[nodiscard]] std::optional<Kit::Point> freePointOn(TbApp& app, Kit::Widget& board, ispy::Interface* scene,
                                                    ispy::Object* object);

// The game started as the executable starts it, on the wiring: its start-up (the splash; the
// late data, the pet screen among it, built on the loading thread), its window shown as the
// executable's loop shows it and active.
[[nodiscard]] std::unique_ptr<TbApp> startTheGame(AppWiring& wiring, platform::HeadlessWindowSystem& windows);

// What a person sees of the game now, as one text: the level, the widgets on top, what the board
// shows (its dialog line, a running tutorial, the phone, the close-up, the held item and the
// inventory, the tasks left, the pet screen and its wishes, how far the level's own play has
// come). Two texts differ when anything a person could notice changed.
[[nodiscard]] std::string whatTheScreenShows(TbApp& app);

// The videos on the game's clock that the screen shows now: a movie board's, and the video
// layers of the board's scene (the exit screen's). Their pictures are decoded in real time by
// the engine's threads while a test steps the clock: a test waits for them before an update.
[[nodiscard]] std::vector<VideoPlayer*> videosShown(TbApp& app);

// The level after `name` on the level list (its "level_after", or its "next_part"); "" when
// none or unknown.
[[nodiscard]] std::string levelAfter(TbApp& app, const std::string& name);
// The story chain from its first level, as the level list links it.
[[nodiscard]] std::vector<std::string> storyChain(TbApp& app);

} // namespace story_run
