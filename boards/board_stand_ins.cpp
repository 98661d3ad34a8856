#include "boards/board_stand_ins.h"

#include "boards/board_app.h"
#include "framework/widgets/widget_manager.h"
#include "game/base_app.h"
#include "game/xml_document.h"
#include "game/xml_node.h"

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
    creators.createTutorialSequence = [] { return std::make_unique<StandInTutorialSequence>(); };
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

// --- tutorial player ---------------------------------------------------------------------------

StandInTutorialSequence::~StandInTutorialSequence() {
    leaveParent(this);
}

void StandInTutorialSequence::loadSequence(const XmlNode& sequence) {
    loadSequenceAt(sequence, 0);
}

void StandInTutorialSequence::loadSequenceAt(const XmlNode& sequence, int depth) {
    if (sequence.hasAttribute("path") && sequence.hasAttribute("name") && depth < kMaxReferenceDepth) {
        // A reference: the sequence of that name in the other file's "Help", then "Tutorial".
        const std::string name = sequence.getString("name");
        const XmlDocument doc(sequence.getString("path"));
        if (doc.isLoaded()) {
            for (const char* top : {"Help", "Tutorial"}) {
                for (XmlNode candidate = doc.child(top).child("Sequence"); candidate.isValid(); candidate.next()) {
                    if (name == candidate.getString("name")) {
                        loadSequenceAt(candidate, depth + 1);
                        return;
                    }
                }
            }
        }
    }
    Sequence entry;
    entry.name = sequence.getString("name");
    entry.reset = sequence.getBool("reset");
    entry.useSubtype = sequence.getBool("use_subtype");
    entry.always = sequence.getBool("always");
    entry.groups = countChildren(sequence, "Frames");
    mSequences.push_back(std::move(entry));
}

void StandInTutorialSequence::startSequence(int index, Kit::Widget* parent, ToolTipSequenceHandler* handler) {
    if (!mStartByName.empty()) index = findSequenceIndex(mStartByName);
    if (index < 0 || index >= sequenceCount()) return;
    const Sequence& sequence = mSequences[static_cast<std::size_t>(index)];
    if (sequence.groups <= 0) return;
    if (sequence.reset) mStartByName.clear();
    mHandler = handler;
    mCurrent = index;
    mRunning = true;
    makeInvisible(this);
    joinParent(this, parent);
}

std::string StandInTutorialSequence::sequenceName(int index) const {
    if (index < 0 || index >= sequenceCount()) return {};
    return mSequences[static_cast<std::size_t>(index)].name;
}

bool StandInTutorialSequence::usesSubtype(int index) const {
    return index >= 0 && index < sequenceCount() && mSequences[static_cast<std::size_t>(index)].useSubtype;
}

bool StandInTutorialSequence::isAlways(int index) const {
    return index >= 0 && index < sequenceCount() && mSequences[static_cast<std::size_t>(index)].always;
}

int StandInTutorialSequence::findSequenceIndex(const std::string& name) const {
    for (std::size_t i = 0; i < mSequences.size(); ++i)
        if (mSequences[i].name == name) return static_cast<int>(i);
    return -1;
}

void StandInTutorialSequence::Update() {
    Kit::Widget::Update();
    if (!mRunning) return;
    mRunning = false;
    ToolTipSequenceHandler* handler = mHandler;
    mHandler = nullptr;
    leaveParent(this);
    if (handler != nullptr) handler->sequenceFinished(mCurrent);
}

int StandInTutorialSequence::frameCount() const {
    if (!mRunning || mCurrent < 0 || mCurrent >= static_cast<int>(mSequences.size()))
        return 0;
    return mSequences[static_cast<std::size_t>(mCurrent)].groups;
}
