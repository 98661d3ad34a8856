#pragma once

// The game application the interface widgets are tested on: BaseApp started on a copy of
// data/ in the test's sandbox, headless, with its sound-effect system and cursor requests
// recorded, and helpers that make images and elements.

#include "game/app_log.h"
#include "game/app_wiring.h"
#include "game/base_app.h"
#include "game/game_profiles.h"
#include "game/sound/recording_sound_system.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "render/images/image_lib.h"
#include "render/images/memory_image.h"
#include "tests/framework/app_test_support.h"
#include "tests/support/game_data.h"

#include <boost/intrusive_ptr.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace interface_test {

class TestApp : public BaseApp {
public:
    explicit TestApp(AppWiring& wiring) : BaseApp("", wiring) {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "InterfaceTest";
        mRegistryKey = "Test\\Interface";
        mOnlyOneInstance = false;
    }
    void createSfxSystem() override {
        auto sounds = std::make_unique<RecordingSoundSystem>();
        mSounds = sounds.get();
        sfxSystem = std::move(sounds);
    }
    void SetCursor(int number) override { mCursors.push_back(number); }
    void goToLevel(const std::string& name, std::uint8_t option) override {
        mLevelRequests.push_back(name);
        BaseApp::goToLevel(name, option);
    }
    [[nodiscard]] std::vector<std::string> takeSounds() { return mSounds->takeCalls(); }

    std::vector<int> mCursors;
    std::vector<std::string> mLevelRequests;
    RecordingSoundSystem* mSounds = nullptr;
};

// Writes a PNG of the pixels (row by row, ARGB) into the working folder.
// What the application's game log received since the application started or since the last
// call: the file is read, then the log starts again empty.
inline std::string takeAppLog(BaseApp& app) {
    app.appLog.reset();
    std::ifstream in(app.profiles->getFolder() + "game.log");
    std::stringstream text;
    text << in.rdbuf();
    app.appLog = std::make_unique<AppLog>(app.profiles->getFolder());
    return text.str();
}

inline void writePng(const std::string& path, int width, int height,
                     const std::vector<std::uint32_t>& pixels) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(path).parent_path());
    ImageLib::Image image(width, height);
    image.mBits = pixels;
    ASSERT_TRUE(ImageLib::WritePNGImage(path, image));
}

inline boost::intrusive_ptr<Kit::MemoryImage> makeImage(int width, int height, std::uint32_t fill) {
    boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, fill);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

inline std::uint32_t pixelAt(Kit::MemoryImage& image, int x, int y) {
    return image.GetBits()[static_cast<std::size_t>(y) * image.mWidth + x];
}

class InterfaceAppTest : public kit_test::HeadlessAppTest {
protected:
    void SetUp() override {
        HeadlessAppTest::SetUp();
        test_support::CopyGameData(PROJECT_DATA_DIR, std::filesystem::current_path());
        mApp = std::make_unique<TestApp>(mWiring);
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        (void)mApp->takeSounds();
    }
    void TearDown() override {
        if (mApp) {
            mApp->Shutdown();
            mApp.reset();
        }
        HeadlessAppTest::TearDown();
    }
    // The first top-level element of that name in the text.
    XmlNode element(const std::string& text, const std::string& name) {
        mDocuments.push_back(std::make_unique<XmlDocument>());
        EXPECT_TRUE(mDocuments.back()->loadFromText(text, "test.xml")) << text;
        return mDocuments.back()->child(name);
    }
    // Runs the application's deferred deletions.
    void deleteQueued() { mApp->DeleteQueuedWidgets(); }

    AppWiring mWiring;
    std::unique_ptr<TestApp> mApp;
    std::vector<std::unique_ptr<XmlDocument>> mDocuments;
};

} // namespace interface_test
