#include "boards/board_stand_ins.h"

#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/story_texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

#include <algorithm>
#include <cctype>

namespace {

// Leaves the parent and goes through the application's safe delete.
void leaveAndDelete(Kit::Widget* widget) {
    if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
    boards::deleteWidgetLater(widget);
}

void joinParent(Kit::Widget* widget, Kit::Widget* parent) {
    if (parent == nullptr || widget->mParent == parent) return;
    if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
    parent->AddWidget(widget);
}

void leaveParent(Kit::Widget* widget) {
    if (widget->mParent != nullptr) widget->mParent->RemoveWidget(widget);
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int countChildren(const XmlNode& node, const std::string& name) {
    int count = 0;
    for (XmlNode child = node.child(name); child.isValid(); child.next())
        ++count;
    return count;
}

// An invisible widget that takes no mouse input.
void makeInvisible(Kit::Widget* widget) {
    widget->mVisible = false;
    widget->mMouseVisible = false;
}

} // namespace

void registerBoardStandIns(BoardSeamCreators& creators) {
    creators.createDialogSequence = [] { return std::make_unique<StandInDialogSequence>(); };
    creators.createGeneralHint = [](GeneralHintListener*, float) { return std::make_unique<StandInGeneralHint>(); };
    creators.createShopDialog = [](BaseApp* app, ShopBoardInterface* board, const std::string&) -> ShopDialogBase* {
        return new StandInShopDialog(app, board);
    };
    creators.createRectEditor = [](BaseApp*) -> Kit::Widget* { return new StandInRectEditor(); };
}

// --- shop --------------------------------------------------------------------------------------

StandInShopDialog::StandInShopDialog(BaseApp* app, ShopBoardInterface* board)
    : ShopDialogBase(app), mBoard(board), mValues(kValueCount, 0) {
    mHasTransparencies = true;
    if (mBoard == nullptr) return;
    for (int i = 0; i < kValueCount; ++i)
        mValues[static_cast<std::size_t>(i)] = mBoard->getPickerValue(i);
}

void StandInShopDialog::MouseDown(int, int, int, int) {
    if (mClosed) return;
    mClosed = true;
    if (mBoard != nullptr) {
        for (int i = 0; i < kValueCount; ++i)
            mBoard->setPickerValue(i, mValues[static_cast<std::size_t>(i)]);
        mBoard->resume();
    }
    leaveAndDelete(this);
}

// --- rectangle editor --------------------------------------------------------------------------

StandInRectEditor::StandInRectEditor() {
    mHasTransparencies = true;
    Resize(0, 0, boards::screenWidth(), boards::screenHeight());
}

void StandInRectEditor::KeyDown(int) {
    close();
}

void StandInRectEditor::MouseDown(int, int, int, int) {
    close();
}

void StandInRectEditor::close() {
    if (mClosed) return;
    mClosed = true;
    leaveAndDelete(this);
}

// --- dialog player -----------------------------------------------------------------------------

class StandInDialogSequence::StandInCharacters final : public CharactersInterface {
public:
    int indexOfCharacterNamed(const std::wstring&) override { return 0; }
    CharacterInterface* getCharacter(int) override { return nullptr; }
    void setSkipped(int, bool) override {}
};

StandInDialogSequence::StandInDialogSequence() : mCharacters(std::make_unique<StandInCharacters>()) {
    makeInvisible(this);
}

StandInDialogSequence::~StandInDialogSequence() {
    leaveParent(this);
}

void StandInDialogSequence::loadCharacters(const XmlNode&) {}

CharactersInterface* StandInDialogSequence::characters() {
    return mCharacters.get();
}

void StandInDialogSequence::loadSequence(const XmlNode& sequence) {
    mNames.emplace_back(sequence.getString("name"));
    mGroupCounts.push_back(countChildren(sequence, "Frames"));
}

int StandInDialogSequence::loadDialog(const std::string& name) {
    for (std::size_t i = 0; i < mNames.size(); ++i)
        if (equalNoCase(mNames[i], name)) return static_cast<int>(i);
    const auto* lines = story::Texts::instance().findDialog(name);
    if (lines == nullptr) return -1;
    mNames.push_back(name);
    mGroupCounts.push_back(static_cast<int>(lines->size()));
    return static_cast<int>(mNames.size()) - 1;
}

int StandInDialogSequence::findDialogIndex(const std::string& name) const {
    const auto found = std::find(mNames.begin(), mNames.end(), name);
    return found == mNames.end() ? -1 : static_cast<int>(found - mNames.begin());
}

std::string StandInDialogSequence::dialogName(int index) const {
    if (index < 0 || index >= dialogCount()) return {};
    return mNames[static_cast<std::size_t>(index)];
}

int StandInDialogSequence::groupCount(int index) const {
    if (index < 0 || index >= dialogCount()) return 0;
    return mGroupCounts[static_cast<std::size_t>(index)];
}

void StandInDialogSequence::startDialog(Kit::Widget* parent, int index, ToolTipSequenceHandler* handler, bool, bool) {
    if (groupCount(index) <= 0) return;
    mCurrent = index;
    mHandler = handler;
    mActive = true;
    mRunning = true;
    joinParent(this, parent);
}

void StandInDialogSequence::Update() {
    Kit::Widget::Update();
    if (!mRunning) return;
    mRunning = false;
    ToolTipSequenceHandler* handler = mHandler;
    mHandler = nullptr;
    // Out of the tree first: the handler may start the next dialog, which joins again.
    leaveParent(this);
    if (handler != nullptr) handler->sequenceFinished(mCurrent);
}

