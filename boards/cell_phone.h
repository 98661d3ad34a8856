#pragma once

// The cell phone of the in-game interface and its scripted calls. Calls wait in a queue until
// they are due (an empty condition, a condition that holds on the scene's flags, or enough idle
// time), then the phone rings: the "phoneRing" sound every ring period, a few sound waves
// flying out per ring, the caller's picture fading in and the answer button blinking. Pressing
// the answer button stops the ring and fades the waves; once the last wave is gone the call
// connects: its handler hears of it and the board starts the call's character dialog. The call
// stays connected until stopCall, which may click a scene object named by the call.
//
// The phone's body ("Foreground" images, the decor layer "front") is drawn by an overlay
// widget in the phone's parent, above the board and below dialogs; the phone itself draws its
// screen (black background, the pet view, the caller's picture, the speaking character).
//
// Main thread only. Time runs in the fractional updates (fraction × 0.01 s) and stands still
// while the current board is paused, ends its level or runs its tutorial or help.

#include "boards/board_handlers.h"
#include "boards/decor.h"
#include "boards/tb_button.h"
#include "boards/tooltiped_object.h"
#include "effects/graphic.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/widget.h"
#include "game/vectors.h"

#include "base/geometry.h"

#include <boost/intrusive_ptr.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

class BaseBoard;
class CellPhoneCall;
class CellPhonePetView;
class CharacterInterface;
class XmlDocument;
class XmlNode;
namespace ispy {
class Level;
}

// The owner of a scripted call: told when the call starts ringing and when it connects (all
// waves gone, just before the dialog starts).
class CellPhoneCallHandler {
public:
    virtual ~CellPhoneCallHandler() = default;
    virtual void onCallStarted(CellPhoneCall* call) = 0;
    virtual void onCallConnected(CellPhoneCall* call) = 0;
};

class CellPhoneCall {
public:
    CellPhoneCall() = default;
    CellPhoneCall(const CellPhoneCall&) = delete;
    CellPhoneCall& operator=(const CellPhoneCall&) = delete;
    virtual ~CellPhoneCall() = default;

    // "condition", "dialog", "callerImagePath", "objToClickInTheEnd" as text, "startTime" (-1
    // when absent), "charName" (UTF-8).
    static void loadFromXml(const XmlNode& node, CellPhoneCall& call);

    // A condition over the scene's flags; empty: due at once.
    std::string condition;
    // The scene object clicked when the call stops; empty: none.
    std::string objToClickInTheEnd;
    // Seconds the phone must have been idle for the call to be due; -1: never by time.
    float startTime = -1.0f;
    // Seconds counted down once the call is due, before it rings.
    float delay = 0;
    // The character dialog started when the call connects; empty: none.
    std::string dialog;
    // The speaking character shown in the phone during the dialog.
    std::wstring charName;
    std::string callerImagePath;
    Vec2f callerImagePos;
    CellPhoneCallHandler* handler = nullptr; // not owned
    // The call's place among the level file's calls (-1: a call made at run time). Once such a
    // call is answered the scene's flags say so, and a scene restored from a saved state with
    // those flags does not ring it again.
    int fileIndex = -1;
};

// The phone's answer button (id 333): a TbButton with a blink sheet drawn over its normal look,
// fading in, staying and fading out in turn while the board is playable.
class CellPhoneAnswerButton : public TbButton {
public:
    static constexpr int kId = 333;
    // Blink states.
    static constexpr int kFadingIn = 0;
    static constexpr int kStaying = 1;
    static constexpr int kFadingOut = 2;

    explicit CellPhoneAnswerButton(Kit::ButtonListener* listener);

    // The button's reading, then the sprite sheet "Blink" and "fadeDuration", "stayDuration"
    // (a missing attribute reads as 0).
    void loadFromXml(const XmlNode& node) override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    // Enabling restarts the blink (fading in from nothing).
    void SetDisabled(bool disabled) override;

    // The blink sheet's alpha now. A fade of no length counts as done: fully shown while
    // fading in, gone while fading out.
    [[nodiscard]] int blinkAlpha() const;

    float mBlinkTime = 0;
    float mFadeDuration = 0.3f;
    float mStayDuration = 1.8f;
    boost::intrusive_ptr<Kit::Image> mBlinkImage;
    int mBlinkState = kFadingIn;
};

class CellPhone : public Kit::Widget,
                  public Decor::DecorContainer,
                  public Kit::ButtonListener,
                  public TooltipedObject,
                  public DrawOnTopButBelowDialogsHelper::RedirectTo {
public:
    // Call states.
    static constexpr int kIdle = 0;
    static constexpr int kRinging = 1;
    static constexpr int kAnswered = 2;
    static constexpr int kConnected = 3;
    // Every wave flies this long.
    static constexpr float kWaveLife = 3.0f;
    // Answered: the waves in flight fade out this fast.
    static constexpr float kWaveFadeOut = 0.05f;
    static constexpr const char* kRingSound = "phoneRing";

    CellPhone();
    ~CellPhone() override;

    // Reads the top-level element "CellPhone" of the interface document (see the data file).
    // The visible area is kept within the logical screen.
    void loadFromXml(const XmlDocument& document);
    // With the pet feature on and pet data installed: the pet's view on the visible area from
    // the document's "TamaPhoneView", shown, and subscribed to the pet messages 301 to 305.
    void createPetView(const XmlDocument& document, int value);
    // A call of that dialog and character, due at once (after its delay), queued last.
    void queueDialogCall(const std::string& dialog, const std::wstring& charName, float delay);
    // Queued last.
    void addCall(std::unique_ptr<CellPhoneCall> call);
    [[nodiscard]] virtual bool hasPendingCalls() const { return !mPendingCalls.empty(); }
    // Every wave, in the given context (the boards draw them above the board, below dialogs).
    virtual void drawWaves(Kit::Graphics* g);

    // A running call is stopped first; then the call is current: caller picture, handler told,
    // first ring due, answer button shown.
    void startCall(std::unique_ptr<CellPhoneCall> call);
    // Only while ringing: the waves and the caller picture fade, the ring stops, the answer
    // button hides.
    void answerCall();
    // Ends the current call (nothing without one): the speaking character dropped, the call's
    // object clicked, the pet view shown again when the pet is back on the phone.
    void stopCall();

    void setLevel(ispy::Level* level) { mLevel = level; }
    void setActive(bool active) { mActive = active; }

    // --- widget -----------------------------------------------------------------------------
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    using Kit::ButtonListener::ButtonPress;
    void ButtonPress(int id) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Kit::Widget::MouseDown;
    using Kit::Widget::MouseUp;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;
    void setTooltipHolder(tb::C2ToolTipHolder* holder) override;
    // (x, y + height / 2), in the parent's coordinates.
    [[nodiscard]] Kit::Point getTooltipAnchor() override;
    // The click mask decides when there is one; else the first front image's opaque pixels and
    // the visible area take the click.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;
    void Draw(Kit::Graphics* g) override;
    void UpdateF(float fraction) override;
    // The overlay's drawing: the "front" layer at the phone's position.
    void drawOnTop(Kit::Graphics* g) override;

    // --- state, for the interface and tests -------------------------------------------------
    [[nodiscard]] int callState() const { return mCallState; }
    [[nodiscard]] float stateTime() const { return mStateTime; }
    [[nodiscard]] CellPhoneCall* currentCall() const { return mCurrentCall.get(); }
    [[nodiscard]] const std::list<std::unique_ptr<CellPhoneCall>>& pendingCalls() const {
        return mPendingCalls;
    }
    [[nodiscard]] const std::vector<graphic::GraphicPtr>& waves() const { return mWaves; }
    [[nodiscard]] graphic::Graphic* callerImage() const { return mCallerImage.get(); }
    [[nodiscard]] CellPhoneAnswerButton* answerButton() const { return mAnswerButton.get(); }
    [[nodiscard]] CellPhonePetView* petView() const { return mPetView.get(); }
    [[nodiscard]] Kit::Widget* frontOverlay() const { return mFrontOverlay.get(); }
    [[nodiscard]] CharacterInterface* speakingCharacter() const { return mSpeakingCharacter; }
    [[nodiscard]] const Kit::Rect& visibleArea() const { return mVisibleArea; }
    [[nodiscard]] Kit::Image* screenBackground() const { return mScreenBackground.get(); }

    // The caller picture's fade time in seconds: "callerImgFadeDuration" of "./cfg.xml", which
    // the application hands over at start-up (BoardOperations::applySettings); 0 until then.
    [[nodiscard]] static float callerImageFadeTime();
    static void setCallerImageFadeTime(float seconds);
    // Seconds between the in-game interface's reminders to pick up a ringing phone:
    // "pickupMsgPeriod" of "./cfg.xml", handed over the same way; 10 until then.
    [[nodiscard]] static float pickupMessagePeriod();
    static void setPickupMessagePeriod(float seconds);
    // The current board, or null.
    [[nodiscard]] static BaseBoard* currentBoard();

    Kit::Rect mVisibleArea;
    float mWaveInterval = 0;
    Vec2f mWaveStartPoint;
    Vec2f mWaveFlyOffset;
    int mWavesPerRing = 3;
    float mRingPeriod = 3.0f;
    boost::intrusive_ptr<Kit::Image> mWaveImage;
    boost::intrusive_ptr<Kit::Image> mClickMask;

private:
    // The call that may start now, or the end of the list.
    std::list<std::unique_ptr<CellPhoneCall>>::iterator findDueCall();
    [[nodiscard]] bool conditionHolds(const std::string& condition) const;
    // The level whose flags the calls read: the scene interface's current level, else the one
    // set. Null without a level.
    [[nodiscard]] ispy::Level* sceneLevel() const;
    [[nodiscard]] bool answeredBefore(const CellPhoneCall& call) const;
    void emitWave();
    void connect();
    // Answered or connected: the call has been taken.
    [[nodiscard]] bool callTaken() const { return mCallState == kAnswered || mCallState == kConnected; }
    void updateWaves(float dt);

    std::unique_ptr<CellPhonePetView> mPetView;
    boost::intrusive_ptr<Kit::Image> mScreenBackground;
    CharacterInterface* mSpeakingCharacter = nullptr;
    int mSpeakingIndex = -1; // its index in the board's cast
    graphic::GraphicPtr mCallerImage;
    std::unique_ptr<CellPhoneAnswerButton> mAnswerButton;
    std::list<std::unique_ptr<CellPhoneCall>> mPendingCalls;
    std::unique_ptr<CellPhoneCall> mCurrentCall;
    int mCallState = kIdle;
    float mStateTime = 0;
    ispy::Level* mLevel = nullptr;
    std::vector<graphic::GraphicPtr> mWaves;
    float mWaveTimer = 0;
    int mWavesLeft = 0;
    float mRingTimer = 0;
    bool mActive = true;
    std::unique_ptr<DrawOnTopButBelowDialogsHelper> mFrontOverlay;
    // Changes whenever a call starts or stops, so a handler that ends its call is noticed.
    unsigned mCallSerial = 0;
};
