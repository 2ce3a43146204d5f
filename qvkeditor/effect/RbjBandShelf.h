#pragma once

namespace Qvk {

// Peaking ("band shelf") biquad from the RBJ audio-EQ cookbook, bandwidth in octaves, run in Direct Form
// I in double precision.
class RbjBandShelf {
public:
    // sampleRate and centreHz: Hz; gainDb: dB (0 is flat); bandwidth: octaves. Keeps the filter's state.
    void setup(double sampleRate, double centreHz, double gainDb, double bandwidth);
    double filter(double input);
    void reset();

private:
    double m_b0 = 1.0;
    double m_b1 = 0.0;
    double m_b2 = 0.0;
    double m_a1 = 0.0;
    double m_a2 = 0.0;
    double m_x1 = 0.0;
    double m_x2 = 0.0;
    double m_y1 = 0.0;
    double m_y2 = 0.0;
};

} // namespace Qvk
