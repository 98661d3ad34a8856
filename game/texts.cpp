/*
 * Loads a table of texts from XML once, then answers lookups by value, with the player's name
 * filled in, or by pointer to the text as stored. The constructor fills the map and, beside it, a
 * list of the texts whose ids share one prefix. The random pick draws on that list alone, while
 * setText changes the map alone.
 */
#include "game/texts.h"

#include "game/xml_document.h"
#include "platform/crt_random.h"

namespace {

constexpr std::string_view kPlayerNameToken = "%PLAYERNAME%";
constexpr std::string_view kIncorrectApplyPrefix = "INCORRECT_APPLY";

} // namespace

const std::string& sharedEmptyText() {
    static const std::string empty;
    return empty;
}

Texts::Texts(const std::string& fileName, PlayerNameSource playerName) : mPlayerName(std::move(playerName)) {
    if (fileName.empty()) return;
    const XmlDocument document(fileName);
    if (!document.isLoaded()) return;
    for (XmlNode text = document.child("text"); text.isValid(); text.next()) {
        std::string id = text.getString("id");
        std::string value = text.getString("value");
        // The prefix test and this copy come first because the next line moves both strings away.
        if (id.starts_with(kIncorrectApplyPrefix)) mReplies.push_back(value);
        mTable[std::move(id)] = std::move(value);
    }
}

std::string Texts::getText(const std::string& id) const {
    const auto found = mTable.find(id);
    if (found == mTable.end()) return "Undefined text: " + id;
    std::string text = found->second;
    const std::size_t token = text.find(kPlayerNameToken);
    // Calling an empty std::function throws, so the source is tested before use.
    if (token != std::string::npos && mPlayerName)
        text.replace(token, kPlayerNameToken.size(), mPlayerName());
    return text;
}

const std::string* Texts::findText(const std::string& id) const {
    const auto found = mTable.find(id);
    // setText assigns into this same string, so a pointer handed out earlier shows the new text.
    return found == mTable.end() ? &sharedEmptyText() : &found->second;
}

void Texts::setText(const std::string& id, const std::string& text) {
    const auto found = mTable.find(id);
    if (found != mTable.end()) found->second = text;
}

std::string Texts::randomIncorrectApplyText() const {
    if (mReplies.empty()) return std::string();
    return mReplies[static_cast<std::size_t>(platform::Rand()) % mReplies.size()];
}
