// Feeds arbitrary bytes to the preferences reader as Config.json's text, and to the key-binding reader.
// Whatever is read (and held to safe values) must write out as a whole file that reads back to the same
// preferences.
#include "app/services/UserConfig.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Orv::U8String text(bytes.c_str());

    Qvk::UserConfig config;
    config.loadFromText(text);
    const Orv::U8String written = config.toText();
    Qvk::UserConfig back;
    FuzzSupport::Check(back.loadFromText(written));
    FuzzSupport::Check(back.toText() == written);

    const Orv::SArray<Qvk::UserConfig::VirtualMidiKey> keys = Qvk::UserConfig::ParseVirtualMidiKeys(text);
    const Orv::U8String formatted = Qvk::UserConfig::FormatVirtualMidiKeys(keys);
    const Orv::SArray<Qvk::UserConfig::VirtualMidiKey> reread = Qvk::UserConfig::ParseVirtualMidiKeys(formatted);
    FuzzSupport::Check(reread.size() == keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        FuzzSupport::Check(reread[i] == keys[i]);
    }
    return 0;
}
