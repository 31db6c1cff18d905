// The mixer's interpolation between the frames of a copy: 4-point Catmull-Rom. The padding every
// copy carries covers its reach, so the mixer never tests bounds.
#pragma once

// Frames of padding around every copy, at least the interpolation's reach on either side: a
// looping sound is padded with its own wrapped frames, a one-shot with silence.
constexpr int SAMPLE_PAD_BEFORE = 1;
constexpr int SAMPLE_PAD_AFTER = 3;

// Catmull-Rom through x1..x2 with the outer neighbours x0 and x3, at t in [0, 1).
inline float Cubic(float x0, float x1, float x2, float x3, float t) {
    float a = 0.5f * (x3 - x0) + 1.5f * (x1 - x2);
    float b = x0 - 2.5f * x1 + 2.0f * x2 - 0.5f * x3;
    float c = 0.5f * (x2 - x0);
    return ((a * t + b) * t + c) * t + x1;
}

// One channel at t in [0, 1) past frame f[0]; the channel's frames lie Channels apart.
template <int Channels>
inline float InterpolateFrame(const float* f, float t) {
    return Cubic(f[-Channels], f[0], f[Channels], f[2 * Channels], t);
}
