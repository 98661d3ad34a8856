/*
 * Builds the tab's text lines from the interface XML and rewrites them as the game reports
 * progress. load() has to come first because it creates the lines: a count or page passed to a
 * setter before that is not stored and must be set again. Draw then paints whichever lines exist
 * between the tab's back and front layers.
 */
#include "minigames/tiles/word_seek/word_seek_info_tab.h"

#include "boards/board_app.h"
#include "boards/decor.h"
#include "effects/text_graphics.h"
#include "game/base_app.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"

#include <cstdio>
#include <string>

namespace GameWordSeek {

WordSeekInfoTab::WordSeekInfoTab() = default;

// The lines were created from the raw pointer to font, so they are released before the font is
// destroyed.
WordSeekInfoTab::~WordSeekInfoTab() {
    pagesText.reset();
    wordsLeftText.reset();
    font.reset();
}

void WordSeekInfoTab::load(const XmlNode& node) {
    Tab::loadFromXml(node);
    if (BaseApp* app = boards::gameApp(); app != nullptr) font = app->createFontCopy(node.getString("font"));
    for (XmlNode text = node.child("Text"); text.isValid(); text.next()) {
        graphic::GraphicPtr line(createNonScaledText(font.get()));
        const float x = static_cast<float>(text.getInt("x"));
        const float y = static_cast<float>(text.getInt("y"));
        const float w = static_cast<float>(text.getInt("w"));
        const float h = static_cast<float>(text.getInt("h"));
        // The XML gives a top-left corner and a size, while the line is placed by its centre: x 10
        // and w 100 give 60.
        line->setCenter(x + w * 0.5f, y + h * 0.5f);
        line->setColor(readColor(text, "color"));
        const std::string id = text.getString("id");
        if (id == "wordsLeft")
            wordsLeftText = line;
        else if (id == "pages")
            pagesText = line;
    }
}

void WordSeekInfoTab::setPages(int current, int total) {
    if (!pagesText) return;
    // Two ints of at most 11 characters each, the slash and the terminator need 24 bytes, so 32
    // always suffice.
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d/%d", current, total);
    pagesText->setText(boards::textFor("TB_WORDSEEK_PAGES_PROGRESS") + numbers);
}

void WordSeekInfoTab::setWordsLeft(int count) {
    if (!wordsLeftText) return;
    // Zero and negative counts both end in the last branch.
    if (count >= 2)
        wordsLeftText->setText(boards::textFor("TB_WORDSEEK_FIND_WORDS") + std::to_string(count));
    else if (count == 1)
        wordsLeftText->setText(boards::textFor("TB_WORDSEEK_ONE_WORD_LEFT"));
    else
        wordsLeftText->setText(boards::textFor("TB_WORDSEEK_ALL_WORDS_FOUND"));
}

void WordSeekInfoTab::UpdateF(float fraction) {
    Tab::UpdateF(fraction);
    MarkDirty();
}

void WordSeekInfoTab::Draw(Kit::Graphics* g) {
    InterfaceGraphics tinted(*g);
    tinted.SetColor(Kit::Color(255, 255, 255, 255));
    drawLayer(&tinted, "back");
    if (wordsLeftText) wordsLeftText->draw(&tinted);
    if (pagesText) pagesText->draw(&tinted);
    drawLayer(&tinted, "front");
}

} // namespace GameWordSeek
