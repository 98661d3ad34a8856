#pragma once

// What the game foundation needs of a board. Every screen of the game is a board: a widget
// shown by the application, built by type name (so also an im::FactoryObject) on the
// level-loading thread and used on the main thread afterwards. The board classes themselves
// live in the feature libraries above game/ and reach the level factory through the creator
// slots of board_creators.h.
//
// The interface is not a widget itself: the boards' own widget base (a menu widget, for the
// board base of boards/) is their one widget part, and boardWidget gives it. A board is deleted
// through either part; whoever shows it takes it as a widget with takeBoardWidget.

#include "framework/widgets/widget.h"
#include "game/factory_object.h"
#include "game/statistics.h"
#include "game/zoom_handler.h"

#include <memory>
#include <string>

struct LevelRecord;

class BoardInterface : public im::FactoryObject {
public:
    ~BoardInterface() override = default;

    // The board's widget part (the same object).
    [[nodiscard]] virtual Kit::Widget* boardWidget() = 0;

    // The level description: the record of "./levels.xml" the board was built for.
    virtual void setLevelDescription(const LevelRecord& record) = 0;
    // The level-loading operation (level file, interface file, kind); a board that cannot
    // load throws, and the factory gives no board.
    virtual void loadLevel(const std::string& first, const std::string& second, const std::string& third) {}
    // Why the board's level could not be loaded ("<file> is missing or damaged"), or "" when
    // it loaded. The level factory refuses a board that reports a reason: played, it would be
    // an empty or broken scene.
    [[nodiscard]] virtual std::string levelLoadFailure() const { return {}; }
    // The hot-key handler: true when the key was used.
    virtual bool handleHotKey(int key) { return false; }
    virtual void saveState(const std::string& path) {}
    virtual void loadState(const std::string& path) {}
    virtual void resume() {}
    // Help and story for the scene scripts. showHelp: the help sequence of that name starts
    // unless help is off in the active profile or, without force, the sequence was seen
    // before; it is then marked seen. startCharDialogNamed: the board's character dialog of that
    // name starts when the board has one. Boards without help or dialogs do nothing.
    virtual void showHelp(const std::string& name, bool force) {}
    virtual void startCharDialogNamed(const std::string& name) {}
    // Zooms the view so that `source` fills `dest`, over `time` seconds each way with `delay`
    // seconds of hold, driving the handler (not owned, may be null) through ZoomRun's states.
    // A board that is zooming already ignores the call; a board without a zoom does nothing.
    virtual void startZoom(const Kit::Rect& source, const Kit::Rect& dest, float time, float delay,
                           ZoomHandler* handler) {}
    // Keeps the system cursor on a running cursor throw; the application calls it from its
    // window-message hook for every mouse message. Nothing for boards without one.
    virtual void applyCursorThrow() {}
    // The per-level statistics record (key → value and name); the application sets key 3 to 4
    // when it leaves for the main menu. A board reports it when it is deleted after its level
    // was started (shownAsLevel).
    [[nodiscard]] StatsParams& statsParams() { return mStatsParams; }

    // The widget to show: usually the board itself; a board made of parts may show one of them.
    [[nodiscard]] virtual Kit::Widget* shownWidget() { return boardWidget(); }

    // Set by the level factory on a pet level's board: the first time the board becomes the
    // application's current widget (main thread), the active profile leaves relaxed mode. The
    // factory runs on the loading thread, also for a preloaded next level, so it must not
    // switch the mode itself.
    bool leavesRelaxedModeWhenShown = false;

    // Set by the application when the board becomes its current widget (main thread): the
    // board's level has started. Only such a board writes a level-end line: one built ahead and
    // dropped unplayed (the next level's preload at a close or a change of plan, a load that
    // was replaced, a level refused) or shown over a level without being one ended no level.
    bool shownAsLevel = false;

private:
    StatsParams mStatsParams;
};

// The owner of a board becomes the owner of its widget part (null for no board).
[[nodiscard]] inline std::unique_ptr<Kit::Widget> takeBoardWidget(std::unique_ptr<BoardInterface> board) {
    Kit::Widget* widget = board ? board->boardWidget() : nullptr;
    (void)board.release();
    return std::unique_ptr<Kit::Widget>(widget);
}

// A board that is a plain widget (the stand-in screens, test boards).
class WidgetBoard : public Kit::Widget, public BoardInterface {
public:
    [[nodiscard]] Kit::Widget* boardWidget() override { return this; }
};
