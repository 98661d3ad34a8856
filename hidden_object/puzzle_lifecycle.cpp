/*
 * Carries a puzzle sublocation from opening to its end action. Showing it takes the scene's input
 * slot; update() then steps the puzzle until it has ended and nothing holds the end back, hides it
 * and clicks the object loaded for a win or a loss. The puzzle itself is supplied through the
 * hooks called here.
 */
#include "hidden_object/puzzle_lifecycle.h"

#include "framework/widgets/widget.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/sublocation_fader.h"

namespace ispy {

PuzzleLifecycle::PuzzleLifecycle(Repeat repeat) : mRepeat(repeat) {}

PuzzleLifecycle::~PuzzleLifecycle() = default;

void PuzzleLifecycle::loadEndActions(Level* level, const XmlNode& node) {
    mCompleteObject = actionHolder(level, node, "OnComplete");
    mFailObject = actionHolder(level, node, "OnFail");
}

void PuzzleLifecycle::takeScene(SceneInterface* sceneInterface, bool tellOpened) {
    auto* scene = dynamic_cast<Interface*>(sceneInterface);
    if (scene == nullptr) return;
    // The slot is taken before the handler is told, so opened() already finds the puzzle receiving
    // input.
    mRedirect.take(scene, this);
    if (!tellOpened) return;
    if (SublocationHandler* handler = scene->getSublocationHandler()) handler->opened(&sublocation());
}

void PuzzleLifecycle::update(float seconds) {
    stepPuzzle(seconds);
    if (!puzzleEnded() || endHeldBack()) return;
    // Read before the flag is set: under Repeat::kOnce a later ending still hides the puzzle but
    // clicks nothing.
    const bool first = !mCompleted;
    mCompleted = true;
    SubLocationBase& self = sublocation();
    Interface* scene = mRedirect.scene();
    self.setShown(scene, false);
    if (scene != nullptr) scene->setSublocationShown(&self, false);
    if (!first && mRepeat == Repeat::kOnce) return;
    Object* result = puzzleWon() ? mCompleteObject.get() : mFailObject.get();
    if (result != nullptr) result->runClick();
}

void PuzzleLifecycle::draw(Kit::Graphics* g) {
    if (g == nullptr) return;
    if (Level* level = sublocation().getOwnerLevel()) level->draw(g);
    drawPuzzle(g);
}

bool PuzzleLifecycle::mouseDown(int x, int y, int clickCount) {
    if (Kit::Widget* widget = puzzleWidget()) widget->MouseDown(x, y, clickCount);
    // Reported as handled even without a widget.
    return true;
}

void PuzzleLifecycle::drawPuzzle(Kit::Graphics* g) {
    if (Kit::Widget* widget = puzzleWidget()) widget->Draw(g);
}

PuzzleSubloc::PuzzleSubloc(Repeat repeat) : PuzzleLifecycle(repeat) {}

void PuzzleSubloc::setShown(SceneInterface* sceneInterface, bool shown) {
    if (shown)
        takeScene(sceneInterface, false);
    else
        giveSceneBack();
    SubLocationBase::setShown(sceneInterface, shown);
}

} // namespace ispy
