/*
 * Cuts the text at semicolons and each piece at its first equals sign, then stores the trimmed
 * halves.
 */
#include "game/key_value_map.h"

#include "game/text_parsing.h"

#include <vector>

void KeyValueMap::parse(std::string_view text) {
    clear();
    std::vector<std::string> entries;
    SplitString(entries, text, ";");
    for (const std::string& entry : entries) {
        // Only the first equals sign splits, so "a=b=c" stores "b=c" under a.
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            (*this)[entry].clear();
            continue;
        }
        std::string key = entry.substr(0, equals);
        std::string value = entry.substr(equals + 1);
        trimString(key);
        trimString(value);
        (*this)[key] = std::move(value);
    }
}
