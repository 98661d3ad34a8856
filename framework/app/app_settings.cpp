// The application's own settings in "settings.ini": read at start-up, written at the end of
// the run, through the framework's typed settings functions.

#include "framework/app/kit_app_base.h"

#include "base/path_utils.h"
#include "base/settings_store.h"
#include "platform/ini_file.h"
#include "platform/key_value_store.h"

#include <optional>

namespace Kit {

void KitAppBase::ReadFromRegistry() {
    mSettingsRead = true;
    mRegistryKey = LookUpText("RegistryKey", mRegistryKey);
    if (mRegistryKey.empty()) return;

    int value = 0;
    if (RegistryReadInteger("MusicVolume", value)) mMusicVolume = value / 100.0;
    if (RegistryReadInteger("SfxVolume", value)) mSfxVolume = value / 100.0;
    // Only 0 and 1 are ever written; anything else in the file would leave a mute depth that
    // no number of unmutes could undo, so it counts as muted or not.
    if (RegistryReadInteger("Muted", value)) mMuteDepth = value > 0 ? 1 : 0;
    if (RegistryReadInteger("ScreenMode", value)) mWindowedMode = value == 0;
    if (RegistryReadInteger("WideScreenMode", value)) mWideScreenMode = value != 0;
    if (RegistryReadInteger("PreferredX", value)) mPreferredX = value;
    if (RegistryReadInteger("PreferredY", value)) mPreferredY = value;
    if (RegistryReadInteger("CustomCursors", value)) EnableCustomCursors(value != 0);
    bool flag = false;
    if (RegistryReadBoolean("WaitForVSync", flag)) mWaitForVSync = flag;
    if (RegistryReadInteger("InProgress", value)) mPreviousRunEndedCleanly = value == 0;

    // Stays 1 until the end of the run writes 0: a run that dies leaves it behind.
    if (!mScreenSaverMode && !RegistryWriteInteger("InProgress", 1)) UserDataNotSaved(GetSettingsFilePath());
}

void KitAppBase::WriteToRegistry() {
    // One safe write of the file for all values (each alone would flush the disk twice), and
    // none at all when nothing changed: the end of a run writes them twice.
    platform::IniWriteBatch batch(GetSettingsFilePath());
    // The products are truncated: a volume of 0.29 is stored as 28.
    RegistryWriteInteger("MusicVolume", static_cast<int>(mMusicVolume * 100));
    RegistryWriteInteger("SfxVolume", static_cast<int>(mSfxVolume * 100));
    // Only the user's own mutes count, not the automatic ones of minimising or focus loss.
    RegistryWriteInteger("Muted", mMuteDepth - mAutoMuteDepth > 0 ? 1 : 0);
    // A run whose window nobody could see (no display, a back end that failed to make it)
    // learnt nothing about the screen: its fallbacks must not become the next run's start.
    if (!mWindowUnseen) {
        RegistryWriteInteger("ScreenMode", mWindowedMode ? 0 : 1);
        RegistryWriteInteger("WideScreenMode", mWideScreenMode ? 1 : 0);
        RegistryWriteInteger("PreferredX", mPreferredX);
        RegistryWriteInteger("PreferredY", mPreferredY);
    }
    RegistryWriteInteger("CustomCursors", mUseCustomCursors ? 1 : 0);
    RegistryWriteInteger("InProgress", 0);
    RegistryWriteBoolean("WaitForVSync", mWaitForVSync);
    if (!batch.Commit()) UserDataNotSaved(GetSettingsFilePath());
}

void KitAppBase::RegistryEraseValue(const std::string& name) {
    if (mRegistryKey.empty()) return;
    std::string keyPath = RemoveTrailingSlash("SOFTWARE\\" + mRegistryKey);
    std::string valueName = name;
    const std::size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        // Appended piece by piece: GCC 12 misreads "\\" + std::string&& as an overlapping copy.
        keyPath.push_back('\\');
        keyPath.append(name, 0, slash);
        valueName = name.substr(slash + 1);
    }
    // A key that cannot be opened is ignored.
    if (std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(keyPath))
        key->DeleteValue(valueName);
}

} // namespace Kit
