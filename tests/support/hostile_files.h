// Files built to cost the program time or memory out of proportion to their size: WAV samples
// whose data decodes to far more frames than a sample needs, song pictures padded with
// compressed text chunks, settings files of zero bytes. Shared by the robustness tests and the
// benchmarks that measure the same files.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/png_files.h"
#include "support/wav_bytes.h"

namespace hostile_files {

constexpr uint16_t WAV_IMA_ADPCM = 0x11;
constexpr uint16_t IMA_BITS = 4;
constexpr uint16_t IMA_BLOCK_BYTES_PER_CHANNEL = 256;
constexpr uint32_t IMA_HEADER_BYTES_PER_CHANNEL = 4;  // the predictor and step index of a block

// The header of a WAV file whose data chunk holds dataBytes bytes (to follow the returned
// bytes); an IMA ADPCM format gets its block size and the extension that states its frames.
inline std::string WavHeader(WavFormat format, uint32_t dataBytes) {
    if (format.encoding == WAV_IMA_ADPCM) {
        format.blockAlign = IMA_BLOCK_BYTES_PER_CHANNEL * format.channels;
        const uint32_t headerBytes = IMA_HEADER_BYTES_PER_CHANNEL * format.channels;
        format.extension.clear();
        PutLittle(format.extension, 2, 2);  // the size of the extension
        PutLittle(format.extension, (format.blockAlign - headerBytes) * 8 / (IMA_BITS * format.channels) + 1,
                  2);  // frames a block
    }
    return WavHeaderBytes(format, dataBytes);  // the bytes a second are near enough for ADPCM: nothing reads them
}

// A WAV file of dataBytes bytes of zeros, without writing them: the file is extended past its
// header, so a file of tens of megabytes costs the disk nothing. Zeros are valid frames of
// every encoding here. False when it could not be made.
inline bool WriteZeroWav(const std::string& path, const WavFormat& format, uint32_t dataBytes) {
    const std::string header = WavHeader(format, dataBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    ok = ok && ::ftruncate(fd, static_cast<off_t>(header.size() + dataBytes)) == 0;
    return ::close(fd) == 0 && ok;
}

// The picture's own chunks with the given chunks between its header and the rest.
inline std::string WithChunksAfterHeader(const std::string& png, const std::string& chunks) {
    using namespace png_files;
    const size_t headerEnd = SIGNATURE_BYTES + CHUNK_OVERHEAD + 13;  // IHDR holds 13 bytes
    return png.substr(0, headerEnd) + chunks + png.substr(headerEnd);
}

// The picture with count zTXt chunks after its header, each inflating to megabytesEach
// megabytes of text.
inline std::string WithTextChunks(const std::string& png, int count, size_t megabytesEach) {
    using namespace png_files;
    const std::string chunk = Chunk("zTXt", std::string("Comment\0\0", 9) + ZlibWithTrailingZeros("", megabytesEach));
    std::string chunks;
    chunks.reserve(chunk.size() * size_t(count));
    for (int i = 0; i < count; ++i) chunks += chunk;
    return WithChunksAfterHeader(png, chunks);
}

}  // namespace hostile_files
