#pragma once

// LevelLoader builds one board at a time on a worker thread while the main thread keeps
// drawing, and hands the finished board to the main thread. It also preloads the next level
// at low priority after a delay, and runs the application's late data loading before its
// first board when asked to.
//
// A load is identified by its thread: every new load, stop or cancel replaces or forgets the
// thread, and a thread that finds it is no longer the current one ends at its next check and
// leaves the loader alone. The main thread never waits for a replaced thread while playing;
// replaced threads are joined once they have ended, and cancel (shutdown) joins every one of
// them, so nothing they use is torn down under them.
//
// Time (the start delay, the 10 ms looks) comes from the platform clock.

#include "base/critical_section.h"
#include "game/board_interface.h"
#include "platform/thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameOwner;

class LevelLoader {
public:
    explicit LevelLoader(GameOwner* owner);
    // Cancels the load and joins every thread.
    ~LevelLoader();
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // Starts loading the level: priority 1..5 (lowest .. highest), a delay in seconds (more
    // than 0.1 s idles first). False, and nothing started, for an empty name or one the
    // level factory does not know. A previous load is forgotten, not waited for.
    bool start(const std::string& levelName, std::uint8_t option, int priority, float delaySeconds);
    // No load running, or a result ready.
    [[nodiscard]] bool isFinished();
    [[nodiscard]] bool isLoading(platform::ThreadId threadId);
    [[nodiscard]] bool isDelaying();
    [[nodiscard]] std::string getLevelName();
    // The finished board (null when none could be built); read once isFinished holds.
    [[nodiscard]] BoardInterface* getResult();
    [[nodiscard]] std::uint8_t getOption();
    [[nodiscard]] int getPriority();
    // The start delay of the current load, in seconds.
    [[nodiscard]] float getDelaySeconds();
    // Forgets the current load and hands its result to the caller, who shows or drops it.
    std::unique_ptr<BoardInterface> stop();
    // Ends the current load (waiting for a board being built), deletes its result, and joins
    // every loading thread. Called at shutdown: a board being built gives up its long reads and
    // parses (game/load_abandon.h) and the loader logs the file it cut short.
    void cancel();
    void setLateDataPending();
    // A thread in its start delay begins building at its next look.
    void endDelay();
    // Loader priority 1..5 of the current thread.
    void setThreadPriority(int priority);

    // Joins the threads that were replaced or forgotten and have ended (all of them when
    // `all`, waiting for those still running), and deletes the boards built for replaced loads.
    // Called on the main thread, never with the lock held.
    void joinRetiredThreads(bool all);

    [[nodiscard]] static platform::ThreadPriority toThreadPriority(int loaderPriority);

private:
    void run();
    void retireBoard(std::unique_ptr<BoardInterface> board);
    // Under the lock: the current thread (if any) goes to the lowest priority and is forgotten.
    void forgetThread();
    void log(const std::string& text);

    bool mRunning = false;
    bool mDelaying = false;
    // The current load's start delay was ended (endDelay), perhaps before its thread first ran.
    bool mDelayEnded = false;
    bool mCancelRequested = false;
    // Raised by cancel, read by the building thread's XML walks without the lock.
    std::atomic<bool> mAbandon{false};
    GameOwner* mOwner;
    int mPriority = 3;
    Kit::CriticalSection mLock;
    std::unique_ptr<platform::Thread> mThread;
    platform::ThreadId mThreadId = 0;
    bool mLateDataPending = false;
    std::string mLevelName;
    std::unique_ptr<BoardInterface> mResult;
    std::uint8_t mOption = 0;
    float mDelaySeconds = 0.0f;
    // Threads no longer current, joined once they end.
    std::vector<std::unique_ptr<platform::Thread>> mRetired;
    // Boards built for replaced loads, waiting for the main thread to delete them.
    std::vector<std::unique_ptr<BoardInterface>> mStaleBoards;
};
