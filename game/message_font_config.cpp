/*
 * Reads the three message box values, testing for the element before the first assignment so that
 * a failed read cannot leave them half changed.
 */
#include "game/message_font_config.h"

#include "game/text_parsing.h"
#include "game/value_readers.h"
#include "game/xml_document.h"

bool MessageFontConfig::read(const XmlDocument& fonts) {
    const XmlNode message = fonts.child("Message");
    if (!message.isValid()) return false;
    messageFontName = message.getString("font");
    messageColor = readColor(message, "color");
    messageRect = parseRect(message.getString("rect"));
    return true;
}
