/*
 * Plays a level behind an interface that mostly logs what the scene asks of it. Scripts and clicks
 * call back into that interface, which keeps the item names and the text Draw puts over the level.
 * A level is loaded by setLevelDescription and started by the first Update. Finishing takes two
 * steps: tryFinishLevel raises a flag, and Update acts on it once the level's own update has
 * returned.
 */
#include "app/stand_in_scene_board.h"

#include "game/base_app.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_base.h"

#include "base/color.h"
#include "framework/app/kit_app_base.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

namespace quendal {

namespace {

void logLine(const std::string& line) {
    if (Kit::gAppBase != nullptr)
        Kit::gAppBase->LogToFile("scene: " + line);
}

std::string nameOf(const ispy::Object* object) { return object != nullptr ? object->getName() : std::string("--"); }

// The text the player sees for a text id; the id itself without the game's application.
std::string resolved(const std::string& id) {
    // The cast gives null both for no application and for one that is not a BaseApp.
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    return app != nullptr ? app->resolveText(id) : id;
}

} // namespace

void StandInSceneInterface::setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) {
    const std::string name = sublocation != nullptr ? sublocation->getName() : std::string("--");
    logLine((shown ? "show sublocation " : "hide sublocation ") + name);
}

void StandInSceneInterface::taskObjectFound(const std::string& task, ispy::Object* object) {
    logLine("found " + nameOf(object) + (task.empty() ? "" : " for " + task));
}

ispy::Object* StandInSceneInterface::findObject(const std::string& name) const {
    return mLevel != nullptr ? mLevel->findObject(name) : nullptr;
}

void StandInSceneInterface::showMessage(ispy::Object* object, const std::string& message, const std::string& sound) {
    logLine("message " + nameOf(object) + " " + message + (sound.empty() ? "" : " sound " + sound));
    // The id and its text are stored before the sound is considered, so a run without a sound
    // system still shows the message.
    mLastMessage = message;
    mShownText = resolved(message);
    if (sound.empty())
        return;
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->sfxSystem)
        app->sfxSystem->play(sound);
}

bool StandInSceneInterface::findObject(ispy::Object* object) {
    if (object == nullptr)
        return false;
    logLine("find " + nameOf(object));
    return true;
}

void StandInSceneInterface::showMessage(ispy::Object* object, const std::string& message) {
    // With no object the name is left out, where the form with a sound writes "--" in its place.
    logLine("message " + (object != nullptr ? nameOf(object) + " " : std::string()) + message);
    mLastMessage = message;
    mShownText = resolved(message);
}

void StandInSceneInterface::showSmallHint(const SmallHintRequest& request) {
    logLine("hint " + (request.kind.empty() ? std::string("tooltip") : request.kind) + " " + nameOf(request.target) + " " +
            request.text);
    // The request's text is shown as it comes, without resolving, and the last message id stays as
    // it was.
    mShownText = request.text;
}

void StandInSceneInterface::hideSmallHint() {
    logLine("hint hidden");
    // Messages and hints share this one text, so hiding a hint also takes a message off the
    // screen.
    mShownText.clear();
}

void StandInSceneInterface::addToInventory(ispy::Object* object) {
    if (object == nullptr)
        return;
    // Items are kept by name: two objects of the same name count as one, and removing either
    // removes both.
    mItems.insert(nameOf(object));
    logLine("inventory add " + nameOf(object));
}

void StandInSceneInterface::itemRemoved(ispy::Object* object) {
    if (object == nullptr)
        return;
    mItems.erase(nameOf(object));
    logLine("inventory remove " + nameOf(object));
}

void StandInSceneInterface::callFunction(const std::string& name, ispy::Object* object, const std::string& params) {
    logLine("call " + name + (params.empty() ? "" : " " + params));
}

void StandInSceneInterface::setSpotActive(bool active) { logLine(active ? "spot on" : "spot off"); }

ispy::Object* StandInSceneInterface::findItem(const std::string& name) const {
    return hasItem(name) ? findObject(name) : nullptr;
}

bool StandInSceneInterface::press(int x, int y) {
    if (mLevel == nullptr)
        return false;
    ispy::Object* object = mLevel->objectAt(x, y);
    if (object == nullptr || !object->isClickable(false) || object->isCoolingDown())
        return false;
    const bool ran = object->runClick();
    // Called whatever runClick gave, so the returned value tells of the click actions alone.
    object->showMessage(true, nullptr);
    return ran;
}

StandInSceneBoard::StandInSceneBoard()
    : mMeta(std::make_unique<XmlDocument>()), mLevel(std::make_unique<ispy::Level>()) {
    // An empty level exists from the start, because Update and Draw use mLevel without testing it.
    mLevel->setSceneInterface(&mInterface);
    mInterface.setCurrentLevel(mLevel.get());
}

// Defined here, where ispy::Level is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
StandInSceneBoard::~StandInSceneBoard() = default;

void StandInSceneBoard::setLevelDescription(const LevelRecord& record) {
    StandInBoard::setLevelDescription(record);
    // The interface lets go of the old level before that level is destroyed, so it never holds a
    // dangling pointer. The companion document is replaced only after the old level is gone.
    mInterface.setCurrentLevel(nullptr);
    mLevel = std::make_unique<ispy::Level>();
    mMeta = std::make_unique<XmlDocument>();
    mStarted = false;
    mFinishing = false;
    mLeft = false;
    // Both links are made before the load, so whatever the load asks of the interface already
    // concerns the new level.
    mLevel->setSceneInterface(&mInterface);
    mInterface.setCurrentLevel(mLevel.get());
    if (!record.xml_cfg_path.empty())
        mLevel->load(record.xml_cfg_path, *mMeta, true);
}

void StandInSceneBoard::Update() {
    StandInBoard::Update();
    if (!mStarted) {
        mStarted = true;
        mLevel->start();
    }
    const int interval = Kit::gAppBase != nullptr ? Kit::gAppBase->mUpdateInterval : 10;
    // Milliseconds become seconds: an interval of 10 advances the level by 0.01.
    mLevel->update(static_cast<float>(interval) * 0.001f);
    // Tested after the level's update, so a finish asked for by a script during it is handled in
    // this same call, outside the script. mLeft lets the application hear of it once per level.
    if (mFinishing && !mLeft) {
        mLeft = true;
        logLine("level finished");
        if (auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase))
            app->levelFinished();
    }
}

bool StandInSceneBoard::allLayersIdle() const {
    for (const std::unique_ptr<ispy::Layer>& layer : mLevel->getLayers())
        if (!layer->isIdle())
            return false;
    return mLevel->allLayersIdle();
}

void StandInSceneBoard::tryFinishLevel() {
    // A request made while a layer is busy is dropped, not remembered: the caller has to ask
    // again.
    if (mFinishing || !allLayersIdle())
        return;
    // Raised before finish runs the level's list, so a "FinishLevel" inside that list returns at
    // the test above.
    mFinishing = true;
    mLevel->finish();
    statsParams().set(3, 1);
}

void StandInSceneBoard::Draw(Kit::Graphics* g) {
    // The black fill clears the previous frame wherever the level paints nothing.
    g->SetColor(Kit::Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    mLevel->draw(g);
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    Kit::ImageFont* font = app != nullptr ? app->getDefaultFont() : nullptr;
    if (font == nullptr || mInterface.shownText().empty())
        return;
    g->SetFont(font);
    g->SetColor(Kit::Color(255, 255, 255));
    g->DrawString(mInterface.shownText(), 20, mHeight - 20);
}

void StandInSceneBoard::MouseDown(int x, int y, int buttonIndex, int clickCount) {
    // Board coordinates are passed on unchanged, so they have to match the level's.
    if (buttonIndex == 0)
        mInterface.press(x, y);
}

} // namespace quendal
