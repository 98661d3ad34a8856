#pragma once

// The message-driven tutorial model: a tutorial::Sequence is an ordered list of frames; a frame
// is completed by its conditions as game events arrive, or at once when they already hold when
// the sequence starts. Frames and conditions are made by the class registry from the "class"
// attribute ("look_at_frame" and "tutorial_message", registered by registerTutorialModelKeys).
// An unregistered frame class gives a plain tutorial::FrameBase; an empty or unregistered
// condition class a tutorial::MsgCondition.
//
// Nothing in the game builds a sequence: the model, its XML form and its evaluation are here for
// the runner (tutorial_runner.h) and the tests. Game-state questions go through the narrow
// tutorial::GameState, which the hidden-object board answers (BoardGameState) and tests fake.
//
// Decisions: a message name outside the table leaves the condition unable to match, ever; a
// sequence is marked completed when start or next-frame finds no frame left (and unmarked by
// clearCompletion); the blink pulses the object to 1.25 times its size. Main thread only.

#include "base/geometry.h"
#include "game/creator_registry.h"
#include "game/factory_object.h"
#include "game/tutorial_events.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class XmlNode;

namespace tutorial {

using PointF = Kit::TPoint<float>;

// Event channels.
inline constexpr int kChannelTasks = 0x1010000;
inline constexpr int kChannelInventory = 0x1020000;
inline constexpr int kChannelButtons = 0x1030000;
inline constexpr int kChannelScene = 0x2000000;
inline constexpr int kChannelActionMessages = 0x2020000;

// One game event as the model sees it.
struct Event {
    int channel = 0;
    int code = 0;
    // Null for an event without text.
    boost::intrusive_ptr<msg::StringData> payload;
};

// What frames and conditions ask of the game. A target that cannot be found answers nothing.
class GameState {
public:
    virtual ~GameState() = default;
    [[nodiscard]] virtual bool isObjectFound(const std::string& object) const = 0;
    // The task list's query for a task; a "complete_task" condition is met when it answers false.
    [[nodiscard]] virtual bool taskListQuery(const std::string& task) const = 0;
    [[nodiscard]] virtual std::optional<PointF> objectLayerCentre(const std::string& object) const = 0;
    [[nodiscard]] virtual std::optional<PointF> taskEntry(const std::string& task) const = 0;
    [[nodiscard]] virtual std::optional<PointF> inventoryItemPlace(const std::string& item) const = 0;
    // One pulse of the object's graphic after `delay` seconds: up to `scale` over `upTime`, back
    // over `downTime`. Ignored by default.
    virtual void pulseObject(const std::string& object, float delay, float upTime, float downTime,
                             float scale) {}
};

// A frame's text id is resolved through this (the application's resolveText in the game).
using TextResolver = std::function<std::string(const std::string&)>;

class Condition : public im::FactoryObject {
public:
    ~Condition() override = default;
    virtual void load(const XmlNode& node);
    [[nodiscard]] virtual bool isMet() const { return met; }
    // Returns met after the event.
    virtual bool deliverEvent(const Event& event, bool current) { return met; }
    // Checks the game state; nothing here.
    virtual void poll(const GameState* state) {}

    bool met = false;
    bool activeOnly = false;
};

class MsgCondition : public Condition {
public:
    // The channel and code of a message name; false for a name outside the table ("button"
    // and "action_msg" take `code`).
    [[nodiscard]] static bool parseMessageName(const std::string& name, int code, int& channel,
                                               int& eventCode);

    void load(const XmlNode& node) override;
    bool deliverEvent(const Event& event, bool current) override;
    void poll(const GameState* state) override;
    [[nodiscard]] bool matchEvent(const Event& event) const;

    std::string message;
    int channel = 0;
    int code = 0;
    std::string param;
    // False when the message name is outside the table: the condition never matches.
    bool valid = false;
};

class FrameBase : public im::FactoryObject {
public:
    static constexpr unsigned kModal = 0x1;
    static constexpr unsigned kCompleted = 0x2;
    static constexpr unsigned kHasPoint = 0x20;
    static constexpr unsigned kHasPosition = 0x40;
    static constexpr unsigned kHasArrowAnchorOffset = 0x80;
    static constexpr unsigned kHasVideo = 0x100;
    static constexpr unsigned kDefault = 0x200;
    static constexpr unsigned kBlocker = 0x400;

    FrameBase() = default;
    ~FrameBase() override = default;
    FrameBase(const FrameBase&) = delete;
    FrameBase& operator=(const FrameBase&) = delete;

    [[nodiscard]] virtual PointF arrowAnchorOffset() const { return arrowOffset; }
    virtual void load(const XmlNode& node, const TextResolver& resolve);
    [[nodiscard]] virtual bool isCompleted() const { return (flags & kCompleted) != 0; }
    // A modal frame only reports; otherwise every condition hears the event, and the frame
    // completes when all are met (one without conditions on the first event). Returns completed.
    virtual bool deliverEvent(const Event& event, bool current);
    virtual void onShow() {}
    virtual void onHide() {}
    [[nodiscard]] virtual Kit::Rect defaultSpotRect() const { return Kit::Rect(0, 0, 20, 20); }
    // Not modal: every condition polls, then the frame completes when all are met.
    virtual void pollConditions(const GameState* state);
    [[nodiscard]] virtual Kit::Point point(const GameState* state) const { return pointTo; }
    [[nodiscard]] virtual bool hasPoint(const GameState* state) const { return (flags & kHasPoint) != 0; }
    virtual void blink(GameState* state) {}

    unsigned flags = kDefault;
    std::string text;
    Kit::Point pointTo{0, 0};
    std::string onShowCommand;
    std::string onCompleteCommand;
    std::vector<std::unique_ptr<Condition>> conditions;
    Kit::Point positionPoint{0, 0};
    Kit::Rect switchRect{0, 0, 0, 0};
    PointF arrowOffset{0, 0};
    std::string videoPath;
    PointF videoOffset{0, 0};
    std::string params;
    std::string blockerClickFlag;
};

class PositionFrame : public FrameBase {
public:
    enum Alignment { kObject = 0, kTasks = 1, kInventory = 2, kNone = 3 };
    static constexpr float kBlinkScale = 1.25f;

    void load(const XmlNode& node, const TextResolver& resolve) override;
    // The target's place plus the frame's own offset, rounded; the offset alone when the target
    // cannot be found.
    [[nodiscard]] Kit::Point point(const GameState* state) const override;
    // False while the target is an object already found.
    [[nodiscard]] bool hasPoint(const GameState* state) const override;
    // Two pulses 0.4 s apart, each 0.2 s up and 0.1 s back.
    void blink(GameState* state) override;

    std::string objectName;
    int alignment = kNone;
    bool blinkWithObject = false;
};

class Sequence {
public:
    Sequence() = default;
    virtual ~Sequence() = default;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // "name", "always" and the "Frame" children in order.
    virtual void load(const XmlNode& node, const TextResolver& resolve);
    // The current frame, or null past the end.
    [[nodiscard]] virtual FrameBase* currentFrame() const;
    [[nodiscard]] virtual bool isLastFrame() const;
    // Moves on to the next frame not completed; false when none is left.
    virtual bool nextFrame();
    // To every frame from the current one on; only the current one hears it as current.
    virtual void deliverEvent(const Event& event);
    // Every frame polls; the first frame not completed becomes current; false when all are.
    virtual bool start(const GameState* state);
    // Every frame and condition back to not completed, the index to the start.
    virtual void clearCompletion();

    std::string name;
    std::string nameCopy;
    bool always = false;
    std::vector<std::unique_ptr<FrameBase>> frames;
    int current = 0;
    // Set when start or next-frame finds no frame left.
    bool completed = false;

private:
    // From the current index on, the first frame not completed becomes current; false (and the
    // sequence completed) when none is left.
    bool settleOnOpenFrame();
};

// Registers "tutorial_message" and "look_at_frame".
void registerTutorialModelKeys(ClassRegistry& classes);

} // namespace tutorial
