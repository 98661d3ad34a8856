#pragma once

// What the game's hidden-object board uses of the story, menu and pet libraries above it, each
// as one narrow interface with a creator slot that app/ fills at start-up (tests fill it with
// fakes). An empty slot gives nothing: no game tutorial, no pet messages, and an extra page
// that joins the widget manager as it is.
//
// The tutorial creator runs on the level-loading thread (the board's constructor); the rest
// on the main thread. The table is written before the first board is built.

#include "game/message_queue.h"

#include <functional>
#include <memory>
#include <string>

class BaseApp;
class BaseBoard;
class XmlNode;
namespace Kit {
class Widget;
}
namespace tb_ispy {
class TaskShower;
}

namespace tb {

// The game's tutorial rules of a hidden-object level, read from the story document's
// "TbTutorial" element. It listens to the task panel's messages (100 to 102) and, with the pet
// feature on, to the pet's (303, 308 to 320).
class TbTutorialInterface : public Messaging::MessageListener {
public:
    virtual void loadFromXml(const XmlNode& element) = 0;
    // Not owned; set by the board after its level settings are read.
    virtual void setTaskList(tb_ispy::TaskShower* panel) = 0;
    virtual void setBoard(BaseBoard* board) = 0;
    // A tutorial or help sequence of the rules is showing.
    [[nodiscard]] virtual bool isRunning() const = 0;
    // Seconds since the last frame.
    virtual void update(float seconds) = 0;
    // The hint-request notice: true while the rules wait for the player to ask for a hint.
    [[nodiscard]] virtual bool isWaitingForHint() const = 0;
    // A hint was asked for: the rules count it and stop waiting.
    virtual void onHintRequested() = 0;
    // The player pressed a hint button, before the board enters its hint mode: true when the
    // rules started their hint-button help instead of letting a task be picked at once.
    virtual bool onHintButton() { return false; }
};

} // namespace tb

struct C2ISpyBoardSeams {
    // The game tutorial of a level; empty: no game tutorial.
    std::function<std::unique_ptr<tb::TbTutorialInterface>()> createTutorial;
    // The pet's message queue; empty or null: the pet feature has no messages to give.
    std::function<Messaging::MessageQueue*()> petMessageQueue;
    // Opens an extra page (top-secret or web-cam) for the level, modally with its opening
    // animation; the page stays the interface's. Empty: the page joins the widget manager as it is.
    std::function<void(BaseApp* app, Kit::Widget* page, const std::string& levelName)> openPage;
};

// The one table of the process.
[[nodiscard]] C2ISpyBoardSeams& c2ISpyBoardSeams();
