#pragma once

// What the level factory, the level loader and the profiles need of the application object.
// The application implements it; tests implement it with recorders. The loader and the factory
// are given their owner; the profiles reach the process-wide one (setGameOwner), as the
// design reaches the application through a global.

#include <cstdint>
#include <string>

class GameProfiles;
class LevelFactory;

class GameOwner {
public:
    virtual ~GameOwner() = default;

    // The product log (the framework's LogToFile). Called from the loading thread too.
    virtual void logToFile(const std::string& text) = 0;
    [[nodiscard]] virtual LevelFactory* getLevelFactory() = 0;
    // The late data loading that the first load runs on the loading thread.
    virtual void loadLateData() {}
    // Switches between windowed and full-screen mode (first start asks for full screen).
    virtual void switchScreenMode(bool windowed) {}
    // Sets or clears bits of the cheat word.
    virtual void setCheatBits(std::uint32_t bits, bool on) {}
    [[nodiscard]] virtual bool isDeveloperMode() const { return false; }
    [[nodiscard]] virtual bool saveInDeveloperMode() const { return false; }
    [[nodiscard]] virtual bool isPetFeatureOn() const { return false; }
    // A text of the main text table by id.
    [[nodiscard]] virtual std::string resolveText(const std::string& id) { return id; }
    [[nodiscard]] virtual GameProfiles* getProfiles() { return nullptr; }
    // A save of the player's data failed: the file could not be written (and keeps what it
    // held before). The application tells the player.
    virtual void saveFailed(const std::string& file) {}
};

// The process-wide owner, or null before the application exists. The owner must outlive its
// time as the installed one.
[[nodiscard]] GameOwner* getGameOwner();
// One line of the product log through the installed owner; nothing without one.
void logToGameOwner(const std::string& text);
void setGameOwner(GameOwner* owner);
