// The player-name box and the player list on a headless game application whose profiles live in
// the test's own folder: typing and pasting rules, the names refused and accepted, creating and
// renaming profiles, the rows of the list, new and delete, and the error boxes.

#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"

#include "effects/four_state_button.h"
#include "framework/widgets/hyperlink_widget.h"
#include "framework/widgets/widget_manager.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "menus/dialogs/confirm_dialog.h"
#include "tests/boards/interface_test_support.h"
#include "tests/menus/menu_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

class PlayerDialogsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        mApp->windowAnimationTime = 0.5f;
        mManager = mApp->GetWidgetManager();
    }
    void TearDown() override {
        menu_test::dropOpenBoxes(*mApp);
        InterfaceAppTest::TearDown();
    }
    GameProfiles& profiles() { return *mApp->profiles; }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < profiles().count(); ++i)
            out.push_back(profiles().at(i)->playerName);
        return out;
    }
    // Profiles with these names, the first one active; the default profile goes.
    void useProfiles(const std::vector<std::string>& wanted) {
        for (auto it = wanted.rbegin(); it != wanted.rend(); ++it)
            (void)profiles().addProfile(*it);
        profiles().fixDefaultName();
        profiles().selectByIndex(0);
        ASSERT_EQ(names(), wanted);
    }
    template <class Box> Box* add(Box* box) {
        box->Resize(0, 0, 1024, 768);
        mManager->AddWidget(box);
        for (int i = 0; i < 200 && box->isAppearing(); ++i)
            box->Update();
        return box;
    }
    static void type(Kit::EditWidget& field, const std::string& text) {
        for (const char c : text)
            field.KeyChar(c);
    }
    ConfirmDialog* errorBox() {
        for (Kit::Widget* widget : mManager->mWidgets)
            if (auto* box = dynamic_cast<ConfirmDialog*>(widget)) return box;
        return nullptr;
    }
    // The error box answered and gone.
    void closeError() {
        ConfirmDialog* box = errorBox();
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < 200 && box->isAppearing(); ++i)
            box->Update();
        box->ButtonDepress(0);
        for (int i = 0; i < 200 && box->mWidgetManager != nullptr; ++i)
            box->Update();
        deleteQueued();
    }
    // Profile files on disk, by player name.
    std::vector<std::string> namesOnDisk() {
        GameProfiles reread;
        reread.init(mApp.get());
        std::vector<std::string> out;
        for (int i = 0; i < reread.count(); ++i)
            out.push_back(reread.at(i)->playerName);
        return out;
    }

    Kit::WidgetManager* mManager = nullptr;
};

TEST_F(PlayerDialogsTest, TypingTakesLettersDigitsAndUnderscoreUpToElevenCharacters) {
    auto* box = add(new PlayerNameDialog(mApp.get(), "interface/player_name.xml", false));
    Kit::EditWidget& field = *box->editField();
    EXPECT_EQ(field.GetText(), "");
    type(field, "Ab_3 -x");
    EXPECT_EQ(field.GetText(), "Ab_3x"); // blank and hyphen refused
    type(field, "defghijk");
    EXPECT_EQ(field.GetText(), "Ab_3xdefghi");     // 11 characters, the twelfth refused
    EXPECT_TRUE(box->TextAllowed(0, L"Anna Lee")); // a pasted text of allow_chars
    EXPECT_FALSE(box->TextAllowed(0, L"Anna-Lee"));

    // The limit holds for pasted text too.
    field.SetText(std::string());
    ASSERT_TRUE(windows().SetClipboardText("Annabel Lee Smith"));
    field.KeyChar(22);                         // Ctrl+V
    EXPECT_EQ(field.GetText(), "AnnabelLeeS"); // each pasted character passes the typing filter
}

TEST_F(PlayerDialogsTest, OkTrimsTheNameAndCreatesAProfileKeepingTheActiveSwitches) {
    profiles().getActive()->disableEyeCandies = true;
    profiles().getActive()->disableTips = true;
    auto* box = add(new PlayerNameDialog(mApp.get(), "interface/player_name.xml", false));
    box->editField()->SetText(std::string(" \tAnna Lee  ")); // pasted with blanks at both ends
    box->ButtonDepress(0);
    box->ButtonDepress(0); // the same tick (Enter queued with a click): no second profile, no error
    EXPECT_EQ(errorBox(), nullptr);
    EXPECT_EQ(box->playerName(), "Anna Lee");
    EXPECT_TRUE(box->isDisappearing());
    // The default player's profile is gone; the new one holds the switches.
    EXPECT_EQ(names(), std::vector<std::string>{"Anna Lee"});
    EXPECT_TRUE(profiles().getActive()->disableEyeCandies);
    EXPECT_TRUE(profiles().getActive()->disableTips);
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>{"Anna Lee"});
}

TEST_F(PlayerDialogsTest, EmptyAndCaseOnlyDuplicateNamesOpenErrorBoxesOfTheirOwn) {
    useProfiles({"Anna", "Bert"});
    struct Case {
        const char* name;
        bool rename;
        const char* error; // null: accepted
    };
    const Case cases[] = {
        {"   ", false, "interface/error_profile_empty.xml"},
        {"bERT", false, "interface/error_profile_exists.xml"},
        {"bERT", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.rename ? " (rename)" : ""));
        auto* box = add(new PlayerNameDialog(mApp.get(), "interface/player_name.xml", c.rename));
        box->editField()->SetText(std::string(c.name));
        box->ButtonDepress(0);
        if (c.error == nullptr) {
            EXPECT_EQ(errorBox(), nullptr);
            EXPECT_EQ(profiles().getActive()->playerName, "bERT");
            EXPECT_EQ(profiles().count(), 2); // renamed, not added
            continue;
        }
        ConfirmDialog* error = errorBox();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->cancelButton(), nullptr);
        EXPECT_EQ(error->question().text,
                  mApp->texts->getText(std::string(c.error).find("empty") != std::string::npos
                                           ? "ERROR_PROFILE_EMPTY"
                                           : "ERROR_PROFILE_EXISTS"));
        EXPECT_EQ(mManager->mBaseModalWidget, error);
        closeError();
        // The name box is as it was, and still answers.
        EXPECT_FALSE(box->isDisappearing());
        EXPECT_EQ(box->editField()->GetText(), c.name);
        EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bert"}));
        box->ButtonDepress(1);
        EXPECT_TRUE(box->isDisappearing());
    }
}

TEST_F(PlayerDialogsTest, ANameRequiredBoxHasNoCancelAndItsOkInTheMiddle) {
    auto* box = new PlayerNameDialog(mApp.get(), "interface/player_name.xml", false);
    box->nameRequired = true;
    add(box);
    // interface/player_name.xml has no "PosButtonMiddle": halfway between OK (48) and cancel (264).
    EXPECT_EQ(box->middleButtonPos(), Kit::Point(156, 216));
    EXPECT_EQ(box->okButton()->mX, box->slidPosition(0, 0).mX + 156);
    EXPECT_EQ(box->cancelButton()->mWidgetManager, nullptr);
    box->ButtonDepress(1);
    EXPECT_FALSE(box->isDisappearing());
}

TEST_F(PlayerDialogsTest, TheRenameBoxStartsEmptyForTheDefaultPlayer) {
    ASSERT_EQ(profiles().getActive()->playerName, mApp->texts->getText("DEFAULT_PLAYER"));
    auto* box = add(new PlayerNameDialog(mApp.get(), "interface/player_name.xml", true));
    EXPECT_EQ(box->editField()->GetText(), "");
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play popup"});
    mManager->SetFocus(box);
    EXPECT_EQ(mManager->mFocusWidget, box->editField()); // the focus goes on to the field
}

TEST_F(PlayerDialogsTest, TheListShowsOneRowPerProfileAndDeletesAfterAConfirmation) {
    useProfiles({"Anna", "Bert", "Cleo"});
    auto* list = add(new SelectPlayerDialog(mApp.get(), "interface/players.xml"));
    ASSERT_EQ(list->rowCount(), 8);
    list->Update();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Kit::HyperlinkWidget& row = *list->rows()[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.mId, i + 3);
        EXPECT_EQ(row.mVisible, i < 3);
        if (i < 3) {
            EXPECT_EQ(row.mLabel, names()[static_cast<std::size_t>(i)]);
        }
    }

    list->ButtonDepress(3 + 2); // the third row
    EXPECT_EQ(list->selectedIndex(), 2);
    list->ButtonDepress(2); // delete asks first
    ConfirmDialog* box = errorBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->cancelButton(), nullptr);
    for (int i = 0; i < 200 && box->isAppearing(); ++i)
        box->Update();
    box->ButtonDepress(0);
    EXPECT_EQ(names(), (std::vector<std::string>{"Anna", "Bert"}));
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"Anna", "Bert"}));
}

// The list answers keys as the other boxes do: it holds the keyboard once open; Escape closes it
// with the active player kept, Enter as its OK; the focus goes back where it was.
TEST_F(PlayerDialogsTest, EscapeClosesTheListKeepingThePlayerAndEnterTakesTheChosenRow) {
    useProfiles({"Anna", "Bert"});
    for (const int key : {27, 13}) {
        SCOPED_TRACE(key);
        profiles().selectByIndex(0);
        auto* list = add(new SelectPlayerDialog(mApp.get(), "interface/players.xml"));
        ASSERT_EQ(mManager->mFocusWidget, list);
        list->ButtonDepress(3 + 1); // the second row
        mManager->mFocusWidget->KeyDown(key);
        EXPECT_TRUE(list->isDisappearing());
        for (int i = 0; i < 200 && list->mWidgetManager != nullptr; ++i)
            list->Update();
        EXPECT_EQ(list->mWidgetManager, nullptr);
        EXPECT_NE(mManager->mFocusWidget, list);
        deleteQueued();
        EXPECT_EQ(profiles().getActive()->playerName, key == 27 ? "Anna" : "Bert");
    }
}

TEST_F(PlayerDialogsTest, TheRowsOfTheFileAreHeldToTheEightProfilesThereCanBe) {
    std::ifstream in("interface/players.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("num=\"8\"");
    ASSERT_NE(at, std::string::npos);
    for (const auto& [num, rows] : {std::pair{"40", 8}, std::pair{"-3", 0}, std::pair{"5", 5}}) {
        SCOPED_TRACE(num);
        std::ofstream("rows.xml") << text.substr(0, at) << "num=\"" << num << '"' << text.substr(at + 7);
        SelectPlayerDialog list(mApp.get(), "rows.xml");
        EXPECT_EQ(list.rowCount(), rows);
    }
}

TEST_F(PlayerDialogsTest, NewIsRefusedAtEightProfilesAndDeleteWithOne) {
    auto* list = add(new SelectPlayerDialog(mApp.get(), "interface/players.xml"));
    const auto children = [&] { return mManager->mWidgets.size(); };
    const std::size_t before = children();
    list->ButtonDepress(2); // one profile: no delete, and a message box says why
    MessageDlg* why = nullptr;
    for (Kit::Widget* widget : mManager->mWidgets)
        if (auto* found = dynamic_cast<MessageDlg*>(widget)) why = found;
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->question().text, "The only player cannot be deleted. Make a new player first.");
    EXPECT_EQ(profiles().count(), 1);
    why->removeAndDelete();
    EXPECT_EQ(children(), before);

    useProfiles({"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"});
    list->Update();
    EXPECT_TRUE(list->button(1)->mDisabled);
    list->ButtonDepress(1);
    EXPECT_EQ(children(), before);

    profiles().deleteProfile(7);
    list->Update();
    EXPECT_FALSE(list->button(1)->mDisabled);
    list->ButtonDepress(1);
    PlayerNameDialog* name = nullptr;
    for (Kit::Widget* widget : mManager->mWidgets)
        if (auto* found = dynamic_cast<PlayerNameDialog*>(widget)) name = found;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(mManager->mFocusWidget, name->editField());
}

} // namespace
