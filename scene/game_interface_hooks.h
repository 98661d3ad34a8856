#pragma once

// What the game's own scene interface offers besides ispy::SceneInterface: its small-hint
// message shower and its task counter. Actions look for these on the level's scene interface
// by a run-time check; an interface without them (a mini-game's) is left alone.

#include <string>
#include <utility>

namespace ispy {
class Object;
}

// A message for the game's message shower (message bubbles): a "message" action's, the scene
// interface's, a pet screen's.
struct SmallHintRequest {
    // Bits of `flags`.
    static constexpr int kMaxWidth = 1; // maxWidth is given
    static constexpr int kPosition = 2; // (x, y) is given
    static constexpr int kAtMouse = 4;  // the bubble points at the scene's last mouse position
    static constexpr int kTime = 8;     // time is given

    int flags = 0;
    // "tooltip", "smallhint" or empty (shown as "tooltip").
    std::string kind;
    ispy::Object* target = nullptr;
    std::string text;
    // Seconds.
    float time = 0.0f;
    int x = 0;
    int y = 0;
    // The widest a bubble's text may be, in pixels.
    int maxWidth = 0;
};

// The game's scene interface's pointer: where it last was, whether a point lies in the play
// area, and choosing the cursor again. The message bubbles and the slow-cursor penalty read it.
class PointerHost {
public:
    virtual ~PointerHost() = default;
    // The last mouse position given to the interface, logical pixels.
    [[nodiscard]] virtual std::pair<int, int> getLastPointerPosition() const = 0;
    // False where the play-area mask shuts the point out.
    [[nodiscard]] virtual bool isInPlayArea(int x, int y) const = 0;
    virtual void updateCursor() = 0;
};

// The game's scene interface with its message shower.
class SmallHintHost {
public:
    virtual ~SmallHintHost() = default;
    // The interface's message operation: the request goes to its message shower.
    virtual void showSmallHint(const SmallHintRequest& request) = 0;
    // The message shower's hide operation, when the interface has a shower.
    virtual void hideSmallHint() = 0;
};

// The game's scene interface with its task panel.
class TaskTotalHost {
public:
    virtual ~TaskTotalHost() = default;
    // When the task panel is the game's task shower: its total becomes `total` and its
    // counter is rewritten as "%d / %d" (the panel's own count, then the total).
    virtual void setTotalTasksCount(int total) = 0;
};
