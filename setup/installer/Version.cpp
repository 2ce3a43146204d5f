/*
 * Turns version texts into CVersion triples and back, and picks the installer's mode by comparing
 * an installed version with the program's own. The program's own version comes from the build's
 * version macros.
 */
#include "setup/installer/Version.h"

#include "setup/SetupVersion.h"

#include <charconv>
#include <vector>

namespace Setup {

CVersion OwnVersion() {
    return {QVK_SETUP_VERSION_MAJOR, QVK_SETUP_VERSION_MINOR, QVK_SETUP_VERSION_PATCH};
}

// Blanks are dropped wherever they stand and each dot closes a part. For example, " 3.1.3\n" gives
// 3.1.3, "3.1" gives 0.0.0, and "3..1" fails because its empty middle part is not a number.
std::optional<CVersion> ParseVersionText(std::string_view text) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == ' ') {
            continue;
        }
        if (c == '.') {
            parts.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    parts.push_back(std::move(current));
    CVersion version;
    if (parts.size() <= 2) {
        return version;
    }
    int* const fields[] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < 3; ++i) {
        const std::string& part = parts[i];
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *fields[i]);
        // Checking the end pointer rejects a part with trailing characters, such as "3a".
        if (error != std::errc() || end != part.data() + part.size()) {
            return std::nullopt;
        }
    }
    return version;
}

std::string VersionText(const CVersion& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

CInstallMode ChooseInstallMode(bool installed, const std::optional<CVersion>& installedVersion, const CVersion& own) {
    if (!installed) {
        return CInstallMode::Install;
    }
    if (!installedVersion) {
        return CInstallMode::Update;
    }
    if (*installedVersion == own) {
        return CInstallMode::Repair;
    }
    // The defaulted comparison orders by major, then minor, then patch, so an installed 3.2.0
    // against an own 3.1.9 is refused.
    return *installedVersion > own ? CInstallMode::Refuse : CInstallMode::Update;
}

} // namespace Setup
