// Text forms of the widget library's style values from untrusted text (style sheets, widget attributes,
// JSON values): the transition list, the render transform and the background size accept or refuse any
// input without fault, and once a value has been through its text form, writing and reading it again
// changes nothing.
#include "orvgui/style/SBackgroundSize.h"
#include "orvgui/style/SRenderTransform.h"
#include "orvgui/style/STransitions.h"

#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

template <typename T> void RoundTrip(const Orv::U8String& text) {
    T value;
    if (!value.fromString(text)) {
        return;
    }
    T settled;
    FuzzSupport::Check(settled.fromString(value.toString()));
    const Orv::U8String written = settled.toString();
    T back;
    FuzzSupport::Check(back.fromString(written));
    FuzzSupport::Check(std::strcmp(back.toString().data(), written.data()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Orv::U8String text(bytes.c_str());
    RoundTrip<Orv::STransitions>(text);
    RoundTrip<Orv::SRenderTransform>(text);
    RoundTrip<Orv::SBackgroundSize>(text);
    return 0;
}
