#pragma once

// Publish and subscribe by integer message id. A queue hands each message at once, on the
// caller's thread, to the listeners subscribed to its id, in subscription order; nothing is
// stored for later. Classes that publish derive from MessageQueue.

#include <map>
#include <memory>
#include <vector>

namespace Messaging {

class Message {
public:
    Message(int id, int parameter = 0, void* payload = nullptr, bool ownsPayload = false)
        : mId(id), mParameter(parameter), mPayload(payload), mOwnsPayload(ownsPayload) {}
    virtual ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    int mId;
    // 0 in every message the game sends.
    int mParameter;
    // The object the message is about, or null.
    void* mPayload;
    // When set, destroying the message releases the payload's memory with plain operator
    // delete and runs no destructor: only for payloads from operator new of a trivially
    // destructible type. The game's own messages never set it.
    bool mOwnsPayload;
};

class MessageListener {
public:
    virtual ~MessageListener() = default;
    // A disabled listener stays subscribed but receives nothing.
    virtual void setEnabled(bool enabled) { mEnabled = enabled; }
    [[nodiscard]] virtual bool isEnabled() const { return mEnabled; }
    virtual void deliver(Message& message) { onMessage(message); }
    virtual void onMessage(Message& message) = 0;

private:
    bool mEnabled = true;
};

class MessageQueue {
public:
    MessageQueue() = default;
    virtual ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Delivers the message to every enabled listener of its id, then destroys it when
    // `deleteAfter` is set. Listeners may subscribe, unsubscribe (and so be destroyed) or
    // destroy the queue itself during delivery: a listener unsubscribed before its turn is
    // skipped, one subscribed during the delivery waits for the next message, and delivery
    // stops when the queue is gone.
    virtual void dispatch(Message* message, bool deleteAfter);
    // The same as dispatch: delivery is immediate.
    virtual void post(Message* message, bool deleteAfter);
    // subscribe for first..last when `inclusive`, else for first + 1 .. last − 1.
    virtual void subscribeRange(int first, int last, bool inclusive, MessageListener* listener);
    // Appends the listener to the id's list unless it is in it already.
    virtual void subscribe(int id, MessageListener* listener);
    // Removes the listener from every id's list.
    virtual void unsubscribeAll(MessageListener* listener);
    // Removes the listener from the id's list; nothing when it is not there.
    virtual void unsubscribe(int id, MessageListener* listener);
    [[nodiscard]] virtual bool hasListeners(int id) const;

private:
    [[nodiscard]] bool isSubscribed(int id, const MessageListener* listener) const;

    std::map<int, std::vector<MessageListener*>> mListeners;
    // Cleared by the destructor; a delivery in progress holds a copy to notice it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Messaging
