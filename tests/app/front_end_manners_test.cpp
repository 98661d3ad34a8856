// What a player sees and can do on the front end's screens, played on data/ through the input
// queue: the market's tutorial tips on the screen beside what their spotlight shows, the keys
// of the boxes (Escape cancels, Enter confirms), the player list and the name field, a click on a
// menu button under a resting pointer, the locked entries of the extras and the credits' lines.

#include "effects/four_state_button.h"
#include "framework/widgets/edit_widget.h"
#include "framework/widgets/hyperlink_widget.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/task_shower.h"
#include "menus/c2_main_menu.h"
#include "menus/credits.h"
#include "menus/dialogs/confirm_dialog.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/options_dialog.h"
#include "menus/dialogs/player_name_dialog.h"
#include "menus/dialogs/select_player_dialog.h"
#include "render/fonts/font.h"
#include "story/tutorial/tutorial_sequence.h"
#include "tests/app/scripted_run.h"

#include "game/game_profile.h"
#include "game/game_profiles.h"
#include "game/texts.h"
#include "hidden_object/ispy_button.h"
#include "menus/menu_lists.h"
#include "scene/layer.h"

#include "platform/headless_window_system.h"
#include "platform/window_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tbapp_test::GameRunTest;
using tbapp_test::stepGame;

const std::string kMannersMarket = "(01)_Tollamberine_01_Fruits";

class FrontEndManners : public GameRunTest {
protected:
    static bool inside(const Kit::Rect& outer, const Kit::Rect& inner) {
        return inner.mX >= outer.mX && inner.mY >= outer.mY &&
               inner.mX + inner.mWidth <= outer.mX + outer.mWidth &&
               inner.mY + inner.mHeight <= outer.mY + outer.mHeight;
    }
    static bool overlaps(const Kit::Rect& a, const Kit::Rect& b) {
        return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
               b.mY < a.mY + a.mHeight;
    }
    static Kit::Rect onScreen(Kit::Widget& w) {
        const Kit::Point at = w.GetAbsPos();
        return {at.mX, at.mY, w.mWidth, w.mHeight};
    }

    // The topmost box of a kind on the manager's top level, or null.
    template <class Box> static Box* topBox(TbApp& app) {
        Box* found = nullptr;
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            if (auto* box = dynamic_cast<Box*>(widget)) found = box;
        return found;
    }
    // A box of a kind shown and done sliding in (null, with a failure, when none comes).
    template <class Box> Box* boxShown(TbApp& app) {
        Box* box = nullptr;
        const bool shown = stepUntil(
            app,
            [&] {
                box = topBox<Box>(app);
                return box != nullptr && !box->isAppearing();
            },
            300);
        EXPECT_TRUE(shown);
        return shown ? box : nullptr;
    }
    template <class Box> bool boxGone(TbApp& app) {
        return stepUntil(
            app, [&] { return topBox<Box>(app) == nullptr; }, 300);
    }
    void pressKey(TbApp& app, int key) {
        windows().InjectKeyPress(key);
        pump(app);
        stepGame(app, 0);
    }
    void typeText(TbApp& app, const std::string& text) {
        windows().InjectText(text);
        pump(app);
        stepGame(app, 0);
    }
    // Hover, then a click on a scene button.
    void pressSceneButton(TbApp& app, ISpyButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->shownLayer(), nullptr);
        const Kit::Rect r = button->shownLayer()->getBounds();
        hoverAt(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        click(app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    }
    void pressWidget(TbApp& app, Kit::Widget* widget) {
        ASSERT_NE(widget, nullptr);
        const Kit::Point p = screenCentre(*widget);
        hoverAt(app, p.mX, p.mY);
        click(app, p);
    }
    Kit::Widget* focus(TbApp& app) { return app.GetWidgetManager()->mFocusWidget; }
};

// The market's tutorial: the first tip speaks of the task panel while the spotlight shows the
// panel, the second of the stalls while it shows a stall; every tip lies wholly on the screen,
// off its spotlight, its text in the parchment colour of the game's other tips (the file's
// colour read red, green, blue, alpha).
TEST_F(FrontEndManners, TheMarketTutorialShowsEachTipOnTheScreenBesideItsSpotlight) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, kMannersMarket);
    auto* board = dynamic_cast<C2ISpyBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    const auto tutorial = [&] { return dynamic_cast<TutorialSequence*>(board->tutorial()); };
    (void)clickThroughDialog(*app, [&] { return tutorial() != nullptr && tutorial()->isRunning(); });
    TutorialSequence* player = tutorial();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isRunning());
    EXPECT_EQ(player->holder().mTextColor, Kit::Color(244, 236, 216, 255));
    ASSERT_NE(board->taskPanel(), nullptr);
    const Kit::Rect panel = onScreen(*board->taskPanel());
    const Kit::Rect screen(0, 0, app->mWidth, app->mHeight);

    const auto& groups = player->groups(player->currentSequence());
    ASSERT_EQ(groups.size(), 2u);
    const char* texts[] = {"task panel", "stalls"};
    for (int group = 0; group < 2; ++group) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(stepUntil(
            *app,
            [&] {
                return player->currentGroup() == group && !player->holder().tips().empty() &&
                       !player->holder().isTyping();
            },
            600));
        (void)drawFrame(*app); // a frame lays its text out, and grows to it, when first drawn
        const Kit::Rect spot = groups[static_cast<std::size_t>(group)]->spot;
        if (group == 0) {
            EXPECT_TRUE(inside(spot, panel))
                << panel.mX << "," << panel.mY << " " << panel.mWidth << "x" << panel.mHeight;
        }
        ASSERT_EQ(player->holder().tips().size(), 1u);
        const ToolTipRequest& tip = player->holder().tips().front();
        EXPECT_NE(tip.text.find(texts[group]), std::string::npos) << tip.text;
        const Kit::Rect frame = onScreen(*tip.frame);
        EXPECT_TRUE(inside(screen, frame))
            << frame.mX << "," << frame.mY << " " << frame.mWidth << "x" << frame.mHeight;
        EXPECT_FALSE(overlaps(frame, spot));
        click(*app, spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2);
    }
    EXPECT_TRUE(clickThroughSequence(*app, player));
}

} // namespace

namespace {

// Escape cancels and Enter confirms in the boxes that have no keys of their own: the options box
// closes on Escape and the menu has the keys again; the exit question answers no to Escape; the
// name box's error box closes on Enter and leaves the name box as it was, its field taking the
// keys; the pause menu resumes on Escape.
TEST_F(FrontEndManners, EscapeCancelsAndEnterConfirmsInTheBoxes) {
    auto app = startActiveAtTheMainMenu();
    answerPrompt(*app, "Ann");
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);

    pressSceneButton(*app, shownMenu->findButton(101));
    auto* options = boxShown<OptionsDialog>(*app);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(focus(*app), options);
    pressKey(*app, platform::VK_ESCAPE);
    EXPECT_TRUE(boxGone<OptionsDialog>(*app));
    EXPECT_EQ(focus(*app), shownMenu);

    pressSceneButton(*app, shownMenu->findButton(102));
    ASSERT_NE(boxShown<ConfirmDialog>(*app), nullptr);
    pressKey(*app, platform::VK_ESCAPE);
    EXPECT_TRUE(boxGone<ConfirmDialog>(*app));
    EXPECT_FALSE(app->shutdownRequested);
    EXPECT_EQ(menu(*app), shownMenu);

    // A new player named like the one there: the error box; Enter closes it (it used to reach
    // the name field under it, which asked again).
    pressSceneButton(*app, shownMenu->findButton(104));
    SelectPlayerDialog* players = shownMenu->playersDialog();
    ASSERT_NE(players, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !players->isAppearing(); }, 300));
    pressWidget(*app, players->button(1));
    auto* name = boxShown<PlayerNameDialog>(*app);
    ASSERT_NE(name, nullptr);
    typeText(*app, "ann");
    pressKey(*app, platform::VK_RETURN);
    auto* error = boxShown<ConfirmDialog>(*app);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->cancelButton(), nullptr);
    EXPECT_EQ(focus(*app), error) << "focus";
    pressKey(*app, platform::VK_RETURN);
    EXPECT_TRUE(boxGone<ConfirmDialog>(*app));
    EXPECT_EQ(topBox<PlayerNameDialog>(*app), name);
    EXPECT_EQ(focus(*app), name->editField());
    EXPECT_EQ(name->editField()->GetText(), "ann");
    EXPECT_EQ(app->profiles->count(), 1);
}

TEST_F(FrontEndManners, EscapeResumesFromThePauseMenu) {
    auto app = startActiveAtTheMainMenu();
    enterLevelAlone(*app, kMannersMarket);
    auto* board = dynamic_cast<BaseBoard*>(app->getCurrentWidget());
    ASSERT_NE(board, nullptr);
    (void)clickThroughDialog(*app,
                             [&] { return board->tutorial() != nullptr && board->tutorial()->isRunning(); });
    EXPECT_TRUE(clickThroughSequence(*app, board->tutorial()));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return board->isPlayable(); }, 300));
    pressKey(*app, platform::VK_ESCAPE);
    auto* pause = boxShown<GameMenuBoard>(*app);
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(board->pauseCount(), 1);
    pressKey(*app, platform::VK_ESCAPE);
    EXPECT_TRUE(boxGone<GameMenuBoard>(*app));
    EXPECT_EQ(board->pauseCount(), 0);
    EXPECT_EQ(focus(*app), board->boardWidget());
}

// The player list: the question before a deletion names the player chosen; the last player
// cannot be deleted, and a message box says so.
TEST_F(FrontEndManners, ThePlayerListNamesWhomItDeletesAndSaysWhyTheLastOneStays) {
    auto app = startActiveAtTheMainMenu();
    answerPrompt(*app, "Ann");
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);
    pressSceneButton(*app, shownMenu->findButton(104));
    SelectPlayerDialog* players = shownMenu->playersDialog();
    ASSERT_NE(players, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !players->isAppearing(); }, 300));

    pressWidget(*app, players->button(2));
    auto* why = boxShown<MessageDlg>(*app);
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(why->question().text, app->texts->getText(SelectPlayerDialog::kLastProfileText));
    pressKey(*app, platform::VK_RETURN);
    EXPECT_TRUE(boxGone<MessageDlg>(*app));
    EXPECT_EQ(app->profiles->count(), 1);

    pressWidget(*app, players->button(1));
    ASSERT_NE(boxShown<PlayerNameDialog>(*app), nullptr);
    typeText(*app, "Bob");
    pressKey(*app, platform::VK_RETURN);
    ASSERT_TRUE(boxGone<PlayerNameDialog>(*app));
    ASSERT_EQ(app->profiles->count(), 2);
    stepGame(*app, 0);
    // The rows: Bob (new, first), Ann; Ann chosen, then delete.
    ASSERT_GE(players->rows().size(), 2u);
    pressWidget(*app, players->rows()[1].get());
    EXPECT_EQ(players->selectedIndex(), 1);
    pressWidget(*app, players->button(2));
    auto* question = boxShown<ConfirmDialog>(*app);
    ASSERT_NE(question, nullptr);
    EXPECT_NE(question->question().text.find("Ann"), std::string::npos) << question->question().text;
    pressKey(*app, platform::VK_ESCAPE);
    EXPECT_TRUE(boxGone<ConfirmDialog>(*app));
    EXPECT_EQ(app->profiles->count(), 2);
    pressWidget(*app, players->button(2));
    ASSERT_NE(boxShown<ConfirmDialog>(*app), nullptr);
    pressKey(*app, platform::VK_RETURN);
    EXPECT_TRUE(boxGone<ConfirmDialog>(*app));
    ASSERT_EQ(app->profiles->count(), 1);
    EXPECT_EQ(app->profiles->at(0)->playerName, "Bob");
}

} // namespace

namespace {

// The extras' second column appears under a pointer that rests where the credits button comes:
// a press there, with no move before it, opens the credits.
TEST_F(FrontEndManners, AMenuButtonTakesAPressUnderAPointerThatRestedThereAsItAppeared) {
    auto app = startActiveAtTheMainMenu();
    answerPrompt(*app, "Ann");
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);
    ISpyButton* credits = shownMenu->findButton(152);
    ASSERT_NE(credits, nullptr);
    ASSERT_NE(credits->shownLayer(), nullptr);
    const Kit::Rect r = credits->shownLayer()->getBounds();
    pressSceneButton(*app, shownMenu->findButton(151));
    ASSERT_FALSE(shownMenu->magicStickReady());
    moveTo(*app, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownMenu->magicStickReady(); }, 300));
    stepGame(*app, 0);
    windows().InjectMouseButton(platform::MouseButton::Left, true);
    windows().InjectMouseButton(platform::MouseButton::Left, false);
    pump(*app);
    stepGame(*app, 0);
    EXPECT_TRUE(shownMenu->isFrozen());
    ASSERT_NE(shownMenu->credits(), nullptr);
    EXPECT_TRUE(stepUntil(
        *app, [&] { return shownMenu->credits()->mParent != nullptr; }, 300));
}

} // namespace

namespace {

// What a new player cannot open yet looks locked: the web cam in the extras' column, and the
// entries of the movie and mini-game lists, each showing its locked layer and its caption in the
// disabled colour; what is open shows its plain look.
TEST_F(FrontEndManners, LockedExtrasLookLocked) {
    auto app = startActiveAtTheMainMenu();
    answerPrompt(*app, "Ann");
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);
    pressSceneButton(*app, shownMenu->findButton(151));
    ASSERT_TRUE(stepUntil(
        *app, [&] { return shownMenu->magicStickReady(); }, 300));
    const auto look = [](ISpyButton* button) {
        return button != nullptr && button->shownLayer() != nullptr ? button->shownLayer()->getName()
                                                                    : std::string();
    };
    struct Case {
        const char* what;
        ISpyButton* button;
        const char* layer;
    };
    ASSERT_NE(shownMenu->miniGames(), nullptr);
    ASSERT_NE(shownMenu->movieList(), nullptr);
    const Case cases[] = {
        {"web cam", shownMenu->findButton(154), "b_webcam_d"},
        {"extras, pressed", shownMenu->findButton(151), "b_extras_d"},
        {"credits", shownMenu->findButton(152), "b_credits"},
        {"first movie", shownMenu->movieList()->findButton(201), "m_first_d"},
        {"a mini-game", shownMenu->miniGames()->findButton(303), "g_third_d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(look(c.button), c.layer);
        EXPECT_EQ(c.button->isDisabled(), std::string(c.layer).ends_with("_d"));
    }
}

} // namespace

namespace {

// The credits' picture and lines stand centred on their column, one under the other.
TEST_F(FrontEndManners, TheCreditLinesStandCentredOnTheirColumn) {
    auto app = startActiveAtTheMainMenu();
    C2MainMenu* shownMenu = menu(*app);
    ASSERT_NE(shownMenu, nullptr);
    ASSERT_NE(shownMenu->credits(), nullptr);
    CreditsLayer* column = shownMenu->credits()->layer;
    ASSERT_NE(column, nullptr);
    ASSERT_GE(column->allGraphics.size(), 3u);
    for (const graphic::GraphicPtr& line : column->allGraphics) {
        const Kit::Rect r = line->getScreenRect();
        EXPECT_NEAR(r.mX + r.mWidth / 2, app->mWidth / 2, 2) << r.mX << " " << r.mWidth;
    }
}

} // namespace

namespace {

// The name field takes letters (accented ones too), digits and "_" up to 11 characters; a blank,
// a hyphen and a twelfth character are refused, and a line under the field says why.
TEST_F(FrontEndManners, TheNameFieldSaysWhyItRefusesAKey) {
    auto app = startActiveAtTheMainMenu();
    ASSERT_TRUE(stepUntil(
        *app, [&] { return menu(*app) != nullptr && menu(*app)->buttonsReady(); }, 300));
    PlayerNameDialog* prompt = menu(*app)->playerNameDialog();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return !prompt->isAppearing(); }, 300));
    EXPECT_TRUE(prompt->refusal().empty());
    ASSERT_NE(prompt->editField()->mFont, nullptr);
    EXPECT_GT(prompt->editField()->mFont->StringWidth(std::wstring(1, L'\u00EB')), 0);
    typeText(*app, "Zo\xC3\xAB A");
    EXPECT_EQ(prompt->editField()->GetText(), "Zo\xC3\xAB"
                                              "A");
    EXPECT_EQ(prompt->refusal(), app->texts->getText(PlayerNameDialog::kCharsRefusedText));
    typeText(*app, "nn-Marie_12");
    EXPECT_EQ(prompt->editField()->GetText(), "Zo\xC3\xAB"
                                              "AnnMarie");
    EXPECT_EQ(prompt->refusal(), app->texts->getText(PlayerNameDialog::kLengthRefusedText));
    // The reason goes after a few seconds.
    seconds(*app, 3.5f);
    EXPECT_TRUE(prompt->refusal().empty());
    pressKey(*app, platform::VK_RETURN);
    ASSERT_TRUE(stepUntil(
        *app, [&] { return menu(*app)->playerNameDialog() == nullptr; }, 500));
    EXPECT_EQ(app->profiles->getActive()->playerName, "Zo\xC3\xAB"
                                                      "AnnMarie");
}

} // namespace
