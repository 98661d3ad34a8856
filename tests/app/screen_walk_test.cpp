// Every level of data/levels.xml, entered from the developer level list as a player enters it, its
// opening played as a player plays it: the character dialogs and the tutorial clicked through,
// the pointer rested on every control of the in-game interface until its tooltip shows, the help
// opened and clicked through, every scene object with a remark for a click clicked once, the
// pause menu opened and closed; on the hall, the pet laboratory opened from the pets' invitation,
// its three tab headers looked at on the screen and pressed, and closed again. At every update
// the widget tree is looked at (tests/app/screen_check.h): a tooltip, tutorial box, dialog or
// button that leaves the 1024 × 768 screen, a tooltip box over the spot its arrow points at, an
// arrow short of its spot or pointing away from it, a dialog box over an interface control or a
// dialog tail away from its speaker fails the level's run, as does a help button whose press
// starts no help (or, on a level with a help of its own, starts another), a level of the story
// with no help button, a level that should
// write its goal and does not, a click on a scene object that has a remark but shows none (or
// one without its text, or hard to read on its bubble), a laboratory whose tab headers are not
// drawn or do not show their sheets, or a font the data names that the game cannot find.
//
// A fault that a level is known to have is listed below with what it is; the run stays strict
// about every other fault of that level. With QUENDAL_SCREEN_WALK_PICTURES naming a folder, the
// screen is written there as a picture where each phase ends and where a fault is first seen, so
// that what the walk found can be looked at.

#include "tests/app/pet_run.h"
#include "tests/app/screen_check.h"
#include "tests/app/scripted_run.h"

#include "boards/base_board.h"
#include "boards/game_menu_seam.h"
#include "boards/movie_board_ex.h"
#include "boards/tb_button.h"
#include "boards/tb_message_shower.h"
#include "boards/tooltip_widgets.h"
#include "boards/tooltiped_object.h"
#include "effects/four_state_button.h"
#include "game/level_factory.h"
#include "game/level_record.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "hidden_object/c2_inventory.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "hidden_object/ispy_base_board.h"
#include "menus/dialogs/game_menu_board.h"
#include "menus/dialogs/menu_board.h"
#include "minigames/tiles/hud/minigames_buttons.h"
#include "pet/feeding_view.h"
#include "pet/tama_open_effect.h"
#include "pet/tg_feeding_view.h"
#include "scene/flags.h"
#include "scene/interface_actions.h"
#include "scene/level.h"
#include "scene/object.h"
#include "story/dialogs/dialog_sequence.h"
#include "story/tutorial/tutorial_sequence.h"

#include "framework/widgets/list_widget.h"
#include "framework/widgets/widget_manager.h"
#include "platform/frame_sink.h"
#include "platform/window_messages.h"
#include "render/images/image_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Faults the game is known to show, by level: a fault of that level containing the pattern does
// not fail the run. Each names what is wrong; the line goes when the fault is mended.
struct KnownFault {
    const char* level;
    const char* pattern;
    const char* what;
};
const KnownFault kKnownFaults[] = {
    {"", "", ""}, // none known today
};

// What "?" plays on levels whose own help says how to play them: its sequence and the text id of
// its first frame. A scene level's shared help ("find it and click it") fits none of these tasks,
// nor does a board without a help.
struct OwnHelp {
    const char* level;
    const char* sequence;
    const char* text;
};
const OwnHelp kOwnHelps[] = {
    {"Sample Hall", "hall_help", "SAMPLE_HALL_HELP_TASKS"},
    {"Sample Rooms", "rooms_help", "SAMPLE_ROOMS_HELP_GARAGE"},
    {"Sample Juicer", "juicer_help", "SAMPLE_JUICER_HELP"},
    {"Sample Swap", "swap_help", "SAMPLE_SWAP_HELP"},
    {"Sample Parking", "parking_help", "SAMPLE_PARKING_HELP_CARS"},
    {"Sample Photo Robot", "photo_robot_help", "SAMPLE_PHOTO_ROBOT_HELP_BUTTON"},
    {"Sample Maze", "maze_help", "SAMPLE_MAZE_HELP_WALK"},
    {"Sample Flask", "flask_help", "SAMPLE_FLASK_HELP"},
    {"Sample Study", "study_help", "SAMPLE_STUDY_HELP_FLASK"},
    {"Sample Jigsaw", "jigsaw_help", "SAMPLE_JIGSAW_HELP"},
    {"Sample Workshop", "workshop_help", "SAMPLE_WORKSHOP_HELP_FUSES"},
    {"Sample Atelier", "atelier_help", "SAMPLE_ATELIER_HELP_POSTCARD"},
    {"Demo_A", "demo_a_help", "DEMO_A_HELP_KEY"},
    {"Demo_B", "demo_b_help", "DEMO_B_HELP_GEAR"},
    {"Ambience", "ambience_help", "AMBIENCE_HELP_MEADOW"},
};
const OwnHelp* ownHelpOf(const std::string& level) {
    for (const OwnHelp& help : kOwnHelps)
        if (level == help.level) return &help;
    return nullptr;
}

// The goal texts the board writes itself, by level, for the levels that started without one.
struct BoardGoal {
    const char* level;
    const char* text;
};
const BoardGoal kBoardGoals[] = {
    {"Sample Match3", "SAMPLE_MATCH3_GOAL"},
    {"Sample Swap", "SAMPLE_SWAP_GOAL"},
};

// The level on which the walk follows the pets' invitation into the pet laboratory: of the two
// levels that invite the player there, the one whose pet screen opens without its feeding
// tutorial (the verandah's first visit teaches feeding, which asks for items carried onto the
// cavy).
constexpr const char* kLaboratoryLevel = "Sample Hall";

bool known(const std::string& level, const std::string& fault) {
    for (const KnownFault& k : kKnownFaults)
        if (*k.pattern != '\0' && level == k.level && fault.find(k.pattern) != std::string::npos) return true;
    return false;
}

// The level names of data/levels.xml, in their order.
std::vector<std::string> levelNames() {
    std::ifstream in(std::string(PROJECT_DATA_DIR) + "/levels.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> names;
    const std::string all = text.str();
    const std::string tag = "<Level name=\"";
    for (std::size_t at = all.find(tag); at != std::string::npos; at = all.find(tag, at + 1)) {
        const std::size_t begin = at + tag.size();
        const std::size_t end = all.find('"', begin);
        if (end == std::string::npos) break;
        names.push_back(all.substr(begin, end - begin));
    }
    return names;
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name;
}

class ScreenWalk : public tbapp_test::GameRunTest, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // The pet as data/ has it: its screens are part of what a player sees.
        const std::string globals = readFile(std::string(PROJECT_DATA_DIR) + "/globals.xml");
        setPetFeature(globals.find("<Tama featureOn=\"1\"") != std::string::npos);
    }
    void TearDown() override {
        developerMode = false;
        GameRunTest::TearDown();
    }

    // The screen as a picture in QUENDAL_SCREEN_WALK_PICTURES, when that is set.
    void picture(TbApp& app, const std::string& what) {
        const char* folder = std::getenv("QUENDAL_SCREEN_WALK_PICTURES");
        if (folder == nullptr) return;
        app.GetWidgetManager()->MarkAllDirty();
        app.mForceRedraw = true;
        app.DrawDirty();
        const platform::Frame& shown = platform::GetHeadlessFrameSink().LastFrame();
        if (shown.width <= 0 || shown.height <= 0) return;
        std::string name = testName(testing::TestParamInfo<std::string>(GetParam(), 0));
        name += "_" + std::to_string(mPictures++) + "_" + what + ".png";
        tbapp_test::WriteOpaqueFrame(shown, std::string(folder) + "/" + name);
    }

    // One update, looked at.
    void step(TbApp& app) {
        tbapp_test::stepGame(app, mUpdates++);
        const std::size_t before = mFaults.size();
        for (std::string& fault : mCheck.look(app))
            mFaults.push_back(std::move(fault));
        if (mFaults.size() > before) picture(app, "fault");
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            countTips(widget);
    }
    void steps(TbApp& app, int count) {
        for (int i = 0; i < count; ++i)
            step(app);
    }
    void countTips(Kit::Widget* widget) {
        if (widget == nullptr || !widget->mVisible) return;
        if (dynamic_cast<ToolTipFrameDialog*>(widget) != nullptr) mTipsSeen = true;
        for (Kit::Widget* child : widget->mWidgets)
            countTips(child);
    }
    void clickAt(TbApp& app, Kit::Point p) {
        injectClick(app, p.mX, p.mY);
        step(app);
    }

    // The level is the shown one, nothing of its load left over it.
    static bool shown(TbApp& app, const std::string& level) {
        return app.currentLevelName == level && (!app.levelLoader || app.levelLoader->isFinished()) &&
               app.loadingScreen == nullptr && !loadingScreenOnTree(app) && !app.journalShown &&
               !app.transition && dynamic_cast<MenuBoard*>(app.getCurrentWidget()) == nullptr;
    }

    // A point of the widget where the tree finds it (or a widget inside it) under the pointer.
    static std::optional<Kit::Point> pointOn(TbApp& app, Kit::Widget& widget) {
        const Kit::Point at = widget.GetAbsPos();
        const auto inside = [&widget](Kit::Widget* found) {
            for (Kit::WidgetContainer* w = found; w != nullptr; w = w->mParent)
                if (w == &widget) return true;
            return false;
        };
        const int cx = at.mX + widget.mWidth / 2;
        const int cy = at.mY + widget.mHeight / 2;
        std::optional<Kit::Point> best;
        long bestDistance = 0;
        for (int y = std::max(at.mY, 0) + 1; y < std::min(at.mY + widget.mHeight, 768); y += 3)
            for (int x = std::max(at.mX, 0) + 1; x < std::min(at.mX + widget.mWidth, 1024); x += 3) {
                int wx = 0;
                int wy = 0;
                if (!inside(app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy))) continue;
                const long distance =
                    static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
                if (!best || distance < bestDistance) {
                    best = Kit::Point(x, y);
                    bestDistance = distance;
                }
            }
        return best;
    }

    static void visible(Kit::Widget* widget, const std::function<void(Kit::Widget&)>& each) {
        if (widget == nullptr || !widget->mVisible) return;
        each(*widget);
        for (Kit::Widget* child : widget->mWidgets)
            visible(child, each);
    }
    static std::vector<Kit::Widget*> findAll(TbApp& app, const std::function<bool(Kit::Widget&)>& wanted) {
        std::vector<Kit::Widget*> found;
        for (Kit::Widget* widget : app.GetWidgetManager()->mWidgets)
            visible(widget, [&](Kit::Widget& w) {
                if (wanted(w)) found.push_back(&w);
            });
        return found;
    }
    // The interface button with that id (the scene and mini-game interfaces' menu 10 and help 11).
    static Kit::Widget* interfaceButton(TbApp& app, int id) {
        const std::vector<Kit::Widget*> found = findAll(app, [id](Kit::Widget& w) {
            const auto* button = dynamic_cast<TbButton*>(&w);
            return button != nullptr && button->mId == id && !button->mDisabled;
        });
        return found.empty() ? nullptr : found.front();
    }
    // A tile mini-game's own menu or help button (its button widget's ids).
    static Kit::Widget* tileButton(TbApp& app, int id) {
        const std::vector<Kit::Widget*> found = findAll(app, [id](Kit::Widget& w) {
            const auto* button = dynamic_cast<Kit::ButtonWidget*>(&w);
            return button != nullptr && button->mId == id && !button->mDisabled &&
                   dynamic_cast<MinigamesButtons*>(button->mButtonListener) != nullptr;
        });
        return found.empty() ? nullptr : found.front();
    }

    // The character dialog showing, wherever its player stands in the tree.
    static DialogSequence* talking(TbApp& app) {
        const std::vector<Kit::Widget*> found = findAll(app, [](Kit::Widget& w) {
            auto* player = dynamic_cast<DialogSequence*>(&w);
            return player != nullptr && player->isShowing();
        });
        if (!found.empty()) return dynamic_cast<DialogSequence*>(found.front());
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        auto* player = board != nullptr ? dynamic_cast<DialogSequence*>(board->dialogs()) : nullptr;
        return player != nullptr && player->isShowing() ? player : nullptr;
    }
    // The tutorial or help sequence running, wherever its player joined the tree.
    static TutorialSequence* teaching(TbApp& app) {
        const std::vector<Kit::Widget*> found =
            findAll(app, [](Kit::Widget& w) { return dynamic_cast<TutorialSequence*>(&w) != nullptr; });
        if (!found.empty()) return dynamic_cast<TutorialSequence*>(found.front());
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        if (board == nullptr) return nullptr;
        for (TutorialSequenceInterface* sequence : {board->tutorial(), board->help()}) {
            auto* player = dynamic_cast<TutorialSequence*>(sequence);
            if (player != nullptr && (player->isRunning() || player->mParent != nullptr)) return player;
        }
        return nullptr;
    }

    // A click as a player gives one to what shows: a dialog's line button or bubble, a tutorial's
    // spot. Whether anything showed.
    bool clickWhatShows(TbApp& app, int tick) {
        if (DialogSequence* player = talking(app)) {
            if (tick % 15 == 0 && !player->bubbles().empty()) {
                Kit::Widget* target = player->bubbles().back().get();
                for (const int id : {DialogSequence::kNextButtonId, DialogSequence::kYesButtonId})
                    if (FourStateButton* button = player->lineButton(id);
                        button != nullptr && button->mParent != nullptr && button->mVisible)
                        target = button;
                const Kit::Point at = target->GetAbsPos();
                picture(app, "dialog");
                clickAt(app, {at.mX + target->mWidth / 2, at.mY + target->mHeight / 2});
            }
            return true;
        }
        if (TutorialSequence* player = teaching(app)) {
            const auto& groups = player->groups(player->currentSequence());
            const int group = player->currentGroup();
            // A player reads the tip before clicking on.
            if (tick % 10 == 0 && !player->holder().isTyping() && group >= 0 &&
                group < static_cast<int>(groups.size())) {
                // The spot where the frame asks for a click there, else the tip the player
                // reads ("click to continue").
                const ToolTipFrames& shown = *groups[static_cast<std::size_t>(group)];
                const int frame = player->currentFrame();
                const bool onTheSpot = frame >= 0 && frame < static_cast<int>(shown.frames.size()) &&
                                       shown.frames[static_cast<std::size_t>(frame)]->needSpotClick;
                Kit::Rect target = shown.spot;
                if (!onTheSpot && !player->holder().tips().empty() &&
                    player->holder().tips().back().frame != nullptr) {
                    Kit::Widget& tip = *player->holder().tips().back().frame;
                    const Kit::Point at = tip.GetAbsPos();
                    target = Kit::Rect(at.mX, at.mY, tip.mWidth, tip.mHeight);
                }
                picture(app, "tutorial");
                clickAt(app, {target.mX + target.mWidth / 2, target.mY + target.mHeight / 2});
            }
            return true;
        }
        return false;
    }

    // Plays on, clicking what shows, until nothing has shown for `quiet` updates (at least
    // `least` updates, at most `most`), or the level is left.
    void playThrough(TbApp& app, const std::string& level, int least, int quiet, int most) {
        int calm = 0;
        for (int i = 0; i < most && app.currentLevelName == level && (i < least || calm < quiet); ++i) {
            step(app);
            calm = clickWhatShows(app, i) ? 0 : calm + 1;
        }
    }

    // Rests the pointer on every control of the interface for two seconds.
    void restOnControls(TbApp& app, const std::string& level) {
        const std::vector<Kit::Widget*> controls = findAll(app, [](Kit::Widget& w) {
            const auto* tooltiped = dynamic_cast<TooltipedObject*>(&w);
            return tooltiped != nullptr && tooltiped->mEnabled && !tooltiped->mText.empty() &&
                   tooltiped->mHolder != nullptr;
        });
        mTipsSeen = false;
        int rested = 0;
        for (Kit::Widget* control : controls) {
            if (app.currentLevelName != level) return;
            // Controls come and go while the board plays (a close button, a page's arrows).
            const std::vector<Kit::Widget*> now =
                findAll(app, [control](Kit::Widget& w) { return &w == control; });
            if (now.empty()) continue;
            const std::optional<Kit::Point> at = pointOn(app, *control);
            if (!at) continue;
            moveTo(app, at->mX, at->mY);
            steps(app, 200);
            picture(app, "tip");
            ++rested;
        }
        moveTo(app, 512, 400);
        steps(app, 60);
        if (rested > 0) {
            EXPECT_TRUE(mTipsSeen) << "no tooltip showed on " << rested << " controls";
        }
    }

    // The help button pressed, the help played through; a press that starts nothing is a fault.
    void openTheHelp(TbApp& app, const std::string& level) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        if (board == nullptr) return;
        // A tutorial still up waits for the player to act on the board (a drag the walk does
        // not make); its shadow keeps the buttons until then.
        if (teaching(app) != nullptr) return;
        Kit::Widget* help = interfaceButton(app, 11);
        if (help == nullptr) help = tileButton(app, MinigamesButtons::kHelpButtonId);
        if (help == nullptr) {
            // A level of the story is played by a player who may need to ask how: its "?" is there.
            const LevelRecord* record = app.levelFactory ? app.levelFactory->findLevel(level) : nullptr;
            if (record != nullptr && app.levelFactory->isOnStoryChain(level) && record->type != "FinalMovie")
                mFaults.push_back("the level has no help button");
            return;
        }
        const std::optional<Kit::Point> at = pointOn(app, *help);
        if (!at) {
            const Kit::Point middle = help->GetAbsPos();
            int wx = 0;
            int wy = 0;
            Kit::Widget* over = app.GetWidgetManager()->GetWidgetAt(middle.mX + help->mWidth / 2,
                                                                    middle.mY + help->mHeight / 2, &wx, &wy);
            mFaults.push_back(std::string("the help button cannot be reached: ") +
                              (over != nullptr ? typeid(*over).name() : "nothing") +
                              " takes the pointer there");
            return;
        }
        clickAt(app, *at);
        steps(app, 10);
        TutorialSequence* shown = teaching(app);
        if (shown == nullptr) mFaults.push_back("the help button starts no help");
        if (const OwnHelp* own = ownHelpOf(level); own != nullptr && shown != nullptr) {
            // The level's own help, from its first frame on.
            const int sequence = shown->currentSequence();
            const std::string name = sequence >= 0 ? shown->sequenceName(sequence) : std::string();
            const auto& groups = shown->groups(sequence);
            const std::string first = !groups.empty() && !groups.front()->frames.empty()
                                          ? groups.front()->frames.front()->text
                                          : std::string();
            if (name != own->sequence || first != app.texts->getText(own->text))
                mFaults.push_back("the help button plays \"" + name + "\" (\"" + first +
                                  "\"), not the level's own \"" + own->sequence + "\"");
        }
        mHelpShown = shown != nullptr;
        playThrough(app, level, 0, 100, 3000);
    }

    // The goal a board writes itself, where the level has one.
    void readTheGoal(TbApp& app, const std::string& level) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        for (const BoardGoal& goal : kBoardGoals) {
            if (level != goal.level) continue;
            if (board == nullptr || !board->hasGoal() || board->goalText() != app.texts->getText(goal.text))
                mFaults.push_back(std::string("the board writes no goal \"") + goal.text + "\"");
        }
    }

    // Every object of a hidden-object scene that has a remark for a click (one whose condition
    // holds now) clicked once, where the player sees it: the remark comes, as a bubble or in the
    // small-hint band, with a text the table has, in a colour that stands out from its bubble,
    // and (judged by the screen check while it shows) on the screen.
    void hearTheRemarks(TbApp& app, const std::string& level) {
        auto* board = dynamic_cast<ISpyBaseBoard*>(app.getCurrentWidget());
        ispy::Interface* scene = board != nullptr ? board->getInterface() : nullptr;
        ispy::Level* places = board != nullptr ? board->getLevel() : nullptr;
        auto* shower =
            dynamic_cast<tb::TbMessageShower*>(scene != nullptr ? scene->getMessageShower() : nullptr);
        if (places == nullptr) return;
        // A remark of its own ("Click" message) or one its click actions give ("message").
        const auto remarks = [&places](ispy::Object& object) {
            if (std::any_of(object.ClickActions.begin(), object.ClickActions.end(),
                            [](ispy::Action* a) { return dynamic_cast<ispy::MessageAction*>(a) != nullptr; }))
                return true;
            return std::any_of(object.clickMessages.begin(), object.clickMessages.end(),
                               [&](const ispy::Object::Message& m) {
                                   return (m.object.empty() || m.object == "[none]") &&
                                          (m.condition.empty() ||
                                           places->getFlags().checkCondition(m.condition));
                               });
        };
        std::vector<ispy::Object*> talkers;
        for (const auto& object : places->getObjects())
            if (object->Enabled && !object->Found && object->taskName.empty() && remarks(*object))
                talkers.push_back(object.get());
        if (talkers.empty()) return;
        if (shower == nullptr) {
            mFaults.push_back(
                "the scene has remarks for clicks but nothing to show them with (no message shower)");
            return;
        }
        for (ispy::Object* object : talkers) {
            if (app.currentLevelName != level || app.getCurrentWidget() != board) return;
            // Where the scene finds the object under the pointer and nothing of the interface
            // covers it.
            std::optional<Kit::Point> at;
            for (int y = 4; y < 768 && !at; y += 6)
                for (int x = 4; x < 1024 && !at; x += 6) {
                    int wx = 0;
                    int wy = 0;
                    if (places->objectAt(x, y) == object &&
                        app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) == board)
                        at = Kit::Point(x, y);
                }
            if (!at) continue;
            for (int i = 0;
                 i < 1000 && (!board->isPlayable() || shower->hasTips() || shower->isShowingHint()); ++i) {
                if (shower->hasTips() && i % 100 == 50)
                    clickAt(app, {512, 740}); // a bubble closes at a click
                else
                    step(app);
                if (app.currentLevelName != level) return;
            }
            moveTo(app, at->mX, at->mY);
            steps(app, 5);
            if (shower->hasTips()) continue; // a hover remark of its own is up: its click would close it
            clickAt(app, *at);
            bool heard = false;
            for (int i = 0; i < 300 && !heard && app.currentLevelName == level; ++i) {
                step(app);
                heard = shower->hasTips() || shower->isShowingHint();
            }
            if (app.currentLevelName != level) return;
            if (!heard) {
                mFaults.push_back("a click on \"" + object->mName + "\" says nothing");
                continue;
            }
            steps(app, tbapp_test::ScreenCheck::kRestUpdates + 10);
            picture(app, "remark");
            std::string text;
            if (shower->hasTips() && shower->tips().back().frame != nullptr) {
                auto* bubble = dynamic_cast<ToolTipFrameDialog*>(shower->tips().back().frame);
                if (bubble == nullptr) continue;
                text = bubble->mDialogLines;
                const Kit::Color ink = bubble->GetColor(Kit::Dialog::COLOR_LINES);
                if (Kit::Image* face = bubble->mComponentImage) {
                    const Kit::Color paper =
                        readImagePixel(face, face->GetWidth() / 2, face->GetHeight() / 2);
                    const auto light = [](const Kit::Color& c) {
                        return (299 * c.mRed + 587 * c.mGreen + 114 * c.mBlue) / 1000;
                    };
                    if (std::abs(light(ink) - light(paper)) < 100)
                        mFaults.push_back("the remark on \"" + object->mName +
                                          "\" is hard to read on its bubble");
                }
            } else {
                text = shower->getText();
                const Kit::Rect& box = shower->mTextBox;
                if (box.mX < 0 || box.mY < 0 || box.mX + box.mWidth > 1024 || box.mY + box.mHeight > 768)
                    mFaults.push_back("the remark on \"" + object->mName +
                                      "\" leaves the screen in the small-hint band");
            }
            if (text.empty() || text.find("Undefined text") != std::string::npos)
                mFaults.push_back("the remark on \"" + object->mName + "\" has no text: \"" + text + "\"");
            ++mRemarks;
        }
    }

    // The pets' invitation followed as a player follows it: once a pet has called and the line
    // beside the phone shows, a click on the line opens the pet laboratory. Its three tab headers
    // are looked at on the presented frame once it stands open, each is pressed once and brings
    // its own sheet to the top, and its close button shuts it.
    void visitTheLaboratory(TbApp& app, const std::string& level) {
        auto* board = dynamic_cast<C2ISpyBoard*>(app.getCurrentWidget());
        auto* lab = dynamic_cast<TamagotchiStuff::TgFeedingView*>(TamagotchiStuff::laboratoryView());
        if (board == nullptr || lab == nullptr) {
            mFaults.push_back("no pet laboratory to visit");
            return;
        }
        const auto inviting = [&]() -> TutorialSequence* {
            TutorialSequence* player = teaching(app);
            return player != nullptr && player->currentSequence() >= 0 &&
                           player->sequenceName(player->currentSequence()) == "animal_needs_help"
                       ? player
                       : nullptr;
        };
        // Whatever else shows meanwhile is clicked through.
        for (int i = 0; i < 6000 && app.currentLevelName == level && inviting() == nullptr; ++i) {
            step(app);
            if (inviting() == nullptr) clickWhatShows(app, i);
        }
        TutorialSequence* invitation = inviting();
        if (invitation == nullptr) {
            mFaults.push_back("the pets never invite the player to the laboratory");
            return;
        }
        // Read, then clicked where it is written.
        steps(app, tbapp_test::ScreenCheck::kRestUpdates + 10);
        picture(app, "invitation");
        if (invitation->holder().tips().empty() || invitation->holder().tips().back().frame == nullptr) {
            mFaults.push_back("the invitation shows no line to click");
            return;
        }
        const std::optional<Kit::Point> line = pointOn(app, *invitation->holder().tips().back().frame);
        if (!line) {
            mFaults.push_back("the invitation's line cannot be reached");
            return;
        }
        // A first click writes a line still being written whole; the next follows it.
        if (invitation->holder().isTyping()) clickAt(app, *line);
        clickAt(app, *line);
        auto* effect = dynamic_cast<TamagotchiStuff::TamaOpenEffect*>(board->petOpenEffect());
        if (!board->isPetViewOpen() || effect == nullptr) {
            mFaults.push_back("a click on the invitation's line opens no laboratory");
            return;
        }
        for (int i = 0; i < 600 && effect->stage != 4; ++i)
            step(app);
        if (effect->stage != 4) {
            mFaults.push_back("the laboratory's opening never ends");
            return;
        }
        // The pointer off the sheets, where no header shows it hovered.
        moveTo(app, 512, 740);
        steps(app, tbapp_test::ScreenCheck::kRestUpdates + 50);
        app.GetWidgetManager()->MarkAllDirty();
        for (std::string& fault : pet_run::headersNotDrawn(drawFrame(app), *lab))
            mFaults.push_back("in the laboratory, " + fault);
        for (int category = 0; category < 3; ++category) {
            C2Inventory* sheet = lab->petInventory(category);
            TabButton* header = sheet != nullptr ? sheet->button() : nullptr;
            const std::optional<Kit::Point> at = header != nullptr ? pointOn(app, *header) : std::nullopt;
            if (!at) {
                mFaults.push_back("the laboratory's header " + std::to_string(category) +
                                  " cannot be pressed");
                continue;
            }
            clickAt(app, *at);
            steps(app, 30);
            // Its sheet on top: what the pointer finds in the sheet's middle is of that sheet.
            const Kit::Point corner = sheet->GetAbsPos();
            int wx = 0;
            int wy = 0;
            Kit::WidgetContainer* found = app.GetWidgetManager()->GetWidgetAt(
                corner.mX + sheet->mWidth / 2, corner.mY + sheet->mHeight / 2, &wx, &wy);
            while (found != nullptr && found != sheet)
                found = found->mParent;
            if (lab->tabControl().mCurrent != header || found == nullptr)
                mFaults.push_back("a press on the laboratory's header " + std::to_string(category) +
                                  " does not show its sheet");
        }
        steps(app, tbapp_test::ScreenCheck::kRestUpdates + 10);
        picture(app, "laboratory");
        Kit::Widget* close = pet_run::closeButton(*lab);
        const std::optional<Kit::Point> shut = close != nullptr ? pointOn(app, *close) : std::nullopt;
        if (!shut) {
            mFaults.push_back("the laboratory's close button cannot be pressed");
            return;
        }
        clickAt(app, *shut);
        for (int i = 0; i < 600 && (board->isPetViewOpen() || effect->stage != 8); ++i)
            step(app);
        if (board->isPetViewOpen() || effect->stage != 8) mFaults.push_back("the laboratory does not close");
        ++mLaboratoryVisits;
    }
    // The pause menu opened from its button (or the menu key where there is none) and resumed.
    void openThePauseMenu(TbApp& app) {
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        if (board == nullptr || dynamic_cast<MovieBoardEx*>(board) != nullptr) return;
        Kit::Widget* menu = interfaceButton(app, 10);
        if (menu == nullptr) menu = tileButton(app, MinigamesButtons::kMenuButtonId);
        std::optional<Kit::Point> at;
        if (menu != nullptr) at = pointOn(app, *menu);
        if (at) {
            clickAt(app, *at);
        } else {
            windows().InjectKeyPress(platform::VK_ESCAPE);
            pump(app);
            step(app);
        }
        for (int i = 0; i < 300 && (openGameMenu() == nullptr || openGameMenu()->isAppearing()); ++i)
            step(app);
        auto* paused = dynamic_cast<GameMenuBoard*>(openGameMenu());
        if (paused == nullptr) return;
        steps(app, 60);
        picture(app, "pause");
        const std::optional<Kit::Point> resume = pointOn(app, *paused->button(GameMenuBoard::kResume));
        ASSERT_TRUE(resume.has_value());
        clickAt(app, *resume);
        for (int i = 0; i < 300 && openGameMenu() != nullptr; ++i)
            step(app);
        EXPECT_EQ(openGameMenu(), nullptr);
    }

    tbapp_test::ScreenCheck mCheck;
    std::vector<std::string> mFaults;
    int mUpdates = 0;
    int mPictures = 0;
    int mRemarks = 0;
    bool mTipsSeen = false;
    bool mHelpShown = false;
    int mLaboratoryVisits = 0;
};

TEST_P(ScreenWalk, TheOpeningStaysOnTheScreen) {
    const std::string level = GetParam();
    auto app = std::make_unique<TbApp>("-developer", mWiring);
    app->Init();
    app->LoadingThreadCompleted();
    windows().InjectActivation(true);
    pump(*app);
    auto* list = dynamic_cast<MenuBoard*>(app->getCurrentWidget());
    ASSERT_NE(list, nullptr);
    const std::vector<std::string>& lines = list->levelList()->mLines;
    const auto row = std::find(lines.begin(), lines.end(), level);
    ASSERT_NE(row, lines.end()) << level << " is not on the level list";
    steps(*app, 20);
    Kit::ListWidget* levels = list->levelList();
    const int itemHeight = levels->GetItemHeight();
    clickAt(*app, {levels->mX + 10,
                   levels->mY + 4 + static_cast<int>(row - lines.begin()) * itemHeight + itemHeight / 2});

    const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!shown(*app, level) && std::chrono::steady_clock::now() < hang) {
        closeWaitingJournal(*app);
        step(*app);
    }
    ASSERT_TRUE(shown(*app, level));

    picture(*app, "shown");
    readTheGoal(*app, level);
    playThrough(*app, level, 600, 400, 8000);
    picture(*app, "opening");
    if (level == kLaboratoryLevel) {
        // The opening never leaves the hall: a walk that did would skip the visit unseen.
        ASSERT_EQ(app->currentLevelName, level);
        visitTheLaboratory(*app, level);
        EXPECT_EQ(mLaboratoryVisits, 1) << "the laboratory was not visited";
    }
    if (app->currentLevelName == level) restOnControls(*app, level);
    if (app->currentLevelName == level) openTheHelp(*app, level);
    picture(*app, "help");
    // A level whose own help says how to play it gets to show it.
    if (ownHelpOf(level) != nullptr && !mHelpShown) mFaults.push_back("the level's own help was never shown");
    if (app->currentLevelName == level) hearTheRemarks(*app, level);
    if (app->currentLevelName == level) openThePauseMenu(*app);
    if (app->currentLevelName == level) steps(*app, 100);
    picture(*app, "end");

    // Every font the data names was found: a name without a descriptor shows its texts in the
    // default font and leaves a row in the game log.
    {
        std::ifstream log("game_log.html");
        for (std::string row; std::getline(log, row);)
            if (row.find("descriptor \"") != std::string::npos && row.find("not read") != std::string::npos)
                mFaults.push_back("a font is missing: " + row);
    }
    for (const std::string& fault : mFaults)
        if (!known(level, fault))
            ADD_FAILURE() << level << ": " << fault;
        else
            std::printf("known fault of %s: %s\n", level.c_str(), fault.c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenWalk, testing::ValuesIn(levelNames()), testName);

} // namespace
