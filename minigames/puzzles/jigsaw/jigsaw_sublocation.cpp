#include "minigames/puzzles/jigsaw/jigsaw_sublocation.h"

#include "minigames/puzzles/jigsaw/jigsaw_board.h"

#include "base/logger.h"
#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "game/tb_app.h"

namespace GameJigSaw {

namespace {

// Board ticks are hundredths of a second.

} // namespace

JigSawSublocation::JigSawSublocation() : TbPuzzleSubloc(Ending::kAfterDialogLetGo, Repeat::kOnce) {}

JigSawSublocation::~JigSawSublocation() {
    settleStatistics(true);
}

void JigSawSublocation::writeStatistics() {
    if (mBoard) reportStatistics(&mBoard->stats());
}

void JigSawSublocation::init(const std::string& name, ispy::Object* gate, ispy::Level* level, XmlNode node) {
    mConfig = node.getString("config");
    BaseApp* app = boards::gameApp();
    mBoard = std::make_unique<JigSawIspy>(app, "", "");
    mBoard->Resize(0, 0, boards::screenWidth(), boards::screenHeight());
    // "subloc" puts the board in sublocation mode: it borrows the scene board's skip button and
    // reports no level end of its own.
    mBoard->loadLevel(mConfig, currentMinigameInterface(), "subloc");
    if (!mBoard->levelLoadFailure().empty())
        if (Kit::Logger* log = Kit::GetGameLogger())
            log->Log("JigSaw", Kit::Logger::Warning, "sublocation %s: %s", name.c_str(),
                     mBoard->levelLoadFailure().c_str());
    // The board answers to the application's input state without joining the widget tree: the
    // sublocation alone routes the scene's input to it.
    if (app != nullptr) mBoard->mWidgetManager = app->GetWidgetManager();
    mModal = node.hasAttribute("modal") && node.getBool("modal");
    loadEndActions(level, node);
    TbBaseSubloc::init(name, gate, level, node);
}

void JigSawSublocation::skipPuzzle() {
    if (mBoard) mBoard->skipPuzzle();
}

bool JigSawSublocation::accepts(const std::string& name) const {
    // Only a join shown costs the HUD's hint. With none to show (the level has no connect hint,
    // or every piece is joined and the set only waits to be carried home) the press is handed
    // back, so the button stays usable instead of recharging over a picture that shows nothing.
    return !(mBoard && mBoard->tryHint(name));
}

void JigSawSublocation::stepPuzzle(float seconds) {
    if (mBoard) mBoard->UpdateF(seconds / Kit::kTickSeconds);
}

// The board is outside the widget tree, so its own end of play never runs: its solved flag (set
// by play and by the end of the skip's animated solve) is read here.
bool JigSawSublocation::puzzleEnded() const {
    return mBoard && mBoard->wasSkipped();
}

void JigSawSublocation::mouseMove(int x, int y) {
    if (mBoard) mBoard->MouseMove(x, y);
}

void JigSawSublocation::mouseDrag(int x, int y) {
    if (mBoard) mBoard->MouseDrag(x, y);
}

bool JigSawSublocation::mouseUp(int x, int y, int clickCount) {
    if (mBoard) mBoard->MouseUp(x, y, clickCount);
    return true;
}

Kit::Widget* JigSawSublocation::puzzleWidget() const {
    return mBoard.get();
}

ClassRegistry::Creator jigSawSublocationCreator() {
    return [] {
        return std::unique_ptr<im::FactoryObject>(static_cast<tb_ispy::TbBaseSubloc*>(new JigSawSublocation));
    };
}

} // namespace GameJigSaw
