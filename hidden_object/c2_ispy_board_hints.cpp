// C2ISpyBoard's hint requests: what a hint button, the hint key or a picked task turns into
// (the task panel's hint mode, a claw over the object, a claw or arrow towards another
// location, or a text in the scene's message bubble).

#include "hidden_object/c2_ispy_board.h"

#include "boards/board_app.h"
#include "boards/cell_phone.h"
#include "boards/hint_button.h"
#include "boards/hint_effects.h"
#include "boards/tb_message_shower.h"
#include "game/app_log.h"
#include "game/base_app.h"
#include "hidden_object/c2_ispy_board_seams.h"
#include "hidden_object/hints.h"
#include "hidden_object/interface.h"
#include "platform/crt_random.h"
#include "scene/game_interface_hooks.h"
#include "scene/level.h"
#include "scene/object.h"
#include "scene/spec_layer.h"
#include "scene/sublocation_base.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kShowObject = "ShowObject";
constexpr const char* kClawPath = "./interface/tb_ispy/anim_claws/clawhint.xml";
constexpr const char* kArrowPath = "./interface/tb_ispy/anim_goto_arrow/goto_arrow.xml";
constexpr const char* kSoundShowObject = "hint_showobject";
constexpr const char* kSoundGoTo = "hint_goto";
constexpr const char* kTextCheckOtherLocations = "HINT_CHECK_OTHER_LOCATIONS";
constexpr const char* kTextPhoneCalling = "HINT_PHONE_CALLING";
// The claw turns by up to this many radians.
constexpr float kClawTurn = 3.14f;
constexpr float kPi = 3.14159265358979f;

// "HINT_NO_OBJECT_0" … "HINT_NO_OBJECT_<choices − 1>", each as likely.
std::string noObjectTextId(int choices) {
    return "HINT_NO_OBJECT_" + std::to_string(platform::Rand() % choices);
}

// The scene's message bubble shows the text of the id; nothing without a bubble.
void showTextId(ispy::SmallHintShower* bubble, const std::string& id) {
    if (bubble != nullptr) bubble->showMessage(boards::textFor(id));
}

// The object's own hint text when it can take a hint that is not the default one; empty
// otherwise.
std::string ownHintText(const ispy::Object* object) {
    if (object == nullptr || !object->canHint() || object->isDefaultHint()) return {};
    return object->hintText();
}

std::string resolved(const std::string& text) {
    BaseApp* app = boards::gameApp();
    return app != nullptr ? app->resolveText(text) : text;
}

} // namespace

void C2ISpyBoard::onHintRequested(const std::string& kind) {
    // The rules may show their hint-button help first; the hint mode still starts, without an
    // automatic pick while that help runs, so the player picks the task once it has been read.
    if (mGameTutorial) (void)mGameTutorial->onHintButton();
    (void)useHint(kind, -1.0f, true);
}

int C2ISpyBoard::useHint(const std::string& kind, float /*unused*/, bool restart) {
    // Every hint belongs to a HUD hint button: without one of this kind there is nothing to
    // disable or recharge, so the request does nothing.
    if (findButtonByName(kind) == nullptr) return 0;
    ispy::Interface* scene = getInterface();
    ispy::SmallHintShower* bubble = scene != nullptr ? scene->getMessageShower() : nullptr;

    if (tb_ispy::TaskShower* panel = taskPanel(); panel != nullptr && panel->countTasks(true) >= 1) {
        const bool allowAuto = !(mGameTutorial && mGameTutorial->isRunning());
        if (panel->hintMode) return 0;
        // A mini-game sublocation takes the hint itself; one it refuses costs nothing.
        ispy::SubLocationBase* open = scene != nullptr ? scene->topSublocation() : nullptr;
        if (open != nullptr && tb_ispy::ISpyGraph::embeddedLevelOf(open) == nullptr) {
            if (!open->accepts(kind) && restart) restartHintRecharge(kind);
            return 0;
        }
        if (panel->button() != nullptr) tabControl().selectTab(panel->button());
        setHintButtonEnabled(kind, false);
        panel->setHintMode(true, allowAuto);
        return 0;
    }

    // No task to pick: the level may handle the hint itself.
    ispy::Level* level = getLevel();
    if (ispy::Object* handler = level != nullptr ? level->findObject("hint") : nullptr;
        handler != nullptr && handler->callFunction("hint")) {
        if (restart) restartHintRecharge(kind);
        return 0;
    }
    if (CellPhone* phone = cellPhone(); phone != nullptr && phone->callState() == CellPhone::kRinging)
        showTextId(bubble, kTextPhoneCalling);
    if (restart) restartHintRecharge(kind);
    return 0;
}

bool C2ISpyBoard::onTaskPicked(const std::string& taskName, const std::string& hintKind, bool restart) {
    ispy::Object* object = nullptr;
    const tb_ispy::TaskHintManager::HintEntry* entry = nullptr;
    if (tb_ispy::TaskShower* panel = taskPanel()) mTaskHints.lookup(*panel, taskName, object, entry);

    // "ShowText": text only; "ShowObjectAndText": both; anything else (none included): object only.
    const std::string type = entry != nullptr ? entry->type : std::string();
    const bool textWanted = type == "ShowText" || type == "ShowObjectAndText";
    const bool objectWanted = type != "ShowText";

    bool shown = false;
    const bool objectHinted = objectWanted && object != nullptr;
    if (objectHinted) {
        (void)requestHint(object, hintKind, restart);
        shown = true;
    }
    if (textWanted && !entry->text.empty()) {
        const std::string text = boards::textFor(entry->text);
        ispy::Interface* scene = getInterface();
        ispy::SmallHintShower* bubble = scene != nullptr ? scene->getMessageShower() : nullptr;
        if (auto* shower = dynamic_cast<tb::TbMessageShower*>(bubble)) {
            SmallHintRequest request;
            request.flags = SmallHintRequest::kTime;
            request.target = object;
            request.text = text;
            request.time = entry->time > 0.0f ? entry->time : shower->mDefaultHangTime;
            shower->showRequest(request);
        } else if (bubble != nullptr) {
            bubble->showMessage(object, text);
        }
        shown = true;
    }
    if (type == "ShowText" && restart) {
        restartHintRecharge(hintKind);
    } else if (shown && !objectHinted && restart) {
        // The text came alone (its object is not in the location shown): it is the whole hint.
        // The button, disabled since the hint mode began, recharges as after any hint; nothing
        // else would ever enable it again.
        restartHintRecharge(hintKind);
    }
    return !shown;
}

int C2ISpyBoard::requestHint(ispy::Object* target, const std::string& kind, bool restart) {
    if (mGameTutorial && mGameTutorial->isWaitingForHint()) mGameTutorial->onHintRequested();
    // Only a press spends the button (and `restart` recharges it after). A hint the rules give
    // by themselves (the vase once the chest is open) is free: disabled here it would never be
    // recharged, and the button would stay dark for the rest of the level.
    if (restart) setHintButtonEnabled(kind, false);
    ispy::Interface* scene = getInterface();
    ispy::SmallHintShower* bubble = scene != nullptr ? scene->getMessageShower() : nullptr;
    // A message without an object goes, unless its own display time still runs.
    if (bubble != nullptr) bubble->objectGone(nullptr);

    if (target != nullptr && showPointsHint(target, kind, restart)) return 0;
    if (target != nullptr) {
        ispy::Level* level = getLevel();
        const bool noSublocations = level == nullptr || level->getSublocations().empty();
        if (mGraph.isLoaded() || noSublocations)
            (void)showHintViaGraph(target, kind, restart);
        else
            (void)showHint(target, kind, restart);
        return 0;
    }
    // Without an object only a text can be given; without a bubble there is nothing to show
    // (a claw needs an object).
    showTextId(bubble, noObjectTextId(2));
    return 0;
}

bool C2ISpyBoard::showPointsHint(ispy::Object* target, const std::string& kind, bool restart) {
    ispy::Interface* scene = getInterface();
    if (scene == nullptr || target->getLevel() != scene->getCurrentLevel()) return false;
    // A mini-game's object passes the request to its game, which answers with the places to
    // show (a mahjong pair, say) in its level's coordinates; an ordinary object names none.
    ispy::HintRequest answer;
    if (!target->getHint(answer) || answer.mPoints.empty()) return false;
    std::vector<Vec2f> points = answer.mPoints;
    for (Vec2f& point : points)
        target->getLevel()->levelToScreen(point);
    scene->dropHint();
    scene->setHint(makeClawHint(points).release());
    if (restart) restartHintRecharge(kind);
    stats().add(kStatHintsUsed, 1);
    return true;
}

bool C2ISpyBoard::showHint(ispy::Object* target, const std::string& kind, bool restart) {
    ispy::Interface* scene = getInterface();
    if (target == nullptr || scene == nullptr) return false;
    ispy::SmallHintShower* bubble = scene->getMessageShower();

    // An object a close-up loads from its own file names no sublocation, yet it lies in the
    // close-up's level: it is here when the level shown is its own.
    if (target->sublocationName != scene->currentSublocation() &&
        target->getLevel() != scene->getCurrentLevel()) {
        showTextId(bubble, kTextCheckOtherLocations);
        return true;
    }
    if (const std::string text = ownHintText(target); !text.empty()) {
        if (bubble != nullptr) bubble->showMessage(resolved(text));
        if (restart) restartHintRecharge(kind);
        return false;
    }
    scene->dropHint();
    if (target->currentLayer() != nullptr && kind == kShowObject) {
        scene->setHint(makeClawHint(target).release());
        if (restart) restartHintRecharge(kind);
        return false;
    }
    // Only the text that there is nothing to point at: the hint is not spent.
    showTextId(bubble, noObjectTextId(3));
    if (restart) setHintButtonEnabled(kind, true);
    return false;
}

int C2ISpyBoard::showHintViaGraph(ispy::Object* target, const std::string& kind, bool restart) {
    ispy::Interface* scene = getInterface();
    if (scene == nullptr) return 0;
    scene->dropHint();

    ispy::Object* object = target;
    bool elsewhere = false;
    std::unique_ptr<tb::ShowObjectAnimHint> made;
    if (target != nullptr && target->getLevel() != scene->getCurrentLevel()) {
        elsewhere = true;
        object = nullptr;
        ispy::Object* gate = nullptr;
        std::optional<tb_ispy::ISpyGraph::HintPosition> position;
        const int code = mGraph.findFirstStep(scene->getCurrentLevel(), gate, position, target->getLevel());
        if (code == tb_ispy::ISpyGraph::kGoBackUsingCross) {
            const Kit::Widget* cross = sublocationCloseButton;
            if (kind == kShowObject && cross != nullptr && cross->mVisible)
                made = makeArrowHint(nullptr, nullptr, static_cast<float>(cross->mX) + cross->mWidth / 2.0f,
                                     static_cast<float>(cross->mY) + cross->mHeight / 2.0f, true);
        } else if (code == tb_ispy::ISpyGraph::kStepThroughGate && gate != nullptr) {
            object = gate;
            if (kind == kShowObject) made = makeArrowHint(gate, nullptr, 0.0f, 0.0f, false);
        } else if (code == tb_ispy::ISpyGraph::kStepThroughGate && position) {
            if (kind == kShowObject)
                made = makeArrowHint(nullptr, &*position, static_cast<float>(position->x),
                                     static_cast<float>(position->y), false);
        } else if (code < 0) {
            if (BaseApp* app = boards::gameApp(); app != nullptr && app->appLog)
                app->appLog->write("ISpyGraph, failed to find a path, error code %d", code);
        }
    }

    auto restartRecharge = [&] {
        if (!restart) return;
        if (elsewhere)
            restartHintRechargeWith(kind, mOtherLocationRechargeTime);
        else
            restartHintRecharge(kind);
    };

    if (const std::string text = ownHintText(object); !text.empty()) {
        if (ispy::SmallHintShower* bubble = scene->getMessageShower()) bubble->showMessage(resolved(text));
        restartRecharge();
        return 0; // a claw or arrow made above goes with `made`
    }
    if (!made) {
        if (object == nullptr || object->currentLayer() == nullptr || kind != kShowObject) {
            // Nothing to point at (an object without a picture, a mini-game with no move to
            // show): the hint shows nothing, so it is not spent and the button stays usable.
            if (restart) setHintButtonEnabled(kind, true);
            return 0;
        }
        made = makeClawHint(object);
    }
    scene->setHint(made.release());
    restartRecharge();
    stats().add(kStatHintsUsed, 1);
    return 0;
}

std::unique_ptr<tb::ShowObjectAnimHint> C2ISpyBoard::makeClawHint(ispy::Object* object) {
    const HintBlinkSettings& settings = hintBlinkSettings();
    tb::ShowObjectAnimHint::Params params;
    params.mTarget = object;
    params.mAnimation = kClawPath;
    params.mFadeOutTime = settings.hintFadeOut;
    params.mRotation = randomFloat(kClawTurn);
    params.mPulse = mObjectBlinks;
    params.mPulseStart = settings.blinkPrewait;
    params.mPulseScale = settings.blinkScale;
    params.mPulseCount = settings.blinksCount;
    params.mGrowTime = settings.blinkDurStart;
    params.mShrinkTime = settings.blinkDurEnd;
    params.mPause = settings.blinkPause;
    auto hint = std::make_unique<tb::ShowObjectAnimHint>(getInterface(), object);
    hint->start(params);
    boards::playSound(kSoundShowObject);
    return hint;
}

std::unique_ptr<tb::ShowObjectAnimHint> C2ISpyBoard::makeClawHint(const std::vector<Vec2f>& points) {
    tb::ShowObjectAnimHint::Params params;
    params.mPosition = points.front();
    params.mMorePositions.assign(points.begin() + 1, points.end());
    params.mAnimation = kClawPath;
    params.mFadeOutTime = hintBlinkSettings().hintFadeOut;
    params.mRotation = randomFloat(kClawTurn);
    params.mPulse = false;
    auto hint = std::make_unique<tb::ShowObjectAnimHint>(getInterface(), nullptr);
    hint->start(params);
    boards::playSound(kSoundShowObject);
    return hint;
}

std::unique_ptr<tb::ShowObjectAnimHint>
C2ISpyBoard::makeArrowHint(ispy::Object* object, const tb_ispy::ISpyGraph::HintPosition* position, float x,
                           float y, bool forceClaw) {
    boards::playSound(kSoundGoTo);
    auto hint = std::make_unique<tb::ShowObjectAnimHint>(getInterface(), object);
    tb::ShowObjectAnimHint::Params params;
    params.mFadeOutTime = hintBlinkSettings().hintWayToFadeOut;
    params.mPulse = false;
    params.mTarget = object;
    params.mPosition = Vec2f(x, y);
    if (object != nullptr || forceClaw) {
        params.mAnimation = kClawPath;
        params.mRotation = randomFloat(kClawTurn);
    } else {
        params.mAnimation = kArrowPath;
        // (direction − 90) degrees, in radians.
        params.mRotation = position != nullptr ? static_cast<float>(position->dir - 90) * kPi / 180.0f : 0.0f;
    }
    hint->start(params);
    return hint;
}

float C2ISpyBoard::randomFloat(float max) {
    // (rand() mod 10000) × max × 0.0001: 0 up to just under max, in 10000 steps.
    return static_cast<float>(platform::Rand() % 10000) * max * 0.0001f;
}
