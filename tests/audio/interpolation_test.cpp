#include <gtest/gtest.h>

#include <vector>

#include "platform/common/interpolation.h"

namespace {

// Frames as a copy carries them: the padding before, then frames 0, 1, 2 ..., then the padding
// after, each channel's value at frame f given by its function of f (padding included, as a
// looping copy wraps into it).
template <typename ValueOf>
std::vector<float> PaddedFrames(int frames, int channels, ValueOf valueOf) {
    std::vector<float> padded;
    for (int frame = -SAMPLE_PAD_BEFORE; frame < frames + SAMPLE_PAD_AFTER; ++frame)
        for (int channel = 0; channel < channels; ++channel) padded.push_back(valueOf(frame, channel));
    return padded;
}

TEST(Interpolation, PassesThroughTheFramesAndFollowsAStraightLine) {
    const std::vector<float> line = PaddedFrames(2, 1, [](int frame, int) { return -1.0f + 2.0f * frame; });
    const float* at = line.data() + SAMPLE_PAD_BEFORE;  // frame 0
    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f}) EXPECT_FLOAT_EQ(InterpolateFrame<1>(at, t), -1.0f + 2.0f * t) << t;
    EXPECT_FLOAT_EQ(InterpolateFrame<1>(at + 1, 0.0f), 1.0f);
}

TEST(Interpolation, EachStereoChannelReadsOnlyItsOwnFrames) {
    // The left side rises by one a frame; the right stays at 9.
    const std::vector<float> frames =
        PaddedFrames(2, 2, [](int frame, int channel) { return channel == 0 ? float(frame) : 9.0f; });
    const float* at = frames.data() + 2 * SAMPLE_PAD_BEFORE;  // frame 0, left
    EXPECT_FLOAT_EQ(InterpolateFrame<2>(at, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(InterpolateFrame<2>(at + 1, 0.5f), 9.0f);
}

}  // namespace
