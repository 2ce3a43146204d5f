#pragma once

#include <memory>
#include <vector>

namespace stk {
class Delay;
class OnePole;
} // namespace stk

namespace Qvk {

// Freeverb-style reverberator: per side eight low-pass-feedback combs and four all-passes, fed with the
// mono sum of the input through a high-cut filter. The right side's delays are 23 samples (at 44100 Hz)
// longer. Built for one sample rate; a new rate needs a new model.
class ReverbModel {
public:
    // rate: Hz. Wet 1, dry 0, width 1, room 0.84, damping 0.2, high cut off (13500 cents), lines cleared.
    explicit ReverbModel(int rate);
    ~ReverbModel();
    ReverbModel(const ReverbModel& other);
    ReverbModel& operator=(const ReverbModel& other);
    ReverbModel(ReverbModel&& other) noexcept;
    ReverbModel& operator=(ReverbModel&& other) noexcept;

    // One frame in place.
    void process(float& left, float& right);
    // Empties the lines and clears the filters' memories: the reverberation ends at once; settings stay.
    void clearState();

    // Comb feedback (0.7 to 0.98 for room 0 to 1).
    float getRoomSize() const { return m_roomSize; }
    void setRoomSize(float roomSize);
    float getDamp() const { return m_damp; }
    void setDamp(float damp);
    float getWet() const { return m_wet; }
    void setWet(float wet);
    float getDry() const { return m_dry; }
    void setDry(float dry) { m_dry = dry; }
    float getWidth() const { return m_width; }
    void setWidth(float width);
    // 0 about 19.9 kHz, 0.5 about 3 kHz, 1 about 466 Hz; negative: off. Keeps the filter's state.
    float getHighCut() const { return m_highCut; }
    void setHighCut(float highCut);
    int getSampleRate() const { return m_sampleRate; }
    // Delay length in samples of comb (0-7) or all-pass (8-11) line `index` of `side` (0 left, 1 right).
    unsigned long getDelayLength(int side, int index) const;

private:
    static constexpr int Combs = 8;
    static constexpr int AllPasses = 4;

    struct Side {
        std::vector<std::unique_ptr<stk::Delay>> combDelays;
        std::vector<std::unique_ptr<stk::OnePole>> combFilters;
        std::vector<std::unique_ptr<stk::Delay>> allPassDelays;
    };

    void update();
    void setHighCutCents(double cents);
    void copyFrom(const ReverbModel& other);
    float processSide(Side& side, double input);

    float m_gain = 0.015f;
    float m_roomSize = 0.84f;
    float m_damp = 0.2f;
    float m_wet = 1.0f;
    float m_dry = 0.0f;
    float m_wet1 = 0.0f;
    float m_wet2 = 0.0f;
    float m_width = 1.0f;
    Side m_sides[2];
    float m_highCut = 0.0f;
    int m_sampleRate = 44100;
    double m_a0 = 0.0;
    double m_a1 = 0.0;
    double m_b1 = 0.0;
    double m_b2 = 0.0;
    double m_z1 = 0.0;
    double m_z2 = 0.0;
    bool m_highCutActive = false;
};

} // namespace Qvk
