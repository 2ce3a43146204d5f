#pragma once

#include "orvcore/container/SArray.h"

namespace Qvk {

// Frames per second sampled while a project plays, for the exit report: one sample (1 / the frame's time)
// after each 3 s of playing, at most 500 samples. GUI thread only.
class FrameRateSampler {
public:
    static constexpr float SampleInterval = 3.0f; // seconds of playing between samples
    static constexpr int MaxSamples = 500;

    // One frame of `delta` seconds; counts only while `playing`. A frame without time (delta <= 0) is
    // skipped: it says nothing about the frame rate.
    void addFrame(float delta, bool playing);
    // The mean of the samples rounded to the nearest integer, halves away from zero; 0 without samples.
    int getAverage() const;
    const Orv::SArray<float>& getSamples() const { return m_samples; }

private:
    Orv::SArray<float> m_samples;
    float m_sampling_time = 0.0f; // seconds of playing since the last sample
};

} // namespace Qvk
