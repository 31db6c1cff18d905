// Songs stored as 512 x 512 PNG pictures: one pixel per song value, blue = value x 8.
#pragma once
#include <string>

std::string SongPath(const std::string& name);  // "tunes/" + name, ".png" added unless it ends so (any case)
void LoadSong(const std::string& name);         // fills SongData and MaxPattern from a 512 x 512 picture, else leaves both
int SaveSong(const std::string& name);          // 1 when the picture was written, 0 when not
bool SongLoadSucceeded();                       // whether the last LoadSong filled SongData (the Load command keeps the old name otherwise)
void ComputeMaxPattern();                       // MaxPattern from SongData: per channel the highest pattern with a non-zero value, 0 when none
