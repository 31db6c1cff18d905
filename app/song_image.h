// Songs stored as 512 x 512 PNG pictures: one pixel per song value, blue = value x 8.
#pragma once
#include <string>

inline constexpr int SONG_IMAGE_SIDE = 512;  // the picture's width and height
inline constexpr int SONG_BLOCK_SIDE = 64;   // one pattern: 64 values across, 64 rows down
inline constexpr int SONG_BLUE_SCALE = 8;    // blue = value x 8

inline const std::string SONG_FOLDER = "tunes";  // the song folder, in the working folder
inline const std::string UNNAMED_SONG = "New";   // the name of a song that Save must ask a name for

// SONG_FOLDER + "/" + name (an absolute name alone), ".png" added unless it ends so (any case).
std::string SongPath(const std::string& name);
// The name whose song path is the file at this absolute path, extension kept: its path below the
// song folder as the file system resolves both, else the absolute path itself.
std::string SongNameOfFile(const std::string& path);
// Fills SongData and MaxPattern from a 512 x 512 picture, else leaves both; sets LastLoadSucceeded.
void LoadSong(const std::string& name);
int SaveSong(const std::string& name);  // 1 when the picture was written, 0 when not
// MaxPattern from SongData: per channel the highest pattern with a non-zero value, 0 when none.
void ComputeMaxPattern();
