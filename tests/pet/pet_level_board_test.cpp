// A pet level's board leaves relaxed mode when it is first shown, on the main thread, not
// when the loading thread builds it.

#include "tests/pet/pet_fixture.h"

#include "game/board_interface.h"
#include "game/game_profiles.h"

namespace pet_test {
namespace {

class ShownBoard : public WidgetBoard {
public:
    void setLevelDescription(const LevelRecord&) override {}
};

TEST_F(PetTest, AMarkedBoardLeavesRelaxedModeWhenItFirstBecomesCurrent) {
    mApp->profiles = std::make_unique<GameProfiles>();
    mApp->profiles->addProfile("Ann");
    mApp->profiles->selectByIndex(0);
    GameProfile& profile = *mApp->profiles->getActive();
    profile.relaxed = true;

    mApp->setCurrentWidget(std::make_unique<ShownBoard>());
    EXPECT_TRUE(profile.relaxed) << "an ordinary board keeps the mode";

    auto marked = std::make_unique<ShownBoard>();
    marked->leavesRelaxedModeWhenShown = true;
    ShownBoard* board = marked.get();
    mApp->setCurrentWidget(std::move(marked));
    EXPECT_FALSE(profile.relaxed);
    EXPECT_FALSE(board->leavesRelaxedModeWhenShown);
    mApp->setCurrentWidget(nullptr);
    mApp->DeleteQueuedWidgets();
}

} // namespace
} // namespace pet_test
