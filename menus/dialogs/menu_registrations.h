#pragma once

// What the menus library puts into the tables that app/ fills at start-up: the board seams'
// menu and dialog creators and the application's dialog slots.

struct AppWiring;
struct BoardSeamCreators;

// The confirmation box (ConfirmDialog), the pause menu (GameMenuBoard), the shop (ShopDialog) and
// the developer's rectangle editor (RectEditor).
void registerMenuDialogs(BoardSeamCreators& creators);
// The message dialog (MessageDlg), the loading screen (LoadingBoard; the came-from-movie flag is
// its black background), the survey screen (SurveyBoard) and the developer level list (MenuBoard
// on "levels.xml").
void fillMenuWiring(AppWiring& wiring);
