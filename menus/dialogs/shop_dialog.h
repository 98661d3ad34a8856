#pragma once

// ShopDialog: the shop a board opens before play goes on, read from "interface/shop.xml":
// "Background" (the panel), "continue_button" (id 0, "BUTTON_CONTINUE"), "help_button" (id 1,
// "BUTTON_HELP"), "Text0" … "Text4" (where the five numbers are written), "Help" (sequences of
// the help player) and "RelaxedMode" (the picture shown in place of the fourth good).
//
// The board gives five numbers: the budget and the counts of four goods. Four pickers buy or sell
// one unit at a fixed price (6, 2, 3 and 12); a purchase is refused at budget 0 and whenever it
// would leave the budget or a count below 0; the fourth good (minutes of play) has no picker in a
// relaxed profile. Continue hands the five numbers back to the board, slides out and resumes it;
// the dialog then removes and deletes itself. The buttons are ignored from the slide-in until the
// slide-out has begun, so a second continue in the same tick cannot resume the board twice.
//
// The help opens by itself after the slide-in the first time a profile opens the shop. The help
// player joins the shop as a child, so its tips draw over the panel and go with the shop.
//
// The panel is not centred: its top-left is the position the opener sets (setPanelPosition),
// moved by the slide. Main thread only.

#include "boards/base_board.h"
#include "boards/board_handlers.h"
#include "boards/board_seams.h"
#include "effects/particles_wrapper.h"
#include "menus/dialogs/slider_plus_minus.h"

#include <array>
#include <memory>
#include <string>

class FourStateButton;

class ShopDialog : public ShopDialogBase, public PlusMinusListener, public CharDialogTutorialFinishedHandler {
public:
    static constexpr int kValueCount = 5;
    static constexpr int kPickerCount = 4;
    static constexpr int kContinue = 0;
    static constexpr int kHelp = 1;
    static constexpr Kit::Color kTextColor{248, 224, 141, 255};

    // `board` is not owned and may be null (every value is then 0 and nothing is handed back).
    ShopDialog(BaseApp* app, ShopBoardInterface* board, const std::string& path);
    ~ShopDialog() override;

    void AddedToManager(Kit::WidgetManager* manager) override;
    void RemovedFromManager(Kit::WidgetManager* manager) override;
    // The slide step; after the slide-in the first-time help; the particles by 0.01 s.
    void Update() override;
    void Draw(Kit::Graphics* g) override;
    using ShopDialogBase::Resize;
    void Resize(int x, int y, int width, int height) override;
    void setPanelPosition(int x, int y) override;
    void onDisappeared() override { removeAndDelete(); }
    void ButtonDepress(int id) override;
    [[nodiscard]] bool onPlusMinus(int pickerId, int& change) override;

    // The unit price of a good (1 for an id outside 1..4).
    [[nodiscard]] static int unitPrice(int good);

    [[nodiscard]] int value(int index) const { return mValues[static_cast<std::size_t>(index)]; }
    // The picker of good 1..4, or null (the fourth in relaxed mode).
    [[nodiscard]] SliderPlusMinus* picker(int good) const;
    [[nodiscard]] bool relaxed() const { return mRelaxed; }
    [[nodiscard]] bool showHelpOnOpen() const { return mShowHelpOnOpen; }
    [[nodiscard]] TutorialSequenceInterface* helpSequence() const { return mHelpSequence.get(); }
    [[nodiscard]] FourStateButton* continueButton() const { return mContinueButton.get(); }
    [[nodiscard]] FourStateButton* helpButton() const { return mHelpButton.get(); }
    // The panel's top-left now (it follows the slide).
    [[nodiscard]] Kit::Point panelOrigin() const;

private:
    void startHelp();

    ShopBoardInterface* mBoard;
    std::unique_ptr<FourStateButton> mContinueButton;
    std::unique_ptr<FourStateButton> mHelpButton;
    Kit::Point mContinueButtonPos;
    Kit::Point mHelpButtonPos;
    boost::intrusive_ptr<Kit::Image> mRelaxedImage;
    std::array<Kit::Rect, kValueCount> mValueRects{};
    std::array<int, kValueCount> mValues{};
    std::array<std::unique_ptr<SliderPlusMinus>, kPickerCount> mPickers;
    std::string mMinutesText;
    std::unique_ptr<TutorialSequenceInterface> mHelpSequence;
    bool mShowHelpOnOpen = false;
    bool mRelaxed = false;
    HelpFinishedRedirector mHelpRedirector{this};
    ParticlesWrapperPtr mParticles;
};
