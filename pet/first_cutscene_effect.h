#pragma once

// TamagotchiStuff::FirstTamaCutsceneEffect: the pet's first cut-scene. The phone rings with a
// caller; once the player has answered, the screen freezes into a blurred, darkened picture,
// the big phone grows from a small rectangle to full size with a video playing inside its
// screen, and at the end the game fades to black and goes straight on to the level that the
// level-loading thread loaded meanwhile.
//
// The scene script's "StartFirstTamaCutsceneEffect" makes it through the pet hooks and loads
// it; the interface then calls showCallerTooltip while the effect waits in kWaitingForCall.
// The stages are listed with the class (Stage).
//
// Ownership: the scene interface that started it owns it until kCallOver (stage 4); from there
// on it owns itself, so the level change of kFadingOut (stage 5, which deletes that interface
// with its board) does not take it along. Main thread only; the loader's state is read
// through its locked accessors.
//
// File "./movies/movie_tamag.xml": the movie description of the embedded movie board and the
// "TransitionEffectParameters" element. Missing values read as 0: a zero durationStart ends
// the growing on its first tick; a phone picture without width or height keeps its scale.

#include "boards/cell_phone.h"
#include "hidden_object/tb_interfaces.h"
#include "pet/phone_fullscreen_effect.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

class BaseBoard;
class BoardInterface;
class C2InterfaceElements;
class MovieBoardEx;
namespace ispy {
class Level;
}

namespace TamagotchiStuff {

class FirstTamaCutsceneEffect : public FirstCutsceneWidget,
                                public CellPhoneCallHandler,
                                public PhoneFullScreenEffect {
public:
    static constexpr const char* kFile = "./movies/movie_tamag.xml";
    static constexpr const char* kFinishedObject = "tama_cutscene_finished";
    static constexpr int kZOrder = 99;

    // The stages in the order they run: setStage does a stage's entry work, update its per-tick
    // work and the move on. The numbers are the ones the scene interface and the whole-game runs
    // read (FirstPetCutscene::stage).
    enum Stage : int {
        kIdle = 0,           // not loaded yet
        kWaitingForCall = 1, // until the call connects (onCallConnected)
        kGrowing = 2,        // the phone grows over durationStart
        kMovie = 3,          // until the movie ends, or at most preMovieEndBlackIn is left and
                             // the next level is loaded
        kCallOver = 4,       // the call stopped, "tama_cutscene_finished" clicked; waits for
                             // the loader
        kFadingOut = 5,      // the next level is shown (developer mode: the kept board again)
                             // under a fade to black
        kFadingIn = 6,       // the fade from black
        kDone = 7,           // the effect leaves and is deleted after the update
    };

    FirstTamaCutsceneEffect();
    // Leaves the widget manager when cut short; the movie board goes with it.
    ~FirstTamaCutsceneEffect() override;
    FirstTamaCutsceneEffect(const FirstTamaCutsceneEffect&) = delete;
    FirstTamaCutsceneEffect& operator=(const FirstTamaCutsceneEffect&) = delete;

    // FirstCutsceneWidget: loadFromXml(level, callObject).
    void load(const std::string& callObject, ispy::Level* level) override { loadFromXml(level, callObject); }
    // The screen size, the kept board's interface, the hidden dimmer, the paused movie, the
    // parameters; then kWaitingForCall.
    void loadFromXml(ispy::Level* sceneLevel, const std::string& objectToClick);

    // FirstPetCutscene
    [[nodiscard]] bool isChildOf(Kit::WidgetManager* manager) const override;
    [[nodiscard]] int stage() const override { return PhoneFullScreenEffect::stage; }
    // Once, and only while the kept board is playable: the caller's tooltip on the phone's
    // holder (locked) and the call queued on the phone.
    void showCallerTooltip() override;

    // CellPhoneCallHandler: nothing when the phone starts ringing; once connected, the
    // phone's tooltip holder is unlocked and the phone grows (kGrowing).
    void onCallStarted(CellPhoneCall* /*call*/) override {}
    void onCallConnected(CellPhoneCall* call) override;

    void setStage(int stage) override;
    void update(float dt) override;

    // The loader has nothing left to do: it does not run or it holds a finished board.
    // Always true in developer mode.
    [[nodiscard]] bool isLevelLoadDone();

    // dt = fraction × 0.01 s: dimmer, effectPicture, the movie (raw fraction), phonePicture,
    // then update(dt).
    void UpdateF(float fraction) override;
    // effectPicture, the movie (while visible), phonePicture, dimmer.
    void Draw(Kit::Graphics* g) override;

    C2InterfaceElements* interface = nullptr;
    std::string callObject;
    ispy::Level* level = nullptr;
    int blurStart = 0;
    int darkenStart = 0;
    int blurEnd = 0;
    int darkenEnd = 0;
    float durationStart = 0;
    float growTime = 0;
    float durationBlackIn = 0;
    float durationBlackOut = 0;
    float preMovieEndBlackIn = 0;
    std::unique_ptr<MovieBoardEx> movie;
    float videoRatio = 1.3f;
    float callPrewait = 0;
    std::string callerImage;
    int callerImageOffset[2] = {0, 0};
    std::string tooltipText;
    int tooltipPos[2] = {0, 0};
    bool tooltipShown = false;

protected:
    // The board last shown as the application's level (TbApp's kept board), or null.
    [[nodiscard]] virtual BaseBoard* keptBoard();
    // The kept board's interface's board and phone (null without an interface).
    [[nodiscard]] virtual BaseBoard* interfaceBoard();
    [[nodiscard]] virtual CellPhone* cellPhone();
    // The screen, blurred and darkened by the two divisors (nothing to capture headless).
    [[nodiscard]] virtual boost::intrusive_ptr<graphic::Graphic> captureScreen(int blur, int darken);
    // The movie board on kFile (its own video player).
    [[nodiscard]] virtual std::unique_ptr<MovieBoardEx> createMovie();
    // Hands the effect to the application's deferred deletion once it owns itself.
    virtual void deleteLater();
    // The application's level loader, read through its locked accessors: no load running or
    // a result ready; a finished board held; a load started (false when refused); the
    // finished load handed over (name, option and board; the loader forgets it).
    [[nodiscard]] virtual bool loaderFinished();
    [[nodiscard]] virtual bool loaderHoldsBoard();
    virtual bool startLoader(const std::string& levelName, std::uint8_t option);
    [[nodiscard]] virtual std::unique_ptr<BoardInterface> takeLoadedLevel(std::string& levelName,
                                                                          std::uint8_t& option);

    // Whether the effect owns itself (its interface let go in kCallOver).
    bool mSelfOwned = false;

private:
    void readParameters();
    void growPhone(float p);
    // Outside developer mode with the loader idle and empty: the level after the current one
    // is loaded, so kFadingOut has a level to go to.
    void startLoaderIfIdle();
    void enterCallOver();
    void enterFadingOut();
    void joinManager();
    void leaveManager();
};

} // namespace TamagotchiStuff
