/*
 * Routes boxes and beeps to one process-wide sink, held in an atomic pointer where null stands for
 * the headless sink. The free functions load that pointer and forward the call. The headless sink
 * answers without waiting and keeps its records, beeps and scripted answers under one mutex, so
 * several threads can use it.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

std::atomic<MessageBoxSink*> gActiveSink{nullptr};

} // namespace

MessageBoxKind MessageBoxKindFromFlags(std::uint32_t flags) {
    // The low four bits are the button set and the next four the icon. The buttons are tested
    // first, so 0x34, Yes/No with a warning icon, gives YesNo.
    if ((flags & 0x0F) == 0x04) return MessageBoxKind::YesNo;
    switch (flags & 0xF0) {
    case 0x10:
        return MessageBoxKind::Error;
    case 0x30:
        return MessageBoxKind::Warning;
    default:
        return MessageBoxKind::Ok;
    }
}

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            // A run of breaks adds one blank: "a\r\nb" becomes "a b". Breaks at the start add
            // none, and the loop below removes those at the end.
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

int HeadlessMessageBoxSink::Show(std::string_view text, std::string_view caption, MessageBoxKind kind) {
    // Nobody sees a headless box: scripted runs read it on standard error instead.
    const std::string line = OneLine(caption) + ": " + OneLine(text) + "\n";
    // The line goes out in one call, before the lock is taken, so slow output does not hold up
    // other users of the sink.
    std::fputs(line.c_str(), stderr);
    const std::lock_guard<std::mutex> lock(mLock);
    int answer = kIdOk;
    if (kind == MessageBoxKind::YesNo) {
        answer = mDefaultYesNo;
        // Only Yes/No boxes use up the script, so an OK box in between does not shift the answers.
        // A scripted number is returned as given, without a check that it is a Yes or No id.
        if (!mScript.empty()) {
            answer = mScript.front();
            mScript.pop_front();
        }
    }
    // Keeps the text with its original line breaks, unlike the printed line.
    mRecords.push_back({std::string(text), std::string(caption), kind, answer});
    return answer;
}

void HeadlessMessageBoxSink::Beep(std::uint32_t type) {
    const std::lock_guard<std::mutex> lock(mLock);
    mBeeps.push_back(type);
}

std::vector<std::uint32_t> HeadlessMessageBoxSink::Beeps() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return mBeeps;
}

void HeadlessMessageBoxSink::ScriptAnswer(int answer) {
    const std::lock_guard<std::mutex> lock(mLock);
    mScript.push_back(answer);
}

void HeadlessMessageBoxSink::SetDefaultYesNoAnswer(int answer) {
    const std::lock_guard<std::mutex> lock(mLock);
    mDefaultYesNo = answer;
}

// Returns a copy made under the lock, so the caller can walk it while other boxes are recorded.
std::vector<HeadlessMessageBoxSink::Record> HeadlessMessageBoxSink::Records() const {
    const std::lock_guard<std::mutex> lock(mLock);
    return mRecords;
}

void HeadlessMessageBoxSink::Reset() {
    const std::lock_guard<std::mutex> lock(mLock);
    mRecords.clear();
    mBeeps.clear();
    mScript.clear();
    mDefaultYesNo = kIdNo;
}

HeadlessMessageBoxSink& GetHeadlessMessageBoxSink() {
    // Built on first use, and the language makes that initialisation thread-safe.
    static HeadlessMessageBoxSink sink;
    return sink;
}

MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink) {
    // Swaps in one step, so two concurrent callers cannot both get the same predecessor. The
    // release half pairs with the acquire loads below, so a thread that sees the new sink also
    // sees it fully built.
    MessageBoxSink* previous = gActiveSink.exchange(sink, std::memory_order_acq_rel);
    // Never returns null, so the result can be passed back later to restore the earlier sink.
    return previous != nullptr ? previous : &GetHeadlessMessageBoxSink();
}

int ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxKind kind) {
    // Loaded once, so the null test and the call use the same sink even if another thread swaps it
    // meanwhile.
    MessageBoxSink* sink = gActiveSink.load(std::memory_order_acquire);
    return (sink != nullptr ? *sink : GetHeadlessMessageBoxSink()).Show(text, caption, kind);
}

void MessageBeep(std::uint32_t type) {
    MessageBoxSink* sink = gActiveSink.load(std::memory_order_acquire);
    (sink != nullptr ? *sink : GetHeadlessMessageBoxSink()).Beep(type);
}

} // namespace platform
