#pragma once

// tb_ispy::TaskShower: the game's task list on screen. A tab page of the in-game interface that
// shows the active tasks one under the other (at most "max_elemets" of them), brings in the
// next task when one is finished, strikes finished tasks through and fades them out, counts
// progress ("%d / %d"), tells where a found object flies, and runs the hint mode in which the
// player picks the task to be hinted.
//
// Links until their owners exist: the in-game interface is reached through its message queue
// (message 100 at a find, 101 when a strike ends, each with the task name as payload; only sent
// when listeners exist); the board through TaskShowerHintModeHandler; the tab control through the
// panel's own tab button.

#include "base/color.h"
#include "base/geometry.h"
#include "boards/tabs.h"
#include "boards/tooltiped_object.h"
#include "effects/graphic.h"
#include "framework/widgets/widget.h"
#include "hidden_object/ispy_task_shower.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

class SelectItemTooltipHolder;
class XmlDocument;
class XmlNode;
namespace Kit {
class Graphics;
class Image;
class ImageFont;
} // namespace Kit
namespace Messaging {
class MessageQueue;
}
namespace graphic {
class NonScaledText;
class ParticleGraphic;
} // namespace graphic
namespace ispy {
class Level;
class SmallHintShower;
} // namespace ispy

namespace tb_ispy {

class BaseTaskView;

// The board's side of the hint mode: a task was picked.
class TaskShowerHintModeHandler {
public:
    virtual ~TaskShowerHintModeHandler() = default;
    // True when no hint was shown.
    virtual bool onTaskPicked(const std::string& taskName, const std::string& hintKind, bool restart) = 0;
};

// Sets the panel's hint-mode flag directly.
class TaskShowerHintMode {
public:
    virtual ~TaskShowerHintMode() = default;
    virtual void setHintModeFlag(bool on) = 0;
};

// The counter under the panel: "found / total" in one line of text.
class TasksLeftIndicator : public Kit::Widget, public TooltipedObject {
public:
    TasksLeftIndicator();
    ~TasksLeftIndicator() override;

    // "Text" ("font", "x", "y", "w", "h": the widget's rectangle, the text centred in it, black
    // until the panel colours it); "Tooltip", optional.
    void load(const XmlNode& element);
    void setText(const std::string& text);
    void setTextColor(const Kit::Color& color);
    [[nodiscard]] std::string getText() const;

    void Draw(Kit::Graphics* g) override;
    // Only the text's rectangle.
    [[nodiscard]] bool IsPointVisible(int x, int y) override;
    void MouseEnter() override { onMouseEnter(this); }
    void MouseLeave() override { onMouseLeave(this); }
    void MouseMove(int x, int y) override { onMouseMove(this, x, y); }
    using Widget::MouseDown;
    void MouseDown(int x, int y, int buttonIndex, int clickCount) override {
        onMouseDown(this, x, y, buttonIndex, clickCount);
    }
    // The middle of the counter on the screen.
    [[nodiscard]] Kit::Point getTooltipAnchor() override;

    boost::intrusive_ptr<graphic::NonScaledText> mText;
};

class TaskShower : public Tab,
                   public ispy::ISpyTaskShower,
                   public TaskShowerHintMode,
                   public TooltipedObject {
public:
    static constexpr int kMessageObjectFound = 100;
    static constexpr int kMessageStrikeDone = 101;
    static constexpr int kSelectItemTipId = 33;
    static constexpr const char* kStrikeProperty = "strikeEffect";
    static constexpr const char* kSelectItemFile = "./interface/iface_xmls/select_item.xml";

    // The strike of a finished task's entry: the line is drawn (phase 0), the entry fades
    // (phase 1), done (phase 2). Owned by the panel, kept in the entry's "strikeEffect".
    struct StrikeEffect {
        int phase = 0;
        float lineTime = 0;
        float fadeTime = 1.0f;
        float elapsed = 0;
        BaseTaskView* entry = nullptr;
    };

    explicit TaskShower(ispy::Level* level);
    ~TaskShower() override;

    // --- the task list --------------------------------------------------------------------------
    // Tasks neither hidden nor story.
    [[nodiscard]] int countRemaining() override;
    bool objectFound(const std::string& name, ispy::Object* object) override;
    // The entries follow a state load: the entries of tasks no longer listed leave the panel at
    // once (no strike), the listed tasks the load made active are shown, the counter reads the
    // finished tasks again (the total less the tasks left).
    void afterStateLoad() override;
    // Panel shown: the entry's centre on the screen (the panel's position without a shown
    // entry); hidden: the centre of the tab button.
    [[nodiscard]] Kit::Point getTargetPoint(const std::string& name, ispy::Object* object) override;
    void onTaskProgress(TaskData* task, TaskData* next) override;
    [[nodiscard]] bool isTaskShown(TaskData* task) override;
    [[nodiscard]] bool isTaskAvailable(TaskData* task) override;

    // --- the widget -----------------------------------------------------------------------------------
    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    void UpdateF(float fraction) override;
    void Draw(Kit::Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Widget::MouseUp;
    void MouseUp(int x, int y, int buttonIndex, int clickCount) override;

    // --- the panel's own operations -------------------------------------------------------------
    // The interface element: its "Tasks" child (tab page, "StrikeEffect", "HintMode", then
    // loadPanelParams); the total from the tasks listed.
    virtual void loadPanel(const XmlNode& parent);
    // The same with the interface file's top-level "Tasks" element.
    void loadPanel(const XmlDocument& document);
    // Colours, "Elements", "ContourFitRect", "Font", "TasksLeft".
    virtual void loadPanelParams(const XmlNode& tasksElement);
    virtual void setHintMode(bool on, bool showTooltip);
    virtual void drawEntries(Kit::Graphics* g);
    // Neither a non-visible entry nor a splitter.
    [[nodiscard]] virtual bool isTaskEntry(const BaseTaskView* entry) const;
    [[nodiscard]] virtual bool hasTasksLeft() { return !isEmpty(); }

    void setHintModeFlag(bool on) override { hintMode = on; }
    void setTooltipHolder(tb::C2ToolTipHolder* holder) override;

    // Called by the board once the level is loaded: the tasks, their entries, the select-item
    // bubble.
    void prepareTasks();
    void createTaskViews();
    // The frame's work; dt in seconds.
    void updatePanel(float dt);
    // The first candidate in list order (tasksAddMode 1): no "next" rule, no randomness, and a
    // locked blocker is a candidate too.
    [[nodiscard]] TaskData* firstTaskForPanel();
    bool showTaskView(BaseTaskView* entry);
    [[nodiscard]] bool canShowEntry(BaseTaskView* entry, int extra, int extra2);
    void layoutEntries();
    // No entry strikes and every entry's graphic has finished its effects.
    [[nodiscard]] bool strikeEffectsDone() const;
    // Task entries on display, or only those still live.
    [[nodiscard]] int countTasks(bool onlyLive) const;
    // The counter reads "completed / total".
    void updateTasksLeftText();
    [[nodiscard]] TaskData* findTaskByName(const std::string& name);
    [[nodiscard]] BaseTaskView* findView(const TaskData* task) const;
    [[nodiscard]] static StrikeEffect* strikeOf(BaseTaskView* entry);

    // --- links set by the interface and the board ------------------------------------------------
    void setInterfaceLink(Messaging::MessageQueue* queue) { interfaceLink = queue; }
    void setHintHandler(TaskShowerHintModeHandler* handler) { hintHandler = handler; }
    void setMessageShower(ispy::SmallHintShower* shower) { messageShower = shower; }
    void setTasksAddMode(int mode) { tasksAddMode = mode; }
    void setDefaultAlignment(int value) { defaultAlignment = value; }

    bool hintMode = false;
    std::string hintModeName;
    TaskShowerHintModeHandler* hintHandler = nullptr;
    int defaultAlignment = 1;
    Kit::Rect elementsRect;
    Kit::Rect contourFitRect;
    int padding = 0;
    int maxElements = 0;
    std::vector<std::unique_ptr<BaseTaskView>> views;
    std::vector<BaseTaskView*> shown;
    int completedCount = 0;
    BaseTaskView* hoveredView = nullptr;
    ispy::SmallHintShower* messageShower = nullptr;
    std::unique_ptr<TasksLeftIndicator> tasksLeft;
    boost::intrusive_ptr<Kit::Image> strikeImage;
    float strikeDuration = 0;
    Messaging::MessageQueue* interfaceLink = nullptr;
    std::unique_ptr<Kit::ImageFont> font;
    Kit::Color taskColor{0, 0, 0, 255};
    Kit::Color specialTaskColor{0, 0, 0, 255};
    Kit::Color hoverColor{20, 87, 55, 255};
    int tasksAddMode = 0;
    boost::intrusive_ptr<graphic::ParticleGraphic> hintParticles;
    graphic::GraphicPtr markImage;
    Kit::Color markColor{255, 255, 255, 255};
    std::unique_ptr<SelectItemTooltipHolder> selectItemTips;

private:
    void postTaskMessage(int id, const std::string& name);
    // The tab control shows this panel's page.
    [[nodiscard]] bool isSelectedTab() const;
    // The first shown live task entry whose rectangle holds the point.
    [[nodiscard]] BaseTaskView* entryAt(int x, int y, bool onlyLive) const;
    void hover(BaseTaskView* entry);
    void releaseHovered();
    void makeMarkStrip(BaseTaskView* entry);
    void showSelectItemTip(int anchorX, int anchorY);
    [[nodiscard]] Kit::Point selectItemAnchor(const BaseTaskView* entry) const;
    void stopHintParticles();
    void deleteStrike(BaseTaskView* entry);
    void loadTasksElement(const XmlNode& tasksElement);
};

} // namespace tb_ispy
