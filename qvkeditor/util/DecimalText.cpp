#include "qvkeditor/util/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Qvk {

namespace {

// Far below a float's precision (about 6e-8) times the few operations a measure goes through, and far
// above a double's: a value this close under a step is that step.
constexpr double StepTolerance = 1.0e-6;

} // namespace

Orv::U8String DecimalText(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 6);
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const double scaled = std::fabs(value) * static_cast<double>(scale);
    if (!(scaled < 1.0e15)) {
        return Orv::U8String::Format("%.*f", decimals, value);
    }
    const auto steps = static_cast<uint64_t>(std::floor(scaled * (1.0 + StepTolerance)));
    const char* const sign = value < 0.0 && steps > 0 ? "-" : "";
    const auto whole = static_cast<unsigned long long>(steps / scale);
    if (decimals == 0) {
        return Orv::U8String::Format("%s%llu", sign, whole);
    }
    return Orv::U8String::Format("%s%llu.%0*llu", sign, whole, decimals,
                                 static_cast<unsigned long long>(steps % scale));
}

} // namespace Qvk
