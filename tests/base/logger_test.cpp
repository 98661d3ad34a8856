/*
 * Checks the HTML log writer by opening it on a file in the temporary folder, sending rows through
 * Log and comparing the file's text with what is expected. The fixture supplies the path, opens
 * loggers and reads the file back. When a test reads matters: with the logger still open it sees
 * only what has been flushed, while after destruction it also sees the buffered rows and the
 * footer. The last test leaves the fixture and takes the shared logger from GetGameLogger.
 */
#include "base/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kHeader = "<html><head></head><body><table border=\"1\">\n";
const std::string kFooter = "</table></body></html>\n";

class LoggerTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time off each other's file.
        // Tests within one process share the path, and TearDown removes it between them.
        mPath = std::filesystem::temp_directory_path() / ("kit_log_" + std::to_string(::getpid()) + ".html");
    }
    void TearDown() override { std::filesystem::remove(mPath); }

    [[nodiscard]] std::string OnDisk() const {
        // Binary mode keeps line ends as they were written, so that the exact comparisons hold on
        // each platform. A missing or empty file gives an empty string.
        std::ifstream in(mPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    [[nodiscard]] std::unique_ptr<Kit::Logger> Open() const {
        return std::make_unique<Kit::Logger>(mPath.wstring());
    }

    std::filesystem::path mPath;
};

TEST_F(LoggerTest, RowLayoutAndLevels) {
    auto logger = Open();
    // The header is on disk before the first row, so opening the logger must both write and flush
    // it.
    EXPECT_EQ(OnDisk(), kHeader);
    logger->Log("KitFramework", Kit::Logger::Debug, "failed to load image \"%s\"", "a.png");
    logger->Log("DSoundManager", Kit::Logger::Error, "Failed to get DSound interface");
    logger->Log("DSoundSoundSystem", Kit::Logger::Warning, "failed to get new sound instance for sound %s",
                "click");
    logger->Log("X", Kit::Logger::Fatal, "%d", 4);
    // None of these three values is a named level, and each gives a row labelled Report instead of
    // being dropped.
    for (const int level : {0, 5, -1})
        logger->Log("X", level, "r");
    // Text is written as given: markup in categories and messages is not escaped.
    logger->Log("<b>", Kit::Logger::Debug, "a < b & c");
    // A null format still produces a numbered row, with an empty message cell.
    logger->Log("X", Kit::Logger::Debug, nullptr);
    // Destroying the logger writes out the nine buffered rows and adds the footer, so it has to
    // happen before the comparison.
    logger.reset();

    EXPECT_EQ(
        OnDisk(),
        kHeader +
            "<tr><td>0</td><td>KitFramework</td><td>Debug</td><td>failed to load image \"a.png\"</td></tr>\n"
            "<tr><td>1</td><td>DSoundManager</td><td>Error</td><td>Failed to get DSound interface</td></tr>\n"
            "<tr><td>2</td><td>DSoundSoundSystem</td><td>Warning</td><td>failed to get new sound instance "
            "for sound click</td></tr>\n"
            "<tr><td>3</td><td>X</td><td>Fatal</td><td>4</td></tr>\n"
            "<tr><td>4</td><td>X</td><td>Report</td><td>r</td></tr>\n"
            "<tr><td>5</td><td>X</td><td>Report</td><td>r</td></tr>\n"
            "<tr><td>6</td><td>X</td><td>Report</td><td>r</td></tr>\n"
            "<tr><td>7</td><td><b></td><td>Debug</td><td>a < b & c</td></tr>\n"
            "<tr><td>8</td><td>X</td><td>Debug</td><td></td></tr>\n" +
            kFooter);
}

TEST_F(LoggerTest, FlushesFromTheTenthRow) {
    auto logger = Open();
    // Nine rows stay in memory, so the file still holds the header alone. The tenth call then
    // brings rows 0 to 9 to disk together.
    for (int i = 0; i < 9; ++i)
        logger->Log("C", Kit::Logger::Debug, "row %d", i);
    EXPECT_EQ(OnDisk(), kHeader);
    logger->Log("C", Kit::Logger::Debug, "row %d", 9);
    std::string expected = kHeader;
    for (int i = 0; i < 10; ++i)
        expected += "<tr><td>" + std::to_string(i) + "</td><td>C</td><td>Debug</td><td>row " +
                    std::to_string(i) + "</td></tr>\n";
    EXPECT_EQ(OnDisk(), expected);
    // Once ten rows have been logged, the next one reaches the disk at once; the logger does not
    // collect another ten first.
    logger->Log("C", Kit::Logger::Debug, "row %d", 10);
    EXPECT_NE(OnDisk().find("row 10"), std::string::npos);
}

TEST_F(LoggerTest, LongMessagesAreWrittenWhole) {
    // Longer than any fixed buffer a formatter might stop at (the general formatter cuts at
    // 1,310,720 characters).
    const std::string longText(1500000, 'm');
    {
        auto logger = Open();
        logger->Log("C", Kit::Logger::Debug, "%s|%d", longText.c_str(), 7);
    }
    // The "|7" after the long argument shows that formatting went on to the end of the message.
    EXPECT_NE(OnDisk().find("<td>" + longText + "|7</td>"), std::string::npos);
}

TEST_F(LoggerTest, RowsFromSeveralThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kRows = 200;
    {
        auto logger = Open();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop changes t while earlier
            // threads may still be reading it. The logger is captured by reference, so the joins
            // must come before its scope ends.
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < kRows; ++i)
                    logger->Log("Thread", Kit::Logger::Debug, "thread %d row %d", t, i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    std::istringstream lines(OnDisk());
    std::string line;
    std::getline(lines, line);
    std::set<int> numbers;
    int rows = 0;
    // The loop stops at the first line that is not a row and leaves it in line, where the last
    // check expects the footer.
    while (std::getline(lines, line) && line.rfind("<tr>", 0) == 0) {
        int number = -1, thread = -1, row = -1;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "<tr><td>%d</td><td>Thread</td><td>Debug</td><td>thread %d row %d</td></tr>",
                              &number, &thread, &row),
                  3)
            << line;
        numbers.insert(number);
        ++rows;
    }
    EXPECT_EQ(rows, kThreads * kRows);
    // 800 distinct numbers with 799 as the highest mean that no row number was repeated or
    // skipped.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kThreads * kRows));
    EXPECT_EQ(*numbers.rbegin(), kThreads * kRows - 1);
    EXPECT_EQ(line + "\n", kFooter);
}

TEST_F(LoggerTest, UnwritableFileIsSilent) {
    const std::filesystem::path unwritable = "/nonexistent-folder/x/game_log.html";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        // Past the flush threshold, so that rows are written (and dropped), not only buffered.
        Kit::Logger logger(unwritable.wstring());
        for (int i = 0; i < 12; ++i)
            EXPECT_NO_THROW(logger.Log("C", Kit::Logger::Error, "dropped %d", i));
    }
    // Output is collected after the logger's scope has closed, so messages from its destructor
    // would be caught too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists(unwritable.parent_path()));
}

TEST(GameLogger, OneLoggerInTheWorkingFolder) {
    Kit::Logger* logger = Kit::GetGameLogger();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(Kit::GetGameLogger(), logger);
    logger->Log("Test", Kit::Logger::Debug, "hello");
    EXPECT_TRUE(std::filesystem::exists("game_log.html"));
}

} // namespace
