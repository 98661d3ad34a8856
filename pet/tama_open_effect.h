#pragma once

// TamagotchiStuff::TamaOpenEffect: opens and closes the pet screen over a level. Opening
// (stages 1–4) freezes the screen into a picture with the interface's small phone drawn on
// it, grows the big phone from there to full size with a picture of the pet screen inside
// it, then fades the phone and the veil away and leaves the live pet screen. Closing (stages
// 5–8) runs the way back: a fresh picture of the pet screen inside the phone, which shrinks
// into the interface's phone while the veil lifts.
//
// The in-game interface owns it (one per board whose interface file has "Tama") through the
// PetOpenEffect seam: start when the pet screen opens, close when it closes. Between the two
// runs it is out of the widget manager; while a run lasts it is a full-screen widget of the
// application's manager. The pet view and the interface are not owned.
//
// Files: the one given to init ("./tama/tama_open_effect.xml" from the interface), read again
// from that literal path at every start. Missing values read as 0: a zero duration ends its
// stage on the first tick; a picture without width or height keeps its scale; a pet screen size
// no image may have (ImageLib::IsAllowedImageSize) gives no picture of the pet screen.

#include "framework/widgets/widget.h"
#include "hidden_object/interface_pet_data.h"
#include "pet/phone_fullscreen_effect.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

class C2InterfaceElements;
namespace graphic {
class ScreenshotImage;
}

namespace TamagotchiStuff {

class TamaOpenEffect : public Kit::Widget, public PhoneFullScreenEffect, public PetOpenEffect {
public:
    static constexpr const char* kFile = "./tama/tama_open_effect.xml";

    // The stages in the order they run (nextStage takes the next number): setStage does a
    // stage's entry work, update its per-tick work and the move on. The numbers are the ones
    // the whole-game runs read.
    enum Stage : int {
        kIdle = 0,      // before the first run: nothing drawn
        kOpening = 1,   // the frozen screen with the small phone; on to kGrowing at once
        kGrowing = 2,   // the big phone grows to full size over showUpDuration
        kRevealing = 3, // the phone and the veil fade away over the live pet screen
        kOpen = 4,      // out of the widget manager: the pet screen plays
        kClosing = 5,   // a fresh picture of the pet screen; on to kCovering at once
        kCovering = 6,  // the phone and the veil come back over phoneHideStageDuration
        kShrinking = 7, // the phone shrinks into the interface's phone over hideDuration
        kClosed = 8,    // out of the widget manager
    };

    // Sized to the application's screen; durations 2.0 s, kIdle.
    TamaOpenEffect();
    // Leaves the widget manager first when a run is cut short.
    ~TamaOpenEffect() override;
    TamaOpenEffect(const TamaOpenEffect&) = delete;
    TamaOpenEffect& operator=(const TamaOpenEffect&) = delete;

    // Stores the three, reads the file and makes the black dimmer (visible).
    void init(C2InterfaceElements* elements, const std::string& file, Kit::Widget* view);
    // "TamaOpenEffect" of the file: durations and the "Phone" element.
    void loadFromXml(const std::string& file);

    // PetOpenEffect: start reads kFile again and runs kOpening; close runs kClosing.
    void start() override;
    void close() override { setStage(kClosing); }

    void setStage(int stage) override;
    void update(float dt) override;

    // dt = fraction × 0.01 s: screenshot, petScreenPicture, effectPicture, phonePicture and
    // dimmer, then update(dt).
    void UpdateF(float fraction) override;
    // kOpening to kClosed only: screenshot, dimmer, petScreenPicture, phonePicture.
    void Draw(Kit::Graphics* g) override;

    // The phone placed at e ∈ [0, 1] between start (0) and full size (1), the pet screen's
    // picture inside its screen.
    void placePhone(float e);

    std::string fileName;
    Kit::Widget* petView = nullptr;
    C2InterfaceElements* interface = nullptr;
    boost::intrusive_ptr<graphic::Graphic> petScreenPicture;
    boost::intrusive_ptr<graphic::ScreenshotImage> screenshot;
    float showUpDuration = 2.0f;
    float hideDuration = 2.0f;
    int posStart[2] = {0, 0};
    int posEnd[2] = {0, 0};
    float scaleStart = 0;
    float scaleEnd = 0;
    // x, y, w, h; only w and h are used (the size of the pet screen's picture).
    int tamaScreenSize[4] = {0, 0, 0, 0};
    float phoneHideStageDuration = 0;

protected:
    // A plain copy of the screen (captured at once; no picture without a display).
    [[nodiscard]] virtual boost::intrusive_ptr<graphic::ScreenshotImage> captureScreen();

private:
    // petScreenPicture := the pet view drawn into tamaScreenSize's w × h, or none (one log
    // line) for a size no image may have.
    void capturePetView();
    void openingSteps();
    void closingSteps();
    void joinManager();
    void leaveManager();
};

} // namespace TamagotchiStuff
