// PNG pixmaps: every colour type decodes to 8-bit ARGB, written files are plain RGBA with only
// the chunks that carry the image, and a failed write leaves the old file as it was.
#include <gtest/gtest.h>

#include <grp.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fresh_program.h"
#include "support/png_files.h"

namespace fs = std::filesystem;

namespace {

using png_files::OneRow;

// Reads the pixmap row by row, x inside y, so comparing two results checks both the values and
// their places; a mismatch in size also shows as vectors of different length.
std::vector<uint32_t> PixelsOf(const TPixmap* pixmap) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < pixmap->height; ++y)
        for (int x = 0; x < pixmap->width; ++x) pixels.push_back(TPixmap::ReadPixel(pixmap, x, y));
    return pixels;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// both iterators are then at end.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens in binary mode so no byte is changed on the way out, and replaces anything already at the
// path.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// PNG stores lengths and sizes most significant byte first; the casts to unsigned char keep bytes
// above 127 from spreading sign bits. For example, bytes 00 00 02 00 give 512. The caller keeps at
// + 4 within the string.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    return static_cast<uint32_t>(
        static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
        static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
}

// Walks the chunks after the 8-byte signature; each chunk takes 4 length bytes, 4 type bytes, its
// data and a 4-byte checksum, hence the step of 12 + length. For example, an IHDR with 13 data
// bytes at offset 8 puts the next chunk at 33. The walk stops when fewer than 12 bytes remain.
std::vector<std::string> ChunkTypes(const std::string& file) {
    std::vector<std::string> types;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian(file, at);
        types.push_back(file.substr(at + 4, 4));
        at += 12 + length;
    }
    return types;
}

// Builds a complete chunk: length, type, data, then the zlib CRC-32 over the type and data only,
// which is why the sum starts 4 bytes in, past the length. Chunk("IEND", "") is therefore 12
// bytes.
std::string Chunk(const std::string& type, const std::string& data) {
    std::string chunk;
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<char>(length >> shift));
    chunk += type + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<char>(crc >> shift));
    return chunk;
}

// Gives the 13 IHDR data bytes: width and height big-endian, then bit depth 8, colour type 6
// (RGBA), and zero for compression, filter and interlace.
std::string HeaderData(uint32_t width, uint32_t height) {
    std::string data;
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<char>(value >> shift));
    data += std::string("\x08\x06\x00\x00\x00", 5);
    return data;
}

// The eight-byte signature every PNG file starts with, and which ChunkTypes skips; its length is
// given explicitly so the string keeps exactly these bytes.
const std::string SIGNATURE("\x89PNG\r\n\x1a\n", 8);

// Fills the pixmap from a fixed linear congruential sequence, so each run gets the same picture,
// and all 32 bits of every pixel vary, alpha included, so a round trip checks every component. The
// multiplication wraps modulo 2^32.
std::shared_ptr<TPixmap> NoisePixmap(int width, int height) {
    auto pixmap = TPixmap::Create(width, height, TPixmap::FORMAT_RGBA8888, 4);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            TPixmap::WritePixel(pixmap.get(), x, y, seed);
        }
    return pixmap;
}

class PlatformPng : public FreshProgram {};

// (511, 511) is the last pixel inside; writes outside, or to a null pixmap, must leave no trace,
// and reads outside give 0. Create gives null for a zero or negative side.
TEST_F(PlatformPng, PixmapsKeepPixelsAndIgnoreAccessOutside) {
    auto pixmap = TPixmap::Create(512, 512, TPixmap::FORMAT_RGBA8888, 4);
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->width, 512);
    EXPECT_EQ(pixmap->height, 512);
    TPixmap::WritePixel(pixmap.get(), 511, 511, 0xFF000028u);
    EXPECT_EQ(TPixmap::ReadPixel(pixmap.get(), 511, 511), 0xFF000028u);
    TPixmap::WritePixel(pixmap.get(), 512, 0, 0x12345678u);
    TPixmap::WritePixel(pixmap.get(), -1, 0, 0x12345678u);
    TPixmap::WritePixel(pixmap.get(), 0, 512, 0x12345678u);
    TPixmap::WritePixel(nullptr, 0, 0, 1);
    EXPECT_EQ(TPixmap::ReadPixel(pixmap.get(), 512, 0), 0u);
    EXPECT_EQ(TPixmap::ReadPixel(pixmap.get(), 0, -1), 0u);
    EXPECT_EQ(TPixmap::ReadPixel(nullptr, 0, 0), 0u);
    EXPECT_EQ(TPixmap::Create(0, 5, TPixmap::FORMAT_RGBA8888, 4), nullptr);
    EXPECT_EQ(TPixmap::Create(5, -1, TPixmap::FORMAT_RGBA8888, 4), nullptr);
}

TEST_F(PlatformPng, RgbaRoundTripKeepsEveryComponent) {
    auto pixmap = NoisePixmap(37, 23);
    // The return value 1 means written; the test then reads the file back and checks its size and
    // every pixel, alpha included.
    ASSERT_EQ(WritePngPixmap(pixmap.get(), "tunes/round.png", 5), 1);
    auto back = ReadPngPixmap("tunes/round.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 23);
    EXPECT_EQ(PixelsOf(back.get()), PixelsOf(pixmap.get()));
}

TEST_F(PlatformPng, EveryCompressionLevelWritesTheSamePicture) {
    auto pixmap = NoisePixmap(16, 16);
    // -3 and 42 lie outside zlib's 0 to 9; the test only requires that the write still succeeds
    // and the picture comes back the same.
    for (int level : {-3, 0, 5, 9, 42}) {
        ASSERT_EQ(WritePngPixmap(pixmap.get(), "level.png", level), 1) << level;
        auto back = ReadPngPixmap("level.png");
        ASSERT_NE(back, nullptr) << level;
        EXPECT_EQ(PixelsOf(back.get()), PixelsOf(pixmap.get())) << level;
    }
}

TEST_F(PlatformPng, WrittenFilesAreRgba8WithOnlyTheImageChunks) {
    auto pixmap = NoisePixmap(512, 512);
    ASSERT_EQ(WritePngPixmap(pixmap.get(), "song.png", 5), 1);
    const std::string file = ReadBytes("song.png");
    ASSERT_EQ(file.substr(0, 8), SIGNATURE);
    const std::vector<std::string> types = ChunkTypes(file);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    for (size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], "IDAT") << i;
    // The IHDR data starts at 16: 8 signature bytes, 4 length bytes and 4 type bytes. Width is at
    // 16 and height at 20, bit depth at 24 and colour type at 25; offsets 26 and 27 hold
    // compression and filter, and 28 holds interlace.
    EXPECT_EQ(BigEndian(file, 16), 512u);
    EXPECT_EQ(BigEndian(file, 20), 512u);
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], 6);  // RGBA
    EXPECT_EQ(file[28], 0);  // not interlaced
    // The write's temporary carries the suffix .tmp- and the process id; after a successful write
    // it must be gone.
    EXPECT_FALSE(fs::exists("song.png.tmp-" + std::to_string(getpid())));
}

// One picture written by png_files, with the ARGB values its single row must decode to.
struct DecodeCase {
    const char* name;
    png_files::Picture picture;
    std::vector<uint32_t> expected;
};

TEST_F(PlatformPng, EveryColourTypeDecodesToEightBitArgb) {
    // The tRNS list is shorter than the palette, so entry 0 gets alpha 0, entry 1 gets 128 and
    // entry 2 stays opaque.
    png_files::Picture palette8 = OneRow(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, 3);
    palette8.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    palette8.paletteAlpha = {0, 128};  // the third entry has no alpha: opaque
    // At 2 bits a pixel, the byte 0b00011011 packs indices 0, 1, 2 and 3, highest bits first.
    png_files::Picture palette2 = OneRow(PNG_COLOR_TYPE_PALETTE, 2, {0b00011011}, 4);
    palette2.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {250, 251, 252}};
    // A pixel equal to the key colour 4, 5, 6 decodes with alpha 0; the other keeps alpha FF.
    png_files::Picture rgbKey = OneRow(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}, 2);
    rgbKey.transparentColour = true;
    rgbKey.transparent.red = 4;
    rgbKey.transparent.green = 5;
    rgbKey.transparent.blue = 6;
    png_files::Picture greyKey = OneRow(PNG_COLOR_TYPE_GRAY, 8, {7, 9}, 2);
    greyKey.transparentColour = true;
    greyKey.transparent.gray = 9;

    // 16-bit samples keep their high byte (0x1234 gives 0x12); 1-bit samples map 1 to white; 4-bit
    // samples scale by 17, so 7 gives 0x77 and F gives 0xFF. In grey alpha 16, alpha 0x8001 gives
    // 0x80, and alpha is always the top byte.
    const DecodeCase cases[] = {
        {"grey 8", OneRow(PNG_COLOR_TYPE_GRAY, 8, {0, 40, 255}, 3), {0xFF000000u, 0xFF282828u, 0xFFFFFFFFu}},
        {"grey 1", OneRow(PNG_COLOR_TYPE_GRAY, 1, {0b10100000}, 3), {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu}},
        {"grey 4", OneRow(PNG_COLOR_TYPE_GRAY, 4, {0x7F}, 2), {0xFF777777u, 0xFFFFFFFFu}},
        {"grey 16", OneRow(PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xFF}, 2), {0xFF121212u, 0xFFABABABu}},
        {"grey alpha 8", OneRow(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {40, 128, 200, 0}, 2), {0x80282828u, 0x00C8C8C8u}},
        {"grey alpha 16", OneRow(PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x28, 0xFF, 0x80, 0x01}, 1), {0x80282828u}},
        {"rgb 8", OneRow(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, 1), {0xFF010203u}},
        {"rgb 16", OneRow(PNG_COLOR_TYPE_RGB, 16, {0x11, 0xFF, 0x22, 0x00, 0x33, 0x80}, 1), {0xFF112233u}},
        {"rgba 16", OneRow(PNG_COLOR_TYPE_RGBA, 16, {1, 9, 2, 9, 3, 9, 0x78, 9}, 1), {0x78010203u}},
        {"palette 8 with tRNS", palette8, {0x000A141Eu, 0x8028323Cu, 0xFF46505Au}},
        {"palette 2", palette2, {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFFFAFBFCu}},
        {"rgb with tRNS", rgbKey, {0xFF010203u, 0x00040506u}},
        {"grey with tRNS", greyKey, {0xFF070707u, 0x00090909u}},
    };
    // Every case reuses one file name; ASSERT ends the test at the first picture that cannot be
    // written or read.
    for (const DecodeCase& c : cases) {
        ASSERT_TRUE(png_files::WritePicture("decode.png", c.picture));
        auto pixmap = ReadPngPixmap("decode.png");
        ASSERT_NE(pixmap, nullptr) << c.name;
        EXPECT_EQ(pixmap->width, c.picture.width) << c.name;
        EXPECT_EQ(pixmap->height, 1) << c.name;
        EXPECT_EQ(PixelsOf(pixmap.get()), c.expected) << c.name;
    }
}

// Every small size, where some of the seven passes of an interlaced picture are empty, and one
// larger than a pass's block.
TEST_F(PlatformPng, InterlacedPicturesDecodeLikePlainOnes) {
    // Sides 1 to 9 in both directions, plus 13 x 11, which is larger than the 8 x 8 block that
    // interlacing repeats.
    std::vector<std::pair<int, int>> sizes = {{13, 11}};
    for (int width = 1; width <= 9; ++width)
        for (int height = 1; height <= 9; ++height) sizes.emplace_back(width, height);
    // The same pictures also run without interlacing, so an interlace fault stands apart from a
    // fault in the colour mapping.
    for (bool interlaced : {true, false})
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + (interlaced ? " interlaced" : ""));
            png_files::Picture picture;
            picture.colourType = PNG_COLOR_TYPE_RGB;
            picture.width = width;
            picture.height = height;
            picture.interlaced = interlaced;
            std::vector<uint32_t> expected;
            for (int y = 0; y < picture.height; ++y) {
                std::vector<png_byte> row;
                for (int x = 0; x < picture.width; ++x) {
                    // Each component depends on the position and wraps to a byte, so a pixel
                    // decoded into the wrong place differs from its expected value. For example,
                    // (2, 3) has red 38, green 69 and blue 7.
                    const png_byte red = static_cast<png_byte>(x * 19), green = static_cast<png_byte>(y * 23),
                                   blue = static_cast<png_byte>(x * y + 1);
                    row.insert(row.end(), {red, green, blue});
                    expected.push_back(0xFF000000u | red << 16 | green << 8 | blue);
                }
                picture.rows.push_back(row);
            }
            ASSERT_TRUE(png_files::WritePicture("interlaced.png", picture));
            auto pixmap = ReadPngPixmap("interlaced.png");
            ASSERT_NE(pixmap, nullptr);
            EXPECT_EQ(PixelsOf(pixmap.get()), expected);
        }
}

struct EndingCase {
    const char* what;
    std::string bytes;
    bool loads;
};

// The picture is complete once the chunk that carries its last row has ended with a correct
// checksum: a file cut after that loads, and whatever follows is not read; a file cut inside that
// chunk, or with a wrong checksum on it, does not load.
TEST_F(PlatformPng, PictureIsCompleteAtTheEndOfTheChunkOfItsLastRow) {
    // An IEND chunk has no data, so it takes 12 bytes: its length, name and checksum.
    constexpr size_t END_CHUNK_BYTES = 12;  // IEND: no data, only its length, name and checksum
    constexpr size_t CHECKSUM_BYTES = 4;
    auto pixmap = NoisePixmap(64, 64);
    // Level 0 still compresses through zlib; the expected pixels come from the same noise picture.
    ASSERT_EQ(WritePngPixmap(pixmap.get(), "whole.png", 0), 1);
    const std::string whole = ReadBytes("whole.png");
    // end is where IEND starts, so imageData runs up to and including the checksum of the last
    // IDAT chunk.
    const size_t end = whole.size() - END_CHUNK_BYTES;
    ASSERT_EQ(whole.substr(end + 4, 4), "IEND");
    const std::string imageData = whole.substr(0, end);
    std::string badChecksum = imageData;
    // Flipping the low bit of the last byte changes the checksum of the chunk that holds the last
    // row.
    badChecksum.back() ^= 0x01;
    // The chunk is damaged twice: its content is not zlib data, and its checksum does not match.
    // Placed after the image, it must not be read.
    std::string damagedChunk = Chunk("IDAT", "not compressed data");
    damagedChunk.back() ^= 0x01;

    // end + 6 keeps the IEND length and half its name; end - 1 loses one byte of the last IDAT
    // checksum.
    const EndingCase cases[] = {
        {"whole", whole, true},
        {"without the end chunk", imageData, true},
        {"cut inside the end chunk", whole.substr(0, end + 6), true},
        {"followed by bytes that are no chunk", imageData + "junk", true},
        {"followed by a damaged chunk of image data", imageData + damagedChunk + Chunk("IEND", ""), true},
        {"cut inside the last checksum", imageData.substr(0, end - 1), false},
        {"without the last checksum", imageData.substr(0, end - CHECKSUM_BYTES), false},
        {"with a wrong last checksum", badChecksum, false},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("ending.png", c.bytes);
        auto back = ReadPngPixmap("ending.png");
        ASSERT_EQ(back != nullptr, c.loads);
        if (back) {
            EXPECT_EQ(PixelsOf(back.get()), PixelsOf(pixmap.get()));
        }
    }
}

TEST_F(PlatformPng, UnreadableFilesGiveNoPixmap) {
    auto pixmap = NoisePixmap(64, 64);
    ASSERT_EQ(WritePngPixmap(pixmap.get(), "whole.png", 0), 1);
    const std::string whole = ReadBytes("whole.png");
    WriteBytes("truncated.png", whole.substr(0, whole.size() / 2));
    WriteBytes("signature-only.png", SIGNATURE);
    WriteBytes("text.png", "KEY=value\r\n");
    WriteBytes("empty.png", "");
    std::string corrupt = whole;
    // XOR with 0x55 changes several bits of a byte in the middle of the file.
    corrupt[whole.size() / 2] ^= 0x55;  // inside the image data: its checksum no longer matches
    WriteBytes("corrupt.png", corrupt);
    for (const char* path :
         {"truncated.png", "signature-only.png", "text.png", "empty.png", "corrupt.png", "missing.png", "tunes"})
        EXPECT_EQ(ReadPngPixmap(path), nullptr) << path;
}

TEST_F(PlatformPng, HugeHeaderIsRefusedBeforeItsPixelsAreTaken) {
    // The header declares a 100000 x 100000 picture but no image data follows.
    WriteBytes("huge.png", SIGNATURE + Chunk("IHDR", HeaderData(100000, 100000)) + Chunk("IEND", ""));
    EXPECT_EQ(ReadPngPixmap("huge.png"), nullptr);
    // The second argument raises the side limit to 1 << 20 = 1048576, above both sides, and the
    // file is still refused.
    EXPECT_EQ(ReadPngPixmap("huge.png", 1 << 20), nullptr);
}

// The second argument is the largest side that is accepted: height 9 fails at 8 and loads at 9.
// With the default limit, 4097 fails, so that default is below 4097.
TEST_F(PlatformPng, SidesAboveTheLimitAreRefused) {
    auto tall = TPixmap::Create(3, 9, TPixmap::FORMAT_RGBA8888, 4);
    ASSERT_EQ(WritePngPixmap(tall.get(), "tall.png", 5), 1);
    EXPECT_EQ(ReadPngPixmap("tall.png", 8), nullptr);
    EXPECT_NE(ReadPngPixmap("tall.png", 9), nullptr);
    auto wide = TPixmap::Create(4097, 1, TPixmap::FORMAT_RGBA8888, 4);
    ASSERT_EQ(WritePngPixmap(wide.get(), "wide.png", 5), 1);
    EXPECT_EQ(ReadPngPixmap("wide.png"), nullptr);
    EXPECT_NE(ReadPngPixmap("wide.png", 4097), nullptr);
}

TEST_F(PlatformPng, FailedWritesReturnZeroAndLeaveThePreviousFileWhole) {
    auto old = NoisePixmap(8, 8);
    ASSERT_EQ(WritePngPixmap(old.get(), "tunes/Keep.png", 5), 1);
    const std::string before = ReadBytes("tunes/Keep.png");
    auto other = NoisePixmap(9, 9);
    // The write to a folder that does not exist fails, and the folder is not created.
    EXPECT_EQ(WritePngPixmap(other.get(), "no-such-folder/Keep.png", 5), 0);
    EXPECT_FALSE(fs::exists("no-such-folder"));
    EXPECT_EQ(WritePngPixmap(nullptr, "tunes/Keep.png", 5), 0);
    // A default TPixmap given a size but no pixel storage; writing it must fail without touching
    // the existing file.
    TPixmap broken;
    broken.width = 4;
    broken.height = 4;  // and no pixels
    EXPECT_EQ(WritePngPixmap(&broken, "tunes/Keep.png", 5), 0);
    // None of the three failed writes changed a byte of the earlier file.
    EXPECT_EQ(ReadBytes("tunes/Keep.png"), before);
    // A folder in the way of the target: the new file cannot take its name.
    fs::create_directories("tunes/Folder.png/inside");
    // The target name is taken by a folder that has contents, so the rename cannot replace it, and
    // the folder stays as it was.
    EXPECT_EQ(WritePngPixmap(other.get(), "tunes/Folder.png", 5), 0);
    EXPECT_TRUE(fs::is_directory("tunes/Folder.png/inside"));
    // No temporary named with .tmp- may remain after any of the failures.
    for (const auto& entry : fs::directory_iterator("tunes"))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(PlatformPng, WriteIntoAReadOnlyFolderFailsAndKeepsTheFile) {
    // The superuser writes into folders whose write bit is clear, so this test would prove nothing
    // for it.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    auto old = NoisePixmap(8, 8);
    ASSERT_EQ(WritePngPixmap(old.get(), "tunes/Keep.png", 5), 1);
    const std::string before = ReadBytes("tunes/Keep.png");
    // Read and search only: no file can be created or renamed in tunes.
    fs::permissions("tunes", fs::perms::owner_read | fs::perms::owner_exec);
    auto other = NoisePixmap(9, 9);
    EXPECT_EQ(WritePngPixmap(other.get(), "tunes/Keep.png", 5), 0);
    // Restored right after the write, before any check can end the test, so the folder is writable
    // again afterwards.
    fs::permissions("tunes", fs::perms::owner_all);
    EXPECT_EQ(ReadBytes("tunes/Keep.png"), before);
}

constexpr uid_t NOBODY = 65534;
constexpr int NO_SUCH_USER = 2;  // exit code of a child that could not become nobody

// WritePngPixmap as a user without privileges: in this process when it has none, else in a
// child that has become nobody (the superuser may write any file). NO_SUCH_USER when the
// user cannot be had here.
int WriteAsUnprivilegedUser(const TPixmap* pixmap, const std::string& path) {
    // A process that is not the superuser already lacks privileges and writes directly. A failed
    // fork counts as NO_SUCH_USER, so the caller skips.
    if (::geteuid() != 0) return WritePngPixmap(pixmap, path, 5);
    const pid_t child = ::fork();
    if (child < 0) return NO_SUCH_USER;
    if (child == 0) {
        // Supplementary groups and the group go first, because once the user id is nobody the
        // process may no longer change them. _exit leaves without running the parent's exit
        // handlers, and the exit code carries WritePngPixmap's 0 or 1.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(NO_SUCH_USER);
        ::_exit(WritePngPixmap(pixmap, path, 5));
    }
    int status = 0;
    // A child killed by a signal did not exit normally and gives -1 with a failure.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the writing child did not exit";
        return -1;
    }
    return WEXITSTATUS(status);
}

fs::perms PermissionsOf(const std::string& path) { return fs::status(path).permissions(); }

// Collects entries whose path contains .tmp-, the same marker the chunk test looks for.
std::vector<std::string> LeftOverTemporaries(const std::string& folder) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().string().find(".tmp-") != std::string::npos) left.push_back(entry.path().string());
    return left;
}

// A read-only song in a folder its user may write: saving over it fails as an ordinary write
// would, instead of putting a new file in its place.
TEST_F(PlatformPng, ReadOnlyFileIsNotReplaced) {
    auto old = NoisePixmap(8, 8);
    ASSERT_EQ(WritePngPixmap(old.get(), "tunes/ReadOnly.png", 5), 1);
    const std::string before = ReadBytes("tunes/ReadOnly.png");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions("tunes/ReadOnly.png", readOnly);
    // Others get read and search on the test folder, so a child running as nobody can reach tunes.
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // tunes is open to everyone, so the only thing stopping the write is the file's own read-only
    // mode, not the folder.
    fs::permissions("tunes", fs::perms::all);

    auto other = NoisePixmap(9, 9);
    const int written = WriteAsUnprivilegedUser(other.get(), "tunes/ReadOnly.png");
    if (written == NO_SUCH_USER) GTEST_SKIP() << "no unprivileged user to write as";

    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadBytes("tunes/ReadOnly.png"), before);
    // The mode must be unchanged, which also shows that no new file took the old one's name.
    EXPECT_EQ(PermissionsOf("tunes/ReadOnly.png"), readOnly);
    EXPECT_EQ(LeftOverTemporaries("tunes"), std::vector<std::string>{});
}

// The file is set to 0600 and then written again; the replacement must keep that mode.
TEST_F(PlatformPng, ReplacedFileKeepsItsPermissions) {
    auto first = NoisePixmap(8, 8);
    ASSERT_EQ(WritePngPixmap(first.get(), "tunes/Private.png", 5), 1);
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions("tunes/Private.png", ownerOnly);
    auto second = NoisePixmap(5, 5);
    ASSERT_EQ(WritePngPixmap(second.get(), "tunes/Private.png", 5), 1);
    EXPECT_EQ(PermissionsOf("tunes/Private.png"), ownerOnly);
    auto back = ReadPngPixmap("tunes/Private.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(back.get()), PixelsOf(second.get()));
}

struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // each link and the text it holds
    const char* file;                                        // where the links lead, "" for nowhere
    bool fileThere;                                          // the file is there before the save
};

// Saving to a symbolic link writes the file it leads to, beside that file, and the link stays a
// link; a loop of links is not written at all.
TEST_F(PlatformPng, SavingThroughALinkWritesTheFileItLeadsTo) {
    // An absolute path to songs for the case whose link text is absolute.
    const std::string songs = (folder() / "songs").string();
    // Relative link text is resolved from the link's folder, so ../songs/ leads from tunes into
    // songs. The loop case has no file, so its write must return 0.
    const LinkCase cases[] = {
        {"relative", {{"tunes/Relative.png", "../songs/Relative.png"}}, "songs/Relative.png", true},
        {"absolute", {{"tunes/Absolute.png", songs + "/Absolute.png"}}, "songs/Absolute.png", true},
        {"to a file not there yet", {{"tunes/New.png", "../songs/New.png"}}, "songs/New.png", false},
        {"to another link",
         {{"tunes/First.png", "Second.png"}, {"tunes/Second.png", "../songs/Last.png"}},
         "songs/Last.png",
         true},
        {"in a loop", {{"tunes/Loop.png", "Back.png"}, {"tunes/Back.png", "Loop.png"}}, "", false},
    };
    fs::create_directory("songs");
    auto old = NoisePixmap(8, 8);
    auto other = NoisePixmap(6, 7);
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.file;
        if (c.fileThere) {
            // The target exists before the save only where fileThere is set; New.png is created by
            // the save itself.
            ASSERT_EQ(WritePngPixmap(old.get(), file, 5), 1);
        }
        // create_symlink takes the text first and the link path second.
        for (const auto& [link, text] : c.links) fs::create_symlink(text, link);

        // The save names the first link of each case; for a chain, that link leads through the
        // second to the file.
        EXPECT_EQ(WritePngPixmap(other.get(), c.links.front().first, 5), file.empty() ? 0 : 1);

        // Every link is still a link holding its original text, so the save replaced the file
        // behind the links, not the links themselves.
        for (const auto& [link, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link).string(), text) << link;
        }
        if (!file.empty()) {
            auto back = ReadPngPixmap(file);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(PixelsOf(back.get()), PixelsOf(other.get()));
        }
    }
    // Temporaries must be gone both where the links are and where the files they lead to are.
    EXPECT_EQ(LeftOverTemporaries("tunes"), std::vector<std::string>{});
    EXPECT_EQ(LeftOverTemporaries("songs"), std::vector<std::string>{});
}

TEST_F(PlatformPng, ReplacingAFileWritesTheNewPicture) {
    auto first = NoisePixmap(8, 8);
    auto second = TPixmap::Create(2, 3, TPixmap::FORMAT_RGBA8888, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) TPixmap::WritePixel(second.get(), x, y, 0xFF000000u | (x + 1) * 8);
    ASSERT_EQ(WritePngPixmap(first.get(), "tunes/_Play.png", 5), 1);
    ASSERT_EQ(WritePngPixmap(second.get(), "tunes/_Play.png", 5), 1);
    auto back = ReadPngPixmap("tunes/_Play.png");
    ASSERT_NE(back, nullptr);
    // The smaller picture fully replaces the 8 x 8 one; no part of the old one remains.
    EXPECT_EQ(back->width, 2);
    EXPECT_EQ(PixelsOf(back.get()), PixelsOf(second.get()));
}

}  // namespace
