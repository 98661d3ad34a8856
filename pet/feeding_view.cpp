#include "pet/feeding_view.h"

#include "boards/board_app.h"
#include "game/base_app.h"

namespace TamagotchiStuff {

namespace {
FeedingView* gInstalledView = nullptr;
}

FeedingView* currentFeedingView() {
    if (gInstalledView != nullptr) return gInstalledView;
    BaseApp* app = boards::gameApp();
    return app != nullptr ? dynamic_cast<FeedingView*>(app->getCurrentWidget()) : nullptr;
}

void installFeedingView(FeedingView* view) {
    gInstalledView = view;
}

} // namespace TamagotchiStuff
