/*
 * Keeps two plain pointers to pet views and picks the one the model should talk to. Neither
 * pointer owns its view, so each must be set to null before its view is destroyed.
 */
#include "pet/feeding_view.h"

#include "boards/board_app.h"
#include "game/base_app.h"

namespace TamagotchiStuff {

namespace {
FeedingView* gInstalledView = nullptr;
FeedingView* gLaboratory = nullptr;
} // namespace

FeedingView* currentFeedingView() {
    if (gInstalledView != nullptr) return gInstalledView;
    BaseApp* app = boards::gameApp();
    // A null widget or one of another type casts to null and falls through.
    if (FeedingView* current = app != nullptr ? dynamic_cast<FeedingView*>(app->getCurrentWidget()) : nullptr)
        return current;
    return gLaboratory;
}

void setLaboratoryView(FeedingView* view) {
    gLaboratory = view;
}

FeedingView* laboratoryView() {
    return gLaboratory;
}

void installFeedingView(FeedingView* view) {
    gInstalledView = view;
}

FeedingView* installedFeedingView() {
    return gInstalledView;
}

} // namespace TamagotchiStuff
