#pragma once

// What the interface widgets ask of the game's application object, in one place: each answer
// has a plain fallback when no game application runs (tools, tests of a widget alone).

#include <string>

class BaseApp;
namespace Kit {
class ImageFont;
class Widget;
} // namespace Kit

namespace boards {

// The running game application, or null.
[[nodiscard]] BaseApp* gameApp();
// The given application, or the running one when it is null.
[[nodiscard]] BaseApp* orRunningApp(BaseApp* app);
// One line of the running application's game.log; nothing without an application or its log.
void writeAppLog(const std::string& line);
// The logical screen (1024 × 768 without an application).
[[nodiscard]] int screenWidth();
[[nodiscard]] int screenHeight();
// Plays the id through the application's sound-effect system; nothing for "" or without one.
void playSound(const std::string& id);
// The application deletes the widget after the current update; without an application it is
// deleted at once (nothing else can be running it then).
void deleteWidgetLater(Kit::Widget* widget);
// The text of the id in the application's table; the id itself without an application.
[[nodiscard]] std::string textFor(const std::string& id);
// The application's font of that name (the default font for an unknown name), or null.
[[nodiscard]] Kit::ImageFont* appFont(const std::string& name);
// The font tooltips are measured and written in: the application's font "tooltip".
[[nodiscard]] Kit::ImageFont* tooltipFont();

} // namespace boards
