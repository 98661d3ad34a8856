#include "story/journal/tb_journal.h"

#include "effects/animated_image_graphic.h"
#include "game/base_app.h"
#include "scene/layer.h"
#include "scene/level.h"

namespace tb {

TbJournal::TbJournal(BaseApp& app) : C2Journal(&app), mAppRef(app) {}

TbJournal::~TbJournal() = default;

bool TbJournal::open() {
    return C2Journal::open();
}

void TbJournal::setLoadingIndicator(bool running) {
    if (!running || !hasContent()) return;
    // The loading animation runs from the start of the wait (open starts it too).
    if (ispy::Object* object = level()->findObject("loading_anim"))
        for (ispy::Layer* layer : object->getLayers())
            if (auto* animation = dynamic_cast<graphic::AnimatedImageGraphic*>(layer->Graphic.get())) {
                animation->setLoop(true);
                if (animation->isStopped()) animation->startPlaying();
            }
}

void TbJournal::setLoading(bool on) {
    if (on || !isLoadingMode()) return;
    // The level was shown by another way than the close button (the game ends, a level is
    // asked for at once): the waiting screen goes.
    abandonLoading();
    if (mWidgetManager != nullptr) mAppRef.KillDialog(kDialogId, true, false);
}

void TbJournal::showAsDialog() {
    if (isShown()) {
        // Still closing: the press opens it again rather than being lost under the closing book.
        (void)reopenWhileClosing();
        return;
    }
    waitForContent(20);
    if (!hasContent()) return;
    soundPlayedByApp = true;
    mAppRef.AddDialog(kDialogId, this);
    takeKeyboardFocus();
}

void TbJournal::update(float dt) {
    C2Journal::update(dt);
    if (isShown() && hoveredButton() == nullptr) setStandardCursor();
}

void TbJournal::setStandardCursor() {
    if (mAppRef.GetCursor() != 0) mAppRef.SetCursor(0);
}

} // namespace tb
