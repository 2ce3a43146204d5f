// Feeds arbitrary bytes to the usage-record reader. Whatever it keeps must write out whole and read back as
// a whole record that writes the same bytes.
#include "app/services/UsageInfo.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Qvk::UsageInfo record;
    record.readFrom(data, size);

    std::vector<uint8_t> written;
    FuzzSupport::Check(record.writeTo(written));
    Qvk::UsageInfo back;
    FuzzSupport::Check(back.readFrom(written.data(), written.size()) == Qvk::UsageInfo::ReadResult::Whole);
    std::vector<uint8_t> again;
    FuzzSupport::Check(back.writeTo(again) && again == written);
    return 0;
}
