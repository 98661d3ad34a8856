#pragma once

// tb::TbTutorial: the rules that start a hidden-object board's tutorial and help sequences by
// themselves. Automatic task hints when a flag condition becomes true, the hint-button help
// in place of the first hint (repeated while the player hesitates, until a hint is used),
// one-shot tutorials on level conditions, and message-driven tutorials (wood found and
// applied; with the pet feature on, the laboratory's happiness quest and the invitation to
// help an animal). The sequences are the board's own tutorial and help players; the player
// part of this class loads none.
//
// Decisions: the hint-button period stays 10 s when "autoStartPeriod" is missing or not
// positive (a period of 0 would ask for the help on every update); an "AutoHint" without a
// trigger holds always (it fires whenever the task list is free, clearing no flags); the task
// list counts as busy while it is in hint mode; the invitation waits while the board's
// completion has started, shows at most "times" times on a board (a missing "times" is 0:
// never) and only while the board can interact. The pet is reached through TbTutorialPet,
// which tests fill.
//
// Main thread only; made and loaded on the loading thread in the board's constructor.

#include "hidden_object/c2_ispy_board_seams.h"
#include "story/tutorial/tutorial_sequence.h"

#include <string>
#include <vector>

class BaseBoard;
namespace ispy {
class Level;
}

namespace tb {

// What the rules read of the virtual pet.
class TbTutorialPet {
public:
    virtual ~TbTutorialPet() = default;
    // The pet of that name exists and has that happiness level.
    [[nodiscard]] virtual bool petHasHappinessLevel(const std::string& name, int level) const = 0;
    // The board is the pet laboratory.
    [[nodiscard]] virtual bool isPetLaboratory(const BaseBoard* board) const = 0;
};

class TbTutorial : public TutorialSequence, public TbTutorialInterface {
public:
    static constexpr float kDefaultAutoStartPeriod = 10.0f;
    static constexpr int kMessageFoundWood = 101;
    static constexpr int kMessageAppliedWood = 102;
    static constexpr int kMessageInvite = 303;
    static constexpr int kMessageLaboratory = 316;

    struct AutoHint {
        std::string trigger;
        std::string taskName;
        std::string hintType;
    };
    struct ConditionalTut {
        std::string condition;
        std::string sequence;
    };

    TbTutorial() = default;
    ~TbTutorial() override;

    // "AutoHint", "HintButtonTut", "ConditionalTut" and, with the pet feature on,
    // "TamaInvitation".
    void loadFromXml(const XmlNode& element) override;
    void setTaskList(tb_ispy::TaskShower* panel) override { mTaskList = panel; }
    void setBoard(BaseBoard* board) override { mBoard = board; }
    // The board's tutorial or help player runs.
    [[nodiscard]] bool isRunning() const override;
    void update(float seconds) override;
    // The hint button was pressed and no hint has been used since.
    [[nodiscard]] bool isWaitingForHint() const override { return mHintButtonPressed; }
    // A hint was used: counted, the hesitation timer back to 0, no longer waiting.
    void onHintRequested() override;
    // False with tips disabled or without the rule; otherwise waiting for a hint, and, while no
    // hint has been used, the help starts (forced) and the answer is true.
    bool onHintButton() override;
    void onMessage(Messaging::Message& message) override;

    void setPet(const TbTutorialPet* pet) { mPet = pet; }

    [[nodiscard]] const std::vector<AutoHint>& autoHints() const { return mAutoHints; }
    [[nodiscard]] const std::vector<ConditionalTut>& conditionalTuts() const { return mConditional; }
    [[nodiscard]] float autoStartPeriod() const { return mAutoStartPeriod; }
    [[nodiscard]] int hintsUsed() const { return mHintsUsed; }
    [[nodiscard]] int invitationCount() const { return mInvitationCount; }
    [[nodiscard]] bool invitationEnabled() const { return mInvitationEnabled; }

private:
    // The level the scene interface shows, else the board's level.
    [[nodiscard]] ispy::Level* shownLevel() const;
    [[nodiscard]] static ispy::Level* levelOf(BaseBoard* board);
    // A close-up of the board's scene is still fading in or out.
    [[nodiscard]] static bool closeUpFading(BaseBoard* board);
    void startTutorialNamed(BaseBoard* board, const std::string& name);
    // A mouse button is held down on the board's screen.
    [[nodiscard]] static bool playerIsPressing(const BaseBoard* board);
    // Ends the invitation once the pet screen it asks for has been opened another way.
    void endFollowedInvitation();

    std::vector<ConditionalTut> mConditional;
    std::vector<AutoHint> mAutoHints;
    bool mHasHintButtonRule = false;
    std::string mHintButtonSequence;
    float mAutoStartPeriod = kDefaultAutoStartPeriod;
    float mHesitation = 0;
    int mHintsUsed = 0;
    bool mHintButtonPressed = false;
    std::string mInvitationSequence;
    int mInvitationCount = 0;
    bool mInvitationEnabled = false;
    // The board's pet screen visits when the invitation last started (−1: none showing).
    int mVisitsAtInvitation = -1;
    tb_ispy::TaskShower* mTaskList = nullptr;
    BaseBoard* mBoard = nullptr;
    const TbTutorialPet* mPet = nullptr;
};

// The names a condition expression tests, joined by ","; operators, brackets and the words
// "and" / "or" left out.
[[nodiscard]] std::string conditionFlagNames(const std::string& condition);

} // namespace tb
