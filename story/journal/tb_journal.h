#pragma once

// tb::TbJournal: the game's one journal, made by the application when it reads its preload
// file and kept for the whole run. It is the application's JournalService: the waiting screen of
// a level change along the story chain and the book a level script or HUD button opens. It
// also keeps the standard cursor while no scene button is hovered.

#include "story/journal/c2_journal.h"

#include "game/app_wiring.h"

namespace tb {

class TbJournal : public C2Journal, public JournalService {
public:
    explicit TbJournal(BaseApp& app);
    ~TbJournal() override;

    // JournalService
    void startContentThread() override { C2Journal::startContentThread(); }
    void joinContentThread() override { C2Journal::joinContentThread(); }
    [[nodiscard]] Kit::Widget* widget() override { return this; }
    [[nodiscard]] int dialogId() const override { return kDialogId; }
    void clear() override { C2Journal::clear(); }
    bool open() override;
    void setLoadingIndicator(bool running) override;
    // On: a transition has covered the screen and loading starts again. Off: a level is shown;
    // a journal still waiting for it has nothing left to cover and goes at once.
    void setLoading(bool on) override;
    void showAsDialog() override;

    // Shown (in the widget tree).
    [[nodiscard]] bool isShown() const { return mWidgetManager != nullptr; }

    void update(float dt) override;

protected:
    void setStandardCursor() override;

private:
    BaseApp& mAppRef;
};

} // namespace tb
