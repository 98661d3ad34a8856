/*
 * Lights up an object with particles, an outline, a colour or a cursor, working on the graphic of
 * its current layer. load copies a shared definition and lays the node's own settings over it;
 * start then builds the spawn masks, saves and replaces the graphic's colour and attaches the
 * effect to the layer. After finish the effect can still be updated and drawn until isFinished
 * finds the last particles gone. The bits in flags decide which parts take part, and onLayer
 * decides whether draw or drawParticles paints the particles.
 */
#include "scene/highlight_effect.h"

#include "scene/highlight_registry.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "effects/alpha_masks.h"
#include "effects/graphic.h"
#include "framework/app/kit_app_base.h"
#include "game/app_images.h"
#include "game/geometry_utils.h"
#include "game/value_readers.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>

namespace ispy {

namespace {

void setBit(int& flags, int bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

// A scaled side truncated to int, kept inside 0..kMaxMaskSide whatever the data says.
int scaledSide(int side, float scale) {
    // The product is tested as a double before the cast, because converting NaN or an oversized
    // value to int is undefined. Below the cap, a side of 50 at scale 0.25 is 12.5 and becomes 12.
    const double value = static_cast<double>(side) * static_cast<double>(scale);
    if (!std::isfinite(value) || value <= 0.0) return 0;
    if (value >= HighlightEffect::kMaxMaskSide) return HighlightEffect::kMaxMaskSide;
    return static_cast<int>(value);
}

// Each effect runs its own copy, so moving or stopping it does not disturb the definition's
// system; a null pointer stays null.
ParticlesWrapperPtr cloneOf(const ParticlesWrapperPtr& system) {
    return system ? system->clone() : ParticlesWrapperPtr();
}

} // namespace

void HighlightEffectDeleter::operator()(HighlightEffect* effect) const {
    delete effect;
}

HighlightEffect::HighlightEffect(Object* owner) : maskScale(getHighlightRegistry().maskscale) {
    mOwner = owner;
}

HighlightEffect::~HighlightEffect() = default;

void HighlightEffect::load(Object* owner, const XmlNode& node) {
    if (owner != nullptr) mOwner = owner;
    // The definition has to come first: copyFrom overwrites flags and settings, which the
    // attributes and children read below then refine.
    if (node.hasAttribute("type")) copyFrom(findHighlightDefinition(node.getString("type")));
    if (node.hasAttribute("on_layer")) onLayer = node.getBool("on_layer");
    if (node.hasAttribute("cursor")) {
        cursorId = node.getInt("cursor");
        flags |= kCursor;
    }
    if (XmlNode masked = node.child("MaskedParticles"); masked.isValid()) {
        flags |= kMaskedParticles;
        // Unlike the other attributes of this child, an absent scale does not keep the copied
        // value; it goes back to the registry's.
        maskScale =
            masked.hasAttribute("scale") ? masked.getFloat("scale") : getHighlightRegistry().maskscale;
        if (masked.hasAttribute("minMaskSide")) minMaskSide = masked.getInt("minMaskSide");
        if (masked.hasAttribute("path"))
            maskedParticles.reset(new ParticlesWrapper(masked.getString("path")));
        if (masked.hasAttribute("mask")) {
            flags |= kMaskGiven | kMaskGivenHere;
            setMaskFromImage(masked.getString("mask"));
        }
        if (masked.hasAttribute("alpharef")) alphaRef = masked.getInt("alpharef");
        if (masked.hasAttribute("use_layer_mask"))
            setBit(flags, kUseLayerMask, masked.getBool("use_layer_mask"));
    }
    if (XmlNode special = node.child("SpecialParticles"); special.isValid()) {
        flags |= kSpecialParticles;
        if (special.hasAttribute("path"))
            specialParticles.reset(new ParticlesWrapper(special.getString("path")));
        if (special.hasAttribute("with_cursor")) setBit(flags, kWithCursor, special.getBool("with_cursor"));
        // Read after path, so the shift reaches a system that was just created. The flag then
        // keeps start from moving it to the graphic's centre.
        if (special.hasAttribute("abs")) {
            if (special.getBool("abs")) {
                if (specialParticles) specialParticles->moveByHalfScreen();
                flags |= kAbsolute;
            } else {
                flags &= ~kAbsolute;
            }
        }
    }
    if (XmlNode outline = node.child("Outline"); outline.isValid()) {
        flags |= kOutline;
        if (outline.hasAttribute("width")) outlineWidth = outline.getInt("width");
        if (outline.hasAttribute("path"))
            outlineParticles.reset(new ParticlesWrapper(outline.getString("path")));
    }
    if (XmlNode colorize = node.child("Colorize"); colorize.isValid()) {
        flags |= kColorize;
        if (colorize.hasAttribute("color")) colorizeColor = ParseColor(colorize.getString("color"));
        if (colorize.hasAttribute("additive")) additive = colorize.getBool("additive");
    }
    // Read after the MaskedParticles child, so this attribute wins when both give use_layer_mask.
    if (node.hasAttribute("use_layer_mask")) setBit(flags, kUseLayerMask, node.getBool("use_layer_mask"));
    if (node.hasAttribute("auto")) setBit(flags, kAuto, node.getBool("auto"));
    Effect::load(mOwner, node);
}

void HighlightEffect::copyFrom(const HighlightEffect* definition) {
    if (definition == nullptr || definition == this) return;
    // kMaskGivenHere marks a mask named in the effect's own node, so it is not inherited, while
    // kMaskGiven is.
    flags = definition->flags & ~kMaskGivenHere;
    colorizeColor = definition->colorizeColor;
    cursorId = definition->cursorId;
    outlineWidth = definition->outlineWidth;
    maskScale = definition->maskScale;
    minMaskSide = definition->minMaskSide;
    alphaRef = definition->alphaRef;
    additive = definition->additive;
    onLayer = definition->onLayer;
    cursorImageName = definition->cursorImageName;
    outlineGraphic.reset();
    specialParticles = cloneOf(definition->specialParticles);
    maskedParticles = cloneOf(definition->maskedParticles);
    outlineParticles = cloneOf(definition->outlineParticles);
    mask = definition->mask;
    maskWidth = definition->maskWidth;
    maskHeight = definition->maskHeight;
    cursorImage =
        definition->cursorImageName.empty() ? nullptr : loadImageEx(definition->cursorImageName, true);
}

void HighlightEffect::setMaskFromImage(const std::string& path) {
    std::unique_ptr<ImageLib::Image> image = ImageLib::GetImage(path, false);
    if (!image || image->GetBits() == nullptr) return;
    const std::size_t count =
        static_cast<std::size_t>(image->mWidth) * static_cast<std::size_t>(image->mHeight);
    std::vector<std::uint8_t> alpha(count);
    const std::uint32_t* bits = image->GetBits();
    // Alpha is the top byte of a pixel: 0x80FFFFFF shifted right by 24 gives 0x80, or 128.
    for (std::size_t i = 0; i < count; ++i)
        alpha[i] = static_cast<std::uint8_t>(bits[i] >> 24);
    // Replaced once the new mask is complete, so an image that fails to load leaves the former
    // mask and its size together.
    mask = std::move(alpha);
    maskWidth = image->mWidth;
    maskHeight = image->mHeight;
}

void HighlightEffect::start() {
    Layer* layer = mOwner != nullptr ? mOwner->currentLayer() : nullptr;
    graphic::Graphic* g = layer != nullptr ? layer->getGraphic() : nullptr;
    // Nothing to light up: no owner, no current layer or nothing drawn for it.
    if (g == nullptr) return;
    Effect::start();
    const bool wasActive = active;
    active = true;

    // The masks are brought up to date before the systems resume, so new particles start from the
    // current image.
    if ((flags & (kMaskedParticles | kOutline)) != 0) rebuildSpawnMasks(layer, g);

    // A second start while active keeps the colour saved by the first, which is the one to
    // give back.
    if ((flags & kColorize) != 0 && !additive && !wasActive) {
        savedColor = g->mColor;
        g->setColor(colorizeColor);
    }

    if (specialParticles || maskedParticles || outlineParticles) {
        Vec2f position = g->getAbsoluteCenter();
        if (Level* level = mOwner->getLevel())
            level->adjustTargetPosition(position, layer, nullptr, std::string());
        // With the cursor or absolute flag set, the special system is resumed like the others but
        // not moved to the graphic's centre.
        const bool specialStays = (flags & (kWithCursor | kAbsolute)) != 0;
        for (ParticlesWrapper* system :
             {specialParticles.get(), maskedParticles.get(), outlineParticles.get()}) {
            if (system == nullptr) continue;
            system->resume();
            if (system == specialParticles.get() && specialStays) continue;
            system->setPosition(position.x, position.y);
        }
    }
    layer->attachEffect(this);
}

void HighlightEffect::rebuildSpawnMasks(Layer* layer, graphic::Graphic* g) {
    boost::intrusive_ptr<Kit::Image> image = g->getImage();
    const bool fromLayerMask = (flags & kUseLayerMask) != 0 && layer->getMask();
    if (fromLayerMask) image = layer->getMask();
    // sourceImage remembers what the masks were built from, so repeated starts on the same image
    // skip the work. A null image is remembered too, and the masks are rebuilt when an image next
    // appears.
    if (image == sourceImage) return;
    sourceImage = image;
    if (!image) return;
    ++mMaskBuilds;

    if ((flags & kMaskedParticles) != 0 && maskedParticles) buildMaskedSpawn(layer, g, fromLayerMask);

    if ((flags & kOutline) != 0) {
        outlineImage.reset();
        if (auto* source = dynamic_cast<Kit::MemoryImage*>(sourceImage.get())) {
            outlineImage = std::make_unique<Kit::MemoryImage>();
            BuildOutlineMask(source, outlineImage.get(), outlineWidth);
            if (outlineParticles) outlineParticles->setSpawnMaskFromImage(outlineImage.get(), 10);
        }
    }
}

void HighlightEffect::buildMaskedSpawn(Layer* layer, graphic::Graphic* g, bool fromLayerMask) {
    // A mask loaded by setMaskFromImage wins over both the layer mask and the graphic, and is used
    // at its own size with one byte per pixel.
    if (!mask.empty()) {
        maskedParticles->setSpawnMask(mask.data(), 1, maskWidth, maskHeight, alphaRef);
        return;
    }
    Kit::Image* image = sourceImage.get();
    int width = scaledSide(image->mWidth, maskScale);
    int height = scaledSide(image->mHeight, maskScale);
    // One side below the minimum is enough to refit. With a minimum of 32, a 200 by 40 image at
    // scale 0.25 gives 50 by 10, so the full 200 by 40 is taken again and fitted to a 32 by 32
    // box.
    if (width < minMaskSide || height < minMaskSide) {
        width = image->mWidth;
        height = image->mHeight;
        const int side = std::min(minMaskSide, static_cast<int>(kMaxMaskSide));
        fitSizeKeepingAspect(width, height, side, side);
    }
    width = std::clamp(width, 0, static_cast<int>(kMaxMaskSide));
    height = std::clamp(height, 0, static_cast<int>(kMaxMaskSide));
    mMaskImageWidth = width;
    mMaskImageHeight = height;
    if (width == 0 || height == 0) return;

    Kit::MemoryImage scaled;
    scaled.Create(width, height);
    {
        Kit::Graphics painter(&scaled);
        painter.DrawImage(image, Kit::Rect(0, 0, width, height),
                          Kit::Rect(0, 0, image->mWidth, image->mHeight));
    }
    if (fromLayerMask) {
        // Alpha is the fourth byte of a pixel in memory, so the bytes used are 3, 7, 11 and so on,
        // in steps of 4.
        const auto* alphaBytes = reinterpret_cast<const std::uint8_t*>(scaled.GetBits()) + 3;
        const Vec2f maskAt = layer->mMaskOffset;
        // The graphic's centre measured from the mask's corner, in scaled pixels: width 100,
        // offset 20 and scale 0.5 give (50 - 20) * 0.5 = 15.
        const int centreX =
            static_cast<int>(static_cast<float>(g->getWidth() / 2 - static_cast<int>(maskAt.x)) * maskScale);
        const int centreY =
            static_cast<int>(static_cast<float>(g->getHeight() / 2 - static_cast<int>(maskAt.y)) * maskScale);
        maskedParticles->setSpawnMask(alphaBytes, 4, width, height, centreX, centreY, alphaRef);
    } else {
        maskedParticles->setSpawnMaskFromImage(&scaled, alphaRef);
    }
}

// Special and masked particles stop spawning but may live out their time, while the outline's are
// removed at once.
void HighlightEffect::finish() {
    active = false;
    if (specialParticles) specialParticles->setSpawnCount(0);
    if (maskedParticles) maskedParticles->setSpawnCount(0);
    if (outlineParticles) {
        outlineParticles->killParticles();
        outlineParticles->setSpawnCount(0);
    }
    // The same flags as for the saving in start: an additive tint is undone within each draw and
    // has nothing to give back here.
    if ((flags & kColorize) != 0 && !additive) {
        Layer* layer = mOwner != nullptr ? mOwner->currentLayer() : nullptr;
        if (graphic::Graphic* g = layer != nullptr ? layer->getGraphic() : nullptr) g->setColor(savedColor);
    }
}

// Runs whether or not the effect is active, since particles left after finish must age before
// isFinished can be true.
void HighlightEffect::update(float dt) {
    if (specialParticles) specialParticles->update(dt);
    if (maskedParticles) maskedParticles->update(dt);
    if (outlineParticles) outlineParticles->update(dt);
    if (outlineGraphic) outlineGraphic->update(dt);
}

bool HighlightEffect::isFinished() {
    if (active) return false;
    for (const ParticlesWrapper* system :
         {specialParticles.get(), maskedParticles.get(), outlineParticles.get()})
        if (system != nullptr && !system->isFinished()) return false;
    return true;
}

void HighlightEffect::draw(Kit::Graphics* g) {
    Layer* layer = mOwner != nullptr ? mOwner->currentLayer() : nullptr;
    graphic::Graphic* target = layer != nullptr ? layer->getGraphic() : nullptr;
    if (active && (flags & kColorize) != 0 && additive && target != nullptr) {
        // The graphic draws with its own colour, so the tint is lent to it for this one draw.
        Kit::Graphics tinted(*g);
        // These settings go to a copy of the graphics, so g keeps its own draw mode and colour for
        // the particles below.
        tinted.SetDrawMode(1);
        tinted.SetColor(colorizeColor);
        const Kit::Color own = target->mColor;
        target->mColor = colorizeColor;
        target->draw(&tinted);
        target->mColor = own;
    }
    if (onLayer) {
        if ((flags & kMaskedParticles) != 0 && maskedParticles) maskedParticles->draw(g);
        if ((flags & kSpecialParticles) != 0 && specialParticles) specialParticles->draw(g);
        if ((flags & kOutline) != 0 && outlineParticles) outlineParticles->draw(g);
    }
    if ((flags & kOutline) == 0 || !outlineGraphic || target == nullptr) return;
    // Taken from the target at each draw, so the outline follows a graphic that moves or turns.
    outlineGraphic->setRotation(target->mRotation);
    outlineGraphic->setLeftTop(target->mLeftTop.x + target->getOffset().x,
                               target->mLeftTop.y + target->getOffset().y);
    outlineGraphic->setScale(target->mXScale);
    outlineGraphic->draw(g);
}

// True tells the caller that this effect claims the cursor, even when there is no application
// object to receive it.
bool HighlightEffect::applyCursor() {
    if ((flags & kCursor) == 0 || !active) return false;
    if (Kit::KitAppBase* app = Kit::gAppBase) {
        app->SetCursor(cursorId);
        if ((flags & kCursorImage) != 0 && cursorImage) app->SetCursorImage(cursorId, cursorImage);
    }
    return true;
}

void HighlightEffect::drawParticles(Kit::Graphics* g) {
    if (onLayer) return;
    Layer* layer = mOwner != nullptr ? mOwner->currentLayer() : nullptr;
    // The particles are drawn apart from the layer here, so the parent's transform has to be
    // applied first.
    if (layer != nullptr && layer->getParent() != nullptr) g = layer->getParent()->transformGraphics(g);
    if ((flags & kMaskedParticles) != 0 && maskedParticles) maskedParticles->draw(g);
    if ((flags & kSpecialParticles) != 0 && specialParticles) specialParticles->draw(g);
    if ((flags & kOutline) != 0 && outlineParticles) outlineParticles->draw(g);
}

// Clears all three systems at once but leaves active and a replaced colour alone; giving the
// colour back remains the task of finish.
void HighlightEffect::killParticles() {
    for (ParticlesWrapper* system : {specialParticles.get(), maskedParticles.get(), outlineParticles.get()}) {
        if (system == nullptr) continue;
        system->killParticles();
        system->setSpawnCount(0);
    }
}

} // namespace ispy
