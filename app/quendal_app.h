#pragma once

// The game's application object as the executable builds it: a 1024×768 logical screen whose
// widget tree stays empty until the game's own layers fill it.

#include "framework/app/kit_app_base.h"

#include <string>

namespace quendal {

class QuendalApp final : public Kit::KitAppBase {
public:
    QuendalApp();

    void Init() override;
    // The game is started in its data folder (scripts/run-game.sh does so): the folder it was
    // started in is where it reads its data and writes its logs, not the executable's.
    bool KeepWorkingDirHook(const std::string& directory) override { return true; }
};

} // namespace quendal
