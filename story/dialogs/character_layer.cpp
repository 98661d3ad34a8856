/*
 * Passes a layer's draw call on to the figure it holds.
 */
#include "story/dialogs/character_layer.h"

#include "story/dialogs/base_character.h"

void CharacterLayer::draw(Kit::Graphics* g) {
    if (mCharacter) mCharacter->draw(g);
}
