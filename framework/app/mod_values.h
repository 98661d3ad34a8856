#pragma once

// Live constants: re-reading tweakable constants from changed source files. This build has no
// constants to re-read, so it always reports that nothing changed.

namespace Kit {

// Shows the "no file changes" warning (no file parsed) and answers false.
bool ReparseModValues();

} // namespace Kit
