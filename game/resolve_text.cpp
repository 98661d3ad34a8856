/*
 * Chooses the source of a text by the prefix of its id, testing the two prefixes before falling
 * back to the main table.
 */
#include "game/resolve_text.h"

#include "game/level_texts.h"
#include "game/texts.h"

#include <string_view>

std::string resolveText(const std::string& id, const Texts& texts, const LevelTexts& levelTexts) {
    constexpr std::string_view kLevelText = ":loc_lvl:";
    constexpr std::string_view kLiteral = ":lvl:";
    if (id.starts_with(kLevelText)) return levelTexts.getText(id.substr(kLevelText.size()));
    // ":lvl:Hello" gives "Hello" without any lookup.
    if (id.starts_with(kLiteral)) return id.substr(kLiteral.size());
    return texts.getText(id);
}
