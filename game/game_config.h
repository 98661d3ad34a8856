#pragma once

// The values of "./cfg.xml": the files of the text tables, the character names and the
// dialog script, video buffering, the cell phone's timings and the story music.

#include <optional>
#include <string>

class XmlDocument;

struct GameConfig {
    // Texts path: the main text table.
    std::string textsPath;
    // Levels path: the per-level text table.
    std::string levelTextsPath;
    // CharactersPicsToNamesMap path; this default when the element or the attribute is
    // missing.
    std::string charactersMapPath = "languages/eng_characters_map.xml";
    // Story path: the dialog script.
    std::string storyPath;
    // Video frames, packets (times 1024 in use) and sleep.
    int videoFrames = 0;
    int videoPackets = 0;
    int videoSleep = 0;
    // CellPhone pickupMsgPeriod (10 s when missing) and callerImgFadeDuration, in seconds.
    float pickupMsgPeriod = 10.0f;
    float callerImgFadeDuration = 0;
    // StoryMusic path: the music of the "story" track. Stays when the element is missing, so
    // a file without it keeps whatever the record (or the music set-up) held.
    std::optional<std::string> storyMusicPath;

    void read(const XmlDocument& cfg);
};
