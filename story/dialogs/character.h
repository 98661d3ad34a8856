#pragma once

// Character: a figure of one still picture, moved, scaled, tinted and faded by the effectors of
// effects/effectors.h. Every time is in seconds from the moment an effector is attached.
//
// "Busy" is on while an appear, disappear, brighten or fade runs; each change of it calls
// busyChanged, on which the animated figure restarts its talking. A figure whose picture did not
// load draws nothing and its motions act on nothing.

#include "effects/image_graphics.h"
#include "story/dialogs/base_character.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class Character : public BaseCharacter {
public:
    // The picture is the application's image of that name (none when the path is empty or does
    // not load). The name table always passes a base scale of 1.0.
    Character(const std::string& picturePath, float baseScale);
    // A picture already in memory (may be null).
    Character(graphic::ImagePtr picture, float baseScale);
    ~Character() override;

    void update(float dt) override;
    void draw(Kit::Graphics* g) override;
    [[nodiscard]] bool isIdle() const override;
    [[nodiscard]] bool isAppearing() const override { return mAppearing; }
    [[nodiscard]] bool isDisappearing() const override { return mDisappearing; }
    void finishNow() override;
    void appear() override;
    // Only from the home point: a figure elsewhere stays where it is.
    void disappear() override;
    void dim() override;
    void highlight() override;
    // The picture's centre (offset folded in) lies less than 0.1 from the home point on both axes.
    [[nodiscard]] bool isAtHome() const override;
    // The picture's colour is the tint.
    [[nodiscard]] bool isDimmed() const override;
    void hideAway() override;
    void placeAtHome() override;
    // (width / 2 − anchor x, height / 2 − anchor y) of the picture.
    [[nodiscard]] Vec2f pictureOffset() const override;
    void reset() override;
    void fadeIn(float time) override;
    // Leaves the figure invisible where it stands.
    void fadeOut(float time) override;

    virtual void busyChanged(bool busy) {}

    [[nodiscard]] bool isBusy() const { return mBusy; }
    [[nodiscard]] graphic::ScaledWhenNeededImageGraphic* picture() const { return mPicture.get(); }
    [[nodiscard]] float baseScale() const { return mBaseScale; }

protected:
    void setPicture(graphic::ImagePtr image);
    void markBusy();
    void markNotBusy();
    // Steps the picture's effectors until all have finished (dropping them as they finish).
    void finishEffectors();

    boost::intrusive_ptr<graphic::ScaledWhenNeededImageGraphic> mPicture;
    float mBaseScale = 1.0f;
    bool mBusy = false;
    bool mAppearing = false;
    bool mDisappearing = false;
};
