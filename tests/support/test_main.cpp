// The main of every test executable. Each test process runs in a sandbox of its own: a fresh
// temporary folder as the working folder and as $XDG_DATA_HOME, so tests that write settings,
// logs or profiles neither touch the user's real data folder nor race the other test
// processes CTest runs at the same time. The sandbox is removed when the process ends.
// One process runs many tests (CTest starts a shard of an executable's tests, not one process
// per test): before each test the sandbox's two folders are emptied and the working folder is
// entered again, so every test starts on empty folders whatever ran before it. The folders
// themselves stay, so a path something cached in an earlier test still names them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

class Sandbox {
public:
    Sandbox() {
        // A child process a test starts (death tests re-run this executable) works in its
        // parent's sandbox, which the parent removes.
        if (std::getenv("QUENDAL_TEST_SANDBOX") != nullptr) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quendal-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        mRoot = pattern;
        const std::filesystem::path work = mRoot / "work";
        const std::filesystem::path data = mRoot / "data";
        std::error_code ec;
        std::filesystem::create_directories(work, ec);
        std::filesystem::create_directories(data, ec);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("QUENDAL_TEST_SANDBOX", mRoot.c_str(), 1);
        std::filesystem::current_path(work, ec);
    }
    ~Sandbox() {
        if (mRoot.empty()) return;
        std::error_code ec;
        std::filesystem::current_path(mRoot.parent_path(), ec);
        std::filesystem::remove_all(mRoot, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Empties the working and data folders and enters the working folder. Not in a death
    // test's child process, which has no sandbox of its own: its folders are the parent's.
    void reset() const {
        if (mRoot.empty()) return;
        std::error_code ec;
        const std::filesystem::path work = mRoot / "work";
        std::filesystem::current_path(work, ec);
        for (const std::filesystem::path& folder : {work, mRoot / "data"}) {
            std::vector<std::filesystem::path> entries;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                entries.push_back(entry.path());
            }
            for (const std::filesystem::path& entry : entries)
                std::filesystem::remove_all(entry, ec);
        }
    }

private:
    std::filesystem::path mRoot;
};

class FreshFolders : public testing::EmptyTestEventListener {
public:
    explicit FreshFolders(const Sandbox& sandbox) : mSandbox(sandbox) {}
    void OnTestStart(const testing::TestInfo&) override { mSandbox.reset(); }

private:
    const Sandbox& mSandbox;
};

} // namespace

int main(int argc, char** argv) {
    Sandbox sandbox;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders(sandbox));
    return RUN_ALL_TESTS();
}
