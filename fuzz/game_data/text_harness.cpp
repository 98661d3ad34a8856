// Fuzzes the text parsers that read attribute values: nested record strings, key/value
// lists, colours, number pairs, lists and rectangles, and the C-locale number conversions.
#include "fuzz/reader_probe.h"
#include "game/key_value_map.h"
#include "game/struct_string.h"
#include "game/text_parsing.h"
#include "game/value_readers.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

volatile std::int64_t gSink;

// Walks a record tree without recursion, reading every entry the way callers do.
std::int64_t walk(const StructString& root, std::string_view text) {
    std::int64_t sum = 0;
    std::vector<std::pair<const StructString*, int>> pending{{&root, 0}};
    // Candidate names: every piece of the text between the record's special characters.
    std::vector<std::string> pieces;
    SplitString(pieces, text, "=;{}");
    std::set<std::string> names(pieces.begin(), pieces.end());
    names.emplace();
    while (!pending.empty()) {
        const auto [record, depth] = pending.back();
        pending.pop_back();
        if (depth > StructString::kMaxDepth) std::abort();
        for (const std::string& name : names) {
            sum += record->getInt(name, 7) + static_cast<std::int64_t>(record->getValue(name, "x").size());
            if (const StructString* nested = record->getStruct(name)) {
                if (!record->has(name)) std::abort();
                pending.emplace_back(nested, depth + 1);
            }
        }
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t sum = 0;

    fuzz::readerEntered();
    const StructString record(text);
    sum += walk(record, text);

    const KeyValueMap map(text);
    for (const auto& [key, value] : map)
        sum += static_cast<std::int64_t>(key.size() + value.size());

    sum += ParseColor(text).ToInt();
    const IntPair pair = parseIntPair(text);
    const FloatPair floats = parseFloatPair(text);
    const Kit::Rect rect = parseRect(text);
    std::vector<int> list;
    parseIntList(text, list);
    sum += static_cast<std::int64_t>(pair.first) + rect.mHeight + static_cast<std::int64_t>(list.size()) +
           static_cast<std::int64_t>(floats.first != 0);
    sum += cAtoi(text) + static_cast<std::int64_t>(cAtof(text) != 0);
    sum += static_cast<std::int64_t>(formatFixed6(cAtof(text)).size());
    std::string trimmed(text);
    trimString(trimmed);
    sum += compareNoCase(trimmed, text);
    gSink = sum;
    return 0;
}
