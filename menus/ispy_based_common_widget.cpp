#include "menus/ispy_based_common_widget.h"

#include "menus/menu_widget_opener.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "effects/four_state_button.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "hidden_object/interface.h"
#include "media/ambient_sounds.h"
#include "render/graphics/graphics.h"
#include "scene/embedded_ispy.h"
#include "scene/level.h"
#include "scene/sublocation_base.h"

void CommonMenuWidgetSublocHandler::shown(ispy::SubLocationBase* top, ispy::SubLocationBase* sublocation,
                                          bool shown) {
    if (mWindow != nullptr) mWindow->sublocationNotice(std::string(), sublocation, shown);
    ispy::BoardSublocationHandler::shown(top, sublocation, shown);
}

void menuLog(const std::string& line) {
    if (BaseApp* app = boards::gameApp()) app->logToFile(line);
}

ISpyBasedCommonWidget::ISpyBasedCommonWidget(BaseApp* app, const std::string& name,
                                             const std::string& levelPath, const std::string& interfacePath)
    : C2ISpyBoard(app, name, levelPath, interfacePath, std::string()) {
    // The graph of linked scenes is never read for a menu window, and a window is no level:
    // it writes no statistics record when it goes.
    mGraphEnabled = false;
    reportStatistics = false;
    auto handler = std::make_unique<CommonMenuWidgetSublocHandler>();
    handler->setWindow(this);
    replaceSublocationHandler(std::move(handler));
}

ISpyBasedCommonWidget::~ISpyBasedCommonWidget() {
    tb::MenuWidgetOpener::cancelOpenersOf(this);
    removeButtonsFrom(this, nullptr);
    // A window deleted while shown leaves its parent first, so no list keeps it.
    if (mParent != nullptr) mParent->RemoveWidget(this);
}

void ISpyBasedCommonWidget::loadWindow(const std::string& levelPath, const std::string& interfacePath) {
    mLevelPath = levelPath;
    loadLevel(std::string(), levelPath, interfacePath);
}

void ISpyBasedCommonWidget::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                              const XmlDocument& config) {
    C2ISpyBoard::loadLevelSettings(type, meta, config);
    if (XmlNode clip = meta.child("ClipRect"); clip.isValid()) {
        clipRect = Kit::Rect(clip.getInt("x"), clip.getInt("y"), clip.getInt("w"), clip.getInt("h"));
        clipEnabled = true;
    }
    FourStateButtonContainer::loadButtons(meta, "Button", this);
    mButtonLevel = ISpyBaseBoard::getLevel();
    for (XmlNode element = meta.child("ISpyButton"); element.isValid(); element.next())
        ISpyButtonContainer::mButtons.push_back(std::make_unique<ISpyButton>(element, this, mButtonLevel));
    if (BaseApp* app = boards::gameApp()) Resize(0, 0, app->GetWidth(), app->GetHeight());
    for (XmlNode element = meta.child("FinishIfSublocCloses"); element.isValid(); element.next())
        mFinishIfSublocCloses.emplace_back(element.getString("name"));
}

void ISpyBasedCommonWidget::AddedToManager(Kit::WidgetManager* manager) {
    mClosing = false;
    // The plain cursor over the window. Set when it is shown, on the main thread: the windows
    // are built with the menu on the loading thread, where the cursor is not theirs to change.
    if (BaseApp* app = boards::gameApp()) app->SetCursor(0);
    C2ISpyBoard::AddedToManager(manager);
    addButtonsTo(this, nullptr);
}

void ISpyBasedCommonWidget::Update() {
    // Only the ambient sounds tick here: the board base's help, tutorial and finish steps do
    // not belong to a menu window.
    if (Ambients::AmbientsHolder* holder = ambients()) holder->update(Kit::kTickSeconds);
    MarkDirty();
}

void ISpyBasedCommonWidget::Draw(Kit::Graphics* g) {
    if (mDimmer) mDimmer->draw(g);
    C2ISpyBoard::Draw(g);
}

void ISpyBasedCommonWidget::MouseMove(int x, int y) {
    C2ISpyBoard::MouseMove(x, y);
    (void)containerMouseMove(x, y);
}

void ISpyBasedCommonWidget::MouseDown(int x, int y, int signedClickCount) {
    // As the main menu's: a scene button under a pointer that rested there as the window
    // opened takes the press.
    (void)containerMouseMove(x, y);
    C2ISpyBoard::MouseDown(x, y, signedClickCount);
    if (ISpyButton* button = hoveredButton()) button->mouseDown(x, y, signedClickCount);
}

void ISpyBasedCommonWidget::MouseUp(int x, int y, int signedClickCount) {
    C2ISpyBoard::MouseUp(x, y, signedClickCount);
    if (ISpyButton* button = hoveredButton()) button->mouseUp(x, y, signedClickCount);
}

void ISpyBasedCommonWidget::close() {
    if (!animatedClose || mClosing) return;
    mClosing = true;
    Kit::WidgetContainer* holder =
        mParent != nullptr ? mParent : static_cast<Kit::WidgetContainer*>(mWidgetManager);
    if (holder == nullptr) return;
    tb::startMenuOpener(boards::gameApp(), this, holder, false);
}

void ISpyBasedCommonWidget::makeDimmer(const Kit::Color& colour) {
    BaseApp* app = boards::gameApp();
    mDimmer = std::make_unique<graphic::Dimmer>();
    const int width = app != nullptr ? app->GetWidth() : mWidth;
    const int height = app != nullptr ? app->GetHeight() : mHeight;
    mDimmer->setup(2, 2, width, height, colour);
}

void ISpyBasedCommonWidget::copyFlagsToEmbeddedLevels() {
    ispy::Level* level = ISpyBaseBoard::getLevel();
    if (level == nullptr) return;
    for (const auto& sublocation : level->getSublocations())
        if (auto* embedded = dynamic_cast<ispy::EmbeddedISpy*>(sublocation.get()))
            embedded->getFlags() = level->getFlags();
}

ISpyButton* ISpyBasedCommonWidget::sceneButton(int id, const char* purpose) {
    ISpyButton* button = findButton(id);
    if (button == nullptr)
        menuLog("QD: Menu window " + mLevelPath + ": no scene button " + std::to_string(id) + " for " +
                purpose);
    return button;
}

namespace tb {

void TbMenuSubWindow::restartLevel(const std::string& /*levelName*/) {
    mGameplayStartDone = true;
    if (ispy::Level* level = ISpyBaseBoard::getLevel()) level->start();
}

} // namespace tb
