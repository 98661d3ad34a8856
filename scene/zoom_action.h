#pragma once

// The "zoom" action: the current board zooms the view from one rectangle of the screen into
// another, holds, optionally waits for a click on a marked spot (highlighted by particles),
// zooms back out and then runs a list of actions. The board does the zooming (ZoomRun,
// game/zoom_handler.h); the action's handler takes part through ZoomHandler.

#include "scene/action.h"
#include "scene/action_list.h"

#include "base/geometry.h"
#include "effects/particles_wrapper.h"
#include "framework/widgets/button_listener.h"
#include "game/zoom_handler.h"

#include <memory>
#include <string>

namespace Kit {
class Widget;
class WidgetContainer;
} // namespace Kit

namespace ispy {

class ZoomAction;

class ISpyZoomActionHandler : public ZoomHandler, public Kit::ButtonListener {
public:
    // The spot's button id, as the click widget reports it.
    static constexpr int kClickId = 100;

    // Built from the zoom element, for its action (whose owner runs the list):
    // 1. the action list from the element's "action" attribute and `Action` children; an
    //    element whose own "action" is "zoom" would build itself again inside that list
    //    without end, so that one action is left out and one log line names the element;
    // 2. with a `Click` child: the spot is its "rect"; with its "path", particles of that
    //    file spawn from every pixel of the spot inside the logical screen and start stopped;
    //    the click widget comes from the application's wiring (none without one: the zoom
    //    then does not wait);
    // 3. "sound_zoom_out".
    ISpyZoomActionHandler(ZoomAction* action, const XmlNode& node);
    // Takes the click widget off the board it was added to.
    ~ISpyZoomActionHandler() override;

    // 1 → 1; 2 → with a click widget: the widget joins the board, the input lock is given
    // back for the wait, the particles start again from time 0, not clicked, 5; without one
    // 2; 3 → sound_zoom_out played when set, 3; 4 → the actions run for the zoom action's
    // owner (deferral allowed), 4; any other state unchanged.
    int onState(int state) override;
    // The particles advance; in state 5 the answer is 3 once the spot was clicked, else 5;
    // in every other state the state itself.
    int update(int state, float dt) override;
    // The particles while the spot is not clicked.
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] bool locksInput() override { return true; }
    // Button 100: the click widget leaves the board, the particles stop, clicked, and the
    // input is locked again through the zoom-out. Other ids do nothing.
    void ButtonDepress(int id) override;

    // The board the next zoom runs on (the zoom action sets it when it starts one).
    void setBoard(Kit::WidgetContainer* board) { mBoard = board; }

    ActionList mActions;
    ZoomAction* mZoomAction = nullptr;
    std::unique_ptr<Kit::Widget> mClickWidget;
    bool mClicked = false;
    ParticlesWrapperPtr mParticles;
    std::string mSoundZoomOut;

private:
    void removeClickWidget();

    Kit::WidgetContainer* mBoard = nullptr;
};

class ZoomAction : public Action {
public:
    // The current board starts a zoom (source, dest, time, delay, handler), which it ignores
    // while it zooms already; then the base execution. The action does not wait for the zoom.
    void execute() override;
    // "source", "dest" (x, y, width, height), "time", "delay" (seconds); a handler when the
    // element has an `Action` or a `Click` child; then the common attributes.
    void load(XmlNode node) override;

    Kit::Rect mSource;
    Kit::Rect mDest;
    float mTime = 0;
    float mDelay = 0;
    std::unique_ptr<ISpyZoomActionHandler> mHandler;
};

} // namespace ispy
