#include "platform/message_box.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<MessageBoxSink*> gActiveSink{nullptr};

} // namespace

MessageBoxKind MessageBoxKindFromFlags(std::uint32_t flags) {
    if ((flags & 0x0F) == 0x04) return MessageBoxKind::YesNo;
    switch (flags & 0xF0) {
    case 0x10: return MessageBoxKind::Error;
    case 0x30: return MessageBoxKind::Warning;
    default: return MessageBoxKind::Ok;
    }
}

int HeadlessMessageBoxSink::Show(std::string_view text, std::string_view caption, MessageBoxKind kind) {
    const std::lock_guard<std::mutex> lock(mLock);
    int answer = kIdOk;
    if (kind == MessageBoxKind::YesNo) {
        answer = mDefaultYesNo;
        if (!mScript.empty()) {
            answer = mScript.front();
            mScript.pop_front();
        }
    }
    mRecords.push_back({std::string(text), std::string(caption), kind, answer});
    return answer;
}

void HeadlessMessageBoxSink::ScriptAnswer(int answer) {
    const std::lock_guard<std::mutex> lock(mLock);
    mScript.push_back(answer);
}

void HeadlessMessageBoxSink::SetDefaultYesNoAnswer(int answer) {
    const std::lock_guard<std::mutex> lock(mLock);
    mDefaultYesNo = answer;
}

std::vector<HeadlessMessageBoxSink::Record> HeadlessMessageBoxSink::Records() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return mRecords;
}

void HeadlessMessageBoxSink::Reset() {
    const std::lock_guard<std::mutex> lock(mLock);
    mRecords.clear();
    mScript.clear();
    mDefaultYesNo = kIdNo;
}

HeadlessMessageBoxSink& GetHeadlessMessageBoxSink() {
    static HeadlessMessageBoxSink sink;
    return sink;
}

MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink) {
    MessageBoxSink* previous = gActiveSink.exchange(sink, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &GetHeadlessMessageBoxSink();
}

int ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxKind kind) {
    MessageBoxSink* sink = gActiveSink.load(std::memory_order_acquire);
    return (sink != nullptr ? *sink : GetHeadlessMessageBoxSink()).Show(text, caption, kind);
}

} // namespace platform
