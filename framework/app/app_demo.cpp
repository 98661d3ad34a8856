// Demo recording and playback. Recording writes every input event the application handles,
// stamped with the logic update it was handled at, into mDemoStream; playback feeds such a
// stream back in place of real input, update by update, so a run replays exactly. The stream
// is saved at the end of a recording run and loaded at the start of a playing run (see
// demo_file.h for both formats).
//
// Mouse positions are recorded in logical coordinates, the ones the widget tree gets: a run
// recorded full screen on a wide desktop replays in the playback's window at the same places.

#include "framework/app/kit_app_base.h"

#include "base/mersenne_twister.h"
#include "framework/app/demo_file.h"
#include "framework/sound/ds_sound_manager.h"
#include "platform/clock.h"
#include "platform/crt_random.h"
#include "platform/file.h"
#include "platform/frame_sink.h"
#include "platform/safe_write.h"
#include "platform/window_messages.h"
#include "render/display/dd_image.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

namespace {

// Absolute positions hold 12 bits signed.
constexpr int kDemoCoordMin = -2048;
constexpr int kDemoCoordMax = 2047;

constexpr int kDemoClockWidth = 50;

// The demo clock of the process: made on first use, freed with the statistics overlay.
struct DemoClock {
    boost::intrusive_ptr<Font> font;
    boost::intrusive_ptr<DDImage> image;
};

DemoClock gDemoClock;

bool IsMouseButtonMessage(std::uint32_t message) {
    using namespace platform; // message codes
    return message >= WM_LBUTTONDOWN && message <= WM_MBUTTONUP;
}

// The recorded click count of a button message (0 for anything else); up messages carry the
// count of a single click.
int ClickCount(std::uint32_t message, bool& down) {
    using namespace platform; // message codes
    down = true;
    switch (message) {
    case WM_LBUTTONDOWN:
        return 1;
    case WM_LBUTTONDBLCLK:
        return 2;
    case WM_RBUTTONDOWN:
        return -1;
    case WM_RBUTTONDBLCLK:
        return -2;
    case WM_MBUTTONDOWN:
        return 3;
    case WM_LBUTTONUP:
        down = false;
        return 1;
    case WM_RBUTTONUP:
        down = false;
        return -1;
    case WM_MBUTTONUP:
        down = false;
        return 3;
    default:
        down = false;
        return 0;
    }
}

} // namespace

// --- recording -------------------------------------------------------------------------------------

void KitAppBase::WriteDemoTimeStamp() {
    int delta = std::max(0, mUpdateCount - mDemoLastUpdate);
    while (delta > kDemoMaxDelta) {
        WriteDemoHeader(mDemoStream, kDemoMaxDelta, false, kDemoFiller);
        mDemoLastUpdate += kDemoMaxDelta;
        delta -= kDemoMaxDelta;
    }
    mDemoStream.WriteNumBits(delta, 4);
    ++mDemoRecordCount;
    mDemoLastUpdate = mUpdateCount;
}

void KitAppBase::WriteDemoRecordHeader(bool mouse, int type) {
    WriteDemoTimeStamp();
    mDemoStream.WriteNumBits(mouse ? 1 : 0, 1);
    mDemoStream.WriteNumBits(type, mouse ? 1 : 5);
}

void KitAppBase::RecordDemoEvent(int type) {
    if (!mDemoRecording || mShutdown) return;
    WriteDemoRecordHeader(false, type);
}

void KitAppBase::RecordDemoScreenMode() {
    if (!mDemoRecording || mShutdown) return;
    WriteDemoRecordHeader(false, kDemoScreenMode);
    mDemoStream.WriteBoolean(mWindowedMode);
    mDemoStream.WriteByte(static_cast<std::uint8_t>(std::clamp(mRefreshRate, 0, 255)));
}

void KitAppBase::RecordDemoMouse(std::uint32_t message, int x, int y) {
    if (!mDemoRecording || mShutdown) return;
    // Further out than 12 bits hold, the position is kept at the edge rather than wrapped to
    // the other side; the relative moves that follow start from what was recorded.
    x = std::clamp(x, kDemoCoordMin, kDemoCoordMax);
    y = std::clamp(y, kDemoCoordMin, kDemoCoordMax);
    const int dx = x - mDemoMouseX;
    const int dy = y - mDemoMouseY;
    if (std::abs(dx) >= 32 || std::abs(dy) >= 32) {
        WriteDemoRecordHeader(false, kDemoAbsoluteMove);
        mDemoStream.WriteNumBits(x, 12);
        mDemoStream.WriteNumBits(y, 12);
    } else if (dx != 0 || dy != 0) {
        WriteDemoRecordHeader(true, kDemoMouseMove);
        mDemoStream.WriteNumBits(dx, 6);
        mDemoStream.WriteNumBits(dy, 6);
    }
    if (IsMouseButtonMessage(message)) {
        bool down = false;
        const int clicks = ClickCount(message, down);
        WriteDemoRecordHeader(true, kDemoMouseButton);
        mDemoStream.WriteNumBits(down ? 1 : 0, 1);
        mDemoStream.WriteNumBits(clicks, 3);
    }
    mDemoMouseX = x;
    mDemoMouseY = y;
}

void KitAppBase::RecordDemoMessage(const platform::Message& msg) {
    using namespace platform; // message codes
    if (!mDemoRecording || mShutdown) return;
    switch (msg.message) {
    case WM_SIZE:
        WriteDemoRecordHeader(false, kDemoMinimize);
        mDemoStream.WriteBoolean(msg.wParam == 1);
        break;
    case WM_CLOSE:
        if (msg.window == mMainWindow || msg.window == mInvisibleWindow)
            WriteDemoRecordHeader(false, kDemoClose);
        break;
    case WM_ACTIVATEAPP:
        if (msg.window == mMainWindow) {
            WriteDemoRecordHeader(false, kDemoActivation);
            mDemoStream.WriteNumBits(msg.wParam != 0 ? 1 : 0, 1);
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        WriteDemoRecordHeader(false, kDemoKeyDown);
        mDemoStream.WriteNumBits(static_cast<std::int32_t>(msg.wParam & 0xFF), 8);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        WriteDemoRecordHeader(false, kDemoKeyUp);
        mDemoStream.WriteNumBits(static_cast<std::int32_t>(msg.wParam & 0xFF), 8);
        break;
    case WM_CHAR:
        WriteDemoRecordHeader(false, kDemoChar);
        mDemoStream.WriteNumBits(0, 1);
        mDemoStream.WriteNumBits(static_cast<std::int32_t>(msg.wParam & 0xFF), 8);
        break;
    case WM_MOUSEWHEEL:
        WriteDemoRecordHeader(false, kDemoWheel);
        mDemoStream.WriteNumBits(static_cast<std::int16_t>((msg.wParam >> 16) & 0xFFFF) / 120, 8);
        break;
    default:
        if (msg.message == WM_MOUSEMOVE || IsMouseButtonMessage(msg.message)) {
            int x = static_cast<std::int16_t>(msg.lParam & 0xFFFF);
            int y = static_cast<std::int16_t>((msg.lParam >> 16) & 0xFFFF);
            if (mWidgetManager) mWidgetManager->WindowToLogical(x, y);
            RecordDemoMouse(msg.message, x, y);
        }
        break;
    }
}

// --- playback ------------------------------------------------------------------------------------------

bool KitAppBase::ReadDemoHeader() {
    if (mDemoNeedHeader) {
        if (mDemoStream.AtEnd()) return true;
        DemoRecord record;
        ReadDemoHeaderFields(mDemoStream, record);
        mDemoLastUpdate += record.delta;
        mDemoIsMouse = record.mouse;
        mDemoEventType = record.type;
        ++mDemoRecordCount;
        mDemoNeedHeader = false;
    }
    return mUpdateCount == mDemoLastUpdate;
}

void KitAppBase::StartDemoPlayback() {
    // Every real key down goes to the developer keys while the demo plays.
    mDemoDeveloperKeys = true;
    (void)ReadDemoHeader();
    mDemoNeedHeader = true;
    mWindowedMode = mDemoStream.ReadBoolean();
    mRefreshRate = mDemoStream.ReadByte();
}

void KitAppBase::PlayDemoRecords() {
    if (!mDemoPlaying) return;
    while (!mShutdown) {
        if (mUpdateCount != mDemoLastUpdate || (mDemoNeedHeader && mDemoStream.AtEnd())) break;
        if (!ReadDemoHeader()) continue; // not due: the next round stops
        mDemoNeedHeader = true;
        DemoRecord record;
        record.mouse = mDemoIsMouse;
        record.type = mDemoEventType;
        ReadDemoPayload(mDemoStream, record);
        AppWidgetManager* tree = mWidgetManager.get();
        if (record.mouse) {
            if (record.type == kDemoMouseMove) {
                mDemoMouseX = mDemoMouseX + record.a;
                mDemoMouseY = mDemoMouseY + record.b;
                if (tree) tree->MouseMove(mDemoMouseX, mDemoMouseY);
            } else if (tree) {
                if (record.a != 0)
                    tree->MouseDown(mDemoMouseX, mDemoMouseY, record.b);
                else
                    tree->MouseUp(mDemoMouseX, mDemoMouseY, record.b);
            }
            continue;
        }
        switch (record.type) {
        case kDemoAbsoluteMove:
            mDemoMouseX = record.a;
            mDemoMouseY = record.b;
            if (tree) tree->MouseMove(record.a, record.b);
            break;
        case kDemoActivation:
            mActive = record.a != 0;
            RefreshFocus();
            if (mActive && !mWindowedMode && tree) tree->MarkAllDirty();
            if (mURLOpening && !mActive) URLOpenSucceeded(mURLBeingOpened);
            break;
        case kDemoMinimize:
            if (!mShutdown) {
                const bool minimized = record.a != 0;
                if (minimized != mMinimized) {
                    mMinimized = minimized;
                    if (minimized) {
                        Mute(true);
                    } else {
                        Unmute(true);
                        if (tree) tree->MarkAllDirty();
                    }
                }
                RefreshFocus();
            }
            break;
        case kDemoKeyDown:
            if (tree) tree->KeyDown(record.a);
            break;
        case kDemoKeyUp:
            if (tree) tree->KeyUp(record.a);
            break;
        case kDemoChar:
            if (tree) tree->KeyChar(static_cast<char>(record.a & 0xFF));
            break;
        case kDemoClose:
            Shutdown();
            break;
        case kDemoMouseEnter:
            mMouseIn = true;
            EnforceCursor();
            break;
        case kDemoMouseLeave:
            if (tree) tree->MouseExit();
            mMouseIn = false;
            EnforceCursor();
            break;
        case kDemoLoadingDone:
            mDemoLoadingDone = true;
            break;
        case kDemoWheel:
            if (tree) tree->MouseWheel(record.a);
            break;
        case kDemoScreenMode:
            // The mode the recording switched to; the playback's window stays as it is.
            mWindowedMode = record.a != 0;
            mRefreshRate = record.b;
            break;
        default:
            break; // fillers and types we do not know
        }
    }
    if (!mDemoEndReported && mDemoNeedHeader && mDemoStream.AtEnd()) {
        mDemoEndReported = true;
        ReportDemoState("played");
    }
}

// --- the demo file ------------------------------------------------------------------------------------

bool KitAppBase::LoadDemoFile(const std::string& path, std::string& error) {
    std::FILE* file = platform::OpenFile(path.c_str(), "rb");
    if (file == nullptr) {
        error = "the file cannot be opened";
        return false;
    }
    // Read at most one byte more than the largest valid file, so a huge file is refused
    // without reading it all.
    const std::size_t limit = kDemoFileHeaderSize + kDemoMaxStreamBytes + 1;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while (bytes.size() < limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + std::min(got, limit - bytes.size()));
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) {
        error = "the file cannot be read";
        return false;
    }
    Buffer stream;
    std::uint32_t initTick = 0;
    if (!DecodeDemoFile(bytes, stream, initTick, error)) return false;
    const DemoStreamSummary summary = SummarizeDemoStream(stream);
    if (!summary.startsWithScreenMode) {
        error = "the recording does not start with its screen mode";
        return false;
    }
    mDemoStream = stream;
    mDemoLength = summary.length;
    mDemoMarkers.clear();
    mDemoLastUpdate = 0;
    mDemoNeedHeader = true;
    // Both random generators start where the recording's did.
    mInitTick = initTick;
    SeedRand(initTick);
    platform::SRand(initTick);
    return true;
}

bool KitAppBase::SaveDemoFile(const std::string& path) {
    const bool saved = platform::WriteFileSafely(path, EncodeDemoFile(mDemoStream, mInitTick));
    if (!saved) LogToFile("Demo not saved: " + path);
    return saved;
}

void KitAppBase::LoadDemoOrFail() {
    std::string error;
    if (LoadDemoFile(mDemoPath, error)) return;
    Popup(LookUpText("DEMO_FILE_UNREADABLE", "Cannot play the demo file ") + mDemoPath + ": " + error);
    ExitProcess(kExitDemoUnreadable);
}

void KitAppBase::FinishDemoRecording() {
    if (!mDemoRecording || mShutdown || mDemoStream.GetDataBitSize() == 0) return;
    // A closing filler at the last update: the demo's length is the whole recorded run, so the
    // playback runs (and its clock counts) to where the recording ended.
    WriteDemoRecordHeader(false, kDemoFiller);
    ReportDemoState("recorded");
    (void)SaveDemoFile(mDemoPath);
}

void KitAppBase::ReportDemoState(const char* what) {
    if (!mDemoReport) return;
    // The picture of the state reached, drawn now: the last frame presented on its own may be
    // from an earlier update, as drawing follows the wall clock.
    if (mWidgetManager) {
        mWidgetManager->MarkAllDirty();
        DrawDirty();
    }
    // FNV-1a over the presented frame's pixels.
    const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
    std::uint32_t hash = 2166136261u;
    for (const std::uint32_t pixel : frame.pixels) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixel >> (8 * i)) & 0xFF;
            hash *= 16777619u;
        }
    }
    std::fprintf(stderr, "demo %s: update %d, frame %dx%d %08X\n", what, mUpdateCount, frame.width,
                 frame.height, hash);
    std::fflush(stderr);
}

// --- playback controls -----------------------------------------------------------------------------

void KitAppBase::DemoKeyChar(int ch) {
    const int key = std::toupper(ch & 0xFF);
    // Milliseconds before the end that the digit keys jump to.
    static constexpr int kJumpBack[] = {120000, 90000, 60000, 30000, 10000, 5000};
    switch (key) {
    case '+':
        mSpeedMultiplier *= 1.5;
        break;
    case '-':
        mSpeedMultiplier /= 1.5;
        break;
    case '=':
        mSpeedMultiplier = 1.0;
        break;
    case '0':
        mDemoJumpTarget = mDemoLength;
        break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        mDemoJumpTarget = mDemoLength - kJumpBack[key - '4'] / mUpdateInterval;
        break;
    case 'J':
        ShowDemoJumpDialog();
        break;
    case 'L':
        ShowDemoMarkerDialog();
        break;
    case 'M':
        mDemoRunToEnd = true;
        break;
    case 'N':
        mDemoJumpTarget = mUpdateCount + 1;
        mDemoSingleStep = true;
        break;
    case 'P':
        mDemoPaused = !mDemoPaused;
        ResetUpdateTimer();
        break;
    case 'S':
        ToggleDemoSound();
        break;
    default:
        break;
    }
}

void KitAppBase::ToggleDemoSound() {
    if (GetMusicVolume() != 0) {
        mSavedMusicVolume = GetMusicVolume();
        SetMusicVolume(0);
    } else {
        SetMusicVolume(mSavedMusicVolume);
    }
    if (GetSfxVolume() != 0) {
        mSavedSfxVolume = GetSfxVolume();
        SetSfxVolume(0);
    } else {
        SetSfxVolume(mSavedSfxVolume);
    }
}

int KitAppBase::DemoJumpTargetForText(const std::string& text) const {
    // "1:30" is 90 seconds; the target lies that long (plus a second) before the end.
    long long seconds = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        seconds = std::min(seconds * 60 + std::atoll(text.substr(start, end - start).c_str()), 100000000LL);
        start = end + 1;
    }
    const long long target = mDemoLength - (seconds + 1) * 1000 / std::max(1, mUpdateInterval);
    return static_cast<int>(std::max<long long>(target, INT_MIN));
}

bool KitAppBase::DemoRunAhead(float fraction) {
    if (!(mUpdateCount < mDemoJumpTarget || mDemoRunToEnd)) {
        if (mDemoMuted) {
            mDemoMuted = false;
            if (mSoundManager) mSoundManager->StopAllSounds();
            Unmute(true);
        }
        return false;
    }
    if (!mDemoMuted && !mDemoSingleStep) {
        mDemoMuted = true;
        Mute(true);
    }
    if (!mDemoDrawClockStarted) {
        mDemoDrawClockStarted = true;
        mDemoDrawClockTick = platform::GetTickCount();
    }
    while (mUpdateCount < mDemoJumpTarget || mDemoRunToEnd) {
        ResetUpdateTimer();
        const int before = mUpdateCount;
        // The records due now first: an update waits for them.
        PlayDemoRecords();
        if (DoUpdateFrames()) {
            mUpdateFAccumulator += fraction - 1;
            DeleteQueuedWidgets();
            while (mUpdateFAccumulator >= 1) {
                PlayDemoRecords();
                if (!DoUpdateFrames()) break;
                DeleteQueuedWidgets();
                mUpdateFAccumulator -= 1;
            }
            DoUpdateFramesF(fraction);
            DeleteQueuedWidgets();
        }
        // Nothing more to run (the end of the demo, or loading not done yet): the step goes on
        // as a normal one, which draws and sleeps, instead of spinning here.
        if (mUpdateCount == before || mShutdown) return false;
        const std::uint32_t now = platform::GetTickCount();
        if (now - mDemoDrawClockTick > 999 || mDemoSingleStep) {
            mDemoSingleStep = false;
            mDemoDrawClockTick = now;
            DrawDirty();
            mStepState = 3;
            return true;
        }
    }
    mStepState = 3;
    return true;
}

// --- the demo clock ---------------------------------------------------------------------------------

void KitAppBase::PrepareDemoClock() {
    if (!mDemoPlaying || !mShowStats || !mDDInterface) return;
    const std::uint32_t now = platform::GetTickCount();
    const double interval = mSpeedMultiplier > 0 ? 1000.0 / mSpeedMultiplier : 1000.0;
    if (mDemoClockDrawn && static_cast<double>(now - mDemoClockTick) < interval) return;
    if (!gDemoClock.font) gDemoClock.font.reset(new ImageFont(this, "fonts/Windsor8.txt"));
    if (!gDemoClock.image) {
        gDemoClock.image.reset(new DDImage(mDDInterface.get()));
        gDemoClock.image->Create(kDemoClockWidth, gDemoClock.font->GetHeight() + 4);
        gDemoClock.image->mVolatile = true;
    }
    mDemoClockDrawn = true;
    mDemoClockTick = now;
    const long long left = static_cast<long long>(mDemoLength - mUpdateCount) * mUpdateInterval;
    Graphics g(gDemoClock.image.get());
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, gDemoClock.image->GetWidth(), gDemoClock.image->GetHeight());
    g.SetColor(Color(255, 255, 255));
    g.SetFont(gDemoClock.font.get());
    g.DrawString(DemoClockText(left), 2, gDemoClock.font->GetAscent());
    gDemoClock.image->BitsChanged();
}

void KitAppBase::DrawDemoClock() {
    DDImage* screen = mDDInterface ? mDDInterface->GetScreenImage() : nullptr;
    if (!mDemoPlaying || !mShowStats || !gDemoClock.image || screen == nullptr) return;
    // Right above the statistics overlay, which sits in the bottom right corner.
    const int statsHeight = gDemoClock.image->GetHeight();
    Graphics g(screen);
    g.DrawImage(gDemoClock.image.get(), screen->GetWidth() - gDemoClock.image->GetWidth(),
                screen->GetHeight() - statsHeight - gDemoClock.image->GetHeight());
}

void KitAppBase::FreeDemoClock() {
    gDemoClock.image.reset();
    gDemoClock.font.reset();
    mDemoClockDrawn = false;
}

} // namespace Kit
