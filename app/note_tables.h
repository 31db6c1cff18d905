// The 32 note numbers: their names, chord letters and pitch factors.
#pragma once
#include <string>

float NoteRatio(int note);                    // playback-rate factor of a note 1..32; 0.0 otherwise
float ChordRatio(const std::string& letter);  // factor of a chord letter (any case); 0.0 otherwise
std::string NoteName(int note);               // "C-3" .. "G-5"; "" outside 1..32
