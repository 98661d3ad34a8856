#pragma once

// The tutorial event queue: one process-wide list of pending custom events (an id and an
// optional text payload shared by reference count). Level scripts post to it; once per
// application update the tutorial's delivery (a wiring slot) sees the pending events, and
// then the list is emptied, which releases every payload. Main thread only.

#include "base/basic_counted.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace msg {

// The payload of a custom event: one text.
class StringData : public boost::basic_counted {
public:
    explicit StringData(std::string text) : mText(std::move(text)) {}
    [[nodiscard]] const std::string& text() const { return mText; }

private:
    std::string mText;
};

} // namespace msg

struct TutorialEvent {
    int id = 0;
    // Null for an event without payload.
    boost::intrusive_ptr<msg::StringData> payload;
};

class TutorialEventQueue {
public:
    void post(int id, boost::intrusive_ptr<msg::StringData> payload) {
        mEvents.push_back({id, std::move(payload)});
    }
    [[nodiscard]] const std::vector<TutorialEvent>& pending() const { return mEvents; }
    [[nodiscard]] std::size_t count() const { return mEvents.size(); }
    // Empties the list, releasing every payload.
    void clear() { mEvents.clear(); }

private:
    std::vector<TutorialEvent> mEvents;
};

// The process's queue, made on first use.
[[nodiscard]] TutorialEventQueue& getTutorialEventQueue();

// Appends a custom event (payload or null) to the process's queue.
void postTutorialEvent(int id, boost::intrusive_ptr<msg::StringData> payload);
