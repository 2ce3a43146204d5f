// Style sheet text from outside (widget XML, the application's sheet): the parser accepts or refuses any
// input without fault; a refused text leaves the sheet empty; and whatever the printer writes for a sheet
// without quoted strings (whose quotes are not kept) parses back and prints the same again.
#include "orvgui/stylesheet/SStyleSheet.h"

#include "fuzz/FuzzSupport.h"
#include "orvcore/error/SException.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Orv::SStyleSheet sheet;
    Orv::SException error;
    if (!sheet.deserialize(Orv::U8String(bytes.c_str()), &error)) {
        FuzzSupport::Check(sheet.getObjects().empty());
        return 0;
    }
    const Orv::U8String printed = sheet.serialize();
    if (std::strchr(bytes.c_str(), '"') != nullptr) {
        return 0;
    }
    Orv::SStyleSheet again;
    FuzzSupport::Check(again.deserialize(printed, &error));
    const Orv::U8String reprinted = again.serialize();
    FuzzSupport::Check(std::strcmp(reprinted.data(), printed.data()) == 0);
    return 0;
}
