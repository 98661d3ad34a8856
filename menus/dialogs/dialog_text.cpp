/*
 * Builds a dialog box's main text in layers: the application's message font name, colour and
 * rectangle come first, then attributes found on the node replace them one by one. The font object
 * is made last, from whichever name won. Drawing depends on that object, so a text read only
 * without an application paints nothing.
 */
#include "menus/dialogs/dialog_text.h"

#include "boards/common_menu_widget.h"
#include "game/app_log.h"
#include "game/base_app.h"
#include "game/texts.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <cstring>

void logDialogProblem(BaseApp* app, const std::string& line) {
    // The line goes in as an argument of "%s", so a percent sign in a path or address is not taken
    // as a format.
    if (app != nullptr && app->appLog) app->appLog->write("%s", line.c_str());
}

void DialogText::read(BaseApp* app, const XmlNode& node) {
    std::string fontName;
    if (app != nullptr) {
        fontName = app->messageFontName;
        color = app->messageColor;
        rect = app->messageRect;
    }
    if (node.isValid()) {
        if (node.hasAttribute("font")) fontName = node.getString("font");
        if (node.hasAttribute("font_color"))
            color = ParseColor(node.getString("font_color"));
        else if (node.hasAttribute("color"))
            color = ParseColor(node.getString("color"));
        // A place or size that is missing, or no number, keeps the message's.
        rect.mX = readPanelValue(node, "x", rect.mX);
        // With a message rectangle of 10, 20, 300, 80 and a node giving only "y" as 40, the result
        // is 10, 40, 300, 80.
        rect.mY = readPanelValue(node, "y", rect.mY);
        rect.mWidth = readPanelValue(node, "w", rect.mWidth);
        rect.mHeight = readPanelValue(node, "h", rect.mHeight);
        // No text id: no text (the table would answer an undefined-text line).
        const std::string id = node.getString("text");
        if (!id.empty()) text = app != nullptr && app->texts ? app->texts->getText(id) : id;
    }
    if (app != nullptr) font = app->createFontCopy(fontName);
}

void DialogText::readQuestion(BaseApp* app, const XmlNode& node) {
    read(app, node);
    const std::string id = node.getString("text");
    text = app != nullptr && app->texts ? app->texts->getText(id) : id;
}

void DialogText::draw(Kit::Graphics* g, int x, int y) const {
    if (font == nullptr) return;
    g->SetFont(font.get());
    g->SetColor(color);
    // Moves a copy, so a slide's offsets do not add up from one draw to the next.
    Kit::Rect at = rect;
    at.mX += x;
    at.mY += y;
    g->WriteWordWrapped(at, text, -1, 0);
}
