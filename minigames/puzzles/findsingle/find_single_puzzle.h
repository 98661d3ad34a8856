#pragma once

// GameFindSingle::FindSinglePuzzle: the mini-game board of the find-single puzzle ("FindSingle"
// levels), and the board a find-single sublocation drives. A flask picture, the molecules model
// inside it and a final effect: once every group has faded and a single molecule is left, that
// molecule flies along the level's path with a particle trail and fades; when the trail's
// particles have died the puzzle is won and the level ends through the mini-game board's
// skipped flag (the one road by which a mini-game board finishes).
//
// Phases: 0 playing, 1 the last molecule flies, 2 it fades and the trail dies out.
//
// The HUD skip solves the model (one molecule of the type to find is left) and lets the same
// final effect run; a flask that has no molecule at all (refused data) cannot reach one
// molecule, so its skip ends the puzzle at once.
//
// Loaded on the level-loading thread; played on the main thread.

#include "hidden_object/minigame_board.h"
#include "minigames/puzzles/findsingle/moleculas_model.h"

#include "effects/graphic.h"
#include "effects/natural_cubic_spline.h"
#include "effects/particle_graphic.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace GameFindSingle {

class FindSinglePuzzle : public C2MinigameBoard, public MoleculasModel {
public:
    static constexpr int kPhasePlaying = 0;
    static constexpr int kPhaseFlying = 1;
    static constexpr int kPhaseFading = 2;

    FindSinglePuzzle(BaseApp* app, const std::string& dialogXml, const std::string& tutorialXml);
    ~FindSinglePuzzle() override;

    // The base's loading first, then "Layout", "Offset", "FinalEffect" and the model.
    void loadLevel(const std::string& levelPath, const std::string& interfacePath,
                   const std::string& levelName) override;
    void updateBoard(float seconds) override;
    // The background is the board: what a dialog draws over the board (its shade, the speaking
    // characters) stands on it. The flask and its molecules are drawn over that, in
    // drawBoardOverlay.
    void drawBoard(Kit::Graphics* g) override;
    // Background, molecules, the flying molecule, the trails, the flask's glass, then the
    // mini-game object.
    void drawBoardOverlay(Kit::Graphics* g) override;
    // Plays "skip_puzzle", solves the model and disables the HUD skip; the level then ends
    // through the final effect. The base's skip is not used.
    void skipPuzzle() override;

    using C2MinigameBoard::MouseDown;
    // Any button clicks the model.
    void MouseDown(int x, int y, int signedClickCount) override;
    void UpdateF(float fraction) override;

    // --- state, for the sublocation and tests -----------------------------------------------------
    [[nodiscard]] int phase() const { return mPhase; }
    [[nodiscard]] bool isFinished() const { return mFinished; }
    [[nodiscard]] bool isWon() const { return mWon; }
    [[nodiscard]] int offsetX() const { return mOffsetX; }
    [[nodiscard]] int offsetY() const { return mOffsetY; }
    [[nodiscard]] Kit::Image* backgroundImage() const { return mBackground.get(); }
    [[nodiscard]] Kit::Image* frontImage() const { return mFront.get(); }
    [[nodiscard]] graphic::Graphic* finalGraphic() const { return mFinalGraphic.get(); }
    [[nodiscard]] const im::NaturalCubicSpline& finalSpline() const { return mFinalSpline; }
    [[nodiscard]] const std::string& particleFile() const { return mParticleFile; }
    [[nodiscard]] float speed() const { return mSpeed; }
    [[nodiscard]] const std::vector<boost::intrusive_ptr<graphic::ParticleGraphic>>&
    particleGraphics() const {
        return mParticleGraphics;
    }
    // The mini-game object drawn last; nothing fills it here.
    void setMinigameObject(graphic::GraphicPtr object) { mMinigameObject = std::move(object); }

private:
    void startFinalEffect();
    void finish();

    int mPhase = kPhasePlaying;
    // The load asks for the normal cursor; the factory loads boards on the loading thread, so the
    // cursor is set by the first update, on the main thread.
    bool mCursorResetPending = false;
    bool mFinished = false;
    bool mWon = false;
    int mOffsetX = 0;
    int mOffsetY = 0;
    boost::intrusive_ptr<Kit::Image> mBackground;
    boost::intrusive_ptr<Kit::Image> mFront;
    graphic::GraphicPtr mFinalGraphic;
    im::NaturalCubicSpline mFinalSpline;
    std::string mParticleFile;
    float mSpeed = 0.0f;
    std::vector<boost::intrusive_ptr<graphic::ParticleGraphic>> mParticleGraphics;
    graphic::ParticleGraphic* mCurrentParticles = nullptr;
    graphic::GraphicPtr mMinigameObject;
};

} // namespace GameFindSingle
