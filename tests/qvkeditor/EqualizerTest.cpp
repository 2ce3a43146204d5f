#include "qvkeditor/effect/Effect_Equalizer.h"
#include "qvkeditor/effect/RbjBandShelf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace Qvk;

struct Coefficients {
    double b0, b1, b2, a1, a2; // normalised by a0
};

// Peaking EQ straight from the RBJ audio-EQ cookbook, with the bandwidth given in octaves.
Coefficients CookbookPeaking(double fs, double f0, double gainDb, double bwOctaves) {
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * f0 / fs;
    const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * bwOctaves * w0 / std::sin(w0));
    const double a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w0) / a0, (1.0 - alpha * a) / a0, -2.0 * std::cos(w0) / a0,
            (1.0 - alpha / a) / a0};
}

TEST(EqualizerTest, BandShelfImpulseResponseMatchesTheCookbook) {
    struct Case {
        double fs, f0, gainDb, bw;
    };
    const Case cases[] = {
        {44100, 500, 12, 1}, {44100, 16, -12, 1}, {48000, 8000, 6, 0.5}, {96000, 1000, -3, 2}, {44100, 250, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fs << " Hz, " << c.f0 << " Hz, " << c.gainDb << " dB, " << c.bw);
        RbjBandShelf filter;
        filter.setup(c.fs, c.f0, c.gainDb, c.bw);
        const Coefficients k = CookbookPeaking(c.fs, c.f0, c.gainDb, c.bw);
        // Reference Direct Form I recursion on an impulse.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int n = 0; n < 64; ++n) {
            const double x = n == 0 ? 1.0 : 0.0;
            const double y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            ASSERT_NEAR(filter.filter(x), y, 1e-12) << "sample " << n;
        }
        // The magnitude at the centre is the gain: |H(e^jw0)| = A^2.
        const double w0 = 2.0 * std::numbers::pi * c.f0 / c.fs;
        const double re = k.b0 + k.b1 * std::cos(w0) + k.b2 * std::cos(2 * w0);
        const double im = -k.b1 * std::sin(w0) - k.b2 * std::sin(2 * w0);
        const double dre = 1.0 + k.a1 * std::cos(w0) + k.a2 * std::cos(2 * w0);
        const double dim = -k.a1 * std::sin(w0) - k.a2 * std::sin(2 * w0);
        EXPECT_NEAR(10.0 * std::log10((re * re + im * im) / (dre * dre + dim * dim)), c.gainDb, 1e-9);
    }

    // reset() clears the state, so the same impulse gives the same response.
    RbjBandShelf filter;
    filter.setup(44100, 1000, 9, 1);
    std::vector<double> first;
    for (int n = 0; n < 32; ++n) {
        first.push_back(filter.filter(n == 0 ? 1.0 : 0.0));
    }
    filter.reset();
    for (int n = 0; n < 32; ++n) {
        ASSERT_DOUBLE_EQ(filter.filter(n == 0 ? 1.0 : 0.0), first[static_cast<size_t>(n)]);
    }
}

// Gain in dB of a 0.25 sine at `hz` on the left side, measured after a 0.1 s settle.
double LeftSineGainDb(Effect_Equalizer& equalizer, double hz, int rate) {
    double inEnergy = 0.0;
    double outEnergy = 0.0;
    for (int i = 0; i < rate; ++i) {
        const auto input = static_cast<float>(0.25 * std::sin(2.0 * std::numbers::pi * hz * i / rate));
        float left = input;
        float right = input;
        equalizer.process(&left, &right, 1);
        if (i > rate / 10) {
            inEnergy += static_cast<double>(input) * input;
            outEnergy += static_cast<double>(left) * left;
        }
    }
    return 10.0 * std::log10(outEnergy / inEnergy);
}

TEST(EqualizerTest, EachBandMovesASineAtItsCentreByItsGain) {
    // A band's peak sits at half its table frequency.
    for (const int rate : {44100, 48000}) {
        for (int band = 0; band < 10; ++band) {
            for (const float gain : {12.0f, -12.0f}) {
                Effect_Equalizer equalizer;
                equalizer.setSampleFreq(rate);
                equalizer.setFreqBandGain(band, gain);
                const double centre = equalizer.getFreqBandHz(band) * 0.5;
                // Neighbours one octave away overlap a little, so allow a few tenths of a dB.
                EXPECT_NEAR(LeftSineGainDb(equalizer, centre, rate), gain, 0.3)
                    << "band " << band << " at " << rate << " Hz, gain " << gain;
            }
        }
    }
}

TEST(EqualizerTest, SidesKeepSeparateFilterStates) {
    Effect_Equalizer equalizer;
    Effect_Equalizer reference;
    for (int band = 0; band < 10; ++band) {
        equalizer.setFreqBandGain(band, band % 2 == 0 ? 9.0f : -6.0f);
        reference.setFreqBandGain(band, band % 2 == 0 ? 9.0f : -6.0f);
    }
    for (int i = 0; i < 20000; ++i) {
        const auto input = static_cast<float>(0.5 * std::sin(i * 0.031) + 0.3 * std::sin(i * 0.77));
        // Left only: the right side stays silent.
        float left = input;
        float right = 0.0f;
        equalizer.process(&left, &right, 1);
        ASSERT_EQ(right, 0.0f) << "frame " << i;
        // And the left output is what it would be with a different signal on the right.
        float refLeft = input;
        float refRight = -0.9f * input + 0.2f;
        reference.process(&refLeft, &refRight, 1);
        ASSERT_EQ(left, refLeft) << "frame " << i;
    }
}

} // namespace
