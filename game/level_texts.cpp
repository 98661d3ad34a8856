/*
 * Fills one map from two kinds of element and answers lookups from it, either with a copy or with
 * a pointer into the map.
 */
#include "game/level_texts.h"

#include "game/texts.h"
#include "game/xml_document.h"

LevelTexts::LevelTexts(const std::string& fileName) {
    if (fileName.empty()) return;
    const XmlDocument document(fileName);
    if (!document.isLoaded()) return;
    for (XmlNode level = document.child("level"); level.isValid(); level.next())
        mTable[level.getString("id")] = level.getString("name");
    for (XmlNode text = document.child("text"); text.isValid(); text.next())
        mTable[text.getString("id")] = text.getString("value");
}

std::string LevelTexts::getText(const std::string& id) const {
    const auto found = mTable.find(id);
    return found == mTable.end() ? id : found->second;
}

// The pointer stays good while this table lives unchanged: map nodes do not move, and the lookups
// never modify the table.
const std::string* LevelTexts::findText(const std::string& id) const {
    const auto found = mTable.find(id);
    return found == mTable.end() ? &sharedEmptyText() : &found->second;
}
