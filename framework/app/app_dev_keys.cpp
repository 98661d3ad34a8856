// Developer keys (Ctrl+Alt+D turns them on): the statistics overlay, 3D, game speed and
// freezing, video statistics, the profiler, live constants, screenshots and the image dump.

#include "framework/app/kit_app_base.h"

#include "base/path_utils.h"
#include "base/perf_timer.h"
#include "base/profiler.h"
#include "base/string_utils.h"
#include "framework/app/mod_values.h"
#include "framework/sound/ds_sound_manager.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/folder.h"
#include "platform/window_messages.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/texture_data.h"
#include "render/fonts/image_font.h"
#include "render/graphics/graphics.h"
#include "render/images/image_lib.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace Kit {

namespace {

// Windows virtual-key codes. DebugKeyDown compares them with its key argument, and kKeyAlt is also
// passed to IsKeyDown.
constexpr int kKeyAlt = 18;
constexpr int kKeyF2 = 113;
constexpr int kKeyF3 = 114;
constexpr int kKeyF8 = 119;
constexpr int kKeyF10 = 121;
constexpr int kKeyF11 = 122;

// Width in pixels of the overlay image. Its height follows from the font, so a longer text needs a
// larger value here.
constexpr int kStatsImageWidth = 50;
// Side of the square thumbnails, used both for the pixels made by Thumbnail and for the WIDTH and
// HEIGHT written into the HTML.
constexpr int kThumbSize = 64;
// Dump folder: how often creating it is retried while a deletion may still be in progress.
constexpr int kDumpFolderTries = 50;

// The statistics overlay of the process: made on first use, freed with the application.
struct StatsOverlay {
    boost::intrusive_ptr<Font> font;
    boost::intrusive_ptr<DDImage> image;
    // Frames counted since the last measurement; it goes back to 0 each time frameRate is
    // computed.
    int frames = 0;
    int frameRate = 0;
    // Set when the overlay is switched on, so the next PrepareStatsOverlay draws at once instead
    // of waiting a full second.
    bool showNow = false;
};

StatsOverlay gStats;

// The format must hold exactly one conversion, and it must be %lld because the value is passed as
// long long. Results longer than 63 characters are cut off.
std::string Format(const char* format, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// CommaSeparate for totals that may pass 2 GB.
std::string CommaSeparateBig(long long value) {
    // Larger totals are shown as the limit rather than wrapping round: 3000000000 is passed on as
    // 2147483647.
    return CommaSeparate(static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX)));
}

const char* TextureFormatName(int format) {
    switch (format) {
    case kTextureFormatArgb8888:
        return "A8R8G8B8";
    case kTextureFormatArgb4444:
        return "A4R4G4B4";
    case kTextureFormatRgb565:
        return "R5G6B5";
    case kTextureFormatPalette8:
        return "Palette8";
    default:
        return "";
    }
}

// Creates one folder; false when it exists already (or cannot be made).
bool CreateNewFolder(const std::string& path) {
    // With an error_code the call reports failure through its result instead of throwing.
    std::error_code error;
    return std::filesystem::create_directory(path, error);
}

// The image's pixels as a decoded image; empty when it has none.
std::unique_ptr<ImageLib::Image> CopyPixels(MemoryImage& image) {
    const std::uint32_t* bits = image.GetBits();
    if (bits == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0) return nullptr;
    auto out = std::make_unique<ImageLib::Image>();
    out->mWidth = image.GetWidth();
    out->mHeight = image.GetHeight();
    // The pixels are copied, so the result stays valid after the image changes or is destroyed.
    // Both factors are widened first so the product is not computed in int.
    out->mBits.assign(bits,
                      bits + static_cast<std::size_t>(out->mWidth) * static_cast<std::size_t>(out->mHeight));
    return out;
}

// Thumbnail pixel (x, y) is the source pixel at ((x + 0.5) × width ÷ 64, (y + 0.5) × height ÷ 64).
std::unique_ptr<ImageLib::Image> Thumbnail(const ImageLib::Image& source) {
    auto thumb = std::make_unique<ImageLib::Image>(kThumbSize, kThumbSize);
    for (int y = 0; y < kThumbSize; ++y) {
        // The row is always inside the source. With a height of 100, y = 0 gives 50 / 64 = 0 and y
        // = 63 gives 6350 / 64 = 99. Both axes are scaled on their own, so the proportions are not
        // kept.
        const int sy = static_cast<int>((y + 0.5) * source.mHeight) / kThumbSize;
        for (int x = 0; x < kThumbSize; ++x) {
            const int sx = static_cast<int>((x + 0.5) * source.mWidth) / kThumbSize;
            thumb->mBits[static_cast<std::size_t>(y * kThumbSize + x)] =
                source.mBits[static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.mWidth) +
                             static_cast<std::size_t>(sx)];
        }
    }
    return thumb;
}

// What one memory image holds, by part, in bytes.
struct ImageSizes {
    // Borrowed, not owned. DumpImages follows it later, which is valid only while the image lock
    // is held; it stays null in the record that collects the sums.
    MemoryImage* image = nullptr;
    long long pixels = 0, palette = 0, surface = 0, native = 0, rlAlpha = 0, rlAdditive = 0, texture = 0;
    int textureFormat = kTextureFormatNone;

    [[nodiscard]] long long Total() const {
        return pixels + palette + surface + native + rlAlpha + rlAdditive + texture;
    }
};

// Computes the sizes from the dimensions and from which buffers exist, except for textures, which
// carry their own byte count. A 100 x 50 image with only mBits counts as 20000 bytes.
ImageSizes MeasureImage(MemoryImage* image) {
    ImageSizes sizes;
    sizes.image = image;
    // Widened before multiplying, so large images do not overflow int.
    const long long n = static_cast<long long>(image->GetWidth()) * image->GetHeight();
    if (image->mBits) sizes.pixels = 4 * n;
    // Only a DDImage can have a surface; for other image types the cast gives null and the size
    // stays 0.
    if (const auto* dd = dynamic_cast<DDImage*>(image); dd != nullptr && dd->mSurface != nullptr)
        sizes.surface = 4 * n;
    if (image->mPalette) sizes.palette = n + 1024;
    // The size of the native data depends on the palette: a fixed 1024 bytes with one, four bytes
    // per pixel without.
    if (image->mNativeAlpha) sizes.native = image->mPalette ? 1024 : 4 * n;
    if (image->mRLAlpha) sizes.rlAlpha = n;
    if (image->mRLAdditive) sizes.rlAdditive = n;
    if (image->mTextureData != nullptr) {
        sizes.texture = static_cast<long long>(image->mTextureData->mTextureMemory);
        sizes.textureFormat = image->mTextureData->mFormat;
    }
    return sizes;
}

// The confirmation sound of the developer keys: the system's menu-command sound does not
// exist here, so a short soft tick of our own stands in (80 ms of 1320 Hz at 22050 Hz,
// fading out linearly).
constexpr const char* kMenuCommandSound = "generated:menu_command";
constexpr int kMenuCommandRate = 22050;

// The samples are computed on the first call and kept for the life of the process, so the returned
// reference stays valid.
const std::vector<std::int16_t>& MenuCommandSamples() {
    static const std::vector<std::int16_t> samples = [] {
        // 22050 * 80 / 1000 = 1764 samples.
        constexpr int kFrames = kMenuCommandRate * 80 / 1000;
        constexpr double kPi = 3.14159265358979323846;
        std::vector<std::int16_t> out(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            // Falls from 1 at the first sample through 0.5 at sample 882 to almost 0 at the last,
            // so the tone does not break off abruptly. The peak of 6000 stays well within 16 bits.
            const double fade = 1.0 - static_cast<double>(i) / kFrames;
            out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
                6000.0 * fade * std::sin(2.0 * kPi * 1320.0 * i / kMenuCommandRate));
        }
        return out;
    }();
    return samples;
}

std::string Cell(const std::string& content) {
    return "<TD>" + content + "</TD>\n";
}

// A zero size becomes a non-breaking space, so the cell is still there and the columns stay
// aligned.
std::string BytesCell(const char* label, long long bytes) {
    return Cell(bytes != 0 ? std::string(label) + "<BR>" + std::to_string(bytes) : "&nbsp;");
}

std::string FlagCell(const char* label, bool set) {
    return Cell(set ? label : "&nbsp;");
}

} // namespace

void KitAppBase::PlayMenuCommandSound() {
    if (!mSoundManager) return;
    const int id =
        mSoundManager->LoadGeneratedSound(kMenuCommandSound, MenuCommandSamples(), kMenuCommandRate);
    // A negative id means there is no sound to play.
    if (id >= 0) PlaySample(id);
}

// The result does not tell whether the key did something: Alt+R, F2 and F3 act and still return
// false, while F8, F10 and F11 return true.
bool KitAppBase::DebugKeyDown(int key) {
    // Without a widget manager no modifier counts as held, so the plain variant of each key runs.
    const auto held = [this](int k) { return mWidgetManager && mWidgetManager->IsKeyDown(k); };
    const bool shift = held(platform::VK_SHIFT);
    const bool control = held(platform::VK_CONTROL);

    // Tested before the switch because it depends on Alt; R without Alt falls through to the
    // default case.
    if (key == 'R' && held(kKeyAlt)) {
        // The constants stay as they are when nothing could be parsed again.
        if (ReparseModValues())
            PlayMenuCommandSound();
        else if (mWidgetManager)
            mWidgetManager->ClearKeyStates();
        return false;
    }
    switch (key) {
    case kKeyF2:
        // F2 toggles: the first press starts a recording, the next one stops it and shows the
        // report.
        if (ProfilerIsRecording()) {
            ProfilerStop();
            MsgBox(ProfilerReport(), "Perf Results", 0);
            ResetUpdateTimer();
        } else {
            // Done before the profiler starts, so the reset itself is not part of the recording.
            ResetUpdateTimer();
            ProfilerStart();
        }
        return false;
    case kKeyF3:
        if (shift) {
            // Switches between mode 0, the frame rate, and mode 1, the mouse position. Shift+F3
            // also shows the overlay if it was hidden, while plain F3 only toggles its visibility.
            mStatsMode = mStatsMode >= 1 ? 0 : mStatsMode + 1;
            mShowStats = true;
        } else {
            mShowStats = !mShowStats;
        }
        if (mWidgetManager) mWidgetManager->MarkAllDirty();
        if (mShowStats) {
            // Counting starts afresh, so frames and time from before the overlay was shown do not
            // distort the first rate.
            gFrameRateTimer.Start();
            gStats.frames = 0;
            gStats.frameRate = 0;
            gStats.showNow = true;
        }
        return false;
    case kKeyF8:
        if (shift) {
            Set3DMode(!Is3DAccelerated(), true);
            // The mode is asked again after the switch, so the box reports the state actually
            // reached, not the one requested.
            MsgBox(std::string("3D-Mode: ") + (Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", 0);
        } else {
            ShowVideoStats();
        }
        return true;
    case kKeyF10:
        if (control) {
            // Exact comparison works because 0.25 has an exact binary form and is the very value
            // assigned here. Any other speed, 0.5 for instance, goes to 0.25 first. Control wins
            // when Shift is held too.
            mSpeedMultiplier = mSpeedMultiplier == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mFrozen = 0;
            ResetUpdateTimer();
        } else {
            mFrozen = 1; // one last update and draw, then the loop stands still
        }
        return true;
    case kKeyF11:
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

// --- statistics overlay -------------------------------------------------------------------------

void KitAppBase::PrepareStatsOverlay() {
    // Brings the overlay image up to date, and DrawStatsOverlay then copies it to the screen. Font
    // and image are made on the first call that needs them and again after FreeStatsOverlay.
    if (!mShowStats || !mDDInterface) return;
    if (!gStats.font) gStats.font.reset(new ImageFont(this, "fonts/Windsor8.txt"));
    if (!gStats.image) {
        gStats.image.reset(new DDImage(mDDInterface.get()));
        // The font must exist by now, since its height sets that of the image.
        gStats.image->Create(kStatsImageWidth, gStats.font->GetHeight() + 4);
        gStats.image->mVolatile = true;
    }
    std::string text;
    if (mStatsMode == 0) {
        ++gStats.frames;
        // Until a second has passed the image keeps its previous text; only the frame is counted.
        if (gFrameRateTimer.GetDuration() < 1000 && !gStats.showNow) return;
        // Stopped before reading, so the rate is computed from one fixed duration.
        gFrameRateTimer.Stop();
        const double elapsed = gFrameRateTimer.GetDuration();
        // Rounded to the nearest whole number: 45 frames in 1200 ms give 37.5, shown as 38. The
        // first display after switching on shows 0, since nothing has been measured yet, and a
        // zero duration is kept out of the division.
        gStats.frameRate =
            gStats.showNow || elapsed <= 0 ? 0 : static_cast<int>(gStats.frames * 1000 / elapsed + 0.5);
        gFrameRateTimer.Start();
        gStats.frames = 0;
        gStats.showNow = false;
        text = Format("FPS: %lld", gStats.frameRate);
    } else {
        // The mouse position is not held back by the timer; it is redrawn on each call.
        const WidgetManager* manager = GetWidgetManager();
        text = Format("%lld", manager != nullptr ? manager->mLastMouseX : 0) + "," +
               Format("%lld", manager != nullptr ? manager->mLastMouseY : 0);
    }
    Graphics g(gStats.image.get());
    g.SetColor(Color(0, 0, 0));
    // Clears the old text, which would otherwise show through under the new one.
    g.FillRect(0, 0, gStats.image->GetWidth(), gStats.image->GetHeight());
    g.SetColor(Color(255, 255, 255));
    g.SetFont(gStats.font.get());
    g.DrawString(text, 2, gStats.font->GetAscent());
    gStats.image->BitsChanged();
}

void KitAppBase::DrawStatsOverlay() {
    DDImage* screen = mDDInterface ? mDDInterface->GetScreenImage() : nullptr;
    // The image is missing until PrepareStatsOverlay has run once with the overlay on.
    if (!mShowStats || !gStats.image || screen == nullptr) return;
    Graphics g(screen);
    // Placed in the bottom right corner: on an 800 x 600 screen, a 50 x 16 image goes to (750,
    // 584).
    g.DrawImage(gStats.image.get(), screen->GetWidth() - gStats.image->GetWidth(),
                screen->GetHeight() - gStats.image->GetHeight());
}

void KitAppBase::FreeStatsOverlay() {
    // gStats is a global, so without this call its image and font would live on until static
    // destruction at process exit.
    gStats.image.reset();
    gStats.font.reset();
    FreeDemoClock();
}

int KitAppBase::GetStatsFrameCount() const {
    return gStats.frames;
}

int KitAppBase::GetStatsFrameRate() const {
    // The last completed measurement, not a running value.
    return gStats.frameRate;
}

// --- screenshots and the image dump ---------------------------------------------------------------

void KitAppBase::TakeScreenshot() {
    platform::Surface3D* surface = mDDInterface ? mDDInterface->GetDrawSurface() : nullptr;
    if (surface == nullptr) return;
    std::string folder = GetAppDataFolder() + "_screenshots";
    MakeDirectories(folder);
    folder += "/";
    // The next number after the highest "image<n>.png" already there.
    long long highest = 0;
    // Gaps are not filled: with image1.png and image5.png present the next is image6.png. The scan
    // splits "image12.png" into 12 and ".png", and names with anything else after the number are
    // ignored. The cap of INT_MAX - 1 leaves room for adding one.
    for (const platform::FolderEntry& entry : platform::ListFolder(folder + "*.png")) {
        long long n = 0;
        char rest[8] = {};
        if (std::sscanf(entry.name.c_str(), "image%lld%7s", &n, rest) == 2 && std::string(rest) == ".png" &&
            n > highest)
            highest = std::min<long long>(n, INT_MAX - 1);
    }
    std::unique_ptr<ImageLib::Image> pixels;
    {
        // This wrapper is needed only to read the surface; it is gone at the end of the block,
        // before the copied pixels are written.
        DDImage screen(mDDInterface.get());
        screen.SetSurface(surface);
        pixels = CopyPixels(screen);
    }
    if (pixels)
        (void)ImageLib::WritePNGImage(folder + "image" + Format("%lld", highest + 1) + ".png", *pixels);
    // Restarts update timing after the file work.
    ResetUpdateTimer();
}

void KitAppBase::DumpImages() {
    const std::string dump = GetAppDataFolder() + "_dump";
    (void)DeleteTree(dump);
    // The parent comes first, because CreateNewFolder makes a single level only.
    if (!GetAppDataFolder().empty()) MakeDirectories(GetAppDataFolder());
    // A deletion may still be under way: creating the folder is repeated until it is there,
    // a bounded number of times.
    for (int tries = 0; tries < kDumpFolderTries && CreateNewFolder(dump); ++tries)
        platform::Sleep(100);
    const std::string prefix = dump + "/";

    std::ofstream html(prefix + "imagelist.html", std::ios::binary);
    std::tm now = platform::LocalTime();
    html << "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" << std::asctime(&now) << "</B></FONT><BR>";

    // Held to the end: the loading thread may make and destroy images meanwhile.
    std::lock_guard<CriticalSection> lock(ImageLock());
    // All images are measured before any pixels are read for export, so the export cannot affect
    // the reported figures.
    std::vector<ImageSizes> images;
    for (MemoryImage* image : mMemoryImages)
        images.push_back(MeasureImage(image));
    // Smallest first, so the largest images end up just above the totals. Equal sizes keep their
    // order from mMemoryImages.
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageSizes& a, const ImageSizes& b) { return a.Total() < b.Total(); });
    ImageSizes sums;
    long long total = 0;
    for (const ImageSizes& sizes : images) {
        total += sizes.Total();
        sums.pixels += sizes.pixels;
        sums.palette += sizes.palette;
        sums.surface += sizes.surface;
        sums.texture += sizes.texture;
        sums.native += sizes.native;
        sums.rlAlpha += sizes.rlAlpha;
        sums.rlAdditive += sizes.rlAdditive;
    }
    html << "Total Image Allocation: " << CommaSeparateBig(total) << " bytes<BR>";
    html << "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";

    int index = 0;
    for (const ImageSizes& sizes : images) {
        MemoryImage& image = *sizes.image;
        // The number is the position after sorting, not a lasting identity of the image: index 7
        // gives img0007.png and thumb0007.jpg.
        const std::string imageName = Format("img%04lld.png", index);
        const std::string thumbName = Format("thumb%04lld.jpg", index);
        html << "<TR>\n";
        html << "<TD><A HREF=" << imageName << "><IMG SRC=" << thumbName << " WIDTH=" << kThumbSize
             << " HEIGHT=" << kThumbSize << "></A></TD>\n";
        html << "<TD ALIGN=RIGHT>" << image.GetWidth() << " x " << image.GetHeight() << "<BR>"
             << CommaSeparateBig(sizes.Total()) << " bytes</TD>\n";
        // The order of the cells from here on must match the totals row below, which has no labels
        // of its own.
        html << BytesCell("mBits", sizes.pixels) << BytesCell("Palletized", sizes.palette)
             << BytesCell("DDSurface", sizes.surface);
        html << Cell(sizes.texture != 0
                         ? std::string("Texture<BR>") + TextureFormatName(sizes.textureFormat) + "<BR>" +
                               std::to_string(sizes.texture)
                         : "&nbsp;");
        html << FlagCell("Volatile", image.mVolatile) << FlagCell("Forced", image.mForced)
             << FlagCell("HasAlpha", image.mHasAlpha) << FlagCell("HasTrans", image.mHasTrans);
        html << BytesCell("NativeAlpha", sizes.native) << BytesCell("RLAlpha", sizes.rlAlpha)
             << BytesCell("RLAdditive", sizes.rlAdditive);
        html << Cell(image.mFilePath.empty() ? "&nbsp;" : image.mFilePath);
        html << "</TR>\n";

        // Images without pixels get no files, but they keep their row and use up a number.
        if (const std::unique_ptr<ImageLib::Image> pixels = CopyPixels(image)) {
            (void)ImageLib::WritePNGImage(prefix + imageName, *pixels);
            (void)ImageLib::WriteJPEGImage(prefix + thumbName, *Thumbnail(*pixels));
        }
        ++index;
    }
    html << "<TR>\n"
         << Cell("Totals") << Cell(CommaSeparateBig(total)) << Cell(std::to_string(sums.pixels))
         << Cell(std::to_string(sums.palette)) << Cell(std::to_string(sums.surface))
         << Cell(std::to_string(sums.texture));
    // Blank cells under the four flag columns, which have nothing to add up.
    for (int i = 0; i < 4; ++i)
        html << Cell("&nbsp;");
    html << Cell(std::to_string(sums.native)) << Cell(std::to_string(sums.rlAlpha))
         << Cell(std::to_string(sums.rlAdditive)) << Cell("&nbsp;") << "</TR>\n";
    html << "</TABLE></CENTER></BODY></HTML>";
}

void KitAppBase::ShowVideoStats() {
    long long textureBytes = 0;
    // Indexed directly by texture format; the check below admits 1 to 8, so slot 0 stays unused.
    int counts[9] = {};
    long long bytes[9] = {};
    std::size_t imageCount = 0;
    {
        // Held only while the image list is read, so the message box at the end does not block
        // other threads that need the lock.
        std::lock_guard<CriticalSection> lock(ImageLock());
        imageCount = mMemoryImages.size();
        for (MemoryImage* image : mMemoryImages) {
            const TextureData* data = image->mTextureData;
            if (data == nullptr) continue;
            textureBytes += static_cast<long long>(data->mTextureMemory);
            // A texture with a format outside this range still counts in textureBytes, but in no
            // line of its own.
            if (data->mFormat > 0 && data->mFormat <= 8) {
                ++counts[data->mFormat];
                bytes[data->mFormat] += static_cast<long long>(data->mTextureMemory);
            }
        }
    }
    // Recommended is tested first, so it takes precedence over Supported.
    const char* support = Is3DRecommended() ? "Recommended" : Is3DSupported() ? "Supported" : "Unsupported";
    char line[160];
    std::string text;
    std::snprintf(line, sizeof line, "3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                  Is3DAccelerated() ? "On" : "Off", support);
    text += line;
    text += Format("Num Images: %lld\r\n", static_cast<long long>(imageCount));
    text += Format("Num Sounds: %lld\r\n", mSoundManager ? mSoundManager->GetNumSounds() : 0);
    text += "Video Memory: 0/0 KB\r\n";
    // Whole kilobytes, rounded down: 1535 bytes show as 1 KB. The lines per format round
    // separately and can add up to less than this total.
    text += "Texture Memory: " + CommaSeparateBig(textureBytes / 1024) + " KB\r\n";
    for (const int format :
         {kTextureFormatArgb8888, kTextureFormatArgb4444, kTextureFormatRgb565, kTextureFormatPalette8}) {
        std::snprintf(line, sizeof line, "%s: %d - %s KB\r\n", TextureFormatName(format), counts[format],
                      CommaSeparateBig(bytes[format] / 1024).c_str());
        text += line;
    }
    MsgBox(text, "Video Stats", 0);
}

} // namespace Kit
