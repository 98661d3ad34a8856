#pragma once

// The pet model's tests: a headless game application with a recording sound system, texts and
// a level list of the test's own, the pet data cleared and loaded from a "Tamagotchi" element,
// a recording view, and a recording listener on the pet data's ids 301..320.

#include "base/mersenne_twister.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/level_factory.h"
#include "game/sound/recording_sound_system.h"
#include "game/tama_msg.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "pet/feeding_view.h"
#include "pet/pet_messages.h"
#include "pet/tg_data.h"
#include "platform/crt_random.h"
#include "tests/framework/app_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pet_test {

class PetApp : public BaseApp {
public:
    explicit PetApp(AppWiring& wiring) : BaseApp("", wiring) {
        auto sounds = std::make_unique<RecordingSoundSystem>();
        mSounds = sounds.get();
        sfxSystem = std::move(sounds);
    }
    void logToFile(const std::string& text) override { mLog.push_back(text); }
    RecordingSoundSystem* mSounds = nullptr;
    std::vector<std::string> mLog;
};

// One received message with every field copied, and the payload's fields when it is a wish
// message (read during the dispatch, since the payload lives only that long).
struct Received {
    int id = 0;
    std::string text;
    int value = 0;
    const void* object = nullptr;
    bool isTama = false;
    float delta = 0;
    bool mayTakeOver = false;
    const void* wish = nullptr;
    std::string wishType;
};

class RecordingListener : public Messaging::MessageListener {
public:
    void onMessage(Messaging::Message& message) override {
        Received r;
        r.id = message.mId;
        r.value = message.mParameter;
        r.object = message.mPayload;
        if (auto* tama = dynamic_cast<TamagotchiStuff::TamaMsg*>(&message)) {
            r.isTama = true;
            r.text = tama->text();
        }
        if (auto* wishMsg = dynamic_cast<TamagotchiStuff::TamaPetWishMsg*>(&message)) {
            r.delta = wishMsg->data()->delta;
            r.mayTakeOver = wishMsg->data()->mayTakeOver;
            r.wish = wishMsg->data()->wish;
            if (wishMsg->data()->wish != nullptr) r.wishType = wishMsg->data()->wish->type;
        }
        if ((message.mId == TamagotchiStuff::kMsgWishAdded ||
             message.mId == TamagotchiStuff::kMsgWishRemoved) &&
            message.mPayload != nullptr)
            r.wishType = static_cast<TamagotchiStuff::TgPetWish*>(message.mPayload)->type;
        mReceived.push_back(r);
        if (mOnMessage) mOnMessage(message);
    }
    [[nodiscard]] std::vector<int> ids() const {
        std::vector<int> out;
        for (const Received& r : mReceived)
            out.push_back(r.id);
        return out;
    }
    std::vector<Received> mReceived;
    std::function<void(Messaging::Message&)> mOnMessage;
};

class RecordingView : public TamagotchiStuff::FeedingView {
public:
    void setViewMode(PetMode mode) override {
        mCalls.push_back("mode " + std::to_string(static_cast<int>(mode)));
    }
    void clearPetInventories() override { mCalls.push_back("clear"); }
    void scrollInventoriesBack() override { mCalls.push_back("scroll"); }
    ispy::Level* sceneLevel() override { return mLevel; }
    void addPetItem(ispy::Object* object, TamagotchiStuff::TgItem* item) override;
    [[nodiscard]] bool tutorialRunning() const override { return mTutorialRunning; }
    [[nodiscard]] int tutorialStep() const override { return mTutorialStep; }
    void dropHeldItem() override { mCalls.push_back("drop"); }
    Messaging::MessageListener* messageListener() override { return &mListener; }

    std::vector<std::string> mCalls;
    ispy::Level* mLevel = nullptr;
    bool mTutorialRunning = false;
    int mTutorialStep = 0;
    RecordingListener mListener;
};

class PetTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the file (relative to the working folder), making its folders.
    void write(const std::string& path, const std::string& text);
    // Loads the pet data from a "Tamagotchi" element text, also written as "./tama/tama.xml".
    void loadPets(const std::string& tamagotchi);
    // A level list for the story chain: the names in order, each the next's predecessor.
    void useChain(const std::vector<std::string>& levels, const std::vector<std::string>& offChain = {});
    void useTexts(const std::vector<std::string>& ids);

    [[nodiscard]] TamagotchiStuff::TgData& data() { return TamagotchiStuff::TgData::instance(); }
    [[nodiscard]] TamagotchiStuff::TgPet& pet(const std::string& name);
    [[nodiscard]] std::vector<std::string> sounds() { return mApp->mSounds->takeCalls(); }

    AppWiring mWiring;
    std::unique_ptr<PetApp> mApp;
    RecordingListener mListener;
    RecordingView mView;
    bool mPreviousPetOff = false;
    float mPreviousFillSpeed = 0;
};

} // namespace pet_test
