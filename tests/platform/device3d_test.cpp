#include "platform/device3d.h"

#include "platform/frame_sink.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using platform::Device3D;
using platform::DeviceCall;
using platform::DeviceVertex;
using platform::PrimitiveType;
using platform::Surface3D;
using platform::SurfaceDesc;
using platform::SurfaceKind;
using platform::SurfaceRequest;

// Every test starts without a device and with the process-wide hooks at rest.
class Device3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device3D::SetLogSink([this](const std::string& line) { mLog.push_back(line); });
        platform::GetHeadlessFrameSink().Reset();
    }
    void TearDown() override {
        if (Device3D::Get()) Device3D::Get()->Release();
        Device3D::ClearInjectedFailures();
        Device3D::SimulateCooperativeLevel(platform::kDeviceOk);
        Device3D::SetLogSink(nullptr);
        Device3D::OverrideCaps(nullptr);
        platform::SetFrameSink(nullptr);
    }

    // A device with a primary proxy of the given size and its back buffer (windowed).
    Device3D& MakeWindowed(int width, int height) {
        Device3D* device = Device3D::Create();
        EXPECT_NE(device, nullptr);
        EXPECT_EQ(device->CreateSurface({SurfaceKind::Primary, width, height}, mPrimary),
                  platform::kDeviceOk);
        EXPECT_EQ(device->AttachWindow(platform::WindowHandle{1}), platform::kDeviceOk);
        return *device;
    }
    // A device on a full-screen display of the given size, with a primary proxy of width ×
    // height and its widescreen target.
    Device3D& MakeWidescreen(int width, int height, int displayWidth, int displayHeight) {
        Device3D* device = Device3D::Create();
        EXPECT_EQ(device->SetDisplayMode(displayWidth, displayHeight, 32), platform::kDeviceOk);
        EXPECT_EQ(device->CreateSurface({SurfaceKind::Primary, width, height}, mPrimary),
                  platform::kDeviceOk);
        EXPECT_EQ(device->AttachWindow(platform::WindowHandle{1}), platform::kDeviceOk);
        EXPECT_TRUE(device->CreateWidescreenRenderTarget(width, height));
        return *device;
    }
    void ReleasePrimary() {
        if (mPrimary) mPrimary->Release();
        mPrimary = nullptr;
    }

    // A rectangle of the widescreen target, [x0, x1) × [y0, y1).
    struct Block {
        int x0, y0, x1, y1;
    };
    // One frame of the widescreen target: the texels of the blocks given new colours from `seed`
    // (points at pixel centres), then presented; what the sink shows.
    std::vector<std::uint32_t> PresentRecoloured(Device3D& device, std::uint32_t& seed,
                                                 const std::vector<Block>& blocks) {
        device.SelectWidescreenRenderTarget();
        std::vector<DeviceVertex> points;
        for (const Block& b : blocks)
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = b.x0; x < b.x1; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    points.push_back({static_cast<float>(x), static_cast<float>(y), 0, 1,
                                      0xFF000000u | (seed >> 8), 0, 0, 0});
                }
        if (!points.empty()) {
            EXPECT_EQ(device.DrawPrimitive(PrimitiveType::PointList, points.data(), points.size()),
                      platform::kDeviceOk);
        }
        EXPECT_EQ(device.Present(mPrimary), platform::kDeviceOk);
        return platform::GetHeadlessFrameSink().LastFrame().pixels;
    }

    std::vector<std::string> mLog;
    Surface3D* mPrimary = nullptr;
};

std::uint32_t Pixel(const SurfaceDesc& d, int x, int y) {
    return static_cast<const std::uint32_t*>(d.bits)[y * (d.pitch / 4) + x];
}

TEST_F(Device3DTest, OneLayerPerProcessUntilReleased) {
    Device3D* a = Device3D::Create();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Device3D::Create(), a);
    EXPECT_EQ(Device3D::Get(), a);
    a->Release();
    EXPECT_EQ(Device3D::Get(), nullptr);
    Device3D::InjectFailure(DeviceCall::Create);
    EXPECT_EQ(Device3D::Create(), nullptr);
    EXPECT_NE(Device3D::Create(), nullptr); // only one failure was injected
}

TEST_F(Device3DTest, PrimaryAndBackBufferSizes) {
    // Windowed: the primary takes the requested size, the back buffer the primary's.
    Device3D& windowed = MakeWindowed(64, 48);
    EXPECT_EQ(mPrimary->GetWidth(), 64);
    EXPECT_EQ(windowed.GetBackBufferWidth(), 64);
    EXPECT_EQ(windowed.GetBackBufferHeight(), 48);
    Surface3D* attached = nullptr;
    EXPECT_EQ(windowed.GetAttachedSurface(attached), platform::kDeviceOk);
    EXPECT_EQ(attached, mPrimary);
    attached->Release();
    ReleasePrimary();
    windowed.Release();

    // Full screen: the display mode decides both.
    Device3D* full = Device3D::Create();
    EXPECT_EQ(full->SetDisplayMode(80, 50, 32), platform::kDeviceOk);
    Surface3D* primary = nullptr;
    EXPECT_EQ(full->CreateSurface({SurfaceKind::Primary, 64, 48}, primary), platform::kDeviceOk);
    EXPECT_EQ(primary->GetWidth(), 80);
    EXPECT_EQ(full->AttachWindow(platform::WindowHandle{1}), platform::kDeviceOk);
    EXPECT_EQ(full->GetBackBufferWidth(), 80);
    EXPECT_EQ(full->GetBackBufferHeight(), 50);
    primary->Release();

    // The refresh rate is never known; every surface reports 32-bit ARGB.
    int hz = 99;
    EXPECT_LT(full->GetMonitorFrequency(hz), 0);
    SurfaceDesc desc;
    primary = nullptr;
    ASSERT_EQ(full->GetAttachedSurface(primary), platform::kDeviceOk);
    primary->GetSurfaceDesc(desc);
    EXPECT_EQ(desc.format.bitsPerPixel, 32);
    EXPECT_EQ(desc.format.redMask, 0x00FF0000u);
    EXPECT_EQ(desc.format.alphaMask, 0xFF000000u);
    primary->Release();
}

TEST_F(Device3DTest, AttachFailsWhenTheDeviceCannotBeUsed) {
    Device3D* device = Device3D::Create();
    // No primary and no mode: no size for the back buffer.
    EXPECT_LT(device->AttachWindow(platform::WindowHandle{1}), 0);
    ASSERT_EQ(device->CreateSurface({SurfaceKind::Primary, 8, 8}, mPrimary), platform::kDeviceOk);
    Device3D::SimulateCooperativeLevel(platform::kDeviceLost);
    EXPECT_EQ(device->TestCooperativeLevel(), platform::kDeviceLost);
    EXPECT_LT(device->AttachWindow(platform::WindowHandle{1}), 0);
    EXPECT_FALSE(device->HasDevice());
    Device3D::SimulateCooperativeLevel(platform::kDeviceOk);
    EXPECT_EQ(device->AttachWindow(platform::WindowHandle{1}), platform::kDeviceOk);
    ReleasePrimary();
}

TEST_F(Device3DTest, TexturesHavePixelMemoryOnlyWithADevice) {
    Device3D* device = Device3D::Create();
    Surface3D* early = nullptr;
    ASSERT_EQ(device->CreateSurface({SurfaceKind::Texture, 4, 4}, early), platform::kDeviceOk);
    EXPECT_FALSE(early->HasPixels());
    SurfaceDesc desc;
    EXPECT_EQ(early->Lock(desc), platform::kDeviceOk);
    EXPECT_EQ(desc.bits, nullptr); // locks, but without pixel memory
    EXPECT_EQ(early->Unlock(), platform::kDeviceOk);
    early->Release();

    MakeWindowed(8, 8);
    Surface3D* texture = nullptr;
    ASSERT_EQ(device->CreateSurface({SurfaceKind::Texture, 3, 2}, texture), platform::kDeviceOk);
    ASSERT_EQ(texture->Lock(desc), platform::kDeviceOk);
    EXPECT_EQ(desc.width, 3);
    EXPECT_EQ(desc.height, 2);
    EXPECT_EQ(desc.pitch, 12);
    ASSERT_NE(desc.bits, nullptr);
    SurfaceDesc again;
    EXPECT_LT(texture->Lock(again), 0); // no nested device locks
    EXPECT_EQ(texture->Unlock(), platform::kDeviceOk);
    EXPECT_LT(texture->Unlock(), 0);

    // A failed texture creation still gives a surface, and says so in the log.
    Device3D::InjectFailure(DeviceCall::CreateTexture);
    Surface3D* failed = nullptr;
    ASSERT_EQ(device->CreateSurface({SurfaceKind::Texture, 3, 2}, failed), platform::kDeviceOk);
    EXPECT_FALSE(failed->HasPixels());
    EXPECT_EQ(mLog, std::vector<std::string>{"Create texture fail (80004005)"});
    failed->Release();

    // A texture keeps its pixels after the device layer is gone.
    ReleasePrimary();
    device->Release();
    ASSERT_EQ(texture->Lock(desc), platform::kDeviceOk);
    EXPECT_NE(desc.bits, nullptr);
    EXPECT_EQ(texture->Unlock(), platform::kDeviceOk);
    EXPECT_EQ(texture->Release(), 0);
}

TEST_F(Device3DTest, BoundTextureHoldsAUse) {
    Device3D& device = MakeWindowed(4, 4);
    Surface3D* texture = nullptr;
    ASSERT_EQ(device.CreateSurface({SurfaceKind::Texture, 1, 1}, texture), platform::kDeviceOk);
    EXPECT_EQ(device.SetTexture(texture), platform::kDeviceOk);
    EXPECT_EQ(texture->Release(), 1); // the device still holds it
    EXPECT_EQ(device.GetTexture(), texture);
    EXPECT_EQ(device.SetTexture(nullptr), platform::kDeviceOk); // the last use goes
    EXPECT_EQ(device.GetTexture(), nullptr);
    ReleasePrimary();
}

TEST_F(Device3DTest, DrawsIntoTheBackBufferWithTheStatesSet) {
    Device3D& device = MakeWindowed(4, 2);
    ASSERT_EQ(device.BeginScene(), platform::kDeviceOk);
    EXPECT_LT(device.BeginScene(), 0); // scenes do not nest
    EXPECT_EQ(device.Clear(0xFF102030u), platform::kDeviceOk);
    // A textured quad over the left half, modulated by half-bright grey.
    Surface3D* texture = nullptr;
    ASSERT_EQ(device.CreateSurface({SurfaceKind::Texture, 2, 1}, texture), platform::kDeviceOk);
    SurfaceDesc desc;
    ASSERT_EQ(texture->Lock(desc), platform::kDeviceOk);
    static_cast<std::uint32_t*>(desc.bits)[0] = 0xFFFF0000u;
    static_cast<std::uint32_t*>(desc.bits)[1] = 0xFF00FF00u;
    ASSERT_EQ(texture->Unlock(), platform::kDeviceOk);
    ASSERT_EQ(device.SetTexture(texture), platform::kDeviceOk);
    texture->Release();
    const DeviceVertex quad[4] = {
        {-0.5f, -0.5f, 0, 1, 0xFF808080u, 0, 0, 0},
        {-0.5f, 1.5f, 0, 1, 0xFF808080u, 0, 0, 1},
        {1.5f, -0.5f, 0, 1, 0xFF808080u, 0, 1, 0},
        {1.5f, 1.5f, 0, 1, 0xFF808080u, 0, 1, 1},
    };
    ASSERT_EQ(device.DrawPrimitive(PrimitiveType::TriangleStrip, quad, 4), platform::kDeviceOk);
    // An additive untextured point on the right.
    ASSERT_EQ(device.SetTexture(nullptr), platform::kDeviceOk);
    ASSERT_EQ(device.SetRenderState(platform::RenderState::DestBlend, platform::kBlendOne),
              platform::kDeviceOk);
    const DeviceVertex point{3, 1, 0, 1, 0xFF0F0F0Fu, 0, 0, 0};
    ASSERT_EQ(device.DrawPrimitive(PrimitiveType::PointList, &point, 1), platform::kDeviceOk);
    // Accepted-and-ignored states are remembered.
    ASSERT_EQ(device.SetRenderState(platform::RenderState::Lighting, 0), platform::kDeviceOk);
    EXPECT_EQ(device.GetRenderState(platform::RenderState::DestBlend), platform::kBlendOne);

    // Locking the primary ends the scene and shows the back buffer.
    ASSERT_EQ(mPrimary->Lock(desc), platform::kDeviceOk);
    EXPECT_FALSE(device.InScene());
    EXPECT_EQ(desc.width, 4);
    EXPECT_EQ(Pixel(desc, 0, 0), 0xFF800000u);
    EXPECT_EQ(Pixel(desc, 1, 1), 0xFF008000u);
    EXPECT_EQ(Pixel(desc, 2, 0), 0xFF102030u);
    EXPECT_EQ(Pixel(desc, 3, 1), 0xFF1F2F3Fu);
    EXPECT_EQ(mPrimary->Unlock(), platform::kDeviceOk);
    ReleasePrimary();
}

TEST_F(Device3DTest, InjectedFailuresHitOneCallEach) {
    Device3D& device = MakeWindowed(2, 2);
    const DeviceVertex point{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0};
    Device3D::InjectFailure(DeviceCall::DrawPrimitive);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::PointList, &point, 1), platform::kDeviceFailed);
    EXPECT_EQ(device.DrawPrimitive(PrimitiveType::PointList, &point, 1), platform::kDeviceOk);
    Device3D::InjectFailure(DeviceCall::SetTextureStageState, 2);
    EXPECT_LT(device.SetTextureStageState(platform::TextureStageState::MagFilter, platform::kFilterLinear),
              0);
    EXPECT_LT(device.SetTextureStageState(platform::TextureStageState::MinFilter, platform::kFilterLinear),
              0);
    EXPECT_EQ(device.SetTextureStageState(platform::TextureStageState::MipFilter, platform::kFilterLinear),
              0);
    ReleasePrimary();
}

TEST_F(Device3DTest, PresentHandsTheBackBufferToTheSink) {
    Device3D& device = MakeWindowed(3, 2);
    ASSERT_EQ(device.Clear(0xFF112233u), platform::kDeviceOk);
    ASSERT_EQ(device.Present(mPrimary), platform::kDeviceOk);
    const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
    ASSERT_EQ(frame.width, 3);
    ASSERT_EQ(frame.height, 2);
    EXPECT_EQ(frame.At(2, 1), 0xFF112233u);
    EXPECT_EQ(platform::GetHeadlessFrameSink().PresentCount(), 1);
    // Software drawing leaves the back buffer's top byte as it likes: the frame kept is opaque.
    SurfaceDesc desc;
    ASSERT_EQ(mPrimary->Lock(desc), platform::kDeviceOk);
    static_cast<std::uint32_t*>(desc.bits)[0] = 0x00445566u;
    EXPECT_EQ(mPrimary->Unlock(), platform::kDeviceOk);
    ASSERT_EQ(device.Present(mPrimary), platform::kDeviceOk);
    EXPECT_EQ(platform::GetHeadlessFrameSink().LastFrame().At(0, 0), 0xFF445566u);

    // Only the primary can be presented.
    Surface3D* texture = nullptr;
    ASSERT_EQ(device.CreateSurface({SurfaceKind::Texture, 1, 1}, texture), platform::kDeviceOk);
    EXPECT_LT(device.Present(texture), 0);
    EXPECT_EQ(mLog.back(), "blt: no screen surface");
    texture->Release();

    // A sink that cannot show the frame makes the present fail.
    struct Refusing : platform::FrameSink {
        bool PresentFrame(platform::WindowHandle, const std::uint32_t*, int, int, int) override {
            return false;
        }
    } refusing;
    platform::SetFrameSink(&refusing);
    EXPECT_LT(device.Present(mPrimary), 0);
    ReleasePrimary();
}

TEST_F(Device3DTest, WidescreenPassStretchesTheTargetIntoThePresentation) {
    Device3D* device = &MakeWidescreen(4, 3, 8, 3);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(mLog, (std::vector<std::string>{"Widescreen RenderTarget created\n",
                                              "Widescreen RenderTarget cleared\n"}));
    EXPECT_TRUE(device->CreateWidescreenRenderTarget(4, 3)); // exists already

    // The presentation is 1:1 at x 2, so the pass must copy the target exactly; the letterbox
    // callback paints the left bar black.
    int letterboxCalls = 0;
    device->SetPresentation(2, 0, 4, 3, [&] {
        ++letterboxCalls;
        ASSERT_EQ(device->SetTexture(nullptr), platform::kDeviceOk);
        ASSERT_EQ(device->SetRenderState(platform::RenderState::DestBlend, platform::kBlendInvSrcAlpha),
                  platform::kDeviceOk);
        const DeviceVertex bar[4] = {
            {-0.5f, -0.5f, 0, 1, 0xFF000000u, 0, 0, 0},
            {-0.5f, 2.5f, 0, 1, 0xFF000000u, 0, 0, 0},
            {1.5f, -0.5f, 0, 1, 0xFF000000u, 0, 0, 0},
            {1.5f, 2.5f, 0, 1, 0xFF000000u, 0, 0, 0},
        };
        ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, bar, 4), platform::kDeviceOk);
    });
    device->SelectWidescreenRenderTarget();
    ASSERT_EQ(device->BeginScene(), platform::kDeviceOk);
    ASSERT_EQ(device->Clear(0xFF000000u), platform::kDeviceOk);
    // A different colour per target pixel: points at every pixel centre.
    std::vector<DeviceVertex> points;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            points.push_back({static_cast<float>(x), static_cast<float>(y), 0, 1,
                              0xFF000000u | static_cast<std::uint32_t>(x * 0x40 + 0x10) << 16 |
                                  static_cast<std::uint32_t>(y * 0x40 + 0x10),
                              0, 0, 0});
    ASSERT_EQ(device->SetRenderState(platform::RenderState::DestBlend, platform::kBlendInvSrcAlpha),
              platform::kDeviceOk);
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::PointList, points.data(), points.size()),
              platform::kDeviceOk);
    // The frame's last draw leaves an additive blend behind; the picture must not wash out.
    ASSERT_EQ(device->SetRenderState(platform::RenderState::DestBlend, platform::kBlendOne),
              platform::kDeviceOk);
    ASSERT_EQ(device->Present(mPrimary), platform::kDeviceOk);
    EXPECT_EQ(letterboxCalls, 1);

    const platform::Frame& frame = platform::GetHeadlessFrameSink().LastFrame();
    ASSERT_EQ(frame.width, 8);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(frame.At(0, y), 0xFF000000u); // letterbox
        EXPECT_EQ(frame.At(1, y), 0xFF000000u);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(frame.At(2 + x, y), points[static_cast<std::size_t>(y * 4 + x)].diffuse);
        EXPECT_EQ(frame.At(6, y), 0xFFFFFFFFu); // the pass's white background, no bar drawn
        EXPECT_EQ(frame.At(7, y), 0xFFFFFFFFu);
    }
    EXPECT_FALSE(device->IsWidescreenTargetSelected());

    // A frame without selecting the target presents the back buffer as it is: no pass.
    ASSERT_EQ(device->Clear(0xFF445566u), platform::kDeviceOk);
    ASSERT_EQ(device->Present(mPrimary), platform::kDeviceOk);
    EXPECT_EQ(platform::GetHeadlessFrameSink().LastFrame().At(0, 0), 0xFF445566u);
    EXPECT_EQ(letterboxCalls, 1);
    ReleasePrimary();
}

// A widescreen frame after an unchanged back buffer stretches only what changed in the target:
// the frame shown must be the one a whole pass gives, wherever the change lies (a lone texel at
// a corner or edge, a block, everything, nothing), and a back buffer reached by anything else
// in between is drawn whole again, background and letterbox too.
TEST_F(Device3DTest, AWidescreenPassAfterAnUntouchedOneStretchesOnlyWhatChanged) {
    constexpr int kW = 8, kH = 6, kDisplayW = 15, kDisplayH = 9;
    Device3D* device = &MakeWidescreen(kW, kH, kDisplayW, kDisplayH);
    ASSERT_FALSE(HasFailure());
    // 8 × 6 stretched to 12 × 9 at x 1: a black bar on the left, the white background right.
    int letterboxCalls = 0;
    const auto letterbox = [&] {
        ++letterboxCalls;
        ASSERT_EQ(device->SetTexture(nullptr), platform::kDeviceOk);
        const DeviceVertex bar[4] = {
            {-0.5f, -0.5f, 0, 1, 0xFF000000u, 0, 0, 0},
            {-0.5f, 8.5f, 0, 1, 0xFF000000u, 0, 0, 0},
            {0.5f, -0.5f, 0, 1, 0xFF000000u, 0, 0, 0},
            {0.5f, 8.5f, 0, 1, 0xFF000000u, 0, 0, 0},
        };
        ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, bar, 4), platform::kDeviceOk);
    };
    device->SetPresentation(1, 0, 12, 9, letterbox);
    ASSERT_EQ(device->SetRenderState(platform::RenderState::DestBlend, platform::kBlendInvSrcAlpha),
              platform::kDeviceOk);
    std::uint32_t seed = 1;
    const auto present = [&](int x0, int y0, int x1, int y1) {
        return PresentRecoloured(*device, seed, {{x0, y0, x1, y1}});
    };
    (void)present(0, 0, kW, kH);
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        bool touchedBefore; // the back buffer reached between the frames
        bool partial;       // drawn without a whole pass
    };
    const Case cases[] = {
        {"nothing changed", 0, 0, 0, 0, false, true},
        {"the top-left texel", 0, 0, 1, 1, false, true},
        {"the bottom-right texel", kW - 1, kH - 1, kW, kH, false, true},
        {"the right edge", kW - 1, 2, kW, 4, false, true},
        {"a block inside", 2, 1, 5, 4, false, true},
        {"everything", 0, 0, kW, kH, false, true},
        {"after the back buffer was reached", 3, 3, 4, 4, true, false},
        {"and untouched again", 1, 4, 3, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.touchedBefore) {
            ASSERT_EQ(device->Clear(0xFF123456u), platform::kDeviceOk); // the back buffer: no target chosen
        }
        const int callsBefore = letterboxCalls;
        const std::vector<std::uint32_t> shown = present(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(letterboxCalls - callsBefore, c.partial ? 0 : 1);
        // The same target through a whole pass: a new presentation makes the next pass whole.
        device->SetPresentation(1, 0, 12, 9, letterbox);
        const std::vector<std::uint32_t> whole = present(0, 0, 0, 0);
        EXPECT_EQ(letterboxCalls - callsBefore, c.partial ? 1 : 2);
        EXPECT_EQ(shown, whole);
    }
    ReleasePrimary();
}

// A picture taller than one band of the changed-part pass, changed in places far apart, next to
// each other across a band's edge, or in every band: still the frame a whole pass gives.
TEST_F(Device3DTest, AChangedPartPassOverManyBandsShowsWhatAWholePassShows) {
    constexpr int kW = 10, kH = 100, kDisplayW = 16, kDisplayH = 150;
    Device3D* device = &MakeWidescreen(kW, kH, kDisplayW, kDisplayH);
    ASSERT_FALSE(HasFailure());
    device->SetPresentation(0, 0, 15, 150, nullptr);
    std::uint32_t seed = 7;
    const auto present = [&](const std::vector<Block>& blocks) {
        return PresentRecoloured(*device, seed, blocks);
    };
    (void)present({{0, 0, kW, kH}});
    const std::vector<std::vector<Block>> cases = {
        {{0, 0, 1, 1}, {kW - 1, kH - 1, kW, kH}},          // opposite corners
        {{3, 31, 5, 33}},                                  // across the first band's edge
        {{0, 10, 2, 12}, {8, 40, 10, 41}, {4, 90, 6, 99}}, // one block in each of three bands
        {{0, 0, kW, kH}},                                  // everything
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<std::uint32_t> shown = present(cases[i]);
        device->SetPresentation(0, 0, 15, 150, nullptr);
        EXPECT_EQ(shown, present({}));
    }
    ReleasePrimary();
}

// The changed-part pass tells the sink the bands it stretched again, not only their box: changes
// in every other band of a tall picture reach the sink as at most 16 pieces that leave most of
// the rows between them out, and the frame kept from those pieces alone is the whole pass's.
TEST_F(Device3DTest, AChangedPartPassTellsTheSinkItsBandsAsPieces) {
    constexpr int kW = 4, kH = 1100;
    Device3D* device = &MakeWidescreen(kW, kH, 6, kH);
    ASSERT_FALSE(HasFailure());
    device->SetPresentation(1, 0, 4, kH, nullptr);
    // The headless sink keeps the frame; this one also keeps what it was told.
    struct Recording : platform::FrameSink {
        platform::Rect changed;
        std::vector<platform::Rect> pieces;
        bool PresentFrame(platform::WindowHandle w, const std::uint32_t* p, int width, int height,
                          int pitch) override {
            pieces.clear();
            return platform::GetHeadlessFrameSink().PresentFrame(w, p, width, height, pitch);
        }
        bool PresentFrameChanged(platform::WindowHandle w, const std::uint32_t* p, int width, int height,
                                 int pitch, const platform::Rect& box,
                                 std::span<const platform::Rect> parts) override {
            changed = box;
            pieces.assign(parts.begin(), parts.end());
            return platform::GetHeadlessFrameSink().PresentFrameChanged(w, p, width, height, pitch, box,
                                                                        parts);
        }
    } recording;
    platform::SetFrameSink(&recording);
    std::uint32_t seed = 5;
    (void)PresentRecoloured(*device, seed, {{0, 0, kW, kH}});
    std::vector<Block> everyOtherBand;
    for (int band = 0; band * 32 < kH; band += 2)
        everyOtherBand.push_back({1, band * 32 + 5, 3, band * 32 + 7});
    const std::vector<std::uint32_t> shown = PresentRecoloured(*device, seed, everyOtherBand);
    ASSERT_GT(everyOtherBand.size(), 16u);
    ASSERT_FALSE(recording.pieces.empty());
    EXPECT_LE(recording.pieces.size(), 16u);
    long long covered = 0;
    for (const platform::Rect& r : recording.pieces) {
        EXPECT_TRUE(r.left >= recording.changed.left && r.right <= recording.changed.right &&
                    r.top >= recording.changed.top && r.bottom <= recording.changed.bottom);
        covered += static_cast<long long>(r.Width()) * r.Height();
    }
    EXPECT_LT(covered * 2, static_cast<long long>(recording.changed.Width()) * recording.changed.Height());
    device->SetPresentation(1, 0, 4, kH, nullptr);
    EXPECT_EQ(shown, PresentRecoloured(*device, seed, {}));
    ReleasePrimary();
}

TEST_F(Device3DTest, WidescreenTargetFailureIsLogged) {
    Device3D& device = MakeWindowed(4, 4);
    Device3D::InjectFailure(DeviceCall::CreateWidescreenTarget);
    EXPECT_FALSE(device.CreateWidescreenRenderTarget(4, 4));
    EXPECT_EQ(mLog, std::vector<std::string>{"Can't create Widescreen RenderTarget (80004005)\n"});
    EXPECT_FALSE(device.HasWidescreenTarget());
    device.SelectWidescreenRenderTarget();
    EXPECT_FALSE(device.IsWidescreenTargetSelected());
    ReleasePrimary();
}

TEST_F(Device3DTest, SurfaceCopyClipsAndHandlesOverlap) {
    Device3D& device = MakeWindowed(4, 4);
    Surface3D* src = nullptr;
    ASSERT_EQ(device.CreateSurface({SurfaceKind::Texture, 3, 3}, src), platform::kDeviceOk);
    SurfaceDesc d;
    ASSERT_EQ(src->Lock(d), platform::kDeviceOk);
    for (int i = 0; i < 9; ++i)
        static_cast<std::uint32_t*>(d.bits)[i] = 0xFF000000u + static_cast<std::uint32_t>(i);
    ASSERT_EQ(src->Unlock(), platform::kDeviceOk);

    // Into the back buffer at (2, -1): only the source's rows 1..2, columns 0..1 land.
    ASSERT_EQ(device.Clear(0xFFFFFFFFu), platform::kDeviceOk);
    EXPECT_EQ(mPrimary->CopyFrom(*src, 0, 0, 3, 3, 2, -1), platform::kDeviceOk);
    ASSERT_EQ(mPrimary->Lock(d), platform::kDeviceOk);
    EXPECT_EQ(Pixel(d, 2, 0), 0xFF000003u);
    EXPECT_EQ(Pixel(d, 3, 1), 0xFF000007u);
    EXPECT_EQ(Pixel(d, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(d, 2, 2), 0xFFFFFFFFu);
    // Locked surfaces cannot take part in a copy.
    EXPECT_LT(mPrimary->CopyFrom(*src, 0, 0, 1, 1, 0, 0), 0);
    ASSERT_EQ(mPrimary->Unlock(), platform::kDeviceOk);

    // Within one surface, one row down: the rows must not smear.
    EXPECT_EQ(src->CopyFrom(*src, 0, 0, 3, 2, 0, 1), platform::kDeviceOk);
    ASSERT_EQ(src->Lock(d), platform::kDeviceOk);
    const std::uint32_t* p = static_cast<const std::uint32_t*>(d.bits);
    EXPECT_EQ(p[3], 0xFF000000u);
    EXPECT_EQ(p[6], 0xFF000003u);
    EXPECT_EQ(p[8], 0xFF000005u);
    ASSERT_EQ(src->Unlock(), platform::kDeviceOk);
    src->Release();
    ReleasePrimary();
}

// Reads a PNG back with libpng as 0xAARRGGBB words.
std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA; // little-endian words 0xAARRGGBB
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

TEST_F(Device3DTest, FramesAreWritableAsPng) {
    platform_test::TempFolder tmp;
    platform::Frame frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu, 0x00000000u, 0xFF123456u};
    ASSERT_TRUE(platform::WriteFramePng(tmp / "frame.png", frame));
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(tmp / "frame.png", w, h), frame.pixels);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_FALSE(platform::WriteFramePng(tmp / "missing-folder/frame.png", frame));
    EXPECT_FALSE(platform::WriteFramePng(tmp / "empty.png", platform::Frame{}));
}

// The headless sink told which part of a frame changed copies only that part, and only when the
// frame it keeps came from the same pixels just before; otherwise it copies the frame whole.
TEST(HeadlessFrameSinkTest, TakesOnlyTheChangedPartOfAFrameFromTheSamePixels) {
    constexpr int kWidth = 6, kHeight = 4, kPitch = 7;
    platform::HeadlessFrameSink sink;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kPitch) * kHeight, 0x00102030u);
    std::vector<std::uint32_t> other = frame;
    const platform::Rect corner{4, 2, 6, 4};
    const auto at = [&](int x, int y) { return sink.LastFrame().At(x, y); };
    ASSERT_TRUE(sink.PresentFrameChanged(platform::WindowHandle{1}, frame.data(), kWidth, kHeight, kPitch,
                                         corner, {}));
    EXPECT_EQ(at(0, 0), 0xFF102030u) << "the first frame is copied whole, made opaque";
    struct Case {
        const char* name;
        std::function<void()> between;
        bool samePixels;
        bool whole; // the pixels outside the rectangle copied too
    };
    const Case cases[] = {
        {"the same pixels again", [] {}, true, false},
        {"after a plain present",
         [&] { (void)sink.PresentFrame(platform::WindowHandle{1}, frame.data(), kWidth, kHeight, kPitch); },
         true, true},
        {"after a reset", [&] { sink.Reset(); }, true, true},
        {"from other pixels", [] {}, false, true},
    };
    std::uint32_t colour = 0x00000001u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.between();
        std::vector<std::uint32_t>& pixels = c.samePixels ? frame : other;
        ++colour;
        std::fill(pixels.begin(), pixels.end(), colour);
        ASSERT_TRUE(sink.PresentFrameChanged(platform::WindowHandle{1}, pixels.data(), kWidth, kHeight,
                                             kPitch, corner, {}));
        EXPECT_EQ(at(4, 2), 0xFF000000u | colour);
        EXPECT_EQ(at(5, 3), 0xFF000000u | colour);
        EXPECT_EQ(at(0, 0) == (0xFF000000u | colour), c.whole);
        EXPECT_EQ(at(3, 3) == (0xFF000000u | colour), c.whole);
    }
    // Pieces inside the box: only they are taken, as a window would show them.
    std::fill(frame.begin(), frame.end(), 0x00ABCDEFu);
    ASSERT_TRUE(sink.PresentFrame(platform::WindowHandle{1}, frame.data(), kWidth, kHeight, kPitch));
    ASSERT_TRUE(sink.PresentFrameChanged(platform::WindowHandle{1}, frame.data(), kWidth, kHeight, kPitch,
                                         corner, {}));
    std::fill(frame.begin(), frame.end(), 0x00123456u);
    const platform::Rect pieces[] = {{0, 0, 2, 1}, {5, 3, 6, 4}};
    ASSERT_TRUE(sink.PresentFrameChanged(platform::WindowHandle{1}, frame.data(), kWidth, kHeight, kPitch,
                                         platform::Rect{0, 0, 6, 4}, pieces));
    EXPECT_EQ(at(1, 0), 0xFF123456u);
    EXPECT_EQ(at(5, 3), 0xFF123456u);
    EXPECT_EQ(at(2, 0), 0xFFABCDEFu) << "inside the box, outside the pieces";
    EXPECT_EQ(at(4, 3), 0xFFABCDEFu);
}

// A sink sends the window only the part of a frame that changed: the rectangle must hold every
// changed pixel and nothing around it, whatever pitch the frame has.
TEST(ShownFrameTest, TellsTheSmallestRectangleThatChanged) {
    constexpr int kWidth = 70, kHeight = 20, kPitch = 75;
    struct Case {
        const char* name;
        std::vector<platform::Point> changed;
        platform::Rect want;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{33, 9}}, {33, 9, 34, 10}},
        {"the first and the last pixel", {{0, 0}, {69, 19}}, {0, 0, 70, 20}},
        {"two pixels in one row, past a block apart", {{3, 4}, {40, 4}}, {3, 4, 41, 5}},
        {"spread over rows, the widest not the first", {{20, 2}, {5, 6}, {64, 11}, {30, 15}}, {5, 2, 65, 16}},
        {"inside what earlier rows span", {{2, 1}, {60, 3}, {30, 8}}, {2, 1, 61, 9}},
    };
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kPitch) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
    platform::ShownFrame shown;
    EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kPitch), (platform::Rect{0, 0, kWidth, kHeight}))
        << "the first frame is new as a whole";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const platform::Point& p : c.changed)
            frame[static_cast<std::size_t>(p.y) * kPitch + p.x] ^= 0x00010101u;
        // Padding past the width is no part of the picture.
        frame[kWidth + 1] ^= 0xFFu;
        EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kPitch), c.want);
        EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kPitch), platform::Rect{})
            << "the same frame again";
    }
    EXPECT_EQ(shown.Update(frame.data(), kWidth - 1, kHeight, kPitch),
              (platform::Rect{0, 0, kWidth - 1, kHeight}))
        << "another size";
    shown.Forget();
    EXPECT_EQ(shown.Update(frame.data(), kWidth - 1, kHeight, kPitch),
              (platform::Rect{0, 0, kWidth - 1, kHeight}))
        << "after Forget";
}

// Told where a frame may differ, the kept frame compares and keeps only that part: changes there
// are found as before, and a later whole comparison sees the kept frame up to date.
TEST(ShownFrameTest, ComparesOnlyWhereTheFrameMayDiffer) {
    constexpr int kWidth = 40, kHeight = 12;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40503u);
    platform::ShownFrame shown;
    (void)shown.Update(frame.data(), kWidth, kHeight, kWidth);
    struct Case {
        const char* name;
        platform::Rect within;
        std::vector<platform::Point> changed;
        platform::Rect want;
    };
    const Case cases[] = {
        {"nothing inside", {5, 2, 30, 9}, {}, {}},
        {"one pixel inside", {5, 2, 30, 9}, {{20, 4}}, {20, 4, 21, 5}},
        {"at the part's corners", {5, 2, 30, 9}, {{5, 2}, {29, 8}}, {5, 2, 30, 9}},
        {"the part is the whole frame", {0, 0, kWidth, kHeight}, {{0, 0}, {39, 11}}, {0, 0, kWidth, kHeight}},
        {"a part past the frame", {-5, -5, 100, 100}, {{39, 0}}, {39, 0, 40, 1}},
        {"an empty part", {10, 10, 10, 10}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const platform::Point& p : c.changed)
            frame[static_cast<std::size_t>(p.y) * kWidth + p.x] ^= 0x00010101u;
        EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kWidth, c.within), c.want);
        EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kWidth), platform::Rect{}) << "kept up to date";
    }
    EXPECT_EQ(shown.Update(frame.data(), kWidth - 1, kHeight, kWidth, {0, 0, 1, 1}),
              (platform::Rect{0, 0, kWidth - 1, kHeight}))
        << "another size is new as a whole";
}

// Given pieces apart from each other, only they are compared and kept: a change outside them is
// not seen (the frame kept still holds what was there), and each piece's change is a band part
// of its own.
TEST(ShownFrameTest, ComparesOnlyInsideThePiecesItIsGiven) {
    constexpr int kWidth = 70, kHeight = 100;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40503u);
    platform::ShownFrame shown;
    std::vector<platform::Rect> bands;
    (void)shown.Update(frame.data(), kWidth, kHeight, kWidth);
    for (const platform::Point p : {platform::Point{10, 4}, platform::Point{45, 60}, platform::Point{30, 30}})
        frame[static_cast<std::size_t>(p.y) * kWidth + p.x] ^= 0x00010101u;
    const platform::Rect pieces[] = {{5, 2, 20, 9}, {40, 50, 90, 70}, {0, 0, 0, 0}};
    EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kWidth, pieces, bands),
              (platform::Rect{10, 4, 46, 61}));
    EXPECT_EQ(bands, (std::vector<platform::Rect>{{10, 4, 11, 5}, {45, 60, 46, 61}}));
    EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kWidth), (platform::Rect{30, 30, 31, 31}))
        << "the change outside the pieces was never read";
}

// Band by band, the changed part is each band's changed rows and the columns that changed in
// them: changes far apart are not one box, changes near each other in one band are, and the box
// of the bands is what the single rectangle says.
TEST(ShownFrameTest, TellsTheChangedPartBandByBand) {
    constexpr int kWidth = 70, kHeight = 100, kBand = platform::ShownFrame::kBandRows;
    static_assert(kHeight > 2 * kBand, "the frame spans three bands at least");
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 40503u);
    platform::ShownFrame shown;
    std::vector<platform::Rect> bands;
    EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kWidth, {0, 0, kWidth, kHeight}, bands),
              (platform::Rect{0, 0, kWidth, kHeight}));
    EXPECT_EQ(bands, (std::vector<platform::Rect>{{0, 0, kWidth, kHeight}})) << "a new frame is one band";
    struct Case {
        const char* name;
        platform::Rect within;
        std::vector<platform::Point> changed;
        std::vector<platform::Rect> want;
    };
    const Case cases[] = {
        {"nothing", {0, 0, kWidth, kHeight}, {}, {}},
        {"opposite corners",
         {0, 0, kWidth, kHeight},
         {{0, 0}, {kWidth - 1, kHeight - 1}},
         {{0, 0, 1, 1}, {kWidth - 1, kHeight - 1, kWidth, kHeight}}},
        {"two pixels of one band",
         {0, 0, kWidth, kHeight},
         {{10, kBand + 1}, {40, kBand + 9}},
         {{10, kBand + 1, 41, kBand + 10}}},
        // Two blocks of 16 unchanged columns between them: each side on its own, cut at blocks.
        {"the two sides of one band",
         {0, 0, kWidth, kHeight},
         {{2, kBand + 1}, {60, kBand + 3}},
         {{2, kBand + 1, 16, kBand + 4}, {48, kBand + 1, 61, kBand + 4}}},
        {"across a band's edge",
         {0, 0, kWidth, kHeight},
         {{20, kBand - 1}, {21, kBand}},
         {{20, kBand - 1, 21, kBand}, {21, kBand, 22, kBand + 1}}},
        {"a part that starts inside a band",
         {3, kBand + 5, 60, kHeight},
         {{5, kBand + 6}, {6, 3 * kBand}},
         {{5, kBand + 6, 6, kBand + 7}, {6, 3 * kBand, 7, 3 * kBand + 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const platform::Point& p : c.changed)
            frame[static_cast<std::size_t>(p.y) * kWidth + p.x] ^= 0x00010101u;
        const platform::Rect all = shown.Update(frame.data(), kWidth, kHeight, kWidth, c.within, bands);
        EXPECT_EQ(bands, c.want);
        platform::Rect box = c.want.empty() ? platform::Rect{} : c.want.front();
        for (const platform::Rect& r : c.want)
            box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
        EXPECT_EQ(all, box);
        EXPECT_EQ(shown.Update(frame.data(), kWidth, kHeight, kWidth), platform::Rect{}) << "kept up to date";
    }
}

} // namespace
