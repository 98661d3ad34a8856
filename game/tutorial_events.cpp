/*
 * Keeps one function-local static queue and moves each posted payload's reference into it.
 */
#include "game/tutorial_events.h"

TutorialEventQueue& getTutorialEventQueue() {
    static TutorialEventQueue queue;
    return queue;
}

void postTutorialEvent(int id, boost::intrusive_ptr<msg::StringData> payload) {
    getTutorialEventQueue().post(id, std::move(payload));
}
