#pragma once

#include <cstdint>
#include <vector>

namespace Qvk {

// One side of the look-ahead peak limiter: delays the signal by the attack time, follows the peak of the
// coming samples with a sliding-window maximum, turns it into a gain that keeps peaks at the threshold,
// smooths the gain with a two-stage release filter and a two-stage moving average. All buffers are
// allocated once by the constructor; processing allocates nothing.
class LimiterChannel {
public:
    static constexpr int HistorySize = 65537;
    static constexpr int BufferSize = 65536;

    LimiterChannel();

    // rate: Hz; attack, hold, release: seconds; threshold: linear. A change of the attack or hold sample
    // count restarts the engine from silence.
    void configure(int rate, float attack, float hold, float release, float threshold);
    // One sample; ceiling and threshold are the effect's linear values. The result lies in
    // [-ceiling, ceiling].
    float process(float input, float ceiling, float threshold);
    // Back to silence as after a restart of the engine: the buffers emptied, the release stages at the
    // threshold (linear); the configuration stays.
    void clearState(float threshold);

private:
    // A moving sum over the last `length` values, kept exact so that it returns to 0.
    struct MovingSum {
        std::vector<double> buffer;
        int write = 0;
        int read = 0;
        double sum = 0.0;
        double push(double value);
    };

    void restart();

    int32_t m_attackSamples = -1;
    int32_t m_holdSamples = -1;
    float m_limit = 1.0f;

    std::vector<float> m_history;
    int m_historyWrite = 0;
    int m_historyRead = 0;
    int m_windowLength = 0;
    // Candidates for the window maximum, non-increasing from front to back (a ring; two spare slots
    // because it briefly holds the window plus the new value).
    std::vector<float> m_queue;
    int m_queueFront = 0;
    int m_queueCount = 0;

    double m_scale = 0.0;
    MovingSum m_sum1;
    MovingSum m_sum2;
    int m_averageLength = 0;
    double m_lastOut = 0.0;

    float m_releaseCoeff = 1.0f;
    float m_stage1 = 1.0f;
    float m_stage2 = 1.0f;

    std::vector<float> m_delay;
    int m_delayWrite = 0;
    int m_delayRead = 0;
    int m_delayLength = 0;
};

} // namespace Qvk
