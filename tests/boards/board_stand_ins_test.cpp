// The stand-ins of the board's seams on a headless game application: how each one answers the
// board (shop values, tutorials that end at once) and that each closes itself and goes
// through the safe delete.

#include "boards/board_stand_ins.h"

#include "framework/widgets/widget_manager.h"
#include "game/board_interface.h"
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

TEST_F(StandInsTest, EverySlotWithAStandInIsFilled) {
    EXPECT_FALSE(mCreators.createDialogSequence) << "the story library brings the dialog player";
    EXPECT_TRUE(mCreators.createTutorialSequence);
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

TEST_F(StandInsTest, TutorialPlayerReadsItsSequencesAndFinishesAtItsFirstUpdate) {
    {
        std::ofstream shared("shared_help.xml");
        shared << R"(<Help><Sequence name="shared" always="1"><Frames/></Sequence></Help>)";
    }
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Tutorial>
            <Sequence name="intro" reset="1"><Frames/></Sequence>
            <Sequence name="hint" use_subtype="1" always="1"><Frames/><Frames/></Sequence>
            <Sequence name="empty"/>
            <Sequence path="shared_help.xml" name="shared"/>
            <Sequence path="missing.xml" name="lost"/>
        </Tutorial>)",
                                 "tutorial.xml"));
    auto tutorial = mCreators.createTutorialSequence();
    auto* player = dynamic_cast<StandInTutorialSequence*>(tutorial.get());
    ASSERT_NE(player, nullptr);
    for (XmlNode s = doc.child("Tutorial").child("Sequence"); s.isValid(); s.next()) tutorial->loadSequence(s);

    struct Expect {
        const char* name;
        bool useSubtype;
        bool always;
    };
    const Expect expected[] = {
        {"intro", false, false}, {"hint", true, true}, {"empty", false, false}, {"shared", false, true}, {"lost", false, false}};
    ASSERT_EQ(tutorial->sequenceCount(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tutorial->sequenceName(i), expected[i].name);
        EXPECT_EQ(tutorial->usesSubtype(i), expected[i].useSubtype);
        EXPECT_EQ(tutorial->isAlways(i), expected[i].always);
        EXPECT_EQ(tutorial->findSequenceIndex(expected[i].name), i);
    }
    EXPECT_EQ(tutorial->findSequenceIndex("Intro"), -1);
    EXPECT_EQ(tutorial->sequenceName(-1), "");

    Kit::Widget parent;
    RecordingHandler handler;
    // Out of range, no frames, or a reference that could not be followed: nothing, no handler.
    for (const int index : {-1, 5, 2, 4}) {
        tutorial->startSequence(index, &parent, &handler);
        EXPECT_FALSE(tutorial->isRunning()) << index;
        player->Update();
    }
    EXPECT_TRUE(handler.mFinished.empty());

    // The current name replaces the index; a sequence without "reset" keeps it.
    tutorial->setCurrentName("hint");
    tutorial->startSequence(0, &parent, &handler);
    EXPECT_TRUE(tutorial->isRunning());
    EXPECT_EQ(player->mParent, &parent);
    EXPECT_EQ(player->currentSequence(), 1);
    EXPECT_EQ(tutorial->currentName(), "hint");
    player->Update();
    EXPECT_FALSE(tutorial->isRunning());
    EXPECT_EQ(player->mParent, nullptr);
    EXPECT_EQ(handler.mFinished, std::vector<int>{1});

    // A name no sequence has starts nothing; "reset" clears the current name.
    tutorial->setCurrentName("nobody");
    tutorial->startSequence(0, &parent, &handler);
    EXPECT_FALSE(tutorial->isRunning());
    tutorial->setCurrentName("intro");
    tutorial->startSequence(3, &parent, &handler);
    EXPECT_EQ(player->currentSequence(), 0);
    EXPECT_EQ(tutorial->currentName(), "");
    player->Update();
    tutorial->startSequence(3, &parent, &handler);  // the followed reference has frames
    player->Update();
    EXPECT_EQ(handler.mFinished, (std::vector<int>{1, 0, 3}));
}

TEST_F(StandInsTest, TutorialReferencesThatLoopEndAfterAFewFiles) {
    {
        std::ofstream self("self_ref.xml");
        self << R"(<Help><Sequence path="self_ref.xml" name="loop" always="1"><Frames/></Sequence></Help>)";
    }
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(R"(<Sequence path="self_ref.xml" name="loop"/>)", "tutorial.xml"));
    auto tutorial = mCreators.createTutorialSequence();
    tutorial->loadSequence(doc.child("Sequence"));
    ASSERT_EQ(tutorial->sequenceCount(), 1);
    EXPECT_EQ(tutorial->sequenceName(0), "loop");
    EXPECT_TRUE(tutorial->isAlways(0));  // the last file's node, read as it is
}

} // namespace
