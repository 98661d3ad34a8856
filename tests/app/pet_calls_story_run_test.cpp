// The pets' calls over the story as players meet them, on data/ with the pet on, headless, the
// clock bringing the calls at the game's own pace: after the first start's name prompt the story
// is played from the verandah (the cavy freed on the market before it, its feeding tutorial
// there) on up to the pet level (the marten freed from the hall on) by the story's player
// (tests/app/story_players.h), who cares for the pets in the laboratory and otherwise plays the
// levels, and who meets the calls as players do:
// - most calls are answered by a click on the calling pet on the phone;
// - on some levels a call is passed by: "?" is pressed as its pet pops up, the help read through,
//   and the call must come back on the phone within seconds;
// - once the pets have been cared for to full, the player takes a break of three minutes and
//   then looks in on them by hand (a click on the phone with no call on it): they are content;
// - on one level the calls are never answered: the level is left with its call on the phone,
//   and the next level's first thing is a visit by hand.
//
// What a call showed is judged on the drawn screen: the calling pet's face on the phone (the
// call's holding pose, pixel for pixel, in the phone's screen) and its line in the level's
// message band (the band's text pixels as the band draws them), or the level's tutorial
// inviting the player to the laboratory. The run fails on a pet made sad (its bar set to the sad
// level) without its face having been on the screen, with its line, since the laboratory last
// opened on this level (a call passed by ends with its level); on a pet whose bar stays below
// half for more than a minute of play on a level with no call's face drawn; on a call passed by
// that does not come back; and on a pet below half when the player looks in after the break. It
// logs each freed pet's bar every minute of play, each call, when its face and its line were
// seen, and each visit of the laboratory, and prints the log.

#include "tests/app/scripted_run.h"
#include "tests/app/story_players.h"

#include "boards/cell_phone.h"
#include "boards/small_hint_shower.h"
#include "effects/animated_image_graphic.h"
#include "framework/widgets/widget_manager.h"
#include "game/tama_msg.h"
#include "game/tb_app.h"
#include "hidden_object/c2_interface_elements.h"
#include "hidden_object/c2_ispy_board.h"
#include "hidden_object/interface.h"
#include "menus/c2_main_menu.h"
#include "pet/pet_messages.h"
#include "pet/tg_cell_phone_view.h"
#include "pet/tg_data.h"
#include "pet/tg_feeding_view.h"
#include "pet/tg_pet.h"
#include "platform/frame_sink.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"
#include "scene/level.h"
#include "story/tutorial/tutorial_sequence.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Named: the unity build puts this file beside the whole-story run, whose constants share names.
namespace pet_calls_run {

using namespace TamagotchiStuff;
using story_run::Action;
using story_run::StoryPlayer;

// A person acts about six times a second.
constexpr int kCadence = 15;
constexpr int kUpdatesPerSecond = 100;
constexpr int kUpdatesPerMinute = 60 * kUpdatesPerSecond;
// Game time a level may take with the pets' visits and a break, far beyond what its play needs.
constexpr int kLevelSeconds = 900;
// A bar below this, on a level with no call's face drawn, wants a call within kMostWaitUpdates.
constexpr float kHalf = 0.5f;
constexpr int kMostWaitUpdates = kUpdatesPerMinute;
// Where a call's answer puts its pet.
constexpr float kSadLevel = 0.3f;
// How often the run looks at the drawn screen while something of a call may show on it: more
// often than a call's face holds still (it pops up every 3 s).
constexpr int kLookEvery = 10;
// The break after the pets were cared for to full, before the player looks in on them.
constexpr int kBreakUpdates = 3 * kUpdatesPerMinute;
// A call passed by with "?" is back on the phone this soon after the help is over.
constexpr int kBackWithinUpdates = 10 * kUpdatesPerSecond;
// A person reads a tip of the help for this long before clicking on.
constexpr int kReadTipUpdates = 2 * kUpdatesPerSecond;
// How far a drawn pixel may be from the picture's, per channel (the blend, the sampling).
constexpr int kTolerance = 40;

bool near(std::uint32_t got, std::uint32_t want) {
    for (const int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFFu);
        const int b = static_cast<int>((want >> shift) & 0xFFu);
        if (std::abs(a - b) > kTolerance) return false;
    }
    return true;
}

// Whether the frame shows the pixels, at `origin` plus each pixel's place: four in five of them
// (and enough to judge) within the tolerance.
bool frameShows(const platform::Frame& frame, Kit::Point origin,
                const std::vector<std::pair<Kit::Point, std::uint32_t>>& pixels, int atLeast) {
    int looked = 0;
    int matching = 0;
    for (const auto& [at, want] : pixels) {
        const int x = origin.mX + at.mX;
        const int y = origin.mY + at.mY;
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) continue;
        ++looked;
        if (near(frame.At(x, y), want)) ++matching;
    }
    return looked >= atLeast && matching * 5 >= looked * 4;
}

// The pets' faces on the phone as a player sees them: each pet's call in its holding pose (the
// last frame of its call animation, where the phone's pet view puts it), drawn once on a clear
// canvas of the phone's size; its opaque pixels inside the phone's screen are what the frame must
// show there while that pet's call holds.
class PhoneFaces {
public:
    // The pet whose face the frame shows on the phone, "" for none.
    std::string shown(const platform::Frame& frame, CellPhone& phone, const TgCellPhoneView& view) {
        const Kit::Point origin = phone.GetAbsPos();
        for (const auto& [name, anim] : view.petAnims()) {
            const auto& pixels = face(name, anim.path, phone, view);
            if (frameShows(frame, origin, pixels, 40)) return name;
        }
        return {};
    }

private:
    const std::vector<std::pair<Kit::Point, std::uint32_t>>&
    face(const std::string& name, const std::string& path, CellPhone& phone, const TgCellPhoneView& view) {
        const auto found = mFaces.find(name);
        if (found != mFaces.end()) return found->second;
        std::vector<std::pair<Kit::Point, std::uint32_t>>& pixels = mFaces[name];
        if (path.empty() || phone.mWidth <= 0 || phone.mHeight <= 0) return pixels;
        boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
        canvas->Create(phone.mWidth, phone.mHeight);
        {
            Kit::Graphics g(canvas.get());
            boost::intrusive_ptr<graphic::AnimatedImageGraphic> pose(new graphic::AnimatedImageGraphic());
            pose->loadFile(path, "Animation");
            pose->setLeftTop(0, 0);
            pose->setOffset(view.callOffset[0], view.callOffset[1]);
            pose->stop();
            pose->setFrame(pose->getAnimation().getLength() - 1);
            pose->draw(&g);
        }
        const Kit::Rect& screen = view.screenRect();
        const std::uint32_t* bits = canvas->GetBits();
        for (int y = std::max(0, screen.mY); y < std::min(phone.mHeight, screen.mY + screen.mHeight); y += 2)
            for (int x = std::max(0, screen.mX); x < std::min(phone.mWidth, screen.mX + screen.mWidth);
                 x += 2) {
                const std::uint32_t argb =
                    bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(phone.mWidth) +
                         static_cast<std::size_t>(x)];
                if ((argb >> 24) == 0xFFu) pixels.emplace_back(Kit::Point(x, y), argb);
            }
        return pixels;
    }

    std::map<std::string, std::vector<std::pair<Kit::Point, std::uint32_t>>> mFaces;
};

// Whether the frame shows the band's message: the band drawn alone on a clear canvas of the
// screen's size, its text pixels (opaque, in the text's colour, on the rows of the band's dimmed
// strip: the open-up tab below it is no text) are what the frame must show there.
bool bandDrawn(const platform::Frame& frame, tb::TbSmallHintShower& band) {
    if (!band.mBand || frame.width <= 0 || frame.height <= 0) return false;
    boost::intrusive_ptr<Kit::MemoryImage> canvas(new Kit::MemoryImage());
    canvas->Create(frame.width, frame.height);
    {
        Kit::Graphics g(canvas.get());
        band.mBand->draw(&g);
    }
    const std::uint32_t* bits = canvas->GetBits();
    const std::uint32_t text = 0xFF000000u | (static_cast<std::uint32_t>(band.mTextColor.mRed) << 16) |
                               (static_cast<std::uint32_t>(band.mTextColor.mGreen) << 8) |
                               static_cast<std::uint32_t>(band.mTextColor.mBlue);
    std::vector<std::pair<Kit::Point, std::uint32_t>> pixels;
    for (int y = 0; y < frame.height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
        // The dimmed strip spans the screen: its left edge is never text.
        if ((bits[row + 2] >> 24) == 0) continue;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t argb = bits[row + static_cast<std::size_t>(x)];
            if ((argb >> 24) == 0xFFu && near(argb, text)) pixels.emplace_back(Kit::Point(x, y), argb);
        }
    }
    return frameShows(frame, {0, 0}, pixels, 20);
}

// What the run sees of the pets: the pet data's messages, and after every update the screen.
class PetWatch : public Messaging::MessageListener {
public:
    struct PetLog {
        int calls = 0;
        float lowest = 1.0f;
        // The pet's face has been drawn on the phone since the laboratory last opened on this
        // level, and the call's line meanwhile.
        bool faceShown = false;
        bool lineShown = false;
        // The update since which the bar has been below half on a level with no face of its; -1:
        // not.
        int belowSince = -1;
        bool waitedTooLong = false;
    };

    explicit PetWatch(TbApp& app) : mApp(app) { mLine = app.resolveText("TAMA_PHONE_CALLING"); }

    void onMessage(Messaging::Message& message) override {
        auto* tama = dynamic_cast<TamaMsg*>(&message);
        if (message.mId == kMsgPhoneCall && tama != nullptr) {
            ++pets[tama->text()].calls;
            note(tama->text() + " calls");
        } else if (message.mId == kMsgCarePhaseStart) {
            ++openings;
            note("the laboratory opens");
            for (auto& [name, log] : pets)
                log.faceShown = log.lineShown = false;
            if (mLookingIn) {
                mLookingIn = false;
                lookIn();
            }
        } else if (message.mId == kMsgCarePhaseOver) {
            ++caresDone;
            note("the pets are cared for to full");
        } else if (message.mId == kMsgHappinessSet && tama != nullptr) {
            const TgPet* pet = TgData::instance().findPet(tama->text());
            const auto* data = static_cast<const PetWishMsgData*>(tama->object());
            if (pet == nullptr || data == nullptr || !(data->delta < 0) ||
                pet->mTargetHappiness > kSadLevel + 0.001f)
                return;
            PetLog& log = pets[pet->mName];
            note(pet->mName + " made sad");
            if (!log.faceShown || !log.lineShown)
                fault(pet->mName +
                      " made sad without its call before the player's eyes on this level (its face on " +
                      "the phone: " + (log.faceShown ? "yes" : "no") +
                      ", its line: " + (log.lineShown ? "yes" : "no") + ")");
        }
    }

    // The player is about to look in on the pets by hand: at the opening, every freed pet must be
    // content.
    void lookingIn(const std::string& why) {
        mLookingIn = true;
        note("the player looks in on the pets by hand (" + why + ")");
    }

    // After every update.
    void look() {
        ++mUpdates;
        if (mApp.currentLevelName != mLevel) {
            for (auto& [name, log] : pets) {
                if (log.faceShown && !mLevel.empty()) {
                    note(name + "'s call left unanswered on " + mLevel);
                    leftUnanswered.push_back(mLevel);
                }
                log.faceShown = log.lineShown = false;
                log.belowSince = -1;
            }
            mLevel = mApp.currentLevelName;
        }
        const TgData& data = TgData::instance();
        auto* hud = dynamic_cast<C2InterfaceElements*>(mApp.getCurrentWidget());
        auto* board = dynamic_cast<BaseBoard*>(mApp.getCurrentWidget());
        const bool labOpen = hud != nullptr && hud->isPetViewOpen();
        const bool onLevel =
            hud != nullptr && board != nullptr && !labOpen && dynamic_cast<TgFeedingView*>(board) == nullptr;
        CellPhone* phone = onLevel ? hud->cellPhone() : nullptr;
        auto* view = phone != nullptr ? dynamic_cast<TgCellPhoneView*>(phone->petView()) : nullptr;
        tb::TbSmallHintShower* band = onLevel ? bandOf(*hud) : nullptr;
        const bool lineUp = band != nullptr && lineOf(*band) == mLine;
        // The screen is looked at while something of a call may be on it: a face needs a call on
        // the phone, a line its text in the band.
        if (!onLevel || ((view == nullptr || view->call() == nullptr) && !lineUp)) {
            mFace.clear();
        } else if (mUpdates % kLookEvery == 0) {
            mApp.mForceRedraw = true;
            mApp.DrawDirty();
            const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
            mFace = view != nullptr && phone->mParent != nullptr ? mFaces.shown(frame, *phone, *view)
                                                                 : std::string();
            if (!mFace.empty()) {
                PetLog& log = pets[mFace];
                if (!log.faceShown) note(mFace + "'s face on the phone");
                log.faceShown = true;
            }
            const std::string caller = !mFace.empty()                               ? mFace
                                       : view != nullptr && view->call() != nullptr ? view->call()->petName
                                                                                    : "";
            if (!caller.empty() && !pets[caller].lineShown) {
                if (lineUp && bandDrawn(frame, *band)) {
                    pets[caller].lineShown = true;
                    note(caller + "'s call told by its line");
                } else if (!mFace.empty() && mBandNoted.insert(mLevel + " " + mFace).second) {
                    note(std::string("the band as the face shows: ") +
                         (band == nullptr
                              ? "none"
                              : "\"" + lineOf(*band) + "\", state " + std::to_string(band->mState) +
                                    (lineUp ? ", not drawn" : "")));
                }
            }
        }
        // The level's tutorial inviting the player to the laboratory tells of the call too.
        if (onLevel && view != nullptr && view->call() != nullptr && inviting(*board)) {
            PetLog& log = pets[view->call()->petName];
            if (!log.lineShown) note(view->call()->petName + "'s call told by the tutorial");
            log.lineShown = true;
        }
        for (const auto& pet : data.pets()) {
            if (!pet->mFreed || data.mLevelMode == PetMode::kNone) continue;
            PetLog& log = pets[pet->mName];
            log.lowest = std::min(log.lowest, pet->mShownHappiness);
            const bool waiting = onLevel && pet->mShownHappiness < kHalf && !log.faceShown;
            if (!waiting) {
                log.belowSince = -1;
            } else if (log.belowSince < 0) {
                log.belowSince = mUpdates;
            } else if (mUpdates - log.belowSince > kMostWaitUpdates && !log.waitedTooLong) {
                log.waitedTooLong = true;
                fault(pet->mName + "'s bar has been below half for a minute with no call on the phone");
            }
        }
        if (mUpdates % kUpdatesPerMinute == 0) {
            std::string line = "bars:";
            for (const auto& pet : data.pets()) {
                char value[32];
                std::snprintf(value, sizeof value, " %s %.2f", pet->mName.c_str(),
                              static_cast<double>(pet->mShownHappiness));
                line += pet->mFreed ? value : " " + pet->mName + " caged";
            }
            note(line);
        }
    }

    // The pet whose face the screen showed on the phone at the last look, "" for none.
    [[nodiscard]] const std::string& faceOnThePhone() const { return mFace; }
    [[nodiscard]] int updates() const { return mUpdates; }

    [[nodiscard]] std::string stamp() const {
        char text[64];
        const int seconds = mUpdates / kUpdatesPerSecond;
        std::snprintf(text, sizeof text, "%3d:%02d ", seconds / 60, seconds % 60);
        return text + mApp.currentLevelName + ": ";
    }
    void note(const std::string& what) { lines.push_back(stamp() + what); }
    void fault(const std::string& what) {
        note("FAULT: " + what);
        faults.push_back(stamp() + what);
    }

    std::map<std::string, PetLog> pets;
    std::vector<std::string> lines;
    std::vector<std::string> faults;
    int openings = 0;
    int caresDone = 0;
    // The visits by hand that found every freed pet content.
    int contentVisits = 0;
    // The levels left with a call's face on the phone, unanswered.
    std::vector<std::string> leftUnanswered;

private:
    // At the opening of a visit by hand: the freed pets as their bars show them.
    void lookIn() {
        bool content = true;
        for (const auto& pet : TgData::instance().pets()) {
            if (!pet->mFreed) continue;
            char value[96];
            std::snprintf(value, sizeof value, "%s's bar at %.2f", pet->mName.c_str(),
                          static_cast<double>(pet->mShownHappiness));
            note(value);
            if (pet->mShownHappiness < kHalf) {
                content = false;
                fault(std::string(value) + " when the player looks in after caring for it to full");
            }
        }
        if (content) ++contentVisits;
    }
    // The level's message band, where the interface tells of a call: its scene's, else the
    // interface's own.
    static tb::TbSmallHintShower* bandOf(C2InterfaceElements& hud) {
        ispy::SmallHintShower* band = hud.getShower();
        if (ispy::Level* level = hud.getLevel())
            if (auto* scene = dynamic_cast<ispy::Interface*>(level->getSceneInterface());
                scene != nullptr && scene->getMessageShower() != nullptr)
                band = scene->getMessageShower();
        return dynamic_cast<tb::TbSmallHintShower*>(band);
    }
    static std::string lineOf(const tb::TbSmallHintShower& band) {
        std::string text = band.getText();
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    }
    // The level's tutorial invites the player to the laboratory.
    [[nodiscard]] static bool inviting(BaseBoard& board) {
        const auto* player = dynamic_cast<const TutorialSequence*>(board.tutorial());
        return player != nullptr && player->isRunning() &&
               player->sequenceName(player->currentSequence()) == "animal_needs_help";
    }

    TbApp& mApp;
    std::string mLine;
    std::string mLevel;
    std::string mFace;
    PhoneFaces mFaces;
    bool mLookingIn = false;
    int mUpdates = 0;
    std::set<std::string> mBandNoted;
};

// The story's player meeting the pets' calls in the ways players do (see the top of the file);
// everything else is the story's player's.
class CallsPlayer {
public:
    // A call passed by with "?" on `passByOn`; on the levels of `planned`, in the order their
    // first call shows: the first let wait until its level is over, then every other one passed
    // by with "?" (the rest answered).
    CallsPlayer(PetWatch& watch, std::string passByOn, std::set<std::string> planned)
        : mWatch(watch), mPlanned(std::move(planned)) {
        mPassByOn.insert(std::move(passByOn));
    }

    Action next(TbApp& app) {
        const std::string& level = app.currentLevelName;
        auto* hud = dynamic_cast<C2InterfaceElements*>(app.getCurrentWidget());
        auto* board = dynamic_cast<BaseBoard*>(app.getCurrentWidget());
        CellPhone* phone = hud != nullptr ? hud->cellPhone() : nullptr;
        const bool atPlay = hud != nullptr && board != nullptr && !hud->isPetViewOpen() &&
                            dynamic_cast<TgFeedingView*>(board) == nullptr && board->isGameplayStarted() &&
                            board->isPlayable() && !board->isCompletionStarted() && phone != nullptr &&
                            phone->mParent != nullptr && phone->mVisible;
        const bool phoneFree = atPlay && phone->callState() == CellPhone::kIdle;
        const std::string& face = mWatch.faceOnThePhone();
        if (level != mLevel) {
            if (!mLevel.empty() && mLevel == leftUnanswered) mVisitOnArrival = true;
            mLevel = level;
            mPass = Pass::None;
        }
        if (!face.empty() && mPlanned.erase(level) > 0) {
            if (leftUnanswered.empty()) {
                leftUnanswered = level;
                mWatch.note("the player lets the calls of " + level + " wait");
            } else if (mPlannedCalls++ % 2 == 0) {
                mPassByOn.insert(level);
            }
        }
        mPlayer.answerPetCalls(level != leftUnanswered && mPass == Pass::None);

        // The level after the one left with its call unanswered: the first thing is a look in.
        if (mVisitOnArrival && phoneFree) {
            mVisitOnArrival = false;
            ++visitsOnArrival;
            mWatch.note(face.empty() ? "the player looks in on arrival"
                                     : "the player answers " + face + "'s call on arrival");
            return Action::click(onPhonePet(*phone), "phone: a look in on arrival");
        }

        // A break once the pets are cared for to full, then a look in.
        if (mWatch.caresDone > 0 && mBreakFrom < 0 && atPlay) mBreakFrom = mWatch.updates();
        if (mBreakFrom >= 0 && !mBreakOver && atPlay) {
            if (mWatch.updates() - mBreakFrom < kBreakUpdates) return Action::wait("a break from the game");
            if (phoneFree && face.empty()) {
                mBreakOver = true;
                mWatch.lookingIn("three minutes after a care");
                return Action::click(onPhonePet(*phone), "phone: a look in after the break");
            }
        }

        // A call passed by with "?" as its pet pops up, once per level of the list.
        if (mPass == Pass::None && atPlay && !face.empty() && mPassByOn.count(level) > 0 &&
            mPassedOn.count(level) == 0) {
            TbButton* help = hud->interfaceHelpButton();
            if (help != nullptr && help->mParent != nullptr && help->mVisible && !help->mDisabled) {
                mPassedOn.insert(level);
                mPass = Pass::Helping;
                mPassedPet = face;
                mPassFrom = mWatch.updates();
                mHelpRan = mFaceLeft = false;
                mPlayer.answerPetCalls(false);
                mWatch.note("the player passes " + face + "'s call by with \"?\"");
                const Kit::Point at = help->GetAbsPos();
                return Action::click({at.mX + help->mWidth / 2, at.mY + help->mHeight / 2},
                                     "help: ? over a call");
            }
        }
        if (mPass != Pass::None && hud != nullptr && hud->isPetViewOpen()) {
            mWatch.note("the laboratory opened under the help over " + mPassedPet + "'s call");
            mPass = Pass::None;
        }
        if (mPass == Pass::Helping) {
            const bool helping = board != nullptr && board->help() != nullptr && board->help()->isRunning();
            mHelpRan = mHelpRan || helping;
            mFaceLeft = mFaceLeft || face.empty();
            if (helping) return readOn(app, *board->help());
            if (!mHelpRan && mWatch.updates() - mPassFrom > kBackWithinUpdates) {
                mWatch.note("the help did not start");
                mPass = Pass::None;
            } else if (mHelpRan && !helping && atPlay) {
                mPass = Pass::Back;
                mHelpOver = mWatch.updates();
            }
        }
        if (mPass == Pass::Back) {
            mFaceLeft = mFaceLeft || face.empty();
            if (face == mPassedPet && mFaceLeft) {
                ++callsBack;
                mWatch.note(face + "'s call back on the phone after the help");
                mPass = Pass::None;
            } else if (mWatch.updates() - mHelpOver > kBackWithinUpdates) {
                mWatch.fault(mPassedPet + "'s call passed by with \"?\" is not back on the phone " +
                             std::to_string(kBackWithinUpdates / kUpdatesPerSecond) + " s after the help");
                mPass = Pass::None;
            }
        }
        return mPlayer.next(app);
    }

    [[nodiscard]] std::string describe(TbApp& app) const { return mPlayer.describe(app); }

    int callsBack = 0;
    int visitsOnArrival = 0;
    // The level whose calls the player let wait.
    std::string leftUnanswered;

private:
    enum class Pass { None, Helping, Back };

    // The help read through as a player reads it: a tip read for a moment, then a click on the
    // shade off its spot (in the spot where the tip asks for that click).
    Action readOn(TbApp& app, const TutorialSequenceInterface& running) {
        const auto* help = dynamic_cast<const TutorialSequence*>(&running);
        if (help == nullptr) return Action::wait("the help");
        const auto& groups = help->groups(help->currentSequence());
        const int group = help->currentGroup();
        if (group < 0 || group >= static_cast<int>(groups.size()))
            return Action::wait("the help: between tips");
        const std::string tip = std::to_string(group) + "." + std::to_string(help->currentFrame());
        if (tip != mTip) {
            mTip = tip;
            mTipFrom = mWatch.updates();
        }
        if (mWatch.updates() - mTipFrom < kReadTipUpdates) return Action::wait("the help: reading");
        mTipFrom = mWatch.updates();
        const ToolTipFrames& shown = *groups[static_cast<std::size_t>(group)];
        const int frame = help->currentFrame();
        const ToolTipFrameDesc* desc = frame >= 0 && frame < static_cast<int>(shown.frames.size())
                                           ? shown.frames[static_cast<std::size_t>(frame)].get()
                                           : nullptr;
        const Kit::Rect& spot = shown.spot;
        if (desc == nullptr || desc->needSpotClick || desc->letThrough)
            return Action::click({spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2},
                                 "the help: its spot");
        for (int y = 16; y < app.mHeight; y += 32)
            for (int x = 16; x < app.mWidth; x += 32) {
                int wx = 0;
                int wy = 0;
                if (app.GetWidgetManager()->GetWidgetAt(x, y, &wx, &wy) == help->shadow())
                    return Action::click({x, y}, "the help: read on");
            }
        return Action::click({spot.mX + spot.mWidth / 2, spot.mY + spot.mHeight / 2}, "the help: its spot");
    }

    // The middle of the phone's screen, where the pet shows.
    static Kit::Point onPhonePet(CellPhone& phone) {
        const Kit::Point at = phone.GetAbsPos();
        const Kit::Rect& screen = phone.visibleArea();
        return {at.mX + screen.mX + screen.mWidth / 2, at.mY + screen.mY + screen.mHeight / 2};
    }

    StoryPlayer mPlayer{"Wren"};
    PetWatch& mWatch;
    std::set<std::string> mPassByOn;
    std::set<std::string> mPlanned;
    int mPlannedCalls = 0;
    std::string mLevel;
    std::set<std::string> mPassedOn;
    Pass mPass = Pass::None;
    std::string mPassedPet;
    int mPassFrom = 0;
    std::string mTip;
    int mTipFrom = 0;
    int mHelpOver = 0;
    // The help has run over the call passed by; its face has left the screen meanwhile.
    bool mHelpRan = false;
    bool mFaceLeft = false;
    int mBreakFrom = -1;
    bool mBreakOver = false;
    bool mVisitOnArrival = false;
};

class PetCallsStoryRun : public tbapp_test::GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        setPetFeature(true);
    }
    // Plays until `done`, at most `seconds` of game time (and a wall-clock bound that only a hang
    // reaches), the watch looking after every update. Whether `done` held.
    bool playUntil(TbApp& app, const std::function<Action()>& player, PetWatch* watch,
                   const std::function<bool()>& done, int seconds) {
        const auto hang = std::chrono::steady_clock::now() + std::chrono::minutes(15);
        for (int i = 0; i < seconds * kUpdatesPerSecond && !done(); ++i) {
            if (std::chrono::steady_clock::now() > hang) return false;
            tbapp_test::stepGame(app, i);
            if (watch != nullptr) watch->look();
            if (i % kCadence != 0 || done()) continue;
            story_run::perform(app, windows(), player());
        }
        return done();
    }
    static bool atTheMainMenu(TbApp& app) {
        auto* menu = dynamic_cast<C2MainMenu*>(app.getCurrentWidget());
        return menu != nullptr && menu->buttonsReady() && menu->playerNameDialog() == nullptr;
    }
};

TEST_F(PetCallsStoryRun, EveryCallThatMakesAPetSadIsSeenWithItsLineAndCallsWaitForTheirLevelOnly) {
    auto app = story_run::startTheGame(mWiring, windows());
    ASSERT_TRUE(app->isPetFeatureOn());
    StoryPlayer starter("Wren");
    ASSERT_TRUE(playUntil(
        *app, [&] { return starter.next(*app); }, nullptr, [&] { return atTheMainMenu(*app); }, 120))
        << starter.describe(*app);
    // The chain from the verandah up to the pet level.
    std::vector<std::string> levels;
    for (const std::string& level : story_run::storyChain(*app)) {
        if (level.find("Tamagochi_Animal") != std::string::npos) break;
        if (!levels.empty() || level == "(02)_Tollamberine_03_Verandah") levels.push_back(level);
    }
    ASSERT_GE(levels.size(), 5u);
    PetWatch watch(*app);
    // The harbour's call passed by with "?"; after the hall (whose tutorial invites the player to
    // the laboratory) the calls of the first level with a call let wait, and so on.
    CallsPlayer player(watch, levels[1], {levels.begin() + 3, levels.end()});
    TgData& pets = TgData::instance();
    pets.subscribeRange(300, 321, false, &watch);
    app->goToLevel(levels.front(), 0);
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(playUntil(
            *app, [&] { return player.next(*app); }, &watch, [&] { return app->currentLevelName == level; },
            300))
            << player.describe(*app);
        ASSERT_TRUE(playUntil(
            *app, [&] { return player.next(*app); }, &watch, [&] { return app->currentLevelName != level; },
            kLevelSeconds))
            << level << " still holds the player: " << player.describe(*app);
    }
    watch.note("the story reaches the pet level");
    pets.unsubscribeAll(&watch);

    std::string log;
    for (const std::string& line : watch.lines)
        log += line + "\n";
    for (const auto& [name, pet] : watch.pets) {
        char line[128];
        std::snprintf(line, sizeof line, "%s: %d calls, lowest bar %.2f\n", name.c_str(), pet.calls,
                      static_cast<double>(pet.lowest));
        log += line;
    }
    std::printf("%s", log.c_str());
    for (const std::string& fault : watch.faults)
        ADD_FAILURE() << fault;
    EXPECT_GT(watch.pets["cavy"].calls, 1) << log;
    EXPECT_GT(watch.pets["marten"].calls + watch.pets["cavy"].calls, 2) << log;
    // Every way of meeting a call took place.
    EXPECT_GE(player.callsBack, 1) << "no call passed by with \"?\" came back\n" << log;
    EXPECT_EQ(watch.contentVisits, 1) << "no look in after a care found the pets content\n" << log;
    ASSERT_FALSE(player.leftUnanswered.empty()) << "no call came after the hall\n" << log;
    EXPECT_NE(std::find(watch.leftUnanswered.begin(), watch.leftUnanswered.end(), player.leftUnanswered),
              watch.leftUnanswered.end())
        << player.leftUnanswered << " was not left with a call on the phone\n"
        << log;
    EXPECT_EQ(player.visitsOnArrival, 1) << "no look in after " << player.leftUnanswered << "\n" << log;
}

} // namespace pet_calls_run
