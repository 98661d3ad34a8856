/*
 * Starts a zoom on the current board and supplies the handler that takes part in it. The handler
 * is told of each state through `onState` and polled through `update`. When there is a click
 * widget, holding turns into waiting, and the wait ends when `ButtonDepress` sets `mClicked`,
 * which the next `update` answers with zooming out. The follow-up actions run on the done state.
 * Input is unlocked for the wait and locked again by the click, so the two calls must stay paired.
 */
#include "scene/zoom_action.h"

#include "scene/object.h"

#include "effects/particle_system.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget.h"
#include "game/base_app.h"
#include "game/board_interface.h"
#include "game/sound/abstract_sound_system.h"
#include "game/text_parsing.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace ispy {

namespace {

// Null without an application or when it is not a `BaseApp`, so callers test the result.
BaseApp* gameApp() {
    return dynamic_cast<BaseApp*>(Kit::gAppBase);
}

// The logical screen, 1024 × 768 without an application.
Kit::Rect logicalScreen() {
    const Kit::KitAppBase* app = Kit::gAppBase;
    return Kit::Rect(0, 0, app != nullptr ? app->GetWidth() : 1024, app != nullptr ? app->GetHeight() : 768);
}

// Every emitter spawns from the pixels of the spot, and only those a player can see: a
// rectangle from data may be huge, and points outside the screen are never seen.
void spawnFromSpot(ParticlesWrapper& particles, const Kit::Rect& spot) {
    ParticleSystem* system = particles.getSystem();
    if (system == nullptr) return;
    const Kit::Rect screen = logicalScreen();
    // In 64 bits: x + width may pass the int range.
    const std::int64_t left = std::max<std::int64_t>(spot.mX, screen.mX);
    const std::int64_t top = std::max<std::int64_t>(spot.mY, screen.mY);
    // The spot is clipped to the screen: x = -10 with width 30 gives left 0 and right 20, hence 20
    // columns. A spot wholly outside gives left >= right or top >= bottom, and the emitters are
    // left with no spawn points.
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{spot.mX} + spot.mWidth, std::int64_t{screen.mX} + screen.mWidth);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{spot.mY} + spot.mHeight,
                                                       std::int64_t{screen.mY} + screen.mHeight);
    for (const std::unique_ptr<ParticleEmitter>& emitter : system->emitters()) {
        emitter->clearSpawnPoints();
        emitter->mTypeResp = 2;
        for (std::int64_t x = left; x < right; ++x)
            for (std::int64_t y = top; y < bottom; ++y)
                emitter->addSpawnPoint(static_cast<int>(x), static_cast<int>(y));
    }
}

bool isZoomKey(const char* type) {
    return compareNoCase(type, "zoom") == 0;
}

} // namespace

ISpyZoomActionHandler::ISpyZoomActionHandler(ZoomAction* action, const XmlNode& node) : mZoomAction(action) {
    Object* owner = action != nullptr ? action->mOwner : nullptr;
    if (isZoomKey(node.getString("action"))) {
        const TiXmlElement* element = node.element();
        Kit::AppLogToFile("zoom: <" + node.name() + "> at line " +
                          std::to_string(element != nullptr ? element->Row() : 0) +
                          " names \"zoom\" as its own action; the zoom inside its own list is not built");
        // The children are built one by one here because loading the list from the whole element
        // would also build its own "zoom" action.
        for (XmlNode child = node.child("Action"); child.isValid(); child.next())
            mActions.add(createAction(child.getString("name"), owner, child));
    } else {
        mActions.load(owner, node);
    }

    const XmlNode click = node.child("Click");
    if (click.isValid()) {
        const Kit::Rect spot = parseRect(click.getString("rect"));
        if (click.hasAttribute("path")) {
            // A file that does not load leaves a wrapper without a system, which does nothing.
            mParticles.reset(new ParticlesWrapper(click.getString("path")));
            spawnFromSpot(*mParticles, spot);
            mParticles->killParticles();
            mParticles->stop();
        }
        BaseApp* app = gameApp();
        if (app != nullptr && app->wiring.createClickWidget)
            mClickWidget = app->wiring.createClickWidget(spot, this);
    }
    mSoundZoomOut = node.getString("sound_zoom_out");
}

ISpyZoomActionHandler::~ISpyZoomActionHandler() {
    removeClickWidget();
}

// `mClickWidget` is owned here while the board only has it as a child, so it must leave the board
// before it is destroyed. Without a parent nothing happens, which lets the destructor call this
// after a click has already removed it.
void ISpyZoomActionHandler::removeClickWidget() {
    if (mClickWidget && mClickWidget->mParent != nullptr)
        mClickWidget->mParent->RemoveWidget(mClickWidget.get());
}

int ISpyZoomActionHandler::onState(int state) {
    switch (state) {
    case kHolding:
        if (!mClickWidget) return kHolding;
        if (mBoard != nullptr) {
            // Taken off first, so a widget still on a board from an earlier wait is not added
            // twice.
            removeClickWidget();
            mBoard->AddWidget(mClickWidget.get());
        }
        if (locksInput() && Kit::gAppBase != nullptr) Kit::gAppBase->UnlockInput();
        if (mParticles) mParticles->restart();
        // Cleared for each wait; a click left from the previous zoom would end this one at its
        // first update.
        mClicked = false;
        return kWaiting;
    case kZoomingOut:
        if (!mSoundZoomOut.empty()) {
            BaseApp* app = gameApp();
            if (app != nullptr && app->sfxSystem) app->sfxSystem->play(mSoundZoomOut);
        }
        return kZoomingOut;
    case kDone:
        // The owner is read now, when the actions run, not remembered from construction.
        mActions.run(mZoomAction != nullptr ? mZoomAction->mOwner : nullptr, true);
        return kDone;
    default:
        return state;
    }
}

int ISpyZoomActionHandler::update(int state, float dt) {
    if (mParticles) mParticles->update(dt);
    if (state == kWaiting) return mClicked ? kZoomingOut : kWaiting;
    return state;
}

void ISpyZoomActionHandler::draw(Kit::Graphics* g) {
    if (!mClicked && mParticles) mParticles->draw(g);
}

// Only records the click; the state itself changes in the next `update`. Removing the widget first
// keeps a second click from locking the input again.
void ISpyZoomActionHandler::ButtonDepress(int id) {
    if (id != kClickId) return;
    removeClickWidget();
    if (mParticles) mParticles->stop();
    mClicked = true;
    if (locksInput() && Kit::gAppBase != nullptr) Kit::gAppBase->LockInput();
}

void ZoomAction::execute() {
    BaseApp* app = gameApp();
    if (BoardInterface* board = app != nullptr ? app->getCurrentBoard() : nullptr) {
        // The board must be set before the zoom starts, because the holding state adds the click
        // widget to it. Without a current board the zoom is skipped, but the base execution still
        // runs.
        if (mHandler) mHandler->setBoard(board->boardWidget());
        board->startZoom(mSource, mDest, mTime, mDelay, mHandler.get());
    }
    Action::execute();
}

void ZoomAction::load(XmlNode node) {
    mSource = parseRect(node.getString("source"));
    mDest = parseRect(node.getString("dest"));
    mTime = node.getFloat("time");
    mDelay = node.getFloat("delay");
    // A repeated load drops the earlier handler even when the new element needs none. The new
    // handler's constructor reads `mOwner` for its action list, so the owner has to be set before
    // `load` is called.
    mHandler.reset();
    if (node.hasChild("Action") || node.hasChild("Click"))
        mHandler = std::make_unique<ISpyZoomActionHandler>(this, node);
    Action::load(node);
}

} // namespace ispy
