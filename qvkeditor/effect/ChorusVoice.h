#pragma once

#include <array>

namespace Qvk {

// One side of the chorus: two modulated delay lines with feedback, spread over both outputs.
class ChorusVoice {
public:
    // sampleRate: Hz.
    void init(float sampleRate);
    // One input sample; returns the left output.
    float process(float input);
    float getLeft() const { return m_outLeft; }
    float getRight() const { return m_outRight; }

private:
    static constexpr int BufferLength = 2400;

    struct Line {
        float sampleRate = 44100.0f;
        float lfo = 0.0f;       // -1 to 1
        float increment = 0.0f; // lfo change per sample
        float depth = 0.0f;     // samples
        float feedback = 0.2f;
        float centre = 0.0f; // samples
        float fraction = 0.0f;
        int writeIndex = 0;
        int delaySamples = 1;
        std::array<float, BufferLength> buffer{};
    };

    Line m_lines[2];
    float m_level = 0.5f;
    float m_pan[2] = {0.25f, 0.75f};
    float m_wet = 1.0f;
    float m_outLeft = 0.0f;
    float m_outRight = 0.0f;
};

} // namespace Qvk
