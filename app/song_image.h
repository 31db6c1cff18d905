// Songs stored as 512 x 512 PNG pictures: one pixel per song value, blue = value x 8.
#pragma once
#include <string>

inline constexpr int SONG_IMAGE_SIDE = 512;  // the picture's width and height
inline constexpr int SONG_BLOCK_SIDE = 64;   // one pattern: 64 values across, 64 rows down
inline constexpr int SONG_BLUE_SCALE = 8;    // blue = value x 8

inline const std::string SONG_FOLDER = "tunes";    // the song folder, in the working folder
inline const std::string UNNAMED_SONG = "New";     // the name of a song that Save must ask a name for
inline const std::string SONG_EXTENSION = ".png";  // the song file's extension, compared in any case
// The scratch image that every song start writes and reads back; no song may be saved there.
inline const std::string SCRATCH_SONG = "_Play.png";

// The name ends in SONG_EXTENSION, in any case.
bool HasSongExtension(const std::string& name);
std::string WithoutSongExtension(const std::string& name);  // the name less its last SONG_EXTENSION.size() bytes
// 1 when a save under the name would write the scratch image, however the name is spelt or linked.
bool IsScratchName(const std::string& name);

// SONG_FOLDER + "/" + name (an absolute name alone), ".png" added unless it ends so (any case).
std::string SongPath(const std::string& name);
// The name whose song path is the file at this absolute path, extension kept: its path below the
// song folder as the file system resolves both, else the absolute path itself.
std::string SongNameOfFile(const std::string& path);
// Fills SongData and MaxPattern from a 512 x 512 picture, else leaves both; sets LastLoadSucceeded
// and, when it fails, LastLoadFailure.
void LoadSong(const std::string& name);
// Why the latest LoadSong failed, as a short text ("the file or its folder does not exist").
std::string LastLoadFailure();
int SaveSong(const std::string& name);  // 1 when the picture was written, 0 when not (FileErrorText says why)
// The scratch image written and read back in one step that no other instance of the program can
// come between: MaxPattern then matches SongData. SongData stays as it is when either step fails.
void RefreshThroughScratch();
// MaxPattern from SongData: per channel the highest pattern with a non-zero value, 0 when none.
void ComputeMaxPattern();
