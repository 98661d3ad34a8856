/*
 * Checks how the user data path is chosen: an absolute XDG_DATA_HOME first, then .local/share
 * under HOME, with a root given to SetUserDataRoot going before the environment. Variables and
 * root are process-wide, so ScopedEnv puts each variable back and the second test gives up its
 * root before it ends.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        // Copied before the change below, since setenv or unsetenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) mOld = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not copied: the name must outlive the object, as the string literals used here do.
    const char* mName;
    std::optional<std::string> mOld;
};

TEST(DataFolder, FollowsTheEnvironment) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/data/");
        EXPECT_EQ(platform::UserDataFolder("Company", "Game"), "/srv/data/Company/Game");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/home/ann");
        EXPECT_EQ(platform::UserDataRoot(), "/home/ann/.local/share");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/bob");
        EXPECT_EQ(platform::UserDataFolder("Company", ""), "/home/bob/.local/share/Company");
    }
}

TEST(DataFolder, NamesStayInsideTheRoot) {
    platform::SetUserDataRoot("/data/root/");
    struct Case {
        const char* company;
        const char* product;
        const char* out;
    };
    const Case cases[] = {
        {"Company", "Game", "/data/root/Company/Game"},
        {"..", "..", "/data/root/_/_"},
        {"a/b", "c\\..", "/data/root/a_b/c_.."},
        {"", "", "/data/root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(platform::UserDataFolder(c.company, c.product), c.out);
    }
    // From here the environment decides again, as the /x check confirms.
    platform::SetUserDataRoot("");
    ScopedEnv xdg("XDG_DATA_HOME", "/x");
    EXPECT_EQ(platform::UserDataRoot(), "/x");
}

} // namespace
