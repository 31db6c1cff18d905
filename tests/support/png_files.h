// PNG files for the robustness tests: well-formed pictures of any colour type written with
// libpng, and hostile files put together chunk by chunk where libpng would refuse to write them.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace png_files {

constexpr size_t SIGNATURE_BYTES = 8;
constexpr size_t CHUNK_OVERHEAD = 12;  // length, type and checksum around the data
constexpr size_t MEGABYTE = 1 << 20;

// A picture as stored: packed rows without filter bytes, at the file's own bit depth.
struct Picture {
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette picture
    bool transparentColour = false;     // tRNS of a grey or RGB picture
    png_color_16 transparent{};
};

// A picture of one row of packed samples.
inline Picture OneRow(int colourType, int bitDepth, std::vector<uint8_t> row, int width) {
    Picture picture;
    picture.width = width;
    picture.height = 1;
    picture.colourType = colourType;
    picture.bitDepth = bitDepth;
    picture.rows.push_back(std::move(row));
    return picture;
}

inline void ErrorToJump(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void Quiet(png_structp, png_const_charp) {}

// Writes the picture with libpng; false when libpng refused.
inline bool WritePicture(const std::string& path, const Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorToJump, Quiet);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (const std::vector<uint8_t>& row : picture.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 picture.bitDepth, picture.colourType, picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
    if (picture.transparentColour) png_set_tRNS(png, info, nullptr, 0, &picture.transparent);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

inline void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

inline std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", SIGNATURE_BYTES); }

// One chunk with its length and a correct checksum.
inline std::string Chunk(const std::string& type, const std::string& data) {
    std::string chunk;
    PutBigEndian(chunk, static_cast<uint32_t>(data.size()));
    chunk += type + data;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(type.data()), static_cast<uInt>(type.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    PutBigEndian(chunk, static_cast<uint32_t>(crc));
    return chunk;
}

inline std::string Header(uint32_t width, uint32_t height, int bitDepth, int colourType) {
    std::string data;
    PutBigEndian(data, width);
    PutBigEndian(data, height);
    data.push_back(static_cast<char>(bitDepth));
    data.push_back(static_cast<char>(colourType));
    data.append(3, '\0');  // deflate, adaptive filtering, no interlace
    return Chunk("IHDR", data);
}

// Output of one deflate call, all of it.
inline std::string DeflateStep(z_stream& stream, const uint8_t* data, size_t size, int flush) {
    std::string out;
    std::vector<uint8_t> buffer(MEGABYTE);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    do {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        deflate(&stream, flush);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
    } while (stream.avail_out == 0 || stream.avail_in > 0);
    return out;
}

// A zlib stream of data followed by megabytes of zero bytes, without compressing them all: after
// a full flush the compressor refers to nothing earlier, so the blocks of one megabyte of zeros
// can be repeated as they are, and the checksum is combined piece by piece.
inline std::string ZlibWithTrailingZeros(const std::string& data, size_t zeroMegabytes) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    std::string out = DeflateStep(stream, reinterpret_cast<const uint8_t*>(data.data()), data.size(), Z_FULL_FLUSH);
    const std::vector<uint8_t> zeros(MEGABYTE, 0);
    const std::string zeroBlocks = DeflateStep(stream, zeros.data(), zeros.size(), Z_FULL_FLUSH);
    deflateEnd(&stream);

    uLong adler =
        adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const uLong zerosAdler = adler32(adler32(0L, Z_NULL, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    for (size_t i = 0; i < zeroMegabytes; ++i) {
        out += zeroBlocks;
        adler = adler32_combine(adler, zerosAdler, static_cast<z_off_t>(zeros.size()));
    }
    out += std::string("\x03\x00", 2);  // an empty final block with fixed codes
    PutBigEndian(out, static_cast<uint32_t>(adler));
    return out;
}

inline std::string Zlib(const std::string& data) { return ZlibWithTrailingZeros(data, 0); }

// Splits compressed image data into IDAT chunks of the usual size.
inline std::string ImageData(const std::string& compressed) {
    constexpr size_t IDAT_SIZE = 64 * 1024;
    std::string chunks;
    for (size_t at = 0; at < compressed.size(); at += IDAT_SIZE)
        chunks += Chunk("IDAT", compressed.substr(at, IDAT_SIZE));
    return chunks;
}

inline std::string End() { return Chunk("IEND", ""); }

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace png_files
