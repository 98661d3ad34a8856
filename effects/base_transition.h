#pragma once

// BaseTransition: a widget laid over the whole screen while the application changes level. It
// covers the old board and, when the screen is covered, reports it once through onFinished.
// It carries the level switch the application makes then (the target level's name, its
// level-option byte and whether the previous level was a movie), and is what the application
// sees as a LevelTransition.

#include "framework/widgets/widget.h"
#include "game/transition_service.h"

#include <cstdint>
#include <functional>
#include <string>

class XmlNode;

class BaseTransition : public Kit::Widget, public LevelTransition {
public:
    BaseTransition() = default;
    ~BaseTransition() override = default;
    BaseTransition(const BaseTransition&) = delete;
    BaseTransition& operator=(const BaseTransition&) = delete;

    // Marks the transition finished and calls the finished handler (the application's
    // transition-finished operation). The handler may hand the widget to the deferred
    // deletion; nothing of the transition is touched after it returns.
    virtual void onFinished();
    // Reads the kind's settings from its element of the transition file; nothing in the base.
    virtual void load(const XmlNode& node) {}
    // Sets the transition running; nothing in the base.
    void start() override {}

    // Called once by onFinished.
    void setFinishedHandler(std::function<void()> handler) { mFinishedHandler = std::move(handler); }

    // LevelTransition.
    [[nodiscard]] Kit::Widget* widget() override { return this; }
    void setTarget(const std::string& levelName, std::uint8_t option, bool cameFromMovie) override;
    [[nodiscard]] const std::string& levelName() const override { return mLevelName; }
    [[nodiscard]] std::uint8_t option() const override { return mOption; }
    [[nodiscard]] bool cameFromMovie() const override { return mCameFromMovie; }
    [[nodiscard]] bool isFinished() const override { return mFinished; }

protected:
    std::string mLevelName;
    // The level-option byte is opaque to the transition and handed back whole.
    std::uint8_t mOption = 0;
    bool mCameFromMovie = false;

private:
    bool mFinished = false;
    std::function<void()> mFinishedHandler;
};
