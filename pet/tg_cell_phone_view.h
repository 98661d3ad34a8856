#pragma once

// TamagotchiStuff::TgCellPhoneView: the pet on the screen of the in-game cell phone. Between
// calls a small idle animation peeks into the phone now and then; while a pet calls (message
// 302 of the pet data) that pet's call animation pops up, hides and pops up again every 3 s
// until the call's time ("alertDuration") has run out; while the pet data's call still waits for
// the player the time starts again, and a waiting call the screen could not show (a dialog, the
// help) comes on the phone as soon as the screen is free. A click on the phone opens the pet
// screen through the kept board's in-game interface. The phone owns the view, feeds it frame
// time, draw calls and clicks, and subscribes it to the pet data's messages 301..305.
//
// Animations leave by fading: alpha to 0 over 0.3 s, then scale to 0 until 0.5 s; a fading
// graphic is deleted only once both are 0 and its effectors have finished.
//
// Random rolls use the platform's 15-bit Rand: r = (Rand() mod 10000) × 0.0001.

#include "base/color.h"
#include "base/geometry.h"
#include "boards/cell_phone_pet.h"
#include "effects/animated_image_graphic.h"
#include "effects/image_graphics.h"
#include "game/message_queue.h"
#include "pet/feeding_view.h"
#include "pet/phone_fullscreen_effect.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class XmlNode;

namespace TamagotchiStuff {

class TgData;

class TgCellPhoneView : public Messaging::MessageListener, public CellPhonePetView {
public:
    static constexpr const char* kIdleAnimation = "./interface/tama/phone_anim_01/phone_anim_01.xml";
    static constexpr float kFadeDuration = 0.3f;
    // The scale reaches 0 at this time whatever the fade's duration.
    static constexpr float kShrinkEnd = 0.5f;
    static constexpr float kCallPeriod = 3.0f;

    // A countdown rolled as base + spread × r.
    struct Rolled {
        float base = 0;
        float spread = 0;
        float countdown = 0;
    };
    // The idle peek between calls. The stages follow one another in this order and start over
    // (updateIdle holds every transition; rollAll goes back to kWaiting). The numbers are the
    // ones the whole-game runs read.
    struct Idle {
        enum Stage : int {
            kWaiting = 0,   // the appear countdown runs; nothing shows
            kAppearing = 1, // the idle animation plays in once
            kShowing = 2,   // it loops on the loop countdown until the life countdown runs out
            kLeaving = 3,   // it plays out backwards and fades; the wait is rolled again
        };
        Stage state = kWaiting;
        Rolled appear{6.0f, 3.0f, 0};
        Rolled life{40.0f, 5.0f, 0};
        Rolled loop{20.0f, 1.0f, 0};
        bool replayed = false;
    };
    // A pet's call. updateCall holds every transition: every period, once the animation stands
    // still, it hides (kPoppingUp or kHolding → kHiding); once hidden it pops up again and holds
    // (kHiding → kHolding). The numbers are the ones the whole-game runs read.
    struct Call {
        enum Stage : int {
            kPoppingUp = 0, // the call animation plays in for the first time
            kHiding = 1,    // it plays backwards
            kHolding = 2,   // it plays in again, then holds its last frame and sends 303
        };
        // Seconds left.
        float timer = 0;
        std::string petName;
        float period = kCallPeriod;
        float elapsed = 0;
        Stage stage = kPoppingUp;
    };
    struct PetAnim {
        boost::intrusive_ptr<graphic::AnimatedImageGraphic> animation;
        std::string path;
    };

    // Rolls every idle value.
    TgCellPhoneView();
    // Unsubscribes from the pet data.
    ~TgCellPhoneView() override;
    TgCellPhoneView(const TgCellPhoneView&) = delete;
    TgCellPhoneView& operator=(const TgCellPhoneView&) = delete;

    // Stores mode (a PetMode's number) and screen; one entry per pet of the data (empty path),
    // then each "PetAnims/Pet" names its call animation. An invalid element leaves every path
    // empty.
    void loadPetAnims(const XmlNode& element, const TgData& data, int mode, const Kit::Rect& screen);

    // Message 302 starts a call (with acceptsCalls, while the kept board is playable).
    void onMessage(Messaging::Message& message) override;

    // CellPhonePetView
    void setVisible(bool visible) override { mVisible = visible; }
    [[nodiscard]] bool isVisible() const override { return mVisible; }
    // dt = fraction × 0.01 s.
    void update(float fraction) override;
    // The screen rectangle in the screen colour, the fading graphics, then the current one.
    void draw(Kit::Graphics* g) override;
    void mouseUp(int x, int y, int clickCount) override;
    // Drops the current animation, the call and every fading graphic.
    void stopAnimation() override;
    // Drops the current animation and every fading graphic; the idle wait starts again.
    void reset() override;
    // A pet's call is on the phone.
    [[nodiscard]] bool isCalling() const override { return mCall != nullptr; }

    // Opens the pet screen, where the kept board allows it.
    virtual void click();

    // A call of that pet with the settings' "alertDuration" (PetMode::kPetScreen only).
    void startCall(const std::string& petName, float alertDuration);

    // The PetMode's number.
    [[nodiscard]] int mode() const { return static_cast<int>(mMode); }
    [[nodiscard]] const Kit::Rect& screenRect() const { return mScreenRect; }
    [[nodiscard]] graphic::AnimatedImageGraphic* current() const { return mCurrent.get(); }
    [[nodiscard]] const std::vector<boost::intrusive_ptr<graphic::AnimatedImageGraphic>>& fading() const {
        return mFading;
    }
    [[nodiscard]] const std::map<std::string, PetAnim>& petAnims() const { return mPetAnims; }
    [[nodiscard]] const Call* call() const { return mCall.get(); }
    [[nodiscard]] const Idle& idle() const { return mIdle; }

    Kit::Color screenColour{0, 0, 0, 255};
    float callOffset[2] = {10.0f, -7.0f};
    bool clickable = true;
    bool acceptsCalls = true;
    bool idleEnabled = true;

protected:
    // The application's level board, when it is playable.
    [[nodiscard]] virtual bool keptBoardPlayable() const;
    // The board on screen now, when it is playable.
    [[nodiscard]] virtual bool currentBoardPlayable() const;
    // What a click needs to know of the application's level board.
    struct ClickPlace {
        // An ordinary board with an in-game interface (not a pet laboratory).
        bool ordinary = false;
        bool petScreenOpen = false;
        // The feeding tutorial's place: its level, with its flags on the pet screen's scene.
        bool tutorialPlace = false;
    };
    [[nodiscard]] virtual ClickPlace clickPlace() const;
    // Opens the pet screen through the kept board's in-game interface.
    virtual void openPetScreen();

private:
    void rollAll();
    static void roll(Rolled& value);
    void updateIdle(float dt);
    void updateCall(float dt);
    void updateFading(float dt);
    // Alpha to 0 over the duration, scale to 0 until kShrinkEnd; joins the fading list.
    void fadeOut(const boost::intrusive_ptr<graphic::AnimatedImageGraphic>& graphic, float duration);
    [[nodiscard]] boost::intrusive_ptr<graphic::AnimatedImageGraphic>
    loadAnimation(const std::string& path, float offsetX, float offsetY);
    // Tells the pet data a call holds its last pose.
    void sendHold();
    // Tells the pet data the player has seen its waiting call, when the phone shows it.
    void markSeen();
    // The phone shows this view (it is visible) over a board the player plays.
    [[nodiscard]] bool phoneShown() const;

    bool mVisible = false;
    boost::intrusive_ptr<graphic::AnimatedImageGraphic> mCurrent;
    std::vector<boost::intrusive_ptr<graphic::AnimatedImageGraphic>> mFading;
    std::map<std::string, PetAnim> mPetAnims;
    PetMode mMode = PetMode::kPetScreen;
    Kit::Rect mScreenRect;
    std::unique_ptr<Call> mCall;
    Idle mIdle;
};

} // namespace TamagotchiStuff
