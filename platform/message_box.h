#pragma once

// Message boxes: a text, a caption and a kind, answered with the pressed button's id; and the
// system beep that goes with them. Boxes and beeps go to the active sink: the headless one (the default:
// records every box and answers at once, also on fatal paths just before exit) or the real one that the SDL
// back end installs.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MessageBoxKind { Ok, Error, YesNo, Warning };

// The button ids the callers compare with.
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The beep types of the other system's MessageBeep; 0xFFFFFFFF (−1) is the plain beep.
inline constexpr std::uint32_t kSimpleBeep = 0xFFFFFFFFu;

// The kind a style word of the other system asks for: a Yes/No button set (4) wins, else the
// error icon (0x10) or the warning icon (0x30), else a plain OK box.
[[nodiscard]] MessageBoxKind MessageBoxKindFromFlags(std::uint32_t flags);

class MessageBoxSink {
public:
    virtual ~MessageBoxSink() = default;
    // Shows the box and waits for the answer: kIdOk for OK-type boxes, kIdYes or kIdNo.
    virtual int Show(std::string_view text, std::string_view caption, MessageBoxKind kind) = 0;
    // The system beep of that type; nothing here.
    virtual void Beep(std::uint32_t /*type*/) {}
};

// The text with its line breaks made into single blanks, so a box fits on one line.
[[nodiscard]] std::string OneLine(std::string_view text);

// Records every box and writes it as one line "caption: text" on standard error, so that
// scripted runs see it. OK-type boxes answer kIdOk; Yes/No boxes take the next scripted answer,
// or the default answer (kIdNo unless set) when the script is used up.
class HeadlessMessageBoxSink final : public MessageBoxSink {
public:
    struct Record {
        std::string text;
        std::string caption;
        MessageBoxKind kind = MessageBoxKind::Ok;
        int answer = kIdOk;
    };

    int Show(std::string_view text, std::string_view caption, MessageBoxKind kind) override;
    // Nobody hears a headless beep: its type is recorded.
    void Beep(std::uint32_t type) override;

    void ScriptAnswer(int answer);
    void SetDefaultYesNoAnswer(int answer);
    [[nodiscard]] std::vector<Record> Records() const;
    // The types of the beeps asked for, oldest first.
    [[nodiscard]] std::vector<std::uint32_t> Beeps() const;
    // Forgets the records, the beeps and the script, and the default answer goes back to kIdNo.
    void Reset();

private:
    mutable std::mutex mLock;
    std::vector<Record> mRecords;
    std::vector<std::uint32_t> mBeeps;
    std::deque<int> mScript;
    int mDefaultYesNo = kIdNo;
};

// The process's headless sink, active until another sink is set.
[[nodiscard]] HeadlessMessageBoxSink& GetHeadlessMessageBoxSink();
// Makes `sink` active (null: the headless sink) and returns the one active before. The sink
// must outlive its time as the active one.
MessageBoxSink* SetMessageBoxSink(MessageBoxSink* sink);

// Shows a box through the active sink and returns its answer.
int ShowMessageBox(std::string_view text, std::string_view caption, MessageBoxKind kind);
// The system beep through the active sink (MessageBeep; kSimpleBeep for the plain one).
void MessageBeep(std::uint32_t type);

} // namespace platform
