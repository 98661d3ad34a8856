// The message-driven tutorial model: sequences read from XML through the class registry, frames
// completed by events or by the game state at the start, position frames, and the runner's
// queue, against a fake game state.

#include "story/tutorial/tutorial_model.h"
#include "story/tutorial/tutorial_runner.h"

#include "game/xml_document.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tutorial::Event;
using tutorial::FrameBase;
using tutorial::PointF;
using tutorial::Sequence;

// Answers the model's questions from plain containers that a test fills and changes between calls.
// With nothing filled in, no object is found, no task is open and no place is known. Names are
// compared exactly, case included, since the containers use the default string order.
class FakeState : public tutorial::GameState {
public:
    bool isObjectFound(const std::string& object) const override { return found.count(object) != 0; }
    // A task missing from the set reads as done, so an empty set means that all tasks are
    // completed. A test that needs a "complete_task" condition to stay unmet at the start must
    // list its task here.
    bool taskListQuery(const std::string& task) const override { return openTasks.count(task) != 0; }
    std::optional<PointF> objectLayerCentre(const std::string& object) const override {
        return lookUp(centres, object);
    }
    std::optional<PointF> taskEntry(const std::string& task) const override { return lookUp(tasks, task); }
    std::optional<PointF> inventoryItemPlace(const std::string& item) const override {
        return lookUp(items, item);
    }
    // The object's name is not recorded, so a check on the pulses covers their number, order and
    // timing but not which object was pulsed.
    void pulseObject(const std::string& object, float delay, float up, float down, float scale) override {
        pulses.push_back({delay, up, down, scale});
    }

    std::set<std::string> found;
    std::set<std::string> openTasks;
    std::map<std::string, PointF> centres, tasks, items;
    std::vector<std::vector<float>> pulses;

private:
    // A missing name gives an empty optional rather than the point (0, 0), so a caller can tell an
    // unknown place from one at the origin. The lookup uses find because the map is const and
    // operator[] would have to insert.
    static std::optional<PointF> lookUp(const std::map<std::string, PointF>& places,
                                        const std::string& name) {
        auto it = places.find(name);
        if (it == places.end()) return std::nullopt;
        return it->second;
    }
};

class TutorialModelTest : public ::testing::Test {
protected:
    // The "class" attributes of frames and conditions are resolved through the registry, so the
    // keys must be in place before a test loads its first sequence.
    void SetUp() override { tutorial::registerTutorialModelKeys(getClassRegistry()); }
    // The first "Sequence" of the text, loaded with text ids resolved as "<id>!".
    std::unique_ptr<Sequence> load(const std::string& text) {
        // The document goes away when this helper returns, while the sequence lives on in the
        // test, so the sequence has to stand on what its load took out of the XML.
        XmlDocument doc;
        // The fatal ASSERT macros return without a value and can't be used in a function that
        // returns one. A parse failure is therefore recorded with the text and the helper carries
        // on.
        EXPECT_TRUE(doc.loadFromText(text, "sequence.xml")) << text;
        auto sequence = std::make_unique<Sequence>();
        sequence->load(doc.child("Sequence"), [](const std::string& id) { return id + "!"; });
        return sequence;
    }
    static Event event(int channel, int code, const char* text = nullptr) {
        Event e{channel, code, nullptr};
        // Without text the payload stays null, which is not the same as an empty text: it stands
        // for a message that names nothing.
        if (text != nullptr) e.payload = new msg::StringData(text);
        return e;
    }
    FakeState mState;
};

// The scene message that "find_object" listens for, with no payload. It can meet a condition
// without a param, but one with a param has nothing to compare.
const Event kFound{tutorial::kChannelScene, 3, nullptr};

TEST_F(TutorialModelTest, StartSkipsFramesTheGameStateAlreadyCompletes) {
    // Frames A and B are settled by the state set below: "apple" is found and "cellar" is not
    // among the open tasks. C waits for "pear", which is not found, so the start stops at index 2.
    auto sequence = load(R"(<Sequence name="intro">
        <Frame text="A"><Condition message="find_object" param="apple"/></Frame>
        <Frame text="B"><Condition message="complete_task" param="cellar"/></Frame>
        <Frame text="C"><Condition message="find_object" param="pear"/></Frame>
        <Frame text="D"><Condition message="inventory_hover" param="key"/></Frame>
        <Frame text="E"><Condition message="find_object"/></Frame>
    </Sequence>)");
    ASSERT_EQ(sequence->frames.size(), 5u);
    EXPECT_EQ(sequence->frames[0]->text, "A!");
    mState.found = {"apple"};
    mState.openTasks = {"attic"}; // "cellar" is done: the list's query answers false
    ASSERT_TRUE(sequence->start(&mState));
    EXPECT_EQ(sequence->current, 2);
    EXPECT_TRUE(sequence->frames[1]->isCompleted());
    // Messages other than the two scene ones, and an empty param, never poll as met.
    EXPECT_FALSE(sequence->frames[3]->isCompleted());
    EXPECT_FALSE(sequence->frames[4]->isCompleted());
    EXPECT_FALSE(sequence->completed);

    // Everything already done: nothing to show, and the sequence is marked completed.
    auto done =
        load(R"(<Sequence><Frame><Condition message="find_object" param="apple"/></Frame></Sequence>)");
    EXPECT_FALSE(done->start(&mState));
    EXPECT_TRUE(done->completed);
    // The reset reaches the sequence, its frame and the frame's condition, and does not poll the
    // game state again: "apple" is still found, yet all three read as not done.
    done->clearCompletion();
    EXPECT_FALSE(done->completed);
    EXPECT_FALSE(done->frames[0]->isCompleted());
    EXPECT_FALSE(done->frames[0]->conditions[0]->isMet());
}

TEST_F(TutorialModelTest, EventsCompleteFramesByTheirConditions) {
    // Four kinds of frame in a row: a modal one, one that listens only while current, one that
    // needs two conditions, and one with none. Their order matters, because the steps below rely
    // on later frames collecting progress before their turn.
    auto sequence = load(R"(<Sequence>
        <Frame modal="1"><Condition message="find_object"/></Frame>
        <Frame><Condition message="button" code="7" active_only="1"/></Frame>
        <Frame><Condition message="button" code="7"/><Condition message="action_msg" code="2" param="Door"/></Frame>
        <Frame/>
    </Sequence>)");
    // A "find_object" without a param is not polled, so the start stays on the modal frame at
    // index 0.
    ASSERT_TRUE(sequence->start(&mState));
    FrameBase& modal = *sequence->frames[0];
    EXPECT_NE(modal.flags & FrameBase::kModal, 0u);
    // The modal frame only reports; later frames hear the event too, the active-only one not
    // while it is not current.
    sequence->deliverEvent(kFound);
    // One button event is judged differently by two waiting frames. Frame 1 ignores it as it is
    // not current, while frame 2 keeps its first condition as met and still lacks the second, so
    // it is not completed.
    sequence->deliverEvent(event(tutorial::kChannelButtons, 7));
    EXPECT_FALSE(modal.isCompleted());
    EXPECT_FALSE(sequence->frames[1]->isCompleted());
    EXPECT_TRUE(sequence->frames[2]->conditions[0]->isMet());
    EXPECT_FALSE(sequence->frames[2]->isCompleted());
    // A frame without conditions completes on the first event.
    EXPECT_TRUE(sequence->frames[3]->isCompleted());

    // Moving on does not require the current frame to be completed: the modal frame is left here
    // although it never was.
    ASSERT_TRUE(sequence->nextFrame());
    EXPECT_EQ(sequence->current, 1);
    sequence->deliverEvent(event(tutorial::kChannelButtons, 8));
    EXPECT_FALSE(sequence->frames[1]->isCompleted());
    // Frame 1 is current now, so the same code it ignored before completes it.
    sequence->deliverEvent(event(tutorial::kChannelButtons, 7));
    EXPECT_TRUE(sequence->frames[1]->isCompleted());
    ASSERT_TRUE(sequence->nextFrame());
    // Only the second condition was still missing, the button one having been met while earlier
    // frames were current. "dOOr" matches "Door" because case is ignored.
    sequence->deliverEvent(event(tutorial::kChannelActionMessages, 2, "dOOr"));
    EXPECT_TRUE(sequence->frames[2]->isCompleted());
    // Frame 3 was completed already: next-frame passes it and finds none left.
    EXPECT_FALSE(sequence->nextFrame());
    EXPECT_TRUE(sequence->completed);
    EXPECT_EQ(sequence->currentFrame(), nullptr);
}

TEST_F(TutorialModelTest, MessageConditionsMatchChannelCodeAndParamIgnoringCase) {
    struct Case {
        const char* condition;
        Event event;
        bool met;
    };
    // For the named messages, channel and code both come from the name: code 2 meets "tasks_hover"
    // in the tasks channel but not in the inventory one. "button" takes its code from the
    // attribute. A condition with a param needs an equal text and fails on a null payload; one
    // without a param accepts whatever text comes.
    const Case cases[] = {
        {R"(message="tasks_hover")", event(tutorial::kChannelTasks, 2), true},
        {R"(message="tasks_hover")", event(tutorial::kChannelInventory, 2), false},
        {R"(message="inventory_select")", event(tutorial::kChannelInventory, 3), true},
        {R"(message="complete_task" param="Cellar")", event(tutorial::kChannelScene, 4, "CELLAR"), true},
        {R"(message="complete_task" param="Cellar")", event(tutorial::kChannelScene, 4, "attic"), false},
        {R"(message="complete_task" param="Cellar")", event(tutorial::kChannelScene, 4), false},
        {R"(message="find_object")", event(tutorial::kChannelScene, 3, "anything"), true},
        {R"(message="button" code="12")", event(tutorial::kChannelButtons, 12), true},
        {R"(message="button" code="12")", event(tutorial::kChannelButtons, 0), false},
        // Outside the table: never, not even for an event of channel and code 0.
        {R"(message="wave")", event(0, 0), false},
        {R"(message="")", event(0, 0), false},
    };
    // The task is still open, so no condition is met by the start's poll.
    mState.openTasks = {"Cellar"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        auto sequence =
            load(std::string("<Sequence><Frame><Condition ") + c.condition + "/></Frame></Sequence>");
        // The sequence has a single frame, so if the poll had already met its condition the start
        // would return false and the event below would prove nothing.
        ASSERT_TRUE(sequence->start(&mState));
        sequence->deliverEvent(c.event);
        EXPECT_EQ(sequence->frames[0]->isCompleted(), c.met);
    }
}

TEST_F(TutorialModelTest, PositionFramesPointAtTheirTargetPlusTheirOffset) {
    // The offsets are written with a comma and a space, with a space alone and with a comma alone,
    // and all three forms must be read.
    auto sequence = load(R"(<Sequence>
        <Frame class="look_at_frame" align="object" object="vase" point_to="10, 20" blinkWithObject="1"/>
        <Frame class="look_at_frame" align="tasks" object="cellar" point_to="-5 5"/>
        <Frame class="look_at_frame" align="inventory" object="key" point_to="1,1"/>
        <Frame class="look_at_frame" align="sky" object="vase" point_to="3,4"/>
        <Frame class="look_at_frame" align="object" object="missing" point_to="7,8"/>
    </Sequence>)");
    ASSERT_EQ(sequence->frames.size(), 5u);
    mState.centres["vase"] = PointF(100.4f, 200.6f);
    mState.tasks["cellar"] = PointF(30.0f, 40.0f);
    mState.items["key"] = PointF(500.5f, 600.0f);
    // The sum is rounded to the nearest whole number, not cut off: 100.4 + 10 and 200.6 + 20 give
    // (110, 221), and 500.5 + 1 gives 502. An unknown alignment or a target without a place leaves
    // the offset alone, hence (3, 4) and (7, 8).
    const Kit::Point expected[] = {{110, 221}, {25, 45}, {502, 601}, {3, 4}, {7, 8}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto* frame = dynamic_cast<tutorial::PositionFrame*>(sequence->frames[i].get());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->point(&mState), expected[i]);
        // A frame whose target can't be located still has a point, the bare offset, so this holds
        // for the last two frames as well.
        EXPECT_TRUE(frame->hasPoint(&mState));
    }
    // Once the object is found, its frame has no point; the others keep theirs.
    mState.found = {"vase"};
    EXPECT_FALSE(sequence->frames[0]->hasPoint(&mState));
    // This frame names "vase" too, but its alignment is not "object", so the find does not take
    // its point away.
    EXPECT_TRUE(sequence->frames[3]->hasPoint(&mState));
    // Blinking sends two pulses, even though the object is already found. The first takes 0.2 up
    // and 0.1 down, and the second starts at 0.4, after the first has ended.
    sequence->frames[0]->blink(&mState);
    EXPECT_EQ(mState.pulses,
              (std::vector<std::vector<float>>{{0.0f, 0.2f, 0.1f, 1.25f}, {0.4f, 0.2f, 0.1f, 1.25f}}));
}

TEST_F(TutorialModelTest, UnregisteredClassesFallBackToThePlainClasses) {
    auto sequence = load(R"(<Sequence>
        <Frame class="no_such_frame" point_to="1,2" arrowAnchorOffset="0.5,1.5" params="p" blocker="1"
               blocker_click_flag="f" onshow="show" oncomplete="done">
            <Condition class="no_such_condition" message="button" code="1"/>
            <Condition message="button" code="2"/>
            <Position switchPositionRect="1,2,3,4" pos="5,6"/>
            <Video path="movies/sample.avi" offsetFromDlg="1.5,2.5"/>
        </Frame>
    </Sequence>)");
    ASSERT_EQ(sequence->frames.size(), 1u);
    FrameBase& frame = *sequence->frames[0];
    EXPECT_EQ(dynamic_cast<tutorial::PositionFrame*>(&frame), nullptr);
    ASSERT_EQ(frame.conditions.size(), 2u);
    // A condition with an unknown class and one with no class at all end up as the same message
    // condition.
    for (const auto& condition : frame.conditions)
        EXPECT_NE(dynamic_cast<tutorial::MsgCondition*>(condition.get()), nullptr);
    // Everything read is kept.
    EXPECT_EQ(frame.flags, FrameBase::kDefault | FrameBase::kHasPoint | FrameBase::kBlocker |
                               FrameBase::kHasPosition | FrameBase::kHasVideo |
                               FrameBase::kHasArrowAnchorOffset);
    // A plain frame's point is "point_to" as written, with no target to look up, so it can be
    // asked for without a game state.
    EXPECT_EQ(frame.point(nullptr), Kit::Point(1, 2));
    EXPECT_EQ(frame.arrowAnchorOffset(), PointF(0.5f, 1.5f));
    EXPECT_EQ(frame.switchRect, Kit::Rect(1, 2, 3, 4));
    EXPECT_EQ(frame.positionPoint, Kit::Point(5, 6));
    EXPECT_EQ(frame.videoPath, "movies/sample.avi");
    EXPECT_EQ(frame.videoOffset, PointF(1.5f, 2.5f));
    EXPECT_EQ(frame.onShowCommand, "show");
    EXPECT_EQ(frame.onCompleteCommand, "done");
    EXPECT_EQ(frame.params, "p");
    EXPECT_EQ(frame.blockerClickFlag, "f");
    EXPECT_EQ(frame.defaultSpotRect(), Kit::Rect(0, 0, 20, 20));
}

// Records what the runner tells.
class RecordingListener : public tutorial::Listener {
public:
    // The log is borrowed and must outlive the listener. Sequences told to the same listener share
    // it, so it also shows the order between them.
    explicit RecordingListener(std::vector<std::string>* log) : mLog(log) {}
    void sequenceStarted(Sequence& s) override { mLog->push_back("start " + s.name); }
    // The index is read from the sequence during the call, so the runner must have moved "current"
    // to the new frame before it tells the listener.
    void frameShown(Sequence& s, FrameBase& f) override {
        mLog->push_back("show " + s.name + " " + std::to_string(s.current) +
                        ((f.flags & FrameBase::kDefault) != 0 ? " default" : ""));
    }
    void sequenceFinished(Sequence& s) override { mLog->push_back("end " + s.name); }

private:
    std::vector<std::string>* mLog;
};

TEST_F(TutorialModelTest, TheRunnerQueuesOncePerPairAndDropsTipsWhileTheyAreOff) {
    const std::string frames =
        R"(><Frame><Condition message="button" code="1"/></Frame><Frame><Condition message="button" code="2"/></Frame></Sequence>)";
    auto first = load(R"(<Sequence name="first")" + frames);
    auto second = load(R"(<Sequence name="second")" + frames);
    auto always = load(R"(<Sequence name="always" always="1")" + frames);
    std::vector<std::string> log;
    RecordingListener listener(&log);
    bool tipsOff = false;
    // The first callback says whether tips are off, the second whether the application declines a
    // sequence; a null second one declines nothing. The runner is handed bare pointers to the
    // sequences, which are declared before it and so are destroyed after it.
    tutorial::Runner runner(&mState, {[&] { return tipsOff; }, nullptr});

    runner.request(first.get(), &listener);
    runner.request(second.get(), &listener);
    runner.request(second.get(), &listener);
    // "first" is no longer waiting, as nothing was running ahead of it, and the repeated request
    // for "second" with the same listener adds nothing. That leaves one.
    EXPECT_EQ(runner.waiting(), 1u);
    runner.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"start first", "show first 0 default"}));
    runner.deliverEvent(event(tutorial::kChannelButtons, 1));
    runner.tick();
    EXPECT_EQ(log.back(), "show first 1 default");
    runner.deliverEvent(event(tutorial::kChannelButtons, 2));
    // A single tick carries the whole handover: "end first", "start second", "show second 0
    // default". The end is therefore the third entry from the back.
    runner.tick();
    EXPECT_EQ(log.back(), "show second 0 default");
    EXPECT_EQ(log[log.size() - 3], "end first");

    // Tips turned off end a running tip at the next tick and drop new requests; an "always"
    // sequence still plays, its frames without the default bit.
    tipsOff = true;
    runner.request(first.get(), &listener);
    EXPECT_EQ(runner.waiting(), 0u);
    runner.request(always.get(), &listener);
    EXPECT_EQ(runner.waiting(), 1u);
    // "second" is cut off on its unfinished frame 0, and the same tick goes on to start "always",
    // so the last three entries cover both.
    runner.tick();
    EXPECT_EQ(runner.currentSequence(), always.get());
    const std::vector<std::string> tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"end second", "start always", "show always 0"}));
}

TEST_F(TutorialModelTest, TheRunnerWaitsWhileTheApplicationDeclinesAndEndsEmptySequencesAtOnce) {
    auto empty = load(R"(<Sequence name="empty"/>)");
    auto tip = load(R"(<Sequence name="tip"><Frame/></Sequence>)");
    std::vector<std::string> log;
    RecordingListener listener(&log);
    bool declines = true;
    // A null tips callback counts as tips being on.
    tutorial::Runner runner(&mState, {nullptr, [&](const Sequence&) { return declines; }});
    runner.request(tip.get(), &listener);
    // A declined sequence is not dropped: it stays in the queue, and its listener hears nothing
    // until a later tick finds the application willing.
    runner.tick();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(runner.waiting(), 1u);
    declines = false;
    // An empty sequence does not queue behind "tip". It is reported as ended within the request,
    // with no start before it, while "tip" still waits for the next tick although nothing declines
    // it any more.
    runner.request(empty.get(), &listener);
    EXPECT_EQ(log, (std::vector<std::string>{"end empty"}));
    runner.tick();
    EXPECT_EQ(log.back(), "show tip 0 default");
}

} // namespace
