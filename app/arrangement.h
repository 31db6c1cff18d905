// The generated song: sections of 2 or 4 passes with drawn patterns, mutes and chords.
#pragma once
#include <string>

void StartSong(int seed, int tempo);
void EndOfPass();                // runs at every wrap of the row counter to 0, in both play states
std::string ChordAt(int index);  // a chord string of the settings
