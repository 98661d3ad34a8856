#pragma once

// A scene layer that draws one figure of a board's cast, so the figure stands between the
// level's own layers (a cast's "insertAfterLayer"). Every other layer operation is the
// layer's own.

#include "scene/layer.h"

class BaseCharacter;

class CharacterLayer : public ispy::Layer {
public:
    // The figure is not owned (the character name table owns it); null draws nothing.
    explicit CharacterLayer(BaseCharacter* character) : mCharacter(character) {}

    void draw(Kit::Graphics* g) override;

    BaseCharacter* mCharacter;
};
