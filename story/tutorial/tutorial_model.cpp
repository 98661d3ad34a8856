/*
 * Builds tutorial sequences from XML and tracks which of their frames are done. Sequence::load
 * creates frames, and they their conditions, through the class registry, so the keys have to be
 * registered before it runs. Events pass from the sequence through its open frames to their
 * conditions, while start polls the game state for what was done earlier. A frame whose conditions
 * are all met gets its completed flag, but the current index moves only in start, nextFrame and
 * clearCompletion, where completed frames are then skipped by the first two.
 */
#include "story/tutorial/tutorial_model.h"

#include "game/text_parsing.h"
#include "game/xml_node.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace tutorial {

namespace {

// Serves both as the registered key and as the class of a "Condition" element that names none.
constexpr const char* kMessageKey = "tutorial_message";
constexpr const char* kPositionFrameKey = "look_at_frame";

Kit::Point readIntPoint(const XmlNode& node, const char* attribute) {
    const IntPair pair = parseIntPair(node.getString(attribute));
    return Kit::Point(pair.first, pair.second);
}

PointF readFloatPoint(const XmlNode& node, const char* attribute) {
    const FloatPair pair = parseFloatPair(node.getString(attribute));
    return PointF(pair.first, pair.second);
}

std::unique_ptr<Condition> makeCondition(const std::string& key) {
    std::unique_ptr<im::FactoryObject> product = getClassRegistry().create<MsgCondition>(
        key.empty() ? std::string_view(kMessageKey) : std::string_view(key));
    // Ownership is released only after the cast has succeeded; otherwise product still owns the
    // object and destroys it. The result is never null, so the caller loads it without a check.
    if (auto* condition = dynamic_cast<Condition*>(product.get())) {
        (void)product.release();
        return std::unique_ptr<Condition>(condition);
    }
    // A key registered for some other kind of object is no condition.
    return std::make_unique<MsgCondition>();
}

std::unique_ptr<FrameBase> makeFrame(const std::string& key) {
    std::unique_ptr<im::FactoryObject> product = getClassRegistry().create<FrameBase>(key);
    if (auto* frame = dynamic_cast<FrameBase*>(product.get())) {
        (void)product.release();
        return std::unique_ptr<FrameBase>(frame);
    }
    // A product that is not a frame is replaced by a plain frame, so the sequence keeps its number
    // of frames and their order.
    return std::make_unique<FrameBase>();
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return compareNoCase(a, b) == 0;
}

int roundToInt(float value) {
    // Halves round away from zero: 2.5 gives 3 and −2.5 gives −3. The limits are compared in
    // double before the cast, since converting an out-of-range double to int is undefined.
    const double rounded = std::lround(static_cast<double>(value));
    if (!(rounded > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(rounded < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

} // namespace

// --- conditions ------------------------------------------------------------------------------------

void Condition::load(const XmlNode& node) {
    activeOnly = node.getBool("active_only");
}

// Turns a message name into the channel and code to wait for. An unknown name returns false and
// leaves both outputs untouched.
bool MsgCondition::parseMessageName(const std::string& name, int messageCode, int& eventChannel,
                                    int& eventCode) {
    struct Entry {
        const char* name;
        int channel;
        int code; // -1: the condition's own "code"
    };
    static constexpr Entry kTable[] = {
        {"tasks_hover", kChannelTasks, 2},  {"inventory_hover", kChannelInventory, 2},
        {"tasks_select", kChannelTasks, 3}, {"inventory_select", kChannelInventory, 3},
        {"find_object", kChannelScene, 3},  {"complete_task", kChannelScene, 4},
        {"button", kChannelButtons, -1},    {"action_msg", kChannelActionMessages, -1},
    };
    for (const Entry& entry : kTable)
        if (name == entry.name) {
            eventChannel = entry.channel;
            // "button" with code 7 waits for 7 on the button channel, while "find_object" waits
            // for 3 whatever code the element gives.
            eventCode = entry.code == -1 ? messageCode : entry.code;
            return true;
        }
    return false;
}

void MsgCondition::load(const XmlNode& node) {
    Condition::load(node);
    message = node.getString("message");
    param = node.getString("param");
    // An unknown message leaves the condition invalid: it matches no event and polling skips it,
    // so its frame cannot complete through conditions.
    valid = parseMessageName(message, node.getInt("code"), channel, code);
}

bool MsgCondition::matchEvent(const Event& event) const {
    if (!valid || event.channel != channel || event.code != code) return false;
    // An empty param accepts any payload, even a missing one; otherwise the payload's text must
    // equal it, ignoring case.
    if (param.empty()) return true;
    return event.payload != nullptr && equalsNoCase(event.payload->text(), param);
}

bool MsgCondition::deliverEvent(const Event& event, bool current) {
    // Once met, a condition stays met, and the return value is that lasting state, not whether
    // this event matched. With activeOnly set, events that arrive before its frame is current are
    // ignored.
    if (!met && (!activeOnly || current) && matchEvent(event)) met = true;
    return met;
}

void MsgCondition::poll(const GameState* state) {
    // Polling asks about one named thing, so a condition without a param can be met by an event
    // only. The button, action and inventory messages match no branch below and also wait for
    // their event.
    if (met || state == nullptr || !valid || param.empty()) return;
    if (message == "find_object")
        met = state->isObjectFound(param);
    else if (message == "complete_task" || message == "tasks_hover" || message == "tasks_select")
        met = !state->taskListQuery(param);
}

// --- frames ----------------------------------------------------------------------------------------

void FrameBase::load(const XmlNode& node, const TextResolver& resolve) {
    const std::string textId = node.getString("text");
    // Without a resolver the text id itself is shown.
    text = resolve ? resolve(textId) : textId;
    if (node.hasAttribute("point_to")) {
        pointTo = readIntPoint(node, "point_to");
        flags |= kHasPoint;
    }
    if (node.getBool("modal")) flags |= kModal;
    if (node.getBool("blocker")) flags |= kBlocker;
    blockerClickFlag = node.getString("blocker_click_flag");
    params = node.getString("params");
    if (const XmlNode position = node.child("Position"); position.isValid()) {
        flags |= kHasPosition;
        switchRect = parseRect(position.getString("switchPositionRect"));
        positionPoint = readIntPoint(position, "pos");
    }
    if (const XmlNode video = node.child("Video"); video.isValid()) {
        flags |= kHasVideo;
        videoPath = video.getString("path");
        videoOffset = readFloatPoint(video, "offsetFromDlg");
    }
    if (node.hasAttribute("arrowAnchorOffset")) {
        flags |= kHasArrowAnchorOffset;
        arrowOffset = readFloatPoint(node, "arrowAnchorOffset");
    }
    onShowCommand = node.getString("onshow");
    onCompleteCommand = node.getString("oncomplete");
    // Conditions are appended and flags only added, so load expects a newly made frame.
    for (XmlNode child = node.child("Condition"); child.isValid(); child.next()) {
        std::unique_ptr<Condition> condition = makeCondition(child.getString("class"));
        condition->load(child);
        conditions.push_back(std::move(condition));
    }
}

bool FrameBase::deliverEvent(const Event& event, bool current) {
    // Conditions never complete a modal frame, and a completed frame takes no more events.
    if ((flags & kModal) != 0 || isCompleted()) return isCompleted();
    bool all = true;
    // No early exit: each condition must see the event, since several may wait for different ones.
    // With conditions A and B, the events may come in either order. A frame without conditions is
    // completed by the first event it gets.
    for (auto& condition : conditions)
        if (!condition->deliverEvent(event, current)) all = false;
    if (all) flags |= kCompleted;
    return isCompleted();
}

void FrameBase::pollConditions(const GameState* state) {
    // Unlike in deliverEvent, a frame without conditions is left open here; otherwise start would
    // skip it before it was shown.
    if ((flags & kModal) != 0 || isCompleted() || conditions.empty()) return;
    bool all = true;
    for (auto& condition : conditions) {
        condition->poll(state);
        if (!condition->isMet()) all = false;
    }
    if (all) flags |= kCompleted;
}

void PositionFrame::load(const XmlNode& node, const TextResolver& resolve) {
    FrameBase::load(node, resolve);
    const std::string align = node.getString("align");
    // Any other value, or none, gives kNone, and point then returns "point_to" unchanged.
    alignment = align == "object"      ? kObject
                : align == "tasks"     ? kTasks
                : align == "inventory" ? kInventory
                                       : kNone;
    objectName = node.getString("object");
    blinkWithObject = node.getBool("blinkWithObject");
}

Kit::Point PositionFrame::point(const GameState* state) const {
    std::optional<PointF> target;
    if (state != nullptr) {
        if (alignment == kObject)
            target = state->objectLayerCentre(objectName);
        else if (alignment == kTasks)
            target = state->taskEntry(objectName);
        else if (alignment == kInventory)
            target = state->inventoryItemPlace(objectName);
    }
    // pointTo has two roles: a position of its own when no target is found, and an offset from the
    // target otherwise. A target at (100.6, 50.2) with pointTo (10, −5) gives (111, 45).
    if (!target) return pointTo;
    return Kit::Point(roundToInt(target->mX + static_cast<float>(pointTo.mX)),
                      roundToInt(target->mY + static_cast<float>(pointTo.mY)));
}

bool PositionFrame::hasPoint(const GameState* state) const {
    // A found object is no longer there to point at, so this overrides a "point_to" in the data.
    if (alignment == kObject && state != nullptr && state->isObjectFound(objectName)) return false;
    return FrameBase::hasPoint(state);
}

void PositionFrame::blink(GameState* state) {
    if (state == nullptr || objectName.empty()) return;
    state->pulseObject(objectName, 0.0f, 0.2f, 0.1f, kBlinkScale);
    state->pulseObject(objectName, 0.4f, 0.2f, 0.1f, kBlinkScale);
}

// --- sequence --------------------------------------------------------------------------------------

void Sequence::load(const XmlNode& node, const TextResolver& resolve) {
    name = node.getString("name");
    nameCopy = name;
    always = node.getBool("always");
    for (XmlNode child = node.child("Frame"); child.isValid(); child.next()) {
        std::unique_ptr<FrameBase> frame = makeFrame(child.getString("class"));
        frame->load(child, resolve);
        frames.push_back(std::move(frame));
    }
    current = 0;
}

FrameBase* Sequence::currentFrame() const {
    // Null for an empty sequence and after the end, where the index equals the number of frames.
    if (current < 0 || current >= static_cast<int>(frames.size())) return nullptr;
    return frames[static_cast<std::size_t>(current)].get();
}

bool Sequence::isLastFrame() const {
    // The size is cast before the subtraction, so an empty sequence gives −1 and counts as being
    // on its last frame, where an unsigned 0 − 1 would wrap to a huge number.
    return current >= static_cast<int>(frames.size()) - 1;
}

// Returns whether an open frame is now current. The frame being left is not marked completed; only
// the index moves.
bool Sequence::nextFrame() {
    if (isLastFrame()) {
        current = static_cast<int>(frames.size());
        completed = true;
        return false;
    }
    // One step, then past frames already done: from frame 0, with frame 1 completed by an early
    // event, it lands on frame 2.
    ++current;
    return settleOnOpenFrame();
}

bool Sequence::settleOnOpenFrame() {
    // A restored index may be anything: below the first frame it starts from the first.
    if (current < 0) current = 0;
    // If no open frame is left, the index ends one past the last and the sequence counts as
    // completed; an empty sequence does so at once.
    while (current < static_cast<int>(frames.size()) &&
           frames[static_cast<std::size_t>(current)]->isCompleted())
        ++current;
    if (current >= static_cast<int>(frames.size())) {
        completed = true;
        return false;
    }
    return true;
}

void Sequence::deliverEvent(const Event& event) {
    // Later frames get the event too, so something the player does early counts and its frame is
    // skipped. Frames before the current one get nothing. The current index stays put even if its
    // frame completes, so the caller has to ask for the next one.
    for (int i = std::max(current, 0); i < static_cast<int>(frames.size()); ++i)
        (void)frames[static_cast<std::size_t>(i)]->deliverEvent(event, i == current);
}

bool Sequence::start(const GameState* state) {
    // Polling comes before settling, so that frames whose goals were reached earlier are passed
    // over. Completion left from an earlier run is kept; a replay needs clearCompletion first.
    for (auto& frame : frames)
        frame->pollConditions(state);
    current = 0;
    return settleOnOpenFrame();
}

void Sequence::clearCompletion() {
    for (auto& frame : frames) {
        // Clears one bit and leaves the loaded ones, such as modal, as they are. The conditions
        // must be reset as well: they stay met, so the next event would complete the frame again.
        frame->flags &= ~FrameBase::kCompleted;
        for (auto& condition : frame->conditions)
            condition->met = false;
    }
    current = 0;
    completed = false;
}

// The keys are found only if this is the registry that getClassRegistry returns, since
// makeCondition and makeFrame look there.
void registerTutorialModelKeys(ClassRegistry& classes) {
    classes.registerClass<MsgCondition>(kMessageKey);
    classes.registerClass<PositionFrame>(kPositionFrameKey);
}

} // namespace tutorial
