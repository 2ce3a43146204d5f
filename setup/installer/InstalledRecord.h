#pragma once

#include "setup/installer/JsonStrings.h"
#include "setup/installer/Version.h"

#include <optional>
#include <string>

namespace Setup {

// What the install record says is on the machine.
struct CInstalledRecord {
    std::optional<CVersion> version; // empty when the record's "Version" cannot be read
    std::string location;            // the install folder
};

// $XDG_DATA_HOME/Quavertonwick/install.json (XDG_DATA_HOME defaults to ~/.local/share, the program's data
// folder rule); "" without a home.
std::string InstallRecordPath();
// The install record's top-level members: none when the file cannot be read, is larger than 1 MiB or is not
// one JSON object (the last two said on standard error).
std::optional<CJsonTopLevel> ReadInstallRecord(const std::string& path);
// The record at `path`: none when the file, its "InstallLocation" or a readable JSON object is missing. A
// record without "Version" was written by the oldest known version.
std::optional<CInstalledRecord> DetectInstalledVersion(const std::string& path = InstallRecordPath());

} // namespace Setup
