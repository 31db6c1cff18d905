#include <gtest/gtest.h>

#include "platform/common/interpolation.h"

namespace {

// Frames at 0, 1, 2 ... of a straight line, a frame of padding before as the copies carry it.
TEST(Interpolation, PassesThroughTheFramesAndFollowsAStraightLine) {
    const float line[] = {-3.0f, -1.0f, 1.0f, 3.0f, 5.0f};  // 2 per frame
    const float* at = line + SamplePadBefore;
    for (const float t : {0.0f, 0.25f, 0.5f, 0.75f}) EXPECT_FLOAT_EQ(InterpolateFrame<1>(at, t), -1.0f + 2.0f * t) << t;
    EXPECT_FLOAT_EQ(InterpolateFrame<1>(at + 1, 0.0f), 1.0f);
}

TEST(Interpolation, EachStereoChannelReadsOnlyItsOwnFrames) {
    const float frames[] = {0.0f, 9.0f, 1.0f, 9.0f, 2.0f, 9.0f, 3.0f, 9.0f};  // left rises, right stays
    const float* at = frames + 2 * SamplePadBefore;
    EXPECT_FLOAT_EQ(InterpolateFrame<2>(at, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(InterpolateFrame<2>(at + 1, 0.5f), 9.0f);
}

}  // namespace
