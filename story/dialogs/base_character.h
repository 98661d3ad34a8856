#pragma once

// BaseCharacter: the on-screen body of one talking character, driven by a board's cast
// (characters.h) and asked to talk by the dialog player. The base does nothing; Character
// moves a still picture with effectors, AnimatedCharacter adds talk and idle animations.
// Figures are made and owned by the character name table (character_name_table.h) and shared
// by every board that uses the name; a cast writes the points and times below before use.
//
// As the board's CharacterInterface (boards/board_seams.h), `hide` is `disappear` and `draw`
// draws the figure at its board position.

#include "base/color.h"
#include "boards/board_seams.h"
#include "game/vectors.h"

#include <string>

namespace Kit {
class Graphics;
}

class BaseCharacter : public CharacterInterface {
public:
    BaseCharacter() = default;
    BaseCharacter(const BaseCharacter&) = delete;
    BaseCharacter& operator=(const BaseCharacter&) = delete;
    ~BaseCharacter() override = default;

    // Seconds.
    virtual void update(float dt) {}
    void draw(Kit::Graphics* g) override {}
    [[nodiscard]] virtual bool isIdle() const { return false; }
    [[nodiscard]] virtual bool isAppearing() const { return false; }
    [[nodiscard]] virtual bool isDisappearing() const { return false; }
    virtual void finishNow() {}
    virtual void appear() {}
    virtual void disappear() {}
    virtual void dim() {}
    virtual void highlight() {}
    [[nodiscard]] virtual bool isAtHome() const { return false; }
    [[nodiscard]] virtual bool isDimmed() const { return false; }
    virtual void hideAway() {}
    virtual void placeAtHome() {}
    // What the cast adds to a configured left-top point to get the home point.
    [[nodiscard]] virtual Vec2f pictureOffset() const { return Vec2f(0, 0); }
    virtual void reset() { mSpeaker = false; }
    // Seconds.
    virtual void fadeIn(float time) {}
    virtual void fadeOut(float time) {}
    // Seconds of talking before the figure falls back to idling.
    virtual void startTalk(float duration) {}
    virtual void stopTalk() {}
    virtual void talkForever() {}

    void hide() override { disappear(); }

    void setName(const std::wstring& name) { mName = name; }
    [[nodiscard]] const std::wstring& name() const { return mName; }

    float mWalkTime = 1.0f;       // seconds of walking in and out
    float mTransitionTime = 1.0f; // seconds of dimming and brightening
    float mDimXScale = 1.0f;
    float mDimYScale = 1.0f;
    Vec2f mAwayPoint;                     // picture centre out of the scene
    Vec2f mHomePoint;                     // picture centre in the scene
    Kit::Color mTint{255, 255, 255, 255}; // the colour of a dimmed figure
    std::wstring mName;
    bool mSpeaker = false;
    // Walking moves and scales the figure; off, it only fades in and out on its home point.
    bool mReducingEnabled = true;
};
