#pragma once

// The headless surroundings of an application test: a stepped clock, the headless window
// system, a private working folder (the shared temporary-folder helper) with its own per-user
// data root, recorded message boxes, and an exit that throws so a test sees the code.

#include "framework/app/kit_app_base.h"
#include "platform/clock.h"
#include "platform/data_folder.h"
#include "platform/exit.h"
#include "platform/headless_window_system.h"
#include "platform/key_value_store.h"
#include "platform/message_box.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kit_test {

// The stepped clock of the running test.
inline platform::ManualClock*& ActiveManualClock() {
    static platform::ManualClock* clock = nullptr;
    return clock;
}

inline void AdvanceClock(std::uint32_t ms) {
    ActiveManualClock()->Advance(ms);
}

// Runs fn; the exit code when it ended the process through platform::Exit, else -1.
inline int ExitCodeOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const platform::ExitRequest& request) {
        return request.code;
    }
    return -1;
}

inline std::vector<platform::HeadlessMessageBoxSink::Record> RecordedMessageBoxes() {
    return platform::GetHeadlessMessageBoxSink().Records();
}

class HeadlessAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        mClock = std::make_unique<platform::ManualClock>(100000);
        mScopedClock = std::make_unique<platform::ScopedClock>(*mClock);
        ActiveManualClock() = mClock.get();
        mPreviousExit = platform::SetExitHandler(&platform::ThrowExitRequest);
        platform::GetHeadlessMessageBoxSink().Reset();

        mTemp = std::make_unique<platform_test::TempFolder>();
        mFolder = mTemp->Path();
        std::filesystem::create_directories(mFolder + "/data");
        mCurrentFolder = std::make_unique<platform_test::ScopedCurrentFolder>(mFolder);
        platform::SetUserDataRoot(mFolder + "/user");
        platform::SetKeyValueStorePath(mFolder + "/registry.ini");

        mWindows = std::make_unique<platform::HeadlessWindowSystem>([] { return platform::GetTickCount(); });
        mPreviousWindows = Kit::SetAppWindowSystem(mWindows.get());
    }

    void TearDown() override {
        Kit::SetAppWindowSystem(mPreviousWindows);
        mWindows.reset();
        platform::SetUserDataRoot("");
        platform::SetKeyValueStorePath("");
        mCurrentFolder.reset();
        mTemp.reset();
        platform::SetExitHandler(mPreviousExit);
        ActiveManualClock() = nullptr;
        mScopedClock.reset();
        mClock.reset();
    }

    // The framework's data folder for the test (with a trailing separator).
    std::string dataFolder() const { return mFolder + "/data/"; }
    platform::HeadlessWindowSystem& windows() { return *mWindows; }

    static void writeFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    static bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

private:
    std::unique_ptr<platform::ManualClock> mClock;
    std::unique_ptr<platform::ScopedClock> mScopedClock;
    platform::ExitHandler mPreviousExit = nullptr;
    std::unique_ptr<platform_test::TempFolder> mTemp;
    std::unique_ptr<platform_test::ScopedCurrentFolder> mCurrentFolder;
    std::string mFolder;
    std::unique_ptr<platform::HeadlessWindowSystem> mWindows;
    platform::WindowSystem* mPreviousWindows = nullptr;
};

} // namespace kit_test
