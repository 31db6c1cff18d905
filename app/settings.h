// The settings file "Ostinade.ini" (KEY=value lines).
#pragma once
#include <string>

std::string GetField(const std::string& text, const std::string& separator, int index, int spaceSplits);
std::string SettingKey(const std::string& line);    // text before the first "=", trimmed, upper-cased
std::string SettingValue(const std::string& line);  // text between the first and second "=", trimmed
void ReadSettingsPass1();                           // GRAPHICS ENGINE, DEBUG, TUNE: before the window opens
void ReadSettingsPass2();                           // ADDITIVE, CHORD: after the song and the samples are loaded
