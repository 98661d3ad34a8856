/*
 * Fades a still picture of a window while the real one is hidden, then makes the actual change to
 * the widget tree. startMenuOpener fills in the opener, has it take its picture and hands it to
 * the manager; UpdateF then advances the fade, and its last step attaches or detaches the target.
 * Both normal completion and cancelling end in leave. A list of live openers lets a window being
 * destroyed reach those that still point at it.
 */
#include "menus/menu_widget_opener.h"

#include "base/logic_tick.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <vector>

namespace tb {

namespace {
// The openers alive now (main thread only), so that a deleted window can cancel them.
std::vector<MenuWidgetOpener*>& liveOpeners() {
    // The list holds plain pointers and owns nothing; the constructor and destructor keep it
    // matched to the living openers.
    static std::vector<MenuWidgetOpener*> openers;
    return openers;
}
} // namespace

MenuWidgetOpener::MenuWidgetOpener(BaseApp* app) : mApp(app) {
    // This size is also the size of the captured picture, so it has to be set before either start
    // method runs.
    if (mApp != nullptr) Resize(0, 0, mApp->GetWidth(), mApp->GetHeight());
    liveOpeners().push_back(this);
}

MenuWidgetOpener::~MenuWidgetOpener() {
    auto& openers = liveOpeners();
    openers.erase(std::remove(openers.begin(), openers.end(), this), openers.end());
}

void MenuWidgetOpener::cancelOpenersOf(const Kit::WidgetContainer* widget) {
    if (widget == nullptr) return;
    for (MenuWidgetOpener* opener : liveOpeners()) {
        // Both pointers are dropped even if only one matched, since the final step needs the two
        // together.
        if (opener->target == widget || opener->destination == widget) {
            opener->target = nullptr;
            opener->destination = nullptr;
            opener->mCancelled = true;
            // It leaves now rather than at its next update: at shutdown the windows are deleted
            // after the last update, and an opener waiting for one would be left behind.
            // Leaving only queues its deletion, so the list walked here stays as it is.
            if (!opener->mDone) opener->leave();
        }
    }
}

float MenuWidgetOpener::duration() const {
    return mApp != nullptr ? mApp->windowAnimationTime : 0.5f;
}

void MenuWidgetOpener::startOpening() {
    if (target == nullptr) return;
    // The target is made visible just for the capture and hidden again below; it joins its
    // destination only when the fade is over.
    target->SetVisible(true);
    picture = captureWidgetImage(target, mWidth, mHeight);
    picture->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, duration(), false, 0.0f, 255.0f)));
    target->SetVisible(false);
}

void MenuWidgetOpener::startClosing() {
    if (target == nullptr) return;
    // Captured before the visible flag is cleared. The target stays in its destination, unseen,
    // until the fade ends.
    picture = captureWidgetImage(target, mWidth, mHeight);
    picture->addEffector(
        graphic::EffectorPtr(new graphic::AlphaEffector(0.0f, duration(), false, 255.0f, 0.0f)));
    target->mVisible = false;
}

void MenuWidgetOpener::leave() {
    // Set first, so neither a later update nor a cancel makes the opener leave twice while it
    // waits for deletion.
    mDone = true;
    Kit::WidgetManager* manager = mApp != nullptr ? mApp->GetWidgetManager() : nullptr;
    if (mParent != nullptr) mParent->RemoveWidget(this);
    if (mApp != nullptr) mApp->SafeDeleteWidget(this);
    (void)manager;
}

void MenuWidgetOpener::UpdateF(float fraction) {
    if (mDone) return;
    if (mCancelled) {
        leave();
        return;
    }
    // With a fraction of 1 each update adds 0.01 s, so a 0.5 s fade takes about 50 updates.
    if (picture) picture->update(fraction * Kit::kTickSeconds);
    // An opener without a picture has nothing to fade and completes on its first update.
    if (!picture || picture->effectorsFinished()) {
        Kit::WidgetManager* manager = mApp != nullptr ? mApp->GetWidgetManager() : nullptr;
        if (target != nullptr && destination != nullptr) {
            if (opening) {
                destination->AddWidget(target);
                target->SetVisible(true);
                if (manager != nullptr) manager->SetFocus(target);
            } else {
                destination->RemoveWidget(target);
                if (manager != nullptr) manager->GotFocus();
            }
        }
        leave();
        return;
    }
    MarkDirty();
}

void MenuWidgetOpener::Draw(Kit::Graphics* g) {
    if (picture) picture->draw(g);
}

graphic::GraphicPtr captureWidgetImage(Kit::Widget* widget, int width, int height) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    // At least 1 by 1, so an opener without a size still gets a valid image.
    image->Create(std::max(width, 1), std::max(height, 1));
    image->Clear();
    image->SetImageMode(true, true);
    if (widget != nullptr) {
        Kit::Graphics g(image.get());
        widget->Draw(&g);
    }
    // The reference count lives in the image itself, so this second pointer shares it and the
    // image outlives the local one.
    auto* graphic = new graphic::ImageGraphic(graphic::ImagePtr(image.get()));
    graphic->setLeftTop(0.0f, 0.0f);
    return graphic::GraphicPtr(graphic);
}

MenuWidgetOpener* startMenuOpener(BaseApp* app, Kit::Widget* target, Kit::WidgetContainer* destination,
                                  bool opening) {
    auto* opener = new MenuWidgetOpener(app);
    opener->target = target;
    opener->destination = destination;
    opener->opening = opening;
    // The fields are set before the start call, which reads the target, and the opener joins the
    // manager only afterwards. Added without its picture, it would finish at its first update with
    // no fade.
    if (opening)
        opener->startOpening();
    else
        opener->startClosing();
    if (app != nullptr && app->GetWidgetManager() != nullptr) app->GetWidgetManager()->AddWidget(opener);
    return opener;
}

} // namespace tb
