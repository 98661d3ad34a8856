/*
 * Carries a sequence from request to its listener's callbacks. A request begins at once when
 * nothing runs and the application does not decline, otherwise it queues. Events only let frames
 * complete; the next tick acts on that, showing another frame or ending the sequence, then fills a
 * free slot from the queue.
 */
#include "story/tutorial/tutorial_runner.h"

#include <algorithm>

namespace tutorial {

Runner::Runner(const GameState* state, Hooks hooks) : mState(state), mHooks(std::move(hooks)) {}

void Runner::request(Sequence* sequence, Listener* listener) {
    if (sequence == nullptr) return;
    if (tipsOff() && !sequence->always) return;
    // An idle runner begins the new request ahead of pairs already waiting.
    if (mSequence != nullptr || declined(*sequence)) {
        const std::pair<Sequence*, Listener*> pair(sequence, listener);
        if (std::find(mQueue.begin(), mQueue.end(), pair) == mQueue.end()) mQueue.push_back(pair);
        return;
    }
    begin(sequence, listener);
}

void Runner::begin(Sequence* sequence, Listener* listener) {
    mSequence = sequence;
    mListener = listener;
    // With every frame already completed, the listener hears sequenceFinished without
    // sequenceStarted.
    if (!sequence->start(mState)) {
        finish();
        return;
    }
    if (mListener != nullptr) mListener->sequenceStarted(*sequence);
    show();
}

void Runner::show() {
    FrameBase* frame = mSequence->currentFrame();
    if (frame == nullptr) return;
    if (mSequence->always) frame->flags &= ~FrameBase::kDefault;
    if (mListener != nullptr) mListener->frameShown(*mSequence, *frame);
}

void Runner::finish() {
    Sequence* sequence = mSequence;
    Listener* listener = mListener;
    // Cleared before the callback, so a request made inside sequenceFinished can begin instead of
    // queueing.
    mSequence = nullptr;
    mListener = nullptr;
    if (listener != nullptr) listener->sequenceFinished(*sequence);
}

void Runner::takeNext() {
    // Loops because begin() may finish a sequence immediately, leaving the slot free.
    while (mSequence == nullptr && !mQueue.empty()) {
        const auto [sequence, listener] = mQueue.front();
        if (tipsOff() && !sequence->always) {
            mQueue.pop_front();
            continue;
        }
        // A declined head holds back everything behind it until a later tick.
        if (declined(*sequence)) return;
        mQueue.pop_front();
        begin(sequence, listener);
    }
}

void Runner::deliverEvent(const Event& event) {
    if (mSequence != nullptr) mSequence->deliverEvent(event);
}

void Runner::tick() {
    if (mSequence != nullptr) {
        if (!mSequence->always && tipsOff()) {
            finish();
        } else if (FrameBase* frame = mSequence->currentFrame(); frame == nullptr || frame->isCompleted()) {
            if (frame != nullptr && mSequence->nextFrame())
                show();
            else
                finish();
        }
    }
    takeNext();
}

} // namespace tutorial
