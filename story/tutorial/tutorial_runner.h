#pragma once

// tutorial::Runner plays tutorial::Sequences one at a time: the current sequence, its listener
// and a queue of waiting (sequence, listener) pairs, advanced once per tick. A request is dropped
// when tips are off and the sequence is not "always"; it waits in the queue (once per pair) while
// the application declines it or another sequence runs. A started sequence with no frame left is
// finished at once; otherwise each frame is shown until it is completed, then the next; after the
// last frame (or, unless "always", as soon as tips are turned off) the listener hears the end and
// the next waiting request is taken. Frames of an "always" sequence lose their default bit (0x200)
// before they are shown.
//
// The runner takes its own event records (channel, code, text). The application's tutorial event
// queue (game/tutorial_events.h) carries an id and a text only, and nothing in the game builds a
// sequence, so nothing connects the two: the application's delivery slot stays empty. Sequences
// and listeners are not owned and must outlive their time in the runner. Main thread only.

#include "story/tutorial/tutorial_model.h"

#include <deque>
#include <functional>
#include <utility>

namespace tutorial {

class Listener {
public:
    virtual ~Listener() = default;
    virtual void sequenceStarted(Sequence& sequence) {}
    virtual void frameShown(Sequence& sequence, FrameBase& frame) {}
    virtual void sequenceFinished(Sequence& sequence) {}
};

class Runner {
public:
    struct Hooks {
        // The active profile has tips disabled.
        std::function<bool()> tipsDisabled;
        // The application does not take the sequence now.
        std::function<bool(const Sequence&)> declines;
    };

    // `state` may be null (nothing polls as met).
    Runner(const GameState* state, Hooks hooks);

    void request(Sequence* sequence, Listener* listener);
    // To the running sequence.
    void deliverEvent(const Event& event);
    void tick();

    [[nodiscard]] Sequence* currentSequence() const { return mSequence; }
    [[nodiscard]] std::size_t waiting() const { return mQueue.size(); }

private:
    [[nodiscard]] bool tipsOff() const { return mHooks.tipsDisabled && mHooks.tipsDisabled(); }
    [[nodiscard]] bool declined(const Sequence& sequence) const {
        return mHooks.declines && mHooks.declines(sequence);
    }
    void begin(Sequence* sequence, Listener* listener);
    void show();
    void finish();
    void takeNext();

    const GameState* mState;
    Hooks mHooks;
    Sequence* mSequence = nullptr;
    Listener* mListener = nullptr;
    std::deque<std::pair<Sequence*, Listener*>> mQueue;
};

} // namespace tutorial
