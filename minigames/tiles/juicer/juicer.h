#pragma once

// GameMatch3Juicer::Juicer: the machine beside the juicer's grid. Every matched element comes back
// as a flying fruit (a copy of its picture) that spirals into the cup along splines while the cup
// shakes; its juice pours into the glass that accepts its type; a full glass bubbles, sparkles and
// slides off to the right. When every glass has left, the board is solved. Everything shown is
// layers of the board's level, found by name or created here.
//
// Data outside the usual limits is played safely: a "Glass" id outside 1..glassCount is ignored
// (one log line), "glassCount" is held to kMaxGlasses, missing glass or cup layers skip their
// picture steps (the glass still runs its states), no "spiral" spline leaves the "nearJuicer"
// path alone, a path of fewer than two points gives no move, a pour of 0 juice or at a speed of 0
// or less completes at once, a capacity of 0 or less counts as full, and without glasses a fruit
// pours nothing.

#include "base/geometry.h"
#include "effects/natural_cubic_spline.h"
#include "game/vectors.h"

#include <map>
#include <string>
#include <vector>

class Match3ElementTypes;
class XmlNode;

namespace graphic {
class Graphic;
}

namespace ispy {
class Layer;
class Level;
} // namespace ispy

namespace GameMatch3Juicer {

// What the machine asks of its board.
class JuicerOwner {
public:
    // The regular refill's weight table (the "coeff" table); null when there is none.
    [[nodiscard]] virtual Match3ElementTypes* refillTable() = 0;
    // Whether the skip button was pressed: no glass-full help after that.
    [[nodiscard]] virtual bool skipPressed() const = 0;
    // Shows a help sequence of the board (forced).
    virtual void showHelp(const std::string& name) = 0;
    // Points the first tip of a help sequence at a screen rectangle (its arrow's tip on the
    // rectangle's left edge, halfway down); nothing when the board has no such help.
    virtual void aimHelp(const std::string& /*name*/, const Kit::Rect& /*target*/) {}

protected:
    ~JuicerOwner() = default;
};

struct JuicerGlass {
    enum State { Filling = 0, Full = 1, Leaving = 2, Gone = 3 };

    std::string name; // "glass" + the id's text
    int state = Filling;
    float juice = 0;
    float capacity = 0;
    float fillFraction = 0;
    ispy::Layer* shadowLayer = nullptr; // the level's; null when missing
    ispy::Layer* backLayer = nullptr;
    ispy::Layer* frontLayer = nullptr;
    ispy::Layer* juiceLayer = nullptr;
    Vec2f juiceOrigin;
    ispy::Layer* drippingLayer = nullptr; // created here, owned by the level
    ispy::Layer* bubblesLayer = nullptr;
    ispy::Layer* glassFullLayer = nullptr;
    std::vector<std::string> acceptedTypes;
    bool pouring = false;
    std::vector<float> pendingPours;
    float pourTotal = 0;
    float pourDuration = 0;
    float pourElapsed = 0;
    float pourStartJuice = 0;
};

struct FlyingFruit {
    enum State { Flying = 0, Waiting = 1, PourNow = 2, Done = 3 };

    std::string type;
    int glassIndex = 0;
    ispy::Layer* layer = nullptr; // the level's; null once queued for deletion
    int state = Flying;
    float delay = 0;
    float delayElapsed = 0;
    float flightElapsed = 0;
    bool quakeTriggered = false;
};

struct JuicerQuake {
    int step = 0;
    bool active = false;
    ispy::Layer* cupFront = nullptr;
    ispy::Layer* cupBack = nullptr;
    float duration = 0;
    float elapsed = 0;
    std::vector<graphic::Graphic*> graphics; // the cup pictures that exist, front first
};

class Juicer {
public:
    static constexpr int kMaxGlasses = 16;
    // Fruits past this much flight add to the cup's shaking.
    static constexpr float kQuakeAfter = 1.5f;
    static constexpr float kSkipSpeedFactor = 20.0f;

    Juicer() = default;
    virtual ~Juicer() = default;
    Juicer(const Juicer&) = delete;
    Juicer& operator=(const Juicer&) = delete;

    // Reads the "Juicer" element and builds the glasses and their particle layers in `level`.
    virtual void load(JuicerOwner* owner, ispy::Level* level, const XmlNode& node);
    // One fruit of the type from the matched element's picture. Copies what it needs (image,
    // place, centre) during the call: the element is deleted right after.
    virtual void throwFruit(const std::string& type, const graphic::Graphic& picture);
    // Fruits, glasses, then the quake.
    virtual void update(float dt);
    // Every glass gone (true without glasses).
    [[nodiscard]] virtual bool allGlassesGone() const;
    virtual void onGlassFull(JuicerGlass& glass);
    virtual void onGlassLeft(JuicerGlass& glass);
    // The skip: pours at twenty times the speed, every glass topped up, leaving in half the time.
    void fastFinish();

    // The juice level v of a glass: fill fraction and the juice picture rising from a fixed
    // bottom edge.
    void setJuiceLevel(JuicerGlass& glass, float v);

    JuicerOwner* owner = nullptr; // not owned
    ispy::Level* level = nullptr; // not owned
    std::vector<JuicerGlass> glasses;
    std::map<std::string, float> juicePerType;
    std::map<std::string, int> glassOfType;
    im::NaturalCubicSpline nearJuicerSpline;
    std::vector<im::NaturalCubicSpline> spiralSplines;
    Kit::TPoint<int> splinesOffset;
    float glassYScaleMin = 0;
    float juicePourSpeed = 0;
    Kit::TPoint<int> drippingOffset;
    std::vector<FlyingFruit> fruits;
    int fruitCounter = 0;
    JuicerQuake quake;
    float quakeEffectDuration = 0;
    float animationTimeScale = 1.0f;
    Vec2f glassRelativeOffset;
    std::string bubblesPath;
    std::string glassFullPath;
    int glassesLeft = 0;
    int glassesFilled = 0;

private:
    void loadGlass(const XmlNode& glassNode);
    void updateFruits(float dt);
    void updateGlass(JuicerGlass& glass, std::size_t index, float dt);
    void startLeaving(JuicerGlass& glass, std::size_t index);
    void updateQuake(float dt);
    ispy::Layer* particleLayer(const std::string& name, const std::string& path,
                               const std::string& relativeTo, Vec2f at);
};

} // namespace GameMatch3Juicer
