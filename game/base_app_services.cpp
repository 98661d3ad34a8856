// BaseApp's services to the rest of the game: fonts by name and alias, the screenshot, the
// tester's statistics prompt.

#include "game/base_app.h"

#include "game/game_profiles.h"

#include "base/settings_store.h"
#include "base/string_utils.h"
#include "platform/clock.h"
#include "platform/folder.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "render/display/dd_image.h"
#include "render/fonts/font_data.h"
#include "render/fonts/image_font.h"
#include "render/images/image_lib.h"

#include <cstdio>
#include <mutex>

namespace {

// The settings value naming the program that sends the statistics file (Linux has no
// "statsmailer.exe" beside the game); nothing is started without one.
constexpr const char* kStatsMailerSetting = "StatsMailer";

std::string readSettingText(const char* name) {
    std::uint8_t buffer[1024];
    std::uint32_t type = 0;
    std::uint32_t length = sizeof(buffer);
    if (!Kit::RegistryReadValue(name, type, buffer, length) || type != Kit::kRegistryTypeText) return {};
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

} // namespace

// --- fonts --------------------------------------------------------------------------------------

std::string BaseApp::resolveFontAlias(const std::string& name) const {
    std::string resolved = name;
    for (int depth = 0; depth < kMaxAliasDepth; ++depth) {
        auto alias = mFontAliases.find(resolved);
        if (alias != mFontAliases.end()) {
            resolved = alias->second;
            continue;
        }
        if (resolved.compare(0, 2, "./") == 0) {
            resolved.erase(0, 2);
            continue;
        }
        break;
    }
    return resolved;
}

Kit::ImageFont* BaseApp::getFont(const std::string& name) {
    std::unique_lock<Kit::CriticalSection> lock(mFontLock);
    if (name.empty()) {
        std::unique_ptr<Kit::ImageFont>& def15 = mFontsByName["def15"];
        if (!def15 && getDefaultFont() != nullptr)
            def15 = std::make_unique<Kit::ImageFont>(*getDefaultFont());
        return def15 ? def15.get() : getDefaultFont();
    }
    const std::string resolved = resolveFontAlias(name);
    if (auto found = mFontsByName.find(resolved); found != mFontsByName.end())
        return found->second ? found->second.get() : getDefaultFont();
    // Loading takes the display's lock (the glyph images); a thread drawing with the display
    // locked may ask for a font meanwhile, so the font lock is not held while loading.
    lock.unlock();
    auto font = std::make_unique<Kit::ImageFont>(this, resolved);
    if (font->mFontData == nullptr || !font->mFontData->mInitialized) return getDefaultFont();
    lock.lock();
    std::unique_ptr<Kit::ImageFont>& slot = mFontsByName[resolved];
    if (!slot) slot = std::move(font);
    return slot.get();
}

std::unique_ptr<Kit::ImageFont> BaseApp::createFontCopy(const std::string& name) {
    Kit::ImageFont* font = getFont(name);
    return font != nullptr ? std::make_unique<Kit::ImageFont>(*font) : nullptr;
}

std::string BaseApp::getFontName(Kit::Font* font) {
    auto* imageFont = dynamic_cast<Kit::ImageFont*>(font);
    if (imageFont == nullptr) return {};
    std::lock_guard<Kit::CriticalSection> lock(mFontLock);
    for (const auto& [name, stored] : mFontsByName)
        if (stored && stored->mFontData == imageFont->mFontData) return name;
    return {};
}

void BaseApp::addFontAlias(const std::string& alias, const std::string& fontName) {
    std::lock_guard<Kit::CriticalSection> lock(mFontLock);
    mFontAliases[alias] = fontName;
}

// --- developer aids -------------------------------------------------------------------------------

void BaseApp::makeScreenshot() {
    const std::tm now = platform::LocalTime();
    // Existing folders are fine; failures show in the write.
    (void)platform::CreateFolderTree("screen_shots");
    const std::string folder =
        Kit::FormatString("screen_shots/%d_%.2d_%.2d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    (void)platform::CreateFolderTree(folder);
    const std::string fileName =
        Kit::FormatString("./%s/%.2dh%.2dm%.2ds.jpg", folder.c_str(), now.tm_hour, now.tm_min, now.tm_sec);
    if (!mDDInterface) return;
    Kit::DDImage* screen = mDDInterface->GetScreenImage();
    if (screen == nullptr) return;
    std::unique_ptr<Kit::DDImage> copy(CopyImage(screen));
    const std::uint32_t* bits = copy ? copy->GetBits() : nullptr;
    if (bits == nullptr || copy->GetWidth() <= 0 || copy->GetHeight() <= 0) return;
    ImageLib::Image pixels;
    pixels.mWidth = copy->GetWidth();
    pixels.mHeight = copy->GetHeight();
    pixels.mBits.assign(bits, bits + static_cast<std::size_t>(pixels.mWidth) *
                                         static_cast<std::size_t>(pixels.mHeight));
    if (ImageLib::WriteJPEGImage(fileName, pixels))
        std::printf("Make screenshot to [%s]\n", fileName.c_str());
}

void BaseApp::offerStatistics() {
    if (MsgBox("Thanks for testing!!! Click YES to send game stats", "", 0x04) != platform::kIdYes) return;
    const std::string program = readSettingText(kStatsMailerSetting);
    if (program.empty()) return;
    // The path is one argument of its own: no quoting, no shell.
    const std::string statistics = (profiles ? profiles->getFolder() : std::string()) + "statistics.xml";
    (void)platform::GetShell().StartProgram(program, {statistics});
}
