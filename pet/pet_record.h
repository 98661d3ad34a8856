#pragma once

// TamagotchiStuff::PetRecord: one pet as the laboratory shows it. It owns the pet's animation
// table (named animations cut out of the pet layer's own frame animation, each with a chance),
// picks the next idle animation for the pet's mood and plays mood transitions; it makes the
// pet's state layer (happiness bar and rising ideas), which the scene owns once appended.
//
// Animation names: "<mood>_idle..." is an idle animation of that mood, "<mood>_to_<mood>" the
// transition between two moods; moods are "sad", "norm" and "happy".

#include "effects/frame_animation.h"

#include <map>
#include <string>

class XmlNode;
namespace Kit {
class Image;
}
namespace graphic {
class AnimatedImageGraphic;
}
namespace ispy {
class Layer;
class Level;
class Object;
} // namespace ispy

namespace TamagotchiStuff {

class PetStateLayer;

class PetRecord {
public:
    PetRecord();
    ~PetRecord();
    PetRecord(const PetRecord&) = delete;
    PetRecord& operator=(const PetRecord&) = delete;

    // Reads a "Pet" element of the view file against the scene: the layer and object named
    // like the pet, the "Anim" table (a later name replaces an earlier one), a stub named
    // action on an object without any, and the state layer from "Status" appended to the
    // scene. A name that matches no animated scene layer gives no animations (one log line).
    void loadFromXml(const XmlNode& pet, ispy::Level& scene, Kit::Image* barBack, Kit::Image* barFront);
    // The idle pick, once per frame, only while the layer's animation is not running: the
    // first idle of the mood right after a transition, the only one when there is one, else
    // a weighted choice by the chances with platform::Rand (uniform when they sum to 0).
    void update();
    // Without animation the transition mark is cleared. Unless a transition was running the
    // current animation stops; with animation "<old>_to_<new>" plays when the table has it and
    // the next idle pick takes the first idle of the new mood.
    void setMoodLevel(bool animate, int level);
    // The pet data has a pet of this name and it is freed.
    [[nodiscard]] bool isPetActive() const;

    bool mTooltipShown = false;
    std::string mName;
    int mMoodLevel = -1;
    bool mInTransition = false;
    // Owned by the scene once appended; null without "Status".
    PetStateLayer* mStateLayer = nullptr;
    ispy::Layer* mLayer = nullptr;
    ispy::Object* mObject = nullptr;
    std::map<std::string, graphic::FrameAnimation> mAnimations;
    std::map<std::string, int> mChances;

private:
    [[nodiscard]] graphic::AnimatedImageGraphic* animatedGraphic() const;
    void play(const graphic::FrameAnimation& animation);
};

} // namespace TamagotchiStuff
