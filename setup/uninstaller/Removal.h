#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Setup {

// What the install record lists for the uninstaller.
struct CInstallRecordLists {
    std::string location;
    std::vector<std::string> desktopFiles;
    std::vector<std::string> mimeFiles;
    std::vector<std::string> icons;
    std::string mimeAppsList;
    std::vector<std::string> createdFiles;
    std::vector<std::string> createdFolders;
};

// The record at `path`: none when it cannot be read, is not a JSON object or names no install folder.
std::optional<CInstallRecordLists> ReadInstallRecordLists(const std::string& path);

// The names of files.list: CR dropped, each LF ends a line (an empty one too), text after the last LF is
// not a line.
std::vector<std::string> ParseFileList(std::string_view bytes);

// Whether a files.list line may be deleted below the install folder: a relative name of printable ASCII with
// no "..", no backslash and no leading or trailing "/".
bool IsSafeListName(std::string_view name);

// Deletes the listed file `name` below `folder` without following a symbolic link on the way: each parent is
// opened below the one before it and must be a real folder, and the last part is unlinked, so a link is
// removed, never followed, and folders are left alone. Unsafe names are skipped and logged. Whether the file
// is gone now.
bool RemoveListedFile(const std::string& folder, const std::string& name);

// mimeapps.list text without the line that makes `desktopFile` the default for `mimeType`; other lines are
// kept byte for byte. The line goes only while it names `desktopFile` alone.
std::string WithoutDefaultApplication(std::string_view text, std::string_view mimeType, std::string_view desktopFile);
// Whether a key file holds no key at all (only group headers, comments and blank lines).
bool HasNoKeys(std::string_view text);

// Removes the desktop registration the record lists: the desktop files, the MIME XML and icons, the
// program's default-application line; regenerates the desktop's caches and drops caches and a mimeapps.list
// that only the install had made. Failures are logged, never fatal.
void RemoveRegistration(const CInstallRecordLists& record);

// Removes the record's created folders that are empty, deepest first.
void RemoveEmptyCreatedFolders(const std::vector<std::string>& folders);

} // namespace Setup
