#pragma once

// ispy::HighlightEffect: makes an object stand out while the player hovers over it or a hint
// points at it: particles rising from the object's opaque pixels (masked), particles along
// its outline, a free (special) particle system, a tint of its graphic and a cursor of its
// own. Named definitions live in the highlight registry (scene/highlight_registry.h); an
// object's `Highlight` element makes an effect, usually copies a definition into it by
// "type" and overrides parts of it.
//
// The scene interface starts the effect on hover and finishes it when the hover ends; it
// draws the particles of effects not drawn on their layer (drawParticles) and asks the effect
// to set the cursor (applyCursor). Between start and finish the effect sits in its owner's
// current layer's attached list.

#include "scene/effect.h"

#include "base/color.h"
#include "effects/graphic.h"
#include "effects/particles_wrapper.h"
#include "render/graphics/image.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit {
class MemoryImage;
}

namespace ispy {

class HighlightEffect : public Effect {
public:
    // Flag bits.
    static constexpr int kCursor = 0x1;           // "cursor"
    static constexpr int kMaskedParticles = 0x2;  // "MaskedParticles"
    static constexpr int kSpecialParticles = 0x4; // "SpecialParticles"
    static constexpr int kOutline = 0x8;          // "Outline"
    static constexpr int kColorize = 0x10;        // "Colorize"
    static constexpr int kMaskGiven = 0x20;       // "mask"; read by nothing
    static constexpr int kWithCursor = 0x40;      // the special system is not moved to the object
    static constexpr int kMaskGivenHere = 0x80;   // "mask"; cleared when settings are copied
    static constexpr int kCursorImage = 0x100;    // a custom cursor image goes with the cursor
    static constexpr int kAbsolute = 0x200;       // the special system is in screen coordinates
    static constexpr int kUseLayerMask = 0x400;   // spawn masks come from the layer's mask
    static constexpr int kAuto = 0x800;           // "auto"; kept and copied

    // The longest side of the temporary image the masked particles spawn from: "scale" and
    // "minMaskSide" come from data and would otherwise size it freely.
    static constexpr int kMaxMaskSide = 4096;

    // maskScale starts at the registry's default mask scale.
    explicit HighlightEffect(Object* owner = nullptr);
    ~HighlightEffect() override;

    // Attributes and children in the documented order; "type" first copies the registry's
    // definition of that name (nothing when there is none). Without an owner the effect keeps
    // the one it has.
    void load(Object* owner, const XmlNode& node) override;
    // With the owner's current layer L and its graphic G: active; the spawn masks rebuilt when
    // G's image (or L's mask with kUseLayerMask) differs from the one they were built from;
    // the colour saved and replaced (colorize without additive); the systems resumed and moved
    // to G's centre; attached to L. Without an owner, a current layer or a graphic nothing
    // happens.
    void start() override;
    void stop() override {}
    // Not active; the special and masked systems stop emitting (their particles live on), the
    // outline system is emptied and stopped; the colour comes back (colorize without additive).
    void finish() override;
    // The special, masked and outline systems and the outline graphic.
    void update(float dt) override;
    // The additive tint while active; the particles only with onLayer; the outline graphic.
    void draw(Kit::Graphics* g) override;
    // While active, never (the tint and the cursor are still wanted); afterwards, once every
    // system that exists has finished.
    [[nodiscard]] bool isFinished() override;

    // With kCursor and active: the application's cursor becomes cursorId (and with
    // kCursorImage and an image, that image for it); true. Otherwise false.
    bool applyCursor();
    // mask = the alpha of every pixel of the image file; unchanged when it does not load.
    void setMaskFromImage(const std::string& path);
    // The definition's settings, each particle system cloned, the mask copied, the cursor
    // image loaded anew; kMaskGivenHere cleared. Nothing for none.
    void copyFrom(const HighlightEffect* definition);
    // For the interface, when onLayer is false: the masked, special and outline systems
    // through the parent transform of the owner's current layer.
    void drawParticles(Kit::Graphics* g);
    // The live particles of all three systems removed and their emission stopped.
    void killParticles();

    [[nodiscard]] bool isActive() const { return active; }
    [[nodiscard]] int getFlags() const { return flags; }
    [[nodiscard]] bool isAuto() const { return (flags & kAuto) != 0; }
    // The size of the temporary image the masked particles last spawned from (0 × 0 when none
    // was made).
    [[nodiscard]] int maskImageWidth() const { return mMaskImageWidth; }
    [[nodiscard]] int maskImageHeight() const { return mMaskImageHeight; }
    // How many times the spawn masks were rebuilt.
    [[nodiscard]] int maskBuilds() const { return mMaskBuilds; }

    int flags = 0;
    int cursorId = -1;
    ParticlesWrapperPtr specialParticles;
    ParticlesWrapperPtr maskedParticles;
    ParticlesWrapperPtr outlineParticles;
    int alphaRef = 128;
    // width × height alpha bytes, row after row; empty when there is none.
    std::vector<std::uint8_t> mask;
    int maskWidth = 0;
    int maskHeight = 0;
    boost::intrusive_ptr<Kit::Image> sourceImage;
    std::unique_ptr<Kit::MemoryImage> outlineImage;
    bool onLayer = false;
    // Drawn over the object when present; nothing in this class creates it.
    graphic::GraphicPtr outlineGraphic;
    Kit::Color savedColor{255, 255, 255, 255};
    int outlineWidth = 3;
    float maskScale = 1.0f;
    int minMaskSide = 0;
    Kit::Color colorizeColor{255, 255, 255, 255};
    bool additive = false;
    bool active = false;
    std::string cursorImageName;
    boost::intrusive_ptr<Kit::Image> cursorImage;

private:
    void rebuildSpawnMasks(Layer* layer, graphic::Graphic* graphic);
    void buildMaskedSpawn(Layer* layer, graphic::Graphic* graphic, bool fromLayerMask);

    int mMaskImageWidth = 0;
    int mMaskImageHeight = 0;
    int mMaskBuilds = 0;
};

// Deletes a highlight effect where only a declaration is seen (the objects hold them).
struct HighlightEffectDeleter {
    void operator()(HighlightEffect* effect) const;
};
using HighlightEffectPtr = std::unique_ptr<HighlightEffect, HighlightEffectDeleter>;

} // namespace ispy
