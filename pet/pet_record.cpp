/*
 * Ties a pet to its scene object and layer and keeps its animation running to match its mood.
 * loadFromXml has to come first: it finds the scene parts, cuts the named animations and adds the
 * state layer. After that update starts a new idle whenever the current animation has stopped, and
 * setMoodLevel steers it by stopping the graphic, playing a transition and changing the level from
 * which update builds the idle names.
 */
#include "pet/pet_record.h"

#include "boards/board_app.h"
#include "effects/animated_image_graphic.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "pet/frame_selection.h"
#include "pet/pet_state_layer.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"
#include "platform/crt_random.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include <memory>
#include <vector>

namespace TamagotchiStuff {

PetRecord::PetRecord() = default;
PetRecord::~PetRecord() = default;

// Null when there is no layer or its graphic is not an animated one; callers then leave the
// picture alone.
graphic::AnimatedImageGraphic* PetRecord::animatedGraphic() const {
    if (mLayer == nullptr) return nullptr;
    return dynamic_cast<graphic::AnimatedImageGraphic*>(mLayer->getGraphic());
}

// The graphic gets a copy, so the stored animation is not changed by playing and can be used
// again.
void PetRecord::play(const graphic::FrameAnimation& animation) {
    graphic::AnimatedImageGraphic* graphic = animatedGraphic();
    if (graphic == nullptr) return;
    graphic->mAnimation = animation;
    graphic->rewind();
    graphic->play();
}

void PetRecord::loadFromXml(const XmlNode& pet, ispy::Level& scene, Kit::Image* barBack,
                            Kit::Image* barFront) {
    mName = pet.getString("name");
    mObject = scene.findObject(mName);
    mLayer = scene.findLayer(mName);
    graphic::AnimatedImageGraphic* graphic = animatedGraphic();
    if (graphic == nullptr) {
        // Without its animation the pet has nothing to cut its idles from: it stands still.
        if (BaseApp* app = boards::gameApp())
            app->logToFile("Pets: no animated scene layer named \"" + mName + "\" for the pet's animations");
    } else {
        // The frames are cut while the graphic still holds the full animation from the scene,
        // since play replaces it with a single cut.
        for (XmlNode anim = pet.child("Anim"); anim.isValid(); anim.next()) {
            const std::string name = anim.getString("name");
            graphic::FrameAnimation cut;
            selectFrames(anim.getString("frames"), graphic->mAnimation, cut);
            mAnimations[name] = cut;
            mChances[name] = anim.getInt("chance");
        }
    }
    if (mObject != nullptr && mObject->ApplyActions.empty()) {
        // Items are applied to a pet through its named handlers: an object without any would
        // never be offered the drop.
        mObject->ApplyActions.emplace_back();
        mObject->ApplyActions.back().Name = "stub_named_action_for_tama";
    }
    const XmlNode status = pet.child("Status");
    if (!status.isValid()) return;
    PetStateParams params;
    params.pet = TgData::instance().findPet(mName);
    params.record = this;
    params.status = parseRect(status.getString("rect"));
    params.happiness = parseRect(status.child("Happiness").getString("rect"));
    params.backImage = barBack;
    params.frontImage = barFront;
    auto layer = std::make_unique<PetStateLayer>();
    layer->setName(mName + "_state");
    layer->init(params);
    if (layer->mBar && params.pet != nullptr) layer->mBar->mValue = params.pet->mShownHappiness;
    // The scene takes ownership just below, so the record keeps a plain pointer that is good only
    // while the scene keeps the layer.
    mStateLayer = layer.get();
    scene.addLayer(std::move(layer));
}

void PetRecord::update() {
    graphic::AnimatedImageGraphic* graphic = animatedGraphic();
    if (graphic == nullptr || !graphic->isStopped()) return;
    // The flag is cleared here, so just the first idle after a transition skips the draw and takes
    // the first candidate.
    const bool afterTransition = mInTransition;
    mInTransition = false;
    const std::string prefix = moodLevelName(mMoodLevel) + "_idle";
    std::vector<const std::string*> candidates;
    for (const auto& [name, animation] : mAnimations)
        if (name.find(prefix) != std::string::npos) candidates.push_back(&name);
    if (candidates.empty()) return;
    const std::string* choice = candidates.front();
    if (!afterTransition && candidates.size() > 1) {
        long long sum = 0;
        for (const std::string* name : candidates)
            sum += mChances[*name];
        if (sum != 0) {
            // Weighted: the first candidate whose running sum of chances exceeds r.
            const long long r = platform::Rand() % sum;
            // With chances 50, 30 and 20 and r = 60, the running sum goes 50, 80 and the second
            // name is taken.
            long long running = 0;
            for (const std::string* name : candidates) {
                running += mChances[*name];
                if (running > r) {
                    choice = name;
                    break;
                }
            }
        } else {
            choice = candidates[static_cast<std::size_t>(platform::Rand()) % candidates.size()];
        }
    }
    play(mAnimations[*choice]);
}

void PetRecord::setMoodLevel(bool animate, int level) {
    if (!animate) mInTransition = false;
    graphic::AnimatedImageGraphic* graphic = animatedGraphic();
    // Stopping the graphic lets the next update choose an idle for the new level; with animate
    // set, a transition already running is not stopped here.
    if (!mInTransition && graphic != nullptr) graphic->stop();
    if (animate) {
        const auto transition = mAnimations.find(moodLevelName(mMoodLevel) + "_to_" + moodLevelName(level));
        if (transition != mAnimations.end()) play(transition->second);
        // Set even when no such transition exists, so the next idle is still the first candidate.
        mInTransition = true;
    }
    // Assigned last because the transition's name needs the old level.
    mMoodLevel = level;
}

bool PetRecord::isPetActive() const {
    const TgPet* pet = TgData::instance().findPet(mName);
    return pet != nullptr && pet->mFreed;
}

} // namespace TamagotchiStuff
