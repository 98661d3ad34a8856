/*
 * Lets a test drive a board with scripted partners: the fixture replaces the global seam creators
 * with ones that build fakes, and a board made afterwards gets its players from them. Most fakes
 * write to one shared log, so a test can check the order of calls across different partners, while
 * their public fields decide what they answer. Set-up saves the creators, makeBoard() builds the
 * board and fills the last... pointers, and tear-down puts the creators back. Those pointers own
 * nothing and are good only while the board keeps its players.
 */
#pragma once

// The board base on the headless game application of interface_test_support.h, with recording
// fakes in every seam: dialog and tutorial players whose running state the test decides, a
// clock, the interface widget with its help button, menus and a zoom handler that record what
// they are asked.

#include "boards/base_board.h"
#include "boards/board_seam_creators.h"
#include "boards/game_menu_seam.h"
#include "effects/four_state_button.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/statistics.h"
#include "tests/boards/interface_test_support.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace board_test {

// Every call of the fakes, one line each, in order.
inline std::vector<std::string>& calls() {
    // One log for the whole test program, as an inline function's static is shared by every file
    // that includes it. It outlives a single test, so SetUp() clears it.
    static std::vector<std::string> log;
    return log;
}

class FakeDialogs : public DialogSequenceInterface {
public:
    void loadCharacters(const XmlNode&) override { calls().push_back("dialogs characters"); }
    [[nodiscard]] CharactersInterface* characters() override { return nullptr; }
    // Keeps the name alone and logs nothing. Duplicates are kept too, and findDialogIndex() then
    // answers with the first.
    void loadSequence(const XmlNode& sequence) override { names.push_back(sequence.getString("name")); }
    // A known name gives its index and a name found nowhere gives -1. A name that is a key of
    // scriptDialogs is appended on first use: with names {"a", "b"} and the key "c", loading "c"
    // gives 2, and loading it again gives 2 without a second entry.
    [[nodiscard]] int loadDialog(const std::string& name) override {
        calls().push_back("dialogs load " + name);
        const int found = findDialogIndex(name);
        if (found != -1 || scriptDialogs.count(name) == 0) return found;
        names.push_back(name);
        return static_cast<int>(names.size()) - 1;
    }
    [[nodiscard]] int findDialogIndex(const std::string& name) const override {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }
    [[nodiscard]] std::string dialogName(int index) const override {
        // An index out of range, -1 included, gives an empty name, so startDialog() can log any
        // index without reading past the vector.
        return index >= 0 && index < dialogCount() ? names[static_cast<std::size_t>(index)] : std::string();
    }
    [[nodiscard]] int dialogCount() const override { return static_cast<int>(names.size()); }
    void startDialog(Kit::Widget*, int index, ToolTipSequenceHandler* handler, bool, bool) override {
        calls().push_back("dialog " + dialogName(index));
        current = index;
        // With startsRunning false the dialog counts as finished at once, yet the handler hears
        // nothing until the test calls finish().
        running = startsRunning;
        lastHandler = handler;
    }
    [[nodiscard]] bool isFinished() const override { return !running; }
    [[nodiscard]] int currentDialog() const override { return current; }
    // With lingering set and running cleared, isActive() and isFinished() are both true.
    [[nodiscard]] bool isActive() const override { return running || lingering; }
    [[nodiscard]] bool isHolding() const override { return false; }
    void drawBackground(Kit::Graphics*) override {}
    [[nodiscard]] bool hidesBoard(int, int) const override { return hides; }
    void setButtonsHandler(DialogButtonsHandler* handler) override { buttons = handler; }
    // The running dialog ends and its handler hears it.
    void finish() {
        // Cleared before the handler is called: a handler that asks isFinished() gets true, and
        // one that starts the next dialog does not have its running flag overwritten afterwards.
        running = false;
        if (lastHandler != nullptr) lastHandler->sequenceFinished(current);
    }

    std::vector<std::string> names;
    // Only the keys count; loadDialog() does not read the mapped numbers.
    std::map<std::string, int> scriptDialogs;
    int current = -1;
    bool hides = false;
    bool running = false;
    // The player stays on the board after its last line, until its next update lets go: active
    // while finished.
    bool lingering = false;
    bool startsRunning = true;
    // Not owned, and kept after finish(), so it must outlive any later finish() call.
    ToolTipSequenceHandler* lastHandler = nullptr;
    DialogButtonsHandler* buttons = nullptr;
};

class FakeTutorial : public TutorialSequenceInterface {
public:
    struct Sequence {
        std::string name;
        bool useSubtype = false;
        bool always = false;
    };
    // "tutorial" or "help", set once the board has it.
    std::string role;
    void loadSequence(const XmlNode& node) override {
        sequences.push_back({node.getString("name"), node.getBool("use_subtype"), node.getBool("always")});
    }
    [[nodiscard]] bool isRunning() const override { return running; }
    void startSequence(int index, Kit::WidgetContainer*, ToolTipSequenceHandler* handler) override {
        // The current name is added only when there is one: role "help", index 2 and name "intro"
        // log "help 2 intro", without a name "help 2".
        calls().push_back(role + " " + std::to_string(index) + (mCurrent.empty() ? "" : " " + mCurrent));
        running = startsRunning;
        lastHandler = handler;
    }
    [[nodiscard]] int sequenceCount() const override { return static_cast<int>(sequences.size()); }
    [[nodiscard]] std::string sequenceName(int index) const override {
        // at() throws on a bad index, so a wrong one fails the test instead of giving an empty
        // name as FakeDialogs does.
        return sequences.at(static_cast<std::size_t>(index)).name;
    }
    [[nodiscard]] bool usesSubtype(int index) const override {
        return sequences.at(static_cast<std::size_t>(index)).useSubtype;
    }
    [[nodiscard]] bool isAlways(int index) const override {
        return sequences.at(static_cast<std::size_t>(index)).always;
    }
    void setCurrentName(const std::string& name) override { mCurrent = name; }
    [[nodiscard]] std::string currentName() const override { return mCurrent; }
    [[nodiscard]] int findSequenceIndex(const std::string& name) const override {
        for (std::size_t i = 0; i < sequences.size(); ++i)
            if (sequences[i].name == name) return static_cast<int>(i);
        return -1;
    }
    void finish() {
        running = false;
        // The handler is told 0 whichever index was started.
        if (lastHandler != nullptr) lastHandler->sequenceFinished(0);
    }
    void stop() override {
        // Logged before finish(), so "tutorial stop" stands ahead of whatever the handler logs in
        // answer.
        calls().push_back(role + " stop");
        finish();
    }

    std::vector<Sequence> sequences;
    bool running = false;
    // The player stays on the board after its last line, until its next update lets go: active
    // while finished.
    bool lingering = false;
    bool startsRunning = true;
    ToolTipSequenceHandler* lastHandler = nullptr;

private:
    std::string mCurrent;
};

// Time stands still here: elapsed changes only when the test writes it, however many updates the
// board runs.
class FakeClock : public InterfaceTimerInterface {
public:
    [[nodiscard]] float elapsedTime() const override { return elapsed; }
    [[nodiscard]] float totalTime() const override { return total; }
    [[nodiscard]] int pauseCount() const override { return pauses; }
    void setPauseCount(int count) override { pauses = count; }
    void updateLowTimeSound() override {}
    [[nodiscard]] bool lowTimeFlag() const override { return lowTime; }
    void setLowTimeFlag(bool on) override { lowTime = on; }

    float elapsed = 0.0f;
    float total = 300.0f;
    int pauses = 0;
    bool lowTime = false;
};

class FakeButtons : public BaseButtons {
public:
    // The button gets a real area, x 10 to 50 and y 10 to 40, so it has a place on the board. It
    // is a member, so the pointer from getHelpButton() lasts as long as this object.
    FakeButtons() : help(1, nullptr, Kit::Color(255, 255, 255), Kit::Color(128, 128, 128)) {
        help.Resize(10, 10, 40, 30);
    }
    [[nodiscard]] FourStateButton* getHelpButton() override { return &help; }
    FourStateButton help;
};

class RecordingStatistics : public BaseStatistics {
public:
    void levelEnded(const StatsParams* params) override {
        // Keeps a copy of the map, so the record stays good after the caller's parameters are
        // gone. A null adds no entry, so the size of ended counts only the calls that brought
        // parameters.
        if (params != nullptr) ended.push_back(params->params);
    }
    std::vector<std::map<int, StatsParam>> ended;
};

// A game menu that only holds the open-menu pointer while it is in the widget manager, as the
// real menu does.
class RecordingMenu : public CommonMenuWidget {
public:
    using CommonMenuWidget::CommonMenuWidget;
    ~RecordingMenu() override {
        // Covers a menu destroyed while it is still the open one, which would leave the global
        // pointer dangling. The comparison keeps another menu's pointer untouched if that one has
        // taken over.
        if (openGameMenu() == this) setOpenGameMenu(nullptr);
    }
    void AddedToManager(Kit::WidgetManager* manager) override {
        CommonMenuWidget::AddedToManager(manager);
        setOpenGameMenu(this);
    }
    void RemovedFromManager(Kit::WidgetManager* manager) override {
        CommonMenuWidget::RemovedFromManager(manager);
        // Same comparison as in the destructor: if menu B was added after A, removing A must leave
        // B as the open menu.
        if (openGameMenu() == this) setOpenGameMenu(nullptr);
    }
};

// The board base with what its tests look at.
class TestBoard : public BaseBoard {
public:
    using BaseBoard::BaseBoard;
    // Only the log line happens; the base version is not called, so a test sees that the board got
    // this far and nothing more.
    void startGameplay() override { calls().push_back("gameplay"); }
    void onTutorialFinished() override { calls().push_back("tutorial finished"); }
    void drawBoard(Kit::Graphics* g) override {
        // Counts calls and then really draws. The count is never reset, so tests compare it before
        // and after a step.
        ++drawn;
        BaseBoard::drawBoard(g);
    }
    void onLevelCompleted() override { calls().push_back("completed"); }
    [[nodiscard]] bool levelSkippedByPlayer() const override { return skippedByPlayer; }
    int drawn = 0;
    bool skippedByPlayer = false;
};

class BoardTest : public interface_test::InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        calls().clear();
        // A copy, taken before the global set is overwritten through the reference below.
        mSavedCreators = boardSeamCreators();
        BoardSeamCreators& creators = boardSeamCreators();
        // Empties every slot first, so a creator that is not set below cannot leak in from an
        // earlier registration.
        creators = BoardSeamCreators{};
        // Captures the fixture, so this creator must not stay registered after the test;
        // TearDown() removes it.
        creators.createDialogSequence = [this] {
            auto dialogs = std::make_unique<FakeDialogs>();
            // Copied when the player is created: names put into the fixture's map after
            // makeBoard() do not reach this fake.
            dialogs->scriptDialogs = scriptDialogs;
            // Taken before the move, which leaves the local pointer empty.
            lastDialogs = dialogs.get();
            return std::unique_ptr<DialogSequenceInterface>(std::move(dialogs));
        };
        creators.createTutorialSequence = [] {
            return std::unique_ptr<TutorialSequenceInterface>(std::make_unique<FakeTutorial>());
        };
        creators.createGameMenu = [](BaseApp*, const std::string& path) -> CommonMenuWidget* {
            calls().push_back("menu " + path);
            // Null after logging: the test sees which path was asked for, and no menu comes up.
            // The shop and confirm creators below do the same.
            return nullptr;
        };
        creators.createShopDialog = [](BaseApp*, ShopBoardInterface*,
                                       const std::string& path) -> ShopDialogBase* {
            calls().push_back("shop " + path);
            return nullptr;
        };
        creators.createConfirmDialog = [](BaseApp*, const std::string& path, CommonMenuWidget*,
                                          bool) -> CommonMenuWidget* {
            calls().push_back("confirm " + path);
            return nullptr;
        };
        ASSERT_NE(mApp->profiles, nullptr);
        // profile() dereferences the active profile, so one has to exist before any test body
        // runs.
        mApp->profiles->setActive(mApp->profiles->addProfile("Tester"));
    }
    void TearDown() override {
        boardSeamCreators() = mSavedCreators;
        InterfaceAppTest::TearDown();
    }

    // A board on the files (written first when given).
    std::unique_ptr<TestBoard> makeBoard(const std::string& boardXml, const std::string& tutorialXml) {
        // Cleared so that a board which creates no dialog player leaves null here, not a pointer
        // into an earlier board.
        lastDialogs = nullptr;
        std::string boardPath;
        std::string tutorialPath;
        // With empty text no file is written and the board gets an empty path.
        if (!boardXml.empty()) {
            boardPath = "board_test.xml";
            writeFile(boardPath, boardXml);
        }
        if (!tutorialXml.empty()) {
            tutorialPath = "board_test_tutorial.xml";
            writeFile(tutorialPath, tutorialXml);
        }
        auto board = std::make_unique<TestBoard>(mApp.get(), boardPath, tutorialPath);
        board->Resize(0, 0, 1024, 768);
        // Null when the board has no such player, hence the checks below. The roles are set only
        // now, so anything a player logs while the board is being built has an empty role.
        lastTutorial = dynamic_cast<FakeTutorial*>(board->tutorial());
        lastHelp = dynamic_cast<FakeTutorial*>(board->help());
        if (lastTutorial != nullptr) lastTutorial->role = "tutorial";
        if (lastHelp != nullptr) lastHelp->role = "help";
        return board;
    }
    static void updates(BaseBoard& board, int count) {
        for (int i = 0; i < count; ++i)
            board.Update();
    }
    static std::vector<std::string> takeCalls() {
        std::vector<std::string> out;
        // The swap also empties the log, so the next call returns only what happened since this
        // one.
        out.swap(calls());
        return out;
    }
    GameProfile& profile() { return *mApp->profiles->getActive(); }

    std::map<std::string, int> scriptDialogs;
    FakeDialogs* lastDialogs = nullptr;
    FakeTutorial* lastTutorial = nullptr;
    FakeTutorial* lastHelp = nullptr;

private:
    BoardSeamCreators mSavedCreators;
};

} // namespace board_test
