// The song image: the whole song array as a 512 x 512 PNG, one pixel per value. Pattern p is the
// 64 x 64 block at ((p mod 8) x 64, (p div 8) x 64); inside it the value of column c of channel
// ch in row r is the pixel (ch x 8 + c, r), with blue = value x 8 and red and green free for the
// artwork picture.
#include "song_image.h"

#include <cstdint>

#include "debug_log.h"
#include "platform/platform.h"
#include "state.h"

namespace {

constexpr int BLOCKS_ACROSS = SONG_IMAGE_SIDE / SONG_BLOCK_SIDE;  // 8 patterns to a block row
constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t ARTWORK_MASK = 0x00FFFF00u;  // red and green of the artwork picture
constexpr uint32_t BLUE_MASK = 0x000000FFu;
constexpr int PNG_LEVEL = 5;
constexpr int ROW_ALIGN = 4;  // bytes
// Pictures with a side up to this are decoded, so a wrong-size picture is simply not a song; a
// header claiming more is refused before any pixel memory is taken and counts as unreadable.
constexpr int MAX_PICTURE_SIDE = 4096;
const std::string WRONG_SIZE_TEXT = "it is not a 512 x 512 picture";
std::string LoadFailure;  // why the latest LoadSong failed

// Calls visit(index, x, y) for every value of the song, in pattern, channel, row, column order.
template <typename Visit>
void ForEachSongPixel(Visit visit) {
    for (int pattern = 0; pattern < PatternCount; ++pattern) {
        const int x0 = (pattern % BLOCKS_ACROSS) * SONG_BLOCK_SIDE;
        const int y0 = (pattern / BLOCKS_ACROSS) * SONG_BLOCK_SIDE;
        for (int channel = 0; channel < MaxChannels; ++channel)
            for (int row = 0; row < ROW_COUNT; ++row) {
                const int start = CellStart(pattern, channel, row);
                for (int column = 0; column < COLUMN_COUNT; ++column)
                    visit(start + column, x0 + channel * COLUMN_COUNT + column, y0 + row);
            }
    }
}

bool IsSongSized(const TPixmap& picture) {
    return picture.width == SONG_IMAGE_SIDE && picture.height == SONG_IMAGE_SIDE;
}

// The artwork picture, read afresh so a changed file shows at the next save; null when it cannot
// be used.
std::shared_ptr<TPixmap> ReadArtwork() {
    std::shared_ptr<TPixmap> artwork = ReadPngPixmap(AdditivePath, MAX_PICTURE_SIDE);
    if (artwork && !IsSongSized(*artwork)) artwork.reset();
    return artwork;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// The folders below base that lead to folder ("" for base itself), or false when folder is not
// inside base. Both are resolved absolute paths.
bool FoldersBelow(const std::string& folder, const std::string& base, std::string& below) {
    if (folder == base) {
        below.clear();
        return true;
    }
    const std::string prefix = base == "/" ? base : base + "/";
    if (folder.rfind(prefix, 0) != 0) return false;
    below = folder.substr(prefix.size()) + "/";
    return true;
}

}  // namespace

// "\" is an ordinary character of a file name on this system, so the name is used as it stands.
std::string SongPath(const std::string& name) {
    std::string path = IsAbsolute(name) ? name : SONG_FOLDER + "/" + name;
    if (!HasSongExtension(path)) path += SONG_EXTENSION;
    return path;
}

bool HasSongExtension(const std::string& name) {
    return UpperCase(RightString(name, static_cast<int>(SONG_EXTENSION.size()))) == UpperCase(SONG_EXTENSION);
}

std::string WithoutSongExtension(const std::string& name) {
    return LeftString(name, static_cast<int>(name.size() - SONG_EXTENSION.size()));
}

bool IsScratchName(const std::string& name) { return SameFileWritten(SongPath(name), SongPath(SCRATCH_SONG)) == 1; }

// The kernel follows a link before it resolves "..", so a name that climbs out of the song folder
// lexically can reach another file than the one chosen. A name is therefore only ever a path down
// from the song folder through real folders, and any other file keeps its absolute path.
std::string SongNameOfFile(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (!IsAbsolute(path)) return path;
    const std::string file = path.substr(slash + 1);
    const std::string folder = RealFolderPath(slash == 0 ? "/" : path.substr(0, slash));
    const std::string songFolder = RealFolderPath(SONG_FOLDER);
    std::string below;
    if (folder.empty() || songFolder.empty() || !FoldersBelow(folder, songFolder, below)) return path;
    return below + file;
}

void ComputeMaxPattern() {
    MaxPattern.fill(0);
    for (int pattern = 0; pattern < PatternCount; ++pattern)
        for (int channel = 0; channel < MaxChannels; ++channel) {
            const int start = CellStart(pattern, channel, 0);
            for (int index = start; index < start + CHANNEL_SIZE; ++index)
                if (SongData[index] != 0) {
                    MaxPattern[channel] = pattern;
                    break;
                }
        }
}

void LoadSong(const std::string& name) {
    LastLoadSucceeded = false;
    const std::string path = SongPath(name);
    LogMessage("Loading " + path);
    const std::shared_ptr<TPixmap> picture = ReadPngPixmap(path, MAX_PICTURE_SIDE);
    if (!picture) {
        LoadFailure = FileErrorText(LastFileError());
        LogMessage("xxxx-Load failed");
        return;
    }
    if (!IsSongSized(*picture)) {
        LoadFailure = WRONG_SIZE_TEXT;
        return;
    }

    LogMessage("   Preparing " + path);
    ForEachSongPixel([&](int index, int x, int y) {
        SongData[index] = static_cast<int>((TPixmap::ReadPixel(picture.get(), x, y) & BLUE_MASK) / SONG_BLUE_SCALE);
    });
    ComputeMaxPattern();
    LastLoadSucceeded = true;
    LogMessage("   Loaded " + path);
}

int SaveSong(const std::string& name) {
    const std::shared_ptr<TPixmap> artwork = ReadArtwork();
    const std::string path = SongPath(name);
    LogMessage("Saving " + path);

    const std::shared_ptr<TPixmap> image =
        TPixmap::Create(SONG_IMAGE_SIDE, SONG_IMAGE_SIDE, TPixmap::FORMAT_RGBA8888, ROW_ALIGN);
    ForEachSongPixel([&](int index, int x, int y) {
        uint32_t argb = OPAQUE + static_cast<uint32_t>(SongData[index]) * SONG_BLUE_SCALE;
        if (artwork) argb += TPixmap::ReadPixel(artwork.get(), x, y) & ARTWORK_MASK;
        TPixmap::WritePixel(image.get(), x, y, argb);
    });

    LogMessage("   Preparing " + path);
    const int written = WritePngPixmap(image.get(), path, PNG_LEVEL);
    // Only a file that is really there is reported as saved; the writer leaves an older file whole.
    LogMessage((written ? "   Saved " : "   Save failed ") + path);
    return written;
}

std::string LastLoadFailure() { return LoadFailure; }

// Another instance in the same folder writes the same scratch file: without the lock its write
// could fall between this one's write and read-back, and this one would take its song. The image
// is read back only when it was written: an older scratch file must never replace the song.
void RefreshThroughScratch() {
    const std::shared_ptr<TFolderLock> lock = LockFolder(SONG_FOLDER);
    if (SaveSong(SCRATCH_SONG)) {
        LoadSong(SCRATCH_SONG);
        if (LastLoadSucceeded) return;
    }
    ComputeMaxPattern();
}
