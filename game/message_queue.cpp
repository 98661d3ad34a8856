/*
 * Keeps a list of listener pointers per message id and delivers by walking a copy of one list,
 * testing each entry against the live list just before its turn. Subscribing and unsubscribing
 * edit the live lists, which is how a running delivery notices them. The queue does not own its
 * listeners, so each must be unsubscribed before it is destroyed.
 */
#include "game/message_queue.h"

#include <algorithm>

namespace Messaging {

Message::~Message() {
    if (mOwnsPayload) ::operator delete(mPayload);
}

// A running dispatch shares this flag, so it can still read it after the queue's members are gone.
MessageQueue::~MessageQueue() {
    *mAlive = false;
}

void MessageQueue::dispatch(Message* message, bool deleteAfter) {
    // Takes ownership before the early returns, so the message is freed even when nobody listens.
    const std::unique_ptr<Message> owned(deleteAfter ? message : nullptr);
    if (message == nullptr) return;
    const auto found = mListeners.find(message->mId);
    if (found == mListeners.end()) return;
    // Walk a snapshot: listeners change the live list while they receive the message.
    const std::vector<MessageListener*> snapshot = found->second;
    const std::shared_ptr<bool> alive = mAlive;
    for (MessageListener* listener : snapshot) {
        // Must come before isSubscribed, which would read the map of a destroyed queue.
        if (!*alive) return;
        // The pointer is only compared here, not followed, so a listener destroyed earlier in this
        // delivery is not touched.
        if (!isSubscribed(message->mId, listener)) continue;
        if (listener->isEnabled()) listener->deliver(*message);
    }
}

void MessageQueue::post(Message* message, bool deleteAfter) {
    dispatch(message, deleteAfter);
}

void MessageQueue::subscribeRange(int first, int last, bool inclusive, MessageListener* listener) {
    // Counted in 64 bits so that the ends of the int range neither overflow nor loop forever.
    const long long from = inclusive ? first : static_cast<long long>(first) + 1;
    const long long to = inclusive ? last : static_cast<long long>(last) - 1;
    // Exclusive ends 5 and 8 subscribe 6 and 7; exclusive ends 5 and 6 subscribe nothing.
    for (long long id = from; id <= to; ++id)
        subscribe(static_cast<int>(id), listener);
}

void MessageQueue::subscribe(int id, MessageListener* listener) {
    std::vector<MessageListener*>& list = mListeners[id];
    if (std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

void MessageQueue::unsubscribeAll(MessageListener* listener) {
    for (auto& [id, list] : mListeners)
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

void MessageQueue::unsubscribe(int id, MessageListener* listener) {
    const auto found = mListeners.find(id);
    if (found == mListeners.end()) return;
    std::vector<MessageListener*>& list = found->second;
    const auto position = std::find(list.begin(), list.end(), listener);
    if (position != list.end()) list.erase(position);
}

bool MessageQueue::hasListeners(int id) const {
    const auto found = mListeners.find(id);
    // Unsubscribing can leave an empty list behind, so finding the id is not enough.
    return found != mListeners.end() && !found->second.empty();
}

bool MessageQueue::isSubscribed(int id, const MessageListener* listener) const {
    const auto found = mListeners.find(id);
    return found != mListeners.end() &&
           std::find(found->second.begin(), found->second.end(), listener) != found->second.end();
}

} // namespace Messaging
