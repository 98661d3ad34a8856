#pragma once

// The per-level text table: level names and per-level texts, loaded from the file that the
// Levels element of "cfg.xml" names.

#include <map>
#include <string>

class LevelTexts {
public:
    // First every top-level "level" element gives id -> name, then every "text" element
    // id -> value (replacing a level name of the same id). A file that does not load leaves
    // the table empty; an empty name (no file) opens nothing.
    explicit LevelTexts(const std::string& fileName);

    // The text, or the id itself when absent.
    [[nodiscard]] std::string getText(const std::string& id) const;
    // The stored text, or the shared empty text. Never null.
    [[nodiscard]] const std::string* findText(const std::string& id) const;

private:
    std::map<std::string, std::string> mTable;
};
