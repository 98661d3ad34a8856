#pragma once

// GameFindSingle::MoleculasModel: the physics of the find-single puzzle. Molecules of several
// kinds float in a flask without gravity, each a rigid box in a physics::World walled in by the
// flask's outline; each pushes and spins itself at random moments, wall contacts push it back
// towards the middle and every half second all molecules drift towards the flask's centre. The
// player clicks molecules of one kind until a group is complete; a complete group fades away.
// Every kind gets whole groups except the kind to find, which gets one more molecule, so the
// play always ends with exactly one molecule left; the board watches for it.
//
// Coordinates: a world point is a pixel point × 0.01. The flask outline and its centre are in
// pixels with y growing upward from the screen's bottom edge; drawing and clicking flip the
// vertical axis with the screen height.
//
// Random numbers: the 15-bit runtime generator (platform::Rand), which the model seeds with the
// active clock's calendar seconds when it is built (tests fix the sequence by fixing the clock),
// serves timers, headings, the choice of molecules and the type to find; the framework's
// Mersenne Twister serves the molecule sizes and the pushes towards the centre.
//
// Level data sizes everything here, so it is bounded before anything is made: at most kMaxTypes
// types, kMaxOutlinePoints outline points and kMaxMolecules molecules; an outline that cannot
// enclose anything, or a level without types, gives an empty flask.
//
// Built with its board on the level-loading thread, which also loads it; then used on the main
// thread only.

#include "physics/physics_world.h"

#include "base/color.h"
#include "effects/image_graphics.h"
#include "effects/polygon.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class XmlNode;
namespace Kit {
class Graphics;
}

namespace GameFindSingle {

class MoleculasModel;

struct MoleculaType {
    int index = 0;
    std::string imagePath;
};

// Something that moves in the model.
class MovingObject {
public:
    explicit MovingObject(MoleculasModel* model) : mModel(model) {}
    virtual ~MovingObject() = default;
    MovingObject(const MovingObject&) = delete;
    MovingObject& operator=(const MovingObject&) = delete;
    virtual void update(float seconds) {}

protected:
    MoleculasModel* mModel;
};

// One molecule: a box body of its type's image size (times its scale) and the image that shows
// it. It owns its body through the model's world and removes it when it is deleted.
class MovingMolecula : public MovingObject {
public:
    // A box at the pixel point (x, y) (y upward), turned by a random angle.
    MovingMolecula(MoleculasModel* model, float x, float y, const MoleculaType& type, float scale);
    ~MovingMolecula() override;

    // The graphic's effectors, then the own push and spin when their timers are due.
    void update(float seconds) override;
    // Turning on plays "findsingle_selected"; the colour follows the state in every call.
    virtual void setSelected(bool selected);
    virtual void draw(Kit::Graphics* g);
    // The graphic takes the body's angle and place on the screen (drawing does this first).
    void placeGraphic();
    // Fades to alpha 0 and shrinks to 0.1 over 0.4 s; the body keeps colliding meanwhile.
    virtual void startRemove();
    [[nodiscard]] virtual bool isRemoved() const;

    // The graphic leaves the molecule (the board flies it off after the play).
    [[nodiscard]] boost::intrusive_ptr<graphic::ImageGraphic> releaseGraphic();

    [[nodiscard]] int typeIndex() const { return mTypeIndex; }
    [[nodiscard]] physics::BodyId body() const { return mBody; }
    [[nodiscard]] graphic::ImageGraphic* graphic() const { return mGraphic.get(); }
    [[nodiscard]] bool isRemoving() const { return mRemoving; }
    [[nodiscard]] bool isSelected() const { return mSelected; }
    [[nodiscard]] float activity() const { return mActivity; }
    void setActivity(float activity) { mActivity = activity; }
    [[nodiscard]] float forceInterval() const { return mForceInterval; }
    [[nodiscard]] float torqueInterval() const { return mTorqueInterval; }

private:
    int mTypeIndex = 0;
    physics::BodyId mBody = physics::kNone;
    boost::intrusive_ptr<graphic::ImageGraphic> mGraphic;
    float mForceInterval = 0.0f;
    float mForceTimer = 0.0f;
    float mTorqueInterval = 0.0f;
    float mTorqueTimer = 0.0f;
    bool mRemoving = false;
    bool mSelected = false;
    float mActivity = 1.0f;
};

class MoleculasModel : public physics::ContactRecorder {
public:
    static constexpr float kScale = 0.01f;
    static constexpr int kMaxTypes = 64;
    static constexpr int kMaxOutlinePoints = 1024;
    static constexpr int kMaxMolecules = 100;
    // Outline points are taken every this many length units of the flask's spline.
    static constexpr int kOutlineStep = 80;
    static constexpr float kPreStep = 0.016666668f;
    static constexpr float kPreSimulation = 3.0f;
    static constexpr int kIterations = 10;

    // Seeds the runtime generator with the active clock's calendar seconds.
    MoleculasModel();
    virtual ~MoleculasModel();
    MoleculasModel(const MoleculasModel&) = delete;
    MoleculasModel& operator=(const MoleculasModel&) = delete;

    // The level file's "FindSingle": sounds, numbers, types, the flask outline (moved by the
    // offset), the world with its walls and the molecules, spread by 181 steps. Screen size in
    // pixels. False, with one log line, when the flask stays empty.
    bool load(int screenWidth, int screenHeight, const std::string& levelPath, int offsetX, int offsetY);
    // The molecules, the fading ones (deleted once faded), the push towards the centre, one
    // world step and the wall contacts of that step. Nothing without a world.
    void update(float seconds);
    // Every molecule, then every fading one.
    void draw(Kit::Graphics* g);
    // The selection rule at a screen point; any button.
    void click(int x, int y);
    // The skip: the selection dropped, then molecules removed until exactly one of the type to
    // find is left.
    void solve();
    // Every molecule and the world go.
    void clear();

    // --- state, for the board and tests --------------------------------------------------------------
    [[nodiscard]] const std::vector<std::unique_ptr<MovingMolecula>>& molecules() const { return mMolecules; }
    [[nodiscard]] const std::vector<std::unique_ptr<MovingMolecula>>& removing() const { return mRemoving; }
    [[nodiscard]] const std::vector<MovingMolecula*>& selection() const { return mSelection; }
    [[nodiscard]] const std::vector<MoleculaType>& types() const { return mTypes; }
    [[nodiscard]] physics::World* world() const { return mWorld.get(); }
    [[nodiscard]] const im::Polygon<int>& flaskOutline() const { return mOutline; }
    [[nodiscard]] float flaskCentreX() const { return mCentreX; }
    [[nodiscard]] float flaskCentreY() const { return mCentreY; }
    [[nodiscard]] int typeToFind() const { return mTypeToFind; }
    [[nodiscard]] int onesInGroup() const { return mOnesInGroup; }
    [[nodiscard]] int completeGroups() const { return mCompleteGroups; }
    [[nodiscard]] float activityCoef() const { return mActivityCoef; }
    [[nodiscard]] int screenHeight() const { return mScreenHeight; }
    [[nodiscard]] int preSteps() const { return mPreSteps; }
    [[nodiscard]] const Kit::Color& selectedColor() const { return mSelectedColor; }
    [[nodiscard]] const Kit::Color& unselectedColor() const { return mUnselectedColor; }
    [[nodiscard]] float centringTimer() const { return mCentringTimer; }
    // The molecule (moving or fading) of a body; null for a wall or an unknown body.
    [[nodiscard]] MovingMolecula* moleculaOf(physics::BodyId body) const;

protected:
    void buildWalls();
    void spawnMolecules();
    void pushToCentre();
    void applyWallContacts();
    void removeMolecula(MovingMolecula* molecula);

private:
    friend class MovingMolecula;

    void readFlask(const XmlNode& findSingle);
    void deselectAll();
    void stepWorld(float seconds);

    float mLowerX = 0.0f;
    float mLowerY = 0.0f;
    float mUpperX = 0.0f;
    float mUpperY = 0.0f;
    std::unique_ptr<physics::World> mWorld;
    std::vector<MoleculaType> mTypes;
    std::vector<std::unique_ptr<MovingMolecula>> mMolecules;
    std::vector<std::unique_ptr<MovingMolecula>> mRemoving;
    std::vector<MovingMolecula*> mSelection;
    std::map<physics::BodyId, MovingMolecula*> mByBody;
    im::Polygon<int> mOutline;
    float mCentreX = 0.0f;
    float mCentreY = 0.0f;
    int mTypeToFind = -1;
    float mScalingMin = 1.0f;
    float mScalingMax = 1.0f;
    int mOnesInGroup = 2;
    int mCompleteGroups = 0;
    float mActivityCoef = 1.0f;
    float mCentringInterval = 0.5f;
    float mCentringTimer = 0.0f;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mScreenHeight = 0;
    int mPreSteps = 0;
    Kit::Color mSelectedColor{0, 0, 0, 255};
    Kit::Color mUnselectedColor{0, 0, 0, 255};
};

} // namespace GameFindSingle
