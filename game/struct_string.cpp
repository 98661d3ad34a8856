/*
 * Parses the text in one forward pass, with a fresh StructString for each nested record. All
 * levels advance the same position, so once an inner parse has used up its closing brace the outer
 * one goes on right behind it. Afterwards getInt and getStruct tell a record from plain text by
 * the entry's nested pointer.
 */
#include "game/struct_string.h"

#include "base/data_number.h"
#include "game/text_parsing.h"

namespace {

// Moves past the record that starts at `position` (just after its "{") and the "}" that
// closes it, counting the braces between.
void skipRecord(std::string_view text, std::size_t& position) {
    // The opening brace is already passed: for the rest "d={e=1}}" the count goes 2, 1, 0 and
    // stops after the last brace.
    int open = 1;
    while (position < text.size() && open > 0) {
        const char c = text[position++];
        if (c == '{')
            ++open;
        else if (c == '}')
            --open;
    }
}

std::string trimmed(std::string text) {
    trimString(text);
    return text;
}

} // namespace

StructString::StructString(std::string_view text) {
    std::size_t position = 0;
    parse(text, position, 0);
}

void StructString::parse(std::string_view text, std::size_t& position, int depth) {
    enum State { ReadingName, ReadingValue, AfterRecord };
    State state = ReadingName;
    std::string accumulator;
    std::string name;
    while (position < text.size()) {
        const char c = text[position++];
        switch (c) {
        case '=':
            name = trimmed(std::move(accumulator));
            accumulator.clear();
            state = ReadingValue;
            break;
        case ';':
        case '}': {
            std::string value = trimmed(std::move(accumulator));
            accumulator.clear();
            // After a nested record the state is AfterRecord, so the ; behind it does not
            // overwrite the record with empty text.
            if (!name.empty() && state == ReadingValue) mEntries[name] = Entry{std::move(value), nullptr};
            if (c == '}') return;
            state = ReadingName;
            break;
        }
        case '{': {
            auto nested = std::make_unique<StructString>();
            // The top level has depth 0, so a record opened at depth 63 is skipped rather than
            // parsed.
            if (depth + 1 < kMaxDepth)
                nested->parse(text, position, depth + 1);
            else
                skipRecord(text, position);
            mEntries[name] = Entry{std::string(), std::move(nested)};
            state = AfterRecord;
            break;
        }
        default:
            accumulator.push_back(c);
            break;
        }
    }
    // The end of the text closes a pending value as ; would; trailing text without = is dropped.
    if (state == ReadingValue && !name.empty())
        mEntries[name] = Entry{trimmed(std::move(accumulator)), nullptr};
}

std::string StructString::getValue(const std::string& name, const std::string& fallback) const {
    const auto found = mEntries.find(name);
    return found == mEntries.end() ? fallback : found->second.value;
}

int StructString::getInt(const std::string& name, int fallback) const {
    const auto found = mEntries.find(name);
    if (found == mEntries.end() || found->second.nested) return fallback;
    return Kit::ReadDataInt(found->second.value, {name, {}});
}

const StructString* StructString::getStruct(const std::string& name) const {
    const auto found = mEntries.find(name);
    // An entry with plain text has no nested record and so gives null as well.
    return found == mEntries.end() ? nullptr : found->second.nested.get();
}
