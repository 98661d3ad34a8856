/*
 * Simulates the flask as a small physics world. load reads the level XML, samples a spline into a
 * closed outline, builds static walls along it and fills it with one dynamic box per molecule;
 * update then steps the world, and click turns presses into selections and matches. mMolecules
 * owns the live molecules and mRemoving those fading out, while mSelection and mByBody hold plain
 * pointers to them. Outline and screen coordinates are pixels, and kScale converts them to physics
 * units.
 */
#include "minigames/puzzles/findsingle/moleculas_model.h"

#include "base/logger.h"
#include "base/mersenne_twister.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/natural_cubic_spline.h"
#include "game/base_app.h"
#include "game/sound/abstract_sound_system.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/clock.h"
#include "platform/crt_random.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <set>
#include <utility>

namespace GameFindSingle {

namespace {

constexpr float kPi = 3.1415927f;
// How long a removed molecula takes to fade and shrink away.
constexpr float kRemoveSeconds = 0.4f;
// Half the wall's thickness: walls are 10 pixels thick.
constexpr float kWallHalfThickness = 5.0f * MoleculasModel::kScale;
constexpr float kWallPush = 0.0001f;
constexpr float kWallSpin = 0.01f;
constexpr const char* kSelectedSound = "findsingle_selected";
constexpr const char* kMatchSound = "findsingle_match";

// A runtime random number in [0, 1].
float rand01() {
    return static_cast<float>(platform::Rand() / 32767.0);
}

// The file is loaded under a fixed id, so the code that plays the sound needs no file name.
// Without the attribute, the application or its sound system nothing is registered.
void registerSound(const XmlNode& node, const char* attribute, const char* id) {
    if (!node.hasAttribute(attribute)) return;
    BaseApp* app = boards::gameApp();
    if (app == nullptr || !app->sfxSystem) return;
    app->sfxSystem->loadSound(node.getString(attribute), id, "");
}

// An outline the walls and the centroid can be built on: three distinct points, an area as a
// closed outline (walls go round it) and as the open list the centroid divides by.
bool enclosesArea(const im::Polygon<int>& outline) {
    // The set folds repeated points together: (0,0), (4,0), (0,0), (4,0) counts as two and is
    // refused.
    std::set<std::pair<int, int>> distinct;
    for (const Kit::TPoint<int>& p : outline.mPoints)
        distinct.emplace(p.mX, p.mY);
    if (distinct.size() < 3 || outline.signedArea() == 0) return false;
    // Shoelace sum over the closed outline, in 64 bits so that the products of int coordinates
    // fit. For (0,0), (4,0), (0,3) the terms are 0, 12 and 0: twice the area of 6.
    long long twiceArea = 0;
    const std::size_t count = outline.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Kit::TPoint<int>& a = outline.point(i);
        const Kit::TPoint<int>& b = outline.point((i + 1) % count);
        twiceArea += static_cast<long long>(a.mX) * b.mY - static_cast<long long>(b.mX) * a.mY;
    }
    return twiceArea != 0;
}

} // namespace

// --- molecules ---------------------------------------------------------------------------------------

MovingMolecula::MovingMolecula(MoleculasModel* model, float x, float y, const MoleculaType& type, float scale)
    : MovingObject(model), mTypeIndex(type.index), mGraphic(new graphic::ImageGraphic(type.imagePath)) {
    // Random first intervals of up to one second keep the molecules from pushing in unison.
    mForceInterval = rand01();
    mTorqueInterval = rand01();
    mGraphic->setScale(scale);
    setSelected(false);

    physics::BodyDef def;
    def.position = physics::Vec{MoleculasModel::kScale * x, MoleculasModel::kScale * y};
    def.dynamic = true;
    def.angle = rand01() * kPi;
    def.linearDamping = 0.1f;
    def.angularDamping = 2.0f;
    def.allowSleep = true;
    def.fixedRotation = false;
    def.bullet = false;
    physics::World* world = mModel->world();
    mBody = world->createBody(def);
    // A picture that did not load (or a scale of 0) would make a box without area, whose mass
    // the physics cannot compute: every box is at least a pixel across.
    const float halfPixel = 0.5f * MoleculasModel::kScale;
    // Half the drawn size in physics units: a 40-pixel picture at scale 0.5 gives 10 pixels times
    // kScale.
    const float halfWidth =
        static_cast<float>(mGraphic->getWidth()) * mGraphic->mXScale * 0.5f * MoleculasModel::kScale;
    const float halfHeight =
        static_cast<float>(mGraphic->getHeight()) * mGraphic->mYScale * 0.5f * MoleculasModel::kScale;
    // std::max would let a NaN first argument through, hence the separate finite test; a negative
    // size also ends at half a pixel.
    world->addBox(mBody, std::isfinite(halfWidth) ? std::max(halfWidth, halfPixel) : halfPixel,
                  std::isfinite(halfHeight) ? std::max(halfHeight, halfPixel) : halfPixel,
                  physics::Material{1.0f, 0.2f, 0.4f});
}

MovingMolecula::~MovingMolecula() {
    // The body can only be given back while the world exists, which is why MoleculasModel::clear
    // drops the molecules before the world.
    if (physics::World* world = mModel->world()) world->destroyBody(mBody);
}

// Gives the body random pushes and turns on two separate timers. mActivity counts twice, in the
// clock and in the strength: at 2 the timers run twice as fast and each push is twice as strong.
void MovingMolecula::update(float seconds) {
    if (mGraphic) mGraphic->updateEffectors(seconds);
    physics::World* world = mModel->world();
    if (world == nullptr) return;
    const float a = seconds * mActivity;
    mForceTimer += a;
    if (mForceInterval <= mForceTimer) {
        mForceTimer = 0.0f;
        // The next push comes after 0.8 to 6.8 activity-scaled seconds.
        mForceInterval = rand01() * 6.0f + 0.8f;
        const float heading = world->angle(mBody);
        // The factor lies between 0.05 and 0.09. Multiplying by the mass gives large and small
        // molecules the same range of acceleration, and the push goes the way the body is turned.
        const float strength = (rand01() * 4.0f + 5.0f) * 0.01f * world->mass(mBody) * mActivity;
        world->applyForce(mBody, physics::Vec{std::cos(heading) * strength, std::sin(heading) * strength});
    }
    mTorqueTimer += a;
    if (mTorqueInterval <= mTorqueTimer) {
        mTorqueTimer = 0.0f;
        mTorqueInterval = rand01() * 2.0f + 0.4f;
        // Bodies are allowed to sleep, so this one is woken before it is turned.
        world->setAwake(mBody, true);
        // The torque is drawn evenly from both directions, between -0.06 and 0.06 times the
        // activity.
        const float limit = 0.01f * 6.0f * mActivity;
        world->applyTorque(mBody, (2.0f * rand01() - 1.0f) * limit);
    }
}

// The sound plays only on the change from unselected to selected, but the colour is set on each
// call; the constructor relies on that for the first colour.
void MovingMolecula::setSelected(bool selected) {
    if (selected != mSelected && selected) boards::playSound(kSelectedSound);
    if (mGraphic) mGraphic->setColor(selected ? mModel->selectedColor() : mModel->unselectedColor());
    mSelected = selected;
}

// Converts from physics to screen: divides by kScale and turns y over. On a screen 768 high, a
// body 168 pixels up is drawn at y 600. click does the reverse.
void MovingMolecula::placeGraphic() {
    physics::World* world = mModel->world();
    if (!mGraphic || world == nullptr) return;
    const physics::Vec p = world->position(mBody);
    mGraphic->setRotation(world->angle(mBody));
    mGraphic->setCenter(p.x / MoleculasModel::kScale,
                        static_cast<float>(mModel->screenHeight()) - p.y / MoleculasModel::kScale);
}

void MovingMolecula::draw(Kit::Graphics* g) {
    if (!mGraphic) return;
    placeGraphic();
    mGraphic->draw(g);
}

// The flag is set before the picture is checked, so a molecule without a picture counts as removed
// at once. Otherwise both effectors start from the current alpha and scale, and isRemoved waits
// for them to finish.
void MovingMolecula::startRemove() {
    mRemoving = true;
    if (!mGraphic) return;
    mGraphic->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(
        0.0f, kRemoveSeconds, false, static_cast<float>(mGraphic->mColor.mAlpha), 0.0f)));
    mGraphic->addEffector(graphic::EffectorPtr(
        new graphic::ScaleEffector(0.0f, kRemoveSeconds, false, mGraphic->mXScale, 0.1f)));
}

bool MovingMolecula::isRemoved() const {
    return mRemoving && (!mGraphic || mGraphic->effectorsFinished());
}

// Leaves mGraphic null; the other methods test for that, so the molecule can still be updated and
// destroyed.
boost::intrusive_ptr<graphic::ImageGraphic> MovingMolecula::releaseGraphic() {
    return std::move(mGraphic);
}

// --- the model -----------------------------------------------------------------------------------------

MoleculasModel::MoleculasModel() {
    platform::SRand(static_cast<std::uint32_t>(platform::GetClock().CalendarSeconds()));
}

MoleculasModel::~MoleculasModel() {
    // Molecule destructors ask the model for its world, so they run here, before the model's
    // members start to go.
    clear();
}

// Returns false when the flask stays empty for want of types or a usable outline. The settings
// read before that point are kept even then.
bool MoleculasModel::load(int screenWidth, int screenHeight, const std::string& levelPath, int offsetX,
                          int offsetY) {
    // The offsets are stored first because readFlask shifts the outline by them.
    mOffsetX = offsetX;
    mOffsetY = offsetY;
    mScreenHeight = screenHeight;
    const XmlDocument document(levelPath);
    const XmlNode findSingle = document.child("FindSingle");

    registerSound(findSingle, "sndSelection", kSelectedSound);
    registerSound(findSingle, "sndMatch", kMatchSound);

    // Without these attributes a flask has pairs, normal activity and unscaled pictures, but no
    // groups at all: spawnMolecules then makes a single molecule.
    mOnesInGroup = findSingle.hasAttribute("onesInGroup") ? findSingle.getInt("onesInGroup") : 2;
    mCompleteGroups = findSingle.hasAttribute("completeGroups") ? findSingle.getInt("completeGroups") : 0;
    mActivityCoef = findSingle.hasAttribute("activityCoef") ? findSingle.getFloat("activityCoef") : 1.0f;
    mScalingMin = findSingle.hasAttribute("scalingMin") ? findSingle.getFloat("scalingMin") : 1.0f;
    mScalingMax = findSingle.hasAttribute("scalingMax") ? findSingle.getFloat("scalingMax") : 1.0f;
    if (const XmlNode selection = findSingle.child("ObjectSelection"); selection.isValid()) {
        if (selection.hasAttribute("clrSelected"))
            mSelectedColor = ParseColor(selection.getString("clrSelected"));
        if (selection.hasAttribute("clrNonSelected"))
            mUnselectedColor = ParseColor(selection.getString("clrNonSelected"));
    }

    mTypes.clear();
    // -1 means that no type is marked, and spawnMolecules then picks one. If several objects carry
    // "findThis", the last one wins.
    mTypeToFind = -1;
    for (XmlNode object = findSingle.child("Objects").child("Object"); object.isValid(); object.next()) {
        if (static_cast<int>(mTypes.size()) >= kMaxTypes) {
            Kit::LogWarning("FindSingle", "%s: types beyond the first %d are left out", levelPath.c_str(),
                            kMaxTypes);
            break;
        }
        const int index = static_cast<int>(mTypes.size());
        mTypes.push_back(MoleculaType{index, object.getString("imgPath")});
        if (object.hasAttribute("findThis") && object.getBool("findThis")) mTypeToFind = index;
    }

    readFlask(findSingle);
    // Clearing before the two refusals below keeps a failed reload from leaving the previous flask
    // in play.
    clear();
    if (mTypes.empty()) {
        Kit::LogWarning("FindSingle", "%s: no \"Object\" types, so the flask stays empty", levelPath.c_str());
        return false;
    }
    if (!enclosesArea(mOutline)) {
        Kit::LogWarning("FindSingle",
                        "%s: the flask outline has fewer than 3 points or no area, so the flask stays empty",
                        levelPath.c_str());
        return false;
    }

    const auto w = static_cast<float>(screenWidth);
    const auto h = static_cast<float>(screenHeight);
    // The bounds reach ten screens each way from the origin: a width of 1024 gives x from -10240
    // to 10240.
    mLowerX = -10.0f * w;
    mLowerY = -10.0f * h;
    mUpperX = 10.0f * w;
    mUpperY = 10.0f * h;
    mWorld = std::make_unique<physics::World>(physics::Vec{0.0f, 0.0f}, true, physics::Vec{mLowerX, mLowerY},
                                              physics::Vec{mUpperX, mUpperY});
    // The walls must stand before the molecules are spawned, because spawning already steps the
    // world.
    buildWalls();
    mWorld->setContactRecorder(this);
    spawnMolecules();
    return true;
}

// Samples the "Kolba" spline at even distances, shrinks the outline and shifts it to the board. On
// an early return the centre stays at 0,0, and load refuses the outline by the same enclosesArea
// test.
void MoleculasModel::readFlask(const XmlNode& findSingle) {
    mOutline = im::Polygon<int>();
    mCentreX = mCentreY = 0.0f;
    // Without a path there is no outline to read (the level file did not load, say): opening ""
    // would only log a failure that names no file. The caller's line names the level file.
    const std::string path = findSingle.child("Kolba").getString("splinePath");
    if (path.empty()) return;
    const im::NaturalCubicSpline spline(path);
    const float length = spline.getLength();
    // Converting a NaN or infinite float to an integer is undefined, so such a length counts as 0
    // and gives no points.
    const long long whole = std::isfinite(length) && length > 0.0f ? static_cast<long long>(length) : 0;
    // Whole steps only: if the step were 10, a length of 95 would give 9 points, at 0 to 80.
    long long count = whole / kOutlineStep;
    if (count > kMaxOutlinePoints) {
        Kit::LogWarning("FindSingle", "the flask outline is cut to its first %d points", kMaxOutlinePoints);
        count = kMaxOutlinePoints;
    }
    for (long long i = 0; i < count; ++i) {
        const Kit::Point p = spline.pointAt(static_cast<float>(i * kOutlineStep));
        mOutline.addPoint(p.mX, p.mY);
    }
    // The centroid divides by the area: an outline without one keeps its points as they are and
    // is refused by the caller.
    if (!enclosesArea(mOutline)) return;
    const Kit::TPoint<int> centroid = mOutline.centroid();
    // The outline shrinks to nine tenths about its centroid: a point 100 pixels away moves to 90.
    mOutline.scaleAround(0.9f, 0.9f, centroid.mX, centroid.mY);
    mOutline.translate(mOffsetX, mOffsetY);
    // Tested again because whole-number coordinates can fold a tiny outline flat when it shrinks.
    if (!enclosesArea(mOutline)) return;
    // Taken after the shrink and the shift: molecules start at this point, and pushToCentre steers
    // towards it.
    const Kit::TPoint<int> centre = mOutline.centroid();
    mCentreX = static_cast<float>(centre.mX);
    mCentreY = static_cast<float>(centre.mY);
}

// Lays one static box along each edge, including the one from the last point back to the first, so
// the ring is closed.
void MoleculasModel::buildWalls() {
    const std::size_t count = mOutline.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Kit::TPoint<int>& from = mOutline.point(i);
        const Kit::TPoint<int>& to = mOutline.point((i + 1) % count);
        // A wall along an edge shorter than a pixel would have ends the physics welds together.
        const double dx = static_cast<double>(to.mX) - from.mX;
        const double dy = static_cast<double>(to.mY) - from.mY;
        const double length = std::sqrt(dx * dx + dy * dy);
        // The points are whole numbers, so this drops just the repeated ones, and it keeps the
        // division by length below from dividing by zero.
        if (length < 1.0) continue;
        const physics::Vec p{static_cast<float>(from.mX) * kScale, static_cast<float>(from.mY) * kScale};
        const physics::Vec q{static_cast<float>(to.mX) * kScale, static_cast<float>(to.mY) * kScale};
        const physics::Vec m{(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f};
        // The edge's unit normal times half the thickness. An edge from (0,0) to (30,40) has
        // length 50 and normal (0.8, -0.6), which makes (4, -3) pixels before scaling.
        const physics::Vec n{static_cast<float>(dy / length) * kWallHalfThickness,
                             static_cast<float>(-dx / length) * kWallHalfThickness};
        const physics::BodyId wall = mWorld->createBody(m, false, true);
        // Corners are relative to the body at the edge's midpoint. This order runs
        // counter-clockwise with y up, whichever way the edge points; keep it when changing the
        // shape.
        mWorld->addPolygon(
            wall,
            {physics::Vec{q.x - m.x + n.x, q.y - m.y + n.y}, physics::Vec{q.x - m.x - n.x, q.y - m.y - n.y},
             physics::Vec{p.x - m.x - n.x, p.y - m.y - n.y}, physics::Vec{p.x - m.x + n.x, p.y - m.y + n.y}},
            physics::Material{0.0f, 0.2f, 0.4f});
    }
}

void MoleculasModel::spawnMolecules() {
    mSelection.clear();
    mMolecules.clear();
    mRemoving.clear();
    mByBody.clear();
    if (mTypes.empty() || !mWorld) return;
    const auto typeCount = static_cast<long long>(mTypes.size());

    // The number of molecules comes from level data: fewer groups keep it within bounds.
    long long groups = std::max(0, mCompleteGroups);
    // The extra 1 is the molecule that stays over. If the limit were 100, groups of 3 would be cut
    // to 99 / 3 = 33, which makes exactly 100 molecules.
    if (mOnesInGroup > 0 && groups * mOnesInGroup + 1 > kMaxMolecules) {
        const long long bounded = (kMaxMolecules - 1) / mOnesInGroup;
        Kit::LogWarning("FindSingle", "%lld groups of %d make more than %d molecules: %lld groups are made",
                        groups, mOnesInGroup, kMaxMolecules, bounded);
        groups = bounded;
        mCompleteGroups = static_cast<int>(bounded);
    }
    // Group g goes to type g mod the type count: each type gets its share at once, so a huge
    // group count of empty groups costs no loop.
    std::map<int, long long> counts;
    for (long long type = 0; type < typeCount; ++type) {
        // 7 groups over 3 types are shared as 3, 2 and 2; in pairs that makes 6, 4 and 4
        // molecules.
        const long long share = groups / typeCount + (type < groups % typeCount ? 1 : 0);
        if (share > 0) counts[static_cast<int>(type)] += share * mOnesInGroup;
    }
    if (mTypeToFind < 0) mTypeToFind = static_cast<int>(platform::Rand() % typeCount);
    // The odd one out: with groups of two or more, this type keeps one molecule when all its
    // groups are matched.
    counts[mTypeToFind] += 1;

    // Drawing a random type each time mixes the creation order, which is also the drawing order.
    // Each pass lowers a count or erases an entry, so the loop ends.
    while (!counts.empty()) {
        auto entry = counts.begin();
        std::advance(entry, static_cast<long long>(platform::Rand()) % static_cast<long long>(counts.size()));
        // A count of 0 or less (groups of no or a negative number of molecules) makes nothing.
        if (entry->second <= 0) {
            counts.erase(entry);
            continue;
        }
        --entry->second;
        const float scale = mScalingMin + Kit::RandFloat(mScalingMax - mScalingMin);
        auto molecula = std::make_unique<MovingMolecula>(
            this, mCentreX, mCentreY, mTypes[static_cast<std::size_t>(entry->first)], scale);
        molecula->setActivity(mActivityCoef);
        // Lets click find the molecule from its body. The pointer stays valid when the unique_ptr
        // moves into the list.
        mByBody[molecula->body()] = molecula.get();
        mMolecules.push_back(std::move(molecula));
    }

    // The molecules all start at the centre: they spread before the first frame, without their
    // own pushes or the walls' answer.
    mPreSteps = 0;
    // The end is included: a span of 1 with steps of 0.25 would take 5 steps.
    for (float elapsed = 0.0f; elapsed <= kPreSimulation; elapsed += kPreStep) {
        stepWorld(kPreStep);
        ++mPreSteps;
    }
}

void MoleculasModel::stepWorld(float seconds) {
    // Without the reset, applyWallContacts would act again on contacts of earlier steps.
    resetContacts();
    mWorld->step(seconds, kIterations);
}

// Walls are not in the map, so null tells a wall from a molecule.
MovingMolecula* MoleculasModel::moleculaOf(physics::BodyId body) const {
    const auto found = mByBody.find(body);
    return found != mByBody.end() ? found->second : nullptr;
}

void MoleculasModel::update(float seconds) {
    if (!mWorld) return;
    for (const auto& molecula : mMolecules)
        molecula->update(seconds);
    // Fading molecules keep their bodies, and so still take up room in the flask, until their
    // effectors finish.
    for (auto it = mRemoving.begin(); it != mRemoving.end();) {
        (*it)->update(seconds);
        if ((*it)->isRemoved()) {
            // The map entry goes first, as body() needs the molecule that the next line destroys.
            mByBody.erase((*it)->body());
            it = mRemoving.erase(it);
        } else {
            ++it;
        }
    }
    if (mMolecules.empty()) return;
    // An interval of 0 switches the centring off.
    if (mCentringInterval != 0.0f) {
        mCentringTimer += seconds;
        if (mCentringTimer >= mCentringInterval) {
            mCentringTimer = 0.0f;
            pushToCentre();
        }
    }
    stepWorld(seconds);
    // These forces are applied after the step, so they take effect in the next one.
    applyWallContacts();
}

// Moves the crowd as a whole: the direction runs from the mean position to the centre and is the
// same for each molecule; only the strength varies. With the centre at (300,200) and the mean at
// (330,240) it is (-0.6, -0.8).
void MoleculasModel::pushToCentre() {
    if (mMolecules.empty()) return;
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (const auto& molecula : mMolecules) {
        const physics::Vec p = mWorld->position(molecula->body());
        sumX += p.x;
        sumY += p.y;
    }
    const auto count = static_cast<float>(mMolecules.size());
    const float meanX = sumX / count / kScale;
    const float meanY = sumY / count / kScale;
    float dx = (mCentreX - meanX) * kScale;
    float dy = (mCentreY - meanY) * kScale;
    const float length = std::sqrt(dx * dx + dy * dy);
    // When the mean already lies on the centre, the offset stays as it is, close to zero, instead
    // of being divided by almost nothing.
    if (length >= FLT_EPSILON) {
        dx /= length;
        dy /= length;
    }
    for (const auto& molecula : mMolecules) {
        const float strength = Kit::RandFloat(0.05f) * mWorld->mass(molecula->body()) * mActivityCoef;
        mWorld->applyForce(molecula->body(), physics::Vec{dx * strength, dy * strength});
    }
}

// Pushes molecules off the walls they touch and gives them a small spin. If the molecule is A and
// the wall below it is B, the normal (0,-1) times the sign -1 pushes it up.
void MoleculasModel::applyWallContacts() {
    for (int i = 0; i < contactCount(); ++i) {
        const Point& point = contact(i);
        if (point.state == kRemoved) continue;
        const bool dynamicA = mWorld->isDynamic(point.bodyA);
        const bool dynamicB = mWorld->isDynamic(point.bodyB);
        // Molecules meeting each other only collide.
        if (dynamicA == dynamicB) continue;
        const physics::BodyId molecule = dynamicA ? point.bodyA : point.bodyB;
        // The normal points from A to B: away from the wall when the wall is A.
        const float sign = dynamicA ? -1.0f : 1.0f;
        mWorld->applyForceAt(
            molecule, physics::Vec{point.normal.x * kWallPush * sign, point.normal.y * kWallPush * sign},
            point.position);
        mWorld->setAwake(molecule, true);
        // rand01 is never negative, so walls turn molecules one way only.
        mWorld->applyTorque(molecule, kWallSpin * rand01());
    }
}

void MoleculasModel::deselectAll() {
    for (MovingMolecula* molecula : mSelection)
        molecula->setSelected(false);
    mSelection.clear();
}

// Picks the molecule under the press and applies the matching rules: empty space drops the
// selection, the same type extends it, another type replaces it, and a fading or already selected
// molecule changes nothing.
void MoleculasModel::click(int x, int y) {
    if (!mWorld) return;
    const physics::Vec p{kScale * static_cast<float>(x), kScale * static_cast<float>(mScreenHeight - y)};
    MovingMolecula* clicked = nullptr;
    // Walls at that point are skipped; the first body that belongs to a molecule wins.
    for (const physics::BodyId body : mWorld->bodiesAt(p, true)) {
        if ((clicked = moleculaOf(body)) != nullptr) break;
    }
    if (clicked == nullptr) {
        deselectAll();
        return;
    }
    if (clicked->isRemoving()) return;
    if (!mSelection.empty()) {
        if (clicked->isSelected()) return;
        if (clicked->typeIndex() == mSelection.front()->typeIndex()) {
            clicked->setSelected(true);
            mSelection.push_back(clicked);
            // Equality on purpose: a group of one is never completed by play (only the skip ends
            // such a flask).
            if (static_cast<int>(mSelection.size()) == mOnesInGroup) {
                // mSelection is emptied before the members leave, so it never points at molecules
                // that update will destroy. The copied pointers stay valid, because removal only
                // moves ownership to mRemoving.
                const std::vector<MovingMolecula*> group = std::move(mSelection);
                mSelection.clear();
                for (MovingMolecula* member : group) {
                    member->setSelected(false);
                    // setSelected(false) has just set the unselected colour; this puts the
                    // selected one back, so that a matched group fades out highlighted.
                    if (member->graphic() != nullptr) member->graphic()->setColor(mSelectedColor);
                    removeMolecula(member);
                }
                boards::playSound(kMatchSound);
            }
            return;
        }
        deselectAll();
    }
    clicked->setSelected(true);
    mSelection.push_back(clicked);
}

// Moves ownership from the live list to the fading one; the body and its map entry remain until
// update sees the fade end. A molecule that is not in the live list is ignored. It erases from
// mMolecules, so callers must not be iterating over that list.
void MoleculasModel::removeMolecula(MovingMolecula* molecula) {
    const auto it = std::find_if(
        mMolecules.begin(), mMolecules.end(),
        [molecula](const std::unique_ptr<MovingMolecula>& held) { return held.get() == molecula; });
    if (it == mMolecules.end()) return;
    std::unique_ptr<MovingMolecula> owned = std::move(*it);
    mMolecules.erase(it);
    owned->startRemove();
    mRemoving.push_back(std::move(owned));
}

// Deselects first, so that no selected pointer outlives its molecule. The other types are
// collected before removal because removeMolecula changes the list being walked.
void MoleculasModel::solve() {
    deselectAll();
    std::vector<MovingMolecula*> others;
    for (const auto& molecula : mMolecules)
        if (molecula->typeIndex() != mTypeToFind) others.push_back(molecula.get());
    for (MovingMolecula* molecula : others)
        removeMolecula(molecula);
    // Removes from the front until one is left: of three molecules the third stays. An empty flask
    // stays empty.
    while (mMolecules.size() >= 2)
        removeMolecula(mMolecules.front().get());
}

void MoleculasModel::draw(Kit::Graphics* g) {
    for (const auto& molecula : mMolecules)
        molecula->draw(g);
    for (const auto& molecula : mRemoving)
        molecula->draw(g);
}

// Plain pointers go first, then the molecules, whose destructors hand their bodies back, and the
// world last. Calling it again on an empty model does nothing.
void MoleculasModel::clear() {
    mSelection.clear();
    mMolecules.clear();
    mRemoving.clear();
    mByBody.clear();
    mWorld.reset();
}

} // namespace GameFindSingle
