/*
 * Checks how messages reach listeners by id, who deletes them, and what happens when a listener
 * changes the queue in the middle of a delivery. Recorders subscribe to ids and write into one log
 * shared by a test, so the order of its lines is the order of delivery. The flag passed along with
 * a message decides ownership: true hands it to the queue for deletion, false leaves it with the
 * caller.
 */
#include "game/message_queue.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Messaging::Message;
using Messaging::MessageListener;
using Messaging::MessageQueue;

// Writes its name and the message id first and runs the hook afterwards, so whatever the hook sets
// off appears later in the log than the delivery that caused it.
struct Recorder : MessageListener {
    Recorder(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
    void onMessage(Message& message) override {
        mLog.push_back(mName + ":" + std::to_string(message.mId));
        if (mOnMessage) mOnMessage(message);
    }
    std::vector<std::string>& mLog;
    std::string mName;
    std::function<void(Message&)> mOnMessage;
};

// Counts destructions in an int that must outlive the message, which shows both a missing and a
// double delete.
struct CountedMessage : Message {
    CountedMessage(int id, int& destroyed) : Message(id), mDestroyed(destroyed) {}
    ~CountedMessage() override { ++mDestroyed; }
    int& mDestroyed;
};

TEST(MessageQueue, DeliversByIdInSubscriptionOrder) {
    std::vector<std::string> log;
    MessageQueue queue;
    Recorder a(log, "a");
    Recorder b(log, "b");
    queue.subscribe(100, &b);
    queue.subscribe(100, &a);
    // A second subscription to the same id changes nothing: b keeps its first place and is called
    // once per message.
    queue.subscribe(100, &b);
    queue.subscribe(101, &a);
    EXPECT_TRUE(queue.hasListeners(100));
    EXPECT_FALSE(queue.hasListeners(102));

    Message message(100);
    queue.post(&message, false);
    queue.dispatch(&message, false);
    // Two rounds of b then a, one from post and one from dispatch.
    EXPECT_EQ(log, (std::vector<std::string>{"b:100", "a:100", "b:100", "a:100"}));

    log.clear();
    queue.unsubscribe(100, &b);
    // Removing a listener twice, or from an id it never had, does nothing.
    queue.unsubscribe(100, &b);
    queue.unsubscribe(7, &b);
    queue.post(&message, false);
    EXPECT_EQ(log, (std::vector<std::string>{"a:100"}));

    queue.unsubscribeAll(&a);
    EXPECT_FALSE(queue.hasListeners(100));
    EXPECT_FALSE(queue.hasListeners(101));
}

TEST(MessageQueue, DisabledListenersStaySubscribed) {
    std::vector<std::string> log;
    MessageQueue queue;
    Recorder a(log, "a");
    queue.subscribe(5, &a);
    a.setEnabled(false);
    EXPECT_FALSE(a.isEnabled());
    Message message(5);
    queue.post(&message, false);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(queue.hasListeners(5));
    a.setEnabled(true);
    queue.post(&message, false);
    EXPECT_EQ(log, (std::vector<std::string>{"a:5"}));
}

TEST(MessageQueue, SubscribeRange) {
    std::vector<std::string> log;
    MessageQueue queue;
    Recorder inclusive(log, "in");
    Recorder exclusive(log, "ex");
    queue.subscribeRange(10, 12, true, &inclusive);
    queue.subscribeRange(10, 12, false, &exclusive);
    for (int id = 9; id <= 13; ++id) {
        Message message(id);
        queue.post(&message, false);
    }
    // For 10 to 12 the inclusive range covers 10, 11 and 12, the exclusive one only 11.
    EXPECT_EQ(log, (std::vector<std::string>{"in:10", "in:11", "ex:11", "in:12"}));

    // The ends of the int range.
    queue.subscribeRange(INT_MAX - 1, INT_MAX, true, &inclusive);
    // No id lies strictly between these two, so this subscribes to nothing. The last check proves
    // it: once the inclusive listener is gone, INT_MAX - 1 has no listener left.
    queue.subscribeRange(INT_MAX - 1, INT_MAX, false, &exclusive);
    EXPECT_TRUE(queue.hasListeners(INT_MAX));
    queue.unsubscribeAll(&inclusive);
    EXPECT_FALSE(queue.hasListeners(INT_MAX - 1));
}

TEST(MessageQueue, DeleteAfterDestroysTheMessageEvenWithoutListeners) {
    int destroyed = 0;
    MessageQueue queue;
    queue.post(new CountedMessage(42, destroyed), true);
    EXPECT_EQ(destroyed, 1);
    // This message lives on the stack, so it has to be posted with false; the queue must not
    // delete it.
    CountedMessage kept(42, destroyed);
    queue.post(&kept, false);
    EXPECT_EQ(destroyed, 1);
    // An owned payload is released with the message (the leak check watches this).
    queue.post(new Message(1, 0, ::operator new(16), true), true);
}

// The listeners are held by pointer so that one can be destroyed while the delivery is still under
// way.
TEST(MessageQueue, ListenersChangingTheListDuringDelivery) {
    std::vector<std::string> log;
    MessageQueue queue;
    auto first = std::make_unique<Recorder>(log, "first");
    auto second = std::make_unique<Recorder>(log, "second");
    auto third = std::make_unique<Recorder>(log, "third");
    Recorder late(log, "late");
    queue.subscribe(1, first.get());
    queue.subscribe(1, second.get());
    queue.subscribe(1, third.get());

    // The first listener unsubscribes itself, destroys the second after unsubscribing it,
    // and subscribes a new listener.
    first->mOnMessage = [&](Message&) {
        queue.unsubscribe(1, first.get());
        queue.unsubscribeAll(second.get());
        second.reset();
        queue.subscribe(1, &late);
    };
    Message message(1);
    queue.post(&message, false);
    // The second was removed before its turn and is skipped, the third is still reached, and the
    // late one does not hear the message during which it subscribed.
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "third:1"}));

    log.clear();
    queue.post(&message, false);
    EXPECT_EQ(log, (std::vector<std::string>{"third:1", "late:1"}));
}

// The queue goes away inside its own post. The delivery has to stop there without calling the next
// listener, yet the owned message is still destroyed exactly once.
TEST(MessageQueue, ListenerDestroyingTheQueueEndsDelivery) {
    std::vector<std::string> log;
    int destroyed = 0;
    auto queue = std::make_unique<MessageQueue>();
    Recorder killer(log, "killer");
    Recorder after(log, "after");
    killer.mOnMessage = [&](Message&) { queue.reset(); };
    queue->subscribe(3, &killer);
    queue->subscribe(3, &after);
    queue->post(new CountedMessage(3, destroyed), true);
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"killer:3"}));
    EXPECT_EQ(destroyed, 1);
}

TEST(MessageQueue, NestedPostsDeliverImmediately) {
    std::vector<std::string> log;
    MessageQueue queue;
    Recorder a(log, "a");
    Recorder b(log, "b");
    a.mOnMessage = [&](Message& message) {
        if (message.mId == 1) queue.post(new Message(2), true);
    };
    queue.subscribe(1, &a);
    queue.subscribe(1, &b);
    queue.subscribe(2, &b);
    queue.post(new Message(1), true);
    // The inner post is finished before a's callback returns, so b sees message 2 ahead of message
    // 1; nothing is put off until the outer delivery ends.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:2", "b:1"}));
}

} // namespace
