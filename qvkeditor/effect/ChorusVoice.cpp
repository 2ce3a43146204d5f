/*
 * Produces one stereo chorus voice sample by sample. init must run first: it centres both delay
 * lines near 6 ms, with a sweep of 90 % of that and opposite LFO directions. For each line,
 * process reads an interpolated sample from the ring buffer, writes the input plus feedback, and
 * pans a mix of the dry and delayed signal into both outputs.
 */
#include "qvkeditor/effect/ChorusVoice.h"

#include <algorithm>

namespace Qvk {

void ChorusVoice::init(float sampleRate) {
    for (int k = 0; k < 2; ++k) {
        Line& line = m_lines[k];
        line.sampleRate = sampleRate;
        line.buffer.fill(0.0f);
        line.writeIndex = 0;
        line.delaySamples = 1;
        line.feedback = 0.2f;
        line.lfo = 0.0f;
        // At 44100 Hz the centre is 265.7 samples and the depth 239.1, so the delay sweeps between
        // about 26.6 and 504.8 samples.
        line.centre = 0.006025f * sampleRate;
        // The two lines sweep in opposite directions so that their pans spread the voice into stereo.
        const float step = std::clamp(1.2f / sampleRate, -0.25f, 0.25f);
        line.increment = k == 0 ? step : -step;
        line.depth = 0.9f * line.centre;
        line.fraction = 0.0f;
    }
    m_level = 0.5f;
    m_pan[0] = 0.25f;
    m_pan[1] = 0.75f;
    m_wet = 1.0f;
    m_outLeft = 0.0f;
    m_outRight = 0.0f;
}

float ChorusVoice::process(float input) {
    float accLeft = 0.0f;
    float accRight = 0.0f;
    for (int k = 0; k < 2; ++k) {
        Line& line = m_lines[k];
        line.lfo += line.increment;
        if (line.lfo > 1.0f) {
            // The value reflects past the bound: 1.0003 becomes 0.9997, and the direction flips.
            line.lfo = 2.0f - line.lfo;
            line.increment = -line.increment;
        } else if (line.lfo < -1.0f) {
            line.lfo = -2.0f - line.lfo;
            line.increment = -line.increment;
        }
        const float delay = line.depth * line.lfo + line.centre;
        const int whole = static_cast<int>(delay);
        line.delaySamples = whole < BufferLength ? whole : BufferLength - 1;
        line.fraction = delay - static_cast<float>(whole);
        const int w = line.writeIndex;
        const float a = line.buffer[static_cast<size_t>((w + line.delaySamples) % BufferLength)];
        const float b = line.buffer[static_cast<size_t>((w + line.delaySamples + 1) % BufferLength)];
        const float y = a + (b - a) * line.fraction;
        line.buffer[static_cast<size_t>(w)] = line.feedback * y + input;
        // The write index moves backwards, so index w + d holds the sample written d steps ago.
        line.writeIndex = (w + BufferLength - 1) % BufferLength;
        const float mixed = (y + input) * 0.5f;
        accLeft += (1.0f - m_pan[k]) * mixed;
        accRight += m_pan[k] * mixed;
    }
    // For a steady input x, feedback 0.2 settles y at 1.25x, so mixed is 1.125x. Each pan pair
    // sums to 1, so with m_wet at 1 both outputs are 0.5 × 1.125x = 0.5625x.
    m_outLeft = (m_level * accLeft - input) * m_wet + input;
    m_outRight = (m_level * accRight - input) * m_wet + input;
    return m_outLeft;
}

} // namespace Qvk
