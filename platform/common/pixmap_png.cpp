// Pixmaps and their PNG files, through libpng. Reading decodes every colour type to 8-bit RGBA;
// writing produces a plain RGBA file and replaces the target only once the file is complete.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "file_replacement.h"
#include "platform/platform.h"
#include "png_reading.h"
#include "regular_file.h"

namespace {

constexpr int PNG_SIGNATURE_BYTES = 8;
constexpr size_t CHUNK_HEADER_BYTES = 8;    // the data's length and the chunk's name
constexpr size_t CHUNK_CHECKSUM_BYTES = 4;  // after the data
constexpr size_t FEED_BYTES = 64 * 1024;    // read from the file at a time
constexpr int BYTES_PER_PIXEL = 4;
constexpr int LARGEST_PIXMAP_SIDE = 1 << 15;
// Chunks other than the image data larger than this are refused rather than allocated.
constexpr png_alloc_size_t LARGEST_CHUNK_BYTES = 8u << 20;
constexpr int ALL_BUT_THE_PICTURE_CHUNKS = -1;  // png_set_keep_unknown_chunks' count for that
constexpr int LOWEST_LEVEL = 0, HIGHEST_LEVEL = 9;
constexpr uint32_t OPAQUE = 0xFF;

// libpng reports through these: no text on the terminal, and errors return to the setjmp point.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct DecodeResult {
    png_uint_32 maxSide = 0;
    png_uint_32 width = 0, height = 0;
    bool hadAlpha = false;
    int lastPass = 0;              // 0, or 6 for an interlaced picture
    bool rowsComplete = false;     // the last row of the last pass has arrived
    std::vector<uint32_t> pixels;  // AARRGGBB, decoded straight into place
    std::vector<png_byte> feed;    // bytes on their way from the file to libpng
};

DecodeResult* ResultOf(png_structp png) { return static_cast<DecodeResult*>(png_get_progressive_ptr(png)); }

bool TakePixelMemory(DecodeResult* result, size_t pixels) {
    try {
        result->pixels.resize(pixels);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Called once every chunk before the image data is in, before any pixel memory is taken; libpng
// has refused a header beyond the size limits by then.
void OnPictureInfo(png_structp png, png_infop info) {
    DecodeResult* result = ResultOf(png);
    png_uint_32 width, height;
    int bitDepth, colourType;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (width > result->maxSide || height > result->maxSide) png_error(png, "picture too large");
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    result->hadAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTransparency) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    // Rows decode straight into the pixmap's AARRGGBB words: blue, green, red, alpha in memory on
    // a little-endian machine, alpha first on a big-endian one.
    constexpr bool littleEndian = std::endian::native == std::endian::little;
    if (!result->hadAlpha) png_set_filler(png, OPAQUE, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (littleEndian) {
        png_set_bgr(png);
    } else if (result->hadAlpha) {
        png_set_swap_alpha(png);
    }
    result->lastPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * BYTES_PER_PIXEL)
        png_error(png, "unexpected row size");
    if (!TakePixelMemory(result, static_cast<size_t>(width) * height)) png_error(png, "out of memory");
    result->width = width;
    result->height = height;
}

// Each pass of an interlaced picture brings its own pixels of a row (or none) to merge in.
void OnPictureRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
    DecodeResult* result = ResultOf(png);
    if (y >= result->height) return;
    png_progressive_combine_row(
        png, reinterpret_cast<png_bytep>(result->pixels.data() + static_cast<size_t>(y) * result->width), row);
    if (pass == result->lastPass && y == result->height - 1) result->rowsComplete = true;
}

// Where the bytes handed to libpng stand in the file: the signature, a chunk's header, or a
// chunk's data with its checksum. Bytes go over one part at a time, so the end of the chunk that
// completes the picture is known.
struct FileLayout {
    enum Part { SIGNATURE, HEADER, BODY };
    Part part = SIGNATURE;
    uint64_t left = PNG_SIGNATURE_BYTES;  // bytes of the part still to come
    png_byte header[CHUNK_HEADER_BYTES];
    size_t headerBytes = 0;

    void Pass(const png_byte* bytes, size_t count) {
        if (part == HEADER) {
            std::memcpy(header + headerBytes, bytes, count);
            headerBytes += count;
        }
        left -= count;
    }
    void NextPart() {
        if (part == HEADER) {
            part = BODY;
            left = uint64_t(png_get_uint_32(header)) + CHUNK_CHECKSUM_BYTES;
        } else {
            part = HEADER;
            left = CHUNK_HEADER_BYTES;
            headerBytes = 0;
        }
    }
};

// Hands the file to libpng until the picture is complete: its last row has arrived and the
// chunk that carried it has ended with a correct checksum. Nothing after that chunk is read,
// neither more image data (a few megabytes of it can inflate to gigabytes of zeros) nor the end
// chunk; inside it, libpng inflates no more than one row past the picture.
// No C++ object with a destructor here: libpng may longjmp out of png_process_data.
bool FeedPicture(png_structp png, png_infop info, int fd, DecodeResult* result) {
    FileLayout layout;
    png_byte* const buffer = result->feed.data();
    for (;;) {
        const ssize_t got = ::read(fd, buffer, result->feed.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // the file ended (or failed) before the picture was whole
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(static_cast<size_t>(got) - at, layout.left));
            png_process_data(png, info, buffer + at, count);
            layout.Pass(buffer + at, count);
            at += count;
            if (layout.left > 0) continue;
            if (layout.part == FileLayout::BODY && result->rowsComplete) return true;
            layout.NextPart();
        }
    }
}

// Plain locals only from here to the setjmp point; every C++ object lives in result, so libpng's
// longjmp skips no destructor.
bool DecodePng(int fd, DecodeResult* result) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The header's size is checked against these before any pixel memory is taken.
    png_set_user_limits(png, result->maxSide, result->maxSide);
    png_set_chunk_malloc_max(png, LARGEST_CHUNK_BYTES);
    // Only IHDR, PLTE, tRNS, IDAT and IEND are read (the count -1 says so): texts, profiles and
    // the rest are passed over undecompressed, since a picture is read for its pixels alone and
    // no transform here looks at gamma, chromaticity or a background. Otherwise a few megabytes
    // of compressed text chunks, each inflating to the limit above, cost seconds at every read.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, ALL_BUT_THE_PICTURE_CHUNKS);
    png_set_progressive_read_fn(png, result, OnPictureInfo, OnPictureRow, nullptr);
    const bool complete = FeedPicture(png, info, fd, result);
    png_destroy_read_struct(&png, &info, nullptr);
    return complete;
}

bool IsUsablePixmap(const TPixmap* pixmap) {
    return pixmap && pixmap->width > 0 && pixmap->height > 0 &&
           pixmap->pixels.size() == static_cast<size_t>(pixmap->width) * pixmap->height;
}

bool EncodePng(FILE* file, const TPixmap* pixmap, int level, std::vector<png_byte>* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixmap->width), static_cast<png_uint_32>(pixmap->height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, std::clamp(level, LOWEST_LEVEL, HIGHEST_LEVEL));
    png_write_info(png, info);
    for (int y = 0; y < pixmap->height; ++y) {
        const uint32_t* source = pixmap->pixels.data() + static_cast<size_t>(y) * pixmap->width;
        for (int x = 0; x < pixmap->width; ++x) {
            const uint32_t argb = source[x];
            png_byte* out = row->data() + static_cast<size_t>(x) * BYTES_PER_PIXEL;
            out[0] = static_cast<png_byte>(argb >> 16);
            out[1] = static_cast<png_byte>(argb >> 8);
            out[2] = static_cast<png_byte>(argb);
            out[3] = static_cast<png_byte>(argb >> 24);
        }
        png_write_row(png, row->data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Hands the encoded bytes to the system through a stream of its own, so fd stays open. 0 when
// written, else the system's error (a full disk shows at a write or at the closing).
int WritePngTo(int fd, const TPixmap* pixmap, int level) {
    const int own = ::dup(fd);
    if (own < 0) return errno;
    FILE* file = ::fdopen(own, "wb");
    if (!file) {
        const int error = errno;
        ::close(own);
        return error;
    }
    std::vector<png_byte> row(static_cast<size_t>(pixmap->width) * BYTES_PER_PIXEL);
    errno = 0;
    const bool encoded = EncodePng(file, pixmap, level, &row);
    const int encodeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (encoded && closed) return 0;
    if (!encoded) return encodeError != 0 ? encodeError : EIO;
    return errno;
}

int LastError = 0;  // why the latest WritePngPixmap or ReadPngPixmap failed

}  // namespace

std::shared_ptr<TPixmap> TPixmap::Create(int width, int height, int, int) {
    if (width <= 0 || height <= 0 || width > LARGEST_PIXMAP_SIDE || height > LARGEST_PIXMAP_SIDE) return nullptr;
    auto pixmap = std::make_shared<TPixmap>();
    pixmap->width = width;
    pixmap->height = height;
    pixmap->pixels.assign(static_cast<size_t>(width) * height, 0);
    return pixmap;
}

uint32_t TPixmap::ReadPixel(const TPixmap* pixmap, int x, int y) {
    if (!IsUsablePixmap(pixmap) || x < 0 || y < 0 || x >= pixmap->width || y >= pixmap->height) return 0;
    return pixmap->pixels[static_cast<size_t>(y) * pixmap->width + x];
}

void TPixmap::WritePixel(TPixmap* pixmap, int x, int y, uint32_t argb) {
    if (!IsUsablePixmap(pixmap) || x < 0 || y < 0 || x >= pixmap->width || y >= pixmap->height) return;
    pixmap->pixels[static_cast<size_t>(y) * pixmap->width + x] = argb;
}

DecodedPicture ReadPngPicture(const std::string& path, int maxSide) {
    DecodedPicture picture;
    LastError = 0;
    if (maxSide <= 0) return picture;
    // Only a regular file: a FIFO in the song folder would hold the program in open().
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) {
        LastError = errno;
        return picture;
    }
    DecodeResult decoded;
    decoded.maxSide = static_cast<png_uint_32>(std::min(maxSide, LARGEST_PIXMAP_SIDE));
    decoded.feed.resize(FEED_BYTES);
    const bool complete = DecodePng(fd, &decoded);
    ::close(fd);
    if (!complete) {
        LastError = NOT_PICTURE_ERROR;
        return picture;
    }
    auto pixmap = std::make_shared<TPixmap>();
    pixmap->width = static_cast<int>(decoded.width);
    pixmap->height = static_cast<int>(decoded.height);
    pixmap->pixels = std::move(decoded.pixels);
    picture.pixmap = std::move(pixmap);
    picture.hadAlpha = decoded.hadAlpha;
    return picture;
}

std::shared_ptr<TPixmap> ReadPngPixmap(const std::string& path, int maxSide) {
    return ReadPngPicture(path, maxSide).pixmap;
}

int WritePngPixmap(const TPixmap* pixmap, const std::string& path, int level) {
    LastError = 0;
    if (!IsUsablePixmap(pixmap) || path.empty()) return 0;
    FileReplacement replacement(path);
    if (replacement.Fd() >= 0)
        if (const int error = WritePngTo(replacement.Fd(), pixmap, level)) replacement.Fail(error);
    const bool written = replacement.Finish();
    LastError = replacement.Error();
    return written ? 1 : 0;
}

int LastFileError() { return LastError; }
