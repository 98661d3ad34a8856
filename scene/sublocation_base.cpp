/*
 * Loads the settings a sublocation takes from its element and passes its opening and closing on to
 * the scene interface's handler. init stores the name, gate and level and then runs load, which
 * builds the fader and fills the shared fields. Fader kinds come from the creator table, with the
 * plain fader standing in, so mFader is set once the base load has returned.
 */
#include "scene/sublocation_base.h"

#include "scene/scene_interface.h"
#include "scene/sublocation_fader.h"

#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/text_parsing.h"
#include "game/texts.h"

#include <string>

namespace ispy {

namespace {

std::string defaultEffect() {
    const BaseApp* app = runningBaseApp();
    return app != nullptr ? app->subLocationEffect : std::string("blur");
}

std::unique_ptr<SublocationFader> makeFader(const std::string& kind, const XmlNode& fade) {
    std::unique_ptr<SublocationFader> fader;
    const SublocationFaderCreators& creators = getSublocationFaderCreators();
    if (!kind.empty() && creators.createFader) fader = creators.createFader(kind, fade);
    // An empty creator or a null answer ends here too, so loadFade can write the times without a
    // null check.
    if (!fader) fader = std::make_unique<SublocationFader>();
    return fader;
}

} // namespace

SubLocationBase::SubLocationBase() = default;

// Defined here, where SublocationFader is complete, because the unique_ptr member cannot delete a
// type that is only declared.
SubLocationBase::~SubLocationBase() = default;

void SubLocationBase::init(const std::string& name, Object* gate, Level* level, XmlNode node) {
    mName = name;
    mGate = gate;
    mOwnerLevel = level;
    // Runs after the three fields are set, so overrides of loadInterface and loadExtra can already
    // use the gate and level.
    load(node);
}

void SubLocationBase::setShown(SceneInterface* sceneInterface, bool shown) {
    SublocationHandler* handler =
        sceneInterface != nullptr ? sceneInterface->getSublocationHandler() : nullptr;
    if (handler == nullptr) return;
    if (shown)
        handler->opened(this);
    else
        handler->closed(this);
}

void SubLocationBase::loadFade(XmlNode node) {
    // An empty kind is the plain fader.
    std::string kind;
    if (node.hasAttribute("effect")) {
        const std::string effect = node.getString("effect");
        if (effect == "darken")
            kind = "darken";
        else if (effect == "blur" || effect.empty())
            kind = "blur";
    } else {
        // Unlike an unknown "effect" value, which leaves the kind empty, an unknown application
        // default ends up as blur.
        kind = defaultEffect() == "darken" ? "darken" : "blur";
    }
    mFader = makeFader(kind, node);

    // The general time comes first so that the specific ones override it: time 0.5 with time_in
    // 0.2 gives 0.2 in and 0.5 out.
    if (node.hasAttribute("time")) mFader->mTimeIn = mFader->mTimeOut = node.getFloat("time");
    if (node.hasAttribute("time_in")) mFader->mTimeIn = node.getFloat("time_in");
    if (node.hasAttribute("time_out")) mFader->mTimeOut = node.getFloat("time_out");

    // Without a creator "moving" is read and has no effect.
    const SublocationFaderCreators& creators = getSublocationFaderCreators();
    if (node.getBool("moving") && creators.createMoveHandler)
        if (std::unique_ptr<FadeHandler> handler = creators.createMoveHandler(node))
            mFader->mMoveHandler = std::move(handler);
}

void SubLocationBase::load(XmlNode node) {
    const XmlNode fade = node.child("Fade");
    // A second load without a Fade child keeps the existing fader.
    if (fade.isValid() || !mFader) loadFade(fade);

    const XmlNode goal = node.child("Goal");
    if (goal.isValid()) {
        mGoal = goal.getString("id");
        const BaseApp* app = runningBaseApp();
        // Without a running application or a text table the id itself stays as the goal.
        if (!mGoal.empty() && app != nullptr && app->texts) mGoal = app->texts->getText(mGoal);
    }

    if (node.hasAttribute("modal")) mModal = node.getBool("modal");
    if (node.hasAttribute("tags")) mTags = node.getString("tags");
    if (node.hasAttribute("offset")) {
        const IntPair offset = parseIntPair(node.getString("offset"));
        mOffsetX = offset.first;
        mOffsetY = offset.second;
    }

    const XmlNode interface = node.child("Interface");
    if (interface.isValid()) {
        if (interface.hasAttribute("tags")) mInterfaceTags = interface.getString("tags");
        if (interface.hasAttribute("skip")) mSkipAllowed = interface.getBool("skip");
        if (interface.hasAttribute("skiptime")) mSkipTime = interface.getFloat("skiptime");
        loadInterface(interface);
    }

    if (node.hasAttribute("ambientsId")) mAmbientsId = node.getString("ambientsId");
    if (node.hasAttribute("sound_show")) mShowSound = node.getString("sound_show");
    if (node.hasAttribute("sound_hide")) mHideSound = node.getString("sound_hide");
    loadExtra(node);
}

} // namespace ispy
