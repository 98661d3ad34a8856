#pragma once

// C2FoundEffect: the game's found-object flight. The found picture pops (a small one grows to
// twice its size, a large one shrinks to half), turns semi-transparent, then flies along a
// curve through its flight area's spline to the task panel or the inventory, turning once and
// trailing particles, and fades out on arrival. One prototype per scene interface holds the
// settings of the interface file's "FoundEffect" element; every found object gets a copy that
// drives its flight and hands its trail to a finish handler when it ends.

#include "hidden_object/interface.h"

#include "effects/natural_cubic_spline.h"
#include "effects/particles_wrapper.h"
#include "game/vectors.h"

#include <array>
#include <string>

class XmlNode;

namespace Kit {
class Graphics;
}

namespace ispy {
class Object;
}

class C2FoundEffect : public ispy::Interface::FoundData {
public:
    // Told once, by update, when the flight has ended; it may take the trail.
    class C2FoundEffectFinishHandler {
    public:
        virtual ~C2FoundEffectFinishHandler() = default;
        virtual void foundEffectFinished(C2FoundEffect* record) = 0;
    };

    // One of the nine screen rectangles of the 3 × 3 grid: the spline a picture starting there
    // flies through, and the time of that part of the flight.
    struct FlightArea {
        Kit::Rect rect;
        im::NaturalCubicSpline spline;
        float time = 0;
    };
    using FlightAreas = std::array<FlightArea, 9>;

    // A picture wider or higher than this shrinks when it pops; a smaller one grows.
    static constexpr int kPopSizeLimit = 70;
    static constexpr int kSplineGranularity = 48;

    // The prototype: no object, no trail.
    C2FoundEffect();
    // A copy for a found object: the prototype's fly size and delay and a clone of its trail,
    // which starts stopped when there is a delay. No handler yet.
    C2FoundEffect(const C2FoundEffect& prototype, ispy::Object* object);
    ~C2FoundEffect() override;

    // The prototype's settings from the "FoundEffect" element: "particles" (particle file),
    // "particle_delay" (seconds), "fly_size" (pixels).
    void load(const XmlNode& node);

    // The nine areas of a screen of that size in row-major order, with the splines and times of
    // the element's "Spline" children ("area" 1 to 9, "time", "path"). An entry naming no area
    // is ignored; an area no entry names keeps no control points and time 0.
    [[nodiscard]] static FlightAreas loadFlightAreas(const XmlNode& node, int screenWidth, int screenHeight);

    // Sets the flight up on the object's current layer, towards the target point (screen
    // coordinates). Nothing without a layer with a graphic.
    void buildFlight(Vec2f target, const FlightAreas& areas);

    // The trail, then the layer.
    void draw(Kit::Graphics* g) override;
    // Every effector of the layer's graphic has finished (true without one).
    [[nodiscard]] bool isFinished() override;
    // The layer, the trail moved to the picture and started after the delay, the trail's own
    // step; at the end the trail stops emitting and the handler is told (once).
    void update(float seconds) override;

    void setFinishHandler(C2FoundEffectFinishHandler* handler) { mFinishHandler = handler; }
    [[nodiscard]] C2FoundEffectFinishHandler* getFinishHandler() const { return mFinishHandler; }
    // Hands the trail over (the record keeps none).
    [[nodiscard]] ParticlesWrapperPtr takeParticles() { return std::move(mParticles); }

    [[nodiscard]] float getFlySize() const { return mFlySize; }
    [[nodiscard]] float getParticleDelay() const { return mParticleDelay; }
    [[nodiscard]] const std::string& getParticlesPath() const { return mParticlesPath; }
    // The path built for the flight (empty before buildFlight).
    [[nodiscard]] const im::NaturalCubicSpline& getPath() const { return mPath; }
    // The end of the flight: the area's time + 0.8 s (0 before buildFlight).
    [[nodiscard]] float getFlightEnd() const { return mFlightEnd; }

private:
    std::string mParticlesPath;
    float mFlySize = 0;
    float mParticleDelay = 0;
    C2FoundEffectFinishHandler* mFinishHandler = nullptr;
    im::NaturalCubicSpline mPath;
    float mFlightEnd = 0;
    bool mFinishTold = false;
};
