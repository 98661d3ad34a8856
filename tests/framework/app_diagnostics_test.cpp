// The application and its crash handler: once the application knows its data folder, a crash
// report goes there, and the handler marks the application as crashed.

#include "framework/app/kit_app_base.h"
#include "tests/framework/app_test_support.h"
#include "tests/framework/display_app.h"

#include "base/path_utils.h"
#include "platform/crash_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using kit_test::DisplayApp;

class AppDiagnosticsTest : public kit_test::HeadlessAppTest {};

TEST_F(AppDiagnosticsTest, CrashReportGoesToTheDataFolderOnceTheApplicationKnowsIt) {
    // As the executable does: installed first, in the working folder.
    platform::InstallCrashHandler("");
    EXPECT_EQ(platform::GetCrashReportPath(), "crash.dmp");
    std::string path;
    {
        DisplayApp app(false);
        app.Init();
        path = Kit::GetAppDataFolder() + "crash.dmp";
        EXPECT_EQ(platform::GetCrashReportPath(), path);
        EXPECT_THAT(path, ::testing::StartsWith(dataFolder().substr(0, dataFolder().size() - 5)));

        EXPECT_EXIT(std::raise(SIGSEGV), ::testing::KilledBySignal(SIGSEGV),
                    ::testing::HasSubstr("Error dumped to '" + path + "'.\n"));
        EXPECT_THAT(readFile(path), ::testing::StartsWith("Crash report\nSignal: 11 (SIGSEGV)\n"));

        // What the handler calls of the application: only the flag.
        EXPECT_FALSE(app.mCrashed);
        Kit::KitAppBase::MarkCrashedFromSignal();
        EXPECT_TRUE(app.mCrashed);
    }
    // Without an application the hook has nothing to mark.
    Kit::KitAppBase::MarkCrashedFromSignal();
    platform::RemoveCrashHandler();
}

} // namespace
