#include "hidden_object/tb_interfaces.h"

namespace {
TbInterfacePetHooks* gPetHooks = nullptr;
}

TbInterfacePetHooks* tbInterfacePetHooks() { return gPetHooks; }
void setTbInterfacePetHooks(TbInterfacePetHooks* hooks) { gPetHooks = hooks; }

CTbBaseInterface::CTbBaseInterface(BaseApp* app, ispy::Level* level, LevelButtonsHandler* levelButtons,
                                   GeneralHintInterface* generalHint)
    : ispy::Interface(app, level, levelButtons, generalHint) {}

CTbBaseInterface::~CTbBaseInterface() = default;

void CTbBaseInterface::highlightObject(ispy::Object* object, bool on) { ispy::Interface::highlightObject(object, on); }
void CTbBaseInterface::updateCursor() { ispy::Interface::updateCursor(); }
void CTbBaseInterface::taskObjectFound(const std::string& task, ispy::Object* object) {
    ispy::Interface::taskObjectFound(task, object);
}
bool CTbBaseInterface::applyHeldItem(ispy::Object* target, ispy::Object* item) {
    return ispy::Interface::applyHeldItem(target, item);
}
void CTbBaseInterface::showMessage(ispy::Object* owner, const std::string& textId) {
    ispy::Interface::showMessage(owner, textId);
}
void CTbBaseInterface::countWrongClick(int x, int y) { ispy::Interface::countWrongClick(x, y); }
void CTbBaseInterface::wrongClick(int x, int y) { ispy::Interface::wrongClick(x, y); }
void CTbBaseInterface::callFunction(const std::string& name, ispy::Object*, const std::string& params) {
    runScriptFunction(name, params);
}
void CTbBaseInterface::showIncorrectUse(ispy::Object* object) { ispy::Interface::showIncorrectUse(object); }
void CTbBaseInterface::setSublocationShown(ispy::SubLocationBase* sublocation, bool shown) {
    ispy::Interface::setSublocationShown(sublocation, shown);
}
void CTbBaseInterface::penalty(int, int) {}
void CTbBaseInterface::showRequest(const SmallHintRequest&) {}
void CTbBaseInterface::hideSmallHint() {}
void CTbBaseInterface::setTotalTasksCount(int) {}
void CTbBaseInterface::closeAllSublocations() {
    const std::vector<ispy::SubLocationBase*> open = mSublocationStack;
    for (ispy::SubLocationBase* sublocation : open) setSublocationShown(sublocation, false);
}
bool CTbBaseInterface::runScriptFunction(const std::string& name, const std::string& argument) {
    const auto it = mScriptFunctions.find(name);
    return it != mScriptFunctions.end() && it->second(*this, 0, argument);
}
C2InterfaceElements* CTbBaseInterface::hud() const { return nullptr; }
bool CTbBaseInterface::enablePenalties(CTbBaseInterface&, int, const std::string&) { return false; }
bool CTbBaseInterface::switchTab(CTbBaseInterface&, int, const std::string&) { return false; }
bool CTbBaseInterface::setSmallHint(CTbBaseInterface&, int, const std::string&) { return false; }
bool CTbBaseInterface::startFirstTamaCutsceneEffect(CTbBaseInterface&, int, const std::string&) { return false; }
bool CTbBaseInterface::buttonDepress(CTbBaseInterface&, int, const std::string&) { return false; }

CTbIspyInterface::~CTbIspyInterface() = default;
void CTbIspyInterface::loadConfig(const XmlDocument& document) { CTbBaseInterface::loadConfig(document); }
void CTbIspyInterface::drawTop(Kit::Graphics* g) { CTbBaseInterface::drawTop(g); }
void CTbIspyInterface::update(float seconds) { CTbBaseInterface::update(seconds); }
void CTbIspyInterface::everyFrame(float) {}
std::unique_ptr<ispy::Interface::FoundData> CTbIspyInterface::makeFoundAnimation(ispy::Object* object) {
    return CTbBaseInterface::makeFoundAnimation(object);
}
void CTbIspyInterface::foundEffectFinished(C2FoundEffect*) {}

C2InterfaceSpot::~C2InterfaceSpot() = default;
void C2InterfaceSpot::loadLevelSettings(const XmlDocument& meta) { CTbIspyInterface::loadLevelSettings(meta); }
void C2InterfaceSpot::draw(Kit::Graphics* g) { CTbIspyInterface::draw(g); }
void C2InterfaceSpot::updateCursor() { CTbIspyInterface::updateCursor(); }
void C2InterfaceSpot::setSpotActive(bool active) { CTbIspyInterface::setSpotActive(active); }
bool C2InterfaceSpot::cursorPoint(Kit::Point& point) const {
    return mCursorSource && mCursorSource(point);
}
