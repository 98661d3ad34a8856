/*
 * Runs the task panel of a hidden-object level: it keeps one entry per task, shows as many as fit
 * in a column, strikes out the finished ones and lets the player pick one to get a hint on. The
 * settings are read by loadPanel before prepareTasks builds tasks and entries from them, and
 * updatePanel then fills the column frame by frame. `views` owns the entries while `shown` borrows
 * them in panel order, so an entry must leave `shown` before it is destroyed. A find enters
 * through objectFound; the last one of a task starts a strike, which updatePanel advances,
 * drawEntries paints and layoutEntries clears away once the entry is marked kRemoved.
 */
#include "hidden_object/task_shower.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "boards/decor.h"
#include "boards/tooltip_holder.h"
#include "effects/image_graphics.h"
#include "effects/particle_graphic.h"
#include "effects/particles_wrapper.h"
#include "effects/text_graphics.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/message_queue.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/task_entries.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "scene/object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tb_ispy {

namespace {

constexpr const char* kHintKind = "ShowObject";
constexpr const char* kHoverSound = "select_item_hover";
constexpr int kSelectItemWidth = 130;
constexpr int kSelectItemHeight = 5;
// Distance from the panel's left edge to the point the bubble is anchored at, see
// selectItemAnchor.
constexpr int kSelectItemOffsetX = 35;

// A null entry gives false here and in isSplitter, since dynamic_cast of null is null.
bool isNonVisible(const BaseTaskView* entry) {
    return dynamic_cast<const NonVisibleTaskView*>(entry) != nullptr;
}
bool isSplitter(const BaseTaskView* entry) {
    return dynamic_cast<const SplitterTaskView*>(entry) != nullptr;
}

// Positions and sizes come from interface data: sums are made in double and held well inside
// the int range (a NaN becomes 0), so no conversion or addition can overflow.
int toCoordinate(double value) {
    // Clamping would let a NaN through, as every comparison with it is false, and converting it to
    // int is undefined.
    if (std::isnan(value)) return 0;
    // Two values at the bound still add up to 2,000,000,000, which is below the int maximum of
    // 2,147,483,647.
    return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

// Rect::Contains without the int sums.
bool holds(const Kit::Rect& rect, int x, int y) {
    // The right and bottom edges are outside: with mX 10 and mWidth 20 the columns 10 to 29 match
    // and 30 does not. A rectangle of no width or height holds no point.
    return x >= rect.mX && y >= rect.mY && double(x) < double(rect.mX) + rect.mWidth &&
           double(y) < double(rect.mY) + rect.mHeight;
}

float entryHeight(const BaseTaskView* entry) {
    return static_cast<float>(entry->getRect().mHeight);
}
float entryWidth(const BaseTaskView* entry) {
    return static_cast<float>(entry->getRect().mWidth);
}

} // namespace

// --- TasksLeftIndicator -----------------------------------------------------------------------------------

TasksLeftIndicator::TasksLeftIndicator() = default;

// The indicator may still hang in the panel when it is replaced or destroyed, so it unhooks itself
// and the parent keeps no pointer to it.
TasksLeftIndicator::~TasksLeftIndicator() {
    if (mParent != nullptr) mParent->RemoveWidget(this);
}

void TasksLeftIndicator::load(const XmlNode& element) {
    const XmlNode text = element.child("Text");
    mText.reset(new graphic::NonScaledText(boards::appFont(text.getString("font"))));
    // The widget takes its size from the "Text" element first, because the centre set next is half
    // of that size, measured from the widget's own corner.
    Resize(text.getInt("x"), text.getInt("y"), text.getInt("w"), text.getInt("h"));
    mText->setCenter(static_cast<float>(mWidth) / 2, static_cast<float>(mHeight) / 2);
    // Black is a starting value; the panel puts its task colour over it right after the load.
    mText->setColor(Kit::Color(0, 0, 0, 255));
    if (XmlNode tooltip = element.child("Tooltip"); tooltip.isValid()) loadTooltip(tooltip);
}

void TasksLeftIndicator::setText(const std::string& text) {
    if (mText) mText->setText(text);
    MarkDirty();
}

void TasksLeftIndicator::setTextColor(const Kit::Color& color) {
    if (mText) mText->setColor(color);
}

std::string TasksLeftIndicator::getText() const {
    return mText ? mText->getText() : std::string();
}

void TasksLeftIndicator::Draw(Kit::Graphics* g) {
    if (mText) mText->draw(g);
}

// Hits go by the rectangle of the text rather than the widget's, so empty space around the figures
// does not count. Before load there is no text and nothing is hit.
bool TasksLeftIndicator::IsPointVisible(int x, int y) {
    return mText && holds(mText->getScreenRect(), x, y);
}

// The anchor is the widget's middle in absolute coordinates, with halves rounded down: a width of
// 25 adds 12.
Kit::Point TasksLeftIndicator::getTooltipAnchor() {
    const Kit::Point at = GetAbsPos();
    return Kit::Point(at.mX + mWidth / 2, at.mY + mHeight / 2);
}

// --- TaskShower: life
// ----------------------------------------------------------------------------------------

TaskShower::TaskShower(ispy::Level* taskLevel) : ISpyTaskShower(taskLevel) {}

// Strikes hang on the entries as plain pointers that no smart pointer owns, so they are deleted
// while the entries still exist. `shown` is emptied before `views` because it points into it.
TaskShower::~TaskShower() {
    for (const auto& entry : views)
        deleteStrike(entry.get());
    shown.clear();
    views.clear();
    if (tasksLeft && tasksLeft->mParent != nullptr) tasksLeft->mParent->RemoveWidget(tasksLeft.get());
    tasksLeft.reset();
    selectItemTips.reset();
    hintParticles.reset();
    markImage.reset();
}

// Frees the strike and drops the property together, so no entry is left pointing at a deleted
// strike. A null entry or one without a strike is passed over, which makes a second call do
// nothing.
void TaskShower::deleteStrike(BaseTaskView* entry) {
    if (entry == nullptr || !entry->hasProperty(kStrikeProperty)) return;
    delete static_cast<StrikeEffect*>(entry->getProperty(kStrikeProperty));
    entry->removeProperty(kStrikeProperty);
}

// The result is borrowed: the entry's property stays the owner, and the pointer is dead after
// deleteStrike.
TaskShower::StrikeEffect* TaskShower::strikeOf(BaseTaskView* entry) {
    if (entry == nullptr || !entry->hasProperty(kStrikeProperty)) return nullptr;
    return static_cast<StrikeEffect*>(entry->getProperty(kStrikeProperty));
}

// --- loading
// ------------------------------------------------------------------------------------------------------

void TaskShower::loadPanel(const XmlNode& parent) {
    loadTasksElement(parent.child("Tasks"));
}

void TaskShower::loadPanel(const XmlDocument& document) {
    loadTasksElement(document.child("Tasks"));
}

void TaskShower::loadTasksElement(const XmlNode& tasksElement) {
    loadFromXml(tasksElement);
    if (XmlNode strike = tasksElement.child("StrikeEffect"); strike.isValid()) {
        strikeImage = loadImage(strike.getString("imgLinePath"));
        // Zero or less makes the strike line whole at once, and the first update then moves on to
        // the fade.
        strikeDuration = strike.getFloat("duration");
    }
    if (XmlNode hint = tasksElement.child("HintMode"); hint.isValid()) {
        ParticlesWrapperPtr wrapper(new ParticlesWrapper(hint.getString("particlesPath")));
        // The emitter starts with nothing to spawn; turning hint mode on resumes it.
        wrapper->setSpawnCount(0);
        hintParticles.reset(new graphic::ParticleGraphic(std::move(wrapper)));
        hintParticles->setCenter(static_cast<float>(mWidth) / 2, static_cast<float>(mHeight) / 2);
    }
    loadPanelParams(tasksElement);
    // Counts the tasks known at this moment; createTaskViews counts again once the level's tasks
    // have been added.
    total = countRemaining();
}

// Each child element is optional, and a missing one leaves its settings as they were. The values
// must be in place before createTaskViews, which hands the font, the column width and the colours
// to the entries.
void TaskShower::loadPanelParams(const XmlNode& tasksElement) {
    taskColor = readColor(tasksElement, "task_color");
    specialTaskColor = readColor(tasksElement, "special_task_color");
    hoverColor = Kit::Color(20, 87, 55, 255);
    if (XmlNode elements = tasksElement.child("Elements"); elements.isValid()) {
        // The column the entries are stacked in, relative to the panel; canShowEntry measures
        // against its height and layoutEntries places entries inside it.
        elementsRect =
            Kit::Rect(elements.getInt("x"), elements.getInt("y"), elements.getInt("w"), elements.getInt("h"));
        padding = elements.getInt("padding");
        // Limits task entries alone: splitters and non-visible entries are not counted against it,
        // see countTasks.
        maxElements = elements.getInt("max_elemets");
    }
    if (XmlNode fit = tasksElement.child("ContourFitRect"); fit.isValid())
        contourFitRect = Kit::Rect(fit.getInt("x"), fit.getInt("y"), fit.getInt("w"), fit.getInt("h"));
    if (XmlNode fontElement = tasksElement.child("Font"); fontElement.isValid()) {
        if (BaseApp* app = boards::gameApp(); app != nullptr)
            font = app->createFontCopy(fontElement.getString("path"));
    }
    if (XmlNode counter = tasksElement.child("TasksLeft"); counter.isValid()) {
        // On a repeated load the old indicator is taken out of its parent before it is replaced.
        // The new one is hooked in by AddedToManager, not here.
        if (tasksLeft && tasksLeft->mParent != nullptr) tasksLeft->mParent->RemoveWidget(tasksLeft.get());
        tasksLeft = std::make_unique<TasksLeftIndicator>();
        tasksLeft->load(counter);
        tasksLeft->setTextColor(taskColor);
        // Passes on a holder set before the load; one set later arrives through setTooltipHolder,
        // so either order works.
        tasksLeft->setTooltipHolder(mHolder);
    }
}

void TaskShower::setTooltipHolder(tb::C2ToolTipHolder* holder) {
    TooltipedObject::setTooltipHolder(holder);
    if (tasksLeft) tasksLeft->setTooltipHolder(holder);
    if (mButton) mButton->setTooltipHolder(holder);
}

// --- tasks and entries
// ----------------------------------------------------------------------------------------------

int TaskShower::countRemaining() {
    // Hidden and story tasks are left out, matching objectFound, which raises completedCount for
    // neither. Both figures of the "found / total" text thus speak of the same tasks.
    return static_cast<int>(
        std::count_if(tasks.begin(), tasks.end(), [](const TaskData* t) { return !t->hidden && !t->story; }));
}

// Objects with a clicker add their tasks first, then the level's own task records, and only then
// are entries made, one for each task in the list. Without a level, entries are made just for
// tasks already listed.
void TaskShower::prepareTasks() {
    if (level != nullptr) {
        for (const auto& object : level->getObjects())
            if (object->hasClicker)
                addTask(object->taskName, object.get(), kClickerTask, false, false, std::string());
        for (const ispy::TaskRecord& record : level->getTasks())
            addTask(record.name, record.object, record.blocker ? kBlockerTask : kRecordTask, record.hidden,
                    record.story, record.hint);
    }
    createTaskViews();
    selectItemTips = std::make_unique<SelectItemTooltipHolder>();
    (void)selectItemTips->loadFromFile(kSelectItemFile);
    // The bubble's file is opened a second time because the colour of the highlight strip is kept
    // in the same document.
    XmlDocument document(kSelectItemFile);
    if (document.isLoaded()) markColor = readColor(document.child("SelectItem"), "backClr");
}

// The first object of a task decides its look: a contour object gives a contour entry, even for a
// story task. Otherwise a story task gets an entry that takes no room, and the rest get their name
// as text. A task without objects falls into the second group.
void TaskShower::createTaskViews() {
    for (TaskData* task : tasks) {
        ispy::Object* first = task->objects.empty() ? nullptr : task->objects.front();
        std::unique_ptr<BaseTaskView> view;
        Kit::Color color = taskColor;
        if (first != nullptr && first->taskViewType == ispy::Object::kViewContour) {
            makeContourImage(first, contourFitRect.mWidth, contourFitRect.mHeight);
            view = std::make_unique<ContourTaskView>(task, elementsRect.mWidth);
        } else {
            // Named clicker tasks keep the ordinary colour; record and blocker tasks stand out in
            // the special one. Contour entries keep the ordinary colour whatever their kind.
            if (task->kind != kClickerTask) color = specialTaskColor;
            if (task->story)
                view = std::make_unique<NonVisibleTaskView>(task);
            else
                view =
                    std::make_unique<NameTaskView>(task, font.get(), static_cast<float>(elementsRect.mWidth));
        }
        // The entry's own colour and the colour of its graphic are set apart, because hovering
        // changes only the graphic and releaseHovered restores it from the entry's own.
        view->setColor(color);
        view->setGraphicColor(color);
        applyColorCodes(*view);
        views.push_back(std::move(view));
    }
    startTasks(0);
    total = countRemaining();
    layoutEntries();
    updateTasksLeftText();
}

ispy::ISpyTaskShower::TaskData* TaskShower::findTaskByName(const std::string& name) {
    const auto found = findTask(name, nullptr);
    return found == tasks.end() ? nullptr : *found;
}

BaseTaskView* TaskShower::findView(const TaskData* task) const {
    // Entries of completed tasks have a null task, so without this check a null argument would
    // match the first of them.
    if (task == nullptr) return nullptr;
    for (const auto& view : views)
        if (view->task == task) return view.get();
    return nullptr;
}

bool TaskShower::isTaskEntry(const BaseTaskView* entry) const {
    return entry != nullptr && !isNonVisible(entry) && !isSplitter(entry);
}

// A task can have an entry in `views` without being on the panel, so the entry is also looked for
// in `shown`.
bool TaskShower::isTaskShown(TaskData* task) {
    const BaseTaskView* view = findView(task);
    return view != nullptr && std::find(shown.begin(), shown.end(), view) != shown.end();
}

bool TaskShower::isTaskAvailable(TaskData* task) {
    // A refusal by the base class stands; the group check below can only narrow the answer
    // further.
    if (!ISpyTaskShower::isTaskAvailable(task)) return false;
    // A level that works through its objects group by group offers a task only while its
    // first object is in the current group.
    if (level == nullptr || (level->getModeBits() & ispy::Level::kModeObjectGroups) == 0 ||
        task->objects.empty())
        return true;
    return level->isInCurrentObjectGroup(task->objects.front());
}

// With onlyLive false, finished entries still being struck or faded count too, so their place is
// not given away before layoutEntries drops them.
int TaskShower::countTasks(bool onlyLive) const {
    return static_cast<int>(std::count_if(shown.begin(), shown.end(), [&](const BaseTaskView* entry) {
        return isTaskEntry(entry) && (!onlyLive || entry->state == BaseTaskView::kLive);
    }));
}

// Picks the next task when tasksAddMode is 1. The rules go in order: everything not shown when all
// tasks are active, then blocker tasks, then the best priority. Null means nothing is to be added
// now.
ispy::ISpyTaskShower::TaskData* TaskShower::firstTaskForPanel() {
    if (allTasksActive) {
        for (TaskData* task : tasks)
            if (!isTaskShown(task)) return task;
        return nullptr;
    }
    bool anyBlocker = false;
    for (TaskData* task : tasks) {
        if (task->kind != kBlockerTask) continue;
        anyBlocker = true;
        if (!task->active) return task;
    }
    // As long as a blocker task is in the list, no other kind is offered, even when all blockers
    // are already on the panel.
    if (anyBlocker) return nullptr;
    // The best priority (never below 0, as the task list's choice), first in list order.
    int best = 0;
    TaskData* chosen = nullptr;
    for (TaskData* task : tasks) {
        if (task->active || task->hidden || !isTaskAvailable(task)) continue;
        // The second half lets in the first task of priority 0, which cannot exceed the starting
        // best. Priorities 0, 3, 3 give the second task, as an equal one does not displace it; a
        // task of priority -1 is never chosen.
        if (task->priority > best || (task->priority == best && chosen == nullptr)) {
            best = task->priority;
            chosen = task;
        }
    }
    return chosen;
}

// Adds up the heights and gaps of what is shown, splitters included, and tests whether the new
// entry ends above the column's bottom. With the column at 100, 200 high, padding 10, one entry of
// 30 and a new one of 40, extras 10 and 1 give 100+10+30+10+40+10+1 = 201, below 300, so it fits.
bool TaskShower::canShowEntry(BaseTaskView* entry, int extra, int extra2) {
    if (countTasks(false) >= maxElements) return false;
    // Summed in long long, since coordinates and heights from the data could overflow an int.
    long long bottom = static_cast<long long>(elementsRect.mY) + padding;
    for (const BaseTaskView* other : shown) {
        if (isNonVisible(other)) continue;
        bottom += other->getRect().mHeight + static_cast<long long>(padding);
    }
    bottom += static_cast<long long>(entry->getRect().mHeight) + extra + extra2;
    return bottom < static_cast<long long>(elementsRect.mY) + elementsRect.mHeight;
}

// Puts an entry at the end of the panel, with a splitter before it when a task is already there.
// False means it did not fit and nothing was changed. The entry must have a task and must not be
// shown yet; neither is checked here.
bool TaskShower::showTaskView(BaseTaskView* entry) {
    if (entry == nullptr || !canShowEntry(entry, padding, 1)) return false;
    if (countTasks(false) > 0 && isTaskEntry(entry)) {
        auto splitter = std::make_unique<SplitterTaskView>();
        if (splitter->alignment == BaseTaskView::kUnset) splitter->alignment = defaultAlignment;
        // The plain pointer stays good after the move on the next line, because only the ownership
        // moves and the splitter keeps its address.
        shown.push_back(splitter.get());
        views.push_back(std::move(splitter));
    }
    if (entry->alignment == BaseTaskView::kUnset) entry->alignment = defaultAlignment;
    shown.push_back(entry);
    // The active mark keeps firstTaskForPanel from offering the same task again by priority.
    setTaskActive(entry->task, true);
    layoutEntries();
    return true;
}

// First drops the entries marked kRemoved, then stacks the rest from the column's top, so those
// below a removed one move up. Callers mark entries and call this instead of erasing from `shown`
// themselves.
void TaskShower::layoutEntries() {
    for (auto it = shown.begin(); it != shown.end();) {
        BaseTaskView* entry = *it;
        if (entry->state != BaseTaskView::kRemoved) {
            ++it;
            continue;
        }
        // erase returns the next element, so the iterator advances by hand only for the entries
        // that stay.
        it = shown.erase(it);
        // A splitter is destroyed a few lines below, and no dropped entry may remain as the
        // hovered one.
        if (hoveredView == entry) hoveredView = nullptr;
        // Splitters have no further use and are destroyed. Task entries stay in `views`, where
        // afterStateLoad can make them live again.
        if (isSplitter(entry)) {
            deleteStrike(entry);
            const auto owned =
                std::find_if(views.begin(), views.end(),
                             [entry](const std::unique_ptr<BaseTaskView>& v) { return v.get() == entry; });
            if (owned != views.end()) views.erase(owned);
        }
    }

    const float columnX = static_cast<float>(elementsRect.mX);
    const float columnY = static_cast<float>(elementsRect.mY);
    const float columnW = static_cast<float>(elementsRect.mWidth);
    const float columnH = static_cast<float>(elementsRect.mHeight);
    const float gap = static_cast<float>(padding);

    // New entries come in on the first free line below the entries already placed.
    float freeY = columnY;
    for (const BaseTaskView* entry : shown) {
        if (isNonVisible(entry)) continue;
        const Vec2f topLeft = entry->getTopLeft();
        // With the column at 100 and a gap of 10, an entry at 110 that is 30 high moves the free
        // line to 150.
        if (topLeft.y >= freeY) freeY = topLeft.y + entryHeight(entry) + gap;
    }

    float top = columnY + gap;
    for (BaseTaskView* entry : shown) {
        if (isNonVisible(entry)) continue;
        const float height = entryHeight(entry);
        const float width = entryWidth(entry);
        const Vec2f topLeft = entry->getTopLeft();
        // A top-left corner of exactly 0, 0 stands for an entry not placed yet. It starts fully
        // transparent on the free line and is sent to its slot from there.
        if (topLeft.x == 0 && topLeft.y == 0) {
            if (graphic::Graphic* g = entry->getGraphic(); g != nullptr) g->setAlpha(0);
            entry->setCentre(columnX + columnW / 2, freeY + height / 2);
            freeY += height + gap;
        }
        const Vec2f at = entry->alignedPosition(columnX, columnY, columnW, columnH, columnX, top);
        // Alignment decides only the horizontal place; the vertical one comes from the running
        // top. moveTo takes a centre: from a column at 100 with gap 10, heights 30 and 20 get tops
        // 110 and 150, so centres 125 and 160.
        entry->moveTo(at.x + width / 2, top + height / 2);
        top += height + gap;
    }
}

// --- finds
// --------------------------------------------------------------------------------------------------------

void TaskShower::postTaskMessage(int id, const std::string& name) {
    // Without a link or a listener for this id, no message is built.
    if (interfaceLink == nullptr || !interfaceLink->hasListeners(id)) return;
    // The payload is borrowed for the dispatch only.
    interfaceLink->dispatch(new Messaging::Message(id, 0, const_cast<std::string*>(&name)), true);
}

// A panel without a header button, or whose button belongs to no tab control, counts as not
// selected.
bool TaskShower::isSelectedTab() const {
    return mButton && mButton->mControl != nullptr && mButton->mControl->mCurrent == mButton.get();
}

// Books one find and returns true only when it completed the task. The message goes out first,
// even when no task matches. Afterwards a pointer to a completed task is dead, because the task is
// deleted here.
bool TaskShower::objectFound(const std::string& name, ispy::Object* object) {
    postTaskMessage(kMessageObjectFound, name);
    if (object != nullptr && object->multitask) object->Enabled = false;
    const auto found = findTask(name, object);
    if (found == tasks.end()) return false;
    TaskData* task = *found;
    --task->count;
    refreshHiddenTasks();
    const auto listed = std::find(task->objects.begin(), task->objects.end(), object);
    if (listed != task->objects.end()) task->objects.erase(listed);

    // Read after refreshHiddenTasks, so a change made there to this task's hidden state already
    // counts for this find.
    const bool visible = !task->story && !task->hidden;
    bool completed = false;
    // A count going from 3 to 2 ends here: the task stays, and passing it as both arguments asks
    // onTaskProgress merely to refresh its entry.
    if (task->count > 0) {
        raiseTaskFlag(task->name, "_changed");
        if (visible) onTaskCountChanged(false, task);
        onTaskProgress(task, task);
    } else {
        completed = true;
        if (visible) {
            // Raised before the callback, so onTaskCountChanged already sees the new number.
            ++completedCount;
            onTaskCountChanged(true, task);
        }
        // Only a task that was on the panel calls in a successor; one finished off the panel frees
        // no place.
        if (isTaskShown(task)) onTaskProgress(task, chooseNextTask(task));
        if (level != nullptr) level->getDependencies().remove(task->name);
        raiseTaskFlag(task->name, "_completed");
        onTaskCompleted(task, task->name, object);
        // The entry may still strike and fade: from now on it goes by its own copy of the name.
        // Its count reads 0 first: the struck line shows what is left to find, not the last count.
        if (BaseTaskView* view = findView(task)) {
            if (visible) (void)view->updateText();
            view->task = nullptr;
        }
        // Deleting comes last because the calls above still use the task. The entry has let go of
        // it by now, and the list must not keep a dead pointer either.
        tasks.remove(task);
        delete task;
    }
    if (visible && mButton && mButton->mControl != nullptr && !isSelectedTab()) mButton->startBlink();
    updateTasksLeftText();
    // Completing a task brings this tab to the front, also for a hidden or story task; a partial
    // find of a visible one merely makes the header blink.
    if (completed && mButton && mButton->mControl != nullptr) mButton->mControl->selectTab(mButton.get());
    return completed;
}

// The same task twice means progress on it and refreshes the entry's text. Otherwise `next` is
// brought onto the panel and `task` is struck out; either may be null and is then skipped.
void TaskShower::onTaskProgress(TaskData* task, TaskData* next) {
    if (task != nullptr && task == next) {
        BaseTaskView* entry = findView(task);
        if (entry == nullptr) return;
        if (entry->updateText()) layoutEntries();
        const Vec2f at = entry->alignedPosition(
            static_cast<float>(elementsRect.mX), static_cast<float>(elementsRect.mY),
            static_cast<float>(elementsRect.mWidth), static_cast<float>(elementsRect.mHeight),
            static_cast<float>(elementsRect.mX), entry->target.y);
        // New text can change the width, so the centre is worked out again across the column while
        // the height of the target is kept. A target of 0, 0 means no move was given yet, and
        // layoutEntries will place the entry.
        if (entry->target.x != 0 || entry->target.y != 0)
            entry->moveTo(at.x + entryWidth(entry) / 2, entry->target.y);
        return;
    }
    if (next != nullptr) {
        BaseTaskView* entry = findView(next);
        // The finished entry still takes up its room here, so the new one may be refused. In
        // filling modes 0 and 1 updatePanel tries again on later frames.
        if (entry != nullptr && std::find(shown.begin(), shown.end(), entry) == shown.end())
            showTaskView(entry);
    }
    if (task != nullptr) {
        BaseTaskView* entry = findView(task);
        if (entry == nullptr) return;
        // There is nothing to draw a line through, so the entry goes at once, and no strike-done
        // message is sent for it.
        if (isNonVisible(entry)) {
            entry->state = BaseTaskView::kRemoved;
            layoutEntries();
        } else if (strikeOf(entry) == nullptr) {
            auto* strike = new StrikeEffect;
            strike->lineTime = strikeDuration;
            strike->entry = entry;
            entry->setProperty(kStrikeProperty, strike);
        }
    }
}

void TaskShower::afterStateLoad() {
    // Everything off the panel at once (no strike: the finds are old), then the listed tasks
    // the load left active come back in list order; one that no longer fits goes inactive, as
    // a task not yet shown is, and the panel's filling brings it in later.
    for (BaseTaskView* entry : shown) {
        deleteStrike(entry);
        entry->state = BaseTaskView::kRemoved;
    }
    // With everything marked kRemoved this empties `shown` and destroys the old splitters;
    // showTaskView makes new ones as needed.
    layoutEntries();
    hoveredView = nullptr;
    // Each entry reads its task's restored count: the entries were made from the counts the
    // level was built with.
    for (const auto& view : views) {
        view->state = BaseTaskView::kLive;
        if (view->task != nullptr) (void)view->updateText();
    }
    // Walks a copy, so the loop stays valid should the calls below change the task list.
    const std::vector<TaskData*> listed(tasks.begin(), tasks.end());
    for (TaskData* task : listed) {
        if (!task->active || task->hidden) continue;
        if (!showTaskView(findView(task))) setTaskActive(task, false);
    }
    // With a total of 12 and 5 tasks left, 7 are done. The lower bound covers a state that has
    // more tasks left than the level was counted with.
    completedCount = std::max(0, total - countRemaining());
    updateTasksLeftText();
}

// --- per frame
// ------------------------------------------------------------------------------------------------------

void TaskShower::UpdateF(float fraction) {
    Tab::UpdateF(fraction);
    // The fraction is in ticks, while the strike times are in seconds.
    updatePanel(fraction * Kit::kTickSeconds);
    MarkDirty();
}

// One step of the panel: fill free places, advance entries and strikes, then clear away the
// finished ones and tell the listeners. Finished entries are gathered first, so marking and
// messages do not interfere with the walk.
void TaskShower::updatePanel(float dt) {
    // Filling; each pass shows one more entry, so the list's size bounds it.
    for (std::size_t guard = 0; guard <= tasks.size() && countTasks(false) < maxElements; ++guard) {
        // In any other tasksAddMode the task stays null, so the panel is not filled from here.
        TaskData* task = nullptr;
        if (tasksAddMode == 0)
            task = chooseNextTask(nullptr);
        else if (tasksAddMode == 1)
            task = firstTaskForPanel();
        // An entry that does not fit ends the filling for this frame; no smaller task is tried in
        // its place.
        if (task == nullptr || !showTaskView(findView(task))) break;
    }

    std::vector<BaseTaskView*> finished;
    for (BaseTaskView* entry : std::vector<BaseTaskView*>(shown)) {
        entry->updateEntry(dt);
        StrikeEffect* strike = strikeOf(entry);
        if (strike == nullptr) continue;
        strike->elapsed += dt;
        // Phase 0 draws the line, 1 fades the entry, 2 is done. With a line time of 0.5 and steps
        // of 0.2 the third step, at 0.6, starts the fade; the clock restarts from 0 and the extra
        // 0.1 is dropped.
        if (strike->phase == 0 && strike->elapsed >= strike->lineTime) {
            strike->phase = 1;
            strike->elapsed = 0;
            // Without a fade time the strike ends in the same step, and the alpha is never divided
            // by zero.
            if (strike->fadeTime <= 0) strike->phase = 2;
        } else if (strike->phase == 1 && strike->elapsed >= strike->fadeTime) {
            strike->phase = 2;
        }
        if (strike->phase == 2) finished.push_back(entry);
    }

    for (BaseTaskView* entry : finished) {
        deleteStrike(entry);
        entry->state = BaseTaskView::kRemoved;
        if (!isNonVisible(entry)) {
            const auto at = std::find(shown.begin(), shown.end(), entry);
            const std::size_t index = static_cast<std::size_t>(at - shown.begin());
            // The splitter above goes with the entry. In A, s1, B, s2, C, finishing B removes s1
            // and leaves A, s2, C.
            if (index > 0 && isSplitter(shown[index - 1])) shown[index - 1]->state = BaseTaskView::kRemoved;
            const bool taskAbove =
                std::any_of(shown.begin(), at, [this](const BaseTaskView* e) { return isTaskEntry(e); });
            // When no task stands above, the splitter below goes too, or it would head the list:
            // finishing A in A, s1, B removes s1.
            if (!taskAbove && index + 1 < shown.size() && isSplitter(shown[index + 1]))
                shown[index + 1]->state = BaseTaskView::kRemoved;
        }
        // A copy: a listener may do anything with the panel meanwhile.
        const std::string name = entry->name;
        postTaskMessage(kMessageStrikeDone, name);
    }
    // One layout after all marks are set, since it erases from `shown` and the indices above must
    // hold until then.
    if (!finished.empty()) layoutEntries();

    if (hintParticles) hintParticles->update(dt);
}

// True when no entry carries a strike and no graphic on the panel has an effector still running.
// Entries off the panel are checked for strikes only.
bool TaskShower::strikeEffectsDone() const {
    for (const BaseTaskView* entry : shown) {
        if (entry->hasProperty(kStrikeProperty)) return false;
        if (const graphic::Graphic* g = entry->getGraphic(); g != nullptr && !g->effectorsFinished())
            return false;
    }
    for (const auto& entry : views)
        if (entry->hasProperty(kStrikeProperty)) return false;
    return true;
}

void TaskShower::updateTasksLeftText() {
    if (!tasksLeft) return;
    char text[48];
    // The longest int takes 11 characters, so two of them, the separator and the closing zero need
    // 26 of the 48.
    std::snprintf(text, sizeof text, "%d / %d", completedCount, total);
    // This is called after every find and load, so an unchanged text returns here and is not
    // logged again.
    if (tasksLeft->getText() == text) return;
    tasksLeft->setText(text);
    // Each new count is logged: a script driving the game knows what the panel has come to read.
    if (BaseApp* app = boards::gameApp())
        app->LogToFile(std::string("Tasks: the panel reads \"") + text + "\"");
}

// --- drawing
// ----------------------------------------------------------------------------------------------------------

void TaskShower::drawEntries(Kit::Graphics* g) {
    for (BaseTaskView* entry : shown) {
        const StrikeEffect* strike = strikeOf(entry);
        graphic::Graphic* picture = entry->getGraphic();
        if (strike == nullptr || picture == nullptr) {
            entry->drawEntry(g);
            continue;
        }
        int alpha = 255;
        // With a fade time of 0.4 and 0.1 elapsed the alpha is 255 - 63.75, cut to 191.
        if (strike->phase == 1 && strike->fadeTime > 0)
            alpha = static_cast<int>(255.0f - strike->elapsed * 255.0f / strike->fadeTime);
        alpha = std::clamp(alpha, 0, 255);
        // The alpha goes straight onto the graphic: a name entry would lay its text out again
        // for every colour change made through the entry.
        const Kit::Color saved = picture->mColor;
        picture->mColor.mAlpha = alpha;
        entry->drawEntry(g);
        // The colour is put back after each draw, so the fading never builds up on the entry's
        // stored colour.
        picture->mColor = saved;

        if (!strikeImage || strikeImage->GetWidth() <= 0) continue;
        // Without a positive duration the line is whole at once.
        float part = 1.0f;
        if (strike->phase == 0 && strike->lineTime > 0)
            part = std::clamp(strike->elapsed / strike->lineTime, 0.0f, 1.0f);
        // Only the left part of the picture is drawn, 100 of 200 pixels at half time. The position
        // below uses the full width, so the line grows from left to right instead of spreading
        // from the middle.
        const int width = static_cast<int>(part * static_cast<float>(strikeImage->GetWidth()));
        if (width <= 0) continue;
        // A task wrapped onto several lines is struck through every one of them.
        const Vec2f centre = entry->getCentre();
        g->SetColorizeImages(true);
        g->SetColor(Kit::Color(255, 255, 255, alpha));
        for (const float middle : entry->lineMiddles())
            g->DrawImageF(strikeImage.get(), centre.x - static_cast<float>(strikeImage->GetWidth()) / 2,
                          middle - static_cast<float>(strikeImage->GetHeight()) / 2,
                          Kit::Rect(0, 0, width, strikeImage->GetHeight()));
        // Switched off again so that later images are not tinted with the strike's alpha.
        g->SetColorizeImages(false);
    }
}

// The order makes the layers: back, highlight strip, particles, entries, then the front over them
// all.
void TaskShower::Draw(Kit::Graphics* g) {
    {
        InterfaceGraphics tinted(*g);
        tinted.SetColor(Kit::Color(255, 255, 255, 255));
        drawLayer(&tinted, "back");
    }
    if (markImage) {
        const std::int32_t mode = g->GetDrawMode();
        g->SetDrawMode(1);
        markImage->draw(g);
        // The former draw mode is restored, because the entries and the front layer use the same
        // graphics.
        g->SetDrawMode(mode);
    }
    if (hintParticles) hintParticles->draw(g);
    drawEntries(g);
    {
        InterfaceGraphics tinted(*g);
        tinted.SetColor(Kit::Color(255, 255, 255, 255));
        drawLayer(&tinted, "front");
    }
    if (allTasksActive) {
        if (Kit::ImageFont* debug = boards::appFont("debug"); debug != nullptr) {
            g->SetFont(debug);
            g->SetColor(Kit::Color(255, 255, 255, 255));
            g->DrawString(std::string("<All tasks active>"), 0, debug->GetAscent());
        }
    }
}

// --- the widget's life in the manager
// ------------------------------------------------------------------------------

void TaskShower::AddedToManager(Kit::WidgetManager* manager) {
    // The indicator is a child only while the panel is in a manager; RemovedFromManager takes it
    // out again.
    if (tasksLeft) AddWidget(tasksLeft.get());
    Tab::AddedToManager(manager);
}

void TaskShower::RemovedFromManager(Kit::WidgetManager* manager) {
    if (tasksLeft && tasksLeft->mParent == this) RemoveWidget(tasksLeft.get());
    Tab::RemovedFromManager(manager);
}

// --- where found objects fly
// -----------------------------------------------------------------------------------------

Kit::Point TaskShower::getTargetPoint(const std::string& name, ispy::Object* object) {
    // A panel out of view answers with the middle of its header button, a shown task with the
    // centre of its entry, and anything else with the panel's corner. Ask before objectFound: it
    // removes a completed task, which then can no longer be looked up here.
    const Kit::Point origin = GetAbsPos();
    if (!mVisible) {
        // The header is placed on its page.
        if (!mButton) return origin;
        return Kit::Point(toCoordinate(double(origin.mX) + mButton->mX + mButton->mWidth / 2),
                          toCoordinate(double(origin.mY) + mButton->mY + mButton->mHeight / 2));
    }
    const auto found = findTask(name, object);
    if (found != tasks.end() && isTaskShown(*found)) {
        if (const BaseTaskView* entry = findView(*found); entry != nullptr) {
            const Vec2f centre = entry->getCentre();
            return Kit::Point(toCoordinate(double(origin.mX) + centre.x),
                              toCoordinate(double(origin.mY) + centre.y));
        }
    }
    return origin;
}

// --- hint mode
// --------------------------------------------------------------------------------------------------------------

void TaskShower::stopHintParticles() {
    // The graphic itself stays, and updatePanel and Draw go on handling it.
    if (hintParticles && hintParticles->getWrapper() != nullptr)
        hintParticles->getWrapper()->setSpawnCount(0);
}

Kit::Point TaskShower::selectItemAnchor(const BaseTaskView* entry) const {
    const Kit::Point origin = const_cast<TaskShower*>(this)->GetAbsPos();
    // Cut to a whole pixel: a centre at 57.8 on a panel at 300 gives 357. Without an entry the
    // bubble points at the panel's top.
    const double centreY = entry != nullptr ? std::trunc(entry->getCentre().y) : 0.0;
    return Kit::Point(toCoordinate(double(origin.mX) + kSelectItemOffsetX),
                      toCoordinate(double(origin.mY) + centreY));
}

void TaskShower::showSelectItemTip(int anchorX, int anchorY) {
    if (!selectItemTips) return;
    BaseApp* app = boards::gameApp();
    Kit::WidgetContainer* parent = app != nullptr ? app->GetWidgetManager() : nullptr;
    // The fixed id lets hover find this bubble among the open ones and move it.
    selectItemTips->showTip(kSelectItemWidth, kSelectItemHeight, anchorX, anchorY, "left",
                            boards::textFor("SELECT_ITEM_FOR_HINT"), parent, false, nullptr,
                            kSelectItemTipId);
}

// Turning the mode on offers the choice of a task, or skips it when just one is open; turning it
// off clears the hover, particles, bubble and strip. Without a message shower there is neither
// shortcut nor bubble, but the mode still starts.
void TaskShower::setHintMode(bool on, bool showTooltip) {
    if (on) {
        hintModeName = kHintKind;
        if (messageShower != nullptr) {
            // A task done a moment ago still shows while its strike runs; it is no choice.
            const auto open = [this](const BaseTaskView* e) {
                return isTaskEntry(e) && e->state == BaseTaskView::kLive && e->task != nullptr;
            };
            if (std::count_if(shown.begin(), shown.end(), open) == 1) {
                // One task to choose from: no choice to offer, the hint comes at once.
                const auto only = std::find_if(shown.begin(), shown.end(), open);
                if (hintHandler != nullptr)
                    (void)hintHandler->onTaskPicked((*only)->name, hintModeName, true);
                // Leaves before hintMode is set, so the mouse handlers do not start picking and
                // the particles are not resumed.
                return;
            }
            if (showTooltip) {
                const auto first = std::find_if(shown.begin(), shown.end(),
                                                [this](const BaseTaskView* e) { return isTaskEntry(e); });
                const Kit::Point at = selectItemAnchor(first != shown.end() ? *first : nullptr);
                showSelectItemTip(at.mX, at.mY);
            }
        }
        if (hintParticles && hintParticles->getWrapper() != nullptr) hintParticles->getWrapper()->resume();
    } else {
        releaseHovered();
        stopHintParticles();
        if (selectItemTips) selectItemTips->hideUnpinnedTips();
        markImage.reset();
    }
    hintMode = on;
}

void TaskShower::releaseHovered() {
    if (hoveredView == nullptr) return;
    hoveredView->setHoverState(3);
    // Hovering recolours only the graphic, so the entry's own colour is still the one to return
    // to.
    hoveredView->setGraphicColor(hoveredView->getColor());
    hoveredView = nullptr;
}

// The first match in panel order wins. Splitters and non-visible entries never match, and onlyLive
// also passes over entries in any other state.
BaseTaskView* TaskShower::entryAt(int x, int y, bool onlyLive) const {
    for (BaseTaskView* entry : shown) {
        if (!isTaskEntry(entry) || (onlyLive && entry->state != BaseTaskView::kLive)) continue;
        if (holds(entry->getHitRect(), x, y)) return entry;
    }
    return nullptr;
}

// Builds the highlight behind an entry from the back picture's own transparency, so the strip
// follows the picture's outline. The old strip goes first, and without a usable back image none
// replaces it.
void TaskShower::makeMarkStrip(BaseTaskView* entry) {
    markImage.reset();
    const std::vector<Entry>* back = findLayer("back");
    if (back == nullptr || back->empty() || !back->front().image) return;
    Kit::Image* source = back->front().image.get();
    const int width = source->GetWidth();
    const int height = entry->getRect().mHeight;
    if (width <= 0 || height <= 0) return;
    // The row of the back picture that lies under the entry's top: a centre at 120.6, a height of
    // 40 and a picture at 30 give 120 - 20 - 30 = 70.
    const int sourceTop = toCoordinate(std::trunc(entry->getCentre().y) - height / 2 - back->front().y);
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const Kit::Color pixel = readImagePixel(source, column, sourceTop + row);
            // Keeps the alpha and makes the colour white, so markColor alone sets the tint: an
            // alpha of 128 becomes 0x80FFFFFF.
            bits[static_cast<std::size_t>(row) * width + column] =
                (static_cast<std::uint32_t>(pixel.mAlpha) << 24) | 0x00FFFFFFu;
        }
    boost::intrusive_ptr<Kit::MemoryImage> strip(new Kit::MemoryImage());
    strip->SetBits(bits.data(), width, height, true);
    auto* mark = new graphic::ImageGraphic(strip);
    markImage.reset(mark);
    mark->setCenter(static_cast<float>(back->front().x) + static_cast<float>(width) / 2,
                    entry->getCentre().y);
    mark->setColor(markColor);
}

void TaskShower::hover(BaseTaskView* entry) {
    // Must come before the new entry is stored, because it resets whatever hoveredView points at
    // and then clears it.
    releaseHovered();
    hoveredView = entry;
    entry->setHoverState(1);
    entry->setGraphicColor(hoverColor);
    makeMarkStrip(entry);
    boards::playSound(kHoverSound);
    const Kit::Point at = selectItemAnchor(entry);
    if (!selectItemTips) return;
    const auto& tips = selectItemTips->tips();
    const bool onScreen = std::any_of(tips.begin(), tips.end(),
                                      [](const ToolTipRequest& tip) { return tip.id == kSelectItemTipId; });
    // An open bubble is moved to the new entry, so passing down the list does not open one bubble
    // after another.
    if (onScreen)
        selectItemTips->moveTip(kSelectItemTipId, at.mX, at.mY);
    else
        showSelectItemTip(at.mX, at.mY);
}

void TaskShower::MouseMove(int x, int y) {
    Tab::MouseMove(x, y);
    if (!hintMode) {
        releaseHovered();
        return;
    }
    // Entries in any state can be hovered, though MouseUp accepts only live ones. The comparison
    // below keeps the sound and the strip from being renewed at every move over the same entry.
    if (BaseTaskView* entry = entryAt(x, y, false); entry != nullptr) {
        if (entry != hoveredView) hover(entry);
        return;
    }
    // Below every entry: the bubble and the strip go.
    double bottom = -std::numeric_limits<double>::infinity();
    for (const BaseTaskView* entry : shown)
        if (isTaskEntry(entry))
            bottom = std::max(bottom, double(entry->getHitRect().mY) + entry->getHitRect().mHeight);
    // In a gap between entries nothing changes, so the highlight does not flicker on the way to
    // the next one. With no task entries the bottom is minus infinity and every position counts as
    // below.
    if (y >= bottom) {
        if (selectItemTips) selectItemTips->hideUnpinnedTips();
        markImage.reset();
    }
}

void TaskShower::MouseUp(int x, int y, int buttonIndex, int clickCount) {
    Tab::MouseUp(x, y, buttonIndex, clickCount);
    if (!hintMode) return;
    BaseTaskView* entry = entryAt(x, y, true);
    if (entry == nullptr || hintHandler == nullptr) return;
    // The handler's answer decides: false ends hint mode, true leaves it on. A click beside the
    // entries changes nothing.
    if (!hintHandler->onTaskPicked(entry->name, hintModeName, true)) setHintMode(false, true);
}

void TaskShower::MouseLeave() {
    Tab::MouseLeave();
    // Leaving the panel clears the hover, bubble and strip but keeps the mode on, so the player
    // can come back and choose.
    if (!hintMode) return;
    releaseHovered();
    if (selectItemTips) selectItemTips->hideUnpinnedTips();
    markImage.reset();
}

} // namespace tb_ispy
