#pragma once

// Turns a text id from data or code into the text the player sees; BaseApp::resolveText
// forwards here. Both prefixes count only at the start of the id:
//   ":loc_lvl:" + rest  -> the level table's text for rest (rest itself when absent)
//   ":lvl:" + rest      -> rest, literal text written in a data file
//   anything else       -> the main table's text ("Undefined text: " + id when absent)

#include <string>

class Texts;
class LevelTexts;

[[nodiscard]] std::string resolveText(const std::string& id, const Texts& texts,
                                      const LevelTexts& levelTexts);
