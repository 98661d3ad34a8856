#pragma once

// A flat list of key=value entries separated by ";": "x = 1; y=2;flag" gives x -> "1",
// y -> "2", flag -> "". Keys and values are trimmed of blanks and tabs; a value may hold
// further "="; a later entry replaces an earlier one with the same key.

#include <map>
#include <string>
#include <string_view>

class KeyValueMap : public std::map<std::string, std::string> {
public:
    KeyValueMap() = default;
    explicit KeyValueMap(std::string_view text) { parse(text); }

    // Clears the map, then reads the entries of `text`.
    void parse(std::string_view text);
};
