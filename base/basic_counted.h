#pragma once

// The intrusive reference-count base of images, fonts, graphics, effectors and time
// modifiers, held through boost::intrusive_ptr.

#include <atomic>
#include <cstdint>

namespace boost {

class basic_counted {
public:
    basic_counted() = default;
    // A copy is a new object: it starts with no holders.
    basic_counted(const basic_counted&) : mCount(0) {}
    // Assignment copies a value, never the holders of the target.
    basic_counted& operator=(const basic_counted&) { return *this; }
    virtual ~basic_counted() = default;

    // The number of handles that hold the object (0 for an object no handle has taken). Read
    // with acquire: a thread that reuses an object once it alone holds it (the video engine's
    // picture pool) must see every use by a holder that let go before it (the release is acq_rel).
    [[nodiscard]] std::int32_t use_count() const { return mCount.load(std::memory_order_acquire); }

private:
    friend void intrusive_ptr_add_ref(const basic_counted* object);
    friend void intrusive_ptr_release(const basic_counted* object);
    friend bool intrusive_ptr_add_ref_if_alive(const basic_counted* object);

    // Changed only by the two hooks, atomically: the loading thread creates and drops
    // objects while the main thread holds others.
    mutable std::atomic<std::int32_t> mCount{0};
};

inline void intrusive_ptr_add_ref(const basic_counted* object) {
    object->mCount.fetch_add(1, std::memory_order_relaxed);
}

// Adds a holder only while the object has one (count 1 or more) and tells whether it did. A
// registry that keeps objects by raw pointer uses it: an object whose count reached 0 is being
// deleted by its last holder and must not be handed out again.
inline bool intrusive_ptr_add_ref_if_alive(const basic_counted* object) {
    std::int32_t count = object->mCount.load(std::memory_order_relaxed);
    while (count >= 1) {
        if (object->mCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                                 std::memory_order_relaxed))
            return true;
    }
    return false;
}

// The holder whose release leaves the count below 1 deletes the object, so an object that
// entered a handle with count 0 and is released once is deleted too.
inline void intrusive_ptr_release(const basic_counted* object) {
    if (object->mCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 1) delete object;
}

} // namespace boost
