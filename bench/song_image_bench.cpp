// Saving and loading a whole song image (512 x 512 pixels, 262,144 values): what the Save
// command and every song start cost. Run in a temporary working folder of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/song_image.h"
#include "app/state.h"
#include "platform/headless/headless.h"

namespace fs = std::filesystem;

namespace {

// A working folder with tunes/ for the length of the run.
struct WorkingFolder {
    fs::path previous = fs::current_path();
    fs::path folder;
    WorkingFolder() {
        std::string pattern = (fs::temp_directory_path() / "ostinade-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        fs::create_directories(folder / "tunes");
        fs::current_path(folder);
    }
    ~WorkingFolder() {
        fs::current_path(previous);
        fs::remove_all(folder);
    }
};

// Every value of every channel and column set, as in a song filled to the brim: the worst case
// for the compressor.
void FillDensely() {
    uint32_t state = 2024;
    for (int& value : SongData) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<int>(state >> 27);
    }
}

// A song as one is written: the five played channels hold notes on every other row with a
// volume now and then; the stored-only channels and columns are empty.
void FillLikeASong() {
    SongData.fill(0);
    for (int pattern = 0; pattern < PatternCount; ++pattern)
        for (int channel = 0; channel < ChannelCount; ++channel)
            for (int row = 0; row < ROW_COUNT; row += 2) {
                const int cell = CellStart(pattern, channel, row);
                SongData[cell] = (pattern * 7 + channel * 5 + row) % 30 + 1;
                SongData[cell + 1] = row % 8 == 0 ? 30 : 0;
                SongData[cell + 2] = row % 16 == 6 ? 1 : 0;
                SongData[cell + 3] = row % 16 == 6 ? 9 : 0;
            }
}

void Prepare(bool dense) {
    HeadlessReset();
    ResetProgramState();
    if (dense)
        FillDensely();
    else
        FillLikeASong();
}

void BM_SaveSong(benchmark::State& state) {
    const WorkingFolder folder;
    Prepare(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(SaveSong("Bench"));
    state.counters["bytes"] = static_cast<double>(fs::file_size("tunes/Bench.png"));
}

void BM_LoadSong(benchmark::State& state) {
    const WorkingFolder folder;
    Prepare(state.range(0) != 0);
    if (!SaveSong("Bench")) state.SkipWithError("the song could not be saved");
    for (auto _ : state) {
        LoadSong("Bench");
        benchmark::DoNotOptimize(SongData[0]);
    }
    if (!LastLoadSucceeded) state.SkipWithError("the song did not load");
}

// Argument 1: every value set; 0: a typical song.
BENCHMARK(BM_SaveSong)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadSong)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
