#pragma once

// The main text of a dialog box: the "QuestionText" element of a dialog file. The font is the
// element's "font", else the message font of "interface/fonts.xml"; the colour "font_color",
// else "color", else the message colour; each of "x", "y", "w", "h" replaces the message
// rectangle's value only when present and a number (one that is not leaves a line naming it and
// the file). "text" is a text id of the application's table.

#include "base/color.h"
#include "base/geometry.h"

#include <memory>
#include <string>

class BaseApp;
class XmlNode;
namespace Kit {
class Font;
class Graphics;
} // namespace Kit

// One line in the game log ("game.log" of the profiles folder); nothing without an application.
void logDialogProblem(BaseApp* app, const std::string& line);

struct DialogText {
    std::string text;
    Kit::Rect rect;
    std::unique_ptr<Kit::Font> font; // an own copy
    Kit::Color color{0, 0, 0, 255};

    // The message defaults of the application (none without one), then the element's values.
    // An invalid node leaves the defaults; the text is only read when "text" names an id.
    void read(BaseApp* app, const XmlNode& node);
    // The same, for the main text of a dialog file that loaded: the "text" id is always looked
    // up, so a file without one shows the table's undefined-text line, as any missing text does.
    void readQuestion(BaseApp* app, const XmlNode& node);
    // Word-wrapped and centred in the rectangle moved by (x, y), default line spacing.
    void draw(Kit::Graphics* g, int x, int y) const;
};
