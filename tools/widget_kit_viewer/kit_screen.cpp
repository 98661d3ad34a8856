/*
 * Builds a widget screen from an XML file and runs it. The constructor fills the hints, gem, menu
 * and pages; joining a manager then hooks them up as child widgets and puts the hint band on the
 * manager itself. Button releases come back through ButtonDepress, which feeds the same hint
 * container that the band draws and hit-tests.
 */
#include "tools/widget_kit_viewer/kit_screen.h"

#include "base/logic_tick.h"
#include "framework/widgets/widget_manager.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/graphics/graphics.h"

namespace kitscreen {

namespace {

const Kit::Color kBackground(30, 34, 46);

tb::TbSmallHintShower* gameShower(tb::SmallHintContainer& hints) {
    return dynamic_cast<tb::TbSmallHintShower*>(hints.getShower());
}

} // namespace

BandWidget::BandWidget(tb::SmallHintContainer& hints) : mHints(hints) {
    mHasAlpha = true;
    mHasTransparencies = true;
    mZOrder = 10;
}

void BandWidget::Update() {
    Widget::Update();
    MarkDirty();
}

void BandWidget::Draw(Kit::Graphics* g) {
    mHints.draw(g);
}

bool BandWidget::IsPointVisible(int x, int y) {
    tb::TbSmallHintShower* shower = gameShower(mHints);
    // Without a shower of this type the answer is false, so the band claims no point.
    return shower != nullptr && shower->bandHitTest(x, y, shower->mHitMargin);
}

void BandWidget::MouseDown(int x, int y, int /*buttonIndex*/, int /*clickCount*/) {
    (void)mHints.clickTest(x, y);
}

KitScreen::KitScreen(const std::string& file) {
    (void)mTips.loadFromFile(kTooltipFile);
    const XmlDocument document(file);
    if (XmlNode hints = document.child("SmallHints"); hints.isValid()) mHints.loadFromElement(hints);
    if (XmlNode gem = document.child("Button"); gem.isValid()) {
        mGem = std::make_unique<TbButton>(kGemId, this);
        mGem->loadFromXml(gem);
        mGem->setTooltipHolder(&mTips);
    }
    mMenu.loadButtons(document, "MenuButton", this);
    for (XmlNode page = document.child("Tab"); page.isValid(); page.next()) {
        auto tab = std::make_unique<Tab>();
        tab->loadFromXml(page);
        if (TabButton* header = tab->button(); header != nullptr) {
            header->setTooltipHolder(&mTips);
            mTabs.addTab(header);
        }
        // A page without a header button is kept too, so later loops over mPages test button() for
        // null.
        mPages.push_back(std::move(tab));
    }
    mTabs.mContainer = this;
    mBand = std::make_unique<BandWidget>(mHints);
}

KitScreen::~KitScreen() {
    // The tab control was given plain pointers obtained from the pages, so they are taken out
    // while the pages still exist.
    for (const auto& page : mPages)
        if (page->button() != nullptr) mTabs.removeTab(page->button());
    mTips.hideAllTips(true);
    RemoveAllWidgets();
}

void KitScreen::AddedToManager(Kit::WidgetManager* manager) {
    for (const auto& page : mPages)
        AddWidget(page.get());
    if (mGem) AddWidget(mGem.get());
    mMenu.addButtonsTo(this, nullptr);
    Widget::AddedToManager(manager);
    mBand->Resize(0, 0, mWidth, mHeight);
    // The band is a child of the manager, not of this screen, so RemovedFromManager has to take it
    // out explicitly.
    manager->AddWidget(mBand.get());
    mTabs.attach();
}

void KitScreen::RemovedFromManager(Kit::WidgetManager* manager) {
    mTips.hideNow();
    manager->RemoveWidget(mBand.get());
    mTabs.detach();
    Widget::RemovedFromManager(manager);
}

void KitScreen::Update() {
    Widget::Update();
    // Tips and hints advance by a fixed step per Update call, not by measured time.
    mTips.updateTips(Kit::kTickSeconds);
    mHints.update(Kit::kTickSeconds);
    MarkDirty();
}

void KitScreen::Draw(Kit::Graphics* g) {
    g->SetColor(kBackground);
    g->FillRect(0, 0, mWidth, mHeight);
}

void KitScreen::ButtonDepress(int id) {
    ispy::SmallHintShower* shower = mHints.getShower();
    // Without a shower the gem starts no blinking either.
    if (shower == nullptr) return;
    if (id == kGemId) {
        shower->showMessage(kGemHint);
        // With two pages and the first current, only the second one's header blinks.
        for (const auto& page : mPages)
            if (page->button() != nullptr && page->button() != mTabs.mCurrent) page->button()->startBlink();
    } else {
        shower->showMessage(kMenuHint);
    }
}

} // namespace kitscreen
