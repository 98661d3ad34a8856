#pragma once

// TestHostBoard: a small hidden-object board for tests. It owns a level, the scene interface
// and a base task list, takes the board's sublocation handler (any, or none), and hands the
// interface every input event, update step and draw call the way the game's hidden-object
// board does. Not a game feature.

#include "boards/base_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_task_shower.h"

#include <memory>
#include <string>

class XmlDocument;

namespace ispy {
class Level;
class SublocationHandler;
} // namespace ispy

namespace hidden_object_test {

class TestHostBoard : public BaseBoard {
public:
    // The handler is not owned and may be null. A board file with "Characters" gives the board
    // its dialog player (the seam's), as a story level's board has one.
    TestHostBoard(BaseApp* app, ispy::SublocationHandler* handler, const std::string& boardXml = "");
    ~TestHostBoard() override;

    // Takes the level: it is told its interface, the interface gets the handler, the
    // configuration document and the level's companion document; the task list is built from
    // the level with every task active.
    void setLevel(std::unique_ptr<ispy::Level> level, const XmlDocument& config, const XmlDocument& meta);

    [[nodiscard]] ispy::Level* getLevel() override { return mLevel.get(); }
    [[nodiscard]] ispy::Interface& sceneInterface() { return *mInterface; }
    [[nodiscard]] ispy::ISpyTaskShower* taskList() const { return mTaskList.get(); }
    // The interface runs without a task list from now on (the list is deleted).
    void dropTaskList();

    void startGameplay() override;
    [[nodiscard]] std::string getBoardKind() const override { return "ispy"; }

    // The fractional update: while the board is playable the interface's update with
    // fraction × 0.01 s; always the every-frame hook.
    void UpdateF(float fraction) override;
    void drawBoard(Kit::Graphics* g) override;
    void drawBoardOverlay(Kit::Graphics* g) override;
    void drawOnTop(Kit::Graphics* g) override;
    void MouseMove(int x, int y) override;
    using BaseBoard::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    using Kit::Widget::MouseUp;
    void MouseUp(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    std::unique_ptr<ispy::Level> mLevel;
    std::unique_ptr<ispy::Interface> mInterface;
    std::unique_ptr<ispy::ISpyTaskShower> mTaskList;
    ispy::SublocationHandler* mHandler = nullptr;
};

} // namespace hidden_object_test
