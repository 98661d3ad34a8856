#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"

#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"

#include "hidden_object/c2_interface_elements.h"
#include "scene/sublocation_fader.h"
#include "scene/level.h"
#include "scene/object.h"

namespace wirepuzzle_detail {

WireInput::WireInput() = default;

WireInput::~WireInput() = default;

void WireInput::destroyPuzzle() {
    mWinObject.reset();
    mLossObject.reset();
    mPuzzle.reset();
}

void WireInput::loadPuzzle(ispy::Level* level, const XmlNode& node) {
    mLevel = level;
    mPuzzle = std::make_unique<WirePuzzle>(std::string(node.getString("config")));
    mWinObject = ispy::actionHolder(level, node, "OnComplete");
    mLossObject = ispy::actionHolder(level, node, "OnFail");
}

void WireInput::takeRedirect(ispy::SceneInterface* sceneInterface) {
    mRedirect.take(dynamic_cast<ispy::Interface*>(sceneInterface), this);
}

void WireInput::update(float seconds) {
    if (!mPuzzle) return;
    mPuzzle->update(seconds);
    if (!mPuzzle->isFinished()) return;
    ispy::SubLocationBase* sublocation = self();
    ispy::Interface* scene = mRedirect.scene();
    sublocation->setShown(scene, false);
    if (scene != nullptr) scene->setSublocationShown(sublocation, false);
    ispy::Object* result = mPuzzle->isWon() ? mWinObject.get() : mLossObject.get();
    if (result != nullptr) result->runClick();
}

void WireInput::mouseMove(int x, int y) {
    if (mPuzzle) mPuzzle->MouseMove(x, y);
}

bool WireInput::mouseDown(int x, int y, int clickCount) {
    if (mPuzzle) mPuzzle->MouseDown(x, y, clickCount);
    return true;
}

void WireInput::draw(Kit::Graphics* g) {
    if (mLevel != nullptr) mLevel->draw(g);
    if (mPuzzle) mPuzzle->Draw(g);
}

} // namespace wirepuzzle_detail

// --- "wire_puzzle_subloc" ------------------------------------------------------------------------

WirePuzzleSublocation::WirePuzzleSublocation() = default;

WirePuzzleSublocation::~WirePuzzleSublocation() { destroyPuzzle(); }

void WirePuzzleSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    SubLocationBase::init(name, gate, level, node);
    mSkipAllowed = true;
    loadPuzzle(level, node);
    mSkipTime = node.getFloat("skip_time");
}

void WirePuzzleSublocation::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (shown) {
        if (mPuzzle && mPuzzle->isFinished() && !mPuzzle->isWon()) mPuzzle->reset();
        takeRedirect(sceneInterface);
    } else {
        mRedirect.giveBack(this);
    }
    SubLocationBase::setShown(sceneInterface, shown);
}

void WirePuzzleSublocation::skip() {
    if (mPuzzle) mPuzzle->markFinished(true);
}

// --- "Level5Sirene" ------------------------------------------------------------------------------

namespace GameWirePuzzle {

WirePuzzleSublocation::WirePuzzleSublocation() = default;

WirePuzzleSublocation::~WirePuzzleSublocation() {
    reportStatistics(nullptr);
    destroyPuzzle();
}

void WirePuzzleSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    TbBaseSubloc::init(name, gate, level, node);
    loadPuzzle(level, node);
}

void WirePuzzleSublocation::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (shown) {
        if (C2InterfaceElements* elements = currentInterfaceElements()) {
            elements->dropHeldItem();
            elements->switchTab("objectives");
        }
        if (mPuzzle && !mPuzzle->isWon()) mPuzzle->reset();
        takeRedirect(sceneInterface);
        if (mRedirect.scene() != nullptr && mRedirect.scene() == sceneInterface)
            if (ispy::SublocationHandler* handler = mRedirect.scene()->getSublocationHandler()) handler->opened(this);
    } else {
        mRedirect.giveBack(this);
    }
    TbBaseSubloc::setShown(sceneInterface, shown);
}

void WirePuzzleSublocation::skip() {
    if (mPuzzle) mPuzzle->solve();
    TbBaseSubloc::skip();
}

bool WirePuzzleSublocation::accepts(const std::string& name) const {
    if (!mPuzzle || !mPuzzle->hasSolution()) return true;
    (void)mPuzzle->showSolutionHint(name);
    return false;
}

ClassRegistry::Creator plainWirePuzzleCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(static_cast<ispy::SubLocationBase*>(new ::WirePuzzleSublocation));
    };
}

ClassRegistry::Creator gameWirePuzzleCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(static_cast<tb_ispy::TbBaseSubloc*>(new WirePuzzleSublocation));
    };
}

} // namespace GameWirePuzzle
