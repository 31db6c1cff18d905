// Cost of files built to waste the program's time or memory, beside their plain counterparts:
// - a start song padded with 990 zTXt chunks of 7 MiB of text each (7.7 MB of file) against the
//   same song without them;
// - settings files of N MiB of zero bytes, and of line feeds, read by one settings pass;
// - one instrument sample whose data would decode to far more frames than a sample needs
//   (64 MiB of IMA ADPCM, 64 MiB of 8-bit PCM) against a plain 5-second one, each loaded in a
//   child process of its own: peak_MB is that process's peak resident memory.
// Each runs on the headless platform in a temporary working folder.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program.h"
#include "app/settings.h"
#include "app/song_image.h"
#include "app/state.h"
#include "platform/headless/headless.h"
#include "support/hostile_files.h"

namespace {

namespace fs = std::filesystem;
using namespace hostile_files;

constexpr int TEXT_CHUNKS = 990;
constexpr size_t TEXT_MEGABYTES = 7;  // just under libpng's limit on one chunk's text
constexpr uint32_t MEBIBYTE = 1u << 20;
constexpr uint32_t HUGE_SAMPLE_BYTES = 64 * MEBIBYTE - 1024;  // within the file-size cap
constexpr uint32_t PLAIN_SAMPLE_BYTES = 5 * 48000 * 2;        // 5 s of 16-bit mono at 48 kHz
constexpr double KIB_PER_MB = 1024.0;                         // ru_maxrss is in KiB

// A working folder of its own with a fresh program, removed at the end of the benchmark.
class Workspace {
public:
    Workspace() {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "ostinade-bench-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        fs::create_directories(folder_ / "inst");
        fs::create_directories(folder_ / "tunes");
        fs::current_path(folder_);
        Fresh();
    }
    ~Workspace() {
        DebugFile.reset();
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    static void Fresh() {
        HeadlessReset();
        ResetProgramState();
    }

private:
    fs::path previous_, folder_;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A saved song with a few notes in it, as tunes/Temp.png; with text chunks when asked.
void WriteStartSong(int textChunks) {
    for (int row = 0; row < ROW_COUNT; row += 4) SongData[CellStart(0, 2, row)] = 13;
    SaveSong("Temp");
    if (textChunks > 0)
        WriteBytes("tunes/Temp.png",
                   WithTextChunks(png_files::ReadBytes("tunes/Temp.png"), textChunks, TEXT_MEGABYTES));
}

void LoadStartSong(benchmark::State& state, int textChunks) {
    Workspace workspace;
    WriteStartSong(textChunks);
    for (auto _ : state) {
        SongData.fill(0);
        LoadSong("Temp");
        if (!LastLoadSucceeded) state.SkipWithError("the song did not load");
    }
    state.counters["file_MB"] = double(fs::file_size("tunes/Temp.png")) / MEBIBYTE;
}

void BM_LoadPlainSong(benchmark::State& state) { LoadStartSong(state, 0); }
void BM_LoadSongWithTextChunks(benchmark::State& state) { LoadStartSong(state, TEXT_CHUNKS); }
BENCHMARK(BM_LoadPlainSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSongWithTextChunks)->Unit(benchmark::kMillisecond);

void ReadSettingsOf(benchmark::State& state, char filler) {
    Workspace workspace;
    WriteBytes("Ostinade.ini", std::string(size_t(state.range(0)) * MEBIBYTE, filler));
    for (auto _ : state) ReadSettingsPass1();
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * MEBIBYTE);
}

void BM_SettingsOfZeroBytes(benchmark::State& state) { ReadSettingsOf(state, '\0'); }
void BM_SettingsOfLineFeeds(benchmark::State& state) { ReadSettingsOf(state, '\n'); }
BENCHMARK(BM_SettingsOfZeroBytes)->Arg(1)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsOfLineFeeds)->Arg(1)->Arg(8)->Arg(100)->Unit(benchmark::kMillisecond);

// Loads inst/lead1.wav in a child process, which exits 0 when the sample loaded; the child's
// peak resident memory is the counter.
void LoadSampleInChild(benchmark::State& state, const WavFormat& format, uint32_t dataBytes) {
    Workspace workspace;
    if (!WriteZeroWav("inst/lead1.wav", format, dataBytes)) state.SkipWithError("cannot write the sample");
    double peakMegabytes = 0;
    int loaded = 0;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) _exit(TSound::Load("inst/lead1.wav", TSound::FLAG_LOOP) ? 0 : 1);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        peakMegabytes = double(usage.ru_maxrss) / KIB_PER_MB;
        loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    state.counters["peak_MB"] = peakMegabytes;
    state.counters["loaded"] = loaded;
}

void BM_LoadPlainSample(benchmark::State& state) { LoadSampleInChild(state, {}, PLAIN_SAMPLE_BYTES); }
void BM_LoadHugeImaAdpcmSample(benchmark::State& state) {
    LoadSampleInChild(state, {WAV_IMA_ADPCM, 1, 48000, IMA_BITS}, HUGE_SAMPLE_BYTES);
}
void BM_LoadHuge8BitSample(benchmark::State& state) {
    LoadSampleInChild(state, {WAV_PCM, 1, 48000, 8}, HUGE_SAMPLE_BYTES);
}
BENCHMARK(BM_LoadPlainSample)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadHugeImaAdpcmSample)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadHuge8BitSample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
