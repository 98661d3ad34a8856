#pragma once

// The action keys of the task, sublocation, inventory and flow actions and of the interface,
// story and level-end actions.

namespace ispy {

void registerFlowAndInterfaceActions();

} // namespace ispy
