#pragma once

// ISpyBaseBoard: the board that plays one hidden-object scene. It owns the scene (an
// ispy::Level) and the scene interface (an ispy::Interface), loads both from the level's files,
// hands the interface every input event, update step and draw call, and decides when the scene
// is over. The level factory builds a plain one for the level type "ISpy_New_Test"; the game's
// hidden-object board and the scene-drawn screens derive from it.
//
// Scene end: once the interface's task list is empty (and the board agrees) the scene is
// finished: "[finish]" runs once and the level timer stops. From then on every playable update
// asks checkSceneEnd, which waits for the layers, the task list and the interface to be idle and
// then hands over (the finish-level operation when the level has a next part, else the
// level-completed step). The hand-over happens once: later updates and a script's
// "FinishLevel" find it done and do nothing.

#include "boards/base_board.h"
#include "game/finishable_board.h"

#include <memory>
#include <string>

class BaseApp;
class XmlDocument;
struct BoardRequest;

namespace ispy {
class Interface;
class Level;
class SublocationHandler;
} // namespace ispy

namespace tb_ispy {
class ISpyGraph;
}

class ISpyBaseBoard : public BaseBoard, public FinishableBoard {
public:
    // Key codes of the developer hot keys.
    static constexpr int kKeyShowAllTasks = 84; // T
    static constexpr int kKeyHint = 72;         // H

    // The board description serves as the tutorial description too; the tutorial and story
    // paths are not used here.
    ISpyBaseBoard(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml = {},
                  const std::string& storyXml = {});
    // The interface, then the level, then the sublocation handler.
    ~ISpyBaseBoard() override;
    ISpyBaseBoard(const ISpyBaseBoard&) = delete;
    ISpyBaseBoard& operator=(const ISpyBaseBoard&) = delete;

    // --- the board's own operations, in the design's order -----------------------------------------
    // Loads a new level and interface: a board that has them already deletes both first. The
    // level is told its interface and the interface gets the sublocation handler; the level's
    // files (loadLevelFiles) fill a new companion document; the configuration at `configPath`
    // (an empty path: an empty document, the interface's defaults) goes to the interface, then
    // the companion document; then loadLevelSettings.
    void loadLevel(const std::string& type, const std::string& levelPath,
                   const std::string& configPath) override;
    virtual void loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                   const XmlDocument& config) {}
    [[nodiscard]] virtual std::unique_ptr<ispy::Level> createLevel(const std::string& type);
    [[nodiscard]] virtual std::unique_ptr<ispy::Interface> createInterface(const std::string& type);
    // Waits (answers without acting) until every layer of the level, the task list (when there
    // is one) and the interface are idle; then hands over once: the finish-level operation when
    // the application's current level has a next part, else levelCompleted.
    virtual void checkSceneEnd();
    virtual void drawBoardExtras(Kit::Graphics* g) {}
    // The level from its file with `meta` as its companion document; then, with an ambient
    // holder, the sublocations' ambient sets, a sublocation without its own id taking the set
    // named after the level file ("_meta" and what follows cut off) + "_" + its name.
    // A level file or companion that is missing or does not parse is kept as the board's
    // levelLoadFailure.
    virtual void loadLevelFiles(ispy::Level& level, const std::string& levelPath, XmlDocument& meta);
    // Which file kept the last loadLevel from loading, or "" when it loaded.
    [[nodiscard]] std::string levelLoadFailure() const override { return mLevelLoadFailure; }
    // The location graph of the scene's open-world locations (boards that load one), or null.
    [[nodiscard]] virtual const tb_ispy::ISpyGraph* locationGraph() const { return nullptr; }

    // --- FinishableBoard -----------------------------------------------------------------------------
    // A script's "FinishLevel": one test, no waiting, of what checkSceneEnd waits for, with the
    // task list (when there is one) empty and idle. When it passes the scene is finished as
    // the update would finish it ("[finish]" once, the timer paused) and checkSceneEnd takes
    // over. Nothing once the board has handed over.
    void tryFinishLevel() override;

    // --- BaseBoard -----------------------------------------------------------------------------------
    // Sets the level name; loads the record's level with an empty configuration path only when
    // the board has no level yet (the factory's own path has loaded it already).
    bool loadFromLevelDesc(const std::string& name) override;
    // T: the task list's show-all switch (handled even without a task list). H: with a task list
    // a magic-wand hint on the object it picks, or the system beep when it picks none; then on
    // to the board base, as every other key.
    bool handleHotKey(int key) override;
    void startGameplay() override;
    void onCheatWin() override;
    // The score display's animations end at once (when there is one), then the finish-level
    // operation.
    void onFinishEffectDone() override;
    [[nodiscard]] std::string getBoardKind() const override { return "ispy"; }
    void drawBoard(Kit::Graphics* g) override;
    void drawBoardOverlay(Kit::Graphics* g) override;
    void drawOnTop(Kit::Graphics* g) override;
    [[nodiscard]] ispy::Level* getLevel() override { return mLevel.get(); }
    // With the scene-state seam filled (scene_state_seam.h): the level's state and the task
    // list's, written safely (a temporary file renamed over the old one); a scene the archive
    // cannot hold, or one with an inventory item taken (the inventory page is not saved), writes
    // nothing and removes the old file (a line in the product log). Without: an XML
    // document with no elements.
    void saveState(const std::string& path) override;
    // With the seam: the file's state read into the level and the task list, which then shows
    // it. A file that cannot be read, or that is damaged, truncated, foreign or made for other
    // level files, leaves the scene as it was built (what a failed read changed is put back
    // from a copy taken first) with one warning row naming the file. A find that was still
    // flying when the state was saved lands after the load. Without: a document that
    // loads goes to the level.
    void loadState(const std::string& path) override;

    // --- widget --------------------------------------------------------------------------------------
    // The board base's update, then the scene-end step while playable.
    void Update() override;
    // Nothing while the board's zoom runs; the interface's update only while playable, its
    // every-frame hook always (fraction × 0.01 s).
    void UpdateF(float fraction) override;
    void MouseMove(int x, int y) override;
    using BaseBoard::MouseDown;
    void MouseDown(int x, int y, int signedClickCount) override;
    using Kit::Widget::MouseUp;
    void MouseUp(int x, int y, int signedClickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseEnter() override;
    // The hover highlight released, the message shower emptied, no hovered object, the cursor
    // chosen again.
    void MouseLeave() override;
    using BaseBoard::Resize;
    void Resize(int x, int y, int width, int height) override;

    // --- state ---------------------------------------------------------------------------------------
    [[nodiscard]] ispy::Interface* getInterface() const { return mInterface.get(); }
    [[nodiscard]] ispy::SublocationHandler* getSublocationHandler() const {
        return mSublocationHandler.get();
    }
    [[nodiscard]] bool isFinished() const { return mFinished; }
    [[nodiscard]] bool hasHandedOver() const { return mHandedOver; }

protected:
    // What checkSceneEnd waits for: no zoom running, every layer of the level idle, the task
    // list (when there is one) idle, the interface able to finish. `needEmptyTasks` also asks the task list
    // to be empty (the one-shot test of tryFinishLevel).
    [[nodiscard]] bool sceneSettled(bool needEmptyTasks);
    // The scene is declared finished: "[finish]" runs and the level timer stops. Once.
    void finishScene();
    // A board that overrides checkSceneEnd says here that it has handed over, so that neither
    // a later update nor "FinishLevel" hands over again.
    void markHandedOver() { mHandedOver = true; }
    // A derived board's own sublocation handler in place of the board's; the scene interface,
    // when there is one, is given it too.
    void replaceSublocationHandler(std::unique_ptr<ispy::SublocationHandler> handler);

private:
    std::unique_ptr<ispy::Interface> mInterface;
    std::unique_ptr<ispy::Level> mLevel;
    std::unique_ptr<ispy::SublocationHandler> mSublocationHandler;
    bool mFinished = false;
    bool mHandedOver = false;
    std::string mLevelLoadFailure;
};

namespace ispy {
// The level factory's "ISpy_New_Test" board: an ISpyBaseBoard on the record's story file, its
// level loaded from the record's level file with the request's interface file, then given the
// record (which then only names the level). For the factory's creator slot.
[[nodiscard]] std::unique_ptr<BoardInterface> createNewTestBoard(const BoardRequest& request);
} // namespace ispy
