#include "hidden_object/ispy_base_board.h"

#include "base/logger.h"
#include "base/logic_tick.h"
#include "base/string_utils.h"
#include "boards/board_app.h"
#include "boards/board_seams.h"
#include "boards/small_hint_shower.h"
#include "game/base_app.h"
#include "game/board_creators.h"
#include "game/file_names.h"
#include "game/level_factory.h"
#include "game/level_record.h"
#include "game/xml_document.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_task_shower.h"
#include "hidden_object/scene_state_seam.h"
#include "hidden_object/sublocation_handler.h"
#include "media/ambient_sounds.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/message_box.h"
#include "platform/safe_write.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

ISpyBaseBoard::ISpyBaseBoard(BaseApp* app, const std::string& boardXml, const std::string& /*tutorialXml*/,
                             const std::string& /*storyXml*/)
    : BaseBoard(app, boardXml, boardXml),
      mSublocationHandler(std::make_unique<ispy::BoardSublocationHandler>()) {}

ISpyBaseBoard::~ISpyBaseBoard() {
    // The statistics record while the scene is still there: its sublocations' records first,
    // and none at all for a level never shown (built ahead, then dropped).
    reportStatisticsNow();
    // The interface points into the level (flights, highlights, the hint), and the level at the
    // interface: the level lets go first, the interface goes before the level.
    if (mLevel) mLevel->setSceneInterface(nullptr);
    mInterface.reset();
    mLevel.reset();
    mSublocationHandler.reset();
}

void ISpyBaseBoard::replaceSublocationHandler(std::unique_ptr<ispy::SublocationHandler> handler) {
    if (mInterface) mInterface->setSublocationHandler(handler.get());
    mSublocationHandler = std::move(handler);
}

// --- loading ------------------------------------------------------------------------------------

void ISpyBaseBoard::loadLevel(const std::string& type, const std::string& levelPath,
                              const std::string& configPath) {
    // A second load replaces the first: the old interface and level go first, so neither is
    // left behind nor points at the other.
    if (mLevel) mLevel->setSceneInterface(nullptr);
    mInterface.reset();
    mLevel.reset();

    mLevel = createLevel(type);
    mInterface = createInterface(type);
    mLevel->setSceneInterface(mInterface.get());
    mInterface->setSublocationHandler(mSublocationHandler.get());

    XmlDocument meta;
    mLevelLoadFailure.clear();
    loadLevelFiles(*mLevel, levelPath, meta);

    // Characters that stand between the scene's layers join the level as layers of their own.
    if (DialogSequenceInterface* dialogs = this->dialogs())
        if (CharactersInterface* cast = dialogs->characters()) cast->insertLayers(*mLevel);

    XmlDocument config;
    if (!configPath.empty()) (void)config.load(configPath);
    mInterface->loadConfig(config);
    mInterface->loadLevelSettings(meta);
    loadLevelSettings(type, meta, config);
}

std::unique_ptr<ispy::Level> ISpyBaseBoard::createLevel(const std::string& /*type*/) {
    return std::make_unique<ispy::Level>();
}

std::unique_ptr<ispy::Interface> ISpyBaseBoard::createInterface(const std::string& /*type*/) {
    return std::make_unique<ispy::Interface>(gameApp(), mLevel.get(), this, mGeneralHint.get());
}

void ISpyBaseBoard::loadLevelFiles(ispy::Level& level, const std::string& levelPath, XmlDocument& meta) {
    if (!level.load(levelPath, meta, true)) {
        const std::string metaPath = replaceExtension(levelPath, "_meta.xml");
        if (levelPath.empty())
            mLevelLoadFailure = "the level names no level file";
        else if (!platform::FileExists(metaPath))
            mLevelLoadFailure = metaPath + " is missing";
        else if (!meta.isLoaded())
            mLevelLoadFailure = metaPath + " is damaged";
        else
            mLevelLoadFailure = levelPath + (platform::FileExists(levelPath) ? " is damaged" : " is missing");
    }
    if (Ambients::AmbientsHolder* holder = ambients()) {
        const std::string prefix = replaceSuffix(getFileTitle(levelPath), "_meta", "_");
        level.loadSublocationAmbients(*holder, prefix);
    }
}

bool ISpyBaseBoard::loadFromLevelDesc(const std::string& name) {
    setLevelName(name);
    // The factory's own path has loaded the level with its interface file before it hands the
    // record over: loading again would read the files twice and lose that configuration.
    if (!mLevel) loadLevel(mLevelRecord.type, mLevelRecord.xml_cfg_path, std::string());
    return true;
}

// --- scene end ----------------------------------------------------------------------------------

bool ISpyBaseBoard::sceneSettled(bool needEmptyTasks) {
    if (!mLevel || !mInterface) return false;
    // The level-completed step ignores a call while the view is zoomed: handing over then
    // would spend the one hand-over on nothing and leave the scene for good.
    if (zoom() != nullptr) return false;
    // Every layer of the z-order at rest (no effector running, particles done), and the level's
    // own test.
    for (const std::unique_ptr<ispy::Layer>& layer : mLevel->getLayers())
        if (!layer->isIdle()) return false;
    if (!mLevel->allLayersIdle()) return false;
    if (ispy::ISpyTaskShower* tasks = mInterface->getTaskList()) {
        if (needEmptyTasks && !tasks->isEmpty()) return false;
        if (!tasks->isIdle()) return false;
    }
    return mInterface->canFinish();
}

void ISpyBaseBoard::finishScene() {
    if (mFinished) return;
    mFinished = true;
    if (mLevel) mLevel->finish();
    pauseLevelTimer();
}

void ISpyBaseBoard::checkSceneEnd() {
    if (mHandedOver || !sceneSettled(false)) return;
    mHandedOver = true;
    BaseApp* app = gameApp();
    LevelFactory* factory = app != nullptr ? app->getLevelFactory() : nullptr;
    if (factory != nullptr && factory->hasNextPart(app->currentLevelName))
        finishLevel();
    else
        levelCompleted();
}

void ISpyBaseBoard::tryFinishLevel() {
    if (mHandedOver || !sceneSettled(true)) return;
    finishScene();
    checkSceneEnd();
}

void ISpyBaseBoard::Update() {
    BaseBoard::Update();
    if (!isPlayable()) return;
    if (mFinished) {
        if (!mHandedOver) checkSceneEnd();
        return;
    }
    if (!mInterface) return;
    ispy::ISpyTaskShower* tasks = mInterface->getTaskList();
    if (tasks != nullptr && tasks->isEmpty() && canFinishScene()) finishScene();
}

void ISpyBaseBoard::onFinishEffectDone() {
    if (mScore != nullptr) mScore->completeAnimations();
    finishLevel();
}

// --- level life ---------------------------------------------------------------------------------

void ISpyBaseBoard::startGameplay() {
    if (mLevel) mLevel->start();
}

void ISpyBaseBoard::onCheatWin() {
    if (mLevel) mLevel->finish();
}

bool ISpyBaseBoard::handleHotKey(int key) {
    ispy::ISpyTaskShower* tasks = mInterface ? mInterface->getTaskList() : nullptr;
    if (key == kKeyShowAllTasks) {
        if (tasks != nullptr) tasks->toggleAllTasksActive();
        return true;
    }
    if (key == kKeyHint && tasks != nullptr) {
        if (ispy::Object* object = mInterface->objectToHint())
            mInterface->setHint(new ispy::MagicWandHint(mInterface.get(), object));
        else
            platform::MessageBeep(platform::kSimpleBeep);
    }
    return BaseBoard::handleHotKey(key);
}

// --- saved state ----------------------------------------------------------------------------------

namespace {

// A state file larger than this is no state of ours: it is not read.
constexpr long kMaxStateBytes = 64L * 1024 * 1024;

// The whole file, or nothing when it cannot be read or is too large.
std::optional<std::string> readStateFile(const std::string& path) {
    std::FILE* file = platform::OpenFile(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::optional<std::string> text;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && size <= kMaxStateBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            std::string bytes(static_cast<std::size_t>(size), '\0');
            if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) text = std::move(bytes);
        }
    }
    std::fclose(file);
    return text;
}

void logStateLine(const std::string& text) {
    if (BaseApp* app = boards::gameApp()) app->LogToFile(text);
}

// Who the states are kept for: the active player's profile.
std::string stateOwner() {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->levelStateOwner() : std::string();
}

// Why a state was refused, as the log quotes it: a damaged file may name anything of any length.
std::string clipped(const std::string& reason) {
    constexpr std::size_t kQuotedChars = 300;
    return Kit::ClippedText(reason, kQuotedChars);
}

// Something that is no file (a folder, a FIFO, a link to a device) in the state file's place: it
// could never be read nor replaced, so the level's state would never be kept again.
bool occupiedByNoFile(const std::string& path) {
    return platform::PathExists(path) && !platform::FileExists(path);
}

// The inventory page is no part of the archive: a scene in which an item has been taken would
// come back with the item lost, and could not be finished.
bool holdsFoundItem(const ispy::Level& level) {
    for (const auto& object : level.getObjects())
        if (object && object->inventory && object->inventory->Found) return true;
    return false;
}

// A find still flying to the panel when the state was saved is found in its object but not yet
// counted by its task: it lands now, as its flight would have landed it.
void landFindsInFlight(ispy::Interface& scene, ispy::ISpyTaskShower& tasks) {
    // Each landing takes the object out of its task (or the task out of the list), so the walk
    // ends; it starts again after each, since a landing may change the list.
    for (bool landed = true; landed;) {
        landed = false;
        for (ispy::ISpyTaskShower::TaskData* task : tasks.getTasks()) {
            const auto flying = std::find_if(task->objects.begin(), task->objects.end(),
                                             [](const ispy::Object* o) { return o != nullptr && o->Found; });
            if (flying == task->objects.end()) continue;
            ispy::Object* object = *flying;
            const std::size_t before = task->objects.size();
            const std::string name = task->name;
            scene.taskObjectFound(name, object);
            // Not taken (a task that no longer needs it): out of the walk, so it cannot loop.
            if (std::find(tasks.getTasks().begin(), tasks.getTasks().end(), task) != tasks.getTasks().end() &&
                task->objects.size() == before)
                task->objects.erase(std::find(task->objects.begin(), task->objects.end(), object));
            landed = true;
            break;
        }
    }
}

} // namespace

void ISpyBaseBoard::saveState(const std::string& path) {
    const SceneStateSeam& seam = sceneStateSeam();
    if (!seam.save || !mLevel) {
        XmlDocument document;
        (void)document.save(path);
        return;
    }
    if (holdsFoundItem(*mLevel)) {
        (void)platform::DeleteFile(path);
        logStateLine("Level state not kept, an item of the scene has been taken: " + path);
        return;
    }
    std::string archive;
    std::string error;
    if (!seam.save(*mLevel, mInterface ? mInterface->getTaskList() : nullptr, stateOwner(), archive, error)) {
        // Nothing is written: an older file would be a state this scene has left. Some scenes
        // hold what no archive can (a piece drawn by an effect of a class without a type key):
        // they start afresh next time, as they always did, which is no fault worth a warning.
        (void)platform::DeleteFile(path);
        logStateLine("Level state not kept, the scene cannot be saved (" + clipped(error) + "): " + path);
        return;
    }
    // What is in the file's place and no file goes aside, as a damaged file does, and the state
    // takes its place.
    if (occupiedByNoFile(path)) {
        const std::string kept = platform::KeepFileAside(path);
        Kit::LogWarning("LevelState", "The level state %s is no file; %s", path.c_str(),
                        kept.empty() ? "it cannot be moved aside" : ("it is kept aside as " + kept).c_str());
    }
    // Written whole or not at all: the old file stays until the new one is complete.
    if (platform::WriteFileSafely(path, archive)) {
        logStateLine("Level state saved: " + path);
        return;
    }
    Kit::LogWarning("LevelState", "The state of the level could not be written to %s", path.c_str());
    // The player is told, as of a profile that could not be saved.
    if (BaseApp* app = boards::gameApp()) app->saveFailed(path);
}

void ISpyBaseBoard::loadState(const std::string& path) {
    const SceneStateSeam& seam = sceneStateSeam();
    if (!seam.load || !seam.save) {
        XmlDocument document;
        if (document.load(path) && mLevel) mLevel->loadState(document);
        return;
    }
    if (!mLevel) return;
    if (occupiedByNoFile(path)) {
        const std::string kept = platform::KeepFileAside(path);
        Kit::LogWarning("LevelState", "The level state %s is no file; the level starts afresh (%s)",
                        path.c_str(),
                        kept.empty() ? "it cannot be moved aside" : ("kept aside as " + kept).c_str());
        return;
    }
    // No file: nothing was kept, the level starts as built.
    if (!platform::FileExists(path)) return;
    ispy::ISpyTaskShower* tasks = mInterface ? mInterface->getTaskList() : nullptr;
    const std::optional<std::string> archive = readStateFile(path);
    if (!archive) {
        (void)platform::KeepFileAside(path);
        Kit::LogWarning("LevelState",
                        "The level state %s cannot be read; the level starts afresh (the file is kept "
                        "aside, \".bad\" added to its name)",
                        path.c_str());
        return;
    }
    // The scene as it was built, kept first: a damaged archive may stop half way through the
    // level or the task list, and what it read is then put back from this.
    const std::string owner = stateOwner();
    std::string fresh;
    std::string error;
    if (!seam.save(*mLevel, tasks, owner, fresh, error)) {
        Kit::LogWarning("LevelState", "The level state %s is not loaded, the scene cannot be kept: %s",
                        path.c_str(), clipped(error).c_str());
        return;
    }
    if (seam.load(*mLevel, tasks, owner, *archive, error)) {
        if (tasks != nullptr && mInterface) landFindsInFlight(*mInterface, *tasks);
        if (tasks != nullptr) tasks->afterStateLoad();
        logStateLine("Level state loaded: " + path);
        return;
    }
    // Kept for inspection, as every file of the player's that fails to load.
    (void)platform::KeepFileAside(path);
    Kit::LogWarning("LevelState",
                    "The level state %s is damaged or not this level's (%s); the level starts afresh "
                    "(the file is kept aside, \".bad\" added to its name)",
                    path.c_str(), clipped(error).c_str());
    std::string undo;
    if (!seam.load(*mLevel, tasks, owner, fresh, undo))
        Kit::LogWarning("LevelState", "The scene could not be put back after %s: %s", path.c_str(),
                        clipped(undo).c_str());
    else if (tasks != nullptr)
        tasks->afterStateLoad();
}

// --- drawing ------------------------------------------------------------------------------------

void ISpyBaseBoard::drawBoard(Kit::Graphics* g) {
    if (mInterface) mInterface->draw(g);
}

void ISpyBaseBoard::drawBoardOverlay(Kit::Graphics* g) {
    if (mInterface) mInterface->drawOverlay(g);
    drawBoardExtras(g);
    if (mInterface) mInterface->drawHud(g);
}

void ISpyBaseBoard::drawOnTop(Kit::Graphics* g) {
    BaseBoard::drawOnTop(g);
    if (mInterface) mInterface->drawTop(g);
}

// --- input and time -----------------------------------------------------------------------------

void ISpyBaseBoard::UpdateF(float fraction) {
    if (zoom() != nullptr || !mInterface) return;
    const float seconds = fraction * Kit::kTickSeconds;
    if (isPlayable()) mInterface->update(seconds);
    mInterface->everyFrame(seconds);
}

void ISpyBaseBoard::MouseMove(int x, int y) {
    BaseBoard::MouseMove(x, y);
    if (mInterface) mInterface->mouseMove(x, y);
}

void ISpyBaseBoard::MouseDown(int x, int y, int signedClickCount) {
    BaseBoard::MouseDown(x, y, signedClickCount);
    if (mInterface) mInterface->mouseDown(x, y, signedClickCount);
}

void ISpyBaseBoard::MouseUp(int x, int y, int signedClickCount) {
    Kit::Widget::MouseUp(x, y, signedClickCount);
    if (mInterface) (void)mInterface->mouseUp(x, y, signedClickCount);
}

void ISpyBaseBoard::MouseDrag(int x, int y) {
    if (mInterface) mInterface->mouseDrag(x, y);
}

void ISpyBaseBoard::MouseEnter() {
    if (mInterface) mInterface->updateCursor();
}

void ISpyBaseBoard::MouseLeave() {
    if (!mInterface) return;
    mInterface->getHoverHighlight().release();
    if (ispy::SmallHintShower* shower = mInterface->getMessageShower()) shower->showMessage(nullptr, "");
    mInterface->forgetHoveredObject();
    mInterface->updateCursor();
}

void ISpyBaseBoard::Resize(int x, int y, int width, int height) {
    BaseBoard::Resize(x, y, width, height);
    if (mInterface) mInterface->resize(width, height);
}

// --- the factory's board --------------------------------------------------------------------------

namespace ispy {

std::unique_ptr<BoardInterface> createNewTestBoard(const BoardRequest& request) {
    auto board = std::make_unique<ISpyBaseBoard>(boards::gameApp(), request.record.story_path,
                                                 request.interfaceFile, std::string());
    board->loadLevel(std::string(), request.record.xml_cfg_path, request.interfaceFile);
    board->setLevelDescription(request.record);
    return board;
}

} // namespace ispy
