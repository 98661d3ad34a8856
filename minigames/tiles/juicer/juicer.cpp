/*
 * Runs a juicing scene: fruit flies into a shaking cup, and its juice fills glasses that leave
 * once full. throwFruit starts a fruit; updateFruits takes it from flight through a delay to a
 * pour queued in pendingPours; updateGlass empties that queue and moves the glass through Filling,
 * Full, Leaving and Gone; updateQuake shakes the cup. load has to come first, since it sizes the
 * glasses and finds the layers the rest points to. Missing pictures or particles count as
 * finished, so the states still advance.
 */
#include "minigames/tiles/juicer/juicer.h"

#include "base/geometry.h"
#include "base/logger.h"
#include "base/mersenne_twister.h"
#include "boards/board_app.h"
#include "effects/effectors.h"
#include "effects/graphic.h"
#include "effects/image_graphics.h"
#include "effects/move_along_spline_effector.h"
#include "effects/particles_wrapper.h"
#include "framework/app/kit_app_base.h"
#include "game/sound/abstract_sound_system.h"
#include "game/value_readers.h"
#include "game/xml_node.h"
#include "minigames/tiles/match3/match3_element.h"
#include "minigames/tiles/match3/match3_sounds.h"
#include "platform/crt_random.h"
#include "scene/layer.h"
#include "scene/level.h"

#include <algorithm>
#include <memory>

namespace GameMatch3Juicer {

namespace {

// Times are in seconds, kBubblesFraction is a share of the glass's capacity, and the quake angles
// are in radians, kFullTurn being 2π.
constexpr float kFullSparkleTime = 2.0f;
constexpr float kBubblesFraction = 0.15f;
constexpr float kBubblesAfter = 1.0f;
constexpr float kQuakeTurn = 0.01f;
constexpr float kQuakeAngle = 0.05f;
constexpr float kFullTurn = 6.2831855f;

void stopSound(const char* id) {
    if (AbstractSoundSystem* sounds = GameMatch3::effectSounds()) sounds->stop(id);
}

// Items separated by any of blank, comma and semicolon.
std::vector<std::string> splitList(const std::string& text) {
    // Empty items are dropped, so "12, 30" gives two items although both a comma and a blank lie
    // between them; an empty text gives an empty list.
    std::vector<std::string> items;
    std::string item;
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == ';' || c == '\t') {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

graphic::Graphic* pictureOf(ispy::Layer* layer) {
    return layer != nullptr ? layer->getGraphic() : nullptr;
}

ParticlesWrapper* particlesOf(ispy::Layer* layer) {
    return layer != nullptr ? layer->mParticles.get() : nullptr;
}

// A missing layer or missing particles count as finished; a glass waiting for them would otherwise
// never leave.
bool finished(ispy::Layer* layer) {
    const ParticlesWrapper* p = particlesOf(layer);
    return p == nullptr || p->isFinished();
}

bool still(ispy::Layer* layer) {
    const graphic::Graphic* g = pictureOf(layer);
    return g == nullptr || g->effectorsFinished();
}

} // namespace

ispy::Layer* Juicer::particleLayer(const std::string& name, const std::string& path,
                                   const std::string& relativeTo, Vec2f at) {
    // Needs a level, which is why loadGlass returns early without one. Ownership of the layer
    // passes to the level, and the returned pointer is only borrowed.
    auto layer = std::make_unique<ispy::Layer>();
    layer->setName(name);
    // The layer's update keeps its particles on the picture's centre.
    layer->Graphic->setCenter(at.x, at.y);
    // Without a file the layer has no particles, and counts as finished wherever they are waited for.
    if (!path.empty()) {
        layer->mParticles = ParticlesWrapperPtr(new ParticlesWrapper(path));
        layer->mParticles->setPosition(at.x, at.y);
        // Emptied and stopped at once, so the effect waits for a resume or restart from
        // updateGlass.
        layer->mParticles->killParticles();
        layer->mParticles->stop();
    }
    return level->insertLayer(std::move(layer), relativeTo, relativeTo.empty() ? 0 : 1);
}

// The order of reading matters: loadGlass uses the scale minimum, the particle paths and both
// offsets, so these come before the "Glass" elements, and the glasses vector has its final size
// before any glass is filled in.
void Juicer::load(JuicerOwner* owner_, ispy::Level* level_, const XmlNode& node) {
    owner = owner_;
    level = level_;
    glassYScaleMin = node.getFloat("glassYScaleMin");
    juicePourSpeed = node.getFloat("juicePourSpeed");
    if (const XmlNode particles = node.child("Particles"); particles.isValid()) {
        const std::vector<std::string> offset = splitList(particles.getString("glassRelativeOffset"));
        // Anything but exactly two items leaves the offset as it was.
        if (offset.size() == 2)
            glassRelativeOffset = Vec2f(static_cast<float>(std::atoi(offset[0].c_str())),
                                        static_cast<float>(std::atoi(offset[1].c_str())));
        for (XmlNode particle = particles.child("Particle"); particle.isValid(); particle.next()) {
            const std::string id = particle.getString("id");
            if (id == "bubbles")
                bubblesPath = particle.getString("path");
            else if (id == "glass_full")
                glassFullPath = particle.getString("path");
        }
    }
    if (const XmlNode dripping = node.child("DrippingParticlesOffset"); dripping.isValid())
        drippingOffset = {dripping.getInt("x"), dripping.getInt("y")};
    int count = node.getInt("glassCount");
    if (count < 0 || count > kMaxGlasses) {
        Kit::LogWarning("Juicer", "glassCount %d outside 0..%d", count, kMaxGlasses);
        // Clamped before the cast below, where a negative count would become a huge size.
        count = std::clamp(count, 0, kMaxGlasses);
    }
    glasses.assign(static_cast<std::size_t>(count), JuicerGlass{});
    // The fraction of 1 also makes updateFruits drop fruit meant for such a glass.
    for (JuicerGlass& glass : glasses)
        glass.fillFraction = 1; // a glass without its "Glass" element has no capacity
    for (XmlNode glassNode = node.child("Glass"); glassNode.isValid(); glassNode.next())
        loadGlass(glassNode);
    // A type without an entry here pours 0 juice.
    for (XmlNode juice = node.child("JuiceInElement"); juice.isValid(); juice.next())
        juicePerType[juice.getString("type")] = juice.getFloat("juice");
    if (const XmlNode offset = node.child("SplinesOffset"); offset.isValid())
        splinesOffset = {offset.getInt("x"), offset.getInt("y")};
    const Vec2f levelOffset = level != nullptr ? level->getOffset() : Vec2f();
    // Both offsets become one whole-pixel shift: a spline offset of 5 and a level offset of 12.7
    // give 17.
    const int dx = splinesOffset.mX + Kit::truncToInt32(levelOffset.x);
    const int dy = splinesOffset.mY + Kit::truncToInt32(levelOffset.y);
    for (XmlNode splineNode = node.child("Spline"); splineNode.isValid(); splineNode.next()) {
        const std::string id = splineNode.getString("id");
        im::NaturalCubicSpline* target = nullptr;
        if (id == "nearJuicer") {
            target = &nearJuicerSpline;
        } else if (id.find("spiral") != std::string::npos) {
            // Each id that contains "spiral" adds one choice for throwFruit. The pointer is used
            // up before the next emplace_back, which may move the elements.
            spiralSplines.emplace_back();
            target = &spiralSplines.back();
        } else {
            continue;
        }
        target->loadFromFile(splineNode.getString("path"));
        target->translate(dx, dy, true);
    }
    quakeEffectDuration = node.getFloat("quakeEffectDuration");
    if (level != nullptr) {
        quake.cupFront = level->findLayer("cup_front");
        quake.cupBack = level->findLayer("cup_back");
    }
    // These are raw pointers to the cup layers' pictures, so the pictures must outlive their use
    // in updateQuake. A cup without a picture is left out.
    quake.graphics.clear();
    for (ispy::Layer* cup : {quake.cupFront, quake.cupBack})
        if (graphic::Graphic* g = pictureOf(cup)) quake.graphics.push_back(g);
}

void Juicer::loadGlass(const XmlNode& glassNode) {
    const int id = glassNode.getInt("id");
    if (id < 1 || id > static_cast<int>(glasses.size())) {
        Kit::LogWarning("Juicer", "Glass id %d outside 1..%zu: ignored", id, glasses.size());
        return;
    }
    // Ids count from 1, the vector from 0: id 3 fills glasses[2].
    const std::size_t index = static_cast<std::size_t>(id - 1);
    JuicerGlass& glass = glasses[index];
    // Layer names derive from the id: id 2 looks for "glass2_juice", "glass2_shadow" and so on.
    // Later code checks each layer before using it.
    glass.name = "glass" + std::string(glassNode.getString("id"));
    if (level != nullptr) {
        glass.juiceLayer = level->findLayer(glass.name + "_juice");
        glass.shadowLayer = level->findLayer(glass.name + "_shadow");
        glass.backLayer = level->findLayer(glass.name + "_back");
        glass.frontLayer = level->findLayer(glass.name + "_front");
    }
    if (const graphic::Graphic* juice = pictureOf(glass.juiceLayer))
        glass.juiceOrigin = juice->getAbsoluteCenter();
    // Capacity and origin are set before setJuiceLevel, which divides by the one and positions
    // from the other; an origin taken afterwards would be that of an already shifted picture.
    glass.capacity = glassNode.getFloat("capacity");
    setJuiceLevel(glass, 0);
    glass.acceptedTypes = splitList(glassNode.getString("acceptedElementTypes"));
    // When two glasses accept the same type, the one read last gets its fruit.
    for (const std::string& type : glass.acceptedTypes)
        glassOfType[type] = static_cast<int>(index);
    if (graphic::Graphic* juice = pictureOf(glass.juiceLayer)) juice->setColor(readColor(glassNode, "color"));
    if (level == nullptr) return;

    const Vec2f levelOffset = level->getOffset();
    const Vec2f screenCentre(static_cast<float>(Kit::AppScreenWidth()) * 0.5f,
                             static_cast<float>(Kit::AppScreenHeight()) * 0.5f);
    // Measured from the screen's centre, not from the glass, so the juice drips from the same
    // point for every glass.
    const Vec2f drip(screenCentre.x + levelOffset.x + static_cast<float>(drippingOffset.mX),
                     screenCentre.y + levelOffset.y + static_cast<float>(drippingOffset.mY));
    // The offset counts from the top left corner of the front picture; without that picture it
    // serves as the position itself.
    Vec2f atFront = glassRelativeOffset;
    if (const graphic::Graphic* front = pictureOf(glass.frontLayer))
        atFront = Vec2f(front->mLeftTop.x + front->mOffset.x + glassRelativeOffset.x,
                        front->mLeftTop.y + front->mOffset.y + glassRelativeOffset.y);
    const std::string juiceName = glass.name + "_juice";
    const std::string anchor = glass.juiceLayer != nullptr ? juiceName : std::string();
    glass.drippingLayer = particleLayer(glass.name + "_dripping_juice",
                                        glassNode.getString("juiceParticlesPath"), anchor, drip);
    glass.bubblesLayer = particleLayer(glass.name + "_bubbles", bubblesPath, anchor, atFront);
    glass.glassFullLayer = particleLayer(glass.name + "_glassFull", glassFullPath, std::string(), atFront);
}

void Juicer::setJuiceLevel(JuicerGlass& glass, float v) {
    glass.juice = v;
    // A capacity of 0 counts as full, which also avoids dividing by zero.
    glass.fillFraction = glass.capacity > 0 ? v / glass.capacity : 1.0f;
    graphic::Graphic* juice = pictureOf(glass.juiceLayer);
    if (juice == nullptr) return;
    // The picture is squashed about its centre, so the centre is lowered by half the lost height
    // to keep the bottom edge in place. With glassYScaleMin 0.2, a half-full glass and a height of
    // 100, the scale is 0.6 and the centre drops by 20: the bottom stays 50 below the origin.
    const float scale = glassYScaleMin + glass.fillFraction * (1 - glassYScaleMin);
    const float h = static_cast<float>(juice->getHeight());
    juice->setYScale(scale);
    juice->setCenter(glass.juiceOrigin.x, glass.juiceOrigin.y + (h - h * scale) / 2);
}

void Juicer::throwFruit(const std::string& type, const graphic::Graphic& picture) {
    FlyingFruit fruit;
    fruit.type = type;
    const auto accepted = glassOfType.find(type);
    // Fruit of a type that no glass accepts goes to glass 0.
    fruit.glassIndex = accepted != glassOfType.end() ? accepted->second : 0;

    auto layer = std::make_unique<ispy::Layer>();
    // The counter keeps the names distinct, which matters because updateFruits detaches layers by
    // name.
    layer->setName("flying_fruit_n" + std::to_string(fruitCounter));
    ++fruitCounter;
    auto fruitPicture = boost::intrusive_ptr<graphic::SharedImageGraphic>(
        new graphic::SharedImageGraphic(picture.getImage()));
    fruitPicture->setLeftTop(picture.mLeftTop.x + picture.mOffset.x, picture.mLeftTop.y + picture.mOffset.y);
    layer->Graphic = fruitPicture;

    const Vec2f centre = fruitPicture->getAbsoluteCenter();
    // The path starts at the fruit's own centre, runs through the near-juicer points and ends in a
    // randomly chosen spiral.
    std::vector<Kit::Point> points{{Kit::truncToInt32(centre.x), Kit::truncToInt32(centre.y)}};
    const std::vector<Kit::Point>& near = nearJuicerSpline.getPoints();
    points.insert(points.end(), near.begin(), near.end());
    if (!spiralSplines.empty()) {
        const auto& spiral =
            spiralSplines[static_cast<std::size_t>(platform::Rand()) % spiralSplines.size()].getPoints();
        points.insert(points.end(), spiral.begin(), spiral.end());
    }
    // With fewer than two points there is no path: the fruit stays in place but still fades, so
    // its flight ends all the same.
    if (points.size() >= 2) {
        im::NaturalCubicSpline path;
        path.addPoints(points, true);
        const float moveStart = Kit::RandFloat(0.5f);
        fruitPicture->addEffector(graphic::EffectorPtr(
            new graphic::MoveAlongSplineEffector(moveStart, 2.0f, false, {}, path, 0, -1)));
    }
    // The effectors all end by 2.0 s, when the fade reaches 0, and still() then lets updateFruits
    // move on. The size doubles in the first 0.3 s and falls to 0.8 between 0.5 and 0.8 s.
    fruitPicture->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(1.8f, 2.0f, false, 255, 0)));
    fruitPicture->addEffector(graphic::EffectorPtr(new graphic::RotateEffector(0.5f, 2.0f, false, 0, 30)));
    fruitPicture->addEffector(graphic::EffectorPtr(new graphic::ScaleEffector(0, 0.3f, false, 1.0f, 2.0f)));
    fruitPicture->addEffector(
        graphic::EffectorPtr(new graphic::ScaleEffector(0.5f, 0.8f, false, 2.0f, 0.8f)));

    // Without a level the fruit has no layer and counts as landed on the next update.
    fruit.layer = level != nullptr ? level->insertLayer(std::move(layer), "cup_front", -1) : nullptr;
    // Counted from the end of the flight: glass 0 waits 0.7 s, glass 2 waits 1.1 s.
    fruit.delay = static_cast<float>(fruit.glassIndex + 1) * 0.2f + 0.5f;
    fruits.push_back(fruit);
}

void Juicer::update(float dt) {
    // Fruits go first, so juice queued in this step starts pouring in it, and a quake they start
    // is advanced in it as well.
    updateFruits(dt);
    for (std::size_t i = 0; i < glasses.size(); ++i)
        updateGlass(glasses[i], i, dt);
    updateQuake(dt);
}

void Juicer::updateFruits(float dt) {
    std::vector<std::string> finishedLayers;
    for (std::size_t i = 0; i < fruits.size();) {
        FlyingFruit& fruit = fruits[i];
        fruit.flightElapsed += dt;
        // Happens once per fruit. A running quake is prolonged, not restarted: with
        // quakeEffectDuration 1.5, a second fruit raises the duration from 1.5 to 3 s while
        // elapsed runs on.
        if (!fruit.quakeTriggered && fruit.flightElapsed > kQuakeAfter) {
            fruit.quakeTriggered = true;
            if (!quake.active) {
                quake.elapsed = 0;
                quake.duration = 0;
                quake.active = true;
                quake.step = 1;
                boards::playSound("mixer_run");
            }
            quake.duration += quakeEffectDuration;
        }
        JuicerGlass* glass =
            fruit.glassIndex >= 0 && static_cast<std::size_t>(fruit.glassIndex) < glasses.size()
                ? &glasses[static_cast<std::size_t>(fruit.glassIndex)]
                : nullptr;
        if (fruit.state == FlyingFruit::Flying && still(fruit.layer)) {
            // The name is noted before the pointer is dropped, because the layer is detached by
            // name after the loop.
            if (fruit.layer != nullptr) finishedLayers.push_back(fruit.layer->getName());
            fruit.layer = nullptr;
            fruit.state =
                glass != nullptr && glass->fillFraction < 1 ? FlyingFruit::Waiting : FlyingFruit::Done;
        } else if (fruit.state == FlyingFruit::Waiting) {
            fruit.delayElapsed += dt;
            if (fruit.delayElapsed >= fruit.delay) fruit.state = FlyingFruit::PourNow;
        } else if (fruit.state == FlyingFruit::PourNow) {
            // Waiting is entered only with a glass, and PourNow only from Waiting, so glass is not
            // null here as long as the glasses are not reloaded while fruit is under way.
            const auto juice = juicePerType.find(fruit.type);
            glass->pendingPours.push_back(juice != juicePerType.end() ? juice->second : 0.0f);
            fruit.state = FlyingFruit::Done;
        }
        // Erasing moves the next fruit to index i, so i advances only when this one is kept.
        if (fruit.state == FlyingFruit::Done)
            fruits.erase(fruits.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (const std::string& name : finishedLayers)
        if (level != nullptr) level->detachLayer(name);
}

void Juicer::updateGlass(JuicerGlass& glass, std::size_t index, float dt) {
    if (glass.state == JuicerGlass::Filling) {
        // Everything queued becomes one pour: 10 and 15 at speed 50 pour 25 in 0.5 s. Juice queued
        // while a pour runs waits for the next one.
        if (!glass.pouring && !glass.pendingPours.empty()) {
            glass.pourTotal = 0;
            for (const float pour : glass.pendingPours)
                glass.pourTotal += pour;
            glass.pendingPours.clear();
            boards::playSound("juice_glass");
            glass.pouring = true;
            glass.pourDuration = juicePourSpeed > 0 ? glass.pourTotal / juicePourSpeed : 0.0f;
            glass.pourElapsed = 0;
            if (ParticlesWrapper* p = particlesOf(glass.drippingLayer)) p->resume();
            // Kept so that each step interpolates from the start of the pour; its end is then
            // exactly start plus total, whatever the frame times.
            glass.pourStartJuice = glass.juice;
        }
        float level_ = glass.juice;
        if (glass.pouring) {
            glass.pourElapsed += dt;
            if (glass.pourDuration <= 0 || glass.pourElapsed >= glass.pourDuration) {
                // A pour of nothing, or at no speed, is complete at once.
                level_ = glass.pourStartJuice + glass.pourTotal;
            } else {
                level_ = glass.pourStartJuice + (glass.pourElapsed / glass.pourDuration) * glass.pourTotal;
            }
            ParticlesWrapper* bubbles = particlesOf(glass.bubblesLayer);
            const float fraction = glass.capacity > 0 ? level_ / glass.capacity : 1.0f;
            // Bubbles start only above 15 % full and more than a second into the pour; the
            // isStopped test avoids a resume on each update.
            if (fraction > kBubblesFraction && glass.pourElapsed > kBubblesAfter && bubbles != nullptr &&
                bubbles->isStopped())
                bubbles->resume();
            if (glass.pourDuration <= 0 || glass.pourElapsed >= glass.pourDuration) {
                glass.pouring = false;
                glass.pourElapsed = glass.pourDuration;
                // With more juice waiting, the effects run on into the next pour.
                if (glass.pendingPours.empty()) {
                    if (ParticlesWrapper* p = particlesOf(glass.drippingLayer)) p->stop();
                    if (bubbles != nullptr) bubbles->stop();
                }
            }
        }
        // Checked whether or not a pour runs, so a glass of capacity 0 becomes full on its first
        // update. Surplus juice is discarded: 90 plus 25 in a glass of 100 gives 100.
        if (level_ >= glass.capacity) {
            level_ = glass.capacity;
            glass.pendingPours.clear();
            glass.pouring = false;
            if (ParticlesWrapper* p = particlesOf(glass.drippingLayer)) p->stop();
            if (ParticlesWrapper* p = particlesOf(glass.bubblesLayer)) p->stop();
            glass.state = JuicerGlass::Full;
            if (ParticlesWrapper* p = particlesOf(glass.glassFullLayer)) p->restart();
            // Counted before onGlassFull, which compares the count with the number of glasses.
            ++glassesFilled;
            setJuiceLevel(glass, level_);
            onGlassFull(glass);
            return;
        }
        setJuiceLevel(glass, level_);
    } else if (glass.state == JuicerGlass::Full) {
        ParticlesWrapper* full = particlesOf(glass.glassFullLayer);
        // Stopping the sparkle after 2 s lets it run out; the glass leaves only when all three
        // effects have finished.
        if (full != nullptr && full->getElapsed() > kFullSparkleTime && !full->isStopped()) full->stop();
        if (finished(glass.drippingLayer) && finished(glass.bubblesLayer) && finished(glass.glassFullLayer))
            startLeaving(glass, index);
    } else if (glass.state == JuicerGlass::Leaving) {
        // The shadow is not waited for.
        if (still(glass.backLayer) && still(glass.frontLayer) && still(glass.juiceLayer)) {
            glass.state = JuicerGlass::Gone;
            ++glassesLeft;
            onGlassLeft(glass);
        }
    }
}

void Juicer::startLeaving(JuicerGlass& glass, std::size_t index) {
    glass.state = JuicerGlass::Leaving;
    if (graphic::Graphic* shadow = pictureOf(glass.shadowLayer))
        shadow->addEffector(graphic::EffectorPtr(new graphic::AlphaEffector(0, 0.4f, false, 255, 0)));
    if (level != nullptr)
        for (ispy::Layer* layer : {glass.frontLayer, glass.juiceLayer, glass.backLayer})
            if (layer != nullptr) level->moveLayer(layer, "cup_front", 1);
    graphic::Graphic* back = pictureOf(glass.backLayer);
    const Vec2f backCentre = back != nullptr ? back->getAbsoluteCenter() : Vec2f();
    // The three pictures get the same path below, so the front and the juice keep their distance
    // from the back picture as an offset; without it they would be drawn together onto one centre.
    for (ispy::Layer* layer : {glass.frontLayer, glass.juiceLayer})
        if (graphic::Graphic* g = pictureOf(layer); g != nullptr && back != nullptr) {
            const Vec2f c = g->getAbsoluteCenter();
            g->setOffset(c.x - backCentre.x, c.y - backCentre.y);
        }
    const int p = Kit::truncToInt32(backCentre.x);
    const int q = Kit::truncToInt32(backCentre.y);
    im::NaturalCubicSpline hop;
    hop.addPoints({{p, q}, {p + 7, q + 23}, {p + 39, q + 23}}, true);
    const float hopEnd = 0.3f * animationTimeScale;
    // A higher index leaves faster: index 0 arrives at 2.5 s, index 3 at 1 s, and both times halve
    // after fastFinish. The quotient has to stay above the hop's 0.3, which holds up to index 14.
    const float leaveEnd = 5.0f / static_cast<float>(index + 2) * animationTimeScale;
    for (ispy::Layer* layer : {glass.backLayer, glass.frontLayer, glass.juiceLayer}) {
        graphic::Graphic* g = pictureOf(layer);
        if (g == nullptr) continue;
        g->addEffector(
            graphic::EffectorPtr(new graphic::MoveAlongSplineEffector(0, hopEnd, false, {}, hop, 0, -1)));
        g->addEffector(graphic::EffectorPtr(new graphic::MoveEffector(
            hopEnd, leaveEnd, false, Vec2f(static_cast<float>(p + 39), static_cast<float>(q + 23)),
            Vec2f(static_cast<float>(Kit::AppScreenWidth() + 50), static_cast<float>(q + 23)))));
    }
}

void Juicer::updateQuake(float dt) {
    if (!quake.active) return;
    quake.elapsed += dt;
    // The next turn waits until both cups have finished the last one. With no cup pictures this is
    // true at once, so the steps still advance and the quake can end.
    const bool idle = std::all_of(quake.graphics.begin(), quake.graphics.end(),
                                  [](const graphic::Graphic* g) { return g->effectorsFinished(); });
    if (idle) {
        // The steps run 0, 1, 2, 3 and round again: tilt, back, tilt the other way, back. A quake
        // starts with step at 1, so its first turn is step 2, from 0 to -0.05.
        quake.step = quake.step > 2 ? 0 : quake.step + 1;
        for (graphic::Graphic* g : quake.graphics) {
            float from = 0;
            float to = 0;
            switch (quake.step) {
            case 0:
                to = kQuakeAngle;
                break;
            case 1:
                from = g->mRotation;
                break;
            case 2:
                to = -kQuakeAngle;
                break;
            default:
                from = g->mRotation;
                // A full turn looks the same as 0, so the cup ends upright.
                to = kFullTurn;
                break;
            }
            g->addEffector(graphic::EffectorPtr(new graphic::RotateEffector(0, kQuakeTurn, false, from, to)));
        }
    }
    // The quake ends only on steps 1 and 3, whose turns lead back upright; ending on 0 or 2 would
    // leave the cup tilted. It can therefore run slightly past its duration.
    if (quake.duration <= quake.elapsed && (quake.step == 1 || quake.step == 3)) {
        quake.duration = 0;
        quake.active = false;
        stopSound("mixer_run");
    }
}

// Also true when there are no glasses.
bool Juicer::allGlassesGone() const {
    return std::all_of(glasses.begin(), glasses.end(),
                       [](const JuicerGlass& g) { return g.state == JuicerGlass::Gone; });
}

void Juicer::onGlassFull(JuicerGlass& glass) {
    boards::playSound(glassesFilled == static_cast<int>(glasses.size()) ? "game_complete" : "glass_complete");
    // The count is 1 only for the first glass to fill, so later glasses bring no help.
    if (glassesFilled != 1 || owner == nullptr || owner->skipPressed()) return;
    // The help says a full glass is served: it points at the glass that has just filled, which
    // is any of them, whichever the player filled first.
    if (glass.backLayer != nullptr) owner->aimHelp("tut_glassFull", glass.backLayer->getBounds());
    owner->showHelp("tut_glassFull");
}

void Juicer::onGlassLeft(JuicerGlass& glass) {
    Match3ElementTypes* table = owner != nullptr ? owner->refillTable() : nullptr;
    if (table == nullptr) return;
    // A weight of 8 becomes 4, and a type that two glasses accept is halved once for each. The
    // index is bounded by both lists, which may differ in length.
    for (const std::string& type : glass.acceptedTypes)
        for (std::size_t i = 0; i < table->types.size() && i < table->weights.size(); ++i)
            if (table->types[i] == type) table->weights[i] *= 0.5f;
}

void Juicer::fastFinish() {
    juicePourSpeed *= kSkipSpeedFactor;
    // Read when a glass starts to leave, so glasses already on their way keep their times.
    animationTimeScale = 0.5f;
    for (JuicerGlass& glass : glasses) {
        // Queues what is missing: capacity 100 and juice 40 add 60. A running pour goes on first
        // and updateGlass cuts the surplus at the capacity; a glass that is no longer Filling
        // ignores its queue.
        glass.pendingPours.push_back(glass.capacity - glass.juice);
        if (juicePourSpeed > 0) glass.pourDuration /= juicePourSpeed;
    }
}

} // namespace GameMatch3Juicer
