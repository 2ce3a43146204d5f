#include "setup/installer/InstalledRecord.h"

#include "setup/installer/JsonStrings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Setup {

namespace {

constexpr std::streamsize kMaxRecordBytes = 1 << 20;

} // namespace

std::string InstallRecordPath() {
    std::string dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        dataHome = std::string(home) + "/.local/share";
    } else {
        return "";
    }
    return dataHome + "/Quavertonwick/install.json";
}

std::optional<CInstalledRecord> DetectInstalledVersion(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(kMaxRecordBytes) + 1, '\0');
    in.read(text.data(), kMaxRecordBytes + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kMaxRecordBytes)) {
        std::fprintf(stderr, "install record %s is too large; taken as no installation\n", path.c_str());
        return std::nullopt;
    }
    const auto strings = ReadTopLevelStrings(text);
    if (!strings) {
        std::fprintf(stderr, "install record %s is not a JSON object; taken as no installation\n", path.c_str());
        return std::nullopt;
    }
    const auto location = strings->find("InstallLocation");
    if (location == strings->end() || location->second.empty()) {
        return std::nullopt;
    }
    CInstalledRecord record;
    record.location = location->second;
    if (const auto version = strings->find("Version"); version != strings->end()) {
        record.version = ParseVersionText(version->second);
    } else {
        record.version = kOldestKnownVersion;
    }
    return record;
}

} // namespace Setup
