#include "sound_data.h"

#include <algorithm>

#include "filter_design.h"

namespace {

// New frames filtered side by side: the taps run across a block, which the compiler spreads over
// vector lanes.
constexpr int COPY_BLOCK_FRAMES = 64;
constexpr int COPY_TILE_BLOCKS = 64;  // blocks of one channel whose input is split by phase at a time

// Frames of copy k that the interpolation may read: the pad before, every frame at or before
// the sound's last frame, and the pad after.
int64_t CopyFrameCount(int64_t frames, int k) { return SAMPLE_PAD_BEFORE + ((frames - 1) >> k) + 1 + SAMPLE_PAD_AFTER; }

// The sound's own frames in copy k, pads not counted.
int64_t CopyBodyFrames(int64_t frames, int k) { return ((frames - 1) >> k) + 1; }

// Copy 0: the sound itself between its pads: wrapped frames for a loop, silence for a one-shot.
// Frames decoded with room to spare are padded where they lie.
SampleFrames PaddedOriginal(SampleFrames frames, int channels, int64_t count, bool looping) {
    auto pad = [&](int64_t from, int64_t to) {
        std::vector<float> values;
        for (int64_t i = from; i < to; ++i) {
            int64_t wrapped = i % count;
            if (wrapped < 0) wrapped += count;
            for (int c = 0; c < channels; ++c)
                values.push_back(looping ? frames[size_t(wrapped * channels + c)] : 0.0f);
        }
        return values;
    };
    const std::vector<float> before = pad(-SAMPLE_PAD_BEFORE, 0);
    const std::vector<float> after = pad(count, count + SAMPLE_PAD_AFTER);
    frames.insert(frames.begin(), before.begin(), before.end());
    frames.insert(frames.end(), after.begin(), after.end());
    return frames;
}

// Frame i of one channel of a copy as the next copy's filter sees it beyond the copy's own
// frames: wrapped for a loop (exact when the loop's length is a multiple of the decimation), the
// copy's pads and then silence for a one-shot.
float CopyFrameAt(const float* origin, int channels, int channel, int64_t body, bool looping, int64_t i) {
    if (i >= 0 && i < body) return origin[i * channels + channel];
    if (looping) {
        i %= body;
        if (i < 0) i += body;
        return origin[i * channels + channel];
    }
    if (i >= -SAMPLE_PAD_BEFORE && i < body + SAMPLE_PAD_AFTER) return origin[i * channels + channel];
    return 0.0f;
}

// Frame j of copy k (pads included) is the filter centred on frame factor * (j - SAMPLE_PAD_BEFORE)
// of copy k - 1. A tile of copy k - 1 at a time is split by phase (frame index modulo the
// factor), so that every tap reads a run of consecutive frames for a whole block of new frames,
// from a split small enough to stay in the cache.
SampleFrames DecimatedCopy(const TSoundData& sound, int k) {
    constexpr int64_t TILE_FRAMES = COPY_TILE_BLOCKS * COPY_BLOCK_FRAMES;
    constexpr int64_t PHASE_LENGTH = TILE_FRAMES + PHASE_TAPS;
    const int channels = sound.channels;
    const float* before = sound.CopyOrigin(k - 1);
    const int64_t beforeBody = CopyBodyFrames(sound.frames, k - 1);
    const int64_t total = CopyFrameCount(sound.frames, k);
    const int64_t first = -int64_t(SAMPLE_PAD_BEFORE) * SAMPLE_COPY_FACTOR - CASCADE_HALF_TAPS;
    const CascadeFilter& filter = TheCascadeFilter();

    SampleFrames copy(size_t(total * channels));
    std::vector<float> phases(size_t(SAMPLE_COPY_FACTOR * PHASE_LENGTH));
    for (int c = 0; c < channels; ++c) {
        for (int64_t tile = 0; tile < total; tile += TILE_FRAMES) {
            const int64_t start = first + tile * SAMPLE_COPY_FACTOR;
            for (int64_t m = 0; m < SAMPLE_COPY_FACTOR * PHASE_LENGTH; ++m)
                phases[size_t((m % SAMPLE_COPY_FACTOR) * PHASE_LENGTH + m / SAMPLE_COPY_FACTOR)] =
                    CopyFrameAt(before, channels, c, beforeBody, sound.loopPadding, start + m);
            const int64_t tileEnd = std::min(total, tile + TILE_FRAMES);
            for (int64_t from = tile; from < tileEnd; from += COPY_BLOCK_FRAMES) {
                float sums[COPY_BLOCK_FRAMES] = {};
                for (int p = 0; p < SAMPLE_COPY_FACTOR; ++p) {
                    const float* line = phases.data() + p * PHASE_LENGTH + (from - tile);
                    for (int s = 0; s < PHASE_TAPS; ++s) {
                        const float tap = filter.phase[size_t(p)][size_t(s)];
                        const float* x = line + s;
                        for (int b = 0; b < COPY_BLOCK_FRAMES; ++b) sums[b] += tap * x[b];
                    }
                }
                const int64_t count = std::min<int64_t>(COPY_BLOCK_FRAMES, tileEnd - from);
                for (int64_t b = 0; b < count; ++b) copy[size_t((from + b) * channels + c)] = sums[b];
            }
        }
    }
    return copy;
}

int CopiesNeeded(int rate, int deviceRate) {
    const double highestStep = SAMPLE_HIGHEST_PLANNED_RATE * rate / std::max(1, deviceRate);
    int copies = 1;
    while (copies < SAMPLE_MAX_COPIES && SAMPLE_COPY_STEP_LIMIT * double(1 << (copies - 1)) < highestStep) ++copies;
    return copies;
}

}  // namespace

std::shared_ptr<TSoundData> MakeSoundOriginal(SampleFrames frames, int channels, int rate, bool looping,
                                              int deviceRate) {
    if (channels < 1 || channels > 2 || rate <= 0) return nullptr;
    const int64_t count = int64_t(frames.size()) / channels;
    if (count <= 0) return nullptr;
    frames.resize(size_t(count * channels));
    auto data = std::make_shared<TSoundData>();
    data->channels = channels;
    data->rate = rate;
    data->frames = count;
    data->loopPadding = looping;
    data->plannedCopies = CopiesNeeded(rate, deviceRate);
    data->copies[0] = PaddedOriginal(std::move(frames), channels, count, looping);
    data->ready.store(1, std::memory_order_release);
    return data;
}

bool MakeNextCopy(TSoundData& sound) {
    const int k = sound.ReadyCopies();
    if (k < 1 || k >= sound.plannedCopies) return false;
    sound.copies[size_t(k)] = DecimatedCopy(sound, k);
    sound.ready.store(k + 1, std::memory_order_release);
    return true;
}

std::shared_ptr<TSoundData> MakeSoundData(const std::vector<float>& frames, int channels, int rate, bool looping,
                                          int deviceRate) {
    auto data = MakeSoundOriginal(SampleFrames(frames.begin(), frames.end()), channels, rate, looping, deviceRate);
    if (data)
        while (MakeNextCopy(*data)) {}
    return data;
}
