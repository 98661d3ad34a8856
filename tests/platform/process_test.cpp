// Random numbers, message boxes and exiting: the process-wide services.
#include "platform/crt_random.h"
#include "platform/exit.h"
#include "platform/message_box.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::MessageBoxKind;

TEST(CrtRandom, FollowsTheClassicSequence) {
    platform::SRand(1);
    // These are the well-known first numbers of the Windows C runtime's rand for seed 1. The calls
    // sit in a braced list, which is evaluated left to right, so their order is fixed.
    EXPECT_EQ((std::vector<int>{platform::Rand(), platform::Rand(), platform::Rand(), platform::Rand(),
                                platform::Rand()}),
              (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    // Seed 0 is a seed of its own: it must not be treated as 1, which would give 41.
    platform::SRand(0);
    EXPECT_EQ(platform::Rand(), 38);
    platform::SRand(12345);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(platform::Rand());
        EXPECT_GE(first.back(), 0);
        EXPECT_LE(first.back(), platform::kRandMax);
    }
    // The same seed must replay the same numbers, whatever was drawn in between.
    platform::SRand(12345);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(platform::Rand(), first[static_cast<std::size_t>(i)]);
}

TEST(CrtRandom, ThreadsShareOneUntornSequence) {
    // Every state transition happens exactly once: after N calls from any threads the next
    // number is the (N+1)-th of the sequence.
    constexpr int kPerThread = 2000;
    // Draws 8001 numbers on one thread; the last is the one that must follow the 8000 calls made
    // by the four threads.
    platform::SRand(7);
    std::vector<int> expected;
    for (int i = 0; i < 4 * kPerThread + 1; ++i)
        expected.push_back(platform::Rand());
    platform::SRand(7);
    {
        // The threads live in a scope of their own because the check after it needs all their
        // calls to be finished.
        std::vector<platform::Thread> threads(4);
        for (auto& t : threads) {
            ASSERT_TRUE(t.Start([] {
                for (int i = 0; i < kPerThread; ++i)
                    (void)platform::Rand();
            }));
        }
    }
    // Had two threads advanced from the same state, the sequence would be behind and another
    // number would come out.
    EXPECT_EQ(platform::Rand(), expected.back());
}

TEST(MessageBox, KindsFromStyleFlags) {
    struct Case {
        std::uint32_t flags;
        MessageBoxKind kind;
    };
    // 0x24 and 0x14 share the bit 0x04, which decides for YesNo even though 0x10 alone means
    // Error. 0x40 has no kind of its own here and falls back to Ok.
    const Case cases[] = {
        {0x00, MessageBoxKind::Ok},    {0x10, MessageBoxKind::Error}, {0x30, MessageBoxKind::Warning},
        {0x24, MessageBoxKind::YesNo}, {0x14, MessageBoxKind::YesNo}, {0x40, MessageBoxKind::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(platform::MessageBoxKindFromFlags(c.flags), c.kind);
    }
}

TEST(MessageBox, HeadlessSinkRecordsAndAnswersFromTheScript) {
    platform::HeadlessMessageBoxSink& sink = platform::GetHeadlessMessageBoxSink();
    // The sink is shared by the whole process, so records and scripted answers of earlier tests
    // are cleared first.
    sink.Reset();
    // The scripted answer waits for a yes/no box: the error box before it answers Ok without using
    // it up. The second question finds the script empty and gets the default, No, until that
    // default is changed below.
    sink.ScriptAnswer(platform::kIdYes);
    EXPECT_EQ(platform::ShowMessageBox("Fatal", "FATAL ERROR", MessageBoxKind::Error), platform::kIdOk);
    EXPECT_EQ(platform::ShowMessageBox("Quit?", "Question", MessageBoxKind::YesNo), platform::kIdYes);
    EXPECT_EQ(platform::ShowMessageBox("Again?", "Question", MessageBoxKind::YesNo), platform::kIdNo);
    sink.SetDefaultYesNoAnswer(platform::kIdYes);
    EXPECT_EQ(platform::ShowMessageBox("Once more?", "Question", MessageBoxKind::YesNo), platform::kIdYes);
    EXPECT_EQ(platform::ShowMessageBox("Careful", "Warning", MessageBoxKind::Warning), platform::kIdOk);

    const auto records = sink.Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].text, "Fatal");
    EXPECT_EQ(records[0].caption, "FATAL ERROR");
    EXPECT_EQ(records[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(records[1].answer, platform::kIdYes);
    EXPECT_EQ(records[2].answer, platform::kIdNo);
    EXPECT_EQ(records[4].kind, MessageBoxKind::Warning);
    sink.Reset();
    EXPECT_TRUE(sink.Records().empty());
}

TEST(MessageBox, HeadlessBoxesAreOneLineEachOnStandardError) {
    platform::HeadlessMessageBoxSink& sink = platform::GetHeadlessMessageBoxSink();
    sink.Reset();
    testing::internal::CaptureStderr();
    (void)platform::ShowMessageBox("Hardware Acceleration was switched on.\r\nKeep it?\r\n", "Confirm",
                                   MessageBoxKind::YesNo);
    (void)platform::ShowMessageBox("Bad switch: -x", "FATAL ERROR", MessageBoxKind::Error);
    // Line breaks inside the text become single spaces and the one at the end is dropped, so each
    // box takes exactly one line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Confirm: Hardware Acceleration was switched on. Keep it?\n"
              "FATAL ERROR: Bad switch: -x\n");
    // The record keeps the text as it was.
    EXPECT_EQ(sink.Records()[0].text, "Hardware Acceleration was switched on.\r\nKeep it?\r\n");
    sink.Reset();
}

TEST(MessageBox, HeadlessBeepsAreRecordedSilently) {
    platform::HeadlessMessageBoxSink& sink = platform::GetHeadlessMessageBoxSink();
    sink.Reset();
    testing::internal::CaptureStderr();
    platform::MessageBeep(platform::kSimpleBeep);
    platform::MessageBeep(0x30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sink.Beeps(), (std::vector<std::uint32_t>{0xFFFFFFFFu, 0x30}));
    EXPECT_TRUE(sink.Records().empty()); // a beep is no box

    // A sink without a beep of its own stays silent; the headless record does not grow.
    struct Quiet : platform::MessageBoxSink {
        // Show is the only function overridden, so the beep below runs the base class's own
        // behaviour.
        int Show(std::string_view, std::string_view, MessageBoxKind) override { return platform::kIdOk; }
    } quiet;
    platform::MessageBoxSink* previous = platform::SetMessageBoxSink(&quiet);
    platform::MessageBeep(platform::kSimpleBeep);
    // Passing nullptr puts the headless sink back, so it is used when that was the previous one.
    // The local sink must be taken out before it goes out of scope.
    platform::SetMessageBoxSink(previous == &sink ? nullptr : previous);
    EXPECT_EQ(sink.Beeps().size(), 2u);
    sink.Reset();
    EXPECT_TRUE(sink.Beeps().empty());
}

TEST(MessageBox, ActiveSinkCanBeReplaced) {
    struct Recorder : platform::MessageBoxSink {
        int Show(std::string_view, std::string_view caption, MessageBoxKind) override {
            last = std::string(caption);
            return platform::kIdNo;
        }
        std::string last;
    } recorder;
    platform::GetHeadlessMessageBoxSink().Reset();
    platform::MessageBoxSink* previous = platform::SetMessageBoxSink(&recorder);
    EXPECT_EQ(previous, &platform::GetHeadlessMessageBoxSink());
    // The replaced sink's answer is returned as it is, even No for a box that has only an Ok
    // button.
    EXPECT_EQ(platform::ShowMessageBox("t", "real", MessageBoxKind::Ok), platform::kIdNo);
    EXPECT_EQ(recorder.last, "real");
    // The call returns the sink it takes out, which shows that recorder was active until now, and
    // it ends the use of a local object in time.
    EXPECT_EQ(platform::SetMessageBoxSink(nullptr), &recorder);
    EXPECT_TRUE(platform::GetHeadlessMessageBoxSink().Records().empty());
}

TEST(Exit, TestsCanInterceptTheExitCode) {
    // With this handler Exit throws an ExitRequest carrying the code instead of ending the
    // process, so the test can go on and look at it.
    const platform::ExitHandler previous = platform::SetExitHandler(platform::ThrowExitRequest);
    try {
        platform::Exit(3);
    } catch (const platform::ExitRequest& request) {
        EXPECT_EQ(request.code, 3);
    }
    // Restores the earlier handler for the tests that follow; the value returned is the handler
    // that was in place.
    EXPECT_EQ(platform::SetExitHandler(previous), &platform::ThrowExitRequest);
}

TEST(Exit, EndsTheProcessWithTheCode) {
    // The statement runs in a child process, so the real exit can be observed without ending the
    // test program.
    EXPECT_EXIT(platform::Exit(4), ::testing::ExitedWithCode(4), "");
}

} // namespace
