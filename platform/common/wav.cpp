#include "wav.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "regular_file.h"

namespace {

constexpr int STEREO_CHANNELS = 2;
constexpr char RIFF_NAME[] = "RIFF", WaveName[] = "WAVE", FormatName[] = "fmt ", DataName[] = "data";
constexpr size_t NAME_BYTES = sizeof RIFF_NAME - 1;
constexpr size_t RIFF_HEADER_BYTES = 12;  // "RIFF", the length of the rest, "WAVE"
constexpr size_t CHUNK_HEADER_BYTES = 8;  // a chunk's name and the length of its data
constexpr size_t LENGTH_OFFSET = 4;       // of the length, in a chunk's header
constexpr int LENGTH_BYTES = 4;           // little-endian
constexpr int BITS_PER_BYTE = 8;
constexpr uint32_t FORMAT_BYTES = 16;  // the format chunk's fields common to every encoding
constexpr size_t BITS_OFFSET = 14;     // of the bits per sample, in the format chunk's data
constexpr size_t READ_STEP = 1 << 20;

// Frees SDL's buffer of the file's data on every way out.
struct WavBuffer {
    Uint8* bytes = nullptr;
    ~WavBuffer() { SDL_FreeWAV(bytes); }
};

// The whole file, when it is a regular file of at most LARGEST_WAV_FILE_BYTES: a FIFO among the
// instruments would hold start-up in open().
bool ReadSampleFile(const std::string& path, std::vector<Uint8>& bytes) {
    uint64_t size = 0;
    const int fd = OpenRegularFileForReading(path, &size);
    if (fd < 0) return false;
    bool ok = size <= LARGEST_WAV_FILE_BYTES;
    if (ok) bytes.resize(size);
    size_t have = 0;
    while (ok && have < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + have, std::min(READ_STEP, bytes.size() - have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;  // the file was cut while we read it: what is there is the file
        have += size_t(got);
    }
    ::close(fd);
    bytes.resize(have);
    return ok;
}

// A chunk's length cut to the bytes that follow its header in the file; the length it keeps.
uint32_t CapChunkLength(std::vector<Uint8>& bytes, size_t chunk) {
    Uint8* field = bytes.data() + chunk + LENGTH_OFFSET;
    uint32_t length = 0;
    for (int i = 0; i < LENGTH_BYTES; ++i) length |= uint32_t(field[i]) << (BITS_PER_BYTE * i);
    const size_t present = bytes.size() - chunk - CHUNK_HEADER_BYTES;
    if (length <= present) return length;
    length = uint32_t(present);
    for (int i = 0; i < LENGTH_BYTES; ++i) field[i] = Uint8(length >> (BITS_PER_BYTE * i));
    return length;
}

bool NameIs(const std::vector<Uint8>& bytes, size_t at, const char* name) {
    return std::memcmp(bytes.data() + at, name, NAME_BYTES) == 0;
}

// What the format and data chunks say, taken at their most costly should there be several.
struct WavLayout {
    bool hasFormat = false, hasData = false;
    uint32_t bitsPerSample = UINT32_MAX;  // of one channel's value in the file: the fewest named
    uint32_t dataBytes = 0;               // the longest data chunk
};

// SDL takes every chunk's length on trust and reserves that much memory before it reads the
// chunk, so a file of a few bytes could claim gigabytes. In our copy of the file no length
// claims more than the file holds; a header that overstates its data (a recorder that died
// before it wrote the length) still plays the frames that are there.
WavLayout CapChunkLengths(std::vector<Uint8>& bytes) {
    WavLayout layout;
    const auto startsWith = [&bytes](const char* name) { return bytes.size() >= NAME_BYTES && NameIs(bytes, 0, name); };
    size_t chunk = bytes.size();  // no chunks: SDL refuses the file
    if (startsWith(RIFF_NAME) && bytes.size() >= CHUNK_HEADER_BYTES) {
        CapChunkLength(bytes, 0);
        chunk = RIFF_HEADER_BYTES;
    } else if (startsWith(WaveName)) {
        chunk = NAME_BYTES;  // SDL also reads a file that lost its RIFF header
    }
    while (chunk + CHUNK_HEADER_BYTES <= bytes.size()) {
        const uint32_t length = CapChunkLength(bytes, chunk);
        if (NameIs(bytes, chunk, FormatName) && length >= FORMAT_BYTES) {
            const Uint8* bits = bytes.data() + chunk + CHUNK_HEADER_BYTES + BITS_OFFSET;
            layout.bitsPerSample =
                std::min(layout.bitsPerSample, uint32_t(bits[0]) | uint32_t(bits[1]) << BITS_PER_BYTE);
            layout.hasFormat = true;
        }
        if (NameIs(bytes, chunk, DataName)) {
            layout.dataBytes = std::max(layout.dataBytes, length);
            layout.hasData = true;
        }
        chunk += CHUNK_HEADER_BYTES + length + (length & 1);  // chunks start at even offsets
    }
    return layout;
}

// The most values (frames times channels) the data can decode to: each value takes
// bitsPerSample bits of it, whatever the encoding (4 for ADPCM, whose block headers only make
// the frames fewer). 0 when SDL would find no frames at all.
uint64_t MostDecodedValues(const WavLayout& layout) {
    if (!layout.hasFormat || !layout.hasData) return 0;
    return uint64_t(layout.dataBytes) * BITS_PER_BYTE / std::max<uint32_t>(layout.bitsPerSample, 1);
}

}  // namespace

bool DecodeWavFile(const std::string& path, DecodedWav& wav, int spareFrames, uint64_t largestValues) {
    std::vector<Uint8> bytes;
    if (!ReadSampleFile(path, bytes)) return false;
    // Before SDL decodes: a file within the size limit can still decode to four times its size
    // and more (ADPCM to 16 bits, then everything to floats).
    if (MostDecodedValues(CapChunkLengths(bytes)) > largestValues) return false;
    SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (file == nullptr) return false;
    SDL_AudioSpec format{};
    WavBuffer buffer;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(file, 1, &format, &buffer.bytes, &length) == nullptr) return false;
    if (format.channels < 1 || format.freq <= 0) return false;

    const int channels = format.channels == 1 ? 1 : STEREO_CHANNELS;
    const int inFrameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
    const Uint32 frames = length / Uint32(inFrameBytes);
    if (frames == 0) return false;

    SDL_AudioCVT convert;
    const int needed = SDL_BuildAudioCVT(&convert, format.format, format.channels, format.freq, AUDIO_F32SYS,
                                         Uint8(channels), format.freq);
    if (needed < 0) return false;
    // Converted where the frames will stay: SDL works in place in a buffer of len_mult times the
    // input, and the room to spare follows the frames.
    const Uint32 inBytes = frames * Uint32(inFrameBytes);
    const size_t workBytes = size_t(inBytes) * size_t(convert.len_mult > 1 ? convert.len_mult : 1);
    const size_t spare = size_t(spareFrames > 0 ? spareFrames : 0) * size_t(channels);
    SampleFrames converted((workBytes + sizeof(float) - 1) / sizeof(float) + spare);
    std::memcpy(converted.data(), buffer.bytes, inBytes);
    int outBytes = int(inBytes);
    if (needed == 1) {
        convert.buf = reinterpret_cast<Uint8*>(converted.data());
        convert.len = int(inBytes);
        if (SDL_ConvertAudio(&convert) != 0) return false;
        outBytes = convert.len_cvt;
    }
    const size_t samples = size_t(outBytes) / sizeof(float) / size_t(channels) * size_t(channels);
    if (samples == 0) return false;
    converted.resize(samples);
    wav.values = uint64_t(frames) * format.channels;
    wav.frames = std::move(converted);
    wav.channels = channels;
    wav.rate = format.freq;
    return true;
}
