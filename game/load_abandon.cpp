/*
 * Keeps the abandon flag and the cut file in thread-local variables, so code deep inside a load
 * can ask about them without being handed the scope.
 */
#include "game/load_abandon.h"

namespace {

thread_local const std::atomic<bool>* tAbandonFlag = nullptr;
thread_local std::string tCutFile;
thread_local bool tCutNoted = false;

} // namespace

LoadAbandonScope::LoadAbandonScope(const std::atomic<bool>& flag) {
    tAbandonFlag = &flag;
    tCutFile.clear();
    tCutNoted = false;
}

LoadAbandonScope::~LoadAbandonScope() {
    // Only the flag is dropped: the cut file can still be read until this thread's next scope
    // clears it.
    tAbandonFlag = nullptr;
}

std::string LoadAbandonScope::cutFile() {
    return tCutFile;
}

bool isLoadAbandoned() {
    return tAbandonFlag != nullptr && tAbandonFlag->load(std::memory_order_relaxed);
}

bool isLoadAbandonable() {
    return tAbandonFlag != nullptr;
}

void noteAbandonedRead(std::string_view file) {
    if (tCutNoted) return;
    tCutNoted = true;
    tCutFile = std::string(file);
}
