/*
 * Adds an optional button to a video scene and checks the scene's video layer on each update. The
 * button is built while the level settings load, and the two manager callbacks only attach and
 * detach it, so the settings must be loaded before the window is added. The button and the end of
 * the video both lead to quit(), which acts once.
 */
#include "menus/pre_exit_window.h"

#include "framework/widgets/widget_manager.h"
#include "game/tb_app.h"
#include "game/value_readers.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "scene/level.h"
#include "scene/video_layer.h"

PreExitWindow::PreExitWindow(BaseApp* app, const std::string& boardXml, const std::string& tutorialXml,
                             const std::string& storyXml, const std::string& /*levelName*/)
    : tb::TbMenuSubWindow(app, boardXml, tutorialXml, storyXml) {}

PreExitWindow::~PreExitWindow() {
    // The button leaves this board before it goes.
    mSkipButton.reset();
    // Released second, so the description outlives the button that was created from it.
    mSkipButtonDesc.reset();
}

void PreExitWindow::loadLevelSettings(const std::string& type, const XmlDocument& meta,
                                      const XmlDocument& config) {
    tb::TbMenuSubWindow::loadLevelSettings(type, meta, config);
    readSkipButton(meta);
}

void PreExitWindow::readSkipButton(const XmlDocument& meta) {
    const XmlNode node = meta.child("skip_button");
    TbApp* app = dynamic_cast<TbApp*>(gameApp());
    // The comparison is strict: 899 s of play gives no button, 900 s does.
    if (app == nullptr || !node.isValid() || app->getTotalPlayTime() <= kSkippableAfter) return;
    mSkipButton.reset();
    mSkipButtonDesc = std::make_unique<FourStateButtonDesc>();
    readFourStateButtonDesc(node, *mSkipButtonDesc);
    // An attribute that is present wins even when empty; "Skip" is used only when it is absent.
    mSkipButtonDesc->text = node.hasAttribute("textUtf8") ? node.getString("textUtf8") : "Skip";
    mSkipButton.reset(createFourStateButtonFromDesc(*mSkipButtonDesc, kSkipButton, this));
    // The button takes the size of its normal picture, so without one it is 0 by 0.
    const int width = mSkipButtonDesc->normalImage ? mSkipButtonDesc->normalImage->GetWidth() : 0;
    const int height = mSkipButtonDesc->normalImage ? mSkipButtonDesc->normalImage->GetHeight() : 0;
    mSkipButton->Resize(node.getInt("x"), node.getInt("y"), width, height);
    const Kit::Color colour = readColor(node, "color");
    const Kit::Color hover = readColor(node, "color_hover");
    mSkipButton->mTextColor = colour;
    // Entry 1 is left out because it gets the hover colour below.
    for (const int entry : {0, 2, 3})
        mSkipButton->SetColor(entry, colour);
    mSkipButton->SetColor(1, hover);
}

void PreExitWindow::AddedToManager(Kit::WidgetManager* manager) {
    Kit::WidgetContainer::AddedToManager(manager);
    if (mSkipButton) AddWidget(mSkipButton.get());
}

void PreExitWindow::RemovedFromManager(Kit::WidgetManager* manager) {
    // The parent test skips a button that was never attached here or has already been taken out.
    if (mSkipButton && mSkipButton->mParent == this) RemoveWidget(mSkipButton.get());
    Kit::WidgetContainer::RemovedFromManager(manager);
}

void PreExitWindow::Update() {
    tb::TbMenuSubWindow::Update();
    ispy::Level* level = getLevel();
    auto* video = level != nullptr ? dynamic_cast<ispy::VideoLayer*>(level->findLayer("video")) : nullptr;
    if (video == nullptr) return;
    // A clip that did not open (missing, damaged, a build without the decoder) leaves the layer
    // without a player: it has ended before it began, or the player could never leave this
    // screen but by killing the game.
    if (video->getPlayer() != nullptr && !video->getPlayer()->isFinished()) return;
    (void)level->detachLayer("video");
    quit();
}

void PreExitWindow::ButtonDepress(int id) {
    if (id == kSkipButton) quit();
}

void PreExitWindow::quit() {
    if (mQuit) return;
    // Set before quitNow(), so a second request arriving during that call returns at the test
    // above.
    mQuit = true;
    if (TbApp* app = dynamic_cast<TbApp*>(gameApp())) app->quitNow();
}

namespace tb {

std::unique_ptr<BoardInterface> createPreExitWindow(const BoardRequest& request) {
    return tb_ispy::createGameISpyBoard<PreExitWindow>(request);
}

} // namespace tb
