#pragma once

// The helpers of the whole-game pet runs on data/ with the pet switched on: the start through the
// splash (the late data builds the pet screen on the loading thread; under "-nologo" it runs
// before the pet data exists), a level entered and its start dialog clicked through, the phone's
// pet and the pet screen's close button found where a player sees them, items carried from a pet
// tab onto a pet (and the pets cared for that way until they are content), a recording
// subscriber of the pet data's messages, and the look at a drawn frame for the pet tabs' headers
// (the screen walk's visit to the laboratory uses the last and the close button too).

#include "tests/app/scripted_run.h"

#include "base/mersenne_twister.h"
#include "boards/cell_phone.h"
#include "boards/recharging_button.h"
#include "boards/tabs.h"
#include "boards/tooltiped_object.h"
#include "framework/widgets/button_widget.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "pet/feeding_view.h"
#include "pet/pet_messages.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_item.h"
#include "pet/tg_pet.h"
#include "pet/tg_wish.h"
#include "platform/crt_random.h"
#include "platform/frame_sink.h"
#include "render/fonts/image_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace pet_run {

// Where a drawn frame does not show the pet tabs' headers: each header is looked at in its middle
// third across (clear of its neighbours' overlap), a few rows above its bottom (below its
// label), where the picture of its current layer is opaque; three in four of those pixels must
// be that picture's, give or take the blend. One line per header that is not on the screen, and
// one per header whose label is wider than its text box (it would run past the header's edges).
inline std::vector<std::string> headersNotDrawn(const platform::Frame& frame,
                                                TamagotchiStuff::TgFeedingView& lab) {
    std::vector<std::string> faults;
    for (int category = 0; category < 3; ++category) {
        const std::string name = "header " + std::to_string(category);
        C2Inventory* inventory = lab.petInventory(category);
        TabButton* header = inventory != nullptr ? inventory->button() : nullptr;
        Kit::Image* picture = header != nullptr ? header->firstImage(header->currentLayer()) : nullptr;
        if (picture == nullptr) {
            faults.push_back(name + " has no picture to draw");
            continue;
        }
        if (header->mFont && header->mFont->StringWidth(header->mHeaderText) > header->mTextBox.mWidth)
            faults.push_back(name + "'s label is " +
                             std::to_string(header->mFont->StringWidth(header->mHeaderText)) +
                             " px wide, its box " + std::to_string(header->mTextBox.mWidth));
        const Kit::Point at = header->GetAbsPos();
        int looked = 0;
        int matching = 0;
        const int y = header->mHeight - 5;
        for (int x = header->mWidth / 3; x < header->mWidth * 2 / 3; x += 3) {
            const Kit::Color want = readImagePixel(picture, x, y);
            if (want.mAlpha != 255 || at.mX + x < 0 || at.mY + y < 0 || at.mX + x >= frame.width ||
                at.mY + y >= frame.height)
                continue;
            ++looked;
            const std::uint32_t got = frame.At(at.mX + x, at.mY + y);
            const auto near = [](std::uint32_t argb, int shift, int value) {
                return std::abs(static_cast<int>((argb >> shift) & 0xFFu) - value) <= 48;
            };
            if (near(got, 16, want.mRed) && near(got, 8, want.mGreen) && near(got, 0, want.mBlue)) ++matching;
        }
        if (looked == 0 || matching * 4 < looked * 3)
            faults.push_back(name + " at (" + std::to_string(at.mX) + ", " + std::to_string(at.mY) +
                             ") is not on the screen: " + std::to_string(matching) + " of " +
                             std::to_string(looked) + " pixels are its picture's");
    }
    return faults;
}

// The pet screen's close button (126), among the widgets under `container`.
inline Kit::Widget* closeButton(Kit::WidgetContainer& container) {
    for (Kit::Widget* widget : container.mWidgets) {
        if (auto* button = dynamic_cast<Kit::ButtonWidget*>(widget);
            button != nullptr && button->mId == TamagotchiStuff::TgFeedingView::kButtonClose)
            return button;
        if (Kit::Widget* found = closeButton(*widget)) return found;
    }
    return nullptr;
}

// What the pet data says on its queue, in order.
class PetMessages : public Messaging::MessageListener {
public:
    void onMessage(Messaging::Message& message) override { ids.push_back(message.mId); }
    [[nodiscard]] int count(int id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
    [[nodiscard]] bool heard(int id) const { return count(id) > 0; }
    std::vector<int> ids;
};

class PetRun : public tbapp_test::GameRunTest {
protected:
    static constexpr int kCloseButton = TamagotchiStuff::TgFeedingView::kButtonClose;

    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }
    void TearDown() override {
        pets().unsubscribeAll(&mHeard);
        GameRunTest::TearDown();
    }
    static TamagotchiStuff::TgData& pets() { return TamagotchiStuff::TgData::instance(); }

    // The game through its splash to the main menu, the pet screen built on the loading thread
    // (`App`: the game's application or a test's class over it).
    template <class App = TbApp> std::unique_ptr<App> startThroughTheSplash() {
        auto app = std::make_unique<App>("", mWiring);
        app->Init();
        app->LoadingThreadCompleted();
        windows().InjectActivation(true);
        pump(*app);
        EXPECT_TRUE(stepUntilShown(*app, "Main Menu", 6000));
        return app;
    }
    // The level entered, its start dialog clicked through, listening to the pet data. From here
    // on the run draws its chances from `seed` and counts the hint's recharge from 0: how long the
    // load and the journal took does not show in the frames.
    C2ISpyBoard* enterAndStart(TbApp& app, const std::string& level, unsigned seed = 61) {
        enterLevelAlone(app, level);
        platform::SRand(seed);
        Kit::SeedRand(seed);
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        if (board != nullptr && board->getShowObjectRecharger() != nullptr)
            board->getShowObjectRecharger()->resetRecharge();
        // The phone's idle times were rolled when the level started: rolled again from the seed.
        if (TamagotchiStuff::TgCellPhoneView* view = board != nullptr ? phoneView(*board) : nullptr)
            view->reset();
        EXPECT_NE(board, nullptr);
        if (board == nullptr) return nullptr;
        (void)clickThroughDialog(app, [&] { return board->gameplayStartDone(); });
        EXPECT_TRUE(board->gameplayStartDone());
        pets().unsubscribeAll(&mHeard);
        mHeard.ids.clear();
        pets().subscribeRange(300, 321, false, &mHeard);
        return board;
    }
    static TamagotchiStuff::TgCellPhoneView* phoneView(C2ISpyBoard& board) {
        CellPhone* phone = board.cellPhone();
        return phone != nullptr ? dynamic_cast<TamagotchiStuff::TgCellPhoneView*>(phone->petView()) : nullptr;
    }
    static TamagotchiStuff::TamaOpenEffect* openEffect(C2ISpyBoard& board) {
        return dynamic_cast<TamagotchiStuff::TamaOpenEffect*>(board.petOpenEffect());
    }
    // The middle of the phone's screen, where the pet shows.
    static Kit::Point onPhonePet(C2ISpyBoard& board) {
        CellPhone* phone = board.cellPhone();
        const Kit::Point at = phone->GetAbsPos();
        const Kit::Rect& screen = phone->visibleArea();
        return {at.mX + screen.mX + screen.mWidth / 2, at.mY + screen.mY + screen.mHeight / 2};
    }
    // The pet screen's close button (126), among the widgets of the tree.
    static Kit::Widget* closeButton(Kit::WidgetContainer& container) {
        return pet_run::closeButton(container);
    }
    // An item carried from its tab to a pet as the player does it: a press on the entry takes it
    // (its picture then follows the pointer), the pointer travels to the pet in steps, and the
    // press there uses it (the interface applies a held item on the press over the scene).
    void carry(TbApp& app, Kit::Point from, Kit::Point to, int steps = 8) {
        click(app, from);
        for (int i = 1; i <= steps; ++i)
            hoverAt(app, from.mX + (to.mX - from.mX) * i / steps, from.mY + (to.mY - from.mY) * i / steps);
        click(app, to);
    }
    // The centre of an entry's icon of a pet inventory on screen (the first by default).
    static Kit::Point onEntry(C2Inventory& inventory, std::size_t index = 0) {
        const Kit::Point at = inventory.GetAbsPos();
        const Kit::Point cell = inventory.cellOrigin(static_cast<int>(index));
        const auto& entry = *inventory.entries().at(index);
        return {at.mX + cell.mX + entry.iconX + entry.iconWidth / 2,
                at.mY + cell.mY + entry.iconY + entry.iconHeight / 2};
    }
    static Kit::Point onFirstEntry(C2Inventory& inventory) { return onEntry(inventory, 0); }

    // One wish served as a player serves it after reading the pets' tooltips: for the first freed
    // pet with a live wish that an item of the pet screen can serve, that wish's tab is clicked and
    // the item carried onto the pet. False when there is no such wish now.
    bool serveAWish(TbApp& app, TamagotchiStuff::TgFeedingView& lab) {
        for (const auto& pet : pets().pets()) {
            if (!pet->mFreed || pet->liveWishCount() == 0) continue;
            const std::string type = pet->wishes().front()->type;
            C2Inventory* inventory = lab.petInventory(TamagotchiStuff::TgFeedingView::categoryOf(type));
            if (inventory == nullptr) continue;
            for (std::size_t i = 0; i < inventory->entries().size(); ++i) {
                const TamagotchiStuff::TgItem* item = pets().findItemByName(inventory->entries()[i]->name);
                if (item == nullptr || !item->servesWish(type) || !item->isForPet(pet->mName)) continue;
                ispy::Object* target = lab.getLevel()->findObject(pet->mName);
                if (target == nullptr) return false;
                click(app, screenCentre(*inventory->button()));
                carry(app, onEntry(*inventory, i), pointOn(target));
                return true;
            }
        }
        return false;
    }
    // The pets cared for as a player does, wish after wish as they come, until the care phase is
    // over (301) or `bound` updates have passed; whether it ended.
    bool careUntilContent(TbApp& app, TamagotchiStuff::TgFeedingView& lab, int bound) {
        for (int i = 0; i < bound && !mHeard.heard(TamagotchiStuff::kMsgCarePhaseOver); ++i)
            if (!serveAWish(app, lab)) tbapp_test::stepGame(app, i);
        return mHeard.heard(TamagotchiStuff::kMsgCarePhaseOver);
    }

    PetMessages mHeard;
};

} // namespace pet_run
