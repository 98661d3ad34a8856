#include "game/level_loader.h"

#include "game/game_owner.h"
#include "game/level_factory.h"
#include "game/load_abandon.h"

#include "platform/clock.h"

#include <mutex>

using Lock = std::unique_lock<Kit::CriticalSection>;

LevelLoader::LevelLoader(GameOwner* owner) : mOwner(owner) {}

LevelLoader::~LevelLoader() {
    cancel();
}

platform::ThreadPriority LevelLoader::toThreadPriority(int loaderPriority) {
    switch (loaderPriority) {
    case 1:
        return platform::ThreadPriority::Lowest;
    case 2:
        return platform::ThreadPriority::BelowNormal;
    case 4:
        return platform::ThreadPriority::AboveNormal;
    case 5:
        return platform::ThreadPriority::Highest;
    default:
        return platform::ThreadPriority::Normal;
    }
}

void LevelLoader::log(const std::string& text) {
    if (mOwner != nullptr) mOwner->logToFile(text);
}

void LevelLoader::forgetThread() {
    if (mThread) {
        mThread->SetPriority(platform::ThreadPriority::Lowest);
        mRetired.push_back(std::move(mThread));
    }
    mPriority = 1;
    mThreadId = 0;
}

bool LevelLoader::start(const std::string& levelName, std::uint8_t option, int priority, float delaySeconds) {
    joinRetiredThreads(false);
    LevelFactory* factory = mOwner != nullptr ? mOwner->getLevelFactory() : nullptr;
    const bool known = !levelName.empty() && factory != nullptr && factory->findLevel(levelName) != nullptr;
    if (known) log("Started load thread: loading " + levelName);

    Lock lock(mLock);
    mDelaying = false;
    mRunning = false;
    forgetThread();
    if (!known) return false;
    mRunning = true;
    mCancelRequested = false;
    mAbandon = false;
    mResult.reset();
    mLevelName = levelName;
    mDelaySeconds = delaySeconds;
    mDelayEnded = false;
    mOption = option;
    mPriority = priority;
    // Started while the lock is held, so the thread's first check sees its own id stored.
    auto thread = std::make_unique<platform::Thread>();
    if (!thread->Start([this] { run(); }, toThreadPriority(priority))) {
        mRunning = false;
        return false;
    }
    mThreadId = thread->Id();
    mThread = std::move(thread);
    return true;
}

void LevelLoader::run() {
    const platform::ThreadId self = platform::CurrentThreadId();
    Lock lock(mLock);
    // A check: the thread still owns the load. A failed one ends the thread and changes nothing.
    auto stillLoading = [&](const char* message) {
        if (isLoading(self)) return true;
        lock.unlock();
        log(message);
        return false;
    };

    const auto delayMs = static_cast<std::uint32_t>(mDelaySeconds * 1000.0f);
    if (delayMs > 100) {
        if (!stillLoading("Loading thread terminated .1")) return;
        platform::SetCurrentThreadPriority(platform::ThreadPriority::Idle);
        // A release that came before this thread first ran (a starved thread on a loaded
        // machine) is kept: the load does not wait out its whole delay.
        mDelaying = !mDelayEnded;
        const std::uint32_t waitStart = platform::GetTickCount();
        // A thread that was replaced or stopped in its delay ends at its next look, rather than
        // sleeping out the rest of a delay nobody waits for (and a shutdown's join with it).
        while (isLoading(self) && mDelaying && !mCancelRequested &&
               platform::GetTickCount() - waitStart < delayMs) {
            lock.unlock();
            platform::Sleep(10);
            lock.lock();
        }
        if (!stillLoading("Loading thread terminated .2")) return;
        if (mCancelRequested) {
            mRunning = false;
            forgetThread();
            lock.unlock();
            log("Loading thread released ");
            return;
        }
    } else if (!stillLoading("Loading thread terminated .3")) {
        return;
    }

    mDelaying = false;
    platform::SetCurrentThreadPriority(toThreadPriority(mPriority));
    if (!stillLoading("Loading thread terminated .4")) return;
    if (mLateDataPending) {
        mLateDataPending = false;
        // Long work: the main thread keeps polling meanwhile.
        lock.unlock();
        if (mOwner != nullptr) mOwner->loadLateData();
        lock.lock();
    }
    if (!stillLoading("Loading thread terminated .5")) return;
    if (mLevelName.empty()) {
        mRunning = false;
        forgetThread();
        lock.unlock();
        log("Loading thread stoped (level name is empty)");
        return;
    }

    const std::string name = mLevelName;
    lock.unlock();
    LevelFactory* factory = mOwner != nullptr ? mOwner->getLevelFactory() : nullptr;
    std::unique_ptr<BoardInterface> board;
    std::string cutFile;
    {
        // A quit (cancel) cuts the build's long reads short: the board is thrown away anyway.
        const LoadAbandonScope abandon(mAbandon);
        board = factory != nullptr ? factory->createLevel(name) : nullptr;
        cutFile = LoadAbandonScope::cutFile();
    }
    if (mAbandon)
        log("Loading thread abandoned at quit: " + name +
            (cutFile.empty() ? std::string() : " (reading \"" + cutFile + "\" cut short)"));
    lock.lock();

    // A board built for a load that was replaced meanwhile is never stored. It is deleted on
    // the main thread (when it next joins the retired threads): a board's destructor may touch
    // the application (cursors, widgets), which belongs to the main thread.
    if (!stillLoading("Loading thread terminated .6") || !stillLoading("Loading thread terminated .7")) {
        retireBoard(std::move(board));
        return;
    }
    mResult = std::move(board);
    mRunning = false;
    forgetThread();
    lock.unlock();
    log("Loading thread finished OK");
}

bool LevelLoader::isFinished() {
    Lock lock(mLock);
    return !mRunning || mResult != nullptr;
}

bool LevelLoader::isLoading(platform::ThreadId threadId) {
    Lock lock(mLock);
    return mThread != nullptr && mThreadId == threadId;
}

bool LevelLoader::isDelaying() {
    Lock lock(mLock);
    return mDelaying;
}

std::string LevelLoader::getLevelName() {
    Lock lock(mLock);
    return mLevelName;
}

BoardInterface* LevelLoader::getResult() {
    Lock lock(mLock);
    return mResult.get();
}

std::uint8_t LevelLoader::getOption() {
    Lock lock(mLock);
    return mOption;
}

int LevelLoader::getPriority() {
    Lock lock(mLock);
    return mPriority;
}

float LevelLoader::getDelaySeconds() {
    Lock lock(mLock);
    return mDelaySeconds;
}

std::unique_ptr<BoardInterface> LevelLoader::stop() {
    Lock lock(mLock);
    mRunning = false;
    forgetThread();
    mLevelName.clear();
    mOption = 0;
    return std::move(mResult);
}

void LevelLoader::cancel() {
    // Before the lock: a build under way gives up its long reads, so the waits below are short.
    mAbandon = true;
    Lock lock(mLock);
    if (mRunning) {
        mCancelRequested = true;
        if (mThread) {
            mThread->SetPriority(platform::ThreadPriority::Highest);
            mPriority = 5;
        }
        while (mRunning && mResult == nullptr) {
            lock.unlock();
            platform::Sleep(10);
            lock.lock();
        }
        mRunning = false;
        forgetThread();
    }
    std::unique_ptr<BoardInterface> result = std::move(mResult);
    lock.unlock();
    result.reset();
    joinRetiredThreads(true);
}

void LevelLoader::setLateDataPending() {
    Lock lock(mLock);
    mLateDataPending = true;
}

void LevelLoader::endDelay() {
    Lock lock(mLock);
    mDelaying = false;
    mDelayEnded = true;
}

void LevelLoader::setThreadPriority(int priority) {
    Lock lock(mLock);
    if (mThread) mThread->SetPriority(toThreadPriority(priority));
    mPriority = priority;
}

void LevelLoader::retireBoard(std::unique_ptr<BoardInterface> board) {
    if (!board) return;
    Lock lock(mLock);
    mStaleBoards.push_back(std::move(board));
}

void LevelLoader::joinRetiredThreads(bool all) {
    std::vector<std::unique_ptr<platform::Thread>> joining;
    {
        Lock lock(mLock);
        for (auto it = mRetired.begin(); it != mRetired.end();) {
            if (all || !(*it)->IsRunning()) {
                joining.push_back(std::move(*it));
                it = mRetired.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& thread : joining) {
        // Waited for in the loader's looks, as cancel waits for a build: a thread asleep in its
        // start delay sees at its next look that it was replaced, and ends.
        while (all && thread->IsRunning())
            platform::Sleep(10);
        thread->Join();
    }
    // After the joins, so a joined thread's board is among them; deleted here, on this thread.
    std::vector<std::unique_ptr<BoardInterface>> stale;
    {
        Lock lock(mLock);
        stale.swap(mStaleBoards);
    }
}
