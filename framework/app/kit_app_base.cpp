/*
 * Carries an application from construction through start-up, display set-up and shutdown to
 * destruction, and looks after its message boxes, log and volumes. Init settles folders, settings,
 * the instance lock and the random seeds before it makes the window, and creates sound and music
 * after it. InitDisplay ties a window to the display and, when that fails, tries the other screen
 * mode or turns acceleration off before it gives up. Shutdown stops the run and saves the
 * settings; the destructor calls it first and then frees the parts in an order that their
 * dependencies dictate. The free functions and the crash hook reach the current application
 * through one global pointer.
 */
#include "framework/app/kit_app_base.h"

#include "render/display/dd_image.h"

#include "base/mersenne_twister.h"
#include "base/pak_interface.h"
#include "base/path_utils.h"
#include "base/settings_store.h"
#include "base/string_utils.h"
#include "framework/app/builtin_cursors.h"
#include "framework/resources/resource_manager.h"
#include "framework/sound/bass_music_interface.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/sound/fmod_music_interface.h"
#include "framework/sound/music_interface.h"
#include "framework/sound/sound_instance.h"
#include "framework/widgets/widget_manager.h"
#include "platform/audio_output.h"
#include "platform/clock.h"
#include "platform/crash_report.h"
#include "platform/crt_random.h"
#include "platform/data_folder.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/message_box.h"
#include "platform/safe_write.h"
#include "platform/single_instance.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/window_system.h"
#include "render/display/d3d_interface.h"

#include <algorithm>
#include <cstdio>

namespace Kit {

// Null before an application is constructed and after it is destroyed, which is why the functions
// below test it and fall back to 1024×768 or do nothing.
KitAppBase* gAppBase = nullptr;
bool gScreenBlanked = false;
std::uint32_t gBlankTimeout = 60000;
bool gScreenSaverActive = true;
std::uint32_t gLastBlankCheckTick = 0;

int AppScreenWidth() {
    return gAppBase != nullptr ? gAppBase->GetWidth() : 1024;
}
int AppScreenHeight() {
    return gAppBase != nullptr ? gAppBase->GetHeight() : 768;
}

void AppLogToFile(const std::string& text) {
    if (gAppBase != nullptr) gAppBase->LogToFile(text);
}

KitAppBase::KitAppBase() : mWindowSystem(&GetAppWindowSystem()) {
    mConstructTick = platform::GetTickCount();
    // A new application starts unblanked; the first check asks the system afresh.
    gScreenBlanked = false;
    gBlankTimeout = 60000;
    gScreenSaverActive = true;
    // Unsigned arithmetic keeps this right even when the tick count is below 10001: the difference
    // to the construction tick is still 10001.
    gLastBlankCheckTick = mConstructTick - 10001;
    const std::string exePath = platform::ExecutablePath();
    mVersionText = GetProductVersion(exePath);
    mStartDirectory = GetFileDirectory(exePath);
    // StoreText overwrites an entry with the same id, so texts stored later replace these
    // defaults.
    StoreText(L"OK", "DIALOG_BUTTON_OK");
    StoreText(L"CANCEL", "DIALOG_BUTTON_CANCEL");
    StoreText(L"Update Check", "UPDATE_CHECK_TITLE");
    StoreText(L"Checking if there are any updates available for this product ...", "UPDATE_CHECK_BODY");
    StoreText(L"Up to Date", "UP_TO_DATE_TITLE");
    StoreText(L"There are no updates available for this product at this time.", "UP_TO_DATE_BODY");
    StoreText(L"New Version", "NEW_VERSION_TITLE");
    StoreText(L"There is an update available for this product.  Would you like to visit the web site to "
              L"download it?",
              "NEW_VERSION_BODY");
    FillSaturationTable(mSaturationTable);
    SetArgb8888Format(mSoftwareFormat);
    SetImageHost(this);
    mWidgetManager = std::make_unique<WidgetManager>(this);
    mResourceManager = std::make_unique<ResourceManager>(this);
    SetImageForgetHandler(&ForgetRegisteredImage);
    // Set after both managers are built. A call to AppScreenWidth from one of their constructors
    // would not reach this object yet.
    gAppBase = this;
    // The hook finds the application through gAppBase, so the pointer is set first.
    platform::SetCrashHook(&MarkCrashedFromSignal);
}

// Shutdown returns at once if it has already run here. The questions that follow need the display
// object and the string table, so they come before anything is freed.
KitAppBase::~KitAppBase() {
    Shutdown();

    // Hardware acceleration switched during the run: keep the choice, asking when the device
    // does not recommend it.
    const std::string caption =
        mCaptionPrefix + " " +
        LookUpText("HARDWARE_ACCEL_CONFIRMATION", "Hardware Acceleration Confirmation");
    bool asked = false;
    if (m3DChanged && mDDInterface) {
        int stored = 0;
        // Here it matters whether a choice is stored, not what it is: someone who already has one,
        // or whose device is recommended, gets the new state saved without a question.
        if (RegistryReadInteger("Is3D", stored) || Is3DRecommended()) {
            RegistryWriteBoolean("Is3D", Is3DAccelerated());
        } else if (Is3DAccelerated()) {
            // Remembered so that the trouble question below does not ask about the same setting a
            // second time.
            asked = true;
            const bool keep =
                MsgBox(LookUpText("HARDWARE_ACCEL_SWITCHED_ON",
                                  "Hardware Acceleration was switched on during this session.\r\n"
                                  "If this resulted in slower performance, it should be switched off.\r\n"
                                  "Would you like to keep Hardware Acceleration switched on?"),
                       caption, 0x24) == platform::kIdYes;
            mDDInterface->Set3D(keep);
            // A "no" switches acceleration off but stores nothing, so the registry still holds no
            // choice.
            if (keep) RegistryWriteBoolean("Is3D", true);
        }
    }
    if (!asked && m3DTrouble && !mScreenSaverMode && mDDInterface) {
        const int answer = MsgBox(
            LookUpText("HARDWARE_ACCEL_NOT_WORKING",
                       "Hardware Acceleration may not have been working correctly during this session.\r\n"
                       "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
                       "Would you like to keep Hardware Acceleration switched on?"),
            caption, 0x24);
        if (answer == platform::kIdNo) RegistryWriteBoolean("Is3D", false);
    }

    if (mInvisibleWindow != platform::WindowHandle::None) {
        // Detached before the window is destroyed, so that a message arriving meanwhile cannot
        // lead back to an object that is being taken apart. The main window gets the same
        // treatment further down.
        WindowSys().SetUserData(mInvisibleWindow, nullptr);
        WindowSys().DestroyWindow(mInvisibleWindow);
        mInvisibleWindow = platform::WindowHandle::None;
    }
    DeleteAllDialogs();
    // Widgets still queued for deletion go with the tree.
    for (const auto& [depth, widget] : mDeleteQueue) {
        if (mWidgetManager) mWidgetManager->DeleteWidget(widget);
    }
    // The queue holds plain pointers to widgets that are now gone.
    mDeleteQueue.clear();
    mWidgetManager.reset();
    mResourceManager.reset();
    FreeStatsOverlay();
    DeleteSharedImages();
    // Images still alive now outlive the application: their pixels come back into their bits
    // while the display's pixel format and data are still there to read them from.
    DropImageNativeData();
    mDDInterface.reset();
    mSoundManager.reset();
    mMusicInterface.reset();
    if (mMainWindow != platform::WindowHandle::None) {
        WindowSys().SetUserData(mMainWindow, nullptr);
        WindowSys().DestroyWindow(mMainWindow);
        mMainWindow = platform::WindowHandle::None;
    }
    AwaitLoadingThread();
    // Destroying a std::thread that is still joinable would terminate the program, and the thread
    // must have ended before the members go.
    if (mCursorThread.joinable()) mCursorThread.join();
    // If another application object has since taken over the global pointer, that pointer and the
    // crash hook belong to it and stay.
    if (gAppBase == this) {
        gAppBase = nullptr;
        platform::SetCrashHook(nullptr);
    }
    if (mSingleInstance) {
        // The watch was given a pointer to the lock object, so it has to end before the object is
        // freed.
        WindowSys().WatchSingleInstance(nullptr, 0);
        mSingleInstance.reset();
    }
    if (mPointingHandCursor != platform::CursorHandle::None) WindowSys().DestroyCursor(mPointingHandCursor);
    if (mGrabbingHandCursor != platform::CursorHandle::None) WindowSys().DestroyCursor(mGrabbingHandCursor);
    // Window classes can be unregistered once no window uses them, hence after both windows are
    // destroyed.
    if (mInitialized) {
        WindowSys().UnregisterClass("MainWindow");
        WindowSys().UnregisterClass("InvisWindow");
    }
    ReleaseImageHost();
}

// The default is returned without being stored, so a text added later under the id is found by the
// next call.
std::string KitAppBase::LookUpText(const std::string& id, const std::string& defaultText) const {
    const auto it = mStringTable.find(id);
    return it == mStringTable.end() ? defaultText : WStringToString(it->second);
}

void KitAppBase::StoreText(const std::wstring& text, const std::string& id) {
    mStringTable[id] = text;
}

void KitAppBase::LogToFile(const std::string& text) {
    // The lock also covers the choice of mode: two threads logging at once could otherwise both
    // open with "w", and one would wipe the other's line.
    std::lock_guard<CriticalSection> lock(mLogLock);
    if (mLogFileName.empty()) return;
    // The first attempt of the run starts the file afresh, even when it fails to open.
    const char* mode = mLogOpened ? "a+" : "w";
    mLogOpened = true;
    // The file is opened and closed for each line, so lines already logged do not sit in a buffer
    // that a crash would lose.
    std::FILE* file = platform::OpenFile(mLogFileName.c_str(), mode);
    if (file == nullptr) return;
    std::fprintf(file, "%s\n", text.c_str());
    std::fclose(file);
}

std::string KitAppBase::GetProductVersion(const std::string& path) {
    // Executables here carry no version resource.
    return {};
}

std::string KitAppBase::GetGameInfoText() {
    // The unsigned difference stays correct across one wrap of the 32-bit tick count.
    const std::uint32_t seconds = (platform::GetTickCount() - mConstructTick) / 1000;
    char loaded[32];
    std::snprintf(loaded, sizeof loaded, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    char thread[32];
    std::snprintf(thread, sizeof thread, "%X", static_cast<unsigned>(mMainThreadId));
    return "Product: " + mProductName + "\r\n" + "Version: " + mVersionText + "\r\n" +
           "Time Loaded: " + loaded + "\r\nFullscreen: " + (mWindowedMode ? "No" : "Yes") +
           "\r\nPrimary ThreadId: " + thread + "\r\n";
}

void KitAppBase::MarkCrashedFromSignal() {
    // Runs inside a crash, where locking or allocating could hang, so it does no more than set an
    // atomic flag.
    if (KitAppBase* app = gAppBase) app->mCrashed.store(true);
}

void KitAppBase::HideForCrashReport() {
    SetMusicVolume(0);
    if (mMainWindow != platform::WindowHandle::None) WindowSys().ShowWindow(mMainWindow, platform::SW_HIDE);
    mCrashed = true;
    EnforceCursor();
}

void KitAppBase::Init() {
    // Shutdown compares against this id to tell whether it was called from another thread. While
    // it is still 0, Shutdown runs on whatever thread calls it.
    mMainThreadId = platform::CurrentThreadId();
    if (mShutdown) return;
    PreInitHook();

    // Per-user data folder: settings and other per-user files live there.
    const std::string folder = RemoveTrailingSlash(platform::UserDataFolder(mCompanyName, mProductName));
    if (!folder.empty()) {
        // A first run finds no folder yet; settings could not be written without it.
        platform::CreateFolderTree(folder);
        SetAppDataFolder(folder + "/");
        // A crash report from now on goes beside the settings.
        platform::SetCrashReportFolder(GetAppDataFolder());
        // A path starting with '/' stays as it is; any other is placed in the data folder, so
        // "a.dmo" with the folder "/data/" becomes "/data/a.dmo".
        if (mDemoPath.empty() || mDemoPath[0] != '/') mDemoPath = GetAppDataFolder() + mDemoPath;
    }

    // Settings are read once the data folder is known, and before the command line is parsed here,
    // so an option that sets the same value has the last word.
    ReadFromRegistry();
    if (!mCommandLineParsed) ParseCommandLine();
    if (mScreenSaverMode) mOnlyOneInstance = false;
    // A true result from the hook leaves the working directory alone. This has to be settled
    // before the archive is mounted, because "main.pak" is named without a folder.
    if (!KeepWorkingDirHook(mStartDirectory) && !mStartDirectory.empty())
        platform::SetCurrentFolder(mStartDirectory);
    MountMainPak();

    // One instance per product: a second start tells the first and ends.
    mNotifyMessage = WindowSys().RegisterWindowMessage(mProductName + "Notify");
    mSingleInstance = std::make_unique<platform::SingleInstance>();
    const platform::SingleInstance::Result lock = mSingleInstance->Acquire(
        platform::SingleInstance::DefaultFolder(platform::UserDataFolder(mCompanyName, mProductName)),
        mProductName);
    // This returns when several copies are allowed, and the start goes on without the lock. That
    // is why the steps below ask for ownership again.
    if (lock == platform::SingleInstance::Result::HeldElsewhere) OnAlreadyRunning();
    if (mSingleInstance->IsOwner()) WindowSys().WatchSingleInstance(mSingleInstance.get(), mNotifyMessage);
    // A save killed before its rename leaves its temporary file beside the user's data. Only the
    // holder of the lock clears them: no other copy of the game is writing there now.
    if (mSingleInstance->IsOwner() && !folder.empty())
        for (const std::string& stale : platform::RemoveStaleTempFiles(folder))
            LogToFile("Removed the unfinished save " + stale);

    // One tick seeds both generators, so keeping this single number in a demo file is enough to
    // repeat the random sequences.
    mInitTick = platform::GetTickCount();
    SeedRand(mInitTick);
    platform::SRand(mInitTick);
    // A playing run takes the recording's start tick (and so its random numbers) from the file.
    if (mDemoPlaying) LoadDemoOrFail();

    RegisterWindowClasses();
    platform::WindowDesc invisible;
    invisible.className = "InvisWindow";
    invisible.caption = mTitle;
    invisible.kind = platform::WindowKind::MessageOnly;
    // Besides receiving messages, this window is the one handed to the music interface later on.
    mInvisibleWindow = WindowSys().CreateWindow(invisible);
    WindowSys().SetUserData(mInvisibleWindow, this);

    // The framework's own hand cursors (the cursor number chooses them, see EnforceCursor).
    const BuiltinCursorMasks pointing = PointingHandMasks();
    mPointingHandCursor =
        WindowSys().CreateMaskCursor(32, 32, pointing.hotSpot, pointing.andMask, pointing.xorMask);
    const BuiltinCursorMasks grabbing = GrabbingHandMasks();
    mGrabbingHandCursor =
        WindowSys().CreateMaskCursor(32, 32, grabbing.hotSpot, grabbing.andMask, grabbing.xorMask);

    PreWindowCreateHook();
    if (mWidgetManager) mWidgetManager->SetScaledArea(0, 0, mWidth, mHeight, 0, 0, mWidth, mHeight);

    // A window that does not fit sends the run to full screen, and the flag records that windowed
    // mode is not to be had.
    if (mWindowedMode && !mChangeDisplayMode && !WindowFits()) {
        mWindowedMode = false;
        mWindowedUnavailable = true;
    }
    if (mChangeDisplayMode) {
        const platform::DisplayMode mode = WindowSys().GetCurrentDisplayMode();
        // The mode is left as it is when the size already matches and the depth is 16 or 32 bits.
        if (mode.width != mWidth || mode.height != mHeight ||
            (mode.bitsPerPixel != 16 && mode.bitsPerPixel != 32)) {
            if (!WindowSys().ChangeDisplayMode(mWidth, mHeight)) {
                // Clearing the flag keeps RestoreDisplayMode from undoing a change that never
                // happened; the run goes on in full screen.
                mChangeDisplayMode = false;
                mWindowedMode = false;
            }
        }
    }

    MakeWindow();
    if (mDemoPlaying) StartDemoPlayback();

    // Comes after MakeWindow because the sound manager takes the main window. A manager that
    // already exists is kept.
    if (!mSoundManager)
        mSoundManager =
            std::make_unique<DSoundManager>(mNoSound ? platform::WindowHandle::None : mMainWindow, mUseFMod);
    // Volumes set before the sound objects existed were merely stored, so they are applied again
    // here, as is the music volume below.
    SetSfxVolume(mSfxVolume);
    mMusicInterface.reset(InitMusicInterface(mInvisibleWindow));
    SetMusicVolume(mMusicVolume);

    PostInitHook();
    // Stays false when Init returns early, and the destructor then leaves the window classes
    // alone.
    mInitialized = true;
}

void KitAppBase::MountMainPak() {
    // Without the archive every file comes from the disk; nothing to report.
    (void)MountPakFile("main.pak");
}

// The caller owns the returned object. It is not null on any path here, so a silent run goes
// through the same calls as one with music.
MusicInterface* KitAppBase::InitMusicInterface(platform::WindowHandle window) {
    // Sound off, or no audio output to be had: the silent base. Nothing aborts.
    if (mNoSound) return new MusicInterface();
    std::shared_ptr<platform::AudioOutput> output = platform::AcquireAudioOutput();
    if (!output) return new MusicInterface();
    if (mUseFMod) return new FModMusicInterface(std::move(output));
    return new BassMusicInterface(std::move(output));
}

void KitAppBase::OnAlreadyRunning() {
    if (!mOnlyOneInstance) return;
    // The running copy brings its window forward.
    mSingleInstance->NotifyOwner();
    std::fprintf(stderr, "%s is already running: the running copy was asked to come to the front.\n",
                 mProductName.c_str());
    ExitProcess(0);
}

// Adopts the window, sets the display up on it and then brings images and widgets over. It may be
// entered again through SwitchScreenMode when the first mode fails, so the flags that rule a mode
// out must be set before switching.
void KitAppBase::InitDisplay(platform::WindowHandle window) {
    if (mMainWindow != platform::WindowHandle::None && mMainWindow != window) {
        WindowSys().SetUserData(mMainWindow, nullptr);
        WindowSys().DestroyWindow(mMainWindow);
        // The widget tree lets go of its old target here and gets the new screen image at the end.
        if (mWidgetManager) mWidgetManager->SetDestImage(nullptr);
    }
    mMainWindow = window;
    mCursorWindow = window;
    WindowSys().SetUserData(window, this);

    if (!mDDInterface) {
        // The display object is made once and serves later windows too. A stored acceleration
        // choice has to be applied before it is initialised for the first time.
        mDDInterface = CreateDisplay();
        bool is3D = false;
        if (mDDInterface && RegistryReadBoolean("Is3D", is3D)) mDDInterface->Set3D(is3D);
    }
    const int result = InitDisplayInterface();
    // The stored choice is dropped when 3D failed to start, so the next run finds none to apply.
    if (mDDInterface && mDDInterface->GetD3DInterface()->Failed3DStart()) RegistryEraseValue("Is3D");

    const bool desktopNot32 = DesktopIsNot32Bit();
    // Windowed mode depends on the desktop's colour depth. If full screen was already ruled out,
    // neither mode is left and the run ends; without that test the two modes could switch back and
    // forth for ever.
    if (mWindowedMode && (result == RESULT_INVALID_COLORDEPTH || desktopNot32)) {
        if (mFullScreenUnavailable) {
            Popup(LookUpText("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 32 bit."));
            ExitProcess(1);
        }
        mWindowedUnavailable = true;
        SwitchScreenMode(false);
        return;
    }
    if (!mWindowedMode && (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL)) {
        // Set before the switch, so that a colour depth failure in windowed mode ends with the
        // message above and does not come back here.
        mFullScreenUnavailable = true;
        // With acceleration on, a failure not handled above is first answered by trying again
        // without it; FailDisplay is left for a failure with acceleration off.
        SwitchScreenMode(true);
    } else if (result == RESULT_3D_FAIL || (result != RESULT_OK && Is3DAccelerated())) {
        Set3DMode(false, true);
        return;
    } else if (result != RESULT_OK) {
        FailDisplay(result);
    }

    const bool wasActive = mActive;
    mSizeMinimized = false;
    mActive = WindowSys().GetActiveWindow() == mMainWindow;
    if (mMinimized) {
        // Takes back one automatic mute; at depth 0 the counters stay as they are.
        if (mMuteWhenInactive) Unmute(true);
        mMinimized = false;
        RefreshFocus();
    }
    if (wasActive != mActive) RefreshFocus();
    // InitDisplayInterface dropped the images' native data, so it has to be made anew for the
    // display as it is now.
    RebuildAllImages();
    if (mWidgetManager) {
        mWidgetManager->SetDestImage(mDDInterface ? mDDInterface->GetScreenImage() : nullptr);
        mWidgetManager->MarkAllDirty();
    }
    WindowSys().SetTimer(mMainWindow, 100, static_cast<std::uint32_t>(mUpdateInterval));
}

// Initialises the display on the main window and works out the logical area. It does not rebuild
// images or pass on the screen image: InitDisplay and Set3DMode do that after RESULT_OK.
int KitAppBase::InitDisplayInterface() {
    char line[32];
    std::snprintf(line, sizeof line, "InitDDInterface (%d)", mInsideDrawScreen ? 1 : 0);
    LogToFile(line);
    BeforeDisplayInitHook();
    // Must come before the display is initialised again, while the old pixel format and data can
    // still be read.
    DropImageNativeData();
    if (!mDDInterface) return RESULT_FAIL;
    const int result = mDDInterface->Init(mMainWindow, mPhysicallyWindowed);
    mRefreshRate = mDDInterface->GetRefreshRate();
    // Raised to 0 first, as a negative time would turn into a huge unsigned one.
    mCursorRefreshPeriod = static_cast<std::uint32_t>(std::max(0, mDDInterface->GetMillisecondsPerFrame()));
    if (result != RESULT_OK) return result;
    RecordDemoScreenMode();
    FitFullScreenWindow();
    // The logical screen is the display's draw buffer, centred on itself; the widget tree maps
    // window pixels from the presentation rectangle (where the display shows it) onto it.
    const int width = mDDInterface->GetWidth();
    const int height = mDDInterface->GetHeight();
    // The offset turns negative when the draw buffer is wider than the logical screen: 800 against
    // 1024 gives -112.
    mPresentationX = (mWidth - width) / 2;
    mPresentationY = (mHeight - height) / 2;
    mPresentationWidth = width;
    mPresentationHeight = height;
    if (mWidgetManager) {
        const Rect& shown = mDDInterface->GetPresentationRect();
        // Maps the first rectangle, in window pixels, onto the second, in logical coordinates.
        mWidgetManager->SetScaledArea(shown.mX, shown.mY, shown.mWidth, shown.mHeight, mPresentationX,
                                      mPresentationY, mPresentationWidth, mPresentationHeight);
    }
    AfterDisplayInitHook();
    return RESULT_OK;
}

void KitAppBase::FitFullScreenWindow() {
    if (mPhysicallyWindowed || mMainWindow == platform::WindowHandle::None || !mDDInterface) return;
    // The display's frame is shown as it is: when the display fits the logical screen onto a
    // wider desktop, its frame (and so the window) has the desktop's size, and the window system
    // must not scale it again; otherwise the window keeps the logical size, which the window
    // system scales like a switched display mode. Either way window pixels are display pixels,
    // which the widget tree maps through the presentation rectangle.
    const int width = mDDInterface->GetDisplayWidth();
    const int height = mDDInterface->GetDisplayHeight();
    const platform::Rect client = WindowSys().GetClientRect(mMainWindow);
    // A display size that is not known yet, or a window that already has it, leaves the window
    // untouched.
    if (width <= 0 || height <= 0 || (client.Width() == width && client.Height() == height)) return;
    WindowSys().MoveWindow(mMainWindow, platform::Rect{0, 0, width, height}, true);
}

// Does nothing if the mode is already the wanted one. Without reinitialise, the choice is set on
// the display object and takes effect when a caller initialises it.
void KitAppBase::Set3DMode(bool on, bool reinitialise) {
    if (!mDDInterface || mDDInterface->Is3D() == on) return;
    // Tells the destructor that there is a choice to store or to ask about.
    m3DChanged = true;
    mDDInterface->Set3D(on);
    if (!reinitialise) return;
    const int result = InitDisplayInterface();
    if (result != RESULT_OK) {
        if (on)
            Set3DMode(false, true);
        else
            FailDisplay(result);
        return;
    }
    RebuildAllImages();
    if (mWidgetManager) {
        mWidgetManager->SetDestImage(mDDInterface->GetScreenImage());
        mWidgetManager->MarkAllDirty();
    }
}

// Shows the reason and ends the process. The display may be null, since InitDisplayInterface
// reports RESULT_FAIL in that case.
void KitAppBase::FailDisplay(int result) {
    Popup(LookUpText("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") +
          DDInterface::ResultToString(result) + " " +
          (mDDInterface ? mDDInterface->GetErrorText() : std::string()));
    ExitProcess(1);
}

bool KitAppBase::WindowFits() const {
    // A window as large as the screen cannot be windowed; a 768-line window on an 800-line
    // screen is let through.
    const int screenHeight = WindowSys().GetSystemMetrics(platform::SM_CYSCREEN);
    if (screenHeight == 800 && mHeight == 768) return true;
    // These metrics describe the client area of a maximised window, without caption and taskbar.
    // The comparison is strict: a width of 1024 does not fit into 1024.
    return mWidth < WindowSys().GetSystemMetrics(platform::SM_CXFULLSCREEN) &&
           mHeight < WindowSys().GetSystemMetrics(platform::SM_CYFULLSCREEN);
}

bool KitAppBase::DesktopIsNot32Bit() const {
    const platform::Device3D* device = mDDInterface ? mDDInterface->GetDevice() : nullptr;
    // Without a display or device the answer is false, so InitDisplay does not leave windowed mode
    // on this ground.
    return device && device->DesktopIsNot32Bit();
}

int KitAppBase::GetDesktopWidth() const {
    return WindowSys().GetSystemMetrics(platform::SM_CXSCREEN);
}

int KitAppBase::GetDesktopHeight() const {
    return WindowSys().GetSystemMetrics(platform::SM_CYSCREEN);
}

// On false, x and y keep what the caller had in them. The position is relative to the client area
// and is negative left of it or above it.
bool KitAppBase::GetCursorClientPos(int& x, int& y) const {
    if (mMainWindow == platform::WindowHandle::None) return false;
    const platform::Point p = WindowSys().ScreenToClient(mMainWindow, CursorScreenPos());
    x = p.x;
    y = p.y;
    return true;
}

void KitAppBase::SetPresentationRect(const Rect& rect) {
    mPresentationX = rect.mX;
    mPresentationY = rect.mY;
    mPresentationWidth = rect.mWidth;
    mPresentationHeight = rect.mHeight;
}

void KitAppBase::DrawLetterbox() {
    if (mDDInterface) mDDInterface->DrawLetterbox();
}

// Called from another thread, it leaves a request and returns; the work belongs to the main
// thread. A second call does nothing, so the destructor can call it after an earlier shutdown.
void KitAppBase::Shutdown() {
    if (mMainThreadId != 0 && mMainThreadId != platform::CurrentThreadId()) {
        mShutdownRequested = true;
        return;
    }
    if (mShutdown) return;
    FinishDemoRecording();
    mExitLoop = true;
    // Set before the PreShutdown call, so that a Shutdown made from inside it returns at the test
    // above.
    mShutdown = true;
    // Before PreShutdown clears what the widgets use: an update pass under way (one of its
    // widgets asked for the shutdown) goes no further, and none starts again.
    if (mWidgetManager) mWidgetManager->StopUpdates();
    PreShutdown();
    // Waits for the cursor poller to finish before the window is hidden; its thread is joined in
    // the destructor.
    while (mCursorPollerRunning)
        platform::Sleep(10);
    if (mMusicInterface) mMusicInterface->StopAllSongs();
    if (mMainWindow != platform::WindowHandle::None) WindowSys().ShowWindow(mMainWindow, platform::SW_HIDE);
    RestoreDisplayMode();
    // If the settings were not read, the members still hold defaults, and writing those would
    // replace what the user had stored.
    if (mSettingsRead) WriteToRegistry();
}

void KitAppBase::RestoreDisplayMode() {
    if (!mChangeDisplayMode) return;
    WindowSys().RestoreDisplayMode();
    // Makes a second call harmless, as both Shutdown and ExitProcess come through here.
    mChangeDisplayMode = false;
}

void KitAppBase::ExitProcess(int code) {
    // This way out does not go through Shutdown, so the desktop's mode has to be put back first.
    RestoreDisplayMode();
    platform::Exit(code);
}

bool KitAppBase::Is3DSupported() const {
    return mDDInterface && mDDInterface->GetD3DInterface() &&
           mDDInterface->GetD3DInterface()->Is3DSupported();
}

bool KitAppBase::Is3DRecommended() const {
    return mDDInterface && mDDInterface->GetD3DInterface()->Is3DRecommended();
}

// --- message boxes --------------------------------------------------------------------------

void KitAppBase::BeginPopup() {
    // The flag is for a box over a full screen display; a physical window, or no display yet, does
    // not need it.
    if (!mPhysicallyWindowed && mDDInterface) mPopupActive = true;
}

void KitAppBase::EndPopup() {
    if (!mPhysicallyWindowed) mPopupActive = false;
    ResetUpdateTimer();
    // Keys and buttons let go while the box was open may not have been reported to the widgets.
    // Their states are cleared, and held buttons are released together with the mouse capture, so
    // nothing stays pressed.
    ClearKeyStates();
    if (mWidgetManager && mWidgetManager->GetDownButtons() != 0) {
        mWidgetManager->ReleaseHeldButtons();
        WindowSys().ReleaseCapture();
    }
}

int KitAppBase::MsgBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        // 1 is the platform's OK value, neither yes nor no. A caller that compares with those gets
        // no match, as nobody was asked.
        return 1;
    }
    BeginPopup();
    const int result = platform::ShowMessageBox(text, caption, platform::MessageBoxKindFromFlags(flags));
    EndPopup();
    return result;
}

int KitAppBase::MsgBox(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    return MsgBox(WStringToString(text), WStringToString(caption), flags);
}

void KitAppBase::Popup(const std::string& text) {
    if (mScreenSaverMode) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    // After shutdown the box is left out, but BeginPopup and EndPopup still run as a pair.
    if (!mShutdown)
        platform::ShowMessageBox(text, LookUpText("FATAL_ERROR", "FATAL ERROR"),
                                 platform::MessageBoxKind::Error);
    EndPopup();
}

void KitAppBase::Popup(const std::wstring& text) {
    Popup(WStringToString(text));
}

void KitAppBase::LogScreenSaverError(const std::string& text) {
    // As in LogToFile, the first error of a run starts the file afresh and later ones are
    // appended.
    const char* mode = mScreenSaverLogOpened ? "a+" : "w";
    mScreenSaverLogOpened = true;
    std::FILE* file = platform::OpenFile("ScrError.txt", mode);
    if (file == nullptr) return;
    // The C runtime's _strtime form: "hh:mm:ss".
    const std::tm now = platform::LocalTime();
    std::fprintf(file, "%s %02d:%02d:%02d %u\n", text.c_str(), now.tm_hour, now.tm_min, now.tm_sec,
                 platform::GetTickCount());
    std::fclose(file);
}

// --- volumes -------------------------------------------------------------------------------

void KitAppBase::SetMusicVolume(double volume) {
    // The wanted volume is kept even while muted: with 0.8 the player gets 0.0 and the member
    // stays 0.8. Mute and Unmute rely on this when they pass the stored value back in.
    // SetSfxVolume works the same way.
    mMusicVolume = volume;
    if (mMusicInterface) mMusicInterface->SetMusicVolume(mMuteDepth > 0 ? 0.0 : volume);
}

void KitAppBase::SetSfxVolume(double volume) {
    mSfxVolume = volume;
    if (mSoundManager) mSoundManager->SetVolume(mMuteDepth > 0 ? 0.0 : volume);
}

// Mutes nest, and the second counter holds the automatic share. A user's mute followed by an
// automatic one gives depths 2 and 1; Unmute(true) leaves 1 and 0, so the sound stays off until
// the user's mute is lifted too.
void KitAppBase::Mute(bool automatic) {
    ++mMuteDepth;
    if (automatic) ++mAutoMuteDepth;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
    RestAudioWhenHidden();
}

void KitAppBase::Unmute(bool automatic) {
    // An unmute without a matching mute does not take the depth below 0, which would swallow the
    // next mute.
    if (mMuteDepth > 0) {
        --mMuteDepth;
        // Never below 0: an automatic unmute of a user's mute must not make the settings
        // record a user mute that is not there.
        if (automatic && mAutoMuteDepth > 0) --mAutoMuteDepth;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
    RestAudioWhenHidden();
}

double KitAppBase::GetMasterVolume() {
    return mSoundManager ? mSoundManager->GetMasterVolume() : 0.0;
}

void KitAppBase::SetMasterVolume(double volume) {
    mSfxVolume = volume;
    if (mSoundManager) mSoundManager->SetMasterVolume(volume);
}

void KitAppBase::PlaySample(int soundId) {
    if (!mSoundManager) return;
    // When no instance is to be had, the sound is skipped without an error. The pointer is not
    // kept after Play.
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(soundId)) instance->Play(false, true);
}

void KitAppBase::PlaySample(int soundId, int pan) {
    if (!mSoundManager) return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(soundId)) {
        // Set before Play, so the sound is in its place from the first moment.
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

} // namespace Kit
