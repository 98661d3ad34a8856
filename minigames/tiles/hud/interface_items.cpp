/*
 * Turns two owner-written counters into centred text: construction looks up font, colour and place
 * once, and each draw formats the numbers afresh, so a changed number needs no notification.
 */
#include "minigames/tiles/hud/interface_items.h"

#include "base/logger.h"
#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/interface_resources.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "render/fonts/image_font.h"

#include <cstdio>

InterfaceItems::InterfaceItems(const std::string& boardFile) {
    const XmlDocument board(boardFile);
    if (!board.isLoaded()) {
        Kit::GetGameLogger()->Log("Items", Kit::Logger::Warning,
                                  "%s did not load: the items counter is not shown", boardFile.c_str());
        return;
    }
    BaseApp* app = boards::gameApp();
    // Without an application or a font table the text is still created, on a null font and with no
    // colour set.
    const Fonts* table = app != nullptr ? app->fontTable.get() : nullptr;
    itemsText = createNonScaledText(table != nullptr ? table->getFont(Fonts::Numbers) : nullptr);
    const Vec2f centre = readPointF(board.child("items"), "x", "y");
    itemsText->setCenter(centre.x, centre.y);
    if (table != nullptr) itemsText->setColor(table->getColor(Fonts::Numbers));
}

InterfaceItems::~InterfaceItems() = default;

std::string InterfaceItems::text() const {
    char text[32];
    // At least two digits each: 3 of 12 gives "03/12", while 100 takes three.
    std::snprintf(text, sizeof text, "%.2d/%.2d", itemsDone, itemsTotal);
    return text;
}

void InterfaceItems::draw(Kit::Graphics* g) {
    if (itemsText == nullptr) return;
    itemsText->setText(text());
    itemsText->draw(g);
}
