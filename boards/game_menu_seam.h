#pragma once

// The one game menu of the process. The menu sets the pointer when it joins the widget manager
// and clears it when it leaves; boards open a menu only while it is null and close it at once
// with closeOpenGameMenu (the restart key) or closeOpenGameMenuOver (the board's destructor).
// Main thread only.

class CommonMenuWidget;
namespace Kit {
class Widget;
} // namespace Kit

// The open game menu, or null.
[[nodiscard]] CommonMenuWidget* openGameMenu();
// Also notes the board the menu opens over: the application's current widget at that moment.
void setOpenGameMenu(CommonMenuWidget* menu);

// When a menu is open: removes it from the widget manager, hands it to the application's safe
// delete and clears the pointer. No slide-out and no focus restore.
void closeOpenGameMenu();
// The same, only for a menu opened over `board` (or over no known board). A board deleted after
// the next level's board was shown leaves that board's menu alone: the menu paused that board
// and gives the focus back to it when it closes.
void closeOpenGameMenuOver(const Kit::Widget* board);
