#include "game/level_loader.h"

#include "game/level_factory2.h"
#include "game/xml_document.h"
#include "game_test_support.h"
#include "test_files.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The test's thread moves the clock (as the main thread's 10 ms looks do); the loading
// thread's sleeps wait for it. Waits until the loading thread sleeps and will not wake without
// a step.
void WaitForSleeper(const platform::ManualClock& clock) {
    while (!clock.HasWaitingSleeper())
        std::this_thread::yield();
}

// A gate that board creation can be held at.
struct Gate {
    void open() {
        std::lock_guard<std::mutex> guard(lock);
        isOpen = true;
        changed.notify_all();
    }
    void pass(const std::string& name) {
        std::unique_lock<std::mutex> guard(lock);
        waiting.push_back(name);
        changed.notify_all();
        changed.wait(guard, [&] { return isOpen; });
    }
    void waitForArrivals(std::size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return waiting.size() >= count; });
    }
    std::mutex lock;
    std::condition_variable changed;
    bool isOpen = true;
    std::vector<std::string> waiting;
};

struct LoaderTest : ::testing::Test {
    LoaderTest() : scopedClock(clock) {
        clock.MakeStepper();
        creators = makeTestCreators();
        for (BoardSlot slot : {BoardSlot::ISpy, BoardSlot::Match3Juicer, BoardSlot::Movie})
            creators.set(slot, [this](const BoardRequest& request) {
                gate.pass(request.record.name);
                return std::make_unique<TestBoard>("held", request);
            });
        factory = std::make_unique<LevelFactory2>(&owner, fixturePath("levels.xml"), creators);
        owner.factory = factory.get();
    }
    // Waits until the load has ended, stepping the clock as the main thread's polling does.
    void finish(LevelLoader& loader) {
        while (!loader.isFinished())
            std::this_thread::yield();
    }
    // Waits in real time, the clock standing still; false when the bound (a hang) is reached.
    static bool finishedWithin(LevelLoader& loader, std::chrono::seconds bound) {
        const auto hang = std::chrono::steady_clock::now() + bound;
        while (!loader.isFinished() && std::chrono::steady_clock::now() < hang)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return loader.isFinished();
    }

    platform::ManualClock clock{1000};
    platform::ScopedClock scopedClock;
    Gate gate;
    BoardCreators creators;
    RecordingOwner owner;
    std::unique_ptr<LevelFactory2> factory;
};

TEST_F(LoaderTest, LoadsABoardAndHandsItOver) {
    LevelLoader loader(&owner);
    EXPECT_TRUE(loader.isFinished());
    loader.setLateDataPending();
    ASSERT_TRUE(loader.start("Garden", 7, 5, 0.0f));
    finish(loader);
    ASSERT_NE(loader.getResult(), nullptr);
    EXPECT_EQ(loader.getOption(), 7);
    EXPECT_EQ(loader.getLevelName(), "Garden");
    EXPECT_EQ(owner.lateDataLoads, 1);
    EXPECT_EQ(loader.getPriority(), 1);
    std::unique_ptr<BoardInterface> board = loader.stop();
    EXPECT_EQ(static_cast<TestBoard*>(board.get())->levelName, "Garden");
    EXPECT_EQ(loader.getResult(), nullptr);
    EXPECT_EQ(loader.getOption(), 0);
    EXPECT_TRUE(loader.isFinished());
    loader.joinRetiredThreads(true);
    EXPECT_EQ(owner.log(), (std::vector<std::string>{"Started load thread: loading Garden",
                                                     "Loading thread finished OK"}));
}

TEST_F(LoaderTest, UnknownOrEmptyNamesStartNothing) {
    LevelLoader loader(&owner);
    EXPECT_FALSE(loader.start("Nowhere", 0, 3, 0.0f));
    EXPECT_FALSE(loader.start("", 0, 3, 0.0f));
    EXPECT_TRUE(loader.isFinished());
    EXPECT_TRUE(owner.log().empty());
}

TEST_F(LoaderTest, ABoardThatCannotBeBuiltFinishesWithoutResult) {
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Broken", 0, 3, 0.0f));
    finish(loader);
    EXPECT_EQ(loader.getResult(), nullptr);
    loader.joinRetiredThreads(true);
    EXPECT_EQ(owner.countLog("Loading thread finished OK"), 1);
}

TEST_F(LoaderTest, ADelayOfATenthStartsAtOnceALongerOneWaits) {
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Garden", 0, 1, 0.1f));
    finish(loader);
    EXPECT_NE(loader.getResult(), nullptr);

    ASSERT_TRUE(loader.start("Garden", 0, 1, 0.11f)); // deletes the previous result
    EXPECT_EQ(loader.getResult(), nullptr);
    WaitForSleeper(clock);
    EXPECT_TRUE(loader.isDelaying());
    clock.Advance(100);
    WaitForSleeper(clock); // looked at 100 ms and went back to sleep
    EXPECT_FALSE(loader.isFinished());
    EXPECT_TRUE(loader.isDelaying());
    clock.Advance(10);
    finish(loader);
    EXPECT_NE(loader.getResult(), nullptr);
    EXPECT_FALSE(loader.isDelaying());
}

TEST_F(LoaderTest, EndDelayStartsBuildingAtTheNextLook) {
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Garden", 0, 1, 30.0f));
    WaitForSleeper(clock);
    loader.endDelay();
    clock.Advance(10);
    finish(loader);
    EXPECT_NE(loader.getResult(), nullptr);
}

TEST_F(LoaderTest, AReleaseBeforeTheThreadFirstRunsIsKept) {
    // The release comes at once, before the new thread has run at all as a rule (a starved
    // thread on a loaded machine). The clock moves one look on, so a lost release would hold
    // the load for the rest of its 30 s and the build never come.
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Garden", 0, 1, 30.0f));
    loader.endDelay();
    clock.Advance(10);
    ASSERT_TRUE(finishedWithin(loader, std::chrono::seconds(60)));
    EXPECT_NE(loader.getResult(), nullptr);
}

TEST_F(LoaderTest, AThreadStoppedInItsDelayEndsAtItsNextLook) {
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Garden", 0, 1, 30.0f));
    WaitForSleeper(clock);
    EXPECT_EQ(loader.stop(), nullptr);
    clock.Advance(10);
    // Waited for in real time, the clock standing still: a thread that slept out the rest of
    // its 30 s would never get there.
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (owner.countLog("Loading thread terminated .2") == 0 && std::chrono::steady_clock::now() < hang)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(owner.countLog("Loading thread terminated .2"), 1);
    loader.joinRetiredThreads(true);
    EXPECT_TRUE(gate.waiting.empty());
}

TEST_F(LoaderTest, CancelDuringTheDelayReleasesTheThread) {
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Garden", 0, 1, 5.0f));
    WaitForSleeper(clock);
    loader.cancel(); // its 10 ms looks move the clock
    EXPECT_TRUE(loader.isFinished());
    EXPECT_EQ(loader.getResult(), nullptr);
    EXPECT_EQ(owner.countLog("Loading thread released "), 1);
    EXPECT_EQ(owner.countLog("Loading thread finished OK"), 0);
    EXPECT_TRUE(gate.waiting.empty());
}

TEST_F(LoaderTest, AReplacedLoadDropsItsBoardAndTheNewOneIsUnaffected) {
    gate.isOpen = false;
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Garden", 0, 5, 0.0f));
    gate.waitForArrivals(1); // Garden is being built
    ASSERT_TRUE(loader.start("Hall", 2, 5, 0.0f));
    gate.waitForArrivals(2); // both constructions overlap
    EXPECT_FALSE(loader.isFinished());
    gate.open();
    finish(loader);
    loader.joinRetiredThreads(true);
    ASSERT_NE(loader.getResult(), nullptr);
    EXPECT_EQ(static_cast<TestBoard*>(loader.getResult())->levelName, "Hall");
    EXPECT_EQ(loader.getOption(), 2);
    EXPECT_EQ(owner.countLog("Loading thread terminated .6"), 1);
    EXPECT_EQ(owner.countLog("Loading thread finished OK"), 1);
}

TEST_F(LoaderTest, CancelWaitsForTheBoardBeingBuiltAndDeletesIt) {
    gate.isOpen = false;
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Intro", 0, 1, 0.0f));
    gate.waitForArrivals(1);
    std::thread release([&] { gate.open(); });
    loader.cancel();
    release.join();
    EXPECT_TRUE(loader.isFinished());
    EXPECT_EQ(loader.getResult(), nullptr);
    EXPECT_EQ(loader.getPriority(), 1);
}

// A quit (cancel) does not wait for a build's long reads: the XML walk on the loading thread
// ends at its next step once the cancel has begun, the board is thrown away, and one line names
// the level and the file whose reading was cut short.
TEST_F(LoaderTest, CancelCutsTheBuildsLongReadsShort) {
    int walked = 0;
    creators.set(BoardSlot::Movie, [this, &walked](const BoardRequest& request) {
        std::string text;
        for (int i = 0; i < 1000; ++i)
            text += "<Frame/>";
        XmlDocument story;
        EXPECT_TRUE(story.loadFromText(text, "long_story.xml"));
        for (XmlNode frame = story.child("Frame"); frame.isValid(); frame.next())
            if (++walked == 2) gate.pass(request.record.name);
        return std::make_unique<TestBoard>("long", request);
    });
    factory = std::make_unique<LevelFactory2>(&owner, fixturePath("levels.xml"), creators);
    owner.factory = factory.get();
    gate.isOpen = false;
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Intro", 0, 1, 0.0f));
    gate.waitForArrivals(1);
    // The cancel (on this thread, which steps the clock) has begun once it raised the loading
    // thread's priority under the loader's lock; the build goes on from then.
    std::thread release([&] {
        while (loader.getPriority() != 5)
            std::this_thread::yield();
        gate.open();
    });
    loader.cancel();
    release.join();
    EXPECT_EQ(walked, 2);
    EXPECT_EQ(loader.getResult(), nullptr);
    EXPECT_EQ(
        owner.countLog("Loading thread abandoned at quit: Intro (reading \"long_story.xml\" cut short)"), 1);
}

// A quit while the build parses a large file does not wait for the parse: the build goes on at
// once without the file, reads no further file, and the line names the file being parsed (it
// named the next file whose list the build walked, and the quit waited for the whole parse).
TEST_F(LoaderTest, CancelLeavesALargeParseBehind) {
    std::string story = "<Dialog><Sequence>";
    while (story.size() < XmlDocument::kBackgroundParseSize)
        story += "<Frames><Frame text=\"LINE\"/></Frames>";
    story += "</Sequence></Dialog>";
    std::mutex lock;
    std::condition_variable changed;
    bool parseBegun = false;
    bool storyRead = false;
    bool storyLoaded = true;
    bool panelLoaded = true;
    creators.set(BoardSlot::Movie, [&](const BoardRequest& request) {
        XmlDocument document;
        const bool loaded = document.loadFromText(story, "levels/long_story.xml");
        {
            const std::lock_guard<std::mutex> guard(lock);
            storyLoaded = loaded;
            storyRead = true;
        }
        changed.notify_all();
        XmlDocument panel;
        panelLoaded = panel.loadFromText("<Panel><Image/><Image/></Panel>", "interface/panel.xml");
        for (XmlNode image = panel.child("Panel").child("Image"); image.isValid(); image.next()) {
        }
        return std::make_unique<TestBoard>("long", request);
    });
    factory = std::make_unique<LevelFactory2>(&owner, fixturePath("levels.xml"), creators);
    owner.factory = factory.get();
    // The parse is held until the build has stopped waiting for it, so the quit always comes
    // while it runs.
    XmlDocument::setBackgroundParseHook([&] {
        std::unique_lock<std::mutex> guard(lock);
        parseBegun = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(60), [&] { return storyRead; });
    });
    LevelLoader loader(&owner);
    ASSERT_TRUE(loader.start("Intro", 0, 1, 0.0f));
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return parseBegun || storyRead; });
    }
    loader.cancel();
    XmlDocument::setBackgroundParseHook(nullptr);
    EXPECT_FALSE(storyLoaded);
    EXPECT_FALSE(panelLoaded);
    EXPECT_EQ(loader.getResult(), nullptr);
    EXPECT_EQ(owner.countLog(
                  "Loading thread abandoned at quit: Intro (reading \"levels/long_story.xml\" cut short)"),
              1);
    // The parse left behind ends by itself.
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (XmlDocument::backgroundParsesRunning() != 0 && std::chrono::steady_clock::now() < hang)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(XmlDocument::backgroundParsesRunning(), 0);
}

TEST_F(LoaderTest, PrioritiesMapToThreadPriorities) {
    using P = platform::ThreadPriority;
    const std::pair<int, P> kCases[] = {{1, P::Lowest},      {2, P::BelowNormal}, {3, P::Normal},
                                        {4, P::AboveNormal}, {5, P::Highest},     {0, P::Normal},
                                        {9, P::Normal}};
    for (const auto& [loaderPriority, expected] : kCases) {
        EXPECT_EQ(LevelLoader::toThreadPriority(loaderPriority), expected) << loaderPriority;
    }
}

// Many loads replaced, stopped and cancelled at random points; run under ThreadSanitizer.
TEST_F(LoaderTest, RepeatedLoadsWithReplacementAndCancel) {
    LevelLoader loader(&owner);
    const char* const kLevels[] = {"Garden", "Hall", "Intro", "Exit", "Broken"};
    for (int round = 0; round < 40; ++round) {
        // Loads that will be cancelled wait first, so some are cancelled in their delay.
        const bool cancelled = round % 4 == 1;
        ASSERT_TRUE(loader.start(kLevels[round % 5], 0, 1 + round % 5, cancelled ? 0.5f : 0.0f));
        if (round % 3 == 0) {
            ASSERT_TRUE(loader.start(kLevels[(round + 1) % 5], 0, 3, cancelled ? 0.5f : 0.0f));
        }
        if (cancelled) {
            loader.cancel();
            continue;
        }
        finish(loader);
        std::unique_ptr<BoardInterface> board = loader.stop();
        (void)board;
    }
    loader.cancel();
    EXPECT_TRUE(loader.isFinished());
    // Every thread ended and said how, once.
    int endings = 0;
    for (const std::string& line : owner.log())
        endings += line.rfind("Loading thread ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(endings, 40 + 14);
}

} // namespace
