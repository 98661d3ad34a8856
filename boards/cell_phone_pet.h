#pragma once

// What the cell phone uses of the virtual pet, which lives above boards/: the pet's view on the
// phone screen and the few answers of the pet data that decide when that view shows. The pet
// library derives its phone view from CellPhonePetView, implements CellPhonePetData over its
// process-wide pet data and installs it with setCellPhonePetData at start-up; until then (and
// whenever the pet feature is off) there is no pet data and the phone makes no view.

#include "base/geometry.h"

#include <memory>

class XmlNode;
namespace Kit {
class Graphics;
}

// The pet's view inside the phone. Owned by the phone, which feeds it frame time, draw calls
// and clicks while it is visible.
class CellPhonePetView {
public:
    virtual ~CellPhonePetView() = default;
    virtual void setVisible(bool visible) = 0;
    [[nodiscard]] virtual bool isVisible() const = 0;
    // The frame's fraction of a logic tick (0.01 s each).
    virtual void update(float fraction) = 0;
    // In the phone's coordinates.
    virtual void draw(Kit::Graphics* g) = 0;
    virtual void mouseUp(int x, int y, int clickCount) = 0;
    virtual void stopAnimation() = 0;
    virtual void reset() = 0;
    // A pet's call is on the phone now.
    [[nodiscard]] virtual bool isCalling() const { return false; }
};

// The pet data as the phone sees it.
class CellPhonePetData {
public:
    // The states in which the pet shows on the phone: no care yet in the level, and the care
    // over or its screen closed.
    static constexpr int kIdleState = 0;
    static constexpr int kPhoneState = 1;

    virtual ~CellPhonePetData() = default;
    [[nodiscard]] virtual int state() const = 0;
    [[nodiscard]] virtual bool hasActivePets() const = 0;
    // A new view initialised with the phone's screen rectangle (phone coordinates), the
    // interface document's "TamaPhoneView" element and the caller's value; null when the pet
    // library cannot make one.
    [[nodiscard]] virtual std::unique_ptr<CellPhonePetView>
    createPhoneView(const Kit::Rect& screen, const XmlNode& element, int value) = 0;
    // The view hears the pet data's messages whose ids lie strictly between the bounds.
    virtual void subscribe(CellPhonePetView* view, int lowerExclusive, int upperExclusive) = 0;
    // The view hears nothing more (it is being deleted).
    virtual void unsubscribe(CellPhonePetView* view) = 0;
};

// The process's pet data for the phone, or null (the pet feature off, or no pet library). Not
// owned; the installer keeps it alive while phones exist and runs on the main thread.
[[nodiscard]] CellPhonePetData* cellPhonePetData();
void setCellPhonePetData(CellPhonePetData* data);
