/*
 * Hands packets from one thread to another under a single mutex. mBytes changes under the same
 * lock as mEntries, so the total matches the queued packets. No call waits for data; a consumer
 * has to poll pop.
 */
#include "media/packet_queue.h"

namespace movie {

bool PacketQueue::push(AVPacket* packet, unsigned generation) {
    PacketPtr copy(av_packet_alloc());
    if (!copy) return false;
    // Leaves the caller's packet blank, so a failure below frees the data with copy.
    av_packet_move_ref(copy.get(), packet);
    // A packet over a buffer it does not own (a demuxer's static data) gets its own copy.
    if (av_packet_make_refcounted(copy.get()) < 0) return false;
    // Taken before copy is moved into the entry and becomes null.
    const auto size = static_cast<std::size_t>(copy->size > 0 ? copy->size : 0);
    std::lock_guard<std::mutex> lock(mLock);
    mEntries.push_back(Entry{std::move(copy), false, generation});
    mBytes += size;
    return true;
}

void PacketQueue::pushFlush(unsigned generation) {
    std::lock_guard<std::mutex> lock(mLock);
    mEntries.push_back(Entry{nullptr, true, generation});
}

bool PacketQueue::pop(Entry& entry) {
    std::lock_guard<std::mutex> lock(mLock);
    if (mEntries.empty()) return false;
    entry = std::move(mEntries.front());
    mEntries.pop_front();
    // Mirrors the size rule in push, so the unsigned total cannot wrap; flush markers count
    // nothing.
    if (entry.packet && entry.packet->size > 0) mBytes -= static_cast<std::size_t>(entry.packet->size);
    return true;
}

void PacketQueue::clear() {
    // Destroyed after the inner scope releases the lock, so freeing many packets does not hold up
    // the other thread.
    std::deque<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mLock);
        dropped.swap(mEntries);
        mBytes = 0;
    }
}

std::size_t PacketQueue::byteTotal() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mBytes;
}

std::size_t PacketQueue::size() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mEntries.size();
}

} // namespace movie
