// The stand-ins of the board's seams on a headless game application: how each one answers the
// board (shop values, dialogs and tutorials that end at once) and that each closes itself and goes
// through the safe delete.

#include "boards/board_stand_ins.h"

#include "framework/widgets/widget_manager.h"
#include "game/board_interface.h"
#include "game/story_texts.h"
#include "tests/boards/interface_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

namespace {

using interface_test::InterfaceAppTest;

class ShopBoard : public ShopBoardInterface {
public:
    int getPickerValue(int index) override { return 100 + index; }
    void setPickerValue(int index, int value) override { mSet.emplace_back(index, value); }
    void resume() override { ++mResumes; }
    std::vector<std::pair<int, int>> mSet;
    int mResumes = 0;
};

class RecordingHandler : public ToolTipSequenceHandler {
public:
    void sequenceFinished(int index) override { mFinished.push_back(index); }
    std::vector<int> mFinished;
};

class StandInsTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        registerBoardStandIns(mCreators);
        mManager = mApp->GetWidgetManager();
    }
    void TearDown() override {
        deleteQueued();
        InterfaceAppTest::TearDown();
    }
    bool inManager(Kit::Widget* widget) { return widget->mWidgetManager == mManager; }

    BoardSeamCreators mCreators;
    Kit::WidgetManager* mManager = nullptr;
};

TEST_F(StandInsTest, EverySlotIsFilled) {
    EXPECT_TRUE(mCreators.createDialogSequence);
    EXPECT_TRUE(mCreators.createGeneralHint);
    EXPECT_TRUE(mCreators.createShopDialog);
    EXPECT_TRUE(mCreators.createRectEditor);
    auto hint = mCreators.createGeneralHint(nullptr, 3.0f);
    hint->update(0.01f);
    EXPECT_EQ(hint->graphicAlpha(), 0.0f);
}

TEST_F(StandInsTest, ShopHandsTheBoardsValuesBackAndResumesIt) {
    ShopBoard board;
    ShopDialogBase* shop = mCreators.createShopDialog(mApp.get(), &board, "interface/shop.xml");
    shop->setPanelPosition(223, 24);
    EXPECT_EQ(shop->panelX(), 223);
    shop->Resize(0, 0, 1024, 768);
    mManager->AddWidget(shop);
    EXPECT_TRUE(board.mSet.empty());
    shop->MouseDown(10, 10, 0, 1);
    shop->MouseDown(10, 10, 0, 1);  // closed already
    const std::vector<std::pair<int, int>> expected = {{0, 100}, {1, 101}, {2, 102}, {3, 103}, {4, 104}};
    EXPECT_EQ(board.mSet, expected);
    EXPECT_EQ(board.mResumes, 1);
    EXPECT_FALSE(inManager(shop));
}

TEST_F(StandInsTest, RectEditorCoversTheScreenAndGoesAtTheFirstKeyOrClick) {
    for (const bool byKey : {true, false}) {
        Kit::Widget* editor = mCreators.createRectEditor(mApp.get());
        EXPECT_EQ(editor->GetRect(), Kit::Rect(0, 0, 1024, 768));
        mManager->AddWidget(editor);
        if (byKey)
            editor->KeyDown('W');
        else
            editor->MouseDown(1, 1, 0, 1);
        EXPECT_FALSE(inManager(editor));
        deleteQueued();
    }
}

TEST_F(StandInsTest, DialogPlayerKeepsNamesAndFinishesAtItsFirstUpdate) {
    story::Texts::instance().loadFromText("StandIn_BEGIN\nGuide: Hello\nGuide: Again\n\n");
    auto dialogs = mCreators.createDialogSequence();
    auto* player = dynamic_cast<StandInDialogSequence*>(dialogs.get());
    ASSERT_NE(player, nullptr);
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Characters/>
        <Dialog>
            <Sequence name="StandIn_END"><Frames/><Frames/><Frames/></Sequence>
            <Sequence name="Silent"/>
        </Dialog>)",
                                 "board.xml"));
    dialogs->loadCharacters(doc.child("Characters"));
    for (XmlNode s = doc.child("Dialog").child("Sequence"); s.isValid(); s.next()) dialogs->loadSequence(s);
    EXPECT_EQ(dialogs->dialogCount(), 2);
    EXPECT_EQ(player->groupCount(0), 3);
    EXPECT_EQ(dialogs->currentDialog(), -1);
    // From the script: appended once, found again in any letter case; unknown names give −1.
    EXPECT_EQ(dialogs->loadDialog("StandIn_BEGIN"), 2);
    EXPECT_EQ(player->groupCount(2), 2);
    EXPECT_EQ(dialogs->loadDialog("standin_begin"), 2);
    EXPECT_EQ(dialogs->loadDialog("No such dialog"), -1);
    EXPECT_EQ(dialogs->dialogCount(), 3);
    EXPECT_EQ(dialogs->findDialogIndex("StandIn_END"), 0);
    EXPECT_EQ(dialogs->findDialogIndex("standin_end"), -1);  // exact names only
    EXPECT_TRUE(dialogs->hasDialog("Silent"));
    EXPECT_EQ(dialogs->dialogName(1), "Silent");
    EXPECT_EQ(dialogs->dialogName(9), "");
    ASSERT_NE(dialogs->characters(), nullptr);
    EXPECT_EQ(dialogs->characters()->getCharacter(0), nullptr);

    Kit::Widget parent;
    RecordingHandler handler;
    // A dialog without groups starts nothing.
    dialogs->startDialog(&parent, 1, &handler, true, false);
    EXPECT_FALSE(dialogs->isShowing());
    EXPECT_EQ(player->mParent, nullptr);
    // Out of range: nothing either.
    dialogs->startDialog(&parent, 7, &handler, true, false);
    EXPECT_FALSE(dialogs->isShowing());

    dialogs->startDialog(&parent, 0, &handler, true, false);
    EXPECT_TRUE(dialogs->isShowing());
    EXPECT_TRUE(dialogs->isActive());
    EXPECT_EQ(dialogs->currentDialog(), 0);
    EXPECT_EQ(player->mParent, &parent);
    EXPECT_FALSE(player->mVisible);
    EXPECT_TRUE(handler.mFinished.empty());
    player->Update();
    EXPECT_EQ(handler.mFinished, std::vector<int>{0});
    EXPECT_FALSE(dialogs->isShowing());
    EXPECT_EQ(player->mParent, nullptr);
    player->Update();
    EXPECT_EQ(handler.mFinished, std::vector<int>{0});
}

TEST_F(StandInsTest, DialogStartedFromTheFinishedHandlerRunsToo) {
    auto dialogs = mCreators.createDialogSequence();
    auto* player = dynamic_cast<StandInDialogSequence*>(dialogs.get());
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Sequence name="One"><Frames/></Sequence><Sequence name="Two"><Frames/></Sequence>)",
                                 "board.xml"));
    for (XmlNode s = doc.child("Sequence"); s.isValid(); s.next()) dialogs->loadSequence(s);
    Kit::Widget parent;
    struct Chain : ToolTipSequenceHandler {
        void sequenceFinished(int index) override {
            finished.push_back(index);
            if (index == 0) dialogs->startDialog(parent, 1, this, false, true);
        }
        DialogSequenceInterface* dialogs = nullptr;
        Kit::Widget* parent = nullptr;
        std::vector<int> finished;
    } chain;
    chain.dialogs = dialogs.get();
    chain.parent = &parent;
    dialogs->startDialog(&parent, 0, &chain, true, false);
    player->Update();
    EXPECT_EQ(player->mParent, &parent);  // the second dialog joined again
    EXPECT_TRUE(dialogs->isShowing());
    player->Update();
    EXPECT_EQ(chain.finished, (std::vector<int>{0, 1}));
    EXPECT_EQ(player->mParent, nullptr);
}

} // namespace
