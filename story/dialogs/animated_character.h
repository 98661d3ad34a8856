#pragma once

// AnimatedCharacter: a figure whose picture path names an XML file: a still picture ("Still"
// "path") plus groups of talk and idle animations ("Animations" / "Group" / "Anim", see
// complex_animated_group.h) drawn under the still while the figure is the speaker. The
// animations run only while the figure is animating: visible, neither appearing nor
// disappearing, the current speaker and idle.

#include "story/dialogs/character.h"
#include "story/dialogs/complex_animated_group.h"

#include <memory>
#include <string>
#include <vector>

class AnimatedCharacter : public Character {
public:
    // A file that does not load gives a figure without still picture and without groups.
    AnimatedCharacter(const std::string& xmlPath, float baseScale);
    ~AnimatedCharacter() override;

    void update(float dt) override;
    // The running animation of every group while animating, then the still on top.
    void draw(Kit::Graphics* g) override;
    // Also talk duration 0 and stopTalk.
    void reset() override;
    // Seconds of talking; every group starts in timed-talk mode.
    void startTalk(float duration) override;
    void stopTalk() override;
    void talkForever() override;
    // When the figure stops being busy and is animating, every group restarts talking.
    void busyChanged(bool busy) override;

    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] float talkDuration() const { return mTalkDuration; }
    [[nodiscard]] const std::vector<std::unique_ptr<ComplexAnimatedGroup>>& groups() const { return mGroups; }

private:
    // The picture's left-top in parent coordinates.
    [[nodiscard]] Vec2f leftTop() const;
    void setAllModes(int mode);

    std::vector<std::unique_ptr<ComplexAnimatedGroup>> mGroups;
    float mTalkDuration = 0;
};
