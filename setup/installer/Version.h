#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Setup {

// An installer version record.
struct CVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    friend auto operator<=>(const CVersion&, const CVersion&) = default;
};

// The version this installer installs: the program's own.
CVersion OwnVersion();
// What an install record without "Version" was written by.
inline constexpr CVersion kOldestKnownVersion{3, 0, 0};

// "3.1.3". Blanks (space, tab, line feed) are skipped; with two parts or fewer the result is 0.0.0; parts
// after the third are ignored. Empty when one of the first three parts is not a decimal int.
std::optional<CVersion> ParseVersionText(std::string_view text);
std::string VersionText(const CVersion& version);

enum class CInstallMode { Install, Repair, Update, Refuse };

// The mode for what is installed: nothing (install), the own version (repair), a newer one (refused),
// anything else, an unreadable version included (update).
CInstallMode ChooseInstallMode(bool installed, const std::optional<CVersion>& installedVersion,
                               const CVersion& own = OwnVersion());

} // namespace Setup
