/*
 * Flies particle clouds that bring happiness to a pet, and plays stationary clouds over freed
 * pets. startHearts completes a request and puts a running effect in the board's list;
 * updateHearts then has to be called each frame to move it, pay the happiness on arrival and drop
 * it once its particles are gone. fadeOutHearts and applyAndClearHearts end flights early, and the
 * mArrived flag keeps a pet from being paid twice for one effect.
 */
#include "pet/hearts_effect.h"

#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/move_along_spline_effector.h"
#include "effects/natural_cubic_spline.h"
#include "game/base_app.h"
#include "pet/pet_record.h"
#include "pet/pet_state_layer.h"
#include "pet/tg_data.h"
#include "pet/tg_pet.h"

#include <cmath>

namespace TamagotchiStuff {

namespace {

PetStateLayer* stateLayerOf(PetEffectsBoard& board, const std::string& petName) {
    PetRecord* record = board.findPetRecord(petName);
    return record != nullptr ? record->mStateLayer : nullptr;
}

void addHappiness(const std::string& petName, float delta) {
    if (TgPet* pet = TgData::instance().findPet(petName)) pet->addHappiness(delta);
}

// Cuts towards zero, so 10.7 becomes 10 and -10.7 becomes -10.
int wholePixel(float value) {
    return static_cast<int>(std::trunc(value));
}

} // namespace

HeartsEffect::~HeartsEffect() = default;

void HeartsEffect::start(const HeartsRequest& request) {
    mCloud = new graphic::ParticleGraphic(ParticlesWrapperPtr(new ParticlesWrapper(request.particleFile)));
    mCloud->setCenter(request.from.first, request.from.second);
    im::NaturalCubicSpline spline;
    // From (100, 50) to (201, 80) the midpoint is (150.5, 65), which enters the spline as (150,
    // 65).
    const std::pair<float, float> middle((request.from.first + request.to.first) / 2,
                                         (request.from.second + request.to.second) / 2);
    for (const auto& point : {request.from, middle, request.to})
        spline.addPoint(wholePixel(point.first), wholePixel(point.second), false, true);
    spline.rebuild();
    mCloud->addEffector(graphic::EffectorPtr(
        new graphic::MoveAlongSplineEffector(0, request.duration, false, {}, spline, 0, -1)));
    if (ParticlesWrapper* wrapper = mCloud->getWrapper()) wrapper->resume();
    mRequest = request;
}

HintGrantedEffect::~HintGrantedEffect() = default;

void HintGrantedEffect::start(PetEffectsBoard& board) {
    for (const std::unique_ptr<TgPet>& pet : TgData::instance().pets()) {
        if (!pet->mFreed) continue;
        PetStateLayer* layer = stateLayerOf(board, pet->mName);
        if (layer == nullptr || !layer->mBar) {
            if (BaseApp* app = boards::gameApp())
                app->logToFile("Pets: no state layer for the hint-granted effect of \"" + pet->mName + "\"");
            continue;
        }
        // No effector is added here, so the cloud stays where the bar's centre was at the start.
        boost::intrusive_ptr<graphic::ParticleGraphic> cloud(new graphic::ParticleGraphic(
            ParticlesWrapperPtr(new ParticlesAutoStopWrapper(kParticleFile, mEmissionTime))));
        const Vec2f at = layer->mBar->getAbsoluteCenter();
        cloud->setCenter(at.x, at.y);
        if (ParticlesWrapper* wrapper = cloud->getWrapper()) wrapper->resume();
        mClouds.push_back(std::move(cloud));
    }
}

void HintGrantedEffect::update(float dt) {
    // The index moves on only when nothing was erased, since an erase shifts the next cloud into
    // the same slot.
    for (std::size_t i = 0; i < mClouds.size();) {
        graphic::ParticleGraphic& cloud = *mClouds[i];
        cloud.update(dt);
        const bool particlesDone = cloud.getWrapper() == nullptr || cloud.getWrapper()->isFinished();
        if (cloud.effectorsFinished() && particlesDone)
            mClouds.erase(mClouds.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void HintGrantedEffect::draw(Kit::Graphics* g) {
    for (const auto& cloud : mClouds)
        cloud->draw(g);
}

void startHearts(PetEffectsBoard& board, HeartsRequest request) {
    request.duration = board.heartsDuration();
    PetStateLayer* layer = stateLayerOf(board, request.petName);
    if (layer == nullptr || !layer->mBar) {
        // The cloud flies between the request's own points.
        if (BaseApp* app = boards::gameApp())
            app->logToFile("Pets: no state layer for the hearts of \"" + request.petName + "\"");
    } else if (request.kind == 2) {
        // A bar centred at x 200 with an offset of 10 and a width of 80 has its left end at 200 +
        // 10 - 40 = 170.
        const graphic::ProgressGraphic& bar = *layer->mBar;
        request.to = {bar.mCenter.x + bar.mOffset.x - static_cast<float>(bar.getWidth()) / 2,
                      bar.mCenter.y + bar.mOffset.y};
    } else if (request.kind == 1) {
        const Vec2f target = layer->heartsTarget();
        request.from = {target.x, target.y};
    }
    auto effect = std::make_unique<HeartsEffect>();
    effect->start(request);
    board.heartsList().push_back(std::move(effect));
}

void updateHearts(PetEffectsBoard& board, float dt) {
    std::vector<std::unique_ptr<HeartsEffect>>& hearts = board.heartsList();
    // Names and amounts are copied because the effect may be erased in the same pass, and paid
    // after the loop so that nothing set off by a happiness change can disturb the walk through
    // the list.
    std::vector<std::pair<std::string, float>> arrivals;
    for (std::size_t i = 0; i < hearts.size();) {
        HeartsEffect& effect = *hearts[i];
        effect.mCloud->update(dt);
        bool done = false;
        if (effect.mCloud->effectorsFinished()) {
            ParticlesWrapper* wrapper = effect.mCloud->getWrapper();
            // A cloud can stay for many frames after its flight while its last particles die, so a
            // wrapper already stopped is left alone.
            if (wrapper != nullptr && !wrapper->isStopped()) {
                wrapper->setSpawnCount(0);
                wrapper->setStopped(true);
            }
            if (!effect.mArrived) {
                effect.mArrived = true;
                arrivals.emplace_back(effect.mRequest.petName, effect.mRequest.happiness);
            }
            done = wrapper == nullptr || wrapper->isFinished();
        }
        if (done)
            hearts.erase(hearts.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (const auto& [petName, happiness] : arrivals)
        addHappiness(petName, happiness);
}

void fadeOutHearts(PetEffectsBoard& board, const std::string& petName, int kind) {
    for (const std::unique_ptr<HeartsEffect>& effect : board.heartsList()) {
        if (effect->mRequest.petName != petName || effect->mRequest.kind != kind) continue;
        // The flight has to be finished before the fade is added, or the fade would be finished
        // with it. The fade then counts as an unfinished effector, so a cloud still in flight pays
        // its happiness only after that second.
        effect->mCloud->finishEffectors();
        effect->mCloud->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
            0, 1.0f, false, static_cast<float>(effect->mCloud->mColor.mAlpha), 0)));
    }
}

void applyAndClearHearts(PetEffectsBoard& board) {
    // The list is emptied before any happiness is added, so code that reacts to the change finds
    // no effects on the board; the effects themselves are deleted when this function returns.
    std::vector<std::unique_ptr<HeartsEffect>> hearts = std::move(board.heartsList());
    board.heartsList().clear();
    for (const std::unique_ptr<HeartsEffect>& effect : hearts)
        if (!effect->mArrived) addHappiness(effect->mRequest.petName, effect->mRequest.happiness);
}

} // namespace TamagotchiStuff
