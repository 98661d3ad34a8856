/*
 * Runs a level inside another one and switches the scene between the two. init fills it either
 * from its own XML or with layers taken from the parent level; objects may be held by both levels
 * at once, and mOwnObjects records which of them this one deletes. Opening saves the scene's
 * current level and copies its flags in; closing restores that level and copies the flags back.
 * With a fade, both are completed from update when the fade ends. release must run before the
 * level part is destroyed, since it lets go of the shared objects.
 */
#include "scene/embedded_ispy.h"

#include "scene/flow_actions.h"
#include "scene/layer.h"
#include "scene/scene_interface.h"
#include "scene/sublocation_fader.h"

#include "framework/app/kit_app_base.h"
#include "game/app_log.h"
#include "game/base_app.h"
#include "game/xml_document.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace ispy {

namespace {

AppLog* gameLog() {
    BaseApp* app = runningBaseApp();
    return app != nullptr ? app->appLog.get() : nullptr;
}

// How many embedded level loads are running on this thread (levels load on the loader thread).
thread_local int gNesting = 0;

// The destructor lowers the count on every way out of the load; copying is barred because a copy
// would lower it twice.
struct NestingGuard {
    NestingGuard() { ++gNesting; }
    ~NestingGuard() { --gNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool readFlag(const XmlNode& node, const char* attribute, bool fallback) {
    return node.hasAttribute(attribute) ? node.getBool(attribute) : fallback;
}

} // namespace

EmbeddedISpy::EmbeddedISpy() : mOwnObject(static_cast<Level*>(this)) {
    const BaseApp* app = runningBaseApp();
    if (app != nullptr) mCloseOutside = app->subLocationCloseOutside;
}

EmbeddedISpy::~EmbeddedISpy() {
    release();
}

void EmbeddedISpy::loadOwnLevel(const std::string& path, XmlDocument& meta) {
    // Keeps a sublocation that embeds itself, directly or through others, from loading without
    // end. The level then stays unloaded, and init goes on with it.
    if (gNesting >= kMaxNesting) {
        // The product log: the game log holds only the two warning lines.
        if (Kit::gAppBase != nullptr)
            Kit::gAppBase->LogToFile("sublocation: " + path + " not loaded, embedded levels nested too deep");
        return;
    }
    NestingGuard guard;
    Level::load(path, meta, true);
}

void EmbeddedISpy::shareObjects(Level* parent, const XmlNode& node, const std::string& name) {
    for (XmlNode child = node.child("Object"); child.isValid(); child.next()) {
        const std::string objectName = child.getString("name");
        Object* object = parent != nullptr ? parent->findObject(objectName) : nullptr;
        if (object == nullptr) {
            if (AppLog* log = gameLog())
                log->write("WARNING: Object %s not found for sublocation %s", objectName.c_str(),
                           name.c_str());
            continue;
        }
        // Held here as well; the parent still owns it (release lets it go).
        addObject(std::unique_ptr<Object>(object));
        // From here the object answers to this level, although the parent still keeps and deletes
        // it.
        object->setLevel(this);
        object->sublocationName = name;
    }
}

// Skip actions belong to mOwnObject, which skip also runs them with; the others belong to the
// level object. An invalid node leaves its list alone, so init can call this for the level's own
// file and again for the element.
void EmbeddedISpy::loadLists(const XmlNode& startActions, const XmlNode& onSkip, const XmlNode& openActions) {
    if (startActions.isValid()) getLevelObject()->getClickActions().load(getLevelObject(), startActions);
    if (onSkip.isValid()) mOnSkip.load(&mOwnObject, onSkip);
    if (openActions.isValid()) mOpenActions.load(getLevelObject(), openActions);
}

// Collects the names from all places first and hands objects over afterwards. So an exclusion in
// one place also stops an export from the other, and mOwnObjects is not changed while the
// "ExportAll" loop walks it.
void EmbeddedISpy::applyExports(Level* parent, const std::vector<XmlNode>& places) {
    std::vector<std::string> exported;
    std::set<std::string> excluded;
    auto add = [&exported](const std::string& name) {
        if (!name.empty() && std::find(exported.begin(), exported.end(), name) == exported.end())
            exported.push_back(name);
    };
    for (const XmlNode& place : places) {
        for (XmlNode child = place.child("Export"); child.isValid(); child.next()) {
            add(child.getString("name"));
            const std::string exclude = child.getString("exclude");
            if (!exclude.empty()) excluded.insert(exclude);
        }
        for (XmlNode child = place.child("ExportAll"); child.isValid(); child.next()) {
            const bool clickers = readFlag(child, "clickers", true);
            const bool inventory = readFlag(child, "inv", true);
            const bool all = readFlag(child, "all", false);
            for (const Object* object : mOwnObjects)
                if (all || (clickers && object->hasClicker) || (inventory && object->hasInventoryData()))
                    add(object->getName());
        }
    }
    if (parent == nullptr) return;
    for (const std::string& name : exported) {
        if (excluded.count(name) != 0) continue;
        Object* object = findObject(name);
        // The "[top]" object belongs to the level it ends: the parent makes its own and deletes
        // earlier ones when levels merge, which would leave this sublocation holding a deleted
        // object.
        if (object != nullptr && object == topObject()) continue;
        // A name the parent already has is left alone, which also covers the objects it shared
        // with this level.
        if (object == nullptr || parent->findObject(name) != nullptr) continue;
        const auto own = std::find(mOwnObjects.begin(), mOwnObjects.end(), object);
        // Only an object of this level's own files can change hands.
        if (own == mOwnObjects.end()) continue;
        parent->addObject(std::unique_ptr<Object>(object));
        // Both levels now hold the object. Dropping it from mOwnObjects leaves the deletion to the
        // parent; kept there, it would be deleted twice.
        mOwnObjects.erase(own);
    }
}

void EmbeddedISpy::init(const std::string& name, Object* gate, Level* level, XmlNode node) {
    mNoFade = node.getBool("no_fade");
    if (node.hasAttribute("xml")) {
        if (level != nullptr) setDefaultObjectClass(level->getDefaultObjectClass());
        XmlDocument meta;
        loadOwnLevel(node.getString("xml"), meta);
        // Taken before any object is shared: only these are this sublocation's to delete.
        for (const std::unique_ptr<Object>& object : getObjects())
            mOwnObjects.push_back(object.get());
        const XmlNode params = meta.child("Params");
        if (params.isValid()) SubLocationBase::load(params);
        shareObjects(level, node, name);
        loadLists(meta.child("StartActions"), meta.child("OnSkip"), meta.child("OpenActions"));
        applyExports(level, {meta.child("Export"), node});
    } else {
        // Detaching moves the layer's ownership here. mOwnObjects stays empty on this path, so
        // release deletes none of the shared objects.
        for (XmlNode child = node.child("Layer"); child.isValid(); child.next()) {
            const std::string layerName = child.getString("name");
            std::unique_ptr<Layer> layer = level != nullptr ? level->detachLayer(layerName) : nullptr;
            if (!layer) {
                if (AppLog* log = gameLog())
                    log->write("WARNING: Layer %s not found for sublocation %s", layerName.c_str(),
                               name.c_str());
                continue;
            }
            addLayer(std::move(layer));
        }
        shareObjects(level, node, name);
    }

    SubLocationBase::init(name, gate, level, node);

    if (mOffsetX != 0 || mOffsetY != 0)
        for (const std::unique_ptr<Layer>& layer : getLayers())
            layer->moveBy(static_cast<float>(mOffsetX), static_cast<float>(mOffsetY));

    // objectAt returns mOwnObject for a point that hits no layer. In a modal sublocation it gets a
    // plain Action, otherwise one that hides this sublocation by name.
    if (mModal) {
        auto nothing = std::make_unique<Action>();
        nothing->mOwner = &mOwnObject;
        mOwnObject.getClickActions().add(std::move(nothing));
    } else {
        auto hide = std::make_unique<SublocationAction>();
        hide->mOwner = &mOwnObject;
        hide->mLocation = mName;
        hide->mShow = false;
        mOwnObject.getClickActions().add(std::move(hide));
    }
    mOwnObject.Enabled = mCloseOutside;
    mOwnObject.Active = mCloseOutside;

    loadLists(node.child("StartActions"), node.child("OnSkip"), node.child("OpenActions"));
}

// An absent attribute keeps the present value, which for "close_outside" starts as the
// application's setting taken in the constructor.
void EmbeddedISpy::loadExtra(XmlNode node) {
    if (node.hasAttribute("close_outside")) mCloseOutside = node.getBool("close_outside");
    if (node.hasAttribute("hide_on_complete")) mHideOnComplete = node.getBool("hide_on_complete");
}

void EmbeddedISpy::release() {
    if (mReleased) return;
    mReleased = true;
    // Nested sublocations hold objects shared from this one, which go below: they let go first.
    for (const std::unique_ptr<SubLocationBase>& sublocation : getSublocations())
        sublocation->release();
    for (const std::unique_ptr<Object>& object : getObjects())
        object->releaseData();
    // The lists go before the objects, since their actions may refer to objects deleted below.
    mOnSkip = ActionList();
    mOpenActions = ActionList();
    // Taking the objects out leaves the level's own destructor none to delete again. With a, b and
    // c held and a and c own, b is let go and the other two are deleted.
    std::vector<std::unique_ptr<Object>> held = takeObjects();
    for (std::unique_ptr<Object>& object : held)
        if (std::find(mOwnObjects.begin(), mOwnObjects.end(), object.get()) == mOwnObjects.end())
            static_cast<void>(object.release()); // the parent's
    mOwnObjects.clear();
    // `held` deletes the own objects as it goes.
}

SceneInterface* EmbeddedISpy::interfaceOr(SceneInterface* given) const {
    return given != nullptr ? given : getSceneInterface();
}

void EmbeddedISpy::setShown(SceneInterface* sceneInterface, bool show) {
    SceneInterface* scene = interfaceOr(sceneInterface);
    if (scene == nullptr) return;
    if (getSceneInterface() == nullptr) setSceneInterface(scene);
    if (show) {
        // Opening twice would save this level as the one to return to.
        if (isOpen() || scene->getCurrentLevel() == this) return;
        if (mFader) mFader->prepare(scene, this);
        mSavedLevel = scene->getCurrentLevel();
        if (mSavedLevel != nullptr) getFlags().copyFrom(mSavedLevel->getFlags());
        scene->setCurrentLevel(this);
        // With a fade, onOpened waits until update sees the end of it; without one it runs at
        // once.
        if (mFader && !mNoFade)
            mFader->fadeIn();
        else
            onOpened();
        return;
    }
    // Only the scene's current level can close: while a nested sublocation is in front, the
    // request is dropped.
    if (!isOpen() || scene->getCurrentLevel() != this) return;
    if (mFader) mFader->repaintFront(this);
    if (mFader && !mNoFade)
        mFader->fadeOut();
    else
        onClosed();
}

void EmbeddedISpy::attachInterface(SceneInterface* sceneInterface) {
    setSceneInterface(sceneInterface);
    start();
}

void EmbeddedISpy::skip() {
    mOnSkip.run(&mOwnObject, true);
}

void EmbeddedISpy::drawContent(Kit::Graphics* g) {
    Level::draw(g);
}

void EmbeddedISpy::onOpened() {
    SceneInterface* scene = getSceneInterface();
    if (SublocationHandler* handler = scene != nullptr ? scene->getSublocationHandler() : nullptr)
        handler->opened(this);
    mOpenActions.run(getLevelObject(), true);
}

void EmbeddedISpy::onClosed() {
    SceneInterface* scene = getSceneInterface();
    if (mSavedLevel != nullptr) {
        if (scene != nullptr) scene->setCurrentLevel(mSavedLevel);
        // Flags set inside are set outside now, and flags cleared inside are cleared.
        mSavedLevel->getFlags().copyFrom(getFlags());
        // Cleared so that a second call restores nothing and showSublocation no longer passes
        // requests outward.
        mSavedLevel = nullptr;
    }
    if (SublocationHandler* handler = scene != nullptr ? scene->getSublocationHandler() : nullptr)
        handler->closed(this);
}

void EmbeddedISpy::draw(Kit::Graphics* g) {
    if (mFader) {
        mFader->draw(g);
        // During a fade the fader alone draws; otherwise its drawing lies under the level's.
        if (!mFader->isIdle()) return;
    }
    drawContent(g);
}

bool EmbeddedISpy::update(float dt) {
    if (mFader) {
        // The end of a fade is handled before the idle test, so the level's own update can follow
        // in the same tick. While the fade runs, the level stands still.
        const int ended = mFader->update(dt);
        if (ended == SublocationFader::kFadingIn)
            onOpened();
        else if (ended == SublocationFader::kFadingOut)
            onClosed();
        if (!mFader->isIdle()) return true;
    }
    return Level::update(dt);
}

Object* EmbeddedISpy::objectAt(int x, int y) {
    if (mFader && !mFader->isIdle()) return nullptr;
    const std::vector<std::unique_ptr<Layer>>& layers = getLayers();
    // Layers are tried from last to first, and the first one hit ends the search: if it is
    // inactive or has no active object, the result is null and the layers behind it are not tried.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        Layer* layer = it->get();
        if (!layer->hitTest(x, y)) continue;
        Object* object = layer->getObject();
        return layer->Active && object != nullptr && object->Active ? object : nullptr;
    }
    return &mOwnObject;
}

bool EmbeddedISpy::showSublocation(const std::string& name, bool show) {
    if (Level::showSublocation(name, show)) return false;
    // The request climbs through the saved levels, so an inner level can show or hide a
    // sublocation of an outer one. Without a saved level it stops here.
    return mSavedLevel != nullptr && mSavedLevel->showSublocation(name, show);
}

void EmbeddedISpy::onComplete() {
    // While this sublocation is open, its own name can reach the outer level through the saved
    // level.
    if (mHideOnComplete) showSublocation(mName, false);
}

} // namespace ispy
