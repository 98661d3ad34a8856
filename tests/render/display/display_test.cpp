/*
 * Drives the display against a headless device and checks both its state and the pixels it
 * presents. A typical test sets the host's sizes and switches, runs Init, draws through the screen
 * image or a Graphics, calls Redraw and reads the captured frame back. Host values have to be in
 * place before Init, because the back buffer, presentation rectangle and log come from them.
 * Failures and lost devices are simulated through process-wide device hooks, which the fixture
 * puts back at rest after a test. Later tests cover the parts that outlive one frame: cursor,
 * image registry, surface locks and textures.
 */
#include "tests/render/display/display_fixture.h"

#include "base/settings_store.h"
#include "render/graphics/graphics.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <thread>

namespace {

using display_test::DisplayTest;
using Kit::Rect;

constexpr platform::WindowHandle kWindow{1};

// Uses 320 x 240 windowed, where logical size, back buffer and presentation rectangle coincide, so
// a difference between them means that scaling crept in.
TEST_F(DisplayTest, StartsWithThreeDOffAndInitialisesWindowed) {
    EXPECT_FALSE(mDisplay->Is3D());
    mApp.width = 320;
    mApp.height = 240;
    ASSERT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_OK);
    EXPECT_TRUE(mDisplay->IsInitialized());
    EXPECT_FALSE(mDisplay->Is3D());
    EXPECT_EQ(mDisplay->GetPresentationRect(), Rect(0, 0, 320, 240));
    EXPECT_EQ(mApp.presentationRect, Rect(0, 0, 320, 240));
    EXPECT_FALSE(mDisplay->IsPresentationScaled());
    EXPECT_EQ(mDisplay->GetDevice()->GetBackBufferWidth(), 320);
    ASSERT_NE(mDisplay->GetScreenImage(), nullptr);
    EXPECT_EQ(mDisplay->GetScreenImage()->GetWidth(), 320);
    EXPECT_EQ(mDisplay->GetScreenImage()->GetHeight(), 240);
    EXPECT_EQ(mDisplay->GetRefreshRate(), 60);
    // Whole milliseconds, rounded down: 1000 / 60 = 16.67 gives 16.
    EXPECT_EQ(mDisplay->GetMillisecondsPerFrame(), 16);
    EXPECT_TRUE(mApp.tooFast); // the rate is a guess
    EXPECT_EQ(mDisplay->mRGBBits, 32);
    EXPECT_EQ(mDisplay->mRedShift, 16);
    EXPECT_EQ(mDisplay->mGreenBits, 8);
    // One entry for each possible sum of two 8-bit channels, 0 to 255 + 255 = 510, hence 511. Sums
    // above 255 clamp, so entry 300 holds 255.
    EXPECT_EQ(mDisplay->GetSaturationTable(0).size(), 511u);
    EXPECT_EQ(mDisplay->GetSaturationTable(0)[300], 255);
    // With 8 bits per channel the conversion changes nothing: 128 stays 128.
    EXPECT_EQ(mDisplay->GetConversionTable(2)[128], 128u);
    EXPECT_TRUE(Kit::GetRGBOrder());
    // The whole log is compared, so wording, padding and order of the lines matter. Aspects are
    // printed reduced: 320 and 240 share the factor 80, which leaves 4:3.
    EXPECT_EQ(mApp.log, (std::vector<std::string>{
                            "Application requests  320 x  240 [ 4: 3]\n",
                            "Hack aspect is                   [ 4: 3]\n",
                            "Window is             320 x  240 [ 4: 3]\n",
                            "Draw buffer is        320 x  240 [ 4: 3]\n",
                        }));
    // A present shows the back buffer.
    EXPECT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Frame().width, 320);
    // Every initialisation starts over.
    ASSERT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_OK);
    // The count goes up with a repeated Init on the same object, so it tells callers that things
    // built for the earlier initialisation may be out of date.
    EXPECT_EQ(mDisplay->GetInitCount(), 2);
}

// Runs full screen with the default logical size of 1024 x 768 and varies only the desktop and the
// two switches. When the picture is fitted, the display takes the desktop's size; otherwise it
// takes the logical size.
TEST_F(DisplayTest, WidescreenFittingOnAWideDesktop) {
    // One row of inputs (desktop size, 3D switch, widescreen switch) and expected results. The
    // fitted and target flags are separate because the widescreen target can be in use without any
    // fitting, as on a 4:3 desktop.
    struct Case {
        const char* name;
        int desktopW, desktopH;
        bool threeD, wide;
        Rect presentation;
        int displayW, displayH;
        bool fitted, target;
    };
    // The first row works out as follows: the full height of 1080 gives a 4:3 width of 1080 * 4 /
    // 3 = 1440, and the remaining 1920 - 1440 = 480 columns are split into 240 on each side.
    const Case cases[] = {
        {"16:9 desktop: a centred pillar box", 1920, 1080, true, true, Rect(240, 0, 1440, 1080), 1920, 1080,
         true, true},
        {"4:3 desktop: not fitted", 1024, 768, true, true, Rect(0, 0, 1024, 768), 1024, 768, false, true},
        {"5:4 counts as 4:3: the mode changes instead", 1280, 1024, true, true, Rect(0, 0, 1024, 768), 1024,
         768, false, true},
        {"3D off: never fitted, and no target over the software frame", 1920, 1080, false, true,
         Rect(0, 0, 1024, 768), 1024, 768, false, false},
        {"widescreen mode off", 1920, 1080, true, false, Rect(0, 0, 1024, 768), 1024, 768, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host and display per row keep one row's mode from leaking into the next. The host
        // is declared first, so it outlives the display that points to it.
        display_test::TestApp app;
        app.desktopWidth = c.desktopW;
        app.desktopHeight = c.desktopH;
        app.wideScreen = c.wide;
        Kit::DDInterface display(&app, &app);
        app.display = &display;
        display.Set3D(c.threeD);
        ASSERT_EQ(display.Init(kWindow, false), Kit::RESULT_OK);
        EXPECT_EQ(display.GetPresentationRect(), c.presentation);
        EXPECT_EQ(display.GetDisplayWidth(), c.displayW);
        EXPECT_EQ(display.GetDisplayHeight(), c.displayH);
        EXPECT_EQ(display.GetDevice()->GetBackBufferWidth(), c.displayW);
        EXPECT_EQ(display.IsAspectFitted(), c.fitted);
        EXPECT_EQ(display.IsWidescreenTargetInUse(), c.target);
        // The widescreen target stretches the picture itself: no vertex scaling.
        EXPECT_FALSE(display.IsPresentationScaled());
        // The display is destroyed before the host at the end of the pass. With the pointer
        // cleared, a texture release that reaches the host by then does nothing instead of calling
        // into a dying display.
        app.display = nullptr;
    }
}

// Follows a fitted frame down to its pixels. The height of 72 gives a width of 72 * 4 / 3 = 96,
// leaving 32 columns, 16 on each side; the 64 x 48 picture is thus enlarged 1.5 times.
TEST_F(DisplayTest, FittedFramePresentsWithLetterbox) {
    mApp.width = 64;
    mApp.height = 48;
    mApp.desktopWidth = 128;
    mApp.desktopHeight = 72; // 16:9: the picture is 96 × 72 at x 16
    mDisplay->Set3D(true);
    ASSERT_EQ(mDisplay->Init(kWindow, false), Kit::RESULT_OK);
    ASSERT_EQ(mDisplay->GetPresentationRect(), Rect(16, 0, 96, 72));
    // Has to come before the drawing, so that the fill lands in the target that Redraw later
    // stretches onto the back buffer.
    mDisplay->GetDevice()->SelectWidescreenRenderTarget();
    Kit::Graphics g(mDisplay->GetScreenImage());
    ASSERT_TRUE(g.mIs3D);
    g.SetColor(Kit::Color(255, 0, 0));
    g.FillRect(0, 0, 64, 48);
    ASSERT_TRUE(mDisplay->Redraw());
    const platform::Frame& f = Frame();
    ASSERT_EQ(f.width, 128);
    ASSERT_EQ(f.height, 72);
    // Checks the top, a middle and the bottom row at both edges of each band. The picture covers
    // columns 16 to 16 + 96 - 1 = 111, so 15 and 112 are the nearest black ones.
    for (int y : {0, 35, 71}) {
        EXPECT_EQ(f.At(0, y), 0xFF000000u);
        EXPECT_EQ(f.At(15, y), 0xFF000000u);
        EXPECT_EQ(f.At(16, y), 0xFFFF0000u);
        EXPECT_EQ(f.At(111, y), 0xFFFF0000u);
        EXPECT_EQ(f.At(112, y), 0xFF000000u);
        EXPECT_EQ(f.At(127, y), 0xFF000000u);
    }
}

// With 3D off the widescreen target stays out of use, so selecting it must not cover what software
// drawing wrote into the frame.
TEST_F(DisplayTest, FullScreenWithoutThreeDShowsTheSoftwareFrame) {
    mApp.width = 32;
    mApp.height = 24;
    ASSERT_EQ(mDisplay->Init(kWindow, false), Kit::RESULT_OK);
    // Software drawing reaches the back buffer through the primary's lock.
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->LockSurface());
    static_cast<std::uint32_t*>(screen->mLockedDesc.bits)[0] = 0xFF00FF00u;
    ASSERT_TRUE(screen->UnlockSurface());
    mDisplay->GetDevice()->SelectWidescreenRenderTarget(); // the application asks every frame
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Frame().At(0, 0), 0xFF00FF00u);
}

// Passing only the display host leaves the image host at the process-wide one. Images made for
// such a display send their texture requests there and not to mApp.
TEST_F(DisplayTest, ImagesBelongToTheGlobalApplicationByDefault) {
    Kit::DDInterface display(&mApp);
    EXPECT_EQ(display.GetImageHost(), Kit::GetImageHost());
    Kit::DDImage image(&display);
    EXPECT_EQ(image.GetApp(), Kit::GetImageHost());
}

// Names exist for codes 0 to 6; anything outside, on either side, gives the unknown name, even 7,
// which Init returns for a failed 3D start. The aspect test is tolerant: 5:4 (1.25) passes as 4:3
// (1.33), while 8:5 (1.6) does not.
TEST_F(DisplayTest, ResultNamesAndAspects) {
    EXPECT_STREQ(Kit::DDInterface::ResultToString(0), "RESULT_OK");
    EXPECT_STREQ(Kit::DDInterface::ResultToString(6), "RESULT_INVALID_COLORDEPTH");
    EXPECT_STREQ(Kit::DDInterface::ResultToString(7), "RESULT_UNKNOWN");
    EXPECT_STREQ(Kit::DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
    EXPECT_TRUE(Kit::DDInterface::AspectDiffers({16, 9}, {4, 3}));
    EXPECT_TRUE(Kit::DDInterface::AspectDiffers({8, 5}, {4, 3}));
    EXPECT_FALSE(Kit::DDInterface::AspectDiffers({5, 4}, {4, 3}));
    EXPECT_FALSE(Kit::DDInterface::AspectDiffers({4, 3}, {4, 3}));
}

// Walks Init through its failure points in the order it reaches them. An injected failure is used
// up by the call it hits, so the same display can be initialised again without clearing the hook.
TEST_F(DisplayTest, InitialisationFailures) {
    mApp.width = 16;
    mApp.height = 16;
    platform::Device3D::InjectFailure(platform::DeviceCall::Create);
    EXPECT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_DD_CREATE_FAIL);
    EXPECT_EQ(mDisplay->GetErrorText(), "DirectDrawCreateEx: DSERR_GENERIC");
    EXPECT_FALSE(mDisplay->IsInitialized());
    EXPECT_FALSE(mDisplay->Redraw());

    // Creation succeeds this time, so Init gets as far as attaching the window. The error text
    // names the windowed or full-screen path taken.
    platform::Device3D::InjectFailure(platform::DeviceCall::AttachWindow);
    EXPECT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_FAIL);
    EXPECT_EQ(mDisplay->GetErrorText(), "CreateClipper Windowed: DSERR_GENERIC");

    // A device that cannot be used (lost at creation) fails full screen the same way.
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceLost);
    EXPECT_EQ(mDisplay->Init(kWindow, false), Kit::RESULT_FAIL);
    EXPECT_EQ(mDisplay->GetErrorText(), "CreateClipper FullScreen: DSERR_GENERIC");
    // Unlike an injected failure, the simulated level is a lasting state and has to be set back
    // before the next Init.
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceOk);

    // 3D that cannot start: result 7 with the 3D error text.
    mDisplay->Set3D(true);
    platform::Device3D::InjectFailure(platform::DeviceCall::QueryDevice);
    EXPECT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_3D_FAIL);
    EXPECT_EQ(mDisplay->GetErrorText(), "3D init error: CreateDevice IID_IDirect3DHALDevice: DSERR_GENERIC");
    EXPECT_TRUE(mDisplay->GetD3DInterface()->Failed3DStart());
    // A successful Init also clears the failed-start flag, so one bad start does not rule out 3D
    // for the life of the display.
    ASSERT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_OK);
    EXPECT_FALSE(mDisplay->GetD3DInterface()->Failed3DStart());
}

// The error is recorded while drawing, but drawing calls do not report it. Redraw finds it,
// returns false, switches 3D off and stores the text.
TEST_F(DisplayTest, InjectedDeviceErrorTurnsThreeDOff) {
    Init3D(16, 16);
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->Check3D());
    ASSERT_TRUE(Kit::DDImage::Check3D(screen));
    // A frame that draws fine presents.
    screen->FillRect(Rect(0, 0, 16, 16), Kit::Color(0, 0, 255), 0);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Frame().At(5, 5), 0xFF0000FFu);
    // A device call that fails during the frame: the next redraw drops the frame and 3D goes.
    platform::Device3D::InjectFailure(platform::DeviceCall::SetTexture);
    screen->FillRect(Rect(0, 0, 16, 16), Kit::Color(255, 0, 0), 0);
    EXPECT_EQ(mDisplay->GetD3DInterface()->GetLast3DError(), "SetTexture gTexture: DSERR_GENERIC");
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->Is3D());
    EXPECT_FALSE(screen->Check3D());
    // The failure is kept in the settings for the next start.
    std::uint8_t buffer[128] = {};
    // The length goes in as the buffer's capacity and comes back as the size of the stored value,
    // which is why the string is built from it and not from a terminator.
    std::uint32_t type = 0, length = sizeof buffer;
    ASSERT_TRUE(Kit::RegistryReadValue("Test3D\\RuntimeError", type, buffer, length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), "SetTexture gTexture: DSERR_GENERIC");
    // Later frames present without 3D.
    EXPECT_TRUE(mDisplay->Redraw());
}

// Here the error arises inside Redraw, after the point where it looks for one. That call still
// returns true, the error text stays set, and the following Redraw acts on it.
TEST_F(DisplayTest, FailureInTheLastFlushIsNotLost) {
    Init3D(16, 16);
    platform::Device3D::InjectFailure(platform::DeviceCall::DrawPrimitive);
    mDisplay->GetScreenImage()->FillRect(Rect(0, 0, 4, 4), Kit::Color(255, 0, 0), 0);
    // The queued quad is drawn (and fails) when the frame ends.
    EXPECT_TRUE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->GetD3DInterface()->GetLast3DError().empty());
    EXPECT_FALSE(mDisplay->Redraw());
    EXPECT_FALSE(mDisplay->Is3D());
}

// A fill on a lost device is dropped, not queued: no scene begins, and once the device is back the
// presented frame is still black.
TEST_F(DisplayTest, LostDeviceDrawsNothing) {
    Init3D(8, 8);
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceLost);
    mDisplay->GetScreenImage()->FillRect(Rect(0, 0, 8, 8), Kit::Color(255, 255, 255), 0);
    EXPECT_TRUE(mDisplay->GetD3DInterface()->IsDeviceLost());
    EXPECT_FALSE(mDisplay->GetD3DInterface()->InScene());
    platform::Device3D::SimulateCooperativeLevel(platform::kDeviceOk);
    ASSERT_TRUE(mDisplay->Redraw());
    EXPECT_EQ(Frame().At(3, 3), 0xFF000000u);
    // Minimised: no frame begins either.
    mApp.minimized = true;
    mDisplay->GetScreenImage()->FillRect(Rect(0, 0, 8, 8), Kit::Color(255, 255, 255), 0);
    EXPECT_FALSE(mDisplay->GetD3DInterface()->InScene());
}

// Covers the area size, the ownership of the cursor image and where it is drawn.
TEST_F(DisplayTest, SoftwareCursorIsCentredInItsArea) {
    mApp.cursorArea = 0; // the display then uses 96
    Kit::DDInterface display(&mApp, &mApp);
    EXPECT_EQ(display.GetCursorAreaWidth(), 96);

    Init3D(64, 64);
    // Still 16 although the host now answers 0: the area size is taken when the display is
    // constructed, and Init does not read it again.
    EXPECT_EQ(mDisplay->GetCursorAreaWidth(), 16);
    boost::intrusive_ptr<Kit::Image> cursor(new Kit::DDImage(mDisplay.get()));
    std::vector<std::uint32_t> red(4 * 6, 0xFFFF0000u);
    static_cast<Kit::DDImage*>(cursor.get())->SetBits(red.data(), 4, 6, true);
    EXPECT_TRUE(mDisplay->SetCursorImage(cursor));
    EXPECT_FALSE(mDisplay->SetCursorImage(cursor)); // already shown
    // One reference is the test's and one the display's. Setting the same image twice must not add
    // a third, and setting null gives the display's back.
    EXPECT_EQ(cursor->use_count(), 2);
    mApp.hasCursor = true;
    mApp.cursorX = 30;
    mApp.cursorY = 20;
    ASSERT_TRUE(mDisplay->Redraw());
    // ((16 - 4) / 2 + 30 - 8, (16 - 6) / 2 + 20 - 8) = (28, 17): a 4 × 6 block.
    const platform::Frame& f = Frame();
    // The block spans columns 28 to 28 + 4 - 1 = 31 and rows 17 to 17 + 6 - 1 = 22. The black
    // samples lie one pixel outside its left, right and bottom edges.
    EXPECT_EQ(f.At(28, 17), 0xFFFF0000u);
    EXPECT_EQ(f.At(31, 22), 0xFFFF0000u);
    EXPECT_EQ(f.At(27, 17), 0xFF000000u);
    EXPECT_EQ(f.At(32, 17), 0xFF000000u);
    EXPECT_EQ(f.At(28, 23), 0xFF000000u);
    EXPECT_TRUE(mDisplay->SetCursorImage(nullptr));
    EXPECT_EQ(cursor->use_count(), 1);
}

// The writer publishes pairs whose halves cancel out, (i, -i). A reader that got x from one update
// and y from another would see a pair that breaks this rule.
TEST_F(DisplayTest, CursorThreadPublishesWholePositions) {
    Init3D(8, 8);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Wrapping at 100000 keeps the counter from overflowing however long the reader takes.
        for (std::int32_t i = 0; !stop.load(); i = (i + 1) % 100000)
            mDisplay->SetCursorPos(i, -i);
    });
    for (int n = 0; n < 20000; ++n) {
        const Kit::Point p = mDisplay->GetNextCursorPos();
        ASSERT_EQ(p.mX, -p.mY);
    }
    stop = true;
    // The writer must have ended before the fixed position is set, or a late update could replace
    // (7, 9).
    writer.join();
    mDisplay->SetCursorPos(7, 9);
    ASSERT_TRUE(mDisplay->Redraw());
    // Redraw is what turns the next position into the current one.
    EXPECT_EQ(mDisplay->GetCurrentCursorPos(), Kit::Point(7, 9));
}

// The constructor enters an image in the display's set and the destructor takes it out, so the set
// holds no pointers to dead images.
TEST_F(DisplayTest, ImagesRegisterWithTheDisplay) {
    Init3D(8, 8);
    const std::size_t before = mDisplay->GetImages().size(); // the screen image
    EXPECT_EQ(before, 1u);
    {
        Kit::DDImage image(mDisplay.get());
        EXPECT_EQ(mDisplay->GetImages().count(&image), 1u);
    }
    EXPECT_EQ(mDisplay->GetImages().size(), before);
    // Images made without a display take the process's display.
    Kit::DDImage other;
    EXPECT_EQ(other.mDisplay, mDisplay.get());
}

// Locks nest: only the first one locks the surface and only the last unlock releases it. An unlock
// without a lock returns false and leaves the count at 0.
TEST_F(DisplayTest, CountedSurfaceLock) {
    mApp.width = 8;
    mApp.height = 8;
    ASSERT_EQ(mDisplay->Init(kWindow, true), Kit::RESULT_OK);
    Kit::DDImage* screen = mDisplay->GetScreenImage();
    EXPECT_TRUE(screen->mSurfaceAdopted);
    EXPECT_FALSE(screen->Check3D()); // 3D is off
    ASSERT_TRUE(screen->LockSurface());
    ASSERT_TRUE(screen->LockSurface());
    EXPECT_EQ(screen->mLockCount, 2);
    EXPECT_TRUE(screen->GetSurface()->IsLocked());
    EXPECT_TRUE(screen->UnlockSurface());
    EXPECT_TRUE(screen->GetSurface()->IsLocked());
    EXPECT_TRUE(screen->UnlockSurface());
    EXPECT_FALSE(screen->GetSurface()->IsLocked());
    EXPECT_FALSE(screen->UnlockSurface()); // never below zero
    EXPECT_EQ(screen->mLockCount, 0);
    // Reading the screen back gives opaque pixels.
    ASSERT_TRUE(screen->LockSurface());
    // The top byte is written as 00 on purpose. Reading back must fill in the alpha, turning
    // 0x00123456 into 0xFF123456.
    static_cast<std::uint32_t*>(screen->mLockedDesc.bits)[1] = 0x00123456u;
    screen->UnlockSurface();
    ASSERT_NE(screen->GetBits(), nullptr);
    EXPECT_EQ(screen->GetBits()[1], 0xFF123456u);

    // In 3D the screen is never locked and has no bits to read.
    Init3D(8, 8);
    // Init has run again on the same display, so the screen image is fetched anew instead of
    // reusing the earlier pointer.
    screen = mDisplay->GetScreenImage();
    EXPECT_FALSE(screen->LockSurface());
    EXPECT_FALSE(screen->UnlockSurface());
    EXPECT_EQ(screen->GetBits(), nullptr);
    Kit::MemoryImage plain;
    // The static form accepts any memory image and answers false for one that is not a display
    // image.
    EXPECT_FALSE(Kit::DDImage::Check3D(&plain));
}

// Follows one image through upload, change, purge and release. The texture counts as a valid copy
// of the pixels only until SetBits replaces them.
TEST_F(DisplayTest, TexturesFollowTheImage) {
    Init3D(8, 8);
    Kit::DDImage* image = MakeImage(2, 1, {0xFFFF0000u, 0xFF00FF00u});
    Kit::D3DInterface* d3d = mDisplay->GetD3DInterface();
    ASSERT_TRUE(d3d->CreateImageTexture(image));
    ASSERT_NE(image->mTextureData, nullptr);
    EXPECT_EQ(d3d->GetTextureRegistry().count(image), 1u);
    // Remembered so that the second upload can be shown to refill this surface and not allocate
    // another.
    platform::Surface3D* piece = image->mTextureData->mPieces[0].mTexture;
    // Reading back while the pieces are current.
    std::uint32_t bits[2] = {};
    EXPECT_TRUE(d3d->RecoverBits(image, bits));
    EXPECT_EQ(bits[1], 0xFF00FF00u);
    // New pixels are copied into the same piece at the next draw.
    const std::uint32_t blue[2] = {0xFF0000FFu, 0xFF0000FFu};
    image->SetBits(blue, 2, 1, true);
    // Reading back is refused here, since the texture still holds red and green while the image is
    // already blue.
    EXPECT_FALSE(d3d->RecoverBits(image, bits)); // stale
    ASSERT_TRUE(d3d->CreateImageTexture(image));
    EXPECT_EQ(image->mTextureData->mPieces[0].mTexture, piece);
    EXPECT_TRUE(d3d->RecoverBits(image, bits));
    EXPECT_EQ(bits[0], 0xFF0000FFu);
    // A purged image gets its pixels back from the texture.
    image->PurgeBits();
    EXPECT_EQ(image->mBits, nullptr);
    // The array is gone, so the pixels can only come from the texture, which is current again
    // after the second upload.
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[1], 0xFF0000FFu);
    // Dropping the 3D data forgets the image.
    mDisplay->Remove3DData(image);
    EXPECT_EQ(image->mTextureData, nullptr);
    EXPECT_EQ(d3d->GetTextureRegistry().count(image), 0u);
}

// A failed texture creation is not fatal: CreateImageTexture still returns true, and the failure
// shows only in the log and in how the image is drawn.
TEST_F(DisplayTest, FailedTextureCopyIsLoggedWithTheImagePath) {
    Init3D(8, 8);
    Kit::DDImage* image = MakeImage(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    image->mFilePath = "images/sample.png";
    platform::Device3D::InjectFailure(platform::DeviceCall::CreateTexture);
    // Init has already logged its size lines; clearing them leaves just the two from the failed
    // copy to compare.
    mApp.log.clear();
    EXPECT_TRUE(mDisplay->GetD3DInterface()->CreateImageTexture(image));
    EXPECT_EQ(mApp.log, (std::vector<std::string>{"Create texture fail (80004005)",
                                                  "Error copy image data to texture (images/sample.png)"}));
    // Such a piece draws as an untextured quad in the draw colour.
    mDisplay->GetScreenImage()->Blt(image, 1, 1, Rect(0, 0, 2, 2), Kit::Color(0, 255, 0), 0);
    ASSERT_TRUE(mDisplay->Redraw());
    // The 2 x 2 image placed at (1, 1) covers pixels 1 to 2 both ways, so (2, 2) is its last
    // pixel.
    EXPECT_EQ(Frame().At(2, 2), 0xFF00FF00u);
}

} // namespace
