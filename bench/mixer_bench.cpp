// Cost of the mixer per voice and output frame (the figure to keep under 20 ns), measured over
// 8 looping voices and one device buffer of 256 frames, at the rates that select each
// band-limited copy; one buffer with every voice idle; and the cost of preparing a sound with
// all its copies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/common/audio_device.h"
#include "platform/common/mixer.h"
#include "platform/headless/headless.h"
#include "support/wav_bytes.h"

namespace {

constexpr int VOICES = 8;
constexpr int BUFFER_FRAMES = 256;
constexpr int LOOP_FRAMES = 88064;  // the length of the bundled melodic loops
constexpr double PI = 3.14159265358979323846;

std::vector<float> Loop(int channels) {
    std::vector<float> frames(size_t(LOOP_FRAMES) * channels);
    for (int i = 0; i < LOOP_FRAMES; ++i)
        for (int c = 0; c < channels; ++c)
            frames[size_t(i) * channels + c] = float(0.5 * std::sin(2.0 * PI * 960.0 * (i + c) / LOOP_FRAMES));
    return frames;
}

// What the device granted, as the program would see it: the headless device grants the request.
std::string DeviceLabel() {
    const std::string path = (std::filesystem::temp_directory_path() / "ostinade-bench.wav").string();
    WriteFileBytes(path, WavFileBytes(WavFormat{}, std::string(2, '\0')));  // one silent frame: opens the device
    HeadlessReset();
    TSound::Load(path, TSound::FLAG_ONCE);
    std::filesystem::remove(path);
    return "device rate " + std::to_string(AudioOutputRate()) + " Hz (headless: the request)";
}

void StartVoices(Mixer& mixer, const TSoundData* sound, float rate) {
    for (int v = 0; v < VOICES; ++v) {
        MixerCommand command;
        command.voice = uint16_t(v);
        command.kind = MixerCommand::Claim;
        mixer.Queue().Push(command);
        command.kind = MixerCommand::Rate;
        command.value = rate * (1.0f + 0.01f * v);
        mixer.Queue().Push(command);
        command.kind = MixerCommand::Pan;
        command.value = -0.35f + 0.1f * v;
        mixer.Queue().Push(command);
        command.kind = MixerCommand::Start;
        command.sound = sound;
        command.looping = true;
        mixer.Queue().Push(command);
    }
}

// args: rate x 1000, channels, ramping (a new volume on every voice at every buffer)
void MixVoices(benchmark::State& state) {
    static const std::string label = DeviceLabel();
    const float rate = float(state.range(0)) / 1000.0f;
    const int channels = int(state.range(1));
    const bool ramping = state.range(2) != 0;
    auto mixer = std::make_unique<Mixer>();
    mixer->SetDeviceRate(48000);
    auto sound = MakeSoundData(Loop(channels), channels, 48000, true, 48000);
    StartVoices(*mixer, sound.get(), rate);
    std::vector<float> out(BUFFER_FRAMES * 2);
    float volume = 1.0f;
    for (auto _ : state) {
        if (ramping) {
            volume = volume > 0.5f ? 0.4f : 0.9f;
            for (int v = 0; v < VOICES; ++v) {
                MixerCommand command;
                command.kind = MixerCommand::Volume;
                command.voice = uint16_t(v);
                command.value = volume;
                mixer->Queue().Push(command);
            }
        }
        mixer->Render(out.data(), BUFFER_FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["per_voice_frame"] = benchmark::Counter(
        double(VOICES) * BUFFER_FRAMES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(label);
}

BENCHMARK(MixVoices)
    ->ArgNames({"rate_x1000", "channels", "ramping"})
    ->Args({1000, 1, 0})
    ->Args({1498, 1, 0})
    ->Args({2996, 1, 0})
    ->Args({8473, 1, 0})
    ->Args({250, 1, 0})
    ->Args({1000, 1, 1})
    ->Args({1000, 2, 0})
    ->Args({8473, 2, 1});

// One device buffer while every voice is idle: what the device thread costs at rest.
void RenderSilence(benchmark::State& state) {
    auto mixer = std::make_unique<Mixer>();
    mixer->SetDeviceRate(48000);
    std::vector<float> out(BUFFER_FRAMES * 2);
    for (auto _ : state) {
        mixer->Render(out.data(), BUFFER_FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(RenderSilence);

// Preparing a sound with all its copies: the sound itself, made at load, and the copies for high
// rates, which the copy thread filters once, each from the one before.
void PrepareSound(benchmark::State& state) {
    const bool looping = state.range(0) != 0;
    const std::vector<float> frames = Loop(1);
    for (auto _ : state) benchmark::DoNotOptimize(MakeSoundData(frames, 1, 48000, looping, 48000));
    state.counters["per_frame"] = benchmark::Counter(
        double(LOOP_FRAMES), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(PrepareSound)->ArgName("looping")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
