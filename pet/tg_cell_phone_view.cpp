#include "pet/tg_cell_phone_view.h"

#include "base/logic_tick.h"
#include "boards/base_board.h"
#include "boards/board_app.h"
#include "effects/animated_image_graphic.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "game/base_app.h"
#include "game/board_interface.h"
#include "game/tama_msg.h"
#include "game/tb_app.h"
#include "game/text_parsing.h"
#include "game/xml_node.h"
#include "hidden_object/c2_interface_elements.h"
#include "pet/feeding_view.h"
#include "pet/pet_messages.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "platform/crt_random.h"
#include "render/graphics/graphics.h"
#include "scene/level.h"

#include <algorithm>
#include <string_view>

namespace TamagotchiStuff {

namespace {

constexpr float kIdleOffsetX = 4.0f;
constexpr float kIdleOffsetY = -7.0f;

// r = (Rand() mod 10000) × 0.0001.
float rollFraction() {
    return static_cast<float>(platform::Rand() % 10000) * 0.0001f;
}

// Plays on from where the animation stands, in the given direction (from its other end when it
// already stands at the end of that direction).
void playDirection(graphic::AnimatedImageGraphic& graphic, bool backwards) {
    graphic.setReverse(backwards);
    graphic.startPlaying();
}

BaseBoard* asPlayable(BoardInterface* board) {
    auto* base = dynamic_cast<BaseBoard*>(board);
    return base != nullptr && base->isPlayable() ? base : nullptr;
}

} // namespace

TgCellPhoneView::TgCellPhoneView() {
    rollAll();
}

TgCellPhoneView::~TgCellPhoneView() {
    TgData::instance().unsubscribeAll(this);
}

void TgCellPhoneView::roll(Rolled& value) {
    value.countdown = value.base + value.spread * rollFraction();
}

void TgCellPhoneView::rollAll() {
    roll(mIdle.life);
    roll(mIdle.appear);
    roll(mIdle.loop);
    mIdle.state = Idle::kWaiting;
    mIdle.replayed = false;
}

void TgCellPhoneView::loadPetAnims(const XmlNode& element, const TgData& data, int mode,
                                   const Kit::Rect& screen) {
    mMode = static_cast<PetMode>(mode);
    mScreenRect = screen;
    mPetAnims.clear();
    for (const auto& pet : data.pets())
        mPetAnims[pet->mName] = PetAnim{new graphic::AnimatedImageGraphic(), std::string()};
    if (!element.isValid()) return;
    const XmlNode anims = element.child("PetAnims");
    if (!anims.isValid()) return;
    for (XmlNode pet = anims.child("Pet"); pet.isValid(); pet.next()) {
        PetAnim& entry = mPetAnims[pet.getString("name")];
        entry.path = pet.getString("path");
        entry.animation = new graphic::AnimatedImageGraphic();
        if (!entry.path.empty()) entry.animation->loadFile(entry.path, "Animation");
    }
}

void TgCellPhoneView::onMessage(Messaging::Message& message) {
    if (!keptBoardPlayable()) return;
    if (message.mId != kMsgPhoneCall || !acceptsCalls) return;
    auto* call = dynamic_cast<TamaMsg*>(&message);
    if (call == nullptr) return;
    const auto* settings = static_cast<const TgPhoneSettings*>(call->object());
    startCall(call->text(), settings != nullptr ? settings->alertDuration : 0.0f);
}

boost::intrusive_ptr<graphic::AnimatedImageGraphic>
TgCellPhoneView::loadAnimation(const std::string& path, float offsetX, float offsetY) {
    boost::intrusive_ptr<graphic::AnimatedImageGraphic> animation(new graphic::AnimatedImageGraphic());
    // Without a path the animation stays empty: drawn as nothing, never playing, still timed.
    if (!path.empty()) animation->loadFile(path, "Animation");
    animation->setLeftTop(0, 0);
    animation->setOffset(offsetX, offsetY);
    animation->play();
    return animation;
}

void TgCellPhoneView::startCall(const std::string& petName, float alertDuration) {
    if (mMode != PetMode::kPetScreen) return;
    rollAll();
    if (mCurrent) {
        if (mCall) fadeOut(mCurrent, kFadeDuration);
        // An idle animation leaves at once.
        mCurrent.reset();
    }
    mCall = std::make_unique<Call>();
    mCall->timer = alertDuration;
    mCall->petName = petName;
    const auto anim = mPetAnims.find(petName);
    mCurrent = loadAnimation(anim != mPetAnims.end() ? anim->second.path : std::string(), callOffset[0],
                             callOffset[1]);
    // Not seen yet: the 302 comes whether or not the phone is on the screen. The phone's own
    // update, which runs only while it shows its pet, tells the pet data (update).
}

bool TgCellPhoneView::phoneShown() const {
    return mVisible && currentBoardPlayable();
}

void TgCellPhoneView::markSeen() {
    TgData& data = TgData::instance();
    if (mCall && data.mPendingCall == mCall->petName) data.callSeen();
}

void TgCellPhoneView::update(float fraction) {
    const float dt = fraction * Kit::kTickSeconds;
    // A call that waits for the player comes (back) on the phone as soon as the screen is free:
    // one the 302 could not start (a dialog, the help, another screen) or that ended unanswered.
    if (mMode == PetMode::kPetScreen && !mCall && acceptsCalls) {
        const TgData& data = TgData::instance();
        if (!data.mPendingCall.empty() && keptBoardPlayable() && currentBoardPlayable())
            startCall(data.mPendingCall, data.mPhone.alertDuration);
    }
    // On a phone that shows, over a board the player plays, the call is before the player's
    // eyes. The phone updates its pet only while it shows it; a call that came while the phone
    // was hidden is seen here, the first time the phone shows it.
    if (mMode == PetMode::kPetScreen && mCall && phoneShown()) markSeen();
    // The pet level has no calls, only the idle peek; without a pet nothing shows.
    if (mMode == PetMode::kPetScreen && mCall)
        updateCall(dt);
    else if (mMode == PetMode::kPetScreen || mMode == PetMode::kPetLevel)
        updateIdle(dt);
    updateFading(dt);
    if (mCurrent) mCurrent->update(dt);
}

void TgCellPhoneView::updateIdle(float dt) {
    if (!idleEnabled) return;
    switch (mIdle.state) {
    case Idle::kWaiting:
        mIdle.appear.countdown -= dt;
        if (mIdle.appear.countdown < 0) {
            mCurrent = loadAnimation(kIdleAnimation, kIdleOffsetX, kIdleOffsetY);
            mIdle.state = Idle::kAppearing;
        }
        break;
    case Idle::kAppearing:
        if (!mCurrent || mCurrent->isStopped()) mIdle.state = Idle::kShowing;
        break;
    case Idle::kShowing:
        mIdle.loop.countdown -= dt;
        if (mCurrent && mCurrent->isStopped()) {
            if (!(mIdle.loop.countdown < 0)) {
                // Once forwards after each roll, then held on the last frame.
                if (!mIdle.replayed) {
                    playDirection(*mCurrent, false);
                    mIdle.replayed = true;
                }
            } else {
                roll(mIdle.loop);
                mIdle.replayed = false;
                playDirection(*mCurrent, true);
            }
        }
        mIdle.life.countdown -= dt;
        if (mIdle.life.countdown < 0) mIdle.state = Idle::kLeaving;
        break;
    case Idle::kLeaving:
        if (mCurrent) {
            playDirection(*mCurrent, true);
            fadeOut(mCurrent, kFadeDuration);
            mCurrent.reset();
        }
        // Back to kWaiting with fresh countdowns.
        rollAll();
        break;
    }
}

void TgCellPhoneView::updateCall(float dt) {
    Call& call = *mCall;
    const std::string& waiting = TgData::instance().mPendingCall;
    if (call.timer > 0) call.timer -= dt;
    // The pet's call stays on the phone while it waits for the player; a call answered (or
    // dropped with its level) leaves at once.
    const bool stillWaiting = !waiting.empty() && waiting == call.petName;
    if (call.timer < 0 && stillWaiting) call.timer = TgData::instance().mPhone.alertDuration;
    if (call.timer < 0 || (!waiting.empty() && !stillWaiting)) {
        if (mCurrent) {
            playDirection(*mCurrent, true);
            fadeOut(mCurrent, kFadeDuration);
            mCurrent.reset();
        }
        mCall.reset();
        return;
    }
    const bool stopped = !mCurrent || mCurrent->isStopped();
    call.elapsed += dt;
    if (call.elapsed >= call.period && stopped) {
        call.stage = Call::kHiding;
        if (mCurrent) playDirection(*mCurrent, true);
        call.elapsed = 0;
    }
    if (mCurrent && !mCurrent->isStopped()) return;
    switch (call.stage) {
    case Call::kPoppingUp:
        break;
    case Call::kHiding:
        call.stage = Call::kHolding;
        if (mCurrent) playDirection(*mCurrent, false);
        break;
    case Call::kHolding:
        if (mCurrent) {
            mCurrent->stop();
            mCurrent->setFrame(mCurrent->getAnimation().getLength() - 1);
        }
        if (phoneShown()) sendHold();
        break;
    }
}

void TgCellPhoneView::fadeOut(const boost::intrusive_ptr<graphic::AnimatedImageGraphic>& graphic,
                              float duration) {
    if (!graphic) return;
    graphic->addEffector(
        new graphic::AlphaEffector(0, duration, false, static_cast<float>(graphic->mColor.mAlpha), 0));
    graphic->addEffector(new graphic::ScaleEffector(duration, kShrinkEnd, false, graphic->mXScale, 0));
    if (std::find(mFading.begin(), mFading.end(), graphic) == mFading.end()) mFading.push_back(graphic);
}

void TgCellPhoneView::updateFading(float dt) {
    for (auto it = mFading.begin(); it != mFading.end();) {
        graphic::AnimatedImageGraphic& graphic = **it;
        graphic.update(dt);
        if (graphic.mColor.mAlpha == 0 && graphic.effectorsFinished() && graphic.mXScale == 0 &&
            graphic.mYScale == 0)
            it = mFading.erase(it);
        else
            ++it;
    }
}

void TgCellPhoneView::sendHold() {
    Messaging::Message hold(kMsgPhoneHold, 0, nullptr, false);
    TgData::instance().deliver(hold);
}

void TgCellPhoneView::draw(Kit::Graphics* g) {
    g->SetColor(screenColour);
    g->FillRect(mScreenRect);
    // The animations stand at the phone's own corner plus their offsets, unclipped: their
    // pictures hold the screen's place inside the phone.
    for (const auto& graphic : mFading)
        graphic->draw(g);
    if (mCurrent) mCurrent->draw(g);
}

void TgCellPhoneView::mouseUp(int /*x*/, int /*y*/, int /*clickCount*/) {
    click();
}

void TgCellPhoneView::click() {
    const ClickPlace place = clickPlace();
    if (!place.ordinary || place.petScreenOpen || !clickable) return;
    // Before the first call the tutorial's place keeps the pet screen for the tutorial.
    if (place.tutorialPlace && TgData::instance().mCallCount == 0) return;
    // A click on the calling pet answers a call the player has plainly seen.
    markSeen();
    openPetScreen();
}

void TgCellPhoneView::stopAnimation() {
    mCurrent.reset();
    mCall.reset();
    mFading.clear();
}

void TgCellPhoneView::reset() {
    mCurrent.reset();
    rollAll();
    mFading.clear();
}

bool TgCellPhoneView::keptBoardPlayable() const {
    auto* app = dynamic_cast<TbApp*>(boards::gameApp());
    return app != nullptr && asPlayable(app->getKeptBoard()) != nullptr;
}

bool TgCellPhoneView::currentBoardPlayable() const {
    auto* app = dynamic_cast<TbApp*>(boards::gameApp());
    return app != nullptr && asPlayable(app->getCurrentBoard()) != nullptr;
}

namespace {

// The kept board when it is an ordinary board with an in-game interface.
C2InterfaceElements* keptInterface() {
    auto* app = dynamic_cast<TbApp*>(boards::gameApp());
    if (app == nullptr || app->keptBoard == nullptr) return nullptr;
    if (dynamic_cast<TgFeedingView*>(app->keptBoard) != nullptr) return nullptr;
    return dynamic_cast<C2InterfaceElements*>(app->keptBoard);
}

} // namespace

TgCellPhoneView::ClickPlace TgCellPhoneView::clickPlace() const {
    ClickPlace place;
    C2InterfaceElements* board = keptInterface();
    if (board == nullptr) return place;
    place.ordinary = true;
    place.petScreenOpen = board->isPetViewOpen();
    const BaseApp* app = boards::gameApp();
    if (app != nullptr && app->currentLevelName == TgFeedingView::kTutorialLevel) {
        // The place's flags are the pet screen's: its level start sets them on its own scene,
        // never on the level's.
        FeedingView* petScreen = currentFeedingView();
        ispy::Level* level = petScreen != nullptr ? petScreen->sceneLevel() : nullptr;
        place.tutorialPlace =
            level != nullptr && level->getFlags().checkCondition(TgFeedingView::kTutorialPlace);
    }
    return place;
}

void TgCellPhoneView::openPetScreen() {
    if (C2InterfaceElements* board = keptInterface()) board->openTamaView();
}

} // namespace TamagotchiStuff
