#include "minigames/puzzles/wirepuzzle/wire_puzzle_sublocation.h"

#include "minigames/puzzles/wirepuzzle/wire_puzzle.h"

#include "hidden_object/c2_interface_elements.h"

namespace wirepuzzle_detail {

WirePuzzleHolder::WirePuzzleHolder() = default;

WirePuzzleHolder::~WirePuzzleHolder() = default;

template <class Sublocation> void WireRoom<Sublocation>::loadPuzzle(ispy::Level* level, const XmlNode& node) {
    mPuzzle = std::make_unique<WirePuzzle>(std::string(node.getString("config")));
    this->loadEndActions(level, node);
}

template <class Sublocation> void WireRoom<Sublocation>::stepPuzzle(float seconds) {
    if (mPuzzle) mPuzzle->update(seconds);
}

template <class Sublocation> bool WireRoom<Sublocation>::puzzleEnded() const {
    return mPuzzle && mPuzzle->isFinished();
}

template <class Sublocation> bool WireRoom<Sublocation>::puzzleWon() const {
    return mPuzzle && mPuzzle->isWon();
}

template <class Sublocation> void WireRoom<Sublocation>::mouseMove(int x, int y) {
    if (mPuzzle) mPuzzle->MouseMove(x, y);
}

template <class Sublocation> bool WireRoom<Sublocation>::accepts(const std::string& name) const {
    if (!mPuzzle || !mPuzzle->hasSolution()) return true;
    (void)mPuzzle->showSolutionHint(name);
    return false;
}

template <class Sublocation> Kit::Widget* WireRoom<Sublocation>::puzzleWidget() const {
    return mPuzzle.get();
}

template class WireRoom<ispy::PuzzleSubloc>;
template class WireRoom<tb_ispy::TbPuzzleSubloc>;

} // namespace wirepuzzle_detail

// --- "wire_puzzle_subloc" ------------------------------------------------------------------------

WirePuzzleSublocation::WirePuzzleSublocation() : WireRoom(Repeat::kEveryEnd) {}

void WirePuzzleSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level,
                                 XmlNode node) {
    SubLocationBase::init(name, gate, level, node);
    mSkipAllowed = true;
    loadPuzzle(level, node);
    mSkipTime = node.getFloat("skip_time");
}

void WirePuzzleSublocation::setShown(ispy::SceneInterface* sceneInterface, bool shown) {
    if (shown && mPuzzle && mPuzzle->isFinished() && !mPuzzle->isWon()) mPuzzle->reset();
    PuzzleSubloc::setShown(sceneInterface, shown);
}

void WirePuzzleSublocation::skip() {
    if (mPuzzle) mPuzzle->markFinished(true);
}

// --- "Level5Sirene" ------------------------------------------------------------------------------

namespace GameWirePuzzle {

WirePuzzleSublocation::WirePuzzleSublocation() : WireRoom(Ending::kAtOnce, Repeat::kEveryEnd) {}

WirePuzzleSublocation::~WirePuzzleSublocation() {
    settleStatistics(true);
}

void WirePuzzleSublocation::writeStatistics() {
    reportStatistics(nullptr);
}

void WirePuzzleSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level,
                                 XmlNode node) {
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
    }
    TbPuzzleSubloc::setShown(sceneInterface, shown);
}

void WirePuzzleSublocation::skipPuzzle() {
    if (mPuzzle) mPuzzle->solve();
}

ClassRegistry::Creator plainWirePuzzleCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(
            static_cast<ispy::SubLocationBase*>(new ::WirePuzzleSublocation));
    };
}

ClassRegistry::Creator gameWirePuzzleCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(
            static_cast<tb_ispy::TbBaseSubloc*>(new WirePuzzleSublocation));
    };
}

} // namespace GameWirePuzzle
