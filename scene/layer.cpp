/*
 * Draws a picture at a position, steps it along with its particles and attached effects, and
 * answers point and rectangle hits on it. Drawing goes through the parent's context; a hit goes
 * the other way, from the scene through the parent into the graphic's own coordinates, and then by
 * the mask offset into the mask. The effect lists hold plain pointers: attached effects are
 * stepped and drawn, named ones are found by id to be stopped. Calls into an effect may change
 * these lists, so the loops that step or stop effects run over a separate vector. Loading replaces
 * the graphic, so whatever is stored on it must be set afterwards.
 */
#include "scene/layer.h"

#include "base/geometry.h"
#include "scene/effect.h"

#include "effects/alpha_masks.h"
#include "effects/animated_image_graphic.h"
#include "effects/app_images.h"
#include "effects/effector_stepping.h"
#include "effects/image_graphics.h"
#include "effects/particle_system.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace ispy {

namespace {

// The ids of a list split at "," and ";", trimmed of blanks and tabs, empty ones skipped.
std::vector<std::string> splitIds(std::string_view text) {
    // "a, b;;c" gives "a", "b" and "c"; an empty text gives no ids.
    std::vector<std::string> ids;
    std::size_t begin = 0;
    // With "a;" the last pass starts at 2, the size of the text, where substr is still valid and
    // yields an empty piece that is skipped. The step to end + 1 then passes the size and ends the
    // loop.
    while (begin <= text.size()) {
        std::size_t end = text.find_first_of(",;", begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(begin, end - begin);
        const std::size_t first = piece.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            const std::size_t last = piece.find_last_not_of(" \t");
            ids.emplace_back(piece.substr(first, last - first + 1));
        }
        begin = end + 1;
    }
    return ids;
}

// The alpha of the mask pixel, 0 for an image without pixel data.
int maskAlpha(Kit::Image* mask, int x, int y) {
    // Does no range check: the caller must keep x and y inside the mask. Pixels lie row by row,
    // mWidth to a row, with alpha in the top eight bits, so 0x80FFFFFF gives 128.
    auto* memory = dynamic_cast<Kit::MemoryImage*>(mask);
    const std::uint32_t* bits = memory != nullptr ? memory->GetBits() : nullptr;
    if (bits == nullptr) return 0;
    return static_cast<int>(bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask->mWidth) +
                                 static_cast<std::size_t>(x)] >>
                            24);
}

} // namespace

// Starts with an empty graphic because the methods here use Graphic without a null check. Whoever
// replaces it must keep it non-null.
Layer::Layer() : Graphic(new graphic::Graphic()) {}

Layer::~Layer() {
    // Fades still on the graphic (which may be held elsewhere) must not reach a deleted layer.
    if (mFadeHold) mFadeHold->mLayer = nullptr;
    // The restored effects may be attached here: out of the lists before they go.
    AssignedEffects.clear();
    NamedEffects.clear();
    mRestoredEffects.clear();
}

TransformProvider* Layer::setParent(TransformProvider* parent) {
    TransformProvider* previous = mParent;
    mParent = parent;
    return previous;
}

graphic::GraphicPtr Layer::loadGraphic(const XmlNode& node) {
    if (node.hasChild("Frame") || node.hasChild("Image")) {
        auto* animation = new graphic::AnimatedImageGraphic();
        // Held before loading, so that an exception in load does not leak the animation.
        graphic::GraphicPtr held(animation);
        animation->load(node);
        return held;
    }
    return graphic::GraphicPtr(new graphic::ImageGraphic(loadImage(node.getString("path"))));
}

// Draw switches off the picture alone; particles and effects are still drawn. Visible is not
// looked at here, so skipping a hidden layer is up to the caller.
void Layer::draw(Kit::Graphics* g) {
    if (mParent != nullptr) g = mParent->transformGraphics(g);
    if (Draw) {
        // The mode is put back before the particles and effects are drawn, so an additive layer
        // does not pass its blending on to them.
        const std::int32_t mode = g->GetDrawMode();
        g->SetDrawMode(Additive ? 1 : 0);
        Graphic->draw(g);
        g->SetDrawMode(mode);
    }
    if (mParticles) mParticles->draw(g);
    for (std::size_t i = 0; i < AssignedEffects.size(); ++i)
        AssignedEffects[i]->draw(g);
}

bool Layer::update(float dt) {
    Graphic->update(dt);
    if (mParticles) {
        // Read after the graphic's own step, so the particles follow where the picture is now and
        // not where it was one step ago.
        const Vec2f centre = Graphic->getAbsoluteCenter();
        mParticles->setPosition(centre.x, centre.y);
        mParticles->update(dt);
    }
    // An effect's update may attach or detach effects here; each one that was attached when
    // the pass began and still is gets its step.
    const std::vector<Effect*> effects = AssignedEffects;
    for (Effect* effect : effects) {
        // The search compares pointers without following them, so an effect detached and deleted
        // earlier in this pass is skipped unharmed. An effect must still exist after its own
        // update, because isFinished is asked next.
        auto at = std::find(AssignedEffects.begin(), AssignedEffects.end(), effect);
        if (at == AssignedEffects.end()) continue;
        effect->update(dt);
        if (!effect->isFinished()) continue;
        // Searched again because the update may have changed the list and made the first iterator
        // invalid.
        at = std::find(AssignedEffects.begin(), AssignedEffects.end(), effect);
        if (at != AssignedEffects.end()) AssignedEffects.erase(at);
    }
    return true;
}

bool Layer::hitTestRect(const Kit::Rect& rect) {
    if (Transparent || !Visible) return false;
    int x = rect.mX;
    int y = rect.mY;
    // The parent moves the corner alone; width and height are used as they came.
    if (mParent != nullptr) mParent->transformPoint(x, y);
    if (!mMask) return Graphic->hitTestRect(x, y, rect.mWidth, rect.mHeight, !mByRect, mAlphaRef);
    Graphic->screenToLocal(x, y);
    // The offset is cut to whole pixels before it is subtracted: local x 25 with offset 10.7 gives
    // 15. The subtraction is done in double, where it cannot overflow an int.
    x = Kit::truncToInt32(static_cast<double>(x) - Kit::truncToInt32(mMaskOffset.x));
    y = Kit::truncToInt32(static_cast<double>(y) - Kit::truncToInt32(mMaskOffset.y));
    return IsOpaqueAt(mMask.get(), Kit::Rect(0, 0, mMask->mWidth, mMask->mHeight),
                      Kit::Rect(x, y, rect.mWidth, rect.mHeight), !mByRect, mAlphaRef);
}

bool Layer::hitTest(int x, int y) {
    if (Transparent || !Visible) return false;
    if (mParent != nullptr) mParent->transformPoint(x, y);
    if (!mMask) return Graphic->hitTest(x, y, !mByRect, mAlphaRef);
    Graphic->screenToLocal(x, y);
    x = Kit::truncToInt32(static_cast<double>(x) - Kit::truncToInt32(mMaskOffset.x));
    y = Kit::truncToInt32(static_cast<double>(y) - Kit::truncToInt32(mMaskOffset.y));
    // This check is what keeps the index in maskAlpha inside the pixel data.
    if (x < 0 || y < 0 || x >= mMask->mWidth || y >= mMask->mHeight) return false;
    if (mByRect) return true;
    // Strictly greater: with the default 128, alpha 128 misses and 129 hits.
    return maskAlpha(mMask.get(), x, y) > mAlphaRef;
}

void Layer::load(const XmlNode& node, float offsetX, float offsetY) {
    mName = node.getString("name");
    Graphic = loadGraphic(node);
    // The base loadGraphic returns a graphic in both branches; this covers an override that
    // returns none.
    if (!Graphic) Graphic = graphic::GraphicPtr(new graphic::Graphic());
    if (node.hasAttribute("by_rect")) mByRect = node.getBool("by_rect");
    if (node.hasAttribute("alpha_ref")) mAlphaRef = std::clamp(node.getInt("alpha_ref"), 0, 255);
    // Must follow the replacement of Graphic, which stores the position, and precede the mask,
    // whose offset is computed from it.
    setPosition(node.getFloat("x") + offsetX, node.getFloat("y") + offsetY);
    // The anchor is stored as the distance from the pivot to the picture's centre: for a 100 by 60
    // picture, a pivot at (20, 10) gives (30, 20). Without "anchor_x", "anchor_y" is ignored.
    if (node.hasAttribute("anchor_x")) {
        // The pivot is given in picture coordinates from its top-left.
        Graphic->mAnchor = Vec2f(static_cast<float>(Graphic->getWidth()) * 0.5f - node.getFloat("anchor_x"),
                                 static_cast<float>(Graphic->getHeight()) * 0.5f - node.getFloat("anchor_y"));
    }
    // No alpha can exceed 255, so with that threshold no mask pixel could hit. The layer is taken
    // out of hit testing altogether, by_rect included; "alpha_ref" 300 ends here too, as it is
    // clamped to 255.
    Transparent = node.getBool("transparent") || mAlphaRef == 255;
    if (node.hasAttribute("visible") && !node.getBool("visible")) Visible = false;
    if (node.hasAttribute("alpha")) Graphic->setAlpha(node.getInt("alpha"));
    if (node.hasAttribute("mask")) {
        mMask = getSharedImageByName(node.getString("mask"));
        if (mMask) {
            // "mask_x" and "mask_y" are in the coordinates of "x" and "y".
            mMaskOffset =
                Vec2f(node.getFloat("mask_x") - (Graphic->mLeftTop.x + Graphic->mOffset.x) + offsetX,
                      node.getFloat("mask_y") - (Graphic->mLeftTop.y + Graphic->mOffset.y) + offsetY);
        }
    }
    if (node.hasAttribute("additive")) Additive = node.getBool("additive");
}

void Layer::setPosition(float x, float y) {
    mPosition = Vec2f(x, y);
    Graphic->setLeftTop(x, y);
    mCenter = Graphic->getAbsoluteCenter();
}

void Layer::setOffset(float x, float y) {
    Graphic->setOffset(x, y);
}

void Layer::moveBy(float dx, float dy) {
    Graphic->setLeftTop(Graphic->mLeftTop.x + Graphic->mOffset.x + dx,
                        Graphic->mLeftTop.y + Graphic->mOffset.y + dy);
    // The particles are shifted from where their system stands, which keeps them in step until the
    // next update puts them on the graphic's centre.
    if (mParticles != nullptr && mParticles->getSystem() != nullptr) {
        const ParticleSystem* system = mParticles->getSystem();
        mParticles->setPosition(system->getX() + dx, system->getY() + dy);
    }
    mPosition = Vec2f(mPosition.x + dx, mPosition.y + dy);
    mCenter = Vec2f(mCenter.x + dx, mCenter.y + dy);
}

// AssignedEffects is left alone here. An id listed twice finds, the second time, just the entries
// registered since the first.
void Layer::stopEffectsById(bool finish, const std::string& ids) {
    for (const std::string& id : splitIds(ids)) {
        // Taken off the list before they are terminated: a terminate that starts an effect
        // again registers it anew rather than under this pass.
        std::vector<Effect*> matching;
        std::erase_if(NamedEffects, [&](Effect* effect) {
            if (effect->getEffectId() != id) return false;
            matching.push_back(effect);
            return true;
        });
        for (Effect* effect : matching)
            effect->terminate(finish, Graphic.get());
    }
}

void Layer::stopEffects(bool finish) {
    if (finish) {
        graphic::stepEffectorsToEnd(*Graphic);
    } else {
        // Marked ended where they stand: no final step, so the graphic keeps its look.
        for (const graphic::EffectorPtr& effector : Graphic->mEffectors) {
            effector->mActive = false;
            // The elapsed time is raised to the end of the range but not lowered: with an end at
            // 2.0, 0.5 becomes 2.0 and 3.0 stays.
            effector->mElapsed = std::max(effector->mElapsed, effector->mTimeRange.mEnd);
        }
    }
    Graphic->mEffectors.clear();
    if (mParticles) mParticles->stop();
    // The list is emptied before the effects are finished, so one that detaches itself finds
    // nothing to erase and cannot disturb the loop. One attached meanwhile stays for the next
    // update.
    const std::vector<Effect*> effects = std::move(AssignedEffects);
    AssignedEffects.clear();
    for (Effect* effect : effects)
        effect->finish();
}

void Layer::drawMask(Kit::Graphics* g) {
    if (!mMask) return;
    if (mParent != nullptr) g = mParent->transformGraphics(g);
    g->PushState();
    g->SetColor(Kit::Color(255, 255, 255, 180));
    g->SetColorizeImages(true);
    if (Graphic->isTransformed()) {
        // The mask's centre relative to the picture's centre, through the graphic's transform.
        const float dx = mMaskOffset.x + static_cast<float>(mMask->mWidth - Graphic->getWidth()) * 0.5f;
        const float dy = mMaskOffset.y + static_cast<float>(mMask->mHeight - Graphic->getHeight()) * 0.5f;
        g->DrawImageTransformF(mMask.get(), Graphic->getTransform(dx, dy), -0.5f, -0.5f);
    } else {
        g->DrawImageF(mMask.get(), Graphic->mOffset.x + Graphic->mLeftTop.x + mMaskOffset.x,
                      Graphic->mOffset.y + Graphic->mLeftTop.y + mMaskOffset.y);
    }
    g->PopState();
}

void Layer::getHorizontalExtent(int& left, int& right) {
    left = Kit::truncToInt32(Graphic->mOffset.x + Graphic->mLeftTop.x);
    // Both parts are truncated before they are added: left 10.6 and width 25 at scale 1.5 give 10
    // + 37 = 47. The parent's transform is not applied, unlike in getBounds.
    right = Kit::truncToInt32(static_cast<double>(left) +
                              Kit::truncToInt32(static_cast<double>(Graphic->getWidth()) * Graphic->mXScale));
}

bool Layer::isIdle() {
    // A hidden layer is not updated, so effectors left on it (a hint's pulse on an object found
    // and faded out meanwhile) would never finish and would hold the scene's end for good.
    return (!Visible || Graphic->effectorsFinished()) && (!mParticles || mParticles->isFinished());
}

Layer::ImagePtr Layer::getImage() {
    return Graphic->hasImage() ? Graphic->getImage() : ImagePtr();
}

Vec2f Layer::getPosition() const {
    return Graphic->getAbsoluteCenter();
}

Kit::Rect Layer::getBounds() const {
    // These must stay floats: the type picks the transformPoint overload, and the int one used by
    // the hit tests goes the opposite way. The size returned is the graphic's own, without
    // scaling.
    float x = Graphic->mLeftTop.x + Graphic->mOffset.x;
    float y = Graphic->mLeftTop.y + Graphic->mOffset.y;
    if (mParent != nullptr) mParent->transformPoint(x, y);
    return Kit::Rect(Kit::truncToInt32(x), Kit::truncToInt32(y), Graphic->getWidth(), Graphic->getHeight());
}

void Layer::attachEffect(Effect* effect) {
    // Keeps an effect in the list at most once, which is why detachEffect can stop at the first
    // match. Attaching again moves it to the end, where it is stepped and drawn last.
    detachEffect(effect);
    AssignedEffects.push_back(effect);
}

void Layer::detachEffect(Effect* effect) {
    const auto at = std::find(AssignedEffects.begin(), AssignedEffects.end(), effect);
    if (at != AssignedEffects.end()) AssignedEffects.erase(at);
}

float Layer::emphasisScale() const {
    // Both sides must fit: 70 by 70 gives 2, while 71 by 20 gives 0.5.
    return Graphic->getWidth() <= 70 && Graphic->getHeight() <= 70 ? 2.0f : 0.5f;
}

} // namespace ispy
