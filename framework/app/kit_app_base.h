#pragma once

// Kit::KitAppBase: the one application object of the process. It owns the main window and an
// invisible second window, the widget tree, the display, the sound manager and the music
// interface; it runs start-up, the fixed-step main loop and shutdown. Game applications
// derive from it and override its hooks; everything else reaches it through gAppBase.
//
// Calling order: constructor, Init, Start (returns when the run ends), destructor.

#include "base/buffer.h"
#include "base/critical_section.h"
#include "base/logic_tick.h"
#include "framework/app/app_seams.h"
#include "framework/widgets/button_listener.h"
#include "framework/widgets/dialog_listener.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "render/display/dd_interface.h"
#include "render/display/display_host.h"
#include "render/fonts/font_host.h"
#include "render/graphics/native_display.h"
#include "render/images/image_host.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
class SingleInstance;
class WindowSystem;
} // namespace platform

namespace Kit {

class Dialog;
class DDImage;
class DSoundManager;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class WidgetManager;

// The application is also the display's host (the display reads the logical screen, the
// switches and the cursor through it), the host of every memory image made while it lives
// (installed with SetImageHost from construction to destruction), and the listener of every
// stock dialog's buttons, which it turns into button events of its own. Image fonts reach its
// shared images and its error box as their FontHost.
class KitAppBase : public ButtonListener,
                   public DialogListener,
                   public DisplayHost,
                   public ImageHost,
                   public FontHost {
public:
    KitAppBase();
    virtual ~KitAppBase();
    KitAppBase(const KitAppBase&) = delete;
    KitAppBase& operator=(const KitAppBase&) = delete;

    // --- start-up, run, shutdown -----------------------------------------------------------
    virtual void Init();
    virtual void Start();
    // Ends the run. From another thread it only raises a request that the main thread's next
    // timed step carries out; on the main thread it runs once. From the moment it runs, no
    // widget is updated, drawn or given input again, and no update of the application runs:
    // PreShutdown clears what they use (an update pass under way, whose widget asked for the
    // shutdown, skips the widgets it has not reached; the loop's step ends and the loop with it).
    virtual void Shutdown();
    virtual void PreInitHook() {}
    virtual void PostInitHook() {}
    virtual void PreWindowCreateHook() {}
    virtual void PreShutdown() {}
    virtual void PostMainLoopHook() {}
    virtual bool KeepWorkingDirHook(const std::string& directory) { return false; }
    virtual void BeforeDisplayInitHook() {}
    virtual void AfterDisplayInitHook() {}
    virtual void OnAlreadyRunning();
    virtual MusicInterface* InitMusicInterface(platform::WindowHandle window);
    virtual void InitDisplay(platform::WindowHandle window);
    [[nodiscard]] int InitDisplayInterface();
    // Gives a full-screen main window the display's size (after each display initialisation).
    void FitFullScreenWindow();

    // Creates the display when InitDisplay first needs one: the display on the software 3D
    // device, with this application as its host.
    [[nodiscard]] virtual std::unique_ptr<DDInterface> CreateDisplay() {
        return std::make_unique<DDInterface>(this, this);
    }
    // Switches 3D on or off, re-initialising the display when asked (the screen-mode layer
    // builds on it).
    virtual void Set3DMode(bool on, bool reinitialise);
    // The fatal display box ("Failed to initialize DirectDraw: " with the result's name and the
    // display's error text), then exit code 1.
    [[noreturn]] void FailDisplay(int result);
    [[nodiscard]] bool DesktopIsNot32Bit() const;
    // The logical screen fits in a window on this desktop.
    [[nodiscard]] bool WindowFits() const;

    // --- the display's host -------------------------------------------------------------------
    [[nodiscard]] int GetWidth() const override { return mWidth; }
    [[nodiscard]] int GetHeight() const override { return mHeight; }
    [[nodiscard]] int GetDesktopWidth() const override;
    [[nodiscard]] int GetDesktopHeight() const override;
    [[nodiscard]] bool WideScreenMode() const override { return mWideScreenMode; }
    [[nodiscard]] int GetCursorAreaSize() const override { return mCursorAreaSize; }
    [[nodiscard]] bool WaitForVSync() const override { return mWaitForVSync; }
    [[nodiscard]] bool SoftVSync() const override { return mSoftVSync; }
    [[nodiscard]] bool PopupActive() const override { return mPopupActive; }
    [[nodiscard]] bool IsMinimizedBySize() const override { return mSizeMinimized; }
    [[nodiscard]] bool GetCursorClientPos(int& x, int& y) const override;
    void SetTooFast() override { mTooFast = true; }
    void SetPresentationRect(const Rect& rect) override;
    void DrawLetterbox(DDInterface& display) override { DrawLetterbox(); }
    // The black bars beside the presented picture (the display's own).
    virtual void DrawLetterbox();

    // --- texts and logs -----------------------------------------------------------------------
    [[nodiscard]] std::string LookUpText(const std::string& id, const std::string& defaultText) const;
    void StoreText(const std::wstring& text, const std::string& id);
    // One "%s\n" line in the product log under mLogLock; "w" on the first attempt, "a+" after.
    void LogToFile(const std::string& text) override;
    [[nodiscard]] virtual std::string GetProductVersion(const std::string& path);
    [[nodiscard]] virtual std::string GetGameInfoText();
    // Silences and hides the application and shows the arrow. The crash handler does not call
    // it: each step takes a lock (the mixer's, the window system's, the display's) that the
    // crashing thread may hold, and a handler stuck on one would hang instead of writing the
    // report. The handler only marks the application as crashed (MarkCrashedFromSignal); the
    // window and the sound go with the process a moment later.
    virtual void HideForCrashReport();
    // Async-signal-safe: sets mCrashed of the application object, if there is one.
    static void MarkCrashedFromSignal();

    // --- main loop and frame timing -------------------------------------------------------------
    virtual void PreStart();
    virtual void PostStart();
    virtual void MainLoop();
    virtual bool UpdateApp();
    virtual bool UpdateAppStep(bool& updated);
    virtual bool TimedUpdateStep(bool allowSleep);
    virtual bool DoUpdateFrames();
    virtual void UpdateFrames();
    virtual void DoUpdateFramesF(float fraction);
    virtual bool DrawDirty();
    virtual void Redraw();
    // Whether the 3D device can be used this frame: a lost device is reported once (images
    // drop their extra buffers), a device ready to be reset re-initialises the display.
    virtual bool CheckDevice();
    virtual void OnDeviceLost() { DropImageExtraBuffers(); }
    virtual void DeviceLostHook() {}
    virtual void DeviceResetHook() {}
    virtual void SafeDeleteWidget(Widget* widget);
    void DeleteQueuedWidgets();
    void ResetUpdateTimer();
    // The screen-saver blanking check at time t (DrawDirty runs it at most once a second): while
    // the system's screen saver is due, the game stands still until input arrives.
    void ScreenSaverBlankingCheck(std::uint32_t t);
    void LaunchLoadingThread();
    void AwaitLoadingThread();
    [[nodiscard]] virtual double GetLoadingThreadProgress();
    virtual void LoadingThreadBody() {}
    virtual void LoadingThreadCompleted() {}

    // --- window and input queue ------------------------------------------------------------------
    // The input-lock counter: while it is above 0 the game swallows every mouse message.
    // Boards and their effects add and take single counts; it never goes below 0.
    void LockInput() { ++mInputLock; }
    void UnlockInput() {
        if (mInputLock > 0) --mInputLock;
    }
    [[nodiscard]] int GetInputLockCount() const { return mInputLock; }
    virtual void MakeWindow();
    // Starts the cursor-polling thread (from PreStart) when there is a display to feed.
    void LaunchCursorPoller();
    // One round of the cursor thread: the cursor's client position against the last one; a
    // change moves the display's software cursor at once (and asks for a present) when the
    // last present is more than a refresh period + 5 ms ago, else it is only stored as the
    // pending position the next present draws. `last` is the thread's own last position.
    // Returns true when the cursor was moved at once.
    bool PollCursorOnce(platform::Point& last);
    // After a present: publishes the software-cursor position the display drew.
    void NotePresentedCursor();
    // The window procedure of both window classes; returns the message's result.
    std::intptr_t WindowProc(const platform::Message& msg);
    // Hands the oldest queued message to the application; true when more remain.
    bool DispatchQueuedMessage();
    void RefreshFocus();
    // The audio output rests (its threads sleep) while the window is minimised and the game
    // muted: nothing can be heard and, minimised, nothing updates.
    void RestAudioWhenHidden();
    void ClearKeyStates();
    virtual void HandleNotifyGameMessage(std::uintptr_t wParam, std::intptr_t lParam);
    [[nodiscard]] virtual bool IsAltKeyUsed(int character);
    [[nodiscard]] virtual bool AppCanRestore() { return !mDisabled; }
    virtual bool WindowProcHook(const platform::Message& msg, std::intptr_t& result);
    // May change a window class before it is registered.
    // systemKind: 1 on the old consumer system family (Kit::IsWin9x), 2 otherwise.
    virtual void RegisterWindowClassHook(platform::WindowClass& windowClass, int systemKind) {}
    // The window system of the process (headless or a real one).
    [[nodiscard]] platform::WindowSystem& WindowSys() const { return *mWindowSystem; }
    [[nodiscard]] virtual bool PreviewKeyDown(int key, bool controlDown, bool altDown) { return false; }
    virtual void CloseRequested() {}
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    [[nodiscard]] std::string ReadClipboardText();

    // --- settings ---------------------------------------------------------------------------------
    virtual void ReadFromRegistry();
    virtual void WriteToRegistry();
    // A write of the player's data failed (the file named): the settings here, whatever the
    // application keeps of its own. Nothing here; the application tells the player.
    virtual void UserDataNotSaved(const std::string& file) {}
    // Deletes a value of the registry stand-in under "SOFTWARE\\" + mRegistryKey; the settings
    // file is not touched.
    void RegistryEraseValue(const std::string& name);

    // --- command line -----------------------------------------------------------------------------
    // Parses the process command line, kept as one string in mCommandLine (see
    // SetCommandLine).
    virtual void ParseCommandLine();
    virtual void ParseCommandLineTokens(const std::string& text);
    virtual void HandleCmdLineParam(const std::string& name, const std::string& value);
    // Builds mCommandLine from argv: arguments containing a blank or a quote are put in quotes,
    // so a quoted value with a blank arrives as one.
    void SetCommandLine(int argc, const char* const* argv);
    [[nodiscard]] int ScanDemoFiles(const std::string& baseName, int count, bool deleteOldest);

    // --- demo recording and playback (app_demo.cpp) ------------------------------------------
    // Recording: the header's delta part for the current update count, with filler records
    // for gaps of more than 15 updates.
    void WriteDemoTimeStamp();
    // A whole record header (delta, kind and type) for the current update; recording only.
    void WriteDemoRecordHeader(bool mouse, int type);
    // The record of a queued message as it is dispatched.
    void RecordDemoMessage(const platform::Message& msg);
    // Mouse position records (absolute or relative) and the button record of a mouse message;
    // x and y are logical coordinates.
    void RecordDemoMouse(std::uint32_t message, int x, int y);
    // Records without a payload (mouse entered or left, loading complete, close) and the
    // screen-mode record; nothing unless recording.
    void RecordDemoEvent(int type);
    void RecordDemoScreenMode();
    // Playback: reads the next header when needed; true when the next record is due at the
    // current update. At the end of the stream nothing more is read and the "next record" stays
    // due, so no update runs any more.
    bool ReadDemoHeader();
    // Plays every record due at the current update.
    void PlayDemoRecords();
    // The first record of a playback: the recorded screen mode (read once the main window exists).
    void StartDemoPlayback();
    // The demo file: our header (magic, version, start tick, stream size) then the stream. A
    // file that cannot be read or is malformed ends a playing run through the fatal box.
    [[nodiscard]] bool LoadDemoFile(const std::string& path, std::string& error);
    bool SaveDemoFile(const std::string& path);
    void LoadDemoOrFail();
    // The end of a recording run (from Shutdown): a closing filler record at the last update,
    // then the stream is saved to mDemoPath.
    void FinishDemoRecording();
    // The playback keys (characters typed while a demo plays).
    virtual void DemoKeyChar(int ch);
    // Running ahead to mDemoJumpTarget (or to the end); true when it took the step.
    bool DemoRunAhead(float fraction);
    virtual void ToggleDemoSound();
    // The jump-to-time and marker dialogs.
    virtual void ShowDemoJumpDialog();
    virtual void ShowDemoMarkerDialog();
    // Closes the open demo dialog; the demo's mouse position and key states come back.
    void CloseDemoDialog();
    // The jump target for a text "h:m:s" (any number of ':'-separated numbers).
    [[nodiscard]] int DemoJumpTargetForText(const std::string& text) const;
    // The demo clock: time left, drawn above the statistics overlay while a demo plays.
    void PrepareDemoClock();
    void DrawDemoClock();
    void FreeDemoClock();
    // A test report line on standard error (mDemoReport): the update count, the records and a
    // hash of the last presented frame.
    void ReportDemoState(const char* what);

    // --- message boxes ------------------------------------------------------------------------
    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int MsgBox(const std::string& text, const std::string& caption, unsigned flags);
    virtual int MsgBox(const std::wstring& text, const std::wstring& caption, unsigned flags);
    // The fatal-error box; it does not end the process, its callers do.
    void Popup(const std::string& text) override;
    virtual void Popup(const std::wstring& text);
    virtual void LogScreenSaverError(const std::string& text);

    // --- dialogs and web addresses (app_dialogs.cpp) -------------------------------------------
    // A stock dialog without component images, not added anywhere.
    virtual Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode);
    // Replaces any dialog of the id with a new one and shows it.
    virtual Dialog* DoDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                             const std::string& footer, int buttonMode);
    [[nodiscard]] virtual Dialog* GetDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    // The application owns the dialog from here until it is killed. One without a width is
    // placed half the screen wide, centred, a fifth of the way down.
    virtual void AddDialog(int id, Dialog* dialog);
    virtual bool KillDialog(Dialog* dialog);
    virtual bool KillDialog(int id);
    // Deletion is deferred to the end of the update. False for an unknown id.
    virtual bool KillDialog(int id, bool removeWidget, bool deleteWidget);
    [[nodiscard]] virtual int GetDialogCount();
    virtual void ModalDialogAdded() {}
    virtual void ModalDialogRemoved() {}
    // The first button of dialog d is reported as button d + 2000, the second as d + 3000.
    void DialogButtonPress(int dialogId, int buttonId) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    // Asks the shell to open a web address; the watch then decides success or failure.
    virtual bool OpenURL(const std::string& url, bool shutdownOnOpen = false);
    virtual void URLOpenFailed(const std::string& url);
    virtual void URLOpenSucceeded(const std::string& url);
    // The real widget manager (null while a stand-in serves).
    [[nodiscard]] WidgetManager* GetWidgetManager() const;
    // The resource manager, made with the application.
    [[nodiscard]] ResourceManager* GetResourceManager() const { return mResourceManager.get(); }

    // --- volumes, cursor, screen mode ---------------------------------------------------------------
    [[nodiscard]] virtual double GetMusicVolume() { return mMusicVolume; }
    [[nodiscard]] virtual double GetSfxVolume() { return mSfxVolume; }
    [[nodiscard]] virtual bool IsMuted() { return mMuteDepth > 0; }
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    // The effects volume is stored without being applied; the sound manager's master gain
    // (our own, never the system mixer) becomes the volume. Without a sound manager the master
    // volume reads 0.
    [[nodiscard]] virtual double GetMasterVolume();
    virtual void SetMasterVolume(double volume);
    // Plays the sound once on a new instance (releasing itself when done), with the pan in
    // hundredths of decibels in the second form; nothing without a sound manager or a free
    // instance.
    virtual void PlaySample(int soundId);
    virtual void PlaySample(int soundId, int pan);

    // Cursor numbers: 0 arrow, 1 and 13 pointing hand, 2 grabbing hand, 3 text beam, 4 "not
    // allowed", 5 move, 6 to 9 sizing (NE-SW, N-S, NW-SE, W-E), 10 wait, 11 and 12 none,
    // others the arrow. A custom image of the number (0 to 15) replaces the system cursor
    // while custom cursors are on (always for 12, and while a demo plays).
    static constexpr int kNumCursorImages = 16;
    virtual void SetCursor(int number);
    [[nodiscard]] int GetCursor() const { return mCursorNumber; }
    // Numbers outside 0 to 15 are ignored; a null image removes the custom cursor.
    void SetCursorImage(int number, const boost::intrusive_ptr<Image>& image);
    virtual void EnableCustomCursors(bool enable);
    // Shows the cursor for mCursorNumber: the system cursor, or the custom image handed to the
    // display as its software cursor (the system cursor hidden). Every setter and every cursor
    // request of the window calls it.
    virtual void EnforceCursor();
    // --- screen modes (app_screen_modes.cpp) ---------------------------------------------------
    // Rebuilds the main window (and with it the display and every image's device data) for the
    // mode, unless the mode is already in use and no rebuild is forced: then only 3D follows.
    // A windowed request while windowed mode is unavailable becomes full screen.
    virtual void SwitchScreenMode(bool windowed, bool is3D, bool force);
    // The same with the current 3D setting, forced when mForceNextModeSwitch is set.
    virtual void SwitchScreenMode(bool windowed);
    // Rebuilds the current mode.
    virtual void SwitchScreenMode();
    // The stock dialog that explains why the other mode cannot be had; waits for its answer.
    virtual void ShowScreenModeUnavailable();
    // Lets the display rebuild its screen image with or without a separate draw surface.
    virtual void SetSeparateDrawSurface(bool separate);

    // --- developer keys (app_dev_keys.cpp) ------------------------------------------------------
    // Keys while developer keys are on (or a demo plays); true when the key was used.
    virtual bool DebugKeyDown(int key);
    // The developer keys' confirmation sound (Ctrl+Alt+D, live constants reloaded), a generated
    // sample played through PlaySample; nothing without a sound manager.
    void PlayMenuCommandSound();
    // A PNG of the screen as "image<n+1>.png" in the data folder's "_screenshots".
    virtual void TakeScreenshot();
    // Every memory image, its sizes and a thumbnail, into the data folder's "_dump".
    virtual void DumpImages();
    virtual void ShowVideoStats();
    // The statistics overlay: prepared on every DrawDirty while shown, drawn into the screen
    // image's bottom right corner before each present. Freed before the display goes.
    void PrepareStatsOverlay();
    void DrawStatsOverlay();
    void FreeStatsOverlay();
    // What the overlay shows in frame-rate mode: frames counted since the last value, and it.
    [[nodiscard]] int GetStatsFrameCount() const;
    [[nodiscard]] int GetStatsFrameRate() const;
    // The display has a 3D interface that does not report 3D as unsupported.
    [[nodiscard]] bool Is3DSupported() const;
    [[nodiscard]] bool Is3DRecommended() const;

    // --- images (app_images.cpp) --------------------------------------------------------------
    // The set of live memory images, changed under the display's lock from any thread (the
    // loading thread makes and destroys images while the main thread draws).
    void AddMemoryImage(MemoryImage* image) override;
    // Also makes the display drop the image's texture pieces, so that no entry of the texture
    // registry outlives its image.
    void RemoveMemoryImage(MemoryImage* image) override;
    [[nodiscard]] const std::uint8_t* GetSaturationTable() const override { return mSaturationTable; }
    // The display's pixel format once it has read one; 32-bit ARGB before that.
    [[nodiscard]] const NativeDisplay* GetNativeDisplay() const override;
    [[nodiscard]] bool Is3DAccelerated() const override;
    bool ReadBackTexture(MemoryImage* image, std::uint32_t* bits) override;
    void ReleaseImageTexture(MemoryImage* image) override;
    // Every registered image re-initialises / drops its native data / drops its extra buffers
    // (software tables and texture pieces); each walks the set under the display's lock.
    virtual void RebuildAllImages();
    virtual void DropImageNativeData();
    virtual void DropImageExtraBuffers();
    [[nodiscard]] const std::set<MemoryImage*>& GetMemoryImages() const { return mMemoryImages; }

    // Loads an image file (with its alpha companion) into a new display-surface image whose
    // path is the file's; null, with one "failed to load image" row in the HTML log, for an
    // empty path, a file that cannot be read, or before the display exists.
    [[nodiscard]] virtual DDImage* GetImage(const std::string& path, bool commitBits);
    // A new display-surface image of the rectangle's size holding that part of the image,
    // with the source's cel layout; null before the display exists.
    [[nodiscard]] DDImage* CopyImageRect(Image* image, const Rect& rect);
    [[nodiscard]] DDImage* CopyImage(Image* image);
    // Shared images by (file name, variant), letter case ignored, under the display's lock;
    // see render/images/shared_image.h. A name beginning with '!' gives a new empty
    // display-surface image; otherwise the entry's image is GetImage (name, false), which may
    // be null.
    [[nodiscard]] SharedImageRef GetSharedImage(const std::string& fileName, const std::string& variant,
                                                bool* isNew = nullptr) override;
    // Deletes the shared images nobody uses any more (every logic update runs it).
    void ReleaseUnusedSharedImages();
    // Counted images by path for the game, loaded once (a leading "./" is ignored); null when
    // the file cannot be loaded, and nothing is registered then.
    [[nodiscard]] virtual boost::intrusive_ptr<Image> GetSharedImageByName(const std::string& path);
    // Called by a registered image's destructor: drops its path, while the path still names it.
    void ForgetSharedImage(Image* image);
    [[nodiscard]] SharedImageRegistry& GetSharedImages() { return mSharedImages; }
    [[nodiscard]] std::size_t GetImageNameMapSize();

    // The process ends through here (restoring the display mode first); tests replace the
    // platform's exit and see the code.
    [[noreturn]] void ExitProcess(int code);
    void RestoreDisplayMode();

    platform::WindowSystem* mWindowSystem;

    // --- members ------------------------------------------------------------------------------------
    std::uint32_t mInitTick = 0;
    std::string mCaptionPrefix;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::string mTitle = "KitApp";
    std::string mRegistryKey;
    std::string mStartDirectory;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mCursorAreaSize = 16;
    double mMusicVolume = 0.5;
    double mSfxVolume = 0.5;
    double mSavedMusicVolume = 0;
    double mSavedSfxVolume = 0;
    bool mNoSound = false;
    bool mUseFMod = false;
    bool mCommandLineParsed = false;
    bool mOnlyOneInstance = true;
    std::uint32_t mNotifyMessage = 0;
    CriticalSection mLogLock;
    std::unique_ptr<AppWidgetManager> mWidgetManager;
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    bool mURLOpening = false;
    bool mQuitAfterURL = false;
    std::string mURLBeingOpened;
    std::uint32_t mURLOpenTick = 0;
    std::atomic<std::uint32_t> mMainThreadId{0}; // platform thread id; 0 before Init
    // Set by HideForCrashReport, and by the crash handler (a lock-free store is all a signal
    // handler may do here).
    std::atomic<bool> mCrashed{false};
    std::atomic<bool> mShutdown{false};
    bool mExitLoop = false;
    bool mWindowedMode = true;
    bool mPhysicallyWindowed = true;
    bool mChangeDisplayMode = false;
    bool mWindowedUnavailable = false;
    bool mFullScreenUnavailable = false;
    bool mInitialized = false;
    std::uint32_t mConstructTick = 0;
    platform::WindowHandle mMainWindow = platform::WindowHandle::None;
    platform::WindowHandle mInvisibleWindow = platform::WindowHandle::None;
    bool mScreenSaverMode = false;
    bool mAllowMonitorPowerOff = true;
    std::list<platform::Message> mInputQueue;
    // Messages mInputQueue holds at most; the pump takes no more from the window system until
    // the loop has handed some on.
    static constexpr std::size_t kMaxQueuedInput = 1024;
    bool mPopupActive = false;
    std::unique_ptr<DDInterface> mDDInterface;
    std::unique_ptr<MusicInterface> mMusicInterface;
    bool mSettingsRead = false;
    // Set once a main window could not be made or nobody can see the windows of this run:
    // the window and screen-mode settings are then left as they were.
    bool mWindowUnseen = false;
    std::string mVersionText;
    std::uint32_t mLastTimerTick = 0;
    std::uint32_t mTimerGapTick = 0;
    int mMuteDepth = 0;
    int mAutoMuteDepth = 0;
    bool mDemoMuted = false;
    bool mMuteWhenInactive = true;
    int mCursorNumber = 0;
    std::array<boost::intrusive_ptr<Image>, kNumCursorImages> mCursorImages;
    platform::CursorHandle mPointingHandCursor = platform::CursorHandle::None;
    platform::CursorHandle mGrabbingHandCursor = platform::CursorHandle::None;
    std::unique_ptr<DSoundManager> mSoundManager;
    std::list<std::pair<int, Widget*>> mDeleteQueue;
    bool mUseCustomCursors = true;
    bool mPreviousRunEndedCleanly = true;
    bool mUseWideDefProc = false;
    std::atomic<int> mLoadingTasksTotal{0};
    std::atomic<int> mLoadingTasksDone{0};
    bool mDeveloperKeysOn = false;
    // 1 while the window has lost the focus (the game pauses its boards on it).
    int mPaused = 0;
    // Above 0 while boards lock the input: the game then swallows mouse messages.
    int mInputLock = 0;
    // Developer keys regardless of mDeveloperKeysOn: set while a demo plays, so every real key
    // down goes to DebugKeyDown.
    bool mDemoDeveloperKeys = false;
    // The next SwitchScreenMode (windowed) rebuilds even when the mode does not change.
    bool mForceNextModeSwitch = false;
    bool mSeparateDrawSurface = false;
    bool mShowStats = false;
    int mStatsMode = 0; // 0 frame rate, 1 mouse position
    int mRefreshRate = 100;
    bool mSmoothUpdates = false;
    bool mWaitForVSync = false;
    bool mSoftVSync = true;
    bool m3DChanged = false;
    bool mWideScreenMode = true;
    int mPresentationX = 0, mPresentationY = 0, mPresentationWidth = 0, mPresentationHeight = 0;
    std::map<std::string, std::wstring> mStringTable;
    std::string mLogFileName;
    // Additive blits: entry i = min(i, 255).
    std::uint8_t mSaturationTable[512];
    std::set<MemoryImage*> mMemoryImages;
    // Shared images (entries with use counts) and counted images by path (raw pointers: an
    // image leaves the map from its destructor).
    SharedImageRegistry mSharedImages;
    std::map<std::string, Image*> mImageNameMap;
    CriticalSection mImageNameLock;
    // Its records hold shared images and sound ids, so it goes before both.
    std::unique_ptr<ResourceManager> mResourceManager;

    // Command line as one string: program name, then the arguments.
    std::string mCommandLine;

    // Demo switches (recording and playback are their own layer).
    bool mDemoRecording = false;
    bool mDemoPlaying = false;
    std::string mDemoBaseName = "kitapp";
    std::string mDemoPath = "kitapp.dmo";
    Buffer mDemoStream;
    int mDemoLastUpdate = 0;
    bool mDemoNeedHeader = true;
    bool mDemoIsMouse = false;
    int mDemoEventType = 0;
    int mDemoRecordCount = -1;
    // Logical coordinates; the cursor thread reads them while a demo plays.
    std::atomic<int> mDemoMouseX{0};
    std::atomic<int> mDemoMouseY{0};
    bool mDemoLoadingDone = false;
    int mDemoLength = 0;
    int mDemoJumpTarget = 0;
    bool mDemoRunToEnd = false;
    bool mDemoSingleStep = false;
    bool mDemoPaused = false;
    std::vector<std::pair<std::string, int>> mDemoMarkers;
    // The run-ahead's draw clock (started once) and the demo clock's last redraw.
    bool mDemoDrawClockStarted = false;
    std::uint32_t mDemoDrawClockTick = 0;
    bool mDemoClockDrawn = false;
    std::uint32_t mDemoClockTick = 0;
    // The playback reached the end of the stream (reported once).
    bool mDemoEndReported = false;
    // The open jump-to-time or marker dialog (real input goes to it, and the game stands still).
    Dialog* mDemoDialog = nullptr;
    // Test runs ask for report lines on standard error (the executable sets it from the
    // environment); no player sees them.
    bool mDemoReport = false;

    // Main loop and frame timing.
    int mUpdateInterval = Kit::kTickMilliseconds;
    double mSpeedMultiplier = 1.0;
    int mStepState = 0;
    int mStepDepth = 0;
    int mUpdatesSinceDraw = 0;
    bool mUpdatedSinceDraw = true;
    bool mLastDrawSkipped = false;
    double mUpdateFAccumulator = 0;
    double mPendingUpdatesTime = 0;
    std::uint32_t mLastClockReading = 0;
    bool mTooFast = false;
    int mFastCheckCount = 0;
    std::uint32_t mFastCheckTick = 0;
    int mFastCheckStrikes = 0;
    std::atomic<std::uint32_t> mLastPresentTick{0}; // also read by the cursor thread
    std::uint32_t mNextDrawTick = 0;
    // Frames presented in a row that held the same pixels as the one before (as the frame sink
    // tells), and when a frame was last composed: a still picture is composed less often.
    int mStillFrames = 0;
    std::uint32_t mLastComposeTick = 0;
    bool mForceRedraw = false;
    bool mInsideDrawScreen = false;
    int mFrozen = 0;
    std::atomic<bool> mLoaderStarted{false};
    std::atomic<bool> mLoaderFinished{false};
    bool mLoaded = false;
    bool mAutoStartLoader = true;
    bool mLoadingThrottle = false;
    bool mRunning = false;
    std::atomic<bool> mShutdownRequested{false};
    std::uint32_t mStartTick = 0;
    int mUpdateCount = 0;
    int mDrawCount = 0;
    int mSleepCount = 0;
    int mDrawTime = 0;
    int mLastPresentTime = 0;
    int mRedrawCount = 0;
    bool mRedrawFailed = false;
    std::uint32_t mLastRedrawReinitTick = 0;
    bool m3DTrouble = false;
    bool mDeviceLost = false; // reported once until the device is reset

    // Window and input.
    bool mMaximizeBox = false;
    bool mMouseIn = false;
    bool mActive = false;
    bool mMinimized = false;
    bool mSizeMinimized = false;
    bool mDisabled = false;
    bool mHasFocus = true;
    bool mCtrlDown = false;
    bool mAltDown = false;
    std::uint32_t mLastInputTick = 0;
    std::atomic<bool> mCursorPollerRunning{false};
    // What the cursor thread shares with the main thread: the display's refresh period, the
    // software-cursor position the last present drew (valid once anything was presented), and
    // a request to present soon because the cursor moved while nothing else was drawn.
    std::atomic<std::uint32_t> mCursorRefreshPeriod{10};
    std::atomic<bool> mCursorPresented{false};
    std::atomic<std::uint64_t> mPresentedCursor{0};
    std::atomic<bool> mCursorMoveRequested{false};
    // The screen-saver blanking check runs at most once a second, from DrawDirty.
    std::uint32_t mBlankCheckRunTick = 0;
    // The main window as the cursor thread sees it.
    std::atomic<platform::WindowHandle> mCursorWindow{platform::WindowHandle::None};
    bool mAltEnterLatch = false;
    std::uint32_t mMonitorPowerTick = 0;
    // Screen-saver mode: closing once input ended it, the mouse reference point, moves seen.
    bool mSaverClosing = false;
    bool mSaverCreated = false;
    platform::Point mSaverReference{};
    int mSaverMoves = 0;

private:
    void LoadingThreadMain();
    void CompleteLoading();
    void AccumulateOwedTime(std::uint32_t now);
    void RunTooFastCheck(std::uint32_t now);
    void PumpSystemMessages();
    void QueueMessage(const platform::Message& msg);
    bool ScreenSaverFilter(const platform::Message& msg, std::intptr_t& result);
    void DispatchMouseMessage(const platform::Message& msg);
    void RegisterWindowClasses();
    void MountMainPak();
    void CheckMouseInWindow();
    void CursorPollerMain();
    // A browser that took the focus means success; one that never did, failure after 12 s.
    void CheckURLWatch(std::uint32_t now);
    // At destruction: every dialog still kept is removed and deleted at once.
    void DeleteAllDialogs();
    // Where the real mouse is (screen pixels), for the cursor's decisions.
    [[nodiscard]] platform::Point RealCursorScreenPos() const;
    // The system cursor of the id (IDC_ARROW ...), or none for 0.
    void ShowSystemCursor(int id);
    // The display's lock, or the application's own while there is no display.
    [[nodiscard]] CriticalSection& ImageLock();
    // Images that outlive the application go back to the built-in host.
    void ReleaseImageHost();
    // At destruction, while the display still exists: unused shared images are deleted and
    // used ones handed to the built-in host ("Referenced shared image" in the product log);
    // images still registered by path are reported ("Referenced image") and left to their
    // holders.
    void DeleteSharedImages();

    std::unique_ptr<platform::SingleInstance> mSingleInstance;
    std::thread mLoaderThread;
    std::thread mCursorThread;
    bool mLogOpened = false;
    bool mScreenSaverLogOpened = false;
    CriticalSection mImageLock;
    NativeDisplay mSoftwareFormat;
};

// The process's exit code after an unknown command-line switch (the usual code of a usage
// error).
inline constexpr int kExitInvalidSwitch = 2;
// The exit code of a playing run whose demo file cannot be read.
inline constexpr int kExitDemoUnreadable = 1;

// The screen-saver blanking state of the process (main thread only): whether the game stands
// still because the system's screen saver is due, the idle time after which it does (the
// saver's time-out less 2 s), whether the system's saver is switched on, and when the system
// was last asked.
extern bool gScreenBlanked;
extern std::uint32_t gBlankTimeout;
extern bool gScreenSaverActive;
extern std::uint32_t gLastBlankCheckTick;

// The frame rate the run statistics report: presents per second over the run's milliseconds.
[[nodiscard]] int AverageFps(int draws, std::uint32_t elapsedMs);

// The application object from the end of its constructor until its destructor runs.
extern KitAppBase* gAppBase;
// The running application's logical screen (its width and height); the game's 1024 × 768 when no
// application runs (tools, tests of a part alone).
[[nodiscard]] int AppScreenWidth();
[[nodiscard]] int AppScreenHeight();
// A line in the running application's log file (LogToFile); nothing without an application.
void AppLogToFile(const std::string& text);

// The window system that application objects are built on. app/ sets the back end it chose
// before constructing the application, tests set a headless one; when none was set, a
// headless window system on the platform clock is made on first use. Returns the previous one.
platform::WindowSystem* SetAppWindowSystem(platform::WindowSystem* windows);
[[nodiscard]] platform::WindowSystem& GetAppWindowSystem();
// The cursor in screen pixels as the game sees it: through WinCurWrapper, modifiers applied.
[[nodiscard]] platform::Point CursorScreenPos();

// The image forget handler of the application (render/graphics/image.h): passes a dying
// registered image on to gAppBase's ForgetSharedImage.
void ForgetRegisteredImage(Image* image);

} // namespace Kit
