#pragma once

// movie::PacketQueue: the read-ahead of one video engine, first in first out, between its read
// thread and its decode thread. Every entry owns its packet; the flush marker is an entry
// without a packet whose flag tells the decoder to drop its buffers (after a seek). The byte
// total (the packets' data sizes) bounds the read-ahead.

#include "media/ffmpeg_handles.h"

#include <cstddef>
#include <deque>
#include <mutex>

namespace movie {

class PacketQueue {
public:
    struct Entry {
        PacketPtr packet; // null for the flush marker
        bool flush = false;
        // The engine's seek count when the packet was read.
        unsigned generation = 0;
    };

    PacketQueue() = default;
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Moves the packet's reference into a new entry; false (nothing queued) when its data
    // cannot be made owned.
    bool push(AVPacket* packet, unsigned generation);
    void pushFlush(unsigned generation);
    // The oldest entry without waiting; false when the queue is empty.
    bool pop(Entry& entry);
    // Frees every queued packet.
    void clear();
    [[nodiscard]] std::size_t byteTotal() const;
    [[nodiscard]] std::size_t size() const;

private:
    mutable std::mutex mLock;
    std::deque<Entry> mEntries;
    std::size_t mBytes = 0;
};

} // namespace movie
