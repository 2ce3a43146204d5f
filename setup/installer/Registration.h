#pragma once

#include "setup/installer/Version.h"

#include <string>
#include <string_view>
#include <vector>

namespace Setup {

// Where the desktop registration goes, from the XDG variables (absolute values only) and HOME.
struct CDesktopPaths {
    std::string dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    std::string configHome; // $XDG_CONFIG_HOME, else ~/.config
    std::string desktopDir; // the user's desktop folder when it exists, else ""
};
CDesktopPaths DesktopPathsFromEnvironment();

inline constexpr const char* kProjectMimeType = "application/x-quavertonwick-project";
inline constexpr const char* kPublisher = "Quavertonwick project";

// One argument of a desktop entry's Exec line: quoted, with the characters the quoting rules reserve
// escaped and "%" doubled. Still to be written through EscapeDesktopValue.
std::string QuoteExecArgument(std::string_view argument);
// A desktop entry's string value: backslash, line feed, tab and carriage return escaped.
std::string EscapeDesktopValue(std::string_view value);
// A file:// URL of an absolute path, every byte outside the unreserved set and "/" percent-encoded.
std::string FileUrl(std::string_view path);

// The texts written, for the install folder `folder`.
std::string ProgramDesktopEntry(const std::string& folder);
std::string UninstallDesktopEntry(const std::string& folder);
std::string ReadmeDesktopLink(const std::string& folder);
std::string ProjectMimeXml();

// Registers the installation in `folder`: the install record ($XDG_DATA_HOME/Quavertonwick/install.json,
// written first and atomically, listing everything below and `createdFolders` together with the folders
// an earlier record listed), the .qvp association (MIME XML, icons, default application), the menu entries
// and, where a desktop folder exists, the desktop links; then the desktop's caches are refreshed. False
// when the record, a menu entry or a desktop link could not be written; what was written stays, except the
// folders this call made when the record itself failed. `recordWritten` (when given) tells whether the
// record is in place, so that the uninstaller can remove the rest.
bool WriteRegistryAndShortcuts(const std::string& folder, const CVersion& version, const CDesktopPaths& paths,
                               std::vector<std::string> createdFolders, bool* recordWritten = nullptr);

} // namespace Setup
