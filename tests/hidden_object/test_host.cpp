/*
 * Passes the calls a board receives from the application on to the scene interface, which does the
 * actual work. Until setLevel has run there is no interface, so the handlers here check for null
 * and skip it; sceneInterface() has no such check and needs setLevel first. The interface and the
 * task list hold raw pointers into the level, so the order of creation and deletion matters
 * throughout.
 */
#include "tests/hidden_object/test_host.h"

#include "boards/small_hint_shower.h"
#include "game/xml_document.h"
#include "scene/level.h"

namespace hidden_object_test {

TestHostBoard::TestHostBoard(BaseApp* app, ispy::SublocationHandler* handler, const std::string& boardXml)
    : BaseBoard(app, boardXml, ""), mHandler(handler) {}

TestHostBoard::~TestHostBoard() {
    // The task list and the interface point into the level: they go first.
    mTaskList.reset();
    // The level is still alive while the interface is deleted, so its pointer back is cleared
    // first.
    if (mLevel) mLevel->setSceneInterface(nullptr);
    mInterface.reset();
    mLevel.reset();
}

void TestHostBoard::setLevel(std::unique_ptr<ispy::Level> level, const XmlDocument& config,
                             const XmlDocument& meta) {
    // On a repeated call these two still point into the old level, which the move assignment below
    // destroys.
    mTaskList.reset();
    mInterface.reset();
    mLevel = std::move(level);
    mInterface = std::make_unique<ispy::Interface>(gameApp(), mLevel.get(), this);
    mLevel->setSceneInterface(mInterface.get());
    mInterface->setSublocationHandler(mHandler);
    mInterface->setMessageShower(std::make_unique<ispy::SmallHintShower>());
    mInterface->loadConfig(config);
    mInterface->loadLevelSettings(meta);
    mTaskList = std::make_unique<ispy::ISpyTaskShower>(mLevel.get());
    static_cast<void>(mTaskList->loadTasks());
    mTaskList->activateAllTasks();
    mInterface->setTaskList(mTaskList.get());
    // The game's board fills the idle highlights once the level is loaded.
    if (ispy::AutoHighlights* highlights = mInterface->getAutoHighlights())
        highlights->fillCandidates(*mLevel, mTaskList.get());
}

void TestHostBoard::dropTaskList() {
    // The interface's raw pointer is cleared before the list is deleted, or it would dangle.
    if (mInterface) mInterface->setTaskList(nullptr);
    mTaskList.reset();
}

void TestHostBoard::startGameplay() {
    if (mLevel) mLevel->start();
}

void TestHostBoard::UpdateF(float fraction) {
    if (!mInterface) return;
    // One whole step is 10 ms: a fraction of 1.0 gives 0.01 s, 0.5 gives 0.005 s.
    const float seconds = fraction * 0.01f;
    if (isPlayable()) mInterface->update(seconds);
    mInterface->everyFrame(seconds);
}

void TestHostBoard::drawBoard(Kit::Graphics* g) {
    if (mInterface) mInterface->draw(g);
}

void TestHostBoard::drawBoardOverlay(Kit::Graphics* g) {
    if (!mInterface) return;
    // Drawn in this order, the HUD covers the overlay where they overlap.
    mInterface->drawOverlay(g);
    mInterface->drawHud(g);
}

void TestHostBoard::drawOnTop(Kit::Graphics* g) {
    BaseBoard::drawOnTop(g);
    if (mInterface) mInterface->drawTop(g);
}

void TestHostBoard::MouseMove(int x, int y) {
    BaseBoard::MouseMove(x, y);
    if (mInterface) mInterface->mouseMove(x, y);
}

void TestHostBoard::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    if (mInterface) mInterface->mouseDown(x, y, signedClickCount);
}

void TestHostBoard::MouseUp(int x, int y, int signedClickCount) {
    // Calls the widget's handler directly, bypassing BaseBoard, unlike MouseDown.
    Kit::Widget::MouseUp(x, y, signedClickCount);
    if (mInterface) static_cast<void>(mInterface->mouseUp(x, y, signedClickCount));
}

void TestHostBoard::MouseDrag(int x, int y) {
    if (mInterface) mInterface->mouseDrag(x, y);
}

void TestHostBoard::MouseEnter() {
    if (mInterface) mInterface->updateCursor();
}

void TestHostBoard::MouseLeave() {
    if (!mInterface) return;
    mInterface->getHoverHighlight().release();
    if (ispy::SmallHintShower* shower = mInterface->getMessageShower()) shower->showMessage(nullptr, "");
    mInterface->forgetHoveredObject();
    // Comes last, once the hover state has been cleared.
    mInterface->updateCursor();
}

} // namespace hidden_object_test
