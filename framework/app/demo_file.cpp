/*
 * Packs demo records into a bit stream and out of it, and wraps a whole stream in a file with a
 * fixed header. A record is read in two steps that must keep their order, since the kind and type
 * in its header decide how many payload bits follow. The summary repeats that pair over a copy of
 * the stream up to its end. Encoding and decoding share one header layout, and decoding hands over
 * the stream and start tick after the last check has passed.
 */
#include "framework/app/demo_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace Kit {

namespace {

constexpr std::uint8_t kMagic[4] = {'K', 'D', 'M', 'O'};
constexpr std::uint32_t kVersion = 1;

// Shifting puts the low byte first whatever the host's byte order: 60000 (0xEA60) becomes 60 EA 00
// 00.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must make sure that four bytes exist at the offset; DecodeDemoFile does so by testing
// the header size first.
std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

} // namespace

void WriteDemoHeader(Buffer& stream, int delta, bool mouse, int type) {
    stream.WriteNumBits(delta, 4);
    stream.WriteNumBits(mouse ? 1 : 0, 1);
    // The width of the type hangs on the flag written just before it, so a mouse header takes 6
    // bits and any other takes 10.
    stream.WriteNumBits(type, mouse ? 1 : 5);
}

void ReadDemoHeaderFields(Buffer& stream, DemoRecord& record) {
    record.delta = stream.ReadNumBits(4, false);
    record.mouse = stream.ReadNumBits(1, false) == 1;
    record.type = stream.ReadNumBits(record.mouse ? 1 : 5, false);
    // Clearing both values keeps a type without payload from showing what an earlier record left
    // in the same object.
    record.a = 0;
    record.b = 0;
}

// Needs the kind and type already read into the record. Records carry no length, so a branch that
// took one bit too many or too few would shift the reading of everything after it.
void ReadDemoPayload(Buffer& stream, DemoRecord& record) {
    if (record.mouse) {
        if (record.type == kDemoMouseMove) {
            record.a = stream.ReadNumBits(6, true);
            record.b = stream.ReadNumBits(6, true);
        } else {
            record.a = stream.ReadNumBits(1, false);
            record.b = stream.ReadNumBits(3, true);
        }
        return;
    }
    switch (record.type) {
    case kDemoAbsoluteMove:
        // Signed, so positions left of or above the window (a drag outside it) come back.
        record.a = stream.ReadNumBits(12, true);
        record.b = stream.ReadNumBits(12, true);
        break;
    case kDemoActivation:
        record.a = stream.ReadNumBits(1, false);
        break;
    case kDemoMinimize:
        record.a = stream.ReadBoolean() ? 1 : 0;
        break;
    case kDemoKeyDown:
    case kDemoKeyUp:
        record.a = stream.ReadNumBits(8, false);
        break;
    case kDemoChar:
        // The flag comes first in the stream because it sets the width of the character behind it.
        record.b = stream.ReadNumBits(1, false); // the wide flag
        record.a = stream.ReadNumBits(record.b != 0 ? 16 : 8, false);
        break;
    case kDemoWheel:
        record.a = stream.ReadNumBits(8, true);
        break;
    case kDemoScreenMode:
        record.a = stream.ReadBoolean() ? 1 : 0;
        record.b = stream.ReadByte();
        break;
    default:
        break; // no payload
    }
}

DemoStreamSummary SummarizeDemoStream(const Buffer& stream) {
    // Reading moves the position, so the walk uses its own copy and the caller's stream stays
    // where it is.
    Buffer walk = stream;
    DemoStreamSummary summary;
    std::int64_t length = 0;
    // Every header takes at least 6 bits, so the walk ends.
    while (!walk.AtEnd()) {
        DemoRecord record;
        ReadDemoHeaderFields(walk, record);
        ReadDemoPayload(walk, record);
        if (summary.records == 0)
            summary.startsWithScreenMode =
                record.delta == 0 && !record.mouse && record.type == kDemoScreenMode;
        length += record.delta;
        ++summary.records;
    }
    // The sum is kept in 64 bits and capped here, so a long stream cannot overflow the int.
    summary.length = static_cast<int>(std::min<std::int64_t>(length, INT_MAX));
    return summary;
}

std::string EncodeDemoFile(const Buffer& stream, std::uint32_t initTick) {
    const std::vector<std::uint8_t>& data = stream.GetData();
    // The magic has no terminating zero, so its length is passed explicitly.
    std::string out(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
    PutU32(out, kVersion);
    PutU32(out, initTick);
    PutU32(out, static_cast<std::uint32_t>(stream.GetDataBitSize()));
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return out;
}

bool DecodeDemoFile(std::span<const std::uint8_t> bytes, Buffer& stream, std::uint32_t& initTick,
                    std::string& error) {
    if (bytes.size() < kDemoFileHeaderSize) {
        error = "file too short for a demo header";
        return false;
    }
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        error = "not a demo file";
        return false;
    }
    const std::uint32_t version = GetU32(bytes, 4);
    if (version != kVersion) {
        error = "unknown demo file version " + std::to_string(version);
        return false;
    }
    const std::uint32_t tick = GetU32(bytes, 8);
    // Held in 64 bits so that the rounding below cannot wrap: in 32 bits, 0xFFFFFFFF + 7 would
    // become 6 and agree with a byte count of 0.
    const std::uint64_t bits = GetU32(bytes, 12);
    const std::uint64_t byteCount = GetU32(bytes, 16);
    if (byteCount > kDemoMaxStreamBytes) {
        error = "demo stream too large";
        return false;
    }
    // A stream of 13 bits must come with (13 + 7) / 8 = 2 bytes.
    if (byteCount != (bits + 7) / 8) {
        error = "demo stream sizes disagree";
        return false;
    }
    // The subtraction cannot wrap, as shorter input was turned away at the top.
    if (bytes.size() - kDemoFileHeaderSize != byteCount) {
        error = bytes.size() - kDemoFileHeaderSize < byteCount ? "demo stream truncated"
                                                               : "data after the demo stream";
        return false;
    }
    // The buffer only appends: whole bytes, then the last byte's used bits, so the stream ends
    // at its recorded bit length.
    Buffer loaded;
    const std::span<const std::uint8_t> data = bytes.subspan(kDemoFileHeaderSize);
    const std::size_t wholeBytes = static_cast<std::size_t>(bits / 8);
    for (std::size_t i = 0; i < wholeBytes; ++i)
        loaded.WriteByte(data[i]);
    // For 13 bits the loop copies one byte and this adds 5 bits of the second. A remainder means
    // that byte exists, because the byte count was rounded up.
    if (bits % 8 != 0) loaded.WriteNumBits(data[wholeBytes], static_cast<std::int32_t>(bits % 8));
    stream = std::move(loaded);
    initTick = tick;
    return true;
}

std::string DemoClockText(long long milliseconds) {
    // 3725999 ms gives 3725 s, shown as 01:02:05. Hours run on past 24 and do not start again at
    // 0.
    const long long seconds = std::max(0LL, milliseconds) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

} // namespace Kit
