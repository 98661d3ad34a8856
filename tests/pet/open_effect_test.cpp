// The pet screen's opening effect on the pet tests' headless application: the screen capture
// is a known picture (no display here), the pet view a small widget that paints one colour and
// records its updates, the phone pictures small PNG files written by the test.

#include "tests/pet/pet_fixture.h"

#include "effects/dimmer.h"
#include "effects/image_graphics.h"
#include "effects/screenshot_image.h"
#include "framework/widgets/widget_manager.h"
#include "pet/pet_services.h"
#include "pet/phone_fullscreen_effect.h"
#include "pet/tama_open_effect.h"
#include "render/graphics/graphics.h"
#include "render/images/memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pet_test {
namespace {

using TamagotchiStuff::TamaOpenEffect;

constexpr std::uint32_t kScreenColour = 0xFF3060A0u;
constexpr std::uint32_t kSmallPhoneColour = 0xFFFF0000u;
constexpr std::uint32_t kPetViewColour = 0xFF00C000u;
constexpr std::uint32_t kPhoneColour = 0xFF202020u;

// The frozen screen: the whole application screen in one colour.
class TestOpenEffect : public TamaOpenEffect {
protected:
    boost::intrusive_ptr<graphic::ScreenshotImage> captureScreen() override {
        boost::intrusive_ptr<graphic::ScreenshotImage> shot(new graphic::ScreenshotImage(-1, -1));
        const std::vector<std::uint32_t> pixels(1024u * 768u, kScreenColour);
        shot->buildFrom(pixels.data(), 1024, 768);
        return shot;
    }
};

// The pet view: paints itself green and records what the effect does to it.
class PetViewStub : public Kit::Widget {
public:
    PetViewStub() { Resize(0, 0, 1024, 768); }
    void UpdateF(float fraction) override { updates.push_back(fraction); }
    void Draw(Kit::Graphics* g) override {
        g->SetColor(Kit::Color(0, 192, 0, 255));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    std::vector<float> updates;
};

std::uint32_t pixelAt(Kit::MemoryImage& image, int x, int y) {
    return image.GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.mWidth) + x];
}

// Each colour channel within 4 of the expected one (tinted drawing rounds).
bool nearColour(std::uint32_t pixel, std::uint32_t colour) {
    for (int shift : {0, 8, 16, 24}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFFu);
        const int b = static_cast<int>((colour >> shift) & 0xFFu);
        if (a - b > 4 || b - a > 4) return false;
    }
    return true;
}

class OpenEffectTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        mView.SetVisible(true);
    }
    void TearDown() override {
        mEffect.reset();
        PetTest::TearDown();
    }

    // Pictures by name need a display, which the headless application lacks: the tests hand
    // the effect its phones, and the file names none, so reading it keeps them.
    // A picture of one colour; `window` (x, y, w, h) is left transparent.
    static boost::intrusive_ptr<graphic::ImageGraphic> picture(int width, int height, std::uint32_t colour,
                                                               Kit::Rect window = {}) {
        boost::intrusive_ptr<Kit::MemoryImage> image(new Kit::MemoryImage());
        image->Create(width, height);
        std::uint32_t* bits = image->GetBits();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bits[y * width + x] = window.Contains(x, y) ? 0u : colour;
        image->BitsChanged();
        image->SetImageMode(true, true);
        return boost::intrusive_ptr<graphic::ImageGraphic>(
            new graphic::ImageGraphic(graphic::ImagePtr(image.get())));
    }

    // The sample file's shape with small numbers: grows over 1 s, shrinks over 0.5 s, the phone
    // fades in 0.2 s; a 100 × 80 phone whose screen (10, 10, 80, 60) gets a 64 × 48 pet screen.
    void writeFile(
        const std::string& top = "showUpDuration=\"1.0\" hideDuration=\"0.5\" phoneHideStageDuration=\"0.2\"",
        const std::string& phone = "videoRectInPhoneImg=\"10 10 80 60\" "
                                   "tamaScreenSize=\"0,0,64,48\" posStart=\"664 0\" posEnd=\"-100;-50\" "
                                   "scaleStart=\"0.25\" scaleEnd=\"2.0\"") {
        write("tama/tama_open_effect.xml",
              "<TamaOpenEffect " + top + "><Phone " + phone + "/></TamaOpenEffect>");
    }

    TestOpenEffect& makeEffect() {
        mEffect = std::make_unique<TestOpenEffect>();
        mEffect->phonePicture = picture(100, 80, kPhoneColour, Kit::Rect(10, 10, 80, 60));
        mEffect->smallPhonePicture = picture(8, 8, kSmallPhoneColour);
        mEffect->init(nullptr, TamaOpenEffect::kFile, &mView);
        return *mEffect;
    }

    [[nodiscard]] bool managed() { return mApp->GetWidgetManager()->HasWidget(mEffect.get()); }

    // Whole ticks (fraction 1 = 0.01 s) until the stage is reached; false after `limit`.
    bool tickUntil(int stage, int limit = 1000) {
        for (int i = 0; i < limit && mEffect->stage != stage; ++i)
            mEffect->UpdateF(1.0f);
        return mEffect->stage == stage;
    }

    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            mEffect->UpdateF(1.0f);
    }

    // The phone and the pet screen inside it, placed with e.
    void expectPlacedAt(float e) {
        TamaOpenEffect& fx = *mEffect;
        const float scale = 0.25f + (2.0f - 0.25f) * e;
        EXPECT_NEAR(fx.phonePicture->mXScale, scale, 1e-5);
        EXPECT_NEAR(fx.phonePicture->mYScale, scale, 1e-5);
        EXPECT_NEAR(fx.phonePicture->mLeftTop.x, 664.0f + (-100.0f - 664.0f) * e, 1e-3);
        EXPECT_NEAR(fx.phonePicture->mLeftTop.y, -50.0f * e, 1e-3);
        ASSERT_TRUE(fx.petScreenPicture);
        EXPECT_NEAR(fx.petScreenPicture->mXScale, scale * 80.0f / 64.0f, 1e-5);
        EXPECT_NEAR(fx.petScreenPicture->mYScale, scale * 60.0f / 48.0f, 1e-5);
        EXPECT_NEAR(fx.petScreenPicture->mLeftTop.x, fx.phonePicture->mLeftTop.x + scale * 10.0f, 1e-3);
        EXPECT_NEAR(fx.petScreenPicture->mLeftTop.y, fx.phonePicture->mLeftTop.y + scale * 10.0f, 1e-3);
    }

    PetViewStub mView;
    std::unique_ptr<TestOpenEffect> mEffect;
};

TEST_F(OpenEffectTest, OpeningRunsStagesOneToFour) {
    writeFile();
    TamaOpenEffect& fx = makeEffect();
    EXPECT_EQ(fx.stage, TamaOpenEffect::kIdle);
    EXPECT_EQ(fx.mWidth, mApp->GetWidth());
    ASSERT_TRUE(fx.dimmer);
    EXPECT_TRUE(fx.dimmer->mVisible);
    EXPECT_FALSE(managed()) << "out of the manager until the pet screen opens";

    fx.start();
    // Stage 1 ran through to the growing stage and put the effect on screen.
    EXPECT_EQ(fx.stage, TamaOpenEffect::kGrowing);
    EXPECT_TRUE(managed());
    // The frozen screen: the phone icon blacked out, the small phone drawn at (664, 0).
    ASSERT_TRUE(fx.screenshot && fx.screenshot->mImage);
    Kit::MemoryImage& shot = *fx.screenshot->mImage;
    EXPECT_TRUE(nearColour(pixelAt(shot, 665, 1), kSmallPhoneColour));
    EXPECT_TRUE(nearColour(pixelAt(shot, 671, 7), kSmallPhoneColour));
    EXPECT_EQ(pixelAt(shot, 692, 9) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(pixelAt(shot, 773, 125) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(pixelAt(shot, 774, 60), kScreenColour) << "right of the black rectangle";
    EXPECT_EQ(pixelAt(shot, 700, 126), kScreenColour) << "below it";
    EXPECT_EQ(pixelAt(shot, 100, 100), kScreenColour);
    // The pet view got one short tick, was captured at tamaScreenSize, then hidden and paused.
    ASSERT_EQ(mView.updates.size(), 1u);
    EXPECT_FLOAT_EQ(mView.updates[0], 0.0001f);
    EXPECT_FALSE(mView.mVisible);
    EXPECT_TRUE(mView.mUpdatesPaused);
    ASSERT_TRUE(fx.petScreenPicture);
    EXPECT_EQ(fx.petScreenPicture->getWidth(), 64);
    EXPECT_EQ(fx.petScreenPicture->getHeight(), 48);
    auto* petImage = dynamic_cast<Kit::MemoryImage*>(fx.petScreenPicture->getImage().get());
    ASSERT_NE(petImage, nullptr);
    EXPECT_EQ(pixelAt(*petImage, 10, 10), kPetViewColour);
    EXPECT_EQ(fx.petScreenPicture->mColor.mAlpha, 0) << "fades in";
    // The veil's colorize starts clear; the phone is opaque.
    EXPECT_EQ(fx.dimmer->mColor.mAlpha, 0);
    EXPECT_EQ(fx.dimmer->getOffset().x, 0.0f);
    EXPECT_EQ(fx.phonePicture->mColor.mAlpha, 255);

    // Mid-growth the phone is placed by easeOutCos of the elapsed share.
    ticks(50);
    EXPECT_EQ(fx.stage, TamaOpenEffect::kGrowing);
    expectPlacedAt(TamagotchiStuff::easeOutCos(fx.stageTime / 1.0f));
    EXPECT_GT(fx.dimmer->mColor.mAlpha, 0);
    EXPECT_LT(fx.dimmer->mColor.mAlpha, 255);
    EXPECT_EQ(fx.petScreenPicture->mColor.mAlpha, 255) << "its fade took a tenth of the growing time";

    // Full size: the live pet screen returns, the phone and the veil (moved right) fade out.
    ASSERT_TRUE(tickUntil(TamaOpenEffect::kRevealing, 100));
    EXPECT_TRUE(mView.mVisible);
    EXPECT_FALSE(mView.mUpdatesPaused);
    EXPECT_EQ(fx.screenshot->mColor.mAlpha, 1);
    EXPECT_EQ(fx.petScreenPicture->mColor.mAlpha, 0);
    EXPECT_EQ(fx.dimmer->getOffset().x, 630.0f);
    EXPECT_EQ(fx.dimmer->getOffset().y, 0.0f);
    EXPECT_EQ(fx.phonePicture->mColor.mAlpha, 255);
    EXPECT_EQ(fx.dimmer->mColor.mAlpha, 255);
    EXPECT_TRUE(managed());

    ASSERT_TRUE(tickUntil(TamaOpenEffect::kOpen, 30));
    EXPECT_EQ(fx.phonePicture->mColor.mAlpha, 0);
    EXPECT_FALSE(managed());
    EXPECT_TRUE(mView.mVisible);
    EXPECT_FALSE(mView.mUpdatesPaused);
    EXPECT_EQ(fx.screenshot->mColor.mAlpha, 1) << "the screenshot stays at alpha 1 after opening";
    EXPECT_TRUE(fx.screenshot->mImage) << "and keeps its picture for the way back";
}

TEST_F(OpenEffectTest, ClosingRunsStagesFiveToEight) {
    writeFile();
    TamaOpenEffect& fx = makeEffect();
    fx.start();
    ASSERT_TRUE(tickUntil(TamaOpenEffect::kOpen));
    const boost::intrusive_ptr<graphic::Graphic> openingPicture = fx.petScreenPicture;
    mView.updates.clear();

    // The interface hides the pet screen, then closes the effect.
    fx.close();
    EXPECT_EQ(fx.stage, TamaOpenEffect::kCovering);
    EXPECT_TRUE(managed());
    EXPECT_EQ(fx.screenshot->mColor.mAlpha, 255) << "back at 255 when closing starts";
    EXPECT_TRUE(fx.dimmer->mVisible);
    EXPECT_EQ(fx.dimmer->mColor.mAlpha, 0);
    EXPECT_EQ(fx.phonePicture->mColor.mAlpha, 0);
    ASSERT_TRUE(fx.petScreenPicture);
    EXPECT_NE(fx.petScreenPicture, openingPicture) << "a fresh picture of the pet screen";
    EXPECT_TRUE(mView.updates.empty()) << "no extra tick on the way back";
    EXPECT_FALSE(mView.mVisible);
    EXPECT_TRUE(mView.mUpdatesPaused);

    // The phone fades in over the pet screen's picture, then shrinks away.
    ASSERT_TRUE(tickUntil(TamaOpenEffect::kShrinking, 30));
    EXPECT_EQ(fx.screenshot->mColor, Kit::Color(255, 128, 128, 255));
    EXPECT_EQ(fx.dimmer->getOffset().x, 0.0f);
    EXPECT_EQ(fx.dimmer->mColor.mAlpha, 255);
    EXPECT_EQ(fx.phonePicture->mColor.mAlpha, 255);
    ticks(20);
    EXPECT_EQ(fx.stage, TamaOpenEffect::kShrinking);
    expectPlacedAt(1.0f - TamagotchiStuff::easeOutCos(fx.stageTime / 0.5f));
    EXPECT_LT(fx.dimmer->mColor.mAlpha, 255);
    EXPECT_EQ(fx.phonePicture->mColor.mAlpha, 255) << "the phone fades only in the last tenth";

    ASSERT_TRUE(tickUntil(TamaOpenEffect::kClosed, 40));
    EXPECT_FALSE(managed());
    EXPECT_FALSE(mView.mVisible) << "the interface shows the board, not the pet screen";

    // A second opening runs again from stage 1.
    mView.SetVisible(true);
    fx.start();
    EXPECT_EQ(fx.stage, TamaOpenEffect::kGrowing);
    EXPECT_TRUE(managed());
    ASSERT_TRUE(tickUntil(TamaOpenEffect::kOpen));
}

TEST_F(OpenEffectTest, DrawsOnlyWhileRunningThePetScreenInsideTheGrowingPhone) {
    // At scale 1 with a pet screen the size of the phone's window: the software drawing of
    // this headless application leaves out scaled, tinted pictures.
    writeFile("showUpDuration=\"1.0\" hideDuration=\"0.5\" phoneHideStageDuration=\"0.2\"",
              "videoRectInPhoneImg=\"10 10 80 60\" tamaScreenSize=\"0 0 80 60\" posStart=\"664 0\" "
              "posEnd=\"100 300\" "
              "scaleStart=\"1\" scaleEnd=\"1\"");
    TamaOpenEffect& fx = makeEffect();
    Kit::MemoryImage canvas;
    canvas.Create(1024, 768);
    canvas.Clear();
    const auto draw = [&] {
        Kit::Graphics g(&canvas);
        fx.Draw(&g);
    };
    draw();
    EXPECT_EQ(pixelAt(canvas, 100, 100), 0u) << "stage 0 draws nothing";

    // A frame a fifth into the growing: the frozen screen under the darkening veil, the phone
    // on its way with the pet screen's picture in its window.
    fx.start();
    ticks(20);
    ASSERT_EQ(fx.stage, TamaOpenEffect::kGrowing);
    draw();
    const std::uint32_t back = pixelAt(canvas, 100, 400);
    for (int shift : {0, 8, 16}) {
        SCOPED_TRACE(shift);
        const std::uint32_t channel = (back >> shift) & 0xFFu;
        EXPECT_LT(channel, (kScreenColour >> shift) & 0xFFu) << "darkened";
        if (((kScreenColour >> shift) & 0xFFu) > 0x40u) {
            EXPECT_GT(channel, 0u) << "not yet black";
        }
    }
    const float scale = fx.phonePicture->mXScale;
    const float left = fx.phonePicture->mLeftTop.x;
    const float top = fx.phonePicture->mLeftTop.y;
    ASSERT_EQ(scale, 1.0f);
    ASSERT_GT(left, 100.0f);
    ASSERT_LT(left, 664.0f);
    const auto at = [&](float x, float y) {
        return pixelAt(canvas, static_cast<int>(left + x * scale), static_cast<int>(top + y * scale));
    };
    EXPECT_TRUE(nearColour(at(50, 40), kPetViewColour)) << "the pet screen inside the window";
    EXPECT_TRUE(nearColour(at(4, 40), kPhoneColour)) << "the phone's rim";
    EXPECT_TRUE(nearColour(at(50, 76), kPhoneColour));
}

// Missing values read as 0: the growing and shrinking stages end on their first tick, and a
// missing phone or a pet screen size of 0 leaves nothing to divide by; a huge size makes no
// picture.
TEST_F(OpenEffectTest, ZeroDurationsAndMissingPicturesEndTheirStagesAtOnce) {
    struct Case {
        const char* name;
        std::string top;
        std::string phone;
    };
    const std::vector<Case> cases = {
        {"no durations", "",
         "videoRectInPhoneImg=\"10 10 80 60\" tamaScreenSize=\"0 0 64 48\" scaleStart=\"1\" scaleEnd=\"1\""},
        {"no sizes", "showUpDuration=\"0.05\" hideDuration=\"0.05\"", ""},
        {"a phone that does not load, pet screen size 0", "showUpDuration=\"0.05\" hideDuration=\"0.05\"",
         "img=\"missing\" videoRectInPhoneImg=\"10 10 80 60\" tamaScreenSize=\"0 0 0 0\" scaleStart=\"1\" "
         "scaleEnd=\"2\""},
        {"a pet screen size no image may have", "showUpDuration=\"0.05\" hideDuration=\"0.05\"",
         "tamaScreenSize=\"0 0 100000 100000\" scaleStart=\"1\" scaleEnd=\"2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.top, c.phone);
        TamaOpenEffect& fx = makeEffect();
        fx.start();
        ASSERT_EQ(fx.stage, TamaOpenEffect::kGrowing);
        const bool zero = std::string(c.name) == "no durations";
        fx.UpdateF(1.0f);
        if (zero) {
            EXPECT_EQ(fx.stage, TamaOpenEffect::kRevealing) << "kGrowing ends on its first tick";
        }
        ASSERT_TRUE(tickUntil(TamaOpenEffect::kOpen, 20));
        fx.close();
        ASSERT_TRUE(tickUntil(TamaOpenEffect::kShrinking, 20));
        fx.UpdateF(1.0f);
        if (zero) {
            EXPECT_EQ(fx.stage, TamaOpenEffect::kClosed) << "kShrinking ends on its first tick";
        }
        ASSERT_TRUE(tickUntil(TamaOpenEffect::kClosed, 20));
        for (const graphic::Graphic* g : {static_cast<const graphic::Graphic*>(fx.phonePicture.get()),
                                          static_cast<const graphic::Graphic*>(fx.petScreenPicture.get())}) {
            if (g == nullptr) continue;
            EXPECT_TRUE(std::isfinite(g->mXScale) && std::isfinite(g->mYScale));
            EXPECT_TRUE(std::isfinite(g->mLeftTop.x) && std::isfinite(g->mLeftTop.y));
        }
        EXPECT_FALSE(managed());
        if (std::string(c.name) == "a pet screen size no image may have") {
            EXPECT_FALSE(fx.petScreenPicture);
            EXPECT_NE(std::find(mApp->mLog.begin(), mApp->mLog.end(),
                                "TamaOpenEffect: no picture of the pet screen at 100000 x 100000"),
                      mApp->mLog.end());
        }
    }
}

TEST(PhoneEffectMath, EaseOutCosInSinglePrecision) {
    EXPECT_EQ(TamagotchiStuff::easeOutCos(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(TamagotchiStuff::easeOutCos(0.5f), 0.70710677f);
    EXPECT_EQ(TamagotchiStuff::easeOutCos(1.0f), 1.0f);
    EXPECT_EQ(TamagotchiStuff::easeOutCos(3.0f), 1.0f) << "held at 1 past the end";
}

TEST(PhoneEffectMath, VideoRectangleScalesWithThePictureWidth) {
    const float video[4] = {10, 20, 80, 60};
    float out[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(TamagotchiStuff::phoneVideoRect(video, 100, 5.0f, 7.0f, 50.0f, out));
    EXPECT_FLOAT_EQ(out[0], 10.0f);
    EXPECT_FLOAT_EQ(out[1], 17.0f);
    EXPECT_FLOAT_EQ(out[2], 40.0f);
    EXPECT_FLOAT_EQ(out[3], 30.0f);
    float kept[4] = {1, 2, 3, 4};
    EXPECT_FALSE(TamagotchiStuff::phoneVideoRect(video, 0, 5.0f, 7.0f, 50.0f, kept)) << "no width, no scale";
    EXPECT_EQ(kept[0], 1.0f);
    EXPECT_EQ(kept[3], 4.0f);
}

TEST_F(OpenEffectTest, PhoneElementRectanglesAndPictures) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFromText(
        "<A><Phone rectSrc=\"1,2;3 4\" rectDst=\"5 6 7\" videoRectInPhoneImg=\"  8 ; 9 , 10 11 12\" "
        "img=\"phone_big\" imgSmall=\"phone_small\"/><Phone img=\"other\"/><Phone/></A>",
        "phone.xml"));
    TamagotchiStuff::PhonePicture record;
    XmlNode phone = doc.child("A").child("Phone");
    TamagotchiStuff::readPhonePicture(phone, record);
    EXPECT_EQ(std::vector<float>(record.rectSrc, record.rectSrc + 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<float>(record.rectDst, record.rectDst + 4), (std::vector<float>{0, 0, 0, 0}))
        << "short";
    EXPECT_EQ(std::vector<float>(record.videoRect, record.videoRect + 4), (std::vector<float>{8, 9, 10, 11}));
    ASSERT_TRUE(record.phonePicture && record.smallPhonePicture);

    // The next element replaces the picture it names and keeps the other; its rectangles are
    // missing and read 0. An element naming none keeps both.
    const boost::intrusive_ptr<graphic::ImageGraphic> big = record.phonePicture;
    const boost::intrusive_ptr<graphic::ImageGraphic> small = record.smallPhonePicture;
    phone.next();
    TamagotchiStuff::readPhonePicture(phone, record);
    EXPECT_NE(record.phonePicture, big);
    EXPECT_TRUE(record.phonePicture);
    EXPECT_EQ(record.smallPhonePicture, small);
    EXPECT_EQ(record.rectSrc[0], 0.0f);
    EXPECT_EQ(record.videoRect[3], 0.0f);
    const boost::intrusive_ptr<graphic::ImageGraphic> other = record.phonePicture;
    phone.next();
    TamagotchiStuff::readPhonePicture(phone, record);
    EXPECT_EQ(record.phonePicture, other);
    EXPECT_EQ(record.smallPhonePicture, small);
}

// The shipped file: at full size the phone's screen is the game's whole 1024 × 768 screen, the size
// of the pet screen's picture, so the live pet screen takes over without a jump; the grown
// phone starts on the small phone drawn over the interface's icon.
TEST_F(OpenEffectTest, ShippedFileEndsWithThePhoneScreenOnTheWholeScreen) {
    std::filesystem::create_directories("tama");
    std::filesystem::copy_file(std::filesystem::path(PROJECT_DATA_DIR) / "tama/tama_open_effect.xml",
                               TamaOpenEffect::kFile, std::filesystem::copy_options::overwrite_existing);
    TamaOpenEffect& fx = makeEffect();
    EXPECT_GT(fx.showUpDuration, 0.0f);
    EXPECT_GT(fx.hideDuration, 0.0f);
    EXPECT_GT(fx.phoneHideStageDuration, 0.0f);
    EXPECT_EQ(fx.tamaScreenSize[2], 1024);
    EXPECT_EQ(fx.tamaScreenSize[3], 768);
    EXPECT_FLOAT_EQ(static_cast<float>(fx.posEnd[0]) + fx.scaleEnd * fx.videoRect[0], 0.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(fx.posEnd[1]) + fx.scaleEnd * fx.videoRect[1], 0.0f);
    EXPECT_FLOAT_EQ(fx.scaleEnd * fx.videoRect[2], 1024.0f);
    EXPECT_FLOAT_EQ(fx.scaleEnd * fx.videoRect[3], 768.0f);
    EXPECT_EQ(fx.posStart[0], 664);
    EXPECT_EQ(fx.posStart[1], 0);
}

TEST_F(OpenEffectTest, PetDataAnswersAnInitialisedOpenEffect) {
    writeFile();
    TamagotchiStuff::TgPetService service;
    std::unique_ptr<PetOpenEffect> effect = service.createOpenEffect(nullptr, TamaOpenEffect::kFile, &mView);
    auto* open = dynamic_cast<TamaOpenEffect*>(effect.get());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->petView, &mView);
    EXPECT_EQ(open->fileName, TamaOpenEffect::kFile);
    EXPECT_FLOAT_EQ(open->showUpDuration, 1.0f);
    EXPECT_EQ(open->tamaScreenSize[2], 64);
    EXPECT_EQ(open->posEnd[1], -50);
}

} // namespace
} // namespace pet_test
