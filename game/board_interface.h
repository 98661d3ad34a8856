#pragma once

// What the game foundation needs of a board. Every screen of the game is a board: a widget
// shown by the application, built by type name (so also an im::FactoryObject) on the
// level-loading thread and used on the main thread afterwards. The board classes themselves
// live in the feature libraries above game/ and reach the level factory through the creator
// slots of board_creators.h.

#include "framework/widgets/widget.h"
#include "game/factory_object.h"
#include "game/zoom_handler.h"

#include <map>
#include <string>

struct LevelRecord;

class BoardInterface : public Kit::Widget, public im::FactoryObject {
public:
    ~BoardInterface() override = default;

    // The level description: the record of "./levels.xml" the board was built for.
    virtual void setLevelDescription(const LevelRecord& record) = 0;
    // The level-loading operation (level file, interface file, kind); a board that cannot
    // load throws, and the factory gives no board.
    virtual void loadLevel(const std::string& first, const std::string& second, const std::string& third) {}
    // The hot-key handler: true when the key was used.
    virtual bool handleHotKey(int key) { return false; }
    virtual void saveState(const std::string& path) {}
    virtual void loadState(const std::string& path) {}
    virtual void resume() {}
    // Help and story for the scene scripts. showHelp: the help sequence of that name starts
    // unless help is off in the active profile or, without force, the sequence was seen
    // before; it is then marked seen. startDialogByName: the board's character dialog of that
    // name starts when the board has one. Boards without help or dialogs do nothing.
    virtual void showHelp(const std::string& name, bool force, const std::string& text) {}
    virtual void startDialogByName(const std::string& name) {}
    // Zooms the view so that `source` fills `dest`, over `time` seconds each way with `delay`
    // seconds of hold, driving the handler (not owned, may be null) through ZoomRun's states.
    // A board that is zooming already ignores the call; a board without a zoom does nothing.
    virtual void startZoom(const Kit::Rect& source, const Kit::Rect& dest, float time, float delay,
                           ZoomHandler* handler) {}
    // The per-level statistics values (key → value); the application sets key 3 to 4 when it
    // leaves for the main menu.
    [[nodiscard]] std::map<int, int>& statsValues() { return mStatsValues; }

    // The widget to show: usually the board itself; a board made of parts may show one of them.
    [[nodiscard]] virtual Kit::Widget* shownWidget() { return this; }

private:
    std::map<int, int> mStatsValues;
};
