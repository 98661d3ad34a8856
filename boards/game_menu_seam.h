#pragma once

// The one game menu of the process. The menu sets the pointer when it joins the widget manager
// and clears it when it leaves; boards open a menu only while it is null and close it at once
// with closeOpenGameMenu (the restart key, the board's destructor). Main thread only.

class CommonMenuWidget;

// The open game menu, or null.
[[nodiscard]] CommonMenuWidget* openGameMenu();
void setOpenGameMenu(CommonMenuWidget* menu);

// When a menu is open: removes it from the widget manager, hands it to the application's safe
// delete and clears the pointer. No slide-out and no focus restore.
void closeOpenGameMenu();
