// Feeds arbitrary bytes as the text of a spin box's field, as it is read when the user confirms it: the
// integer reading must agree with strtoll in base 10 (which saturates the same way) and the clamp must
// land inside the limits; the double reading must agree with strtod in the "C" locale; a value written
// with any number of decimals must read back.
#include "fuzz/FuzzSupport.h"
#include "orvgui/controls/SSpinBoxNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using Orv::SSpinBoxNumber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 12) {
        return 0;
    }
    // The field's text is a C string: everything up to the first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* begin = text.c_str();

    char* end = nullptr;
    const long long reference = std::strtoll(begin, &end, 10);
    const std::optional<int64_t> read = SSpinBoxNumber::ReadInt(begin);
    FuzzSupport::Check(read.has_value() == (end != begin));
    if (read) {
        FuzzSupport::Check(*read == reference);
        const int32_t clamped = SSpinBoxNumber::Clamp(*read, -100, 100);
        FuzzSupport::Check(clamped >= -100 && clamped <= 100);
    }

    const double referenceDouble = std::strtod(begin, &end); // the tests and fuzzers run in the "C" locale
    const std::optional<double> readDouble = SSpinBoxNumber::ReadDouble(begin);
    FuzzSupport::Check(readDouble.has_value() == (end != begin));
    if (readDouble) {
        FuzzSupport::Check(std::isnan(*readDouble) ? std::isnan(referenceDouble) : *readDouble == referenceDouble);
        const double clamped = SSpinBoxNumber::Clamp(*readDouble, -1.0, 1.0);
        FuzzSupport::Check(clamped >= -1.0 && clamped <= 1.0);
        const int16_t decimals = size > 0 ? static_cast<int16_t>(static_cast<int8_t>(data[0])) : 2;
        const Orv::U8String written = SSpinBoxNumber::WriteDouble(*readDouble, decimals, true, Orv::U8String(" x"));
        FuzzSupport::Check(SSpinBoxNumber::ReadDouble(written.data()).has_value());
    }
    return 0;
}
