#include "minigames/tiles/hud/interface_items.h"

InterfaceItems::InterfaceItems(const std::string&) {}
InterfaceItems::~InterfaceItems() = default;
std::string InterfaceItems::text() const { return {}; }
void InterfaceItems::draw(Kit::Graphics*) {}
