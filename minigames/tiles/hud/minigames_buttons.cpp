#include "minigames/tiles/hud/minigames_buttons.h"

MinigamesButtons::MinigamesButtons(LevelButtonsHandler* handler) : mHandler(handler) {}
MinigamesButtons::~MinigamesButtons() = default;
void MinigamesButtons::AddedToManager(Kit::WidgetManager* manager) { BaseButtons::AddedToManager(manager); }
void MinigamesButtons::RemovedFromManager(Kit::WidgetManager* manager) { BaseButtons::RemovedFromManager(manager); }
void MinigamesButtons::Resize(int x, int y, int width, int height) { BaseButtons::Resize(x, y, width, height); }
void MinigamesButtons::ButtonDepress(int) {}
