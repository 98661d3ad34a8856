/*
 * Copies the attributes of the configuration document into the record's fields. A second read
 * overwrites every field except storyMusicPath, which changes only when its element is present.
 */
#include "game/game_config.h"

#include "game/xml_document.h"

void GameConfig::read(const XmlDocument& cfg) {
    textsPath = cfg.child("Texts").getString("path");
    levelTextsPath = cfg.child("Levels").getString("path");
    const XmlNode characters = cfg.child("CharactersPicsToNamesMap");
    // The default is given again here so that a reused record does not keep an earlier path.
    charactersMapPath =
        characters.hasAttribute("path") ? characters.getString("path") : "languages/eng_characters_map.xml";
    storyPath = cfg.child("Story").getString("path");

    const XmlNode video = cfg.child("Video");
    videoFrames = video.getInt("frames");
    videoPackets = video.getInt("packets");
    videoSleep = video.getInt("sleep");

    const XmlNode phone = cfg.child("CellPhone");
    // Testing for the attribute keeps a written 0 as 0; only a missing one gives 10.
    pickupMsgPeriod = phone.hasAttribute("pickupMsgPeriod") ? phone.getFloat("pickupMsgPeriod") : 10.0f;
    callerImgFadeDuration = phone.getFloat("callerImgFadeDuration");

    const XmlNode music = cfg.child("StoryMusic");
    if (music.isValid()) storyMusicPath = music.getString("path");
}
