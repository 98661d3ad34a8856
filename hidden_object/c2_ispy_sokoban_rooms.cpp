/*
 * Runs a level made of puzzle rooms on top of the base hidden-object board. Each frame the base
 * updates first, then the corridor's skip button is saved or restored, and then the ends of the
 * level are tested. A skip press solves the open room through its interface and sets roomSkipped,
 * which later frames read to ask for the scene end. Rooms are found by casting sublocations, so
 * other kinds simply drop out of every test.
 */
#include "hidden_object/c2_ispy_sokoban_rooms.h"

#include "boards/board_app.h"
#include "boards/objectives.h"
#include "boards/recharge_skip_button.h"
#include "game/base_app.h"
#include "game/board_creators.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "hidden_object/interface.h"
#include "scene/level.h"
#include "scene/sublocation_base.h"

namespace tb_ispy {

// The cast crosses from the sublocation's class to a separate interface, so it needs the run-time
// type; a null pointer gives null.
TrafficJamRoom* trafficJamRoomOf(ispy::SubLocationBase* sublocation) {
    return dynamic_cast<TrafficJamRoom*>(sublocation);
}

} // namespace tb_ispy

C2ISpySokobanRooms::C2ISpySokobanRooms(BaseApp* app, const std::string& boardXml,
                                       const std::string& tutorialXml, const std::string& storyXml,
                                       const std::string& levelName)
    : C2ISpyBoard(app, boardXml, tutorialXml, storyXml, levelName) {
    // The rooms are puzzles, not places to walk between: the level never has a location graph.
    mGraphEnabled = false;
}

// Looks at the top sublocation alone: a room with something else opened over it is not reported.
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

bool C2ISpySokobanRooms::allRoomsCompleted() {
    const ispy::Level* level = ISpyBaseBoard::getLevel();
    if (level == nullptr) return false;
    // Without this flag a level holding no traffic-jam room would pass the loop and count as
    // completed at once.
    bool anyRoom = false;
    for (const std::unique_ptr<ispy::SubLocationBase>& sublocation : level->getSublocations()) {
        const tb_ispy::TrafficJamRoom* room = tb_ispy::trafficJamRoomOf(sublocation.get());
        if (room == nullptr) continue;
        if (!room->isRoomCompleted()) return false;
        anyRoom = true;
    }
    return anyRoom;
}

void C2ISpySokobanRooms::keepCorridorSkip() {
    ispy::Interface* scene = getInterface();
    RechargeSkipButton* skip = skipButton();
    if (!mRechargeMode || scene == nullptr || skip == nullptr || isFinished()) return;
    const bool open = scene->topSublocation() != nullptr;
    // Acts only on the frame where open turns to closed, and only if a corridor state was ever
    // saved.
    if (!open && mSublocationWasOpen && mCorridorSkipKnown && !isCompletionStarted()) {
        // Back in the corridor: the button the room withdrew, with the corridor's recharge.
        skip->SetVisible(true);
        enableSkipButton(true, mCorridorRecharge, mCorridorElapsed);
    } else if (!open && (interfaceFlagWord() & (kFlagSkip << 16)) != 0) {
        // Saved again on each corridor frame, so the last values before a room opens win: 20 of 60
        // seconds elapsed come back as 20 of 60, however long the room was open.
        mCorridorRecharge = skip->getRechargeTime();
        mCorridorElapsed = skip->getElapsed();
        mCorridorSkipKnown = true;
    }
    // Stored last, because the test above needs the previous frame's value.
    mSublocationWasOpen = open;
}

void C2ISpySokobanRooms::UpdateF(float fraction) {
    C2ISpyBoard::UpdateF(fraction);
    keepCorridorSkip();
    if (roomSkipped) {
        if (tb_ispy::TrafficJamRoom* room = openRoom();
            room != nullptr && room->puzzleState() == tb_ispy::TrafficJamRoom::kPuzzleSolved)
            checkSceneEnd();
    }
    // Every room solved and closed: the scene is done (its end waits for it to settle).
    if (isPlayable() && !isFinished() && allRoomsCompleted() && getInterface() != nullptr &&
        getInterface()->topSublocation() == nullptr)
        tryFinishLevel();
}

void C2ISpySokobanRooms::skipRoom() {
    if (tb_ispy::TrafficJamRoom* room = openRoom(); !roomSkipped && room != nullptr) {
        // Solve first, then set the flag: from then on a second press falls through to the
        // recharge branch below.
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
