// Cost of loading the instrument bank as start-up does: the 42 bundled samples of the program
// folder through LoadInstruments, on the main thread (what stands between exec and the first
// frame), then until the copy thread has made every band-limited copy; and the parts of it:
// decoding the files alone, and making the copies alone. Start-up loads in a new process, where
// every page of sample memory is touched for the first time, so the bank is also loaded in a
// child process of its own per iteration (page_faults: the main thread's minor faults). The folder
// is the build's program folder beside this executable, or the one named by
// OSTINADE_PROGRAM_FOLDER.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <vector>

#include "app/instruments.h"
#include "app/state.h"
#include "platform/common/copy_worker.h"
#include "platform/common/mixer.h"
#include "platform/common/wav.h"
#include "platform/headless/headless.h"

namespace {

constexpr int DRUM_KITS = 4, LEADS = 3, ACCOMPANIMENTS = 3, BASSES = 4;  // the bundled bank
constexpr int DRUM_HITS = 8;
constexpr int BANK_FILES = DRUM_KITS * DRUM_HITS + LEADS + ACCOMPANIMENTS + BASSES;
constexpr int DEVICE_RATE = 48000;

std::filesystem::path ProgramFolder() {
    if (const char* named = std::getenv("OSTINADE_PROGRAM_FOLDER")) return named;
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "ostinade";
}

// Works in the program folder, as the program does; false when it holds no bank.
bool EnterProgramFolder(benchmark::State& state) {
    const std::filesystem::path folder = ProgramFolder();
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error || !std::filesystem::exists("inst/d1-1.wav")) {
        state.SkipWithError(("no instrument bank in " + folder.string() + " (set OSTINADE_PROGRAM_FOLDER)").c_str());
        return false;
    }
    return true;
}

int LoadedSamples() {
    int loaded = 0;
    for (const auto& sound : SampleBank) loaded += sound ? 1 : 0;
    return loaded;
}

void StartFresh(benchmark::State& state) {
    state.PauseTiming();
    HeadlessReset();
    ResetProgramState();
    state.ResumeTiming();
}

// The bank's files, as LoadInstruments names them.
std::vector<std::string> BankPaths() {
    std::vector<std::string> paths;
    for (int kit = 1; kit <= DRUM_KITS; ++kit)
        for (int hit = 1; hit <= DRUM_HITS; ++hit)
            paths.push_back("inst/d" + std::to_string(kit) + "-" + std::to_string(hit) + ".wav");
    const std::pair<const char*, int> melodic[] = {{"lead", LEADS}, {"accompany", ACCOMPANIMENTS}, {"bass", BASSES}};
    for (const auto& [stem, count] : melodic)
        for (int variant = 1; variant <= count; ++variant)
            paths.push_back(std::string("inst/") + stem + std::to_string(variant) + ".wav");
    return paths;
}

void CountSamples(benchmark::State& state) {
    if (LoadedSamples() != BANK_FILES) state.SkipWithError("not every sample of the bank loaded");
    state.counters["samples"] = LoadedSamples();
}

// The main thread's share of start-up.
void LoadInstrumentBank(benchmark::State& state) {
    if (!EnterProgramFolder(state)) return;
    for (auto _ : state) {
        StartFresh(state);
        LoadInstruments(DRUM_KITS, LEADS, ACCOMPANIMENTS, BASSES);
    }
    CountSamples(state);
}

// From the first load until the copy thread has made the last copy.
void LoadInstrumentBankWithCopies(benchmark::State& state) {
    if (!EnterProgramFolder(state)) return;
    for (auto _ : state) {
        StartFresh(state);
        LoadInstruments(DRUM_KITS, LEADS, ACCOMPANIMENTS, BASSES);
        FinishCopies();
    }
    CountSamples(state);
}

void DecodeInstrumentFiles(benchmark::State& state) {
    if (!EnterProgramFolder(state)) return;
    const std::vector<std::string> paths = BankPaths();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            DecodedWav wav;
            if (!DecodeWavFile(path, wav)) state.SkipWithError(("cannot decode " + path).c_str());
            benchmark::DoNotOptimize(wav.frames.data());
        }
    }
}

// The copy thread's work for the whole bank, done here on one thread.
void MakeBankCopies(benchmark::State& state) {
    if (!EnterProgramFolder(state)) return;
    struct Decoded {
        DecodedWav wav;
        bool looping;
    };
    std::vector<Decoded> bank;
    for (const std::string& path : BankPaths()) {
        Decoded decoded{{}, path.find("/d") == std::string::npos};
        if (!DecodeWavFile(path, decoded.wav)) state.SkipWithError(("cannot decode " + path).c_str());
        bank.push_back(std::move(decoded));
    }
    int64_t copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::shared_ptr<TSoundData>> sounds;
        for (const Decoded& d : bank)
            sounds.push_back(MakeSoundOriginal(d.wav.frames, d.wav.channels, d.wav.rate, d.looping, DEVICE_RATE));
        state.ResumeTiming();
        for (const auto& sound : sounds)
            while (MakeNextCopy(*sound)) ++copies;
    }
    state.counters["copies"] = benchmark::Counter(double(copies), benchmark::Counter::kAvgIterations);
}

struct ChildFigures {
    double loadSeconds = 0.0;
    double copiesSeconds = 0.0;  // from the first load until the last copy is made
    long pageFaults = 0;
    int samples = 0;
};

[[noreturn]] void LoadInChild(int out) {
    using Clock = std::chrono::steady_clock;
    ChildFigures figures;
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    const Clock::time_point start = Clock::now();
    LoadInstruments(DRUM_KITS, LEADS, ACCOMPANIMENTS, BASSES);
    const Clock::time_point loaded = Clock::now();
    getrusage(RUSAGE_THREAD, &after);
    FinishCopies();
    figures.loadSeconds = std::chrono::duration<double>(loaded - start).count();
    figures.copiesSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.pageFaults = after.ru_minflt - before.ru_minflt;
    figures.samples = LoadedSamples();
    const bool written = write(out, &figures, sizeof figures) == ssize_t(sizeof figures);
    _exit(written ? 0 : 1);
}

void LoadInstrumentBankInNewProcess(benchmark::State& state) {
    if (!EnterProgramFolder(state)) return;
    HeadlessReset();
    ResetProgramState();
    ChildFigures sum;
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return state.SkipWithError("no pipe");
        const pid_t child = fork();
        if (child == 0) LoadInChild(pipeEnds[1]);
        close(pipeEnds[1]);
        ChildFigures figures;
        const bool read_ = read(pipeEnds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!read_ || status != 0 || figures.samples != BANK_FILES)
            return state.SkipWithError("the child process did not load the whole bank");
        state.SetIterationTime(figures.loadSeconds);
        sum.copiesSeconds += figures.copiesSeconds;
        sum.pageFaults += figures.pageFaults;
    }
    const double runs = double(state.iterations());
    state.counters["until_copies_ms"] = 1000.0 * sum.copiesSeconds / runs;
    state.counters["page_faults"] = double(sum.pageFaults) / runs;
}

BENCHMARK(LoadInstrumentBankInNewProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(LoadInstrumentBank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadInstrumentBankWithCopies)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeInstrumentFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MakeBankCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
