/*
 * Finds and reads the per-user install record. ReadInstallRecord reads at most one byte more than
 * the 1 MiB limit, refuses a longer file and parses the text with ReadTopLevel.
 * DetectInstalledVersion keeps a record only when InstallLocation is present and not empty.
 */
#include "setup/installer/InstalledRecord.h"

#include "orvcore/platform/UserFolders.h"
#include "setup/installer/JsonStrings.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace Setup {

namespace {

constexpr std::streamsize kMaxRecordBytes = 1 << 20;

} // namespace

std::string InstallRecordPath() {
    const std::string dataHome = Orv::Platform::UserDataHome();
    // Without a data folder the path is "", and ReadInstallRecord returns nothing for it.
    return dataHome.empty() ? std::string() : dataHome + "/Quavertonwick/install.json";
}

std::optional<CJsonTopLevel> ReadInstallRecord(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Reading limit+1 bytes tells a file of exactly 1 MiB, which is accepted, from a longer one,
    // where gcount is limit+1, without reading the rest.
    std::string text(static_cast<size_t>(kMaxRecordBytes) + 1, '\0');
    in.read(text.data(), kMaxRecordBytes + 1);
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > static_cast<size_t>(kMaxRecordBytes)) {
        std::fprintf(stderr, "install record %s is too large; taken as no installation\n", path.c_str());
        return std::nullopt;
    }
    auto record = ReadTopLevel(text);
    if (!record) {
        std::fprintf(stderr, "install record %s is not a JSON object; taken as no installation\n", path.c_str());
    }
    return record;
}

std::optional<CInstalledRecord> DetectInstalledVersion(const std::string& path) {
    const auto top = ReadInstallRecord(path);
    if (!top) {
        return std::nullopt;
    }
    const auto& strings = top->strings;
    const auto location = strings.find("InstallLocation");
    if (location == strings.end() || location->second.empty()) {
        return std::nullopt;
    }
    CInstalledRecord record;
    record.location = location->second;
    if (const auto version = strings.find("Version"); version != strings.end()) {
        // A Version member that is present is handed to ParseVersionText as it stands. Only a
        // missing member falls back to kOldestKnownVersion.
        record.version = ParseVersionText(version->second);
    } else {
        record.version = kOldestKnownVersion;
    }
    return record;
}

} // namespace Setup
