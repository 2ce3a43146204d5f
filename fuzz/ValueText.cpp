// Text forms of the value types from untrusted text (style sheets, widget attributes, JSON values): the
// list parsers and every value class's fromString must accept or refuse any input without fault, and
// once a value has been through its text form (which rounds floats to the set decimals) writing and
// reading it again changes nothing.
#include "orvcore/error/SException.h"
#include "orvcore/geometry/SPoint2.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColor.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/math/SMatrix4x4.h"
#include "orvcore/math/SStringifyUtil.h"
#include "orvcore/math/SVec4.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename T> void Check(const Orv::U8String& text) {
    T value;
    if (!value.fromString(text))
        return;
    T settled;
    if (!settled.fromString(value.toString()))
        std::abort();
    const Orv::U8String written = settled.toString();
    T back;
    if (!back.fromString(written) || std::strcmp(back.toString().data(), written.data()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Orv::U8String text(bytes.c_str()); // the text ends at the first zero byte, as a C string would
    Orv::SException error;
    Orv::SArray<Orv::SStringifyUtil::Value> list;
    if (Orv::SStringifyUtil::ParseValue2D(text, list, &error))
        Orv::SStringifyUtil::ComboValue2D(list);
    Orv::SArray<Orv::SArray<Orv::SStringifyUtil::Value>> lists;
    if (Orv::SStringifyUtil::ParseValue3D(text, lists, &error))
        Orv::SStringifyUtil::ComboValue3D(lists);
    Check<Orv::SPoint2>(text);
    Check<Orv::SRect>(text);
    Check<Orv::SRectF>(text);
    Check<Orv::SRectCornerF>(text);
    Check<Orv::SVec4>(text);
    Check<Orv::SColor>(text);
    Check<Orv::SColorF>(text);
    Check<Orv::SMatrix4x4>(text);
    return 0;
}
