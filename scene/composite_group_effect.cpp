/*
 * Loads a group of effect parts from an XML file and runs them as one effect. Object elements
 * become parts aimed at a scene object, at a layer or at a graphic the part makes for itself, and
 * a part keeps a prototype effector chain. setOwner must follow load, since it turns the stored
 * names into objects and layers of the owner's level. start then puts clones of the prototypes on
 * the graphics, and stop takes them off again.
 */
#include "scene/composite_group_effect.h"

#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "effects/particle_graphic.h"
#include "effects/particles_wrapper.h"
#include "framework/app/kit_app_base.h"
#include "game/xml_document.h"

#include <cstdio>

namespace ispy {

namespace {

void reportMissingLayer(const std::string& name) {
    if (Kit::gAppBase == nullptr) return;
    char line[1024];
    // A long name is cut so that the line fits: at most 1023 characters and the closing null.
    std::snprintf(line, sizeof line, "No layer with name \"%s\", effect won't work.", name.c_str());
    Kit::gAppBase->LogToFile(line);
}

// The chain of the first `Effect` of the element's first `Action`.
boost::intrusive_ptr<graphic::CompositeEffector> prototypeOf(const XmlNode& objectElement) {
    boost::intrusive_ptr<graphic::CompositeEffector> prototype(new graphic::CompositeEffector());
    prototype->buildChain(objectElement.child("Action").child("Effect"));
    return prototype;
}

} // namespace

// --- object and layer parts ------------------------------------------------------------------

CompositeEffectOnTargetBase::CompositeEffectOnTargetBase() = default;

void CompositeEffectOnTargetBase::loadPrototype(const XmlNode& objectElement) {
    // No owner is passed, because the target is known only by name until the group's setOwner
    // looks it up.
    Effect::load(nullptr, objectElement);
    mPrototype = prototypeOf(objectElement);
}

bool CompositeEffectOnTargetBase::isFinished() {
    // A part that holds no clone counts as finished, so one whose layer or graphic was missing at
    // its first start does not hold up the group.
    return !mRunning || mRunning->isFinished();
}

void CompositeEffectOnTargetBase::start() {
    Layer* layer = partLayer();
    graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
    // A restored part may hold no prototype: nothing to run.
    if (graphic == nullptr || !mPrototype) return;
    Effect::start();
    // On a restart the earlier clone goes first; otherwise two clones from this part would work on
    // the same graphic at once.
    if (mRunning) graphic->removeEffector(mRunning);
    // Only a clone is attached and the prototype stays aside, so that each start has the loaded
    // chain to copy from.
    mRunning = mPrototype->clone();
    graphic->addEffector(mRunning);
}

void CompositeEffectOnTargetBase::stop() {
    Layer* layer = partLayer();
    graphic::Graphic* graphic = layer != nullptr ? layer->getGraphic() : nullptr;
    if (graphic == nullptr) return;
    if (mRunning) graphic->removeEffector(mRunning);
    // With the clone dropped, isFinished answers true until the next start.
    mRunning.reset();
}

// --- graphic parts ---------------------------------------------------------------------------

CompositeEffectOnGraphicBase::CompositeEffectOnGraphicBase() = default;

CompositeEffectOnGraphicBase::~CompositeEffectOnGraphicBase() = default;

void CompositeEffectOnGraphicBase::draw(Kit::Graphics* g) {
    if (mGraphic) mGraphic->draw(g);
}

void CompositeEffectOnGraphicBase::update(float dt) {
    if (mGraphic) mGraphic->update(dt);
}

bool CompositeEffectOnGraphicBase::isFinished() {
    return !mGraphic || mGraphic->effectorsFinished();
}

void CompositeEffectOnGraphicBase::start() {
    if (mLayer == nullptr || !mGraphic || !mPrototype) return;
    Effect::start();
    // The graphic was made for this part in loadFile, so the whole effector list can be emptied.
    // Object and layer parts work on a graphic that belongs to the scene and therefore remove only
    // their own clone.
    mGraphic->mEffectors.clear();
    mGraphic->addEffector(mPrototype->clone());
    mLayer->attachEffect(this);
}

void CompositeEffectOnGraphicBase::stop() {
    if (mLayer == nullptr) return;
    mLayer->detachEffect(this);
    if (mGraphic) mGraphic->mEffectors.clear();
}

// --- the group -------------------------------------------------------------------------------

CompositeGroupEffect::CompositeGroupEffect() = default;

CompositeGroupEffect::~CompositeGroupEffect() = default;

// Gathers the parts by kind and not in file order: a file listing an image, an object and a layer
// gives object, layer, image, and start and stop follow that order. The pointers are borrowed and
// end with the next load, which clears the three vectors.
std::vector<Effect*> CompositeGroupEffect::allParts() const {
    std::vector<Effect*> parts;
    for (const auto& part : mObjectParts)
        parts.push_back(part.get());
    for (const auto& part : mLayerParts)
        parts.push_back(part.get());
    for (const auto& part : mGraphicParts)
        parts.push_back(part.get());
    return parts;
}

void CompositeGroupEffect::load(Object* owner, const XmlNode& node) {
    Effect::load(owner, node);
    // Old parts go before the file is read, so loading again replaces the group. With an empty
    // path or an unreadable file the group simply has no parts.
    mObjectParts.clear();
    mLayerParts.clear();
    mGraphicParts.clear();
    loadFile(node.getString("path"));
}

void CompositeGroupEffect::loadFile(const std::string& path) {
    if (path.empty()) return;
    XmlDocument document;
    if (!document.load(path)) return;
    for (XmlNode element = document.child("Object"); element.isValid(); element.next()) {
        const XmlNode target = element.child("Target");
        // Without a Target element the Object element's own name is the name of the scene object
        // to work on.
        if (!target.isValid()) {
            auto part = std::make_unique<CompositeEffectOnObject>();
            part->loadPrototype(element);
            part->mTargetName = element.getString("name");
            mObjectParts.push_back(std::move(part));
            continue;
        }
        const std::string type = target.getString("type");
        if (type == "object") {
            auto part = std::make_unique<CompositeEffectOnObject>();
            part->loadPrototype(element);
            part->mTargetName = target.getString("object");
            mObjectParts.push_back(std::move(part));
        } else if (type == "layer") {
            auto part = std::make_unique<CompositeEffectOnLayer>();
            part->loadPrototype(element);
            part->mTargetName = target.getString("layer");
            mLayerParts.push_back(std::move(part));
        } else if (type == "image" || type == "particle" || type == "animation") {
            // Held by the base type so that the layer name, the common attributes and the
            // prototype are set once for all three kinds after the branches.
            std::unique_ptr<CompositeEffectOnGraphicBase> part;
            if (type == "image") {
                auto image = std::make_unique<CompositeEffectImage>();
                image->mPath = target.getString("path");
                image->mGraphic = graphic::GraphicPtr(new graphic::ImageGraphic(image->mPath));
                part = std::move(image);
            } else if (type == "particle") {
                auto particle = std::make_unique<CompositeEffectParticle>();
                particle->mPath = target.getString("path");
                particle->mGraphic = graphic::GraphicPtr(
                    new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper(particle->mPath))));
                part = std::move(particle);
            } else {
                auto animation = std::make_unique<CompositeEffectAnimation>();
                // The raw pointer keeps the derived type for the load call below, while mGraphic
                // already holds the object.
                auto* graphic = new graphic::AnimatedImageGraphic();
                animation->mGraphic = graphic::GraphicPtr(graphic);
                graphic->load(target);
                part = std::move(animation);
            }
            // An empty name is kept as it is; setOwner reads it as the owner's current layer.
            part->mTargetLayerName = target.getString("target_layer");
            // The qualified name calls the base version directly, without virtual dispatch. The
            // owner is null here as well, since a graphic part is tied to a layer and not to an
            // object.
            part->Effect::load(nullptr, element);
            part->mPrototype = prototypeOf(element);
            mGraphicParts.push_back(std::move(part));
        }
        // Any other type: no part, and nothing to say about it.
    }
}

void CompositeGroupEffect::setOwner(Object* owner) {
    mOwner = owner;
    if (owner == nullptr) return;
    Level* level = owner->getLevel();
    // An object that is not found leaves the part with a null owner and logs nothing, while a
    // missing layer is reported below.
    for (const auto& part : mObjectParts)
        part->setOwner(level != nullptr ? level->findObject(part->mTargetName) : nullptr);
    for (const auto& part : mLayerParts) {
        part->mLayer = level != nullptr ? level->findLayer(part->mTargetName) : nullptr;
        if (part->mLayer == nullptr) reportMissingLayer(part->mTargetName);
    }
    for (const auto& part : mGraphicParts) {
        if (part->mTargetLayerName.empty()) {
            // The layer is read once, at this moment; if the owner changes layers later, setOwner
            // has to run again for the part to follow.
            part->mLayer = owner->currentLayer();
        } else {
            part->mLayer = level != nullptr ? level->findLayer(part->mTargetLayerName) : nullptr;
            if (part->mLayer == nullptr) reportMissingLayer(part->mTargetLayerName);
        }
    }
}

bool CompositeGroupEffect::isFinished() {
    for (Effect* part : allParts())
        if (!part->isFinished()) return false;
    // A group without parts gets here at once and so counts as finished from the beginning.
    return true;
}

void CompositeGroupEffect::start() {
    Effect::start();
    // Parts that lack a target or a prototype return early from their own start, so one bad name
    // in the file does not keep the others from running.
    for (Effect* part : allParts())
        part->start();
}

void CompositeGroupEffect::stop() {
    for (Effect* part : allParts())
        part->stop();
}

} // namespace ispy
