#pragma once

// The demo stream's records and the demo file around them.
//
// Stream: a sequence of records in a Kit::Buffer bit stream, each a header (delta: 4 bits,
// updates since the previous record; kind: 1 bit, 1 for a mouse record; type: 1 bit for a
// mouse record, 5 bits otherwise) and a payload that depends on the type. Gaps of more than 15
// updates are bridged by filler records (delta 15, type 31, no payload).
//
// File: a header of 20 bytes, little-endian — magic "KDMO", format version 1, the start tick
// the recording seeded its random generators with, the stream's length in bits and in bytes —
// then the stream's bytes. Files are untrusted: every size is checked before anything is
// allocated, and anything malformed is refused with a reason.

#include "base/buffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Kit {

// Mouse record types.
inline constexpr int kDemoMouseMove = 0;   // dx, dy: 6 bits signed each
inline constexpr int kDemoMouseButton = 1; // down: 1 bit; click count: 3 bits signed
// Other record types.
inline constexpr int kDemoAbsoluteMove = 0; // x, y: 12 bits signed each
inline constexpr int kDemoActivation = 1;   // active: 1 bit
inline constexpr int kDemoMinimize = 2;     // minimised: boolean byte
inline constexpr int kDemoKeyDown = 3;      // virtual key: 8 bits
inline constexpr int kDemoKeyUp = 4;        // virtual key: 8 bits
inline constexpr int kDemoChar = 5;         // wide flag: 1 bit; character: 16 or 8 bits
inline constexpr int kDemoClose = 6;
inline constexpr int kDemoMouseEnter = 7;
inline constexpr int kDemoMouseLeave = 8;
inline constexpr int kDemoLoadingDone = 9;
inline constexpr int kDemoWheel = 21;      // notches: 8 bits signed
inline constexpr int kDemoScreenMode = 23; // windowed: boolean byte; refresh rate: byte
inline constexpr int kDemoFiller = 31;

// The largest delta one header holds.
inline constexpr int kDemoMaxDelta = 15;

// One record's header fields and payload values (a and b as the type defines them: dx and dy,
// down and click count, x and y, the flag or key or character, windowed and refresh rate).
struct DemoRecord {
    int delta = 0;
    bool mouse = false;
    int type = 0;
    int a = 0;
    int b = 0;
};

// Appends a header.
void WriteDemoHeader(Buffer& stream, int delta, bool mouse, int type);
// Reads a header (delta, kind, type) into the record.
void ReadDemoHeaderFields(Buffer& stream, DemoRecord& record);
// Reads the payload of the record's type; past the end of the stream every field reads 0.
void ReadDemoPayload(Buffer& stream, DemoRecord& record);

// What a walk over a whole stream finds.
struct DemoStreamSummary {
    int length = 0;                    // the sum of the deltas: the update of the last record
    int records = 0;                   // headers read, fillers included
    bool startsWithScreenMode = false; // the first record is the screen mode at update 0
};
[[nodiscard]] DemoStreamSummary SummarizeDemoStream(const Buffer& stream);

inline constexpr std::size_t kDemoFileHeaderSize = 20;
// At most 64 MiB of stream: hours of input, and far below the bit positions' 31-bit limit.
inline constexpr std::size_t kDemoMaxStreamBytes = std::size_t{64} << 20;

[[nodiscard]] std::string EncodeDemoFile(const Buffer& stream, std::uint32_t initTick);
// Replaces `stream` (read position at the start) and `initTick` only on success; otherwise
// false with the reason in `error`.
bool DecodeDemoFile(std::span<const std::uint8_t> bytes, Buffer& stream, std::uint32_t& initTick,
                    std::string& error);

// A playback time as the demo's clock and its dialogs show it: "hh:mm:ss" in whole seconds, a
// negative time as 0.
[[nodiscard]] std::string DemoClockText(long long milliseconds);

} // namespace Kit
