/*
 * The dialog works on its own copy of five numbers, mValues, with the budget at index 0 and the
 * counts of goods 1 to 4 at their own ids. The constructor fills it from the board, pickers
 * propose changes through onPlusMinus, Draw prints it and Continue writes it back, so the board
 * learns of no purchase before Continue. Each picker also keeps its own count for its bar; it is
 * seeded when the picker joins the widget manager and must then move by the same change as
 * mValues. File positions are relative to the panel, and both Draw and Resize add panelOrigin to
 * them.
 */
#include "menus/dialogs/shop_dialog.h"

#include "base/logic_tick.h"
#include "boards/board_app.h"
#include "boards/board_seam_creators.h"
#include "effects/four_state_button.h"
#include "framework/widgets/widget_manager.h"
#include "game/app_images.h"
#include "game/base_app.h"
#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/interface_resources.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "menus/dialogs/dialog_text.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <climits>
#include <cstdio>

namespace {

constexpr const char* kHelpTopic = "shop";
constexpr const char* kParticlesPath = "ps/fon_pause.ps";
// Where the pickers stand on the panel: one column, the fourth a little lower.
constexpr int kPickerX = 324;
constexpr int kPickerY[ShopDialog::kPickerCount] = {123, 184, 244, 325};
constexpr int kRelaxedImageX = 53;
constexpr int kRelaxedImageY = 308;
// This is both the index into mValues and the picker id; the picker itself sits one slot lower, at
// mPickers[3].
constexpr int kMinutesGood = 4;

// The size comes from the normal picture, so a button without one becomes 0 by 0. Null is accepted
// because the buttons exist only when the shop file has loaded.
void placeButton(FourStateButton* button, int x, int y) {
    if (button == nullptr) return;
    const Kit::Image* normal = button->mButtonImage.get();
    button->Resize(x, y, normal != nullptr ? normal->GetWidth() : 0,
                   normal != nullptr ? normal->GetHeight() : 0);
}

} // namespace

ShopDialog::ShopDialog(BaseApp* app, ShopBoardInterface* board, const std::string& path)
    : ShopDialogBase(app), mBoard(board) {
    mHasTransparencies = true;
    ownItself();
    BaseApp* game = boards::orRunningApp(app);
    GameProfile* profile = activeProfileOf(game);
    // Read once and kept for the dialog's life. It has to be known before the pickers are made,
    // since it decides whether the fourth one exists.
    mRelaxed = profile != nullptr && profile->relaxed;

    const XmlDocument doc(path);
    if (doc.isLoaded()) {
        loadBackground(doc);
        mContinueButton.reset(
            createButtonFromXml("BUTTON_CONTINUE", doc, kContinue, "continue_button", mContinueButtonPos));
        mHelpButton.reset(createButtonFromXml("BUTTON_HELP", doc, kHelp, "help_button", mHelpButtonPos));
        // Text node, rectangle and value share one index: "Text0" places the budget, "Text3" the
        // count of good 3.
        for (int i = 0; i < kValueCount; ++i) {
            const XmlNode text = doc.child("Text" + std::to_string(i));
            mValueRects[static_cast<std::size_t>(i)] =
                Kit::Rect(text.getInt("x"), text.getInt("y"), text.getInt("w"), text.getInt("h"));
            mValues[static_cast<std::size_t>(i)] = mBoard != nullptr ? mBoard->getPickerValue(i) : 0;
        }
        // Ids start at 1 because 0 is the budget, so good 2 lies in slot 1. A relaxed profile
        // leaves slot 3 null, and loops over mPickers must test for that.
        for (int good = 1; good <= kPickerCount; ++good)
            if (good != kMinutesGood || !mRelaxed)
                mPickers[static_cast<std::size_t>(good - 1)] = std::make_unique<SliderPlusMinus>(good, this);
        const XmlNode help = doc.child("Help");
        if (help.isValid() && boardSeamCreators().createTutorialSequence) {
            mHelpSequence = boardSeamCreators().createTutorialSequence();
            if (mHelpSequence)
                for (XmlNode sequence = help.child("Sequence"); sequence.isValid(); sequence.next())
                    mHelpSequence->loadSequence(sequence);
        }
        mRelaxedImage = loadImage(doc.child("RelaxedMode").getString("path"));
    } else {
        logDialogProblem(game, "Shop file not loaded: " + path);
    }
    mMinutesText = game != nullptr && game->texts ? game->texts->getText("MINUTES") : std::string("MINUTES");

    // The flag has to be read before the next statement sets it; the other way round the help
    // would never open by itself. With no profile there is nothing to remember it, so the help
    // opens each time.
    mShowHelpOnOpen = profile == nullptr || !profile->isHelpSeen(kHelpTopic);
    if (profile != nullptr) profile->setHelpSeen(kHelpTopic, true);

    mParticles.reset(new ParticlesWrapper(kParticlesPath));
    // The file's coordinates are centred on the screen.
    mParticles->moveByHalfScreen();
    mParticles->restart();
    boards::playSound("pause");
}

ShopDialog::~ShopDialog() {
    // The help player leaves the shop before the shop's widget part goes.
    mHelpSequence.reset();
}

SliderPlusMinus* ShopDialog::picker(int good) const {
    return good >= 1 && good <= kPickerCount ? mPickers[static_cast<std::size_t>(good - 1)].get() : nullptr;
}

// Draw asks for this at each call, whereas the buttons and pickers take it only when Resize runs.
Kit::Point ShopDialog::panelOrigin() const {
    const Kit::Point offset = slideOffset();
    return Kit::Point(offset.mX + mPanelX, offset.mY + mPanelY);
}

void ShopDialog::AddedToManager(Kit::WidgetManager* manager) {
    ShopDialogBase::AddedToManager(manager);
    if (manager == nullptr) return;
    if (mContinueButton) manager->AddWidget(mContinueButton.get());
    if (mHelpButton) manager->AddWidget(mHelpButton.get());
    for (auto& picker : mPickers) {
        if (!picker) continue;
        manager->AddWidget(picker.get());
        // The value is looked up by picker id, not by slot: the picker in slot 0 has id 1 and
        // takes mValues[1], not the budget.
        picker->pickerValue = mValues[static_cast<std::size_t>(picker->pickerId())];
    }
}

// The manager was given plain pointers to widgets this dialog owns, so they are taken out here,
// before the dialog itself leaves.
void ShopDialog::RemovedFromManager(Kit::WidgetManager* manager) {
    Kit::RemoveFromParent(mContinueButton.get());
    Kit::RemoveFromParent(mHelpButton.get());
    for (auto& picker : mPickers)
        Kit::RemoveFromParent(picker.get());
    ShopDialogBase::RemovedFromManager(manager);
}

void ShopDialog::Update() {
    ShopDialogBase::Update();
    // The flag is cleared on the first tick after the slide-in, so the help starts by itself once;
    // later starts come from the help button.
    if (!isAppearing() && mShowHelpOnOpen) {
        startHelp();
        mShowHelpOnOpen = false;
    }
    if (mParticles) mParticles->update(Kit::kTickSeconds);
}

void ShopDialog::startHelp() {
    // In the widget manager, above the shop: the tooltips are not the shop's children.
    if (mHelpSequence) mHelpSequence->startSequence(0, mWidgetManager, &mHelpRedirector);
}

void ShopDialog::Draw(Kit::Graphics* g) {
    if (mParticles) mParticles->draw(g);
    const Kit::Point origin = panelOrigin();
    if (mBackground) g->DrawImage(mBackground.get(), origin.mX, origin.mY);
    g->SetColor(kTextColor);
    BaseApp* game = boards::orRunningApp(mApp);
    if (game != nullptr && game->buttonParams) g->SetFont(game->buttonParams->mFont);
    char text[64];
    for (int i = 0; i < kValueCount; ++i) {
        if (i == kMinutesGood && mRelaxed) continue;
        // The unit text follows the number with no space of its own: 3 with the fallback text
        // gives "3MINUTES". A longer result is cut to 63 characters by the buffer size.
        if (i == kMinutesGood)
            std::snprintf(text, sizeof text, "%d%s", mValues[static_cast<std::size_t>(i)],
                          mMinutesText.c_str());
        else
            std::snprintf(text, sizeof text, "%d", mValues[static_cast<std::size_t>(i)]);
        // A copy is moved, because mValueRects must stay relative to the panel; shifting the
        // stored rectangle would add the origin again at each draw.
        Kit::Rect rect = mValueRects[static_cast<std::size_t>(i)];
        rect.mX += origin.mX;
        rect.mY += origin.mY;
        g->WriteWordWrapped(rect, std::string(text), -1, 0);
    }
    if (mRelaxed && mRelaxedImage)
        g->DrawImage(mRelaxedImage.get(), origin.mX + kRelaxedImageX, origin.mY + kRelaxedImageY);
}

void ShopDialog::Resize(int x, int y, int width, int height) {
    ShopDialogBase::Resize(x, y, width, height);
    const Kit::Point origin = panelOrigin();
    placeButton(mContinueButton.get(), origin.mX + mContinueButtonPos.mX, origin.mY + mContinueButtonPos.mY);
    placeButton(mHelpButton.get(), origin.mX + mHelpButtonPos.mX, origin.mY + mHelpButtonPos.mY);
    // Pickers use the fixed column instead of file positions. With the panel origin at (100, 50),
    // good 2 lands at (424, 234).
    for (int i = 0; i < kPickerCount; ++i)
        if (SliderPlusMinus* p = mPickers[static_cast<std::size_t>(i)].get())
            p->Resize(origin.mX + kPickerX, origin.mY + kPickerY[i], SliderPlusMinus::kWidth,
                      SliderPlusMinus::kHeight);
}

void ShopDialog::setPanelPosition(int x, int y) {
    ShopDialogBase::setPanelPosition(x, y);
    // The bounds are unchanged; the call is made because the buttons and pickers get their places
    // only in Resize.
    Resize(mX, mY, mWidth, mHeight);
}

int ShopDialog::unitPrice(int good) {
    switch (good) {
    case 1:
        return 6;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 12;
    default:
        return 1;
    }
}

// Both new numbers are worked out before either is stored, so a refusal leaves budget and count as
// they were. With a budget of 13, one unit of good 4 leaves 1, and a second would give -11 and is
// refused. A change of -1 sells: good 1 then returns 6 to the budget. On true the picker adds the
// same change to its own count.
bool ShopDialog::onPlusMinus(int pickerId, int& change) {
    if (pickerId < 1 || pickerId > kPickerCount) return false;
    int& budget = mValues[0];
    // Prices are all above 0, so the range test below would refuse this too; the early exit would
    // matter on its own only for a free good.
    if (change > 0 && budget == 0) return false;
    if (pickerId == kMinutesGood && mRelaxed) return false;
    // The sums are done in long long so that a result beyond int is caught by the test below
    // instead of overflowing first.
    const long long newBudget =
        static_cast<long long>(budget) - static_cast<long long>(change) * unitPrice(pickerId);
    const long long newCount = static_cast<long long>(mValues[static_cast<std::size_t>(pickerId)]) + change;
    if (newBudget < 0 || newCount < 0 || newBudget > INT_MAX || newCount > INT_MAX) return false;
    budget = static_cast<int>(newBudget);
    mValues[static_cast<std::size_t>(pickerId)] = static_cast<int>(newCount);
    return true;
}

void ShopDialog::ButtonDepress(int id) {
    // Sliding out counts too: the board must be resumed once.
    if (isAppearing() || isDisappearing()) return;
    if (id == kContinue) {
        // The numbers go back before resume is called, so the board goes on with the new counts.
        if (mBoard != nullptr)
            for (int i = 0; i < kValueCount; ++i)
                mBoard->setPickerValue(i, mValues[static_cast<std::size_t>(i)]);
        startDisappear();
        if (mBoard != nullptr) mBoard->resume();
    } else if (id == kHelp) {
        startHelp();
    }
}
