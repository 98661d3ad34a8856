// CTbIspyInterface (found flights, applied particles, trails) and C2InterfaceSpot (the
// spotlight).

#include "hidden_object/tb_interfaces.h"

#include "hidden_object/game_sublocations.h"
#include "hidden_object/inventory.h"
#include "hidden_object/ispy_task_shower.h"

#include "boards/small_hint_shower.h"
#include "framework/app/kit_app_base.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "render/graphics/graphics.h"
#include "scene/object.h"

namespace {

// The logical screen the flight areas divide.
constexpr int kScreenWidth = 1024;
// Stands in for the application's size when there is none, and gives the flight areas their fixed
// extent.
constexpr int kScreenHeight = 768;

// The embedded scene holding the object, when it is the game's: the object's own level, or the
// scene's current level for objects it borrowed from its parent.
tb_ispy::TbEmbeddedISpy* embeddedSceneOf(ispy::Object* object, ispy::Level* current) {
    // The object's own level wins. The current level is only tried when that one is not an
    // embedded scene.
    if (auto* own = dynamic_cast<tb_ispy::TbEmbeddedISpy*>(object->getLevel())) return own;
    auto* open = dynamic_cast<tb_ispy::TbEmbeddedISpy*>(current);
    if (open == nullptr) return nullptr;
    // An open embedded scene does not prove that the object belongs to it, so the object must be
    // found in its list by address.
    for (const auto& candidate : open->getObjects())
        if (candidate.get() == object) return open;
    return nullptr;
}

} // namespace

// --- CTbIspyInterface -----------------------------------------------------------------------------

CTbIspyInterface::~CTbIspyInterface() {
    // The flights point back here as their finish handler.
    mFoundFlights.clear();
}

// Sections missing from the document leave their members as they were, except the flight areas,
// which are assigned even without a FoundEffect node.
void CTbIspyInterface::loadConfig(const XmlDocument& document) {
    CTbBaseInterface::loadConfig(document);

    const XmlNode found = document.child("FoundEffect");
    if (found.isValid()) mFoundEffectPrototype.load(found);
    mFlightAreas = C2FoundEffect::loadFlightAreas(found, kScreenWidth, kScreenHeight);

    const XmlNode wrongClicks = document.child("WrongClickProcessing");
    if (wrongClicks.isValid()) {
        mWrongClickProcessing = wrongClicks.getBool("enabled");
        // Turning the processing off also releases its particles. Turning it on creates none here.
        if (!mWrongClickProcessing) mWrongClickParticles.reset();
    }

    const XmlNode applied = document.child("AppliedOkEffect");
    if (applied.isValid()) {
        mAppliedOkParticles = ParticlesAutoStopWrapper::constructFromXml(applied);
        mAppliedOkParticles->moveByHalfScreen();
        // Stopped right after construction, so loading the configuration does not leave the effect
        // running.
        mAppliedOkParticles->stop();
    }
}

void CTbIspyInterface::drawTop(Kit::Graphics* g) {
    CTbBaseInterface::drawTop(g);
    if (mAppliedOkParticles) mAppliedOkParticles->draw(g);
    for (const ParticlesWrapperPtr& trail : mTrailingParticles)
        trail->draw(g);
}

void CTbIspyInterface::update(float seconds) {
    CTbBaseInterface::update(seconds);
    if (mAppliedOkParticles) mAppliedOkParticles->update(seconds);
    for (const ParticlesWrapperPtr& trail : mTrailingParticles)
        trail->update(seconds);
}

// A trail gets its update before the finished check, so it is removed in the same frame in which
// it ends. Erasing yields the next iterator, hence the increment only in the other branch.
void CTbIspyInterface::everyFrame(float seconds) {
    CTbBaseInterface::everyFrame(seconds);
    for (auto it = mTrailingParticles.begin(); it != mTrailingParticles.end();) {
        (*it)->update(seconds);
        if ((*it)->isFinished())
            it = mTrailingParticles.erase(it);
        else
            ++it;
    }
}

// Marks the object found at once and returns a record that may or may not carry a flight. Objects
// with a clicker fly to the task list, those with inventory data to the inventory, and the rest
// get the effect without a flight.
std::unique_ptr<ispy::Interface::FoundData> CTbIspyInterface::makeFoundAnimation(ispy::Object* object) {
    // The base animation plays "object_found" itself.
    if (useDefaultAnimation) return CTbBaseInterface::makeFoundAnimation(object);
    playSound("object_found");
    hintObjectFound(object);

    auto record = std::make_unique<C2FoundEffect>(mFoundEffectPrototype, object);
    // The handler is what brings the record's particles back here through foundEffectFinished.
    record->setFinishHandler(this);
    object->Found = true;

    if (tb_ispy::TbEmbeddedISpy* scene = embeddedSceneOf(object, mLevel);
        scene != nullptr && scene->getGate() != nullptr && scene->gateAutoOff())
        scene->switchGateOffWhenDone();

    if (object->isNoRemove()) return record;

    if (object->hasClicker) {
        // Without a task list the object gets no flight at all. It does not fall back to the
        // inventory branch.
        if (mTaskList == nullptr) return record;
        const Kit::Point target = mTaskList->getTargetPoint(object->taskName, object);
        record->buildFlight(Vec2f(static_cast<float>(target.mX), static_cast<float>(target.mY)),
                            mFlightAreas);
    } else if (object->hasInventoryData() && mInventory != nullptr) {
        const Kit::Point target = mInventory->getFlyTarget(object);
        record->buildFlight(Vec2f(static_cast<float>(target.mX), static_cast<float>(target.mY)),
                            mFlightAreas);
    }
    return record;
}

// Takes over the record's particles, so the trail can play out after the record is gone. A record
// without particles adds nothing.
void CTbIspyInterface::foundEffectFinished(C2FoundEffect* record) {
    if (record == nullptr) return;
    if (ParticlesWrapperPtr trail = record->takeParticles()) mTrailingParticles.push_back(std::move(trail));
}

// --- C2InterfaceSpot ------------------------------------------------------------------------------

C2InterfaceSpot::~C2InterfaceSpot() = default;

// A level without a Spotlight node keeps the earlier spot settings.
void C2InterfaceSpot::loadLevelSettings(const XmlDocument& meta) {
    CTbIspyInterface::loadLevelSettings(meta);
    const XmlNode spot = meta.child("Spotlight");
    if (!spot.isValid()) return;
    mSpotImage = loadImage(spot.getString("path"));
    const int width = mSpotImage ? mSpotImage->GetWidth() : 0;
    const int height = mSpotImage ? mSpotImage->GetHeight() : 0;
    // The hot spot is the image point that sits under the cursor, by default the centre: a 200 by
    // 100 image gives (100, 50). Without an image the default is (0, 0).
    mSpotX = spot.hasAttribute("x") ? spot.getInt("x") : width / 2;
    mSpotY = spot.hasAttribute("y") ? spot.getInt("y") : height / 2;
    // Must be read before the spot is switched on below, because setSpotActive uses it to decide
    // whether to touch the cursor.
    mUseWithCursor = !spot.hasAttribute("useWithCursor") || spot.getBool("useWithCursor");
    if (spot.hasAttribute("present")) setSpotActive(spot.getBool("present"));
}

// The cursor changes only when the spot replaces it, that is, when mUseWithCursor is false.
void C2InterfaceSpot::setSpotActive(bool active) {
    if (!mUseWithCursor) setCursor(active ? kCursorNone : kCursorPointer);
    if (active && mMessageShower) mMessageShower->hideMessage();
    CTbIspyInterface::setSpotActive(active);
}

void C2InterfaceSpot::updateCursor() {
    if (!isInPlayArea(mLastX, mLastY)) {
        // Outside the play area the pointer comes back even while the spot is active, and the base
        // may then choose another cursor.
        setCursor(kCursorPointer);
        CTbIspyInterface::updateCursor();
        return;
    }
    if (isSpotActive() && !mUseWithCursor) {
        // Returns before the base update, which could otherwise bring a cursor back over the spot.
        setCursor(kCursorNone);
        return;
    }
    CTbIspyInterface::updateCursor();
}

// An installed cursor source replaces the application's cursor entirely. False means the position
// is unknown and leaves the point unset.
bool C2InterfaceSpot::cursorPoint(Kit::Point& point) const {
    if (mCursorSource) return mCursorSource(point);
    Kit::KitAppBase* app = Kit::gAppBase;
    if (app == nullptr) return false;
    int x = 0;
    int y = 0;
    if (!app->GetCursorClientPos(x, y)) return false;
    // The client position is in window pixels, while drawing uses logical coordinates.
    if (Kit::WidgetManager* manager = app->GetWidgetManager()) manager->WindowToLogical(x, y);
    point = Kit::Point(x, y);
    return true;
}

void C2InterfaceSpot::draw(Kit::Graphics* g) {
    CTbIspyInterface::draw(g);
    if (!isSpotActive() || !mSpotImage) return;
    Kit::Point cursor;
    // With no known position the whole spotlight is left out for this frame, the surrounding cover
    // included.
    if (!cursorPoint(cursor)) return;

    Kit::Image* image = mSpotImage.get();
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    // With the cursor at (500, 300) and a hot spot of (100, 50), the image's top-left corner lands
    // at (400, 250).
    const int left = cursor.mX - mSpotX;
    const int top = cursor.mY - mSpotY;
    const int screenWidth = mApp != nullptr ? mApp->GetWidth() : kScreenWidth;
    const int screenHeight = mApp != nullptr ? mApp->GetHeight() : kScreenHeight;

    g->SetDrawMode(0);
    g->DrawImage(image, left, top);

    // The rest of the screen takes the image's top-left pixel.
    const Kit::Rect corner(0, 0, 1, 1);
    // The upper and lower bands span the whole width, the side bands only the image's height, so
    // no area is covered twice. For a 200 by 100 image at (400, 250) on 1024 by 768 they measure
    // 1024 by 250, 1024 by 418, 400 by 100 and 424 by 100.
    const Kit::Rect around[] = {
        Kit::Rect(0, 0, screenWidth, top),
        Kit::Rect(0, top + height, screenWidth, screenHeight - (top + height)),
        Kit::Rect(0, top, left, height),
        Kit::Rect(left + width, top, screenWidth - (left + width), height),
    };
    // Near a screen edge the image reaches past it and a band's size drops to zero or below, as
    // with a left of -50. Such bands are skipped.
    for (const Kit::Rect& rect : around)
        if (rect.mWidth > 0 && rect.mHeight > 0) g->DrawImage(image, rect, corner);
}
