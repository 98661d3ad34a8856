#pragma once

// The widgets that draw what hangs at the mouse. CursorWidget draws the inventory item the
// player holds (centred on the mouse, after a short flight from where it was taken) and an
// optional overlay graphic; CursorWidgetNew also draws the cursor set's current cursor when
// that cursor is a graphic the widget draws. The application keeps one CursorWidgetNew above
// every other widget for the whole run.

#include "effects/graphic.h"
#include "framework/widgets/widget.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <list>
#include <optional>

namespace Cursors {
class CursorContainer;
}

class CursorWidget : public Kit::Widget {
public:
    // Seconds a picked-up item flies from where it was taken to the mouse.
    static constexpr float kFlightTime = 0.4f;
    static constexpr int kZOrder = 30000;

    // The mouse point in logical coordinates; false when it cannot be read.
    using MouseSource = std::function<bool(Kit::Point&)>;

    CursorWidget();
    ~CursorWidget() override = default;

    // With a start point a pick-up flight from there is queued. The image (null: none) becomes
    // the held item, centred on the mouse.
    void setHeldItem(const boost::intrusive_ptr<Kit::Image>& image, std::optional<Kit::Point> start);
    void clearHeldItem();
    virtual void setOverlayGraphic(graphic::Graphic* overlay);

    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;

    // Where the mouse is: the cursor wrapper's screen point (its modifiers applied), in the
    // main window's client coordinates, mapped by the widget manager to logical ones. Tests
    // replace it.
    void setMouseSource(MouseSource source) { mMouseSource = std::move(source); }
    [[nodiscard]] bool mousePoint(Kit::Point& point) const;

    struct Flight {
        Kit::Point start;
        bool startGiven = false;
        boost::intrusive_ptr<Kit::Image> previousImage;
        boost::intrusive_ptr<Kit::Image> newImage;
        float elapsed = 0;
    };

    graphic::Graphic* mHeldGraphic = nullptr;
    boost::intrusive_ptr<Kit::Image> mHeldImage;
    graphic::Graphic* mOverlay = nullptr;
    Kit::Point mItemOffset;
    Kit::Point mLastItemPos;
    // Off: nothing is drawn while the cursor set is locked.
    bool mDrawWhileLocked = false;
    std::list<Flight> mFlights;
    bool mItemShown = true;
    // The cursor set whose lock the held item respects (null: none).
    Cursors::CursorContainer* mContainer = nullptr;

protected:
    // Advances the first flight by the step; true when there was one.
    bool advanceFlight(float step);
    void drawHeldItem(Kit::Graphics* g, int x, int y);

private:
    MouseSource mMouseSource;
};

class CursorWidgetNew : public CursorWidget {
public:
    // The container must outlive the widget.
    explicit CursorWidgetNew(Cursors::CursorContainer& container);

    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
};
