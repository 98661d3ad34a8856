#pragma once

// ispy::PendingObjectView: an open sublocation that keeps something pending while it is shown
// (an object taken up but not yet placed, with the random timers and the list that wait on it).
// When the pet screen closes over the scene, the open sublocation of this kind drops it, so the
// player comes back to the sublocation as it was before the object was taken.

namespace ispy {

class PendingObjectView {
public:
    virtual ~PendingObjectView() = default;
    [[nodiscard]] virtual bool hasPendingObject() const = 0;
    // Deletes the pending object, rolls the random timers again and empties the list.
    virtual void dropPendingObject() = 0;
};

} // namespace ispy
