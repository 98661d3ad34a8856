// The game's task panel on a headless game application started on data/, with the sample
// interface's "Tasks" element and small levels from tests/data/hidden_object: its entries
// (texts, colour codes, silhouettes), the filling rule, strikes, messages, the tab, the counter,
// where found objects fly, the hint mode and a picture of the panel.

#include "hidden_object/task_entries.h"
#include "hidden_object/task_shower.h"

#include "boards/small_hint_shower.h"
#include "boards/tooltip_holder.h"
#include "effects/image_graphics.h"
#include "effects/particle_graphic.h"
#include "effects/text_graphics.h"
#include "game/message_queue.h"
#include "game/xml_document.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"
#include "scene/layer.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/scene_keys.h"
#include "tests/boards/interface_test_support.h"
#include "tests/render/reference_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using interface_test::InterfaceAppTest;
using interface_test::makeImage;
using tb_ispy::BaseTaskView;
using tb_ispy::TaskShower;
using TaskData = ispy::ISpyTaskShower::TaskData;

namespace {

std::string fixture(const std::string& name) {
    return std::string(TEST_DATA_DIR) + "/hidden_object/" + name;
}

class RecordingShowerHandler : public tb_ispy::TaskShowerHintModeHandler {
public:
    bool onTaskPicked(const std::string& taskName, const std::string& hintKind, bool restart) override {
        calls.emplace_back(taskName, hintKind, restart);
        return answer;
    }
    std::vector<std::tuple<std::string, std::string, bool>> calls;
    bool answer = true;
};

// Records each message with its task name and the panel's completed count at delivery.
class RecordingShowerListener : public Messaging::MessageListener {
public:
    void onMessage(Messaging::Message& message) override {
        messages.emplace_back(message.mId, *static_cast<const std::string*>(message.mPayload),
                              panel != nullptr ? panel->completedCount : -1);
    }
    std::vector<std::tuple<int, std::string, int>> messages;
    TaskShower* panel = nullptr;
};

// A level kind that accepts only the objects of its current group.
class GroupedLevel : public ispy::Level {
public:
    [[nodiscard]] int getModeBits() const override { return kModeObjectGroups; }
    [[nodiscard]] bool isInCurrentObjectGroup(const ispy::Object* object) const override {
        return std::find(group.begin(), group.end(), object->getName()) != group.end();
    }
    std::vector<std::string> group;
};

class TaskPanelTest : public InterfaceAppTest {
protected:
    void SetUp() override {
        InterfaceAppTest::SetUp();
        ispy::registerSceneKeys();
    }
    void TearDown() override {
        mPanel.reset();
        mLevel.reset();
        deleteQueued();
        InterfaceAppTest::TearDown();
    }

    // The level's two files, the sample interface's panel, linked as the board links it.
    TaskShower& makePanel(const std::string& levelName, int addMode = 1, int maxElements = 3) {
        mLevel = mNextLevel ? std::move(mNextLevel) : std::make_unique<ispy::Level>();
        XmlDocument meta;
        mLevel->load(fixture(levelName + ".xml"), meta, true);
        mPanel = std::make_unique<TaskShower>(mLevel.get());
        XmlDocument interfaceFile("interface/tb_ispy/ispy.xml");
        EXPECT_TRUE(interfaceFile.isLoaded());
        mPanel->loadPanel(interfaceFile);
        mPanel->maxElements = maxElements;
        mPanel->setDefaultAlignment(2);
        mPanel->setTasksAddMode(addMode);
        mPanel->setInterfaceLink(&mQueue);
        mPanel->setHintHandler(&mHandler);
        mPanel->prepareTasks();
        mListener.panel = mPanel.get();
        return *mPanel;
    }
    // Frames of 0.01 s.
    void run(float seconds) {
        for (long i = 0, n = std::lround(seconds * 100); i < n; ++i)
            mPanel->UpdateF(1.0f);
    }
    // The entries on display by name, "|" for a separator.
    std::vector<std::string> shownNames() const {
        std::vector<std::string> names;
        for (const BaseTaskView* entry : mPanel->shown)
            names.push_back(dynamic_cast<const tb_ispy::SplitterTaskView*>(entry) != nullptr ? "|"
                                                                                             : entry->name);
        return names;
    }
    BaseTaskView* view(const std::string& name) const {
        for (const auto& entry : mPanel->views)
            if (entry->name == name) return entry.get();
        return nullptr;
    }
    std::string text(const std::string& name) const { return view(name)->getGraphic()->getText(); }
    bool find(const std::string& objectName) {
        return mPanel->objectFound("", mLevel->findObject(objectName));
    }
    Kit::Point centre(const std::string& name) const {
        const Vec2f c = view(name)->getCentre();
        return Kit::Point(static_cast<int>(c.x), static_cast<int>(c.y));
    }
    std::vector<ToolTipRequest> tips() const { return mPanel->selectItemTips->tips(); }

    std::unique_ptr<ispy::Level> mLevel;
    // The level the next makePanel loads, when not a plain one.
    std::unique_ptr<ispy::Level> mNextLevel;
    std::unique_ptr<TaskShower> mPanel;
    Messaging::MessageQueue mQueue;
    RecordingShowerListener mListener;
    RecordingShowerHandler mHandler;
};

} // namespace

// --- entries
// ---------------------------------------------------------------------------------------------------------

TEST_F(TaskPanelTest, EntryTextsFollowCountPluralAndColourCodes) {
    Kit::ImageFont* font = mApp->getFont("fonts/Windsor15.txt");
    struct Case {
        const char* label;
        const char* name;    // level text id
        const char* display; // replaces the display text when given
        const char* plural;  // replaces the plural text when given
        int count;
        const char* expected;
        Kit::Color color;
    };
    const Kit::Color black(0, 0, 0, 255);
    const Case cases[] = {
        {"red key", "x", "^ff0000_Red key", "", 1, "Red key", Kit::Color(255, 0, 0, 255)},
        {"level text with code", "find_key", nullptr, nullptr, 1, "Brass key",
         Kit::Color(0xc0, 0x7a, 0x18, 255)},
        {"last code wins", "x", "^00ff00_a^0000ff_b", "", 1, "Ab", Kit::Color(0, 0, 255, 255)},
        {"short code stays", "x", "ab^12", "", 1, "Ab^12", black},
        {"plural", "gold_coin", nullptr, nullptr, 3, "Find the gold\ncoins : 3", black},
        {"single capitalised", "lantern", nullptr, nullptr, 1, "Lantern", black},
        {"plural without blank", "x", "coin", "Coins", 2, "Coins : 2", black},
        {"first character kept", "x", "coin", " coins", 2, " coins : 2", black},
        {"several without plural text", "x", "coin", "", 2, "Coin : 2", black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TaskData task(c.name);
        if (c.display != nullptr) task.displayText = c.display;
        if (c.plural != nullptr) task.pluralText = c.plural;
        task.count = c.count;
        tb_ispy::NameTaskView entry(&task, font, 200);
        entry.setColor(black);
        entry.setGraphicColor(black);
        tb_ispy::applyColorCodes(entry);
        EXPECT_EQ(entry.getGraphic()->getText(), c.expected);
        EXPECT_EQ(entry.getColor(), c.color);
        EXPECT_EQ(entry.getGraphicColor(), c.color);
    }

    // The plural form stays while one coin is left; the line count does not change.
    TaskData coins("gold_coin");
    coins.count = 3;
    tb_ispy::NameTaskView entry(&coins, font, 200);
    EXPECT_TRUE(entry.updateText());
    for (int left : {2, 1}) {
        coins.count = left;
        EXPECT_FALSE(entry.updateText());
        EXPECT_EQ(entry.getGraphic()->getText(), "Find the gold\ncoins : " + std::to_string(left));
    }
}

TEST_F(TaskPanelTest, EntriesAlignAndMoveInsideTheColumn) {
    TaskData task("lantern");
    tb_ispy::NameTaskView entry(&task, mApp->getFont("fonts/Windsor15.txt"), 100);
    tb_ispy::applyColorCodes(entry);
    ASSERT_EQ(entry.getRect().mWidth, 100); // fixed width: the column's
    tb_ispy::SplitterTaskView splitter;
    ASSERT_EQ(splitter.getRect().mWidth, 180); // the border image
    struct Case {
        int alignment;
        float x;
    };
    for (const Case& c : {Case{0, 7}, Case{1, 7}, Case{2, 10 + 200 / 2 - 90}, Case{3, 10 + 200 - 180}}) {
        splitter.alignment = c.alignment;
        EXPECT_FLOAT_EQ(splitter.alignedPosition(10, 20, 200, 300, 7, 9).x, c.x) << c.alignment;
        EXPECT_FLOAT_EQ(splitter.alignedPosition(10, 20, 200, 300, 7, 9).y, 9);
    }

    // A move of 0.5 s, with a fade to full alpha when the entry is not opaque.
    entry.setCentre(50, 50);
    entry.getGraphic()->setAlpha(0);
    entry.moveTo(150, 90);
    EXPECT_EQ(entry.target, Vec2f(150, 90));
    entry.updateEntry(0.25f);
    EXPECT_NEAR(entry.getCentre().x, 100, 0.5);
    EXPECT_NEAR(entry.getGraphic()->mColor.mAlpha, 127, 1);
    entry.updateEntry(0.25f);
    EXPECT_EQ(entry.getCentre(), Vec2f(150, 90));
    EXPECT_EQ(entry.getGraphic()->mColor.mAlpha, 255);
    EXPECT_TRUE(entry.getGraphic()->effectorsFinished());
    entry.moveTo(0, 0);
    EXPECT_EQ(entry.getGraphic()->mEffectors.size(), 1u); // opaque: no fade
}

TEST_F(TaskPanelTest, ContourImageIsAWhiteSilhouetteFittedIntoTheRect) {
    ispy::Level level;
    auto makeObject = [&level](const boost::intrusive_ptr<Kit::MemoryImage>& picture) {
        auto layer = std::make_unique<ispy::Layer>();
        if (picture) layer->Graphic = new graphic::ImageGraphic(picture);
        ispy::Layer* placed = level.addLayer(std::move(layer));
        auto object = std::make_unique<ispy::Object>(&level);
        object->addLayer(placed);
        return level.addObject(std::move(object));
    };
    // A 4 × 2 picture: opaque red on the left half, half-transparent green on the right.
    auto picture = makeImage(4, 2, 0xFFFF0000u);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            picture->GetBits()[y * 4 + x] = 0x8000FF00u;
    picture->BitsChanged();
    ispy::Object* object = makeObject(picture);
    graphic::Graphic* layerGraphic = object->currentLayer()->getGraphic();
    layerGraphic->setCenter(300, 400);
    const Vec2f placedAt = layerGraphic->mCenter;

    // min(16 / 4, 6 / 2) = 3, held to 2; centred in 16 × 6.
    tb_ispy::makeContourImage(object, 16, 6);
    ASSERT_TRUE(object->contour);
    auto* contour = dynamic_cast<Kit::MemoryImage*>(object->contour.get());
    ASSERT_NE(contour, nullptr);
    ASSERT_EQ(contour->mWidth, 16);
    ASSERT_EQ(contour->mHeight, 6);
    // 8 × 4 drawn at (4, 1): white, alpha kept; outside transparent.
    EXPECT_EQ(interface_test::pixelAt(*contour, 5, 2), 0xFFFFFFFFu);
    EXPECT_NEAR(static_cast<int>(interface_test::pixelAt(*contour, 10, 3) >> 24), 0x80, 1);
    EXPECT_EQ(interface_test::pixelAt(*contour, 10, 3) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(interface_test::pixelAt(*contour, 1, 2), 0u);
    EXPECT_EQ(interface_test::pixelAt(*contour, 14, 2), 0u);
    // The scene's graphic is back where it was.
    EXPECT_EQ(layerGraphic->mCenter, placedAt);
    EXPECT_FLOAT_EQ(layerGraphic->mXScale, 1);

    // With a contour picture, that picture is fitted without the cap: 4 × 2 into 16 × 6 at
    // scale 3, so 12 × 6 from x = 2 (the layer's cap of 2 would leave x = 3 and 12 empty).
    object->contour = makeImage(4, 2, 0xFF102030u);
    tb_ispy::makeContourImage(object, 16, 6);
    auto* fitted = dynamic_cast<Kit::MemoryImage*>(object->contour.get());
    ASSERT_NE(fitted, nullptr);
    for (int x : {3, 8, 12})
        EXPECT_EQ(interface_test::pixelAt(*fitted, x, 3), 0xFFFFFFFFu) << x;
    for (int x : {0, 15})
        EXPECT_EQ(interface_test::pixelAt(*fitted, x, 3), 0u) << x;

    // No contour for a size out of range, a picture of size 0, or no graphic.
    const boost::intrusive_ptr<Kit::Image> kept = object->contour;
    for (const auto& [w, h] : {std::pair{0, 6}, std::pair{16, -1}, std::pair{1025, 6}, std::pair{16, 769}}) {
        tb_ispy::makeContourImage(object, w, h);
        EXPECT_EQ(object->contour, kept) << w << " x " << h;
    }
    object->contour = new Kit::MemoryImage();
    const boost::intrusive_ptr<Kit::Image> empty = object->contour;
    tb_ispy::makeContourImage(object, 16, 6);
    EXPECT_EQ(object->contour, empty);
    ispy::Object* blank = makeObject(new Kit::MemoryImage());
    tb_ispy::makeContourImage(blank, 16, 6);
    EXPECT_FALSE(blank->contour);
    ispy::Object* bare = makeObject(nullptr);
    tb_ispy::makeContourImage(bare, 16, 6);
    EXPECT_FALSE(bare->contour);
}

// --- the panel
// ------------------------------------------------------------------------------------------------------

TEST_F(TaskPanelTest, LoadsTheSampleInterfaceAndBuildsAnEntryPerTask) {
    TaskShower& panel = makePanel("five_tasks");
    EXPECT_EQ(Kit::Rect(panel.mX, panel.mY, panel.mWidth, panel.mHeight), Kit::Rect(772, 236, 240, 300));
    ASSERT_NE(panel.button(), nullptr);
    EXPECT_EQ(panel.taskColor, Kit::Color(0x3A, 0x2E, 0x22, 255));
    EXPECT_EQ(panel.specialTaskColor, Kit::Color(0x6A, 0x3A, 0x8A, 255));
    EXPECT_EQ(panel.hoverColor, Kit::Color(20, 87, 55, 255));
    EXPECT_EQ(panel.elementsRect, Kit::Rect(20, 44, 200, 212));
    EXPECT_EQ(panel.padding, 6);
    EXPECT_EQ(panel.contourFitRect, Kit::Rect(0, 0, 120, 40));
    EXPECT_NE(panel.font, nullptr);
    ASSERT_TRUE(panel.strikeImage);
    EXPECT_EQ(panel.strikeImage->GetWidth(), 200);
    EXPECT_FLOAT_EQ(panel.strikeDuration, 0.6f);
    ASSERT_TRUE(panel.hintParticles);
    EXPECT_TRUE(panel.hintParticles->getWrapper()->isStopped());
    EXPECT_EQ(panel.markColor, Kit::Color(0x18, 0x1A, 0x22, 0xC0));
    ASSERT_TRUE(panel.tasksLeft);
    EXPECT_EQ(Kit::Rect(panel.tasksLeft->mX, panel.tasksLeft->mY, panel.tasksLeft->mWidth,
                        panel.tasksLeft->mHeight),
              Kit::Rect(70, 262, 100, 24));
    EXPECT_EQ(panel.tasksLeft->mText->mColor, panel.taskColor);
    EXPECT_TRUE(panel.tasksLeft->mEnabled); // its tooltip

    // One entry per task in list order; the story task's draws nothing; the key's colour code.
    std::vector<std::string> names;
    for (const auto& entry : panel.views)
        names.push_back(entry->name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"gold_coin", "lantern", "compass", "feather", "find_key", "letter"}));
    EXPECT_NE(dynamic_cast<tb_ispy::NonVisibleTaskView*>(view("letter")), nullptr);
    EXPECT_EQ(view("lantern")->getGraphicColor(), panel.taskColor);
    EXPECT_EQ(view("find_key")->getGraphicColor(), Kit::Color(0xc0, 0x7a, 0x18, 255));
    EXPECT_EQ(text("find_key"), "Brass key");
    EXPECT_EQ(panel.getTotal(), 5); // the story task is not counted
    EXPECT_EQ(panel.tasksLeft->getText(), "0 / 5");
    EXPECT_TRUE(panel.shown.empty()); // the first update fills the column
    for (const TaskData* task : panel.getTasks())
        EXPECT_FALSE(task->active) << task->name;
}

TEST_F(TaskPanelTest, AFullColumnTakesTheNextTaskOnlyAfterTheStruckEntryHasFaded) {
    TaskShower& panel = makePanel("five_tasks");
    mQueue.subscribe(TaskShower::kMessageObjectFound, &mListener);
    mQueue.subscribe(TaskShower::kMessageStrikeDone, &mListener);
    run(0.01f);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"gold_coin", "|", "lantern", "|", "compass"}));
    for (const char* name : {"gold_coin", "lantern", "compass"})
        EXPECT_TRUE(panel.findTaskByName(name)->active) << name;
    EXPECT_FALSE(panel.findTaskByName("feather")->active);
    run(0.6f);
    // Stacked down the column: top = y + padding + the entries above with their padding.
    float top = 44 + 6;
    for (const BaseTaskView* entry : panel.shown) {
        EXPECT_FLOAT_EQ(entry->getTopLeft().y, top);
        top += static_cast<float>(entry->getRect().mHeight + 6);
    }
    EXPECT_TRUE(panel.strikeEffectsDone());

    // Message 100 comes before the count changes; the next task finds no room.
    EXPECT_TRUE(panel.objectFound("lantern", mLevel->findObject("lantern")));
    EXPECT_EQ(mListener.messages, (std::vector<std::tuple<int, std::string, int>>{{100, "lantern", 0}}));
    EXPECT_EQ(panel.completedCount, 1);
    EXPECT_EQ(panel.tasksLeft->getText(), "1 / 5");
    EXPECT_EQ(panel.findTaskByName("lantern"), nullptr); // deleted; the entry lives on
    EXPECT_EQ(view("lantern")->task, nullptr);
    ASSERT_NE(TaskShower::strikeOf(view("lantern")), nullptr);
    EXPECT_FALSE(panel.strikeEffectsDone());
    EXPECT_EQ(shownNames().size(), 5u);

    run(1.55f); // short of lineTime + 1 s
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"gold_coin", "|", "lantern", "|", "compass"}));
    EXPECT_EQ(mListener.messages.size(), 1u);
    // The fade ends (at 1.6 s, give or take a frame of rounding): the entry and the separator
    // above it go, and message 101 is sent.
    int frames = 0;
    while (mListener.messages.size() == 1 && frames++ < 10)
        run(0.01f);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"gold_coin", "|", "compass"}));
    EXPECT_EQ(mListener.messages.back(), std::make_tuple(101, std::string("lantern"), 1));
    run(0.01f); // the filling rule brings in the fourth
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"gold_coin", "|", "compass", "|", "feather"}));
    EXPECT_TRUE(panel.findTaskByName("feather")->active);
    EXPECT_FALSE(panel.strikeEffectsDone()); // still moving in
    run(0.5f);
    EXPECT_TRUE(panel.strikeEffectsDone());

    // The first entry finished: the separator below it goes too.
    for (const char* coin : {"coin1", "coin2", "coin3"})
        find(coin);
    run(1.7f);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"compass", "|", "feather", "|", "find_key"}));
}

TEST_F(TaskPanelTest, MessagesGoOnlyToTheirListeners) {
    makePanel("five_tasks");
    mQueue.subscribe(TaskShower::kMessageStrikeDone, &mListener);
    run(0.01f);
    mPanel->objectFound("lantern", nullptr);
    run(1.7f);
    EXPECT_EQ(mListener.messages, (std::vector<std::tuple<int, std::string, int>>{{101, "lantern", 1}}));
    mQueue.unsubscribeAll(&mListener);
    mPanel->objectFound("compass", nullptr);
    run(1.7f); // nobody listens: nothing is sent
    EXPECT_EQ(mListener.messages.size(), 1u);
}

TEST_F(TaskPanelTest, CountsAndPluralTextFollowTheFinds) {
    TaskShower& panel = makePanel("five_tasks");
    run(0.6f);
    EXPECT_EQ(text("gold_coin"), "Find the gold\ncoins : 3");
    EXPECT_FALSE(find("coin1"));
    EXPECT_EQ(text("gold_coin"), "Find the gold\ncoins : 2");
    EXPECT_EQ(panel.tasksLeft->getText(), "0 / 5");
    EXPECT_FALSE(find("coin2"));
    EXPECT_EQ(text("gold_coin"), "Find the gold\ncoins : 1");
    EXPECT_EQ(TaskShower::strikeOf(view("gold_coin")), nullptr);
    EXPECT_TRUE(find("coin3"));
    EXPECT_NE(TaskShower::strikeOf(view("gold_coin")), nullptr);
    EXPECT_EQ(panel.tasksLeft->getText(), "1 / 5");
    // An unknown name changes nothing.
    EXPECT_FALSE(panel.objectFound("no_such_task", nullptr));
    EXPECT_EQ(panel.tasksLeft->getText(), "1 / 5");
}

TEST_F(TaskPanelTest, AStoryTaskHasNoLineAndGoesAtOnce) {
    TaskShower& panel = makePanel("story");
    mQueue.subscribe(TaskShower::kMessageStrikeDone, &mListener);
    run(0.01f);
    // No separator above a line that is not shown.
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"lantern", "letter"}));
    EXPECT_EQ(view("letter")->getRect().mHeight, 0);
    EXPECT_EQ(panel.tasksLeft->getText(), "0 / 1");
    EXPECT_TRUE(panel.objectFound("letter", nullptr));
    EXPECT_EQ(shownNames(), std::vector<std::string>{"lantern"});
    EXPECT_EQ(panel.tasksLeft->getText(), "0 / 1");
    EXPECT_EQ(panel.completedCount, 0);
    run(1.7f);
    EXPECT_TRUE(mListener.messages.empty());
}

TEST_F(TaskPanelTest, ListOrderBringsInALockedBlocker) {
    TaskShower& panel = makePanel("blocker", 1, 3);
    EXPECT_FALSE(panel.isTaskAvailable(panel.findTaskByName("gate")));
    run(0.01f);
    EXPECT_EQ(shownNames(), std::vector<std::string>{"gate"});
    EXPECT_TRUE(panel.findTaskByName("gate")->active);
    EXPECT_EQ(view("gate")->getColor(), panel.specialTaskColor);

    // The random order offers a locked blocker nothing, and holds everything else back.
    TaskShower& random = makePanel("blocker", 0, 3);
    run(0.1f);
    EXPECT_TRUE(random.shown.empty());
    // Any other mode never fills.
    TaskShower& manual = makePanel("five_tasks", 2, 3);
    run(0.1f);
    EXPECT_TRUE(manual.shown.empty());
}

TEST_F(TaskPanelTest, ALevelOfObjectGroupsGetsOnlyTasksOfItsCurrentGroup) {
    auto grouped = std::make_unique<GroupedLevel>();
    GroupedLevel* level = grouped.get();
    level->group = {"lantern", "feather"};
    mNextLevel = std::move(grouped);
    TaskShower& panel = makePanel("five_tasks", 1, 3);
    EXPECT_FALSE(panel.isTaskAvailable(panel.findTaskByName("gold_coin")));
    EXPECT_TRUE(panel.isTaskAvailable(panel.findTaskByName("lantern")));
    // A task without objects (the story task) is not held back.
    EXPECT_TRUE(panel.isTaskAvailable(panel.findTaskByName("letter")));
    run(0.01f);
    for (const char* name : {"lantern", "feather"})
        EXPECT_TRUE(panel.findTaskByName(name)->active) << name;
    for (const char* name : {"gold_coin", "compass", "find_key"})
        EXPECT_FALSE(panel.findTaskByName(name)->active) << name;

    // The group moves on to the coins (the task's first object decides); the free line takes them.
    level->group = {"coin1"};
    run(0.01f);
    EXPECT_TRUE(panel.findTaskByName("gold_coin")->active);
    EXPECT_FALSE(panel.findTaskByName("compass")->active);
}

TEST_F(TaskPanelTest, FindsOnAnotherTabBlinkAndAFinishSelectsThePanel) {
    TaskShower& panel = makePanel("five_tasks");
    run(0.01f);
    Tab other;
    other.loadFromXml(element(
        R"(<Tab x="0" y="0" w="10" h="10"><Button><Rect x="0" y="0" w="5" h="5"/></Button></Tab>)", "Tab"));
    TabControl control;
    control.addTab(panel.button());
    control.addTab(other.button());
    control.selectTab(other.button());
    ASSERT_EQ(panel.button()->mBlinking, 0);

    EXPECT_FALSE(find("coin1"));
    EXPECT_EQ(panel.button()->mBlinking, 1);
    EXPECT_EQ(control.mCurrent, other.button());
    EXPECT_TRUE(find("lantern"));
    EXPECT_EQ(control.mCurrent, panel.button());
    EXPECT_EQ(panel.button()->mBlinking, 0); // the active header stops blinking

    // A story find on another tab does not blink.
    control.selectTab(other.button());
    TaskShower& story = makePanel("story");
    run(0.01f);
    control.addTab(story.button());
    control.selectTab(other.button());
    story.objectFound("letter", nullptr);
    EXPECT_EQ(story.button()->mBlinking, 0);
    control.removeTab(story.button());
    control.removeTab(other.button());
}

TEST_F(TaskPanelTest, TargetPointIsTheEntryOrThePanelOrTheTabButton) {
    TaskShower& panel = makePanel("five_tasks");
    run(0.6f);
    const Kit::Point lantern = centre("lantern");
    EXPECT_EQ(panel.getTargetPoint("", mLevel->findObject("lantern")),
              Kit::Point(772 + lantern.mX, 236 + lantern.mY));
    EXPECT_EQ(panel.getTargetPoint("feather", nullptr), Kit::Point(772, 236)); // not shown
    EXPECT_EQ(panel.getTargetPoint("no_such_task", nullptr), Kit::Point(772, 236));
    panel.SetVisible(false);
    const TabButton* header = panel.button();
    EXPECT_EQ(panel.getTargetPoint("lantern", nullptr),
              Kit::Point(772 + header->mX + header->mWidth / 2, 236 + header->mY + header->mHeight / 2));
}

TEST_F(TaskPanelTest, StrikeWithoutDurationOrLineStillRunsItsPhases) {
    TaskShower& panel = makePanel("five_tasks");
    run(0.6f);
    auto drawn = [&panel]() {
        auto canvas = makeImage(240, 300, 0xFF000000u);
        Kit::Graphics g(canvas.get());
        panel.Draw(&g);
        return canvas;
    };
    const Kit::Point at = centre("lantern");
    const Kit::Point compass = centre("compass");
    // Inside the 200-pixel line's right end, clear of the text.
    auto lineEnd = [](const boost::intrusive_ptr<Kit::MemoryImage>& image, const Kit::Point& entry) {
        return interface_test::pixelAt(*image, entry.mX + 95, entry.mY);
    };
    auto before = drawn();

    // A duration of 0, drawn before the next update: the whole line.
    panel.strikeDuration = 0;
    find("lantern");
    EXPECT_NE(lineEnd(drawn(), at), lineEnd(before, at));
    run(0.01f);
    EXPECT_EQ(TaskShower::strikeOf(view("lantern"))->phase, 1);
    run(1.05f);
    EXPECT_EQ(TaskShower::strikeOf(view("lantern")), nullptr);

    // With a duration, nothing of the line at its start.
    panel.strikeDuration = 0.6f;
    find("compass");
    EXPECT_EQ(lineEnd(drawn(), compass), lineEnd(before, compass));

    // Without a line image the phases run all the same.
    panel.strikeImage.reset();
    find("feather");
    (void)drawn();
    run(1.7f);
    const std::vector<std::string> names = shownNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "feather"), 0);
    EXPECT_TRUE(std::none_of(panel.views.begin(), panel.views.end(),
                             [](const auto& v) { return TaskShower::strikeOf(v.get()) != nullptr; }));
}

TEST_F(TaskPanelTest, AContourTaskShowsItsSilhouette) {
    TaskShower& panel = makePanel("contour");
    auto* key = dynamic_cast<tb_ispy::ContourTaskView*>(view("brass_key"));
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(mLevel->findObject("key")->contour);
    EXPECT_EQ(mLevel->findObject("key")->contour->GetWidth(), 120);
    EXPECT_EQ(mLevel->findObject("key")->contour->GetHeight(), 40);
    EXPECT_EQ(key->getGraphicColor(), panel.taskColor);
    EXPECT_EQ(key->alignment, BaseTaskView::kCentred);
    run(0.6f);
    EXPECT_EQ(key->getHitRect().mX, 0);
    EXPECT_EQ(key->getHitRect().mWidth, 200);
    EXPECT_EQ(key->getRect().mHeight, 40);
    // Centred in the column.
    EXPECT_FLOAT_EQ(key->getCentre().x, 20 + 100);
}

// --- hint mode
// --------------------------------------------------------------------------------------------------------

TEST_F(TaskPanelTest, HintModeWithOneTaskGivesTheHintAtOnce) {
    TaskShower& panel = makePanel("story");
    ispy::SmallHintShower messages;
    run(0.6f);
    // Without a message shower only the flag and the particles change.
    panel.setHintMode(true, true);
    EXPECT_TRUE(panel.hintMode);
    EXPECT_FALSE(panel.hintParticles->getWrapper()->isStopped());
    EXPECT_TRUE(mHandler.calls.empty());
    panel.setHintMode(false, true);
    EXPECT_TRUE(panel.hintParticles->getWrapper()->isStopped());

    panel.setMessageShower(&messages);
    panel.setHintMode(true, true);
    EXPECT_EQ(mHandler.calls,
              (std::vector<std::tuple<std::string, std::string, bool>>{{"lantern", "ShowObject", true}}));
    EXPECT_FALSE(panel.hintMode);
    EXPECT_TRUE(tips().empty());
    EXPECT_TRUE(panel.hintParticles->getWrapper()->isStopped());
}

// Tasks done a moment ago still show while their strike runs, but there is nothing to choose
// among them: with one task left to do, the hint goes to it at once.
TEST_F(TaskPanelTest, HintModeCountsNoStruckTaskAsAChoice) {
    TaskShower& panel = makePanel("five_tasks");
    ispy::SmallHintShower messages;
    panel.setMessageShower(&messages);
    run(0.6f);
    const auto open = [&] {
        std::vector<std::string> names;
        for (const BaseTaskView* entry : panel.shown)
            if (entry->task != nullptr && !entry->name.empty()) names.push_back(entry->name);
        return names;
    };
    for (int guard = 0; open().size() > 1 && guard < 20; ++guard)
        (void)panel.objectFound(open().front(), nullptr);
    ASSERT_EQ(open().size(), 1u);
    ASSERT_GT(panel.countTasks(true), 1); // the struck ones are still on the panel
    const std::string last = open().front();
    panel.setHintMode(true, true);
    EXPECT_EQ(mHandler.calls,
              (std::vector<std::tuple<std::string, std::string, bool>>{{last, "ShowObject", true}}));
    EXPECT_FALSE(panel.hintMode);
    EXPECT_TRUE(tips().empty());
}

TEST_F(TaskPanelTest, HintModeOffersTheTasksAndHandsOverThePick) {
    TaskShower& panel = makePanel("five_tasks");
    ispy::SmallHintShower messages;
    panel.setMessageShower(&messages);
    run(0.6f);

    panel.setHintMode(true, true);
    EXPECT_TRUE(panel.hintMode);
    EXPECT_EQ(panel.hintModeName, "ShowObject");
    EXPECT_FALSE(panel.hintParticles->getWrapper()->isStopped());
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(tips()[0].id, 33);
    EXPECT_EQ(tips()[0].text, mApp->texts->getText("SELECT_ITEM_FOR_HINT"));
    EXPECT_EQ(tips()[0].arrowSide, "left");
    EXPECT_EQ(Kit::Point(tips()[0].anchorX, tips()[0].anchorY),
              Kit::Point(772 + 35, 236 + centre("gold_coin").mY));
    (void)mApp->takeSounds();

    // Over the lantern: hover colour, the strip behind it, the sound, the bubble follows.
    const Kit::Point lantern = centre("lantern");
    panel.MouseMove(lantern.mX, lantern.mY);
    EXPECT_EQ(panel.hoveredView, view("lantern"));
    EXPECT_EQ(view("lantern")->hoverState, 1);
    EXPECT_EQ(view("lantern")->getGraphicColor(), Kit::Color(20, 87, 55, 255));
    ASSERT_TRUE(panel.markImage);
    EXPECT_EQ(panel.markImage->getWidth(), 240);
    EXPECT_EQ(panel.markImage->getHeight(), view("lantern")->getRect().mHeight);
    EXPECT_EQ(panel.markImage->mColor, panel.markColor);
    EXPECT_FLOAT_EQ(panel.markImage->mCenter.y, view("lantern")->getCentre().y);
    EXPECT_EQ(mApp->takeSounds(), std::vector<std::string>{"play select_item_hover"});
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(Kit::Point(tips()[0].anchorX, tips()[0].anchorY), Kit::Point(772 + 35, 236 + lantern.mY));
    panel.MouseMove(lantern.mX + 1, lantern.mY); // the same entry: nothing new
    EXPECT_TRUE(mApp->takeSounds().empty());

    // On to the compass: the lantern is released.
    const Kit::Point compass = centre("compass");
    panel.MouseMove(compass.mX, compass.mY);
    EXPECT_EQ(view("lantern")->hoverState, 3);
    EXPECT_EQ(view("lantern")->getGraphicColor(), panel.taskColor);
    EXPECT_EQ(panel.hoveredView, view("compass"));

    // Below every entry: the bubble and the strip go.
    panel.MouseMove(compass.mX, 290);
    EXPECT_TRUE(tips().empty());
    EXPECT_FALSE(panel.markImage);

    // A pick goes to the handler; true (nothing shown) keeps the mode, false ends it.
    panel.MouseUp(lantern.mX, lantern.mY, 1, 1);
    EXPECT_EQ(mHandler.calls,
              (std::vector<std::tuple<std::string, std::string, bool>>{{"lantern", "ShowObject", true}}));
    EXPECT_TRUE(panel.hintMode);
    panel.MouseUp(5, 5, 1, 1); // no entry there
    EXPECT_EQ(mHandler.calls.size(), 1u);
    panel.MouseMove(compass.mX, compass.mY);
    mHandler.answer = false;
    panel.MouseUp(compass.mX, compass.mY, 1, 1);
    EXPECT_EQ(std::get<0>(mHandler.calls.back()), "compass");
    EXPECT_FALSE(panel.hintMode);
    EXPECT_EQ(panel.hoveredView, nullptr);
    EXPECT_EQ(view("compass")->hoverState, 3);
    EXPECT_EQ(view("compass")->getGraphicColor(), panel.taskColor);
    EXPECT_TRUE(panel.hintParticles->getWrapper()->isStopped());
    EXPECT_TRUE(tips().empty());
    EXPECT_FALSE(panel.markImage);

    // Leaving the panel in hint mode cleans up the same way.
    panel.setHintMode(true, false);
    EXPECT_TRUE(tips().empty()); // no bubble asked for
    panel.MouseMove(lantern.mX, lantern.mY);
    EXPECT_EQ(tips().size(), 1u);
    panel.MouseLeave();
    EXPECT_EQ(panel.hoveredView, nullptr);
    EXPECT_EQ(view("lantern")->getGraphicColor(), panel.taskColor);
    EXPECT_TRUE(tips().empty());
    EXPECT_FALSE(panel.markImage);
    EXPECT_TRUE(panel.hintMode);

    // Outside hint mode a move only releases.
    panel.MouseMove(lantern.mX, lantern.mY);
    panel.setHintMode(false, true);
    panel.MouseMove(compass.mX, compass.mY);
    EXPECT_EQ(panel.hoveredView, nullptr);
}

// --- the picture
// --------------------------------------------------------------------------------------------------------

// A task wrapped onto two lines is struck through both: the strike runs through the middle of
// each line, one line spacing apart, and through the graphic's centre for a task of one line.
TEST_F(TaskPanelTest, AWrappedTaskIsStruckThroughEveryLine) {
    TaskShower& panel = makePanel("five_tasks");
    run(0.6f);
    BaseTaskView* coins = view("gold_coin");
    BaseTaskView* lantern = view("lantern");
    ASSERT_NE(coins, nullptr);
    ASSERT_NE(lantern, nullptr);
    ASSERT_EQ(coins->getGraphic()->getText(), "Find the gold\ncoins : 3");
    EXPECT_EQ(lantern->lineMiddles(), std::vector<float>{lantern->getCentre().y});
    const std::vector<float> middles = coins->lineMiddles();
    ASSERT_EQ(middles.size(), 2u);
    const Kit::Rect rect = coins->getRect();
    EXPECT_GT(middles[0], static_cast<float>(rect.mY));
    EXPECT_LT(middles[0], coins->getCentre().y);
    EXPECT_GT(middles[1], coins->getCentre().y);
    EXPECT_LT(middles[1], static_cast<float>(rect.mY + rect.mHeight));
    EXPECT_FLOAT_EQ(middles[1] - middles[0],
                    static_cast<float>(mApp->getFont("fonts/Windsor15.txt")->GetLineSpacing()));

    // Drawn: the whole line lies across both rows of text once it has been drawn in.
    for (const char* coin : {"coin1", "coin2", "coin3"})
        find(coin);
    run(0.6f);
    ASSERT_NE(TaskShower::strikeOf(coins), nullptr);
    const auto draw = [&panel]() {
        auto canvas = makeImage(240, 300, 0xFF203040u);
        Kit::Graphics g(canvas.get());
        panel.Draw(&g);
        return std::vector<std::uint32_t>(canvas->GetBits(), canvas->GetBits() + 240 * 300);
    };
    const std::vector<std::uint32_t> struck = draw();
    const auto line = std::move(panel.strikeImage);
    const std::vector<std::uint32_t> plain = draw();
    panel.strikeImage = line;
    for (const float middle : middles) {
        const int y = static_cast<int>(middle);
        ASSERT_GE(y, 0);
        ASSERT_LT(y, 300);
        int changed = 0;
        for (int x = 0; x < 240; ++x)
            if (struck[static_cast<std::size_t>(y * 240 + x)] != plain[static_cast<std::size_t>(y * 240 + x)])
                ++changed;
        EXPECT_GT(changed, 100) << "no strike across the line at y " << middle;
    }
}

TEST_F(TaskPanelTest, PanelPictureShowsEntriesASplitterAHalfDrawnStrikeAndTheCounter) {
    TaskShower& panel = makePanel("five_tasks");
    run(0.6f);
    find("coin1");
    find("lantern");
    run(0.3f); // half of the 0.6 s line
    auto canvas = makeImage(240, 300, 0xFF203040u);
    {
        Kit::Graphics g(canvas.get());
        panel.Draw(&g);
        g.Translate(panel.tasksLeft->mX, panel.tasksLeft->mY);
        panel.tasksLeft->Draw(&g);
    }
    render_test::CompareWithReferenceFile(canvas->GetBits(), 240, 300, "hidden_object/task_panel.png");
}
