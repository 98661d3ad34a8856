#pragma once

// The photo-robot puzzle of "C2PhotoRobot" levels. A face is put together on a projector's
// screen from parts (eyes, mouth ...), each a stack of slides of which one is right. The player
// turns the projector on with its scene button, drags each part's slide stock into the
// projector's slot and then steps through the part's slides with its two remote-control
// buttons. Every change of slide plays the level's slide effects, which reach the outgoing and
// the incoming slide through the layer names "prev" and "next". When every part shows its
// right slide the face is found: "puzzle_win", the face-found effects, and when they are over
// the mini-game base ends the level.
//
// The level file is at once the scene's layout (slides, stocks, shadows, remote images, hint
// layers and buttons are its layers) and the board's settings ("PhotoRobot"). The scene is the
// board's own PhotoRobotLevel, loaded without its "[start]"; `getLevel` answers it, so the
// base's skip path and the in-game interface reach it.
//
// Random numbers (the hint's choice of a wrong part) come from the platform's 15-bit generator.

#include "hidden_object/ispy_button.h"
#include "hidden_object/minigame_board.h"
#include "scene/effect.h"
#include "scene/layer.h"
#include "scene/level.h"

#include "base/color.h"
#include "base/geometry.h"
#include "game/vectors.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ispy {
class Object;
}

namespace GamePhotoRobot {

// The scene of the puzzle: "prev" and "next" (exact names) are the slides of the change under
// way, so the slide effects loaded once act on whichever slides a change swaps.
class PhotoRobotLevel : public ispy::Level {
public:
    [[nodiscard]] ispy::Layer* findLayer(const std::string& name) const override;

    // Not owned; the board points both at its placeholder layer while no slide changes.
    ispy::Layer* previousSlide = nullptr;
    ispy::Layer* nextSlide = nullptr;
};

// One part of the face. All layers belong to the scene.
struct PhotoRobotPart {
    // The index of the right slide.
    int correct = 0;
    // The slide shown; -1 until the part is first turned.
    int current = -1;
    std::vector<ispy::Layer*> slides;
    std::string stockName;
    // The stock graphic's absolute top-left at load: where a returning stock goes.
    Vec2f stockPosition;
    // Null when the scene lacks it: such a part cannot be dragged in.
    ispy::Layer* stock = nullptr;
    ispy::Layer* stockShadow = nullptr;
    ispy::Layer* remoteImage = nullptr;
    ispy::Layer* hintLayer = nullptr;

    // A part without slides has nothing to show: it counts as right and is never turned.
    [[nodiscard]] bool showsCorrect() const { return slides.empty() || current == correct; }
};

class C2PhotoRobotBoard : public C2MinigameBoard, public ISpyButtonContainer {
public:
    static constexpr int kStatePlaying = 0;
    static constexpr int kStateSolving = 1;
    static constexpr int kStateFound = 2;

    static constexpr int kProjectorButton = 200;
    static constexpr int kFirstRemoteButton = 201;
    static constexpr int kLastRemoteButton = 210;

    // The step with which running slide effects are brought to their end at once, and the most
    // steps taken: an effect that never ends (a "Forever" one in data) is stopped after that.
    static constexpr float kCompletionStep = 0.05f;
    static constexpr int kMaxCompletionSteps = 2000;
    // A stock dropped farther than this from its place glides back; nearer, it jumps.
    static constexpr float kGlideDistance = 10.0f;

    C2PhotoRobotBoard(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    // The scene buttons go before the scene whose layers they name.
    ~C2PhotoRobotBoard() override;

    using C2MinigameBoard::loadLevel;

    // --- the mini-game operations ------------------------------------------------------------------
    // The board's own scene from the level file (its "[start]" is not run), and the placeholder
    // that stands for "prev" and "next" while no slide changes.
    void readLevelSettings(const std::string& levelPath, const XmlDocument& level) override;
    // "PhotoRobot": buttons, remote control, parts with their slides, the three effect lists.
    void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) override;
    void updateBoard(float seconds) override;
    // Projector off: where to start; not every part inserted: insert them; else one wrong part
    // is set right. Then the base's hint (recharge, statistics, sound), unless every part was
    // already right: with nothing shown the hint is not spent.
    void useHint(const std::string& name) override;
    // The projector goes on, the remote control greys out and the updates set the wrong parts
    // right one after another; the level ends through the face-found effects. The base's skip
    // is not used.
    void skipPuzzle() override;

    // --- widget, board and listener overrides -----------------------------------------------------------
    using C2MinigameBoard::MouseDown;
    using C2MinigameBoard::MouseUp;
    using Kit::ButtonListener::ButtonPress;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int signedClickCount) override;
    void MouseUp(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;
    // The scene buttons' press: 200 the projector, 201 to 210 the parts' remote buttons.
    void ButtonPress(int id) override;
    void drawBoard(Kit::Graphics* g) override;
    [[nodiscard]] ispy::Level* getLevel() override { return mScene.get(); }

    // --- operations of the puzzle, public for tests
    // ----------------------------------------------------------
    void turnProjectorOn();
    // One slide forward (+1) or back (-1), wrapping around; only while the projector is on and
    // play goes on.
    void turnPart(std::size_t index, int step);
    // Running slide effects are brought to their end now.
    void completeSlideEffects();

    // --- state, for tests ------------------------------------------------------------------------------
    [[nodiscard]] int getState() const { return mState; }
    [[nodiscard]] bool isProjectorOn() const { return mProjectorOn; }
    [[nodiscard]] bool areAllInserted() const { return mAllInserted; }
    [[nodiscard]] bool areSlideEffectsRunning() const { return mSlideEffectsRunning; }
    [[nodiscard]] bool isDragging() const { return mDragging; }
    [[nodiscard]] const PhotoRobotPart* draggedPart() const { return mDraggedPart; }
    [[nodiscard]] const std::vector<std::unique_ptr<PhotoRobotPart>>& parts() const { return mParts; }
    [[nodiscard]] const std::vector<ISpyButton*>& remoteButtons() const { return mRemoteButtons; }
    [[nodiscard]] const Kit::Rect& slideDropArea() const { return mSlideDropArea; }
    [[nodiscard]] ispy::Layer* slideDropLayer() const { return mSlideDropLayer; }
    [[nodiscard]] ispy::Layer& placeholderLayer() { return mPlaceholderLayer; }
    [[nodiscard]] PhotoRobotLevel* scene() const { return mScene.get(); }
    [[nodiscard]] const Kit::Color& activeColour() const { return mActiveColour; }
    [[nodiscard]] const Kit::Color& inactiveColour() const { return mInactiveColour; }
    [[nodiscard]] const ispy::EffectList& slideEffects() const { return mSlideEffects; }
    [[nodiscard]] const ispy::EffectList& projectorEffects() const { return mProjectorEffects; }
    [[nodiscard]] const ispy::EffectList& faceFoundEffects() const { return mFaceFoundEffects; }

private:
    void readPart(const XmlNode& node, float dx);
    void changeSlide(PhotoRobotPart& part, int index);
    // When every slide effect has finished: stopped, the placeholder back, the hint layers of
    // the parts that are right shown.
    void checkSlideEffects();
    void endSlideEffects();
    static void showHintLayer(PhotoRobotPart& part);
    // The part's two remote buttons and its remote image; index -1 for every part at once.
    void setRemoteColours(int index, bool active);
    void insertDragged();
    void returnDragged();
    // 0, or 1 over a stock that can be taken.
    void updateCursor(int x, int y);
    [[nodiscard]] ISpyButton* projectorButton() const { return findButton(kProjectorButton); }
    [[nodiscard]] static bool canTake(const PhotoRobotPart& part, int x, int y);

    std::string mLevelPath;
    int mState = kStatePlaying;
    ispy::Layer mPlaceholderLayer;
    std::unique_ptr<ispy::Object> mPlaceholderObject;
    std::unique_ptr<PhotoRobotLevel> mScene;
    std::vector<std::unique_ptr<PhotoRobotPart>> mParts;
    Kit::Rect mSlideDropArea;
    ispy::Layer* mSlideDropLayer = nullptr;
    bool mDragging = false;
    Vec2f mGrabOffset;
    PhotoRobotPart* mDraggedPart = nullptr;
    ispy::EffectList mSlideEffects;
    ispy::EffectList mProjectorEffects;
    ispy::EffectList mFaceFoundEffects;
    bool mSlideEffectsRunning = false;
    bool mProjectorOn = false;
    Kit::Color mInactiveColour{0, 0, 0};
    Kit::Color mActiveColour{0, 0, 0};
    std::vector<ISpyButton*> mRemoteButtons;
    bool mAllInserted = false;
};

} // namespace GamePhotoRobot
