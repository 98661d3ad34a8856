#include "hidden_object/c2_ispy_sokoban_rooms.h"

#include "boards/board_app.h"
#include "game/base_app.h"
#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/interface.h"
#include "boards/objectives.h"
#include "scene/sublocation_base.h"

namespace tb_ispy {

TrafficJamRoom* trafficJamRoomOf(ispy::SubLocationBase* sublocation) {
    return dynamic_cast<TrafficJamRoom*>(sublocation);
}

} // namespace tb_ispy

C2ISpySokobanRooms::C2ISpySokobanRooms(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                                       const std::string& storyXml, const std::string& levelName)
    : C2ISpyBoard(app, boardXml, tutorialXml, storyXml, levelName) {
    // The rooms are puzzles, not places to walk between: the level never has a location graph.
    mGraphEnabled = false;
}

tb_ispy::TrafficJamRoom* C2ISpySokobanRooms::openRoom() const {
    ispy::Interface* scene = getInterface();
    return scene != nullptr ? tb_ispy::trafficJamRoomOf(scene->topSublocation()) : nullptr;
}

void C2ISpySokobanRooms::ButtonDepress(int id) {
    if (id == kButtonSkip) {
        skipRoom();
        return;
    }
    C2ISpyBoard::ButtonDepress(id);
}

void C2ISpySokobanRooms::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                           const XmlDocument& config) {
    C2ISpyBoard::loadLevelSettings(type, meta, config);
    setTabVisible("inv", false);
    if (Objectives* page = objectives(); page != nullptr && page->button() != nullptr)
        tabControl().selectTab(page->button());
}

void C2ISpySokobanRooms::startGameplay() {
    C2ISpyBoard::startGameplay();
    BaseApp* app = boards::gameApp();
    if (GameProfile* profile = app != nullptr && app->profiles ? app->profiles->getActive() : nullptr)
        profile->hintProgress = 0.0f;
}

void C2ISpySokobanRooms::UpdateF(float fraction) {
    C2ISpyBoard::UpdateF(fraction);
    if (!roomSkipped) return;
    if (tb_ispy::TrafficJamRoom* room = openRoom();
        room != nullptr && room->puzzleState() == tb_ispy::TrafficJamRoom::kPuzzleSolved)
        checkSceneEnd();
}

void C2ISpySokobanRooms::skipRoom() {
    if (tb_ispy::TrafficJamRoom* room = openRoom(); !roomSkipped && room != nullptr) {
        room->skipPuzzleAtOnce();
        roomSkipped = true;
        enableSkipButton(false, 0.0f, 0.0f);
        return;
    }
    if (mRechargeMode) checkSceneEnd();
}

namespace tb_ispy {

std::unique_ptr<BoardInterface> createSokobanRoomsBoard(const BoardRequest& request) {
    return createGameISpyBoard<C2ISpySokobanRooms>(request);
}

} // namespace tb_ispy
