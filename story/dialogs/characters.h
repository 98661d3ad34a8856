#pragma once

// Characters: the cast of one board, from the board file's "Characters" element, with the
// cast-wide settings of "globals.xml" "Dialog". It brings speakers in, dims the others, swaps
// speakers with a cross-fade and sends everybody away, and tells its owner through
// CharactersHandler when the figures have come to rest. A figure's index is its place in the
// board file: a "character" that yields no figure keeps its place as a null entry, on which
// every operation does nothing.
//
// As the board's CharactersInterface (boards/board_seams.h): `indexOfCharacterNamed` is
// `indexOf` and `setSkipped` is `setHidden`.
//
// Threads: built with its board on the level-loading thread, then used on the main thread.

#include "base/color.h"
#include "boards/board_seams.h"
#include "effects/particles_wrapper.h"
#include "story/dialogs/base_character.h"

#include <string>
#include <utility>
#include <vector>

class XmlNode;
namespace Kit {
class Graphics;
}
namespace ispy {
class Level;
}

// What the cast tells its owner once every figure is idle after a transition.
class CharactersHandler {
public:
    virtual ~CharactersHandler() = default;
    // At least one figure was appearing.
    virtual void charactersAppeared() = 0;
    // Figures were disappearing and none appearing.
    virtual void charactersLeft() = 0;
    // After setSpeaker changed the speaker.
    virtual void speakerChanged(int speaker) = 0;
};

class Characters : public CharactersInterface {
public:
    // Reads "globals.xml" "Dialog" (missing settings read 0), then every "character" child of
    // the node. The owner (not owned) may be null.
    Characters(const XmlNode& node, CharactersHandler* owner);
    Characters(const Characters&) = delete;
    Characters& operator=(const Characters&) = delete;
    ~Characters() override;

    // Null for an index out of range, or for a character that has no figure.
    [[nodiscard]] BaseCharacter* getCharacter(int index) override;
    // The first figure of that name; the list size when none.
    [[nodiscard]] int indexOf(const std::wstring& name) const;
    // The home x of that figure is at most 400.
    [[nodiscard]] bool isOnLeft(const std::wstring& name) const;
    // Null when there is none.
    [[nodiscard]] BaseCharacter* currentSpeaker() const;
    [[nodiscard]] int currentSpeakerIndex() const { return mCurrentSpeaker; }
    void setCurrent(int index);
    // The figure appears; one standing within 100 of its home x walks out; the others dim.
    void selectSpeaker(int index);
    // Nothing for the current speaker; else it brightens, the others dim, and speakerChanged
    // follows once all are idle.
    void setSpeaker(int index);
    void hideOthers(int index);
    void hideAll();
    // Ends every motion at once and reports as if it had ended by itself.
    void finishAll();
    [[nodiscard]] bool anyAppearing() const;
    [[nodiscard]] bool anyDisappearing() const;
    [[nodiscard]] bool anyBusy() const;
    // Writes this cast's settings into its figures (shared with other boards' casts), then
    // sends every figure away, unseen: the start of each of its dialogs.
    void reset();
    // The speaker fades out and the figure at the index fades in on their home points over
    // `time` seconds; a particle file (screen-centred coordinates) plays over them.
    void swapSpeaker(float time, const std::string& particlesPath, int index);
    void setHidden(int index, bool hidden);
    [[nodiscard]] bool isHidden(int index) const;
    // Seconds.
    void update(float dt);
    void draw(Kit::Graphics* g);
    // A CharacterLayer per "insertAfterLayer", right after the layer of that name.
    void insertLayers(ispy::Level& level) override;

    [[nodiscard]] int indexOfCharacterNamed(const std::wstring& name) override { return indexOf(name); }
    void setSkipped(int index, bool on) override { setHidden(index, on); }

    [[nodiscard]] int size() const { return static_cast<int>(mCharacters.size()); }
    [[nodiscard]] const Kit::Color& backgroundColor() const { return mBackgroundColor; }
    [[nodiscard]] int blurCoefficient() const { return mBlurCoefficient; }
    [[nodiscard]] int darkness() const { return mDarkness; }
    [[nodiscard]] bool isLeaving() const { return mLeaving; }
    [[nodiscard]] bool hasLeft() const { return mLeft; }
    [[nodiscard]] const ParticlesWrapper* swapParticles() const { return mSwapParticles.get(); }
    [[nodiscard]] const std::vector<std::pair<int, std::string>>& layerInsertions() const {
        return mLayerInsertions;
    }

private:
    // "globals.xml" "Dialog" "blur": the screenshot's blur radius and brightness divisor.
    void readBlur(const XmlNode& blur);
    void applyPlacement(std::size_t index);
    [[nodiscard]] BaseCharacter* at(int index) const;

    std::vector<BaseCharacter*> mCharacters; // not owned; null for a character without figure
    // What this cast read for each figure. The figures are the name table's, shared by every
    // board, and the next level's board is built on the loading thread while this one plays:
    // the settings go into the figures only when this cast's dialog starts (reset, main thread).
    struct Placement {
        float walkTime = 0;
        float transitionTime = 0;
        float dimXScale = 0;
        float dimYScale = 0;
        Vec2f home;
        Vec2f away;
        bool reducing = true;
    };
    std::vector<Placement> mPlacements; // one per entry of mCharacters
    Kit::Color mTint{0, 0, 0, 0};
    Kit::Color mBackgroundColor{0, 0, 0, 0};
    int mCurrentSpeaker = -1;
    int mCount = 0;
    CharactersHandler* mOwner = nullptr;
    bool mSpeakerChangePending = false;
    ParticlesWrapperPtr mSwapParticles;
    std::vector<int> mHidden;
    std::vector<std::pair<int, std::string>> mLayerInsertions; // figure index, layer name
    int mBlurCoefficient = 0;
    int mDarkness = 0;
    bool mLeaving = false;
    bool mLeft = false;
};
