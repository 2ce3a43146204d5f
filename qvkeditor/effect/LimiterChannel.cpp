/*
 * Per-sample engine of one limiter side. configure turns times into sample counts and places each
 * ring buffer's read index that many slots behind its write index. process then runs these steps
 * in order: sliding-window peak, limiting gain, two release stages, two exact moving sums, and
 * finally the delayed input scaled by the gain. configure must run before process; the attack
 * count starts at -1, so the first configure always restarts the engine.
 */
#include "qvkeditor/effect/LimiterChannel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qvk {

namespace {

// a + b with the smaller addend first cut (toward zero) to a whole multiple of the larger's last bit, so
// that every addition is exact and subtracting the same values later returns the sum to exactly 0.
double ExactAdd(double a, double b) {
    const bool aLarger = std::fabs(a) >= std::fabs(b);
    const double larger = aLarger ? a : b;
    const double smaller = aLarger ? b : a;
    // |smaller| is at most |larger|, so a zero larger means both are zero.
    if (larger == 0.0) {
        return smaller;
    }
    int exponent = 0;
    std::frexp(larger, &exponent);
    // frexp gives larger = m·2^e with m in [0.5, 1), so with 53 mantissa bits the last bit is
    // worth 2^(e-53). For example, 1.0 gives e = 1 and a quantum of 2^-52.
    const double quantum = std::ldexp(1.0, exponent - 53);
    return larger + std::trunc(smaller / quantum) * quantum;
}

// In C++, % keeps the dividend's sign. For example, Wrap(-3, 10) gives -3 % 10 = -3, and adding 10
// returns 7.
int Wrap(int index, int size) {
    index %= size;
    return index < 0 ? index + size : index;
}

} // namespace

// read trails write by the window length set in configure, so the entry at read is the one leaving
// as the new one arrives. Each buffer slot holds exactly what its value added to the sum.
double LimiterChannel::MovingSum::push(double value) {
    const int size = static_cast<int>(buffer.size());
    const double leaving = buffer[static_cast<size_t>(read)];
    const double before = sum;
    sum = ExactAdd(sum, value);
    // What the sum actually gained is what must leave it again later.
    buffer[static_cast<size_t>(write)] = sum - before;
    // The clamp keeps the sum from going below zero.
    sum = std::max(0.0, ExactAdd(sum, -leaving));
    write = (write + 1) % size;
    read = (read + 1) % size;
    return sum;
}

// The queue has two slots more than BufferSize, as the member's comment explains.
LimiterChannel::LimiterChannel()
    : m_history(HistorySize, 0.0f), m_queue(BufferSize + 2, 0.0f), m_delay(BufferSize, 0.0f) {
    m_sum1.buffer.assign(BufferSize, 0.0);
    m_sum2.buffer.assign(BufferSize, 0.0);
}

// The read and write indices keep their positions, so the distances set by configure stay valid.
// The release stages are left for the caller to set.
void LimiterChannel::restart() {
    std::fill(m_history.begin(), m_history.end(), 0.0f);
    m_queueFront = 0;
    m_queueCount = 0;
    for (MovingSum* sum : {&m_sum1, &m_sum2}) {
        std::fill(sum->buffer.begin(), sum->buffer.end(), 0.0);
        sum->sum = 0.0;
    }
    m_lastOut = 0.0;
    std::fill(m_delay.begin(), m_delay.end(), 0.0f);
}

void LimiterChannel::clearState(float threshold) {
    restart();
    m_stage1 = threshold;
    m_stage2 = threshold;
}

void LimiterChannel::configure(int rate, float attack, float hold, float release, float threshold) {
    int attackSamples = static_cast<int>(static_cast<float>(rate) * attack);
    // Rounding an odd count up makes it even, so 5 becomes 6. half is then exact, and the two
    // averaging windows of half + 1 and half samples together span 2·half, which equals the delay
    // length.
    if (attackSamples % 2 != 0) {
        ++attackSamples;
    }
    const int holdSamples = static_cast<int>(static_cast<float>(rate) * hold);
    if (attackSamples != m_attackSamples || holdSamples != m_holdSamples) {
        m_attackSamples = attackSamples;
        m_holdSamples = holdSamples;
        restart();
        m_stage1 = threshold;
        m_stage2 = threshold;
    }

    // cutoff = 1/release Hz. A release of 0 gives an infinite cutoff, which fails the test, so the
    // coefficient becomes 1 and the stages follow at once. For a 1 s release at 44100 Hz the
    // coefficient is about 1.42e-4 per sample.
    const double cutoff = 1.0 / static_cast<double>(release);
    if (cutoff < static_cast<double>(rate) / 2.0) {
        const double c = 1.0 - std::cos(2.0 * std::numbers::pi * cutoff / static_cast<double>(rate));
        m_releaseCoeff = static_cast<float>(std::sqrt((c + 2.0) * c) - c);
    } else {
        m_releaseCoeff = 1.0f;
    }
    m_limit = threshold;

    const int half = std::max(0, m_attackSamples / 2);
    m_windowLength = std::clamp(m_attackSamples + m_holdSamples, 0, HistorySize);
    m_historyRead = Wrap(m_historyWrite - m_windowLength, HistorySize);
    m_averageLength = half;
    // A steady target t returns unchanged. For example, with half = 3 the scale is 1/12; the first
    // sum over 4 samples gives t/3, and the second over 3 samples gives t.
    m_scale = half > 0 ? 1.0 / (static_cast<double>(half) * static_cast<double>(half + 1)) : 1.0;
    const int length1 = std::min(half + 1, BufferSize);
    const int length2 = std::min(half, BufferSize);
    m_sum1.read = Wrap(m_sum1.write - length1, BufferSize);
    m_sum2.read = Wrap(m_sum2.write - length2, BufferSize);
    m_delayLength = std::clamp(m_attackSamples, 0, BufferSize);
    m_delayRead = Wrap(m_delayWrite - m_delayLength, BufferSize);
}

float LimiterChannel::process(float input, float ceiling, float threshold) {
    // Sliding-window maximum of |input| over the attack and hold time.
    const float level = std::fabs(input);
    float peak = level;
    if (m_windowLength > 0) {
        const int queueSize = static_cast<int>(m_queue.size());
        // Back candidates smaller than the new level can never again be the maximum while the new
        // level is in the window. Equal values stay, so duplicates leave one at a time.
        while (m_queueCount > 0 &&
               m_queue[static_cast<size_t>((m_queueFront + m_queueCount - 1) % queueSize)] < level) {
            --m_queueCount;
        }
        m_queue[static_cast<size_t>((m_queueFront + m_queueCount) % queueSize)] = level;
        ++m_queueCount;
        const float leaving = m_history[static_cast<size_t>(m_historyRead)];
        m_history[static_cast<size_t>(m_historyWrite)] = level;
        m_historyWrite = (m_historyWrite + 1) % HistorySize;
        m_historyRead = (m_historyRead + 1) % HistorySize;
        // The front leaves only when it is the value dropping out of the history. The count test
        // always keeps the new level in the queue.
        if (m_queueCount > 1 && m_queue[static_cast<size_t>(m_queueFront)] == leaving) {
            m_queueFront = (m_queueFront + 1) % queueSize;
            --m_queueCount;
        }
        peak = m_queue[static_cast<size_t>(m_queueFront)];
    }

    // For example, a peak of 2.0 with a limit of 0.5 gives a gain of 0.25.
    const float gain = peak > m_limit ? m_limit / peak : 1.0f;

    // Release: a falling gain is followed at once, a rising one with the release time.
    const float a = std::min(m_stage1, gain);
    m_stage1 = a + m_releaseCoeff * (gain - a);
    const float b = std::min(m_stage2, gain);
    m_stage2 = b + m_releaseCoeff * (m_stage1 - b);
    // Taking the minimum with gain lets a new drop reach the averages without waiting on the
    // release.
    const float target = std::min(gain, m_stage2);

    // Two-stage moving average; the output uses the previous sample's result.
    double smoothed = target;
    if (m_averageLength > 0) {
        const double sum1 = m_sum1.push(m_scale * static_cast<double>(target));
        const double sum2 = m_sum2.push(sum1);
        smoothed = m_lastOut;
        m_lastOut = sum2;
    }

    float delayed = input;
    // The input comes out m_delayLength samples late, so the gain dip computed from the window
    // already covers a peak when that peak leaves the delay.
    if (m_delayLength > 0) {
        delayed = m_delay[static_cast<size_t>(m_delayRead)];
        m_delay[static_cast<size_t>(m_delayWrite)] = input;
        m_delayWrite = (m_delayWrite + 1) % BufferSize;
        m_delayRead = (m_delayRead + 1) % BufferSize;
    }

    // With the same threshold as in configure, a limited peak reaches delayed·smoothed ≈
    // threshold, and dividing by it lands that peak on ceiling. For example, threshold 0.5 and
    // ceiling 0.9 turn an input peak of 1.0 into 0.9.
    const float output =
        static_cast<float>(static_cast<double>(delayed) * smoothed / static_cast<double>(std::min(threshold, 1.0f))) *
        ceiling;
    return std::clamp(output, -ceiling, ceiling);
}

} // namespace Qvk
