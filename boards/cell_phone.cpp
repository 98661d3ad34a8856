/*
 * Runs a phone in the level that rings, is answered and plays a dialog. Calls wait in a queue;
 * UpdateF picks the first due one and moves the state from idle to ringing, answerCall moves it to
 * answered, and once the sound waves have faded connect starts the dialog. The phone then stays
 * connected until stopCall returns it to idle. Handlers may end or replace a call from inside
 * their callbacks, so a serial number tells startCall and connect whether their call is still the
 * current one. mStateTime restarts at these state changes.
 */
#include "boards/cell_phone.h"

#include "boards/base_board.h"
#include "boards/board_app.h"
#include "boards/board_seams.h"
#include "boards/c2_tooltip_holder.h"
#include "boards/cell_phone_pet.h"
#include "boards/level_finished_effect.h"
#include "effects/effectors.h"
#include "effects/image_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/flags.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_interface.h"

#include "base/logic_tick.h"
#include "base/string_utils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

// Pet messages the phone's pet view hears: the ids strictly between these.
constexpr int kPetMessagesAbove = 300;
constexpr int kPetMessagesBelow = 306;

// Written at start-up on the main thread, read by the phones.
float gCallerImageFadeTime = 0;
float gPickupMessagePeriod = 10.0f;

// Without an application or a sound system the request is dropped silently.
void playSound(const std::string& id, bool stop) {
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !app->sfxSystem) return;
    if (stop)
        app->sfxSystem->stop(id);
    else
        app->sfxSystem->play(id);
}

} // namespace

// --- the call ------------------------------------------------------------------------------------

void CellPhoneCall::loadFromXml(const XmlNode& node, CellPhoneCall& call) {
    call.condition = node.getString("condition");
    call.dialog = node.getString("dialog");
    call.callerImagePath = node.getString("callerImagePath");
    call.objToClickInTheEnd = node.getString("objToClickInTheEnd");
    // The -1 for a missing start time fails the startTime >= 0 test in findDueCall, so such a call
    // depends on its condition alone.
    call.startTime = node.hasAttribute("startTime") ? node.getFloat("startTime") : -1.0f;
    call.charName = Kit::Utf8ToWide(node.getString("charName"));
}

// --- the answer button ---------------------------------------------------------------------------

CellPhoneAnswerButton::CellPhoneAnswerButton(Kit::ButtonListener* listener) : TbButton(kId, listener) {}

void CellPhoneAnswerButton::loadFromXml(const XmlNode& node) {
    TbButton::loadFromXml(node);
    if (const XmlNode blink = node.child("Blink"); blink.isValid()) {
        int columns = 1;
        int rows = 1;
        loadSpriteSheet(blink, mBlinkImage, columns, rows);
    }
    mFadeDuration = node.getFloat("fadeDuration");
    mStayDuration = node.getFloat("stayDuration");
}

// Runs the blink cycle of fade in, stay and fade out. With a fade of 0.5 s and a stay of 1 s a
// cycle takes about 2 s. Each handover sets the time to 0, so the part of the tick that overshot
// is dropped.
void CellPhoneAnswerButton::UpdateF(float fraction) {
    TbButton::UpdateF(fraction);
    if (mDisabled) return;
    if (BaseBoard* board = CellPhone::currentBoard(); board != nullptr && !board->isPlayable()) return;
    mBlinkTime += fraction * Kit::kTickSeconds;
    // One pass: a state whose time is up hands over to the next, which is checked at once.
    if (mBlinkState == kFadingIn && mBlinkTime >= mFadeDuration) {
        mBlinkTime = 0;
        mBlinkState = kStaying;
    }
    if (mBlinkState == kStaying && mStayDuration <= mBlinkTime) {
        mBlinkTime = 0;
        mBlinkState = kFadingOut;
    }
    if (mBlinkState == kFadingOut && mFadeDuration <= mBlinkTime) {
        mBlinkTime = 0;
        mBlinkState = kFadingIn;
    }
    MarkDirty();
}

// Example with a fade of 0.5 s at 0.1 s: part is 0.1 × 255 / 0.5 = 51, so the alpha is 51 fading
// in and 204 fading out.
int CellPhoneAnswerButton::blinkAlpha() const {
    if (mBlinkState == kStaying) return 255;
    const bool in = mBlinkState == kFadingIn;
    // A zero fade would divide by zero below; the image is then fully on or fully off.
    if (mFadeDuration <= 0) return in ? 255 : 0;
    // a = t × 255 / fade fading in, 255 − t × 255 / fade fading out.
    const float part = mBlinkTime * 255.0f / mFadeDuration;
    const int alpha = static_cast<int>(in ? part : 255.0f - part);
    return std::clamp(alpha, 0, 255);
}

void CellPhoneAnswerButton::Draw(Kit::Graphics* g) {
    if (mDisabled) {
        Kit::ButtonWidget::Draw(g);
        return;
    }
    if (mButtonImage) g->DrawImageCel(mButtonImage.get(), 0);
    if (!mBlinkImage) return;
    // The saved state keeps the colorizing and the alpha from leaking into whatever is drawn next.
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Kit::Color(255, 255, 255, blinkAlpha()));
    g->DrawImageCel(mBlinkImage.get(), 0);
    g->PopState();
}

void CellPhoneAnswerButton::SetDisabled(bool disabled) {
    TbButton::SetDisabled(disabled);
    // Enabling restarts the cycle, so the blink begins with a fade in and not at the point where
    // it was when disabled.
    if (!disabled) {
        mBlinkState = kFadingIn;
        mBlinkTime = 0;
    }
}

// --- the phone: loading and queue ----------------------------------------------------------------

CellPhone::CellPhone() = default;

// The containers and the pet data were given plain pointers to objects that the phone owns. They
// must let go of them here, before the members are destroyed, or they would keep dangling
// pointers.
CellPhone::~CellPhone() {
    if (mFrontOverlay && mFrontOverlay->mParent != nullptr)
        mFrontOverlay->mParent->RemoveWidget(mFrontOverlay.get());
    if (mAnswerButton && mAnswerButton->mParent == this) RemoveWidget(mAnswerButton.get());
    if (mPetView)
        if (CellPhonePetData* pets = cellPhonePetData()) pets->unsubscribe(mPetView.get());
}

void CellPhone::loadFromXml(const XmlDocument& document) {
    const XmlNode node = document.child("CellPhone");
    if (node.hasAttribute("clickMask")) mClickMask = loadImage(node.getString("clickMask"));
    if (node.hasAttribute("zOrder")) mZOrder = node.getInt("zOrder");
    if (const XmlNode area = node.child("VisibleArea"); area.isValid()) {
        // The area sizes a new image and is drawn and hit-tested in the phone: it stays within
        // the logical screen (its corner no further than one screen from the phone's).
        const int screenW = boards::screenWidth();
        const int screenH = boards::screenHeight();
        mVisibleArea = Kit::Rect(
            std::clamp(area.getInt("x"), -screenW, screenW), std::clamp(area.getInt("y"), -screenH, screenH),
            std::clamp(area.getInt("w"), 0, screenW), std::clamp(area.getInt("h"), 0, screenH));
    }
    if (const XmlNode button = node.child("AnswerButton"); button.isValid()) {
        // The old button has to leave the container before the assignment below destroys it.
        if (mAnswerButton && mAnswerButton->mParent == this) RemoveWidget(mAnswerButton.get());
        mAnswerButton = std::make_unique<CellPhoneAnswerButton>(this);
        mAnswerButton->loadFromXml(button);
        // The button stays hidden until startCall shows it for a ringing call.
        mAnswerButton->SetVisible(false);
    }
    if (const XmlNode params = node.child("CallParams"); params.isValid()) {
        mRingTimer = 0;
        mRingPeriod = params.getFloat("sndPeriod");
        mWavesPerRing = params.getInt("syncWavesToSound");
    }
    if (const XmlNode waves = node.child("Waves"); waves.isValid()) {
        mWaveImage = getSharedImageByName(waves.getString("waveImgPath"));
        mWaveInterval = waves.getFloat("rate");
        const XmlNode start = waves.child("StartPoint");
        mWaveStartPoint = Vec2f(static_cast<float>(start.getInt("x")), static_cast<float>(start.getInt("y")));
        const XmlNode offset = waves.child("FlyToOffset");
        mWaveFlyOffset =
            Vec2f(static_cast<float>(offset.getInt("x")), static_cast<float>(offset.getInt("y")));
    }
    // Images are appended in file order. The first one matters beyond drawing: IsPointVisible
    // tests its pixels when there is no click mask.
    for (XmlNode foreground = node.child("Foreground"); foreground.isValid(); foreground.next())
        mLayers["front"].push_back(Entry{getSharedImageByName(foreground.getString("path")), 0, 0});
    Resize(node.getInt("x"), node.getInt("y"), node.getInt("w"), node.getInt("h"));

    boost::intrusive_ptr<Kit::MemoryImage> screen(new Kit::MemoryImage());
    // An area without width or height gets no pixels, and Draw skips a background of zero width.
    // The casts to size_t make the multiplication run in the wide type.
    if (mVisibleArea.mWidth > 0 && mVisibleArea.mHeight > 0) {
        const std::vector<std::uint32_t> black(static_cast<std::size_t>(mVisibleArea.mWidth) *
                                                   static_cast<std::size_t>(mVisibleArea.mHeight),
                                               0xFF000000u);
        screen->SetBits(black.data(), mVisibleArea.mWidth, mVisibleArea.mHeight, true);
    }
    mScreenBackground = screen;

    if (const XmlNode tooltip = node.child("Tooltip"); tooltip.isValid()) loadTooltip(tooltip);
}

// Needs loadFromXml to have run first, because the view is built with mVisibleArea. With the pet
// feature off or no pet data, a view that already exists is left as it is.
void CellPhone::createPetView(const XmlDocument& document, int value) {
    CellPhonePetData* pets = cellPhonePetData();
    if (petFeatureOff || pets == nullptr) return;
    // The old view is unsubscribed while it still exists; the assignment below may destroy it.
    if (mPetView) pets->unsubscribe(mPetView.get());
    mPetView = pets->createPhoneView(mVisibleArea, document.child("TamaPhoneView"), value);
    if (!mPetView) return;
    mPetView->setVisible(true);
    pets->subscribe(mPetView.get(), kPetMessagesAbove, kPetMessagesBelow);
}

// The call gets no condition, so findDueCall accepts it as soon as the scan reaches it, and only
// the delay holds it back. With a delay of 2 it rings after 2 s of running idle time.
void CellPhone::queueDialogCall(const std::string& dialog, const std::wstring& charName, float delay) {
    auto call = std::make_unique<CellPhoneCall>();
    call->dialog = dialog;
    call->charName = charName;
    call->startTime = -1.0f;
    call->delay = delay;
    addCall(std::move(call));
}

void CellPhone::addCall(std::unique_ptr<CellPhoneCall> call) {
    if (call) mPendingCalls.push_back(std::move(call));
}

float CellPhone::callerImageFadeTime() {
    return gCallerImageFadeTime;
}

float CellPhone::pickupMessagePeriod() {
    return gPickupMessagePeriod;
}

void CellPhone::setPickupMessagePeriod(float seconds) {
    gPickupMessagePeriod = seconds;
}

void CellPhone::setCallerImageFadeTime(float seconds) {
    gCallerImageFadeTime = seconds;
}

// Gives null also when the current board is of another type, so callers must test the result.
BaseBoard* CellPhone::currentBoard() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? dynamic_cast<BaseBoard*>(app->getCurrentBoard()) : nullptr;
}

// --- the call's course ---------------------------------------------------------------------------

namespace {
// The scene flag of a level file's call once it has been answered.
std::string answeredFlag(const CellPhoneCall& call) {
    // A call with fileIndex 2 uses the flag "phone_call_2_answered". The name goes into the
    // scene's flags, so changing its form would make calls flagged under the old form ring again.
    return "phone_call_" + std::to_string(call.fileIndex) + "_answered";
}
} // namespace

// Prefers the current level of the bound scene and falls back to mLevel. Flags are both read and
// written through this method, so an answered call is looked up where it was recorded.
ispy::Level* CellPhone::sceneLevel() const {
    if (mLevel == nullptr) return nullptr;
    if (const ispy::SceneInterface* bound = mLevel->getSceneInterface())
        if (ispy::Level* level = bound->getCurrentLevel()) return level;
    return mLevel;
}

bool CellPhone::conditionHolds(const std::string& condition) const {
    const ispy::Level* scene = sceneLevel();
    return scene != nullptr && scene->getFlags().checkCondition(condition);
}

// A call with a negative fileIndex has no flag and never counts as answered before.
bool CellPhone::answeredBefore(const CellPhoneCall& call) const {
    const ispy::Level* scene = sceneLevel();
    return call.fileIndex >= 0 && scene != nullptr && scene->getFlags().hasFlag(answeredFlag(call));
}

// Returns the first due call in queue order, or end() if there is none. The three tests are joined
// by "or": a start time that has been reached, an empty condition, or a condition that holds. A
// start time of 20 is compared with mStateTime, which counts from the last state change and so
// starts again after each finished call. Calls skipped as answered stay in the queue.
std::list<std::unique_ptr<CellPhoneCall>>::iterator CellPhone::findDueCall() {
    for (auto it = mPendingCalls.begin(); it != mPendingCalls.end(); ++it) {
        const CellPhoneCall& call = **it;
        // Answered before a saved state of the scene was restored: its dialog was heard.
        if (answeredBefore(call)) continue;
        if ((call.startTime >= 0 && call.startTime <= mStateTime) || call.condition.empty() ||
            conditionHolds(call.condition))
            return it;
    }
    return mPendingCalls.end();
}

// Takes ownership of the call and ends a current one first. A null call just leaves the phone
// without one.
void CellPhone::startCall(std::unique_ptr<CellPhoneCall> call) {
    if (mCurrentCall) stopCall();
    mCurrentCall = std::move(call);
    if (!mCurrentCall) return;
    // stopCall and a nested startCall both raise mCallSerial. If this call gets serial 5 and its
    // handler stops it, the counter is at 6 and the comparison below ends the method before the
    // button appears.
    const unsigned serial = ++mCallSerial;
    if (!mCurrentCall->callerImagePath.empty()) {
        mCallerImage = new graphic::ImageGraphic(mCurrentCall->callerImagePath);
        mCallerImage->setLeftTop(mCurrentCall->callerImagePos.x, mCurrentCall->callerImagePos.y);
        mCallerImage->addEffector(
            graphic::EffectorPtr(new graphic::AlphaEffector(0, callerImageFadeTime(), false, 0, 255)));
    }
    if (mCurrentCall->handler != nullptr) mCurrentCall->handler->onCallStarted(mCurrentCall.get());
    // The handler may have ended the call (or started another) already.
    if (serial != mCallSerial) return;
    // A full timer makes the next ring check in UpdateF succeed at once, so the first ring does
    // not wait for a whole period.
    mRingTimer = mRingPeriod;
    if (mAnswerButton) mAnswerButton->SetVisible(true);
}

void CellPhone::answerCall() {
    // Only a ringing call can be answered: answering nothing, or twice, would connect a call
    // that is not there (the phone would then wait in state 3 for a stopCall that does nothing)
    // or start its dialog again.
    if (mCallState != kRinging || !mCurrentCall) return;
    // Each wave fades from its present alpha, so it does not jump back to full brightness. UpdateF
    // connects only once mWaves is empty, so this fade also sets the pause between answering and
    // the dialog; with no waves in flight the next update connects.
    for (const graphic::GraphicPtr& wave : mWaves)
        wave->setEffector(graphic::EffectorPtr(
            new graphic::AlphaEffector(0, kWaveFadeOut, false, static_cast<float>(wave->mColor.mAlpha), 0)));
    if (mCallerImage)
        mCallerImage->setEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
            0, callerImageFadeTime(), false, static_cast<float>(mCallerImage->mColor.mAlpha), 0)));
    playSound(kRingSound, true);
    if (mAnswerButton) mAnswerButton->SetVisible(false);
    // The flag is set on answering and not at the end of the call, so a scene state saved during
    // the dialog already counts the call as heard.
    if (mCurrentCall->fileIndex >= 0)
        if (ispy::Level* scene = sceneLevel()) (void)scene->getFlags().setFlags(answeredFlag(*mCurrentCall));
    // A tip asked for on the way to the button (the phone's or the button's) is not shown now.
    if (mHolder != nullptr) mHolder->hideUnpinnedTips();
    mStateTime = 0;
    mCallState = kAnswered;
}

// Ends the current call in whatever state it is, and does nothing without one. The steps that read
// mCurrentCall come before its reset, and the new serial tells a startCall or connect further up
// the stack that its call is gone.
void CellPhone::stopCall() {
    if (!mCurrentCall) return;
    // The speaker was lent to the phone for the call: the dialogs draw it again afterwards (the
    // level's end dialog may have the same speaker).
    if (mSpeakingCharacter != nullptr) {
        BaseBoard* board = currentBoard();
        CharactersInterface* cast =
            board != nullptr && board->dialogs() != nullptr ? board->dialogs()->characters() : nullptr;
        // The index may belong to another character by now, so the skip mark is lifted only if the
        // same character still stands there.
        if (cast != nullptr && cast->getCharacter(mSpeakingIndex) == mSpeakingCharacter)
            cast->setSkipped(mSpeakingIndex, false);
    }
    mSpeakingCharacter = nullptr;
    mSpeakingIndex = -1;
    if (mLevel != nullptr && !mCurrentCall->objToClickInTheEnd.empty())
        if (ispy::Object* object = mLevel->findObject(mCurrentCall->objToClickInTheEnd))
            (void)object->runClick();
    if (mPetView) {
        // Also before the level's first care: a call that came before any visit would otherwise
        // leave the phone dark, taking no click on its pet, for the rest of the level.
        const CellPhonePetData* pets = cellPhonePetData();
        const int state = pets != nullptr ? pets->state() : -1;
        if ((state == CellPhonePetData::kPhoneState || state == CellPhonePetData::kIdleState) &&
            pets->hasActivePets())
            mPetView->setVisible(true);
    }
    mStateTime = 0;
    mCallState = kIdle;
    mCurrentCall.reset();
    ++mCallSerial;
}

// Starts the dialog of the answered call. The state is set before the handler runs: if the handler
// calls stopCall, the idle state set there must not be overwritten with kConnected.
void CellPhone::connect() {
    mStateTime = 0;
    mCallState = kConnected;
    CellPhoneCall* call = mCurrentCall.get();
    if (call == nullptr) return;
    const unsigned serial = mCallSerial;
    if (call->handler != nullptr) call->handler->onCallConnected(call);
    // The handler may have ended the call (or started another).
    if (serial != mCallSerial || call->dialog.empty()) return;
    BaseBoard* board = currentBoard();
    if (board == nullptr) return;
    board->startCharDialogNamed(call->dialog);
    CharactersInterface* cast = board->dialogs() != nullptr ? board->dialogs()->characters() : nullptr;
    if (cast == nullptr) return;
    const int index = cast->indexOfCharacterNamed(call->charName);
    mSpeakingCharacter = cast->getCharacter(index);
    // If the cast has no such character, nothing is lent: Draw then paints no speaker in the phone
    // and stopCall has nothing to give back.
    if (mSpeakingCharacter != nullptr) {
        mSpeakingIndex = index;
        // Marked as skipped, the speaker is left out by the dialogs, and Draw paints it inside the
        // phone instead.
        cast->setSkipped(index, true);
    }
}

// Over kWaveLife a wave grows from half to one and a half times its size, fades out and moves by
// the fly offset. With a start point of (100, 40) and an offset of (0, -60) it ends at (100, -20).
void CellPhone::emitWave() {
    graphic::GraphicPtr wave(new graphic::SharedImageGraphic(mWaveImage));
    wave->setCenter(static_cast<float>(mX) + static_cast<float>(mWidth) * 0.5f,
                    static_cast<float>(mY) + static_cast<float>(mHeight) * 0.5f);
    const Vec2f end(mWaveStartPoint.x + mWaveFlyOffset.x, mWaveStartPoint.y + mWaveFlyOffset.y);
    wave->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, kWaveLife, false, 255, 0)));
    wave->addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0, kWaveLife, false, 0.5f, 1.5f)));
    wave->addEffector(
        graphic::EffectorPtr(new graphic::MoveEffector(0, kWaveLife, false, mWaveStartPoint, end)));
    mWaves.push_back(std::move(wave));
}

void CellPhone::updateWaves(float dt) {
    for (const graphic::GraphicPtr& wave : mWaves)
        wave->updateEffectors(dt);
    // Waves are dropped once their effectors have finished. This also empties the list after
    // answerCall, which is what lets UpdateF connect.
    std::erase_if(mWaves, [](const graphic::GraphicPtr& wave) { return wave->effectorsFinished(); });
}

// Advances the phone by a fraction of a tick. The early returns freeze everything at once,
// including mStateTime, call delays, ring timers and waves, so time during a pause, tutorial or
// help does not count towards a call. Without a current BaseBoard these checks are skipped and the
// phone runs on.
void CellPhone::UpdateF(float fraction) {
    if (!mActive) return;
    if (const BaseBoard* board = currentBoard()) {
        // Calls neither start nor ring while the board is held up.
        if (!board->isRunning()) return;
        if (board->levelFinishedEffect() != nullptr && board->levelFinishedEffect()->isStarted()) return;
        if (board->tutorial() != nullptr && board->tutorial()->isRunning()) return;
        if (board->help() != nullptr && board->help()->isRunning()) return;
    }
    const float dt = fraction * Kit::kTickSeconds;
    mStateTime += dt;
    if (mCallerImage) mCallerImage->update(dt);
    if (mPetView && mPetView->isVisible()) mPetView->update(fraction);

    if (mCallState == kIdle) {
        const auto due = findDueCall();
        if (due != mPendingCalls.end()) {
            // The delay starts to run only once the call has been found due in the idle state;
            // time spent on an earlier call does not shorten it.
            if ((*due)->delay > 0) {
                (*due)->delay -= dt; // the call holds the queue until its delay has run down
            } else {
                // The call is moved out first, because erasing the entry would destroy it.
                std::unique_ptr<CellPhoneCall> call = std::move(*due);
                mPendingCalls.erase(due);
                if (mPetView) mPetView->setVisible(false);
                // The state is set before startCall, whose handler may end the call at once; the
                // idle state from stopCall must then stand.
                mStateTime = 0;
                mCallState = kRinging;
                startCall(std::move(call));
                mWaveTimer = 0;
            }
        }
    }
    // A separate test and not an else branch, so a call started above rings in the same update.
    if (mCallState == kRinging) {
        mRingTimer += dt;
        // With a sound period of 3 s, two waves per ring and a wave interval of 0.5 s, a ring
        // sends waves at about 0 and 0.5 s and the next ring comes at 3 s. mWavesLeft is set anew
        // and not added to, so waves still owed from the previous ring are dropped.
        if (mRingTimer >= mRingPeriod) {
            mRingTimer = 0;
            playSound(kRingSound, false);
            mWaveTimer = mWaveInterval; // the first wave goes out with the ring
            mWavesLeft = mWavesPerRing;
        }
        if (mWavesLeft > 0) {
            mWaveTimer += dt;
            if (mWaveTimer >= mWaveInterval) {
                mWaveTimer = 0;
                emitWave();
                --mWavesLeft;
            }
        }
    } else if (mCallState == kAnswered && mWaves.empty()) {
        // Checked before updateWaves below, so when the last wave disappears in this update the
        // connection follows in the next one.
        connect();
    }
    updateWaves(dt);
    MarkDirty();
}

// --- widget --------------------------------------------------------------------------------------

void CellPhone::AddedToManager(Kit::WidgetManager* manager) {
    if (mAnswerButton) AddWidget(mAnswerButton.get());
    Kit::Widget::AddedToManager(manager);
    if (!mFrontOverlay) {
        mFrontOverlay = std::make_unique<DrawOnTopButBelowDialogsHelper>(this);
        mFrontOverlay->Resize(0, 0, boards::screenWidth(), boards::screenHeight());
    }
    // The overlay covers the whole screen, so it must not take the mouse from the widgets below
    // it.
    mFrontOverlay->mMouseVisible = false;
    mFrontOverlay->mZOrder = mZOrder;
    Kit::WidgetContainer* owner = mParent != nullptr ? mParent : static_cast<Kit::WidgetContainer*>(manager);
    // The parent test prevents a second insertion when the overlay is already in a container.
    if (owner != nullptr && mFrontOverlay->mParent == nullptr) owner->AddWidget(mFrontOverlay.get());
}

// Only detaches the button and the overlay; the phone still owns both for a later AddedToManager.
void CellPhone::RemovedFromManager(Kit::WidgetManager* manager) {
    if (mAnswerButton && mAnswerButton->mParent == this) RemoveWidget(mAnswerButton.get());
    if (mFrontOverlay && mFrontOverlay->mParent != nullptr)
        mFrontOverlay->mParent->RemoveWidget(mFrontOverlay.get());
    Kit::Widget::RemovedFromManager(manager);
}

void CellPhone::ButtonPress(int id) {
    if (id == CellPhoneAnswerButton::kId) answerCall();
}

// The phone's tip tells how to take a call: once a call is taken (answered, then its dialog
// playing) it has nothing to say, and a bubble beside the call's dialog would only cover it.
void CellPhone::MouseEnter() {
    if (mHolder != nullptr && !callTaken())
        mHolder->requestTipDefaultWidth(mText, getTooltipAnchor(), "left");
}

void CellPhone::MouseMove(int /*x*/, int /*y*/) {
    // The anchor stays the same while the mouse moves over the phone, so the holder ignores the
    // repeats and its show delay keeps running.
    if (mHolder != nullptr && !callTaken())
        mHolder->requestTipDefaultWidth(mText, Kit::Point(mX, mY), "left");
}

void CellPhone::MouseLeave() {
    if (mHolder != nullptr) mHolder->hideUnpinnedTips();
}

void CellPhone::MouseDown(int /*x*/, int /*y*/, int /*buttonIndex*/, int /*clickCount*/) {
    if (mHolder != nullptr) mHolder->hideUnpinnedTips();
}

void CellPhone::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    if (mPetView && mPetView->isVisible()) mPetView->mouseUp(x, y, clickCount);
    Kit::Widget::MouseUp(x, y, buttonIndex, clickCount);
}

// To be called after loadFromXml: a button created later does not get the holder from here.
void CellPhone::setTooltipHolder(tb::C2ToolTipHolder* holder) {
    TooltipedObject::setTooltipHolder(holder);
    if (mAnswerButton) mAnswerButton->setTooltipHolder(holder);
}

// The anchor is the middle of the left edge: with mY 100 and mHeight 51 it lies at y = 100 + 25 =
// 125. The clamp keeps the cast back to int in range.
Kit::Point CellPhone::getTooltipAnchor() {
    // In 64 bits: the rectangle comes from the interface file.
    const long long y = static_cast<long long>(mY) + mHeight / 2;
    return Kit::Point(mX, static_cast<int>(std::clamp<long long>(y, INT_MIN, INT_MAX)));
}

// Decides whether a point belongs to the phone. A click mask settles it alone; otherwise an opaque
// pixel of the first foreground image or a point in the visible area counts, and without
// foreground images the whole rectangle does. Only alpha 255 is a hit, so half-transparent edges
// let the mouse through.
bool CellPhone::IsPointVisible(int x, int y) {
    if (mClickMask) return readImagePixel(mClickMask.get(), x, y).mAlpha == 255;
    const std::vector<Entry>* front = findLayer("front");
    if (front == nullptr || front->empty()) return true;
    const Entry& first = front->front();
    const int fx = x - first.x;
    const int fy = y - first.y;
    // The bounds are tested first, so the pixel is read only inside the image.
    if (first.image && fx >= 0 && fy >= 0 && fx < first.image->mWidth && fy < first.image->mHeight &&
        readImagePixel(first.image.get(), fx, fy).mAlpha == 255)
        return true;
    return mVisibleArea.Contains(x, y);
}

// Paints from back to front: black screen, pet, caller image, speaker. The foreground is left to
// drawOnTop, so that it covers all of these.
void CellPhone::Draw(Kit::Graphics* g) {
    if (mScreenBackground && mScreenBackground->mWidth > 0)
        g->DrawImage(mScreenBackground.get(), mVisibleArea.mX, mVisibleArea.mY);
    if (mPetView && mPetView->isVisible()) mPetView->draw(g);
    if (mCallerImage) mCallerImage->draw(g);
    if (mSpeakingCharacter == nullptr) return;
    const BaseBoard* board = currentBoard();
    if (board == nullptr || board->dialogs() == nullptr || !board->dialogs()->isShowing()) return;
    // The character stands where the board puts it; the phone only clips it.
    const Kit::Point origin = GetAbsPos();
    g->PushState();
    // Cancels the phone's own offset, since the character uses screen coordinates. With the phone
    // at (700, 300), a character at (750, 320) lands at (50, 20) within it.
    g->Translate(-origin.mX, -origin.mY);
    mSpeakingCharacter->draw(g);
    g->PopState();
}

void CellPhone::drawWaves(Kit::Graphics* g) {
    for (const graphic::GraphicPtr& wave : mWaves)
        wave->draw(g);
}

void CellPhone::drawOnTop(Kit::Graphics* g) {
    g->PushState();
    // The overlay lies at (0, 0) and not at the phone's corner, so the layer has to be moved there
    // first.
    g->Translate(mX, mY);
    drawLayer(g, "front");
    g->PopState();
}
