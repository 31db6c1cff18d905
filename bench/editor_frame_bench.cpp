// The cost of one pass of the program's own frame loop on the headless platform, with the demo
// song loaded: a frame whose picture changed (the cursor moved, so everything is rasterized
// anew) and a frame at rest (drawn, recorded and compared, nothing rasterized). The virtual
// clock makes the loop's wait free, so the figures are the loop's CPU cost alone.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>

#include "app/program.h"
#include "app/state.h"
#include "platform/headless/headless.h"

namespace {

// The program folder the build laid out, where the demo song and the icon strip are.
void StartInProgramFolder() {
    HeadlessReset();
    ResetProgramState();
    if (const char* folder = std::getenv("OSTINADE_PROGRAM_DIR")) std::filesystem::current_path(folder);
    StartUp();
    RunFrame();
}

void BM_EditorFrameAtRest(benchmark::State& state) {
    StartInProgramFolder();
    for (auto _ : state) RunFrame();
    state.counters["rasterized"] = HeadlessFramesPresented();
}
BENCHMARK(BM_EditorFrameAtRest)->Unit(benchmark::kMicrosecond);

// At rest with a song name of 10 MB: the File label shows only its first characters, so the
// frame should cost what it costs with a short name.
constexpr size_t LONG_NAME_BYTES = 10 * 1024 * 1024;

void BM_EditorFrameAtRestLongName(benchmark::State& state) {
    StartInProgramFolder();
    TuneName.assign(LONG_NAME_BYTES, 'n');
    RunFrame();
    for (auto _ : state) RunFrame();
    state.counters["rasterized"] = HeadlessFramesPresented();
}
BENCHMARK(BM_EditorFrameAtRestLongName)->Unit(benchmark::kMicrosecond);

void BM_EditorFrameChanged(benchmark::State& state) {
    StartInProgramFolder();
    for (auto _ : state) {
        HeadlessTapKey(VK_DOWN);
        RunFrame();
    }
    state.counters["rasterized"] = HeadlessFramesPresented();
}
BENCHMARK(BM_EditorFrameChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
