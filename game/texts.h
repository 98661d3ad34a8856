#pragma once

// The main text table: every text the player reads, addressed by id, loaded from the file
// that the Texts element of "cfg.xml" names. Texts are kept as the file holds them (UTF-8).

#include <functional>
#include <map>
#include <string>
#include <vector>

// The one empty text that pointer-returning lookups answer for a missing id.
[[nodiscard]] const std::string& sharedEmptyText();

class Texts {
public:
    // Answers the name of the active player, for "%PLAYERNAME%".
    using PlayerNameSource = std::function<std::string()>;

    // Every top-level "text" element gives id -> value; a later id replaces an earlier one.
    // A file that does not load leaves the table empty; an empty name (no file) opens nothing.
    explicit Texts(const std::string& fileName, PlayerNameSource playerName = {});
    virtual ~Texts() = default;

    // The text with its first "%PLAYERNAME%" replaced by the active player's name (further
    // occurrences stay); "Undefined text: " + id when the id is absent. Without a name
    // source the token stays as written.
    [[nodiscard]] std::string getText(const std::string& id) const;
    [[nodiscard]] bool hasText(const std::string& id) const { return mTable.count(id) != 0; }
    // The stored text without substitution, or the shared empty text. Never null.
    [[nodiscard]] const std::string* findText(const std::string& id) const;
    // Replaces the text of an id that exists; an absent id is ignored.
    void setText(const std::string& id, const std::string& text);
    // One of the texts whose ids begin with "INCORRECT_APPLY", chosen by the C-runtime-style
    // random generator; "" when there are none.
    [[nodiscard]] std::string randomIncorrectApplyText() const;

    void setPlayerNameSource(PlayerNameSource playerName) { mPlayerName = std::move(playerName); }

private:
    std::map<std::string, std::string> mTable;
    // Every INCORRECT_APPLY text in file order, repeated ids included.
    std::vector<std::string> mReplies;
    PlayerNameSource mPlayerName;
};
