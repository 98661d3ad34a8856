#pragma once

// A nested record written as text: entries "name=value" or "name={record}" separated by
// ";", a record closed by "}" or by the end of the text. "a=1; b={c=2; d=3}; e = 4" gives
// a -> "1", b -> a record (c -> "2", d -> "3"), e -> "4". Names and values are trimmed of
// blanks and tabs; quotes have no meaning; a later entry replaces an earlier one of the same
// name. A "}" at the top level ends the text. Records nest at most kMaxDepth deep: a deeper
// record is skipped and reads as an empty one.

#include <map>
#include <memory>
#include <string>
#include <string_view>

class StructString {
public:
    static constexpr int kMaxDepth = 64;

    StructString() = default;
    explicit StructString(std::string_view text);
    virtual ~StructString() = default;
    StructString(const StructString&) = delete;
    StructString& operator=(const StructString&) = delete;

    // The entry's value text (empty for a nested record), or `fallback` when there is none.
    [[nodiscard]] std::string getValue(const std::string& name, const std::string& fallback) const;
    // atoi of the value text; `fallback` when there is no such entry or it is a record.
    [[nodiscard]] int getInt(const std::string& name, int fallback) const;
    [[nodiscard]] bool has(const std::string& name) const { return mEntries.count(name) != 0; }
    // The nested record of an entry, or null when there is none.
    [[nodiscard]] const StructString* getStruct(const std::string& name) const;
    [[nodiscard]] std::size_t size() const { return mEntries.size(); }

private:
    struct Entry {
        std::string value;
        std::unique_ptr<StructString> nested;
    };

    // Parses from `position` up to the "}" that closes this record (consumed) or the end.
    void parse(std::string_view text, std::size_t& position, int depth);

    std::map<std::string, Entry> mEntries;
};
