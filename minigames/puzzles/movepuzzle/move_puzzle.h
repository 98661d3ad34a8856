#pragma once

// GameMovePuzzle::MovePuzzle: the mini-game board of the traffic-jam puzzle ("MovePuzzle"
// levels), and the board a traffic-jam sublocation builds and drives directly. It joins the
// mini-game board base with the TrafficJam model and adds particles under the cars, scene
// objects drawn and animated with the puzzle, a character animation that drives off instead of
// the target car, and a solve-at-once for scenes that skip the puzzle.
//
// The level ends through the model: once the exit reads finished, UpdateF completes the level.
// A HUD skip sets solved without a drive, so the next frame completes it; the base's skip path
// runs beside it, and the board base finishes a level once whichever road gets there first.
//
// Skip state: 0 normal, 1 counting down after skipPuzzleAtOnce, 2 five seconds later (a scene
// that skips a room waits for 2).

#include "hidden_object/minigame_board.h"
#include "minigames/puzzles/movepuzzle/traffic_jam.h"

#include "effects/particles_wrapper.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

class XmlNode;
namespace graphic {
class AnimatedImageGraphic;
}
namespace ispy {
class Object;
}

namespace GameMovePuzzle {

class MovePuzzle : public C2MinigameBoard, public TrafficJam {
public:
    static constexpr int kSkipNormal = 0;
    static constexpr int kSkipCounting = 1;
    static constexpr int kSkipOver = 2;
    static constexpr float kSkipCountdown = 5.0f;

    MovePuzzle(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    ~MovePuzzle() override;

    // --- added after those of the mini-game board ------------------------------------------------
    // TrafficJam::load, then "ParticlesUnderCars" ("path" at "pos", spread over 5 s; "objNames")
    // and "CharAnim" (centred on the target car; left out without a target).
    virtual void loadTrafficJam(const XmlNode& parking);

    // --- C2MinigameBoard ------------------------------------------------------------------------------
    // The document's "Parking", then the base's loadBoard.
    void loadBoard(const XmlDocument& level, const XmlDocument& interfaceDocument) override;
    void drawBoard(Kit::Graphics* g) override;
    // The base's skip, then solved: the next frame completes the level without a drive.
    void skipPuzzle() override;

    // --- widget ------------------------------------------------------------------------------------------
    using C2MinigameBoard::MouseDown;
    using C2MinigameBoard::MouseUp;
    void MouseDown(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y, int signedClickCount) override;
    void UpdateF(float fraction) override;

    // --- TrafficJam ---------------------------------------------------------------------------------------
    // The named objects' layers, then the particles.
    void drawUnderCars(Kit::Graphics* g) override;
    // With a character animation only its delay is set; the target car stays.
    void startExit(const ExitParams* params) override;
    [[nodiscard]] bool isExitFinished() override;
    void update(float dt) override;

    // The model's drawing, then the character on top: the board's picture, also drawn by the
    // sublocation. Not an override of the model's draw: the interface's small-hint container
    // has a draw of the same signature, which the interface layer calls over the board every
    // frame, and one override would serve both, painting the whole car park again over the
    // goal text and the small hints.
    void drawPuzzle(Kit::Graphics* g);

    // --- for the sublocation and the rooms board ------------------------------------------------------
    // Every car but the target fades to 0 over [0, t] and shrinks to 0 over [t/2, t].
    void fadeOutOtherCars(float t);
    // Blocks input, clears the exit row in front of the target and drives it out after 1 s;
    // the skip state reads 2 five seconds later.
    void skipPuzzleAtOnce();
    // The first cell holding the target, columns first; (−1, −1) for none.
    [[nodiscard]] std::pair<int, int> findTargetCell() const;
    void setNamedObjects(std::vector<ispy::Object*> objects) { mNamedObjects = std::move(objects); }
    // Every layer of every named object invisible in its scene.
    void hideNamedObjects();

    // --- state
    // ------------------------------------------------------------------------------------------------
    [[nodiscard]] const std::string& objectNames() const { return mObjectNames; }
    [[nodiscard]] bool isInputBlocked() const { return mInputBlocked; }
    [[nodiscard]] int skipState() const { return mSkipState; }
    [[nodiscard]] float skipCountdown() const { return mSkipCountdown; }
    [[nodiscard]] float characterDelay() const { return mCharacterDelay; }
    [[nodiscard]] ParticlesWrapper* particlesUnderCars() const { return mParticles.get(); }
    [[nodiscard]] graphic::AnimatedImageGraphic* characterAnimation() const { return mCharacter.get(); }
    [[nodiscard]] const std::vector<ispy::Object*>& namedObjects() const { return mNamedObjects; }

private:
    void updateNamedObjects(float dt);

    std::string mObjectNames;
    bool mInputBlocked = false;
    int mSkipState = kSkipNormal;
    float mSkipCountdown = 0.0f;
    float mCharacterDelay = -1.0f;
    ParticlesWrapperPtr mParticles;
    std::vector<ispy::Object*> mNamedObjects;
    boost::intrusive_ptr<graphic::AnimatedImageGraphic> mCharacter;
};

} // namespace GameMovePuzzle
