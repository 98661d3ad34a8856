#pragma once

// The screen transition a level change plays over the old board, as the application sees it.
// The effects layer builds the real one (the brush-away transition); game/ reaches it only
// through this interface and the creator in the wiring table.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Kit {
class Widget;
}

class LevelTransition {
public:
    virtual ~LevelTransition() = default;

    // The full-screen widget to add to the widget manager. The widget is the transition
    // itself: deleting the widget deletes the transition. To hand it to the framework's
    // deferred deletion, release the owning pointer and pass widget() to SafeDeleteWidget.
    [[nodiscard]] virtual Kit::Widget* widget() = 0;

    // The level switch the application makes once the screen is covered.
    virtual void setTarget(const std::string& levelName, std::uint8_t option, bool cameFromMovie) = 0;
    [[nodiscard]] virtual const std::string& levelName() const = 0;
    [[nodiscard]] virtual std::uint8_t option() const = 0;
    [[nodiscard]] virtual bool cameFromMovie() const = 0;

    // Sets the transition running; it advances with the widget's per-frame update.
    virtual void start() = 0;
    // True once the transition has covered the screen (the finished handler has then run).
    [[nodiscard]] virtual bool isFinished() const = 0;
};

// Builds the transition described by a transition file. `onFinished`, when not empty, runs
// once from the widget's update when the transition has covered the screen (deleting the
// transition must then be deferred); an application that polls isFinished after its updates
// passes none. Null when there is no usable transition: a missing or unreadable file, an
// unknown type, or a speed that would never reach the right edge. The caller then switches at
// once.
using LevelTransitionCreator = std::function<std::unique_ptr<LevelTransition>(
    const std::string& path, std::function<void()> onFinished)>;
