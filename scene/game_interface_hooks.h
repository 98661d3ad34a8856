#pragma once

// What the game's own scene interface offers besides ispy::SceneInterface: its small-hint
// message shower and its task counter. Actions look for these on the level's scene interface
// by a run-time check; an interface without them (a mini-game's) is left alone.

#include <string>

namespace ispy {
class Object;
}

// What a "message" action asks the game's message shower to show.
struct SmallHintRequest {
    // Bits of `given`.
    static constexpr int kSize = 1;
    static constexpr int kPosition = 2;
    static constexpr int kObject = 4;
    static constexpr int kTime = 8;

    int given = 0;
    // "tooltip", "smallhint" or empty (the shower shows an empty type as "tooltip").
    std::string type;
    ispy::Object* object = nullptr;
    std::string text;
    // Seconds.
    float time = 0.0f;
    int positionX = 0;
    int positionY = 0;
    int width = 0;
    int height = 0;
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
